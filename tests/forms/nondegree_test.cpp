// The non-degree student tables 261 to 264: each table's subtotals on a small
// school with sums worked out by hand, and their grids driven by keys and
// the mouse: the locked cells, the chain from 25 to 27, the commands and hot
// keys, Enter in the last column and the split of table 261.
#include "fixture.h"

#include "model/progs.h"
#include "shell/dialogs.h"
#include "shell/widgets.h"
#include "support/waits.h"

#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QScrollBar>

namespace {

using namespace qv;
using test::Cells;
using test::StoredRow;

class NonDegreeTest : public test::FormsTest {
protected:
    // A row whose cells x1.. are these values.
    static StoredRow row(const std::string& bh, const Cells& values, const std::string& school = "10001",
                         const std::string& name = {})
    {
        StoredRow r{school, bh, {}, name};
        for (std::size_t i = 0; i < values.size(); ++i)
            if (values[i] != 0)
                r.cells["x" + std::to_string(i + 1)] = values[i];
        return r;
    }

    static void press(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        QTest::keyClick(QApplication::focusWidget(), key, mods);
    }
};

// ---- the subtotals, table by table ----

TEST_F(NonDegreeTest, Table261TotalsTheDisciplineRowsInAllNineColumnsAndKeepsRow02)
{
    append("gjj261", {row("01", {900, 0, 9, 0, 0, 9, 0, 0, 9}, "10001", "旧总计"),
                      row("02", {1, 2, 3, 4, 5, 6, 7, 8, 9}),
                      row("03", {1, 0, 10, 0, 0, 20, 0, 0, 30}),
                      row("05", {0, 2, 1, 0, 0, 2, 0, 0, 3}),
                      row("05", {0, 0, 4, 1, 0, 5, 0, 0, 6}),
                      row("13", {0, 0, 100, 0, 3, 200, 1, 2, 300}),
                      row("14", {50, 50, 50, 50, 50, 50, 50, 50, 50}),
                      row("03", {7, 7, 7, 7, 7, 7, 7, 7, 7}, "10002")});
    subtotal("gjj261");
    EXPECT_EQ(numbers("gjj261"), (std::vector<std::string>{"01", "02", "03", "05", "05", "13"}));
    // Rows 03, both 05 and 13 in every column, the locked ones too; row 02 and the stray 14 are not in it.
    EXPECT_EQ(cellsOf("gjj261", "01"), (Cells{1, 2, 115, 1, 3, 227, 1, 2, 339}));
    EXPECT_EQ(nameOf("gjj261", "01"), " 总  计");
    EXPECT_EQ(cellsOf("gjj261", "02"), (Cells{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(cellsOf("gjj261", "05", 1), (Cells{0, 0, 4, 1, 0, 5, 0, 0, 6}));
    EXPECT_EQ(nameOf("gjj261", "13"), "行13");
    EXPECT_EQ(numbers("gjj261", "10002"), (std::vector<std::string>{"03"}));
}

TEST_F(NonDegreeTest, Table262SetsEveryRowsTotalAndKeepsEveryRowInRowNumberOrder)
{
    Cells ones(16, 1);
    ones[0] = 0;
    append("gjj262", {row("06", {99, 0, 1, 2}),
                      row("05", ones),
                      row("01", {7}),
                      row("03", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 5}),
                      row("03", {0, 1}),
                      row("02", {}),
                      row("04", {0, 3}),
                      row("07", {0, 8})});
    subtotal("gjj262");
    // Nothing added or dropped, the two rows 03 stay apart, the stored order becomes the row-number order.
    EXPECT_EQ(numbers("gjj262"), (std::vector<std::string>{"01", "02", "03", "03", "04", "05", "06", "07"}));
    EXPECT_EQ(cellsOf("gjj262", "05")[0], 15);
    EXPECT_EQ(cellsOf("gjj262", "06"), (Cells{3, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(cellsOf("gjj262", "01")[0], 0);  // x1 alone is no age band
    EXPECT_EQ(cellsOf("gjj262", "03", 0)[0], 9);
    EXPECT_EQ(cellsOf("gjj262", "03", 1)[0], 1);
    EXPECT_EQ(cellsOf("gjj262", "07")[0], 8);
    EXPECT_EQ(nameOf("gjj262", "05"), "行05");  // names stay
}

TEST_F(NonDegreeTest, Table263TotalsRows02To33IntoRow01)
{
    append("gjj263", {row("01", {500, 500, 500}, "10001", "旧名"),
                      row("02", {0, 0, 12}),
                      row("20", {1, 0, 30}),
                      row("20", {0, 2, 5}),
                      row("33", {0, 0, 3}),
                      row("34", {40, 40, 40})});
    subtotal("gjj263");
    EXPECT_EQ(numbers("gjj263"), (std::vector<std::string>{"01", "02", "20", "20", "33"}));
    EXPECT_EQ(cellsOf("gjj263", "01"), (Cells{1, 2, 50}));
    EXPECT_EQ(nameOf("gjj263", "01"), "  总  计");
    EXPECT_EQ(cellsOf("gjj263", "20", 1), (Cells{0, 2, 5}));
}

// A school none of whose rows the total row sums keeps its key row as keyed.
TEST_F(NonDegreeTest, TheSubtotalsOf261And263NeverRemoveTheKeyRow)
{
    append("gjj261", {row("01", {0, 0, 7, 0, 0, 8, 0, 0, 9}, "10001", "本校"), row("02", {0, 0, 1})});
    subtotal("gjj261");
    EXPECT_EQ(numbers("gjj261"), (std::vector<std::string>{"01", "02"}));
    EXPECT_EQ(cellsOf("gjj261", "01"), (Cells{0, 0, 7, 0, 0, 8, 0, 0, 9}));
    EXPECT_EQ(nameOf("gjj261", "01"), "本校");

    // Row 01 alone in 263, from the grid: the rows stay, and the grid says why.
    append("gjj263", {row("01", {0, 0, 6}, "10002"), row("34", {0, 0, 1}, "10002")});
    forms::EntryForm* f = openGrid("gjj263", "10002");
    ASSERT_NE(f, nullptr);
    activate(f);
    press(Qt::Key_F11);
    flush();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "此学校高基263没有可以汇总的数据行，数据没有改动，未生成小计。");
    EXPECT_EQ(numbers("gjj263", "10002"), (std::vector<std::string>{"01", "34"}));
    EXPECT_EQ(cellsOf("gjj263", "01", 0, "10002"), (Cells{0, 0, 6}));
    forms::EntryForm* g = grid("gjj263");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->model()->rowCount(), 2);
}

// ---- the grids ----

// Which value cells take input, by the row's own number: 261 and 263 by
// column, 262 and 264 by row.
bool isLocked(const std::string& table, const std::string& bh, int x)
{
    if (table == "gjj261")
        return x % 3 != 0;
    if (table == "gjj262")
        return bh <= "04";
    if (table == "gjj263")
        return x != 3;
    return bh <= "02";
}

TEST_F(NonDegreeTest, LockedCellsFollowTheRowNumberAndRefuseTyping)
{
    struct Case {
        const char* table;
        const char* lockedRow;  // a locked cell typed into
        int lockedX;
        const char* openRow;  // an open cell typed into
        int openX;
    };
    const Case cases[] = {{"gjj261", "01", 1, "01", 3},
                          {"gjj262", "04", 2, "05", 2},
                          {"gjj263", "01", 2, "01", 3},
                          {"gjj264", "02", 6, "03", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // The school's rows stored backwards, as a receive may leave them:
        // the locks go with the rows, not with the places in the grid.
        const int n = model::layout(c.table).rowCount;
        std::vector<StoredRow> rows;
        for (int i = n; i >= 1; --i)
            rows.push_back({"10001", forms::rowNumber(i), {}});
        append(c.table, rows);
        forms::EntryForm* f = openGrid(c.table);
        ASSERT_NE(f, nullptr);
        activate(f);
        const int values = static_cast<int>(model::layout(c.table).values.size());
        for (int r = 0; r < f->model()->rowCount(); ++r) {
            const std::string bh = shown(f, r, "bh").toStdString();
            ASSERT_EQ(bh, forms::rowNumber(n - r));
            for (int x = 1; x <= values; ++x) {
                const QModelIndex at = f->model()->index(r, column(f, "x" + std::to_string(x)));
                EXPECT_EQ(bool(f->model()->flags(at) & Qt::ItemIsEditable), !isLocked(c.table, bh, x))
                    << bh << " x" << x;
            }
            for (const char* rowColumn : {"bhname", "bh"})
                EXPECT_FALSE(f->model()->flags(f->model()->index(r, column(f, rowColumn))) & Qt::ItemIsEditable);
        }
        const std::string locked = "x" + std::to_string(c.lockedX);
        const std::string open = "x" + std::to_string(c.openX);
        const int lockedAt = n - std::stoi(c.lockedRow);
        const int openAt = n - std::stoi(c.openRow);
        clickCell(f, lockedAt, locked);
        keys(QStringLiteral("5"));
        press(Qt::Key_Tab);
        EXPECT_EQ(shown(f, lockedAt, locked), QString());
        clickCell(f, openAt, open);
        keys(QStringLiteral("6"));
        press(Qt::Key_Tab);
        EXPECT_EQ(shown(f, openAt, open), QStringLiteral("6"));
        press(Qt::Key_F7);
        EXPECT_EQ(cellsOf(c.table, c.lockedRow)[static_cast<std::size_t>(c.lockedX - 1)], 0);
        EXPECT_EQ(cellsOf(c.table, c.openRow)[static_cast<std::size_t>(c.openX - 1)], 6);
        press(Qt::Key_F9);
        flush();
        EXPECT_EQ(windows::find(std::string(c.table) + "b"), nullptr);
    }
}

// 下一张表 walks 25, 261 … 264 and 27; 上一张表 walks back; the school stays.
TEST_F(NonDegreeTest, TheChainRunsFrom25Through261To264AndOnTo27)
{
    const std::vector<std::string> chain = {"gjj25", "gjj261", "gjj262", "gjj263", "gjj264", "gjj27"};
    walkChain(chain, "10002");
    // Each grid saved the school's catalogue rows before it handed over.
    for (std::size_t i = 1; i + 1 < chain.size(); ++i)
        EXPECT_EQ(rowsOf(chain[i], "10002"), static_cast<std::size_t>(model::layout(chain[i]).rowCount)) << chain[i];

    // 下一所 opens the table's own chooser, 第一张表 the chooser of 211.
    shell::setControl("flag1", {{"level1", "1"}});
    shell::buildPickList(engine::dataDir() / "gjj11");
    shell::closeAllDialogs();
    flush();
    for (std::size_t i = 1; i + 1 < chain.size(); ++i) {
        SCOPED_TRACE(chain[i]);
        for (auto [key, window] : {std::pair{Qt::Key_F4, chain[i] + "a"}, std::pair{Qt::Key_F12, std::string("gjj211a")}}) {
            forms::EntryForm* f = openGrid(chain[i], "10002");
            ASSERT_NE(f, nullptr);
            activate(f);
            press(key);
            flush();
            EXPECT_EQ(windows::find(chain[i] + "b"), nullptr);
            auto* chooser = dynamic_cast<forms::EntryForm*>(windows::find(window));
            ASSERT_NE(chooser, nullptr) << window;
            chooser->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(chooser, qv::test::kWaitGuardMs));
            flush();
            EXPECT_EQ(chooser->findChild<shell::CodeCombo*>("school")->code(), "10002");
            shell::closeAllDialogs();
            flush();
        }
    }
}

TEST_F(NonDegreeTest, CaptionsCommandsAndHotKeys)
{
    struct Case {
        const char* table;
        const char* title;
    };
    const Case cases[] = {
        {"gjj261", "高基261  学历文凭考试、电大注册视听生、自考助学班分学科学生数"},
        {"gjj262", "高基262 学历文凭考试、电大注册视听生、自考助学班在校（学）学生年龄情况"},
        {"gjj263", "高基263 学历文凭考试、电大注册视听生、自考助学班在校（学）学生来源情况"},
        {"gjj264", "高基264 学历文凭考试、电大注册视听生、自考助学班在校（学）学生中其他情况"},
    };
    std::vector<std::pair<std::string, progs::Args>> checks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const std::string table = c.table;
        progs::add("bchk" + table, [&checks, table](const progs::Args& a) { checks.emplace_back(table, a); });
        forms::EntryForm* f = openGrid(table);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle().toStdString(), c.title);
        EXPECT_EQ(f->findChild<QPushButton*>("merge")->toolTip().toStdString(),
                  "保存，分校合并" + model::layout(table).form + "表，功能键F10或ALT+M");
        QPushButton* first = f->findChild<QPushButton*>("first");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->text(), QStringLiteral("第一张表&U"));
        EXPECT_EQ(f->buttonFor(QKeySequence(Qt::ALT | Qt::Key_U)), first);
        EXPECT_EQ(f->buttonFor(QKeySequence(Qt::Key_F12)), first);
        QPushButton* subtotal = f->findChild<QPushButton*>("subtotal");
        if (table == "gjj264") {
            EXPECT_EQ(subtotal, nullptr);
            EXPECT_EQ(f->buttonFor(QKeySequence(Qt::Key_F11)), nullptr);
        } else {
            ASSERT_NE(subtotal, nullptr);
            EXPECT_EQ(subtotal->text(), QStringLiteral("生成小计&G"));
            EXPECT_EQ(subtotal->toolTip(), QStringLiteral("保存，自动求小计、总计，功能键F11或ALT+G"));
            EXPECT_EQ(f->buttonFor(QKeySequence(Qt::ALT | Qt::Key_G)), subtotal);
            EXPECT_EQ(f->buttonFor(QKeySequence(Qt::Key_F11)), subtotal);
        }
        // The check key hands the school and the grid's name to the table's check.
        activate(f);
        press(Qt::Key_F8);
        flush();
        ASSERT_FALSE(checks.empty());
        EXPECT_EQ(checks.back(), (std::pair<std::string, progs::Args>{table, {true, false}}));
        EXPECT_EQ(field("xxdm1", "chkxxdm"), "10001");
        EXPECT_EQ(field("xxdm1", "chkform"), table + "b");
        shell::closeAllDialogs();
        flush();
    }

    // Alt+G builds the total row of 263 and reopens the grid; Alt+U opens the first table.
    append("gjj263", {row("05", {0, 0, 4}, "10002"), row("06", {0, 0, 5}, "10002")});
    forms::EntryForm* f = openGrid("gjj263", "10002");
    ASSERT_NE(f, nullptr);
    activate(f);
    press(Qt::Key_G, Qt::AltModifier);
    flush();
    EXPECT_EQ(std::count(waits.begin(), waits.end(), "正在保存数据，请稍候。。。"), 1);
    EXPECT_EQ(numbers("gjj263", "10002"), (std::vector<std::string>{"01", "05", "06"}));
    EXPECT_EQ(cellsOf("gjj263", "01", 0, "10002"), (Cells{0, 0, 9}));
    forms::EntryForm* g = shownGrid("gjj263");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(shown(g, 0, "x3"), QStringLiteral("9"));
    EXPECT_EQ(shown(g, 0, "bhname"), QStringLiteral("  总  计"));
    press(Qt::Key_U, Qt::AltModifier);
    flush();
    EXPECT_EQ(windows::find("gjj263b"), nullptr);
    EXPECT_NE(windows::find("gjj211a"), nullptr);
    shell::closeAllDialogs();
    flush();

    expectNoSubtotalKey("gjj264", "10002");
}

// The keyed figures through the grid: 生成小计 and 分校合并 from their keys.
TEST_F(NonDegreeTest, KeyedFiguresThroughSubtotalAndMerge)
{
    // 261: the self-study figures of three disciplines, then F11.
    forms::EntryForm* f = openGrid("gjj261");
    ASSERT_NE(f, nullptr);
    activate(f);
    const std::pair<int, const char*> typed[] = {{2, "x3"}, {2, "x9"}, {6, "x6"}, {12, "x9"}};
    int value = 10;
    for (const auto& [r, field] : typed) {
        clickCell(f, r, field);
        keys(QString::number(value++));
        press(Qt::Key_Return);
    }
    press(Qt::Key_F11);
    flush();
    forms::EntryForm* g = shownGrid("gjj261");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->model()->rowCount(), 13);
    EXPECT_EQ(shown(g, 0, "bhname"), QStringLiteral(" 总  计"));
    EXPECT_EQ(shown(g, 0, "x3"), QStringLiteral("10"));
    EXPECT_EQ(shown(g, 0, "x6"), QStringLiteral("12"));
    EXPECT_EQ(shown(g, 0, "x9"), QStringLiteral("24"));  // 11 + 13
    EXPECT_EQ(shown(g, 1, "x9"), QString());

