// The staff and teacher tables 31 to 38: each table's subtotals on a small
// school with sums worked out by hand, and their grids: the chain, the locked
// cells, the split of table 31 and the commands each table has.
#include "fixture.h"

#include "model/progs.h"
#include "shell/dialogs.h"
#include "shell/widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace {

using namespace qv;
using test::Cells;
using test::StoredRow;

class StaffTest : public test::FormsTest {};

// ---- the subtotals, table by table ----

TEST_F(StaffTest, Table31TotalsTitlesOverX1ToX9AndCarriesTheFourOtherColumnsOfRow01)
{
    append("gjj31", {{"10001", "01", {{"x1", 999}, {"x3", 1}, {"x10", 7}, {"x11", 8}, {"x12", 9}, {"x13", 6}}, "旧名"},
                     {"10001", "01", {{"x10", 100}}},
                     {"10001", "02", {{"x2", 5}, {"x7", 3}, {"x13", 2}}},
                     {"10001", "03", {{"x3", 10}, {"x4", 1}, {"x7", 2}, {"x10", 1}, {"x11", 1}}},
                     {"10001", "04", {{"x3", 20}, {"x5", 2}, {"x10", 1}}},
                     {"10001", "05", {{"x3", 30}, {"x6", 3}, {"x8", 4}}},
                     {"10001", "05", {{"x3", 1}}},
                     {"10001", "06", {{"x3", 40}, {"x9", 5}}},
                     {"10001", "07", {{"x3", 50}, {"x10", 1}}},
                     {"10001", "08", {{"x1", 77}, {"x10", 5}}},
                     {"10001", "09", {{"x3", 4}, {"x12", 3}}},
                     {"10001", "10", {{"x3", 6}, {"x4", 1}, {"x10", 9}}},
                     {"10001", "14", {{"x3", 7}, {"x7", 1}}},
                     {"10001", "15", {{"x3", 1}}}});
    subtotal("gjj31");
    EXPECT_EQ(numbers("gjj31"),
              (std::vector<std::string>{"01", "02", "03", "04", "05", "05", "06", "07", "08", "09", "10", "14"}));
    // x3 151 = 10+20+30+1+40+50; x2 = x3..x6; x1 = x2+x7+x8+x9; x10..x13 as keyed in the first row 01.
    EXPECT_EQ(cellsOf("gjj31", "01"), (Cells{168, 157, 151, 1, 2, 3, 2, 4, 5, 7, 8, 9, 6}));
    EXPECT_EQ(nameOf("gjj31", "01"), "合  计:总  计");
    // Rows 10 and 14; x10..x13 of row 08 are zero whatever row 10 holds there.
    EXPECT_EQ(cellsOf("gjj31", "08"), (Cells{15, 14, 13, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(nameOf("gjj31", "08"), "其中聘任制:小  计");
    // A row keyed with x2 5 and no x3..x6: x2 becomes 0, x1 the sum of x3..x9.
    EXPECT_EQ(cellsOf("gjj31", "02"), (Cells{3, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 2}));
    EXPECT_EQ(cellsOf("gjj31", "03"), (Cells{13, 11, 10, 1, 0, 0, 2, 0, 0, 1, 1, 0, 0}));
    EXPECT_EQ(cellsOf("gjj31", "05", 1), (Cells{1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(cellsOf("gjj31", "09"), (Cells{4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0}));
    EXPECT_EQ(cellsOf("gjj31", "10"), (Cells{7, 7, 6, 1, 0, 0, 0, 0, 0, 9, 0, 0, 0}));
    EXPECT_EQ(nameOf("gjj31", "03"), "行03");
}

TEST_F(StaffTest, Table32TotalsRows03To07AndItsThreeInRowSums)
{
    append("gjj32", {{"10001", "01", {{"x1", 7}, {"x2", 100}}, "旧名"},
                     {"10001", "02", {{"x2", 50}, {"x3", 1}}},
                     {"10001", "03", {{"x2", 1}, {"x3", 2}, {"x4", 1}, {"x9", 99}, {"x10", 1}, {"x11", 2}}},
                     {"10001", "04", {{"x2", 2}, {"x6", 3}, {"x7", 1}}},
                     {"10001", "05", {{"x2", 3}}},
                     {"10001", "06", {{"x2", 4}, {"x12", 1}}},
                     {"10001", "07", {{"x2", 5}, {"x13", 1}, {"x14", 1}}},
                     {"10001", "08", {{"x2", 9}}}});
    subtotal("gjj32");
    EXPECT_EQ(numbers("gjj32"), (std::vector<std::string>{"01", "02", "03", "04", "05", "06", "07"}));
    // x2 15 = 1+2+3+4+5; x1 = x2+x3, x5 = x6+x7, x9 = x10+x12+x13+x14; x11 summed but in no in-row total.
    EXPECT_EQ(cellsOf("gjj32", "01"), (Cells{17, 15, 2, 1, 4, 3, 1, 0, 4, 1, 2, 1, 1, 1}));
    EXPECT_EQ(nameOf("gjj32", "01"), "  总  计");
    EXPECT_EQ(cellsOf("gjj32", "02"), (Cells{51, 50, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(cellsOf("gjj32", "03"), (Cells{3, 1, 2, 1, 0, 0, 0, 0, 1, 1, 2, 0, 0, 0}));
}

TEST_F(StaffTest, Table33BuildsRows01And08AndX1FromTheFourLevels)
{
    append("gjj33", {{"10001", "03", {{"x2", 1}, {"x5", 1}}},
                     {"10001", "04", {{"x2", 2}}},
                     {"10001", "05", {{"x2", 3}, {"x8", 2}}},
                     {"10001", "06", {{"x2", 4}, {"x11", 1}}},
                     {"10001", "07", {{"x3", 5}}},
                     {"10001", "09", {{"x2", 9}}},
                     {"10001", "10", {{"x2", 1}}},
                     {"10001", "12", {{"x5", 2}, {"x13", 1}}},
                     {"10001", "15", {{"x8", 1}}},
                     {"10001", "16", {{"x11", 1}}},
                     {"10001", "17", {{"x2", 3}}}});
    subtotal("gjj33");
    EXPECT_EQ(numbers("gjj33"), (std::vector<std::string>{"01", "03", "04", "05", "06", "07", "08", "09", "10", "12",
                                                          "15", "16"}));
    // x2 10 = 1+2+3+4+0; x1 = x2+x5+x8+x11 (x3 is a part of x2).
    EXPECT_EQ(cellsOf("gjj33", "01"), (Cells{14, 10, 5, 0, 1, 0, 0, 2, 0, 0, 1, 0, 0}));
    EXPECT_EQ(cellsOf("gjj33", "08"), (Cells{3, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(nameOf("gjj33", "01"), "1.专任教师");
    EXPECT_EQ(nameOf("gjj33", "08"), "2.聘请校外教师");
    EXPECT_EQ(cellsOf("gjj33", "09")[0], 9);  // a part row keeps its cells, x1 recomputed
    EXPECT_EQ(cellsOf("gjj33", "15")[0], 1);
    EXPECT_EQ(cellsOf("gjj33", "07")[0], 0);
}

TEST_F(StaffTest, Table34AddsTheMissingEducationRowsFromRow02)
{
    append("gjj34", {{"10001", "01", {{"x2", 500}}},
                     {"10001", "02", {{"x2", 1}}},
                     {"10001", "03", {{"x2", 10}, {"x3", 5}}},
                     {"10001", "04", {{"x4", 7}}},
                     {"10001", "05", {{"x10", 1}}},
                     {"10001", "07", {{"x9", 2}}},
                     {"10001", "11", {{"x1", 99}, {"x2", 3}}, "旧硕士"},
                     {"10001", "20", {{"x2", 4}}},
                     {"10002", "01", {{"x2", 1}}},
                     {"10002", "03", {{"x2", 2}}}});
    {
        // Row 02 of the school carries a header of its own, which the added rows copy.
        engine::Table t = model::openTable("gjj34");
        t.record(1).setText("xxqhm", "110108");
        t.save();
    }
    subtotal("gjj34");
    std::vector<std::string> want = {"01", "02", "03", "04", "05", "07"};
    for (int i = 8; i <= 19; ++i)
        want.push_back(forms::rowNumber(i));
    EXPECT_EQ(numbers("gjj34"), want);
    EXPECT_EQ(cellsOf("gjj34", "01"), (Cells{25, 10, 5, 7, 0, 0, 0, 0, 2, 1}));
    EXPECT_EQ(nameOf("gjj34", "01"), " 总  计");
    EXPECT_EQ(cellsOf("gjj34", "11"), (Cells{3, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(nameOf("gjj34", "11"), "旧硕士");
    const std::pair<const char*, const char*> added[] = {
        {"08", "按学历(学位)分：博士研究生"}, {"09", "    其中获：博士学位"}, {"10", "            硕士学位"},
        {"14", "本科"}, {"17", "专科及以下"}, {"19", "            硕士学位"}};
    for (const auto& [bh, name] : added) {
        EXPECT_EQ(nameOf("gjj34", bh), name);
        EXPECT_EQ(cellsOf("gjj34", bh), Cells(10, 0)) << bh;
    }
    {
        engine::Table t = model::openTable("gjj34");
        for (std::size_t i = 0; i < t.size(); ++i) {
            const std::string bh = t.record(i).trimmed("bh");
            if (t.record(i).trimmed("xxdm") == "10001" && bh >= "08" && bh != "11") {
                EXPECT_EQ(t.record(i).trimmed("xxqhm"), "110108") << bh;
            }
        }
    }
    // Without row 02 a school gains none of them.
    subtotal("gjj34", "10002");
    EXPECT_EQ(numbers("gjj34", "10002"), (std::vector<std::string>{"01", "03"}));
    EXPECT_EQ(cellsOf("gjj34", "01", 0, "10002")[0], 2);
}

TEST_F(StaffTest, Table35TotalsTheDisciplineRowsAlone)
{
    append("gjj35", {{"10001", "01", {{"x2", 100}}},
                     {"10001", "03", {{"x2", 30}}},
                     {"10001", "04", {{"x1", 5}, {"x3", 3}, {"x6", 4}}},
                     {"10001", "07", {{"x2", 50}}},
                     {"10001", "08", {{"x2", 20}}},
                     {"10001", "09", {{"x2", 5}}},
                     {"10001", "12", {{"x5", 1}}},
                     {"10001", "12", {{"x5", 2}}},
                     {"10001", "18", {{"x2", 41}}},
                     {"10001", "19", {{"x2", 8}}}});
    subtotal("gjj35");
    EXPECT_EQ(numbers("gjj35"),
              (std::vector<std::string>{"01", "03", "04", "07", "08", "09", "12", "12", "18"}));
    // x2 91 = 30+20+41 (rows 07 and 09 are parts); x1 = x2+..+x6.
    EXPECT_EQ(cellsOf("gjj35", "01"), (Cells{101, 91, 3, 0, 3, 4}));
    EXPECT_EQ(nameOf("gjj35", "01"), " 总  计");
    EXPECT_EQ(cellsOf("gjj35", "04"), (Cells{7, 0, 3, 0, 0, 4}));
    EXPECT_EQ(cellsOf("gjj35", "07"), (Cells{50, 50, 0, 0, 0, 0}));
    EXPECT_EQ(cellsOf("gjj35", "12", 1), (Cells{2, 0, 0, 0, 2, 0}));
}

TEST_F(StaffTest, Table36KeepsEveryRowAndSumsX2AndX10)
{
    append("gjj36", {{"10001", "03", {{"x2", 1}}, "第三行"},
                     {"10001", "01", {{"x2", 99}, {"x3", 5}, {"x6", 2}, {"x8", 1}, {"x11", 1}, {"x13", 2}, {"x14", 77}}},
                     {"10001", "02", {{"x3", 1}, {"x4", 4}, {"x10", 9}}},
                     {"10001", "01", {{"x12", 4}}, "又一行"}});
    subtotal("gjj36");
    EXPECT_EQ(numbers("gjj36"), (std::vector<std::string>{"01", "01", "02", "03"}));
    EXPECT_EQ(cellsOf("gjj36", "01"), (Cells{0, 8, 5, 0, 0, 2, 0, 1, 0, 3, 1, 0, 2, 77}));
    EXPECT_EQ(cellsOf("gjj36", "01", 1), (Cells{0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 0}));
    // x4 above x3 stays for the check to report.
    EXPECT_EQ(cellsOf("gjj36", "02"), (Cells{0, 1, 1, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(cellsOf("gjj36", "03"), Cells(14, 0));
    EXPECT_EQ(nameOf("gjj36", "03"), "第三行");
}

TEST_F(StaffTest, Table37BuildsTheTotalAndTheWomenRows)
{
    append("gjj37", {{"10001", "01", {{"x1", 500}}},
                     {"10001", "02", {{"x2", 77}}},
                     {"10001", "03", {{"x2", 1}, {"x3", 2}}},
                     {"10001", "04", {{"x4", 3}}},
                     {"10001", "05", {{"x10", 4}}},
                     {"10001", "06", {{"x2", 9}}},
                     {"10001", "07", {{"x2", 1}}},
                     {"10001", "09", {{"x3", 1}}},
                     {"10001", "11", {{"x10", 2}}},
                     {"10001", "11", {{"x10", 1}}},
                     {"10001", "12", {{"x2", 6}}}});
    subtotal("gjj37");
    EXPECT_EQ(numbers("gjj37"),
              (std::vector<std::string>{"01", "02", "03", "04", "05", "06", "07", "09", "11", "11"}));
    EXPECT_EQ(cellsOf("gjj37", "01"), (Cells{10, 1, 2, 3, 0, 0, 0, 0, 0, 4}));
    EXPECT_EQ(nameOf("gjj37", "01"), " 总  计");
    // Rows 07, 09 and both rows 11.
    EXPECT_EQ(cellsOf("gjj37", "02"), (Cells{5, 1, 1, 0, 0, 0, 0, 0, 0, 3}));
    EXPECT_EQ(nameOf("gjj37", "02"), "其中：女");
    EXPECT_EQ(cellsOf("gjj37", "06")[0], 9);  // rows 06, 08, 10 enter no sum row
}

// A school none of whose rows a sum row totals keeps the rows it keyed
// under that number: the key row is never lost.
TEST_F(StaffTest, SubtotalsNeverRemoveTheKeyRow)
{
    const char* const tables[] = {"gjj31", "gjj32", "gjj33", "gjj34", "gjj35", "gjj37"};
    for (const char* table : tables) {
        SCOPED_TRACE(table);
        append(table, {{"10001", "01", {{"x1", 7}, {"x2", 3}}, "本校总计"}, {"10001", "02", {{"x2", 1}}}});
        forms::generateSubtotals(forms::particulars(table), "10001");
        const std::vector<std::string> rows = numbers(table);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front(), "01");
        EXPECT_EQ(cellsOf(table, "01")[0], 7);
        EXPECT_EQ(cellsOf(table, "01")[1], 3);
        EXPECT_EQ(nameOf(table, "01"), "本校总计");
    }
    // Row 01 of table 31 keeps its keyed x10..x13 as well.
    append("gjj31", {{"10002", "01", {{"x10", 4}, {"x13", 2}}}, {"10002", "09", {{"x3", 1}}}});
    subtotal("gjj31", "10002");
    EXPECT_EQ(numbers("gjj31", "10002"), (std::vector<std::string>{"01", "09"}));
    EXPECT_EQ(cellsOf("gjj31", "01", 0, "10002"), (Cells{0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 2}));
}

TEST_F(StaffTest, AMissingTableIsLeftAloneByEverySubtotal)
{
    for (const char* table : {"gjj31", "gjj34", "gjj36", "gjj37"}) {
        SCOPED_TRACE(table);
        std::filesystem::remove(model::tablePath(table).replace_extension(".dbf"));
        EXPECT_EQ(forms::generateSubtotals(forms::particulars(table), "10001"), "");
        EXPECT_FALSE(engine::Table::exists(model::tablePath(table)));
    }
}

// ---- the grids ----

// 下一张表 walks 28, 31 … 38 and on to 411; 上一张表 walks back.
TEST_F(StaffTest, TheChainRunsFrom28Through31To38AndOnTo411)
{
    const std::vector<std::string> chain = {"gjj28", "gjj31", "gjj32", "gjj33", "gjj34",
                                            "gjj35", "gjj36", "gjj37", "gjj38", "gjj411"};
    walkChain(chain, "10002");
    // Each grid saved the school's catalogue rows before it handed over.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        EXPECT_EQ(rowsOf(chain[i], "10002"), static_cast<std::size_t>(model::layout(chain[i]).rowCount)) << chain[i];
}

// The cells that must hold zero in tables 31 and 32, by row number; every
// value cell of the other tables takes input.
bool mustBeZero(const std::string& table, const std::string& bh, int x)
{
    if (table == "gjj31")
        return (x == 13 && bh >= "03") || ((x == 11 || x == 12) && bh >= "05") || (x == 10 && bh >= "08");
    if (table == "gjj32")
        return (x == 4 || x == 8) && (bh == "06" || bh == "07");
    return false;
}

TEST_F(StaffTest, LockedCellsFollowTheRowNumberAndRefuseTyping)
{
    struct Case {
        const char* table;
        const char* row;  // a cell typed into: locked in 31 and 32
        int x;
    };
    const Case cases[] = {{"gjj31", "03", 13}, {"gjj32", "06", 4}, {"gjj33", "02", 2}, {"gjj34", "02", 2},
                          {"gjj35", "02", 2},  {"gjj36", "02", 2}, {"gjj37", "02", 2}, {"gjj38", "02", 2}};
    for (const auto& [table, lockedRow, x] : cases) {
        SCOPED_TRACE(table);
        // The school's rows stored backwards, as a receive may leave them.
        const int n = model::layout(table).rowCount;
        std::vector<StoredRow> rows;
        for (int i = n; i >= 1; --i)
            rows.push_back({"10001", forms::rowNumber(i), {}});
        append(table, rows);
        forms::EntryForm* f = openGrid(table);
        ASSERT_NE(f, nullptr);
        activate(f);
        for (int r = 0; r < f->model()->rowCount(); ++r) {
            const std::string bh = shown(f, r, "bh").toStdString();
            EXPECT_EQ(bh, forms::rowNumber(n - r));
            for (int x = 1; x <= static_cast<int>(model::layout(table).values.size()); ++x) {
                const std::string fld = "x" + std::to_string(x);
                const QModelIndex at = f->model()->index(r, column(f, fld));
                EXPECT_EQ(bool(f->model()->flags(at) & Qt::ItemIsEditable), !mustBeZero(table, bh, x))
                    << bh << " " << fld;
            }
        }
        // Typing into the grid: a locked cell takes nothing, its neighbour does.
        const std::string locked = "x" + std::to_string(x);
        const bool lockedHere = mustBeZero(table, lockedRow, x);
        const int at = n - std::stoi(lockedRow);
        f->view()->setCurrentIndex(f->model()->index(at, column(f, locked)));
        keys(QStringLiteral("5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(shown(f, at, locked), lockedHere ? QString() : QStringLiteral("5"));
        f->view()->setCurrentIndex(f->model()->index(at, column(f, "x1")));
        keys(QStringLiteral("6"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(shown(f, at, "x1"), QStringLiteral("6"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
        EXPECT_EQ(cellsOf(table, lockedRow)[static_cast<std::size_t>(x - 1)], lockedHere ? 0 : 5);
        EXPECT_EQ(cellsOf(table, lockedRow)[0], 6);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
        flush();
    }
}

TEST_F(StaffTest, Table31KeepsItsRowNamesInViewWhenScrolledSideways)
{
    forms::EntryForm* f = openGrid("gjj31");
    ASSERT_NE(f, nullptr);
    activate(f);
    flush();
    auto* pane = f->findChild<QTableView*>("gridPane");
    ASSERT_NE(pane, nullptr);
    QScrollBar* sideways = f->view()->horizontalScrollBar();
    EXPECT_EQ(sideways->value(), 0);
    EXPECT_TRUE(pane->isHidden());

    expectPaneWhileScrolled(f, 2, "x13", QStringLiteral("正高级"));

    // Table 32 has no split.
    QTest::keyClick(f->view(), Qt::Key_F6);
    flush();
    ASSERT_NE(grid("gjj32"), nullptr);
    EXPECT_EQ(grid("gjj32")->findChild<QTableView*>("gridPane"), nullptr);
}

TEST_F(StaffTest, SubtotalFromTheGridOfTable31ReopensItOnTheRebuiltRows)
{
    forms::EntryForm* f = openGrid("gjj31");
    ASSERT_NE(f, nullptr);
    activate(f);
    for (int r = 2; r < 7; ++r) {
        f->view()->setCurrentIndex(f->model()->index(r, column(f, "x3")));
        keys(QString::number((r - 1) * 10));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    f->view()->setCurrentIndex(f->model()->index(0, column(f, "x10")));
    keys(QStringLiteral("7"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
    flush();
    EXPECT_EQ(std::count(waits.begin(), waits.end(), "正在保存数据，请稍候。。。"), 1);
    forms::EntryForm* g = shownGrid("gjj31");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(shown(g, 0, "x3"), QStringLiteral("150"));
    EXPECT_EQ(shown(g, 0, "x2"), QStringLiteral("150"));
    EXPECT_EQ(shown(g, 0, "x1"), QStringLiteral("150"));
    EXPECT_EQ(shown(g, 0, "x10"), QStringLiteral("7"));
    EXPECT_EQ(shown(g, 0, "bhname"), QStringLiteral("合  计:总  计"));
    EXPECT_EQ(shown(g, 4, "x1"), QStringLiteral("30"));
    EXPECT_EQ(g->model()->rowCount(), 14);
}

TEST_F(StaffTest, EachTableHasItsOwnSubtotalCommandAndAltUPressesTheFirstTable)
{
    for (const char* table : {"gjj31", "gjj32", "gjj33", "gjj34", "gjj35", "gjj36", "gjj37", "gjj38"}) {
        SCOPED_TRACE(table);
        forms::EntryForm* f = openGrid(table);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle().toStdString(), model::layout(table).caption2());
        EXPECT_EQ(f->findChild<QPushButton*>("merge")->toolTip().toStdString(),
                  "保存，分校合并" + model::layout(table).form + "表，功能键F10或ALT+M");
        QPushButton* subtotal = f->findChild<QPushButton*>("subtotal");
        if (std::string(table) == "gjj38") {
            EXPECT_EQ(subtotal, nullptr);
            EXPECT_EQ(f->buttonFor(QKeySequence(Qt::Key_F11)), nullptr);
        } else {
            ASSERT_NE(subtotal, nullptr);
            EXPECT_EQ(subtotal->toolTip(), QStringLiteral("保存，自动求小计、总计，功能键F11或ALT+U"));
            EXPECT_EQ(f->buttonFor(QKeySequence(Qt::Key_F11)), subtotal);
        }
        EXPECT_EQ(f->buttonFor(QKeySequence(Qt::ALT | Qt::Key_U))->objectName(), QStringLiteral("first"));
        QTest::keyClick(f->view(), Qt::Key_F9);
        flush();
    }

    expectNoSubtotalKey("gjj38", "10001");
}

// The check key of a table whose check is not provided yet says so and
// brings the grid back on the saved rows.
TEST_F(StaffTest, ACheckNotProvidedYetIsSaidAndTheGridComesBack)
{
    forms::EntryForm* f = openGrid("gjj33");
    ASSERT_NE(f, nullptr);
    activate(f);
    keys(QStringLiteral("4"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    flush();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "程序 bchkgjj33 尚未提供");
    EXPECT_EQ(field("xxdm1", "chkform"), "gjj33b");
    ASSERT_NE(grid("gjj33"), nullptr);
    EXPECT_EQ(cellsOf("gjj33", "01")[0], 4);
}

// A school is picked from the dropped list with the arrow keys and Enter,
// which takes it and leaves the list, as a person does it without the mouse.
TEST_F(StaffTest, TheChooserIsLeftWithEnterAfterAPickFromTheList)
{
    forms::EntryForm* f = shownChooser("gjj34", "10002");
    ASSERT_NE(f, nullptr);
    auto* combo = f->findChild<shell::CodeCombo*>("school");
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(combo->view()->isVisible());  // dropped open on the school last picked
    QTest::keyClick(combo->view(), Qt::Key_Down);
    flush();
    EXPECT_NE(windows::find("gjj34a"), nullptr);  // walking the list alone does not leave
    EXPECT_TRUE(combo->view()->isVisible());
    QTest::keyClick(combo->view(), Qt::Key_Return);
    flush();
    EXPECT_EQ(windows::find("gjj34a"), nullptr);
    EXPECT_EQ(field("xxflag1", "combxxdm"), "10003");
    forms::EntryForm* g = grid("gjj34");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->findChild<QLineEdit*>("xxdm")->text(), QStringLiteral("10003"));
    EXPECT_EQ(g->model()->rowCount(), 19);
}

// A table with fewer columns than the window is wide: each label of the
// caption block stands over its own column of the grid.
TEST_F(StaffTest, TheCaptionLabelsStandOverTheirColumns)
{
    for (const char* table : {"gjj34", "gjj38"})
        expectLabelsOverColumns(table, 6);
}

}  // namespace