    // 262: a second copy of each row, then F10 answered Yes folds them and F11 totals them.
    std::vector<StoredRow> rows;
    for (int i = 1; i <= 6; ++i)
        rows.push_back(row(forms::rowNumber(i), {0, i, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    append("gjj262", rows);
    append("gjj262", rows);
    shell::closeAllDialogs();
    flush();
    f = openGrid("gjj262");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->model()->rowCount(), 12);
    activate(f);
    ui::setMessageHandler([this](const ui::Message& m) {
        messages.push_back(m.text);
        return ui::Answer::Yes;
    });
    press(Qt::Key_F10);
    flush();
    EXPECT_EQ(messages.back(), "是否要对当前学校进行分校合并?");
    EXPECT_EQ(numbers("gjj262"), (std::vector<std::string>{"01", "02", "03", "04", "05", "06"}));
    EXPECT_EQ(cellsOf("gjj262", "04")[1], 8);
    g = shownGrid("gjj262");
    ASSERT_NE(g, nullptr);
    press(Qt::Key_F11);
    flush();
    EXPECT_EQ(cellsOf("gjj262", "04")[0], 10);  // 2 × (4 + 1)
    EXPECT_EQ(cellsOf("gjj262", "05")[0], 12);
}

// The grid opens on the first cell of its first row that takes input, and
// Enter in the last column goes on to the first such cell of the next row.
TEST_F(NonDegreeTest, EnterInTheLastColumnMovesToTheNextRowsFirstOpenCell)
{
    struct Case {
        const char* table;
        const char* opensIn;  // the column of the first row
        int row;
        const char* last;
        const char* landsIn;  // the column of the next row
    };
    const Case cases[] = {{"gjj261", "x3", 3, "x9", "x3"},
                          {"gjj262", "x1", 4, "x16", "x1"},
                          {"gjj263", "x3", 5, "x3", "x3"},
                          {"gjj264", "x1", 2, "x6", "x1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        forms::EntryForm* f = openGrid(c.table);
        ASSERT_NE(f, nullptr);
        activate(f);
        EXPECT_EQ(f->view()->currentIndex().row(), 0);
        EXPECT_EQ(f->model()->field(f->view()->currentIndex().column()), c.opensIn);
        clickCell(f, c.row, c.last);
        keys(QStringLiteral("8"));
        press(Qt::Key_Return);
        flush();
        EXPECT_EQ(shown(f, c.row, c.last), QStringLiteral("8"));
        const QModelIndex now = f->view()->currentIndex();
        const int next = c.row + 1 < f->model()->rowCount() ? c.row + 1 : c.row;
        EXPECT_EQ(now.row(), next);
        if (next != c.row) {
            EXPECT_EQ(f->model()->field(now.column()), c.landsIn);
        }
        // The current-row boxes follow the place in the grid.
        EXPECT_EQ(f->findChild<QLineEdit*>("rowNumber")->text().toStdString(), forms::rowNumber(next + 1));
        EXPECT_EQ(f->findChild<QLineEdit*>("rowName")->text().toStdString(),
                  forms::catalogueRows(model::layout(c.table))[static_cast<std::size_t>(next)].second);
        press(Qt::Key_F9);
        flush();
    }
}

TEST_F(NonDegreeTest, TheCaptionLabelsStandOverTheirColumns)
{
    expectLabelsOverColumns("gjj261", 9);
    expectLabelsOverColumns("gjj262", 16);
    expectLabelsOverColumns("gjj263", 3);
    expectLabelsOverColumns("gjj264", 6);
}

TEST_F(NonDegreeTest, Table261KeepsItsRowNamesInViewWhenScrolledSideways)
{
    forms::EntryForm* f = openGrid("gjj261");
    ASSERT_NE(f, nullptr);
    activate(f);
    flush();
    auto* pane = f->findChild<QTableView*>("gridPane");
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isHidden());
    // Its columns of ten places reach beyond the window; a column widened
    // (the border of column "8" dragged to the right with the mouse) shows
    // no pane either until the grid is scrolled.
    QHeaderView* header = f->view()->horizontalHeader();
    QScrollBar* sideways = f->view()->horizontalScrollBar();
    EXPECT_EQ(sideways->value(), 0);
    const int x8 = column(f, "x8");
    const QPoint border(header->sectionViewportPosition(x8) + header->sectionSize(x8) - 1, header->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, border);
    QTest::mouseMove(header->viewport(), border + QPoint(400, 0));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, border + QPoint(400, 0));
    flush();
    ASSERT_GT(header->sectionSize(x8), 300);
    EXPECT_TRUE(pane->isHidden());
    expectPaneWhileScrolled(f, 4, "x9", QStringLiteral("法学"));
}

}  // namespace
