// The resource tables 411, 412 and 42: their subtotals worked out by hand,
// and their grids driven by keys: the current-row boxes, the cells of row 15
// of table 42, the chooser's calculator and each form's commands.
#include "fixture.h"

#include "shell/dialogs.h"
#include "shell/widgets.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace qv;
using test::Cells;
using test::StoredRow;

// Adds one helper to the forms fixture, for writing expected cells sparsely. The tests store rows
// or key figures into a grid, run a subtotal or a merge, and compare whole rows read back from the
// table, so a stale or misplaced figure in a cell nobody listed fails too.
class ResourcesTest : public test::FormsTest {
protected:
    // A row of n cells, zero but the given ones (x1 is the first).
    static Cells row(std::size_t n, std::initializer_list<std::pair<int, long>> set)
    {
        // Column numbers count from 1 and are not checked against n, so each x must lie in 1..n.
        // For example, {5, 2} puts 2 at index 4.
        Cells c(n, 0);
        for (const auto& [x, v] : set)
            c[static_cast<std::size_t>(x - 1)] = v;
        return c;
    }
};

// ---- the subtotals ----

TEST_F(ResourcesTest, Tables411And412RebuildRow02FromRows03And04)
{
    for (const char* table : {"gjj411", "gjj412"}) {
        SCOPED_TRACE(table);
        // The two tables may differ in width, so the expected rows take their length from the
        // layout instead of a fixed number.
        const std::size_t n = model::layout(table).values.size();
        // Row 02 starts with stale figures and a hand-written name, row 05 lies outside the
        // table's four rows, and 04 is stored after it, so one run shows replacing, dropping and
        // sorting.
        append(table, {{"10001", "01", {{"x1", 7}}},
                       {"10001", "02", {{"x1", 999}, {"x2", 4}}, "手填"},
                       {"10001", "03", {{"x1", 300}, {"x5", 2}}},
                       {"10001", "05", {{"x1", 1}}},
                       {"10001", "04", {{"x1", 50}, {"x9", 3}}},
                       {"10001", "03", {{"x1", 1}}}});
        subtotal(table);
        // Row 05 is gone, both rows 03 stay and count.
        EXPECT_EQ(numbers(table), (std::vector<std::string>{"01", "02", "03", "03", "04"}));
        // x1 is 300 + 1 + 50 = 351, x5 comes from the first row 03 and x9 from row 04. The old 999
        // and the 4 in x2 must be gone, since the sum replaces the row and does not add to it.
        EXPECT_EQ(cellsOf(table, "02"), row(n, {{1, 351}, {5, 2}, {9, 3}}));
        EXPECT_EQ(nameOf(table, "02"), "非学校产权");
        EXPECT_EQ(cellsOf(table, "01"), row(n, {{1, 7}}));
        // Index 1 picks the second of the two rows 03, which keeps its own figure after being
        // counted.
        EXPECT_EQ(cellsOf(table, "03", 1), row(n, {{1, 1}}));
    }
}

// A school lacking rows 02 to 04 gets them back as zero rows, so that its
// grid offers them again; row 01 is never derived.
TEST_F(ResourcesTest, RowsThatASchoolLacksComeBackAsZeroRows)
{
    for (const char* table : {"gjj411", "gjj412"}) {
        SCOPED_TRACE(table);
        const std::size_t n = model::layout(table).values.size();
        // School 10001 has nothing below row 01, while 10002 has row 03 but neither 02 nor 04, so
        // both a full and a partial gap are filled.
        append(table, {{"10001", "01", {{"x1", 5}}}, {"10002", "01", {{"x1", 6}}}, {"10002", "03", {{"x1", 9}}}});
        {
            // Record 0 is row 01 of school 10001, the first row appended. The header text has to
            // be saved before the subtotal runs, because the new rows are expected to carry it;
            // the block ends the table object's life before then.
            engine::Table t = model::openTable(table);
            t.record(0).setText("xxqhm", "110108");
            t.save();
        }
        subtotal(table);
        subtotal(table, "10002");
        EXPECT_EQ(numbers(table), (std::vector<std::string>{"01", "02", "03", "04"}));
        EXPECT_EQ(cellsOf(table, "01"), row(n, {{1, 5}}));
        for (const char* bh : {"02", "03", "04"}) {
            // Row 02 is zero as well, being the sum of two zero rows; the 5 in row 01 does not
            // flow into it.
            EXPECT_EQ(cellsOf(table, bh), Cells(n, 0)) << bh;
            EXPECT_EQ(textOf(table, bh, "xxqhm"), "110108") << bh;  // the header of row 01
        }
        EXPECT_EQ(nameOf(table, "02"), "非学校产权");
        EXPECT_EQ(nameOf(table, "03"), "非学校产权独立使用");
        EXPECT_EQ(nameOf(table, "04"), "非学校产权共同使用");
        EXPECT_EQ(numbers(table, "10002"), (std::vector<std::string>{"01", "02", "03", "04"}));
        // The 9 comes from row 03 alone. The 6 in row 01 of the same school stays out of the sum.
        EXPECT_EQ(cellsOf(table, "02", 0, "10002"), row(n, {{1, 9}}));
        EXPECT_EQ(cellsOf(table, "04", 0, "10002"), Cells(n, 0));

        forms::EntryForm* f = openGrid(table);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->model()->rowCount(), 4);
        ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F9)));
        flush();
    }
}

TEST_F(ResourcesTest, Table42RebuildsRows01_02And09AndColumn6OfEveryRow)
{
    // Rows 02 and 09 are missing and must be created, row 01 is stale, row 05 appears twice, and
    // row 16 must be dropped. Row 03 holds 30 in x6 although x7 + x8 is 15, which shows that the
    // keyed value is overwritten. Row 06 is absent and stays absent.
    append("gjj42", {{"10001", "01", {{"x1", 1}}, "旧总计"},
                     {"10001", "03", {{"x1", 100}, {"x6", 30}, {"x7", 10}, {"x8", 5}}},
                     {"10001", "04", {{"x1", 200}}},
                     {"10001", "05", {}},
                     {"10001", "05", {{"x1", 7}, {"x2", 1}}},
                     {"10001", "07", {{"x1", 50}, {"x8", 2}}},
                     {"10001", "08", {{"x1", 10}}},
                     {"10001", "10", {{"x1", 10}}},
                     {"10001", "11", {{"x1", 10}}},
                     {"10001", "12", {{"x1", 10}}},
                     {"10001", "13", {{"x1", 5}, {"x7", 1}}},
                     {"10001", "14", {{"x1", 5}}},
                     {"10001", "15", {{"x1", 5}, {"x5", 3}}},
                     {"10001", "16", {{"x1", 99}}},
                     // No teaching rows: row 01 totals rows 09, 08 and 15.
                     {"10002", "08", {{"x1", 10}}},
                     {"10002", "10", {{"x1", 4}}},
                     {"10002", "15", {{"x1", 1}}}});
    subtotal("gjj42");
    subtotal("gjj42", "10002");
    EXPECT_EQ(numbers("gjj42"), (std::vector<std::string>{"01", "02", "03", "04", "05", "05", "07", "08", "09",
                                                          "10", "11", "12", "13", "14", "15"}));
    // 02 = 03..07 (357), 09 = 10..14 (40), 01 = 02 + 08 + 09 + 15; x6 = x7 + x8 everywhere.
    EXPECT_EQ(cellsOf("gjj42", "02"), (Cells{357, 1, 0, 0, 0, 17, 10, 7}));
    EXPECT_EQ(cellsOf("gjj42", "09"), (Cells{40, 0, 0, 0, 0, 1, 1, 0}));
    // x1 is 357 + 10 + 40 + 5 = 412. Adding the detail rows 03 to 07 and 10 to 14 again would
    // count them twice, so the sum uses the two subtotals in their place. The 3 in x5 comes from
    // row 15.
    EXPECT_EQ(cellsOf("gjj42", "01"), (Cells{412, 1, 0, 0, 3, 18, 11, 7}));
    EXPECT_EQ(cellsOf("gjj42", "03"), (Cells{100, 0, 0, 0, 0, 15, 10, 5}));
    EXPECT_EQ(nameOf("gjj42", "01"), "总   计");
    EXPECT_EQ(nameOf("gjj42", "02"), "一、教学及辅助用房");
    EXPECT_EQ(nameOf("gjj42", "09"), "三、生活用房");
    // Row 02 is not created for a school without any of rows 03 to 07, unlike the zero rows that
    // 411 and 412 get back.
    EXPECT_EQ(numbers("gjj42", "10002"), (std::vector<std::string>{"01", "08", "09", "10", "15"}));
    // 10 from row 08, 4 from row 09 and 1 from row 15.
    EXPECT_EQ(cellsOf("gjj42", "01", 0, "10002")[0], 15);
}

// ---- the grids ----

TEST_F(ResourcesTest, CurrentRowBoxesFollowTheLastColumnIn411And412AndEveryValueCellIn42)
{
    struct Case {
        const char* table;
        const char* other;  // a value cell before the last one
        const char* name;   // the catalogue's name of row 03
    };
    const Case cases[] = {{"gjj411", "x11", "非学校产权独立使用"},
                          {"gjj412", "x1", "非学校产权独立使用"},
                          {"gjj42", "x1", "其中：教室"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        forms::EntryForm* f = openGrid(c.table);
        ASSERT_NE(f, nullptr);
        activate(f);
        auto* number = f->findChild<QLineEdit*>("rowNumber");
        auto* name = f->findChild<QLineEdit*>("rowName");
        // In 42 the boxes are filled from whichever value cell is current; in 411 and 412 they are
        // filled from the last value column and empty elsewhere.
        const bool every = std::string(c.table) == "gjj42";
        const std::string last = forms::particulars(c.table).lastValueField();
        // Grid rows count from 0, so index 2 is row 03.
        f->view()->setCurrentIndex(f->model()->index(2, column(f, c.other)));
        QTest::keyClick(f->view(), Qt::Key_Right);  // into the next cell, as the arrow key moves
        flush();
        const std::string at = f->model()->field(f->view()->currentIndex().column());
        // The expected text depends on where the arrow key landed: if the neighbour of the
        // starting cell is itself the last column, the box is filled in 411 and 412 too.
        EXPECT_EQ(number->text(), every || at == last ? QStringLiteral("03") : QString()) << at;
        f->view()->setCurrentIndex(f->model()->index(2, column(f, last)));
        EXPECT_EQ(number->text(), QStringLiteral("03"));
        EXPECT_EQ(name->text(), QString::fromStdString(c.name));
        // Stepping back out of the last column must clear the box again in 411 and 412, so a
        // number left over from the previous cell would show here.
        QTest::keyClick(f->view(), Qt::Key_Left);
        EXPECT_EQ(number->text(), every ? QStringLiteral("03") : QString());
        // Once the focus leaves the grid both boxes empty, in 42 as well, although the grid's
        // current cell has not been moved.
        f->findChild<QPushButton*>("save")->setFocus();
        EXPECT_EQ(number->text(), QString());
        EXPECT_EQ(name->text(), QString());
        ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F9)));
        flush();
    }
}

TEST_F(ResourcesTest, Row15OfTable42RefusesColumns6To8)
{
    forms::EntryForm* f = openGrid("gjj42");
    ASSERT_NE(f, nullptr);
    activate(f);
    // The row indexes below rely on one grid row per catalogue row: 14 is row 15 and 13 is row 14.
    ASSERT_EQ(f->model()->rowCount(), 15);
    struct Typed {
        int row;
        const char* field;
        bool takes;
    };
    // The three open cells mark the limits of the lock: x5 shows that row 15 still takes input in
    // other columns, and x6 of row 14 and x8 of row 01 that these columns are open in other rows.
    const Typed typed[] = {{14, "x6", false}, {14, "x7", false}, {14, "x8", false},
                           {14, "x5", true},  {13, "x6", true},  {0, "x8", true}};
    for (const Typed& t : typed) {
        f->view()->setFocus();  // Tab in the last cell leaves the grid
        f->view()->setCurrentIndex(f->model()->index(t.row, column(f, t.field)));
        keys(QStringLiteral("8"));
        // The key goes to whichever widget has the focus, since typing may have opened an editor
        // inside the grid; Tab then commits the text.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(shown(f, t.row, t.field), t.takes ? QStringLiteral("8") : QString()) << t.row << t.field;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    // After saving with F7 the stored row holds the 8 in x5 and zeros in the locked cells, so the
    // refused keys did not reach the table either.
    EXPECT_EQ(cellsOf("gjj42", "15"), (Cells{0, 0, 0, 0, 8, 0, 0, 0}));
    // Index 5 is x6. The keyed 8 survives although x7 and x8 are zero: saving does not recompute
    // column 6, as the subtotal does.
    EXPECT_EQ(cellsOf("gjj42", "14")[5], 8);
}

TEST_F(ResourcesTest, SubtotalFromTheGridOf412ReopensItOnRow02Rebuilt)
{
    forms::EntryForm* f = openGrid("gjj412");
    ASSERT_NE(f, nullptr);
    activate(f);
    // The 77 keyed into row 02 is there to be overwritten by the subtotal of rows 03 and 04.
    const std::pair<int, const char*> typed[] = {{1, "77"}, {2, "120"}, {3, "30"}};  // rows 02, 03, 04
    for (const auto& [r, v] : typed) {
        f->view()->setCurrentIndex(f->model()->index(r, column(f, "x1")));
        keys(QString::fromLatin1(v));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    f->view()->setCurrentIndex(f->model()->index(2, column(f, "x9")));
    keys(QStringLiteral("5"));
    // No Tab comes before F11, so the 5 is still being edited when the command starts. It must be
    // committed first, or x9 of row 02 would come out empty below.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);  // typed and pressed at once
    flush();
    EXPECT_EQ(std::count(waits.begin(), waits.end(), "正在保存数据，请稍候。。。"), 1);
    // The subtotal reopens the grid, so the results are read from the window now shown and no
    // longer through f.
    forms::EntryForm* g = shownGrid("gjj412");
    ASSERT_NE(g, nullptr);
    // 120 + 30 = 150, in place of the keyed 77.
    EXPECT_EQ(shown(g, 1, "x1"), QStringLiteral("150"));
    EXPECT_EQ(shown(g, 1, "x9"), QStringLiteral("5"));
    EXPECT_EQ(shown(g, 1, "bhname"), QStringLiteral("非学校产权"));
    EXPECT_EQ(shown(g, 0, "x1"), QString());  // row 01 is keyed, never derived
    EXPECT_TRUE(model::globals().j1);
}

TEST_F(ResourcesTest, BranchMergeOf42SumsEachNumberOnceAndRecomputesNothing)
{
    std::vector<StoredRow> rows;
    // Row i holds i in the first set and 2 × i in the second, with x6 at 1 in both. x7 and x8 stay
    // zero, so a recomputed x6 would be 0 and easy to tell from a summed one.
    for (int set = 1; set <= 2; ++set)
        for (int i = 1; i <= 15; ++i)
            rows.push_back({"10001", forms::rowNumber(i), {{"x1", i * set}, {"x6", 1}}, "第" + std::to_string(set) + "套"});
    append("gjj42", rows);
    // Yes-or-no questions get Yes so that the merge goes ahead; other messages get their default
    // answer. The texts are kept for the check below.
    ui::setMessageHandler([this](const ui::Message& m) {
        messages.push_back(m.text);
        return m.buttons == ui::Buttons::YesNo ? ui::Answer::Yes : m.defaultAnswer;
    });
    forms::EntryForm* f = openGrid("gjj42");
    ASSERT_NE(f, nullptr);
    activate(f);
    EXPECT_EQ(f->model()->rowCount(), 30);
    QTest::keyClick(f->view(), Qt::Key_F10);
    flush();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "是否要对当前学校进行分校合并?");
    ASSERT_NE(grid("gjj42"), nullptr);
    EXPECT_EQ(grid("gjj42")->model()->rowCount(), 15);
    // x1 is 2 + 4 = 6 and x6 is 1 + 1 = 2. Rebuilding row 02 from rows 03 to 07 would have given
    // 75 in x1.
    EXPECT_EQ(cellsOf("gjj42", "02"), (Cells{6, 0, 0, 0, 0, 2, 0, 0}));
    // The merged row takes its name from the first of the rows folded into it.
    EXPECT_EQ(nameOf("gjj42", "02"), "第1套");
}

TEST_F(ResourcesTest, TheChoosersOf411And412StartTheCalculatorOnF2AndThatOf42DoesNot)
{
    for (const char* table : {"gjj411", "gjj412", "gjj42"}) {
        SCOPED_TRACE(table);
        forms::EntryForm* f = shownChooser(table);
        ASSERT_NE(f, nullptr);
        auto* combo = f->findChild<shell::CodeCombo*>("school");
        ASSERT_NE(combo, nullptr);
        combo->hidePopup();
        messages.clear();
        // These function keys must pass without a message, so that what is counted after F2 comes
        // from F2 alone.
        for (Qt::Key k : {Qt::Key_F3, Qt::Key_F7, Qt::Key_F11, Qt::Key_F12})
            QTest::keyClick(combo, k);
        EXPECT_TRUE(messages.empty());
        // The button is disabled in all three choosers, even in the two where F2 starts the
        // calculator, so the key does not depend on the button's state.
        EXPECT_FALSE(f->findChild<QPushButton*>("calculator")->isEnabled());
        QTest::keyClick(combo, Qt::Key_F2);
        flush();
        // No calculator installed: its absence is said.
        const bool f2 = std::string(table) != "gjj42";
        // The counter records the attempt even when no calculator is installed, which is why the
        // next press brings it to 2.
        EXPECT_EQ(calculatorStarts, f2 ? 1 : 0);
        if (!f2) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find("没有找到计算器程序"), std::string::npos);
        }
        // With one installed it starts without a word.
        calculatorInstalled = true;
        messages.clear();
        QTest::keyClick(combo, Qt::Key_F2);
        flush();
        EXPECT_EQ(calculatorStarts, f2 ? 2 : 0);
        EXPECT_TRUE(messages.empty());
        // The flag and the counter outlast the loop pass, so both are reset for the next table.
        calculatorInstalled = false;
        calculatorStarts = 0;
        // F2 leaves the chooser open, whether or not the calculator was found.
        EXPECT_NE(windows::find(std::string(table) + "a"), nullptr);
        shell::closeAllDialogs();
        flush();
    }
}

// Every form of the resource and supplement tables: its caption, and the
// commands it has or lacks on each key.
TEST_F(ResourcesTest, EachFormHasItsOwnCommands)
{
    // The key fields hold the object names of the buttons expected on each key; an empty string
    // means that no button answers to it.
    struct Case {
        const char* table;
        const char* caption;
        const char* f8;   // button on F8, "" none
        const char* f11;  // button on F11
        const char* f12;  // button on F12
        const char* altU;
    };
    const Case cases[] = {
        {"gjj411", "高基411  资产情况", "check", "subtotal", "first", "first"},
        {"gjj412", "高基412  资产情况", "check", "subtotal", "first", "first"},
        {"gjj42", "高基42  校舍情况", "check", "subtotal", "first", "first"},
        {"gjj91", "高基91  补充资料", "check", "", "first", "first"},
        {"gjj921", "高基921  民办高校、独立学院校园占地权属情况", "check", "", "subtotal", "subtotal"},
        {"gjj922", "高基922  民办高校、独立学院建筑面积权属情况", "check", "", "subtotal", "subtotal"},
        {"gjj93", "高基93  主要数据核查结果说明", "", "", "first", "first"},
    };
    // A missing button becomes an empty string, so that its absence can be compared with the table
    // like a name.
    auto on = [](forms::EntryForm* f, Qt::Key k) {
        QPushButton* b = f->buttonFor(QKeySequence(k));
        return b ? b->objectName().toStdString() : std::string();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        forms::EntryForm* f = openGrid(c.table);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle().toStdString(), c.caption);
        // The window fits the screen, as wide as its grid allows; a wide grid scrolls.
        EXPECT_LE(f->width(), std::max(f->screen()->availableGeometry().width(), f->minimumSizeHint().width()));
        EXPECT_EQ(on(f, Qt::Key_F8), c.f8);
        EXPECT_EQ(on(f, Qt::Key_F9), "exit");
        EXPECT_EQ(on(f, Qt::Key_F10), "merge");
        EXPECT_EQ(on(f, Qt::Key_F11), c.f11);
        EXPECT_EQ(on(f, Qt::Key_F12), c.f12);
        EXPECT_EQ(f->buttonFor(QKeySequence(Qt::ALT | Qt::Key_U))->objectName().toStdString(), c.altU);
        EXPECT_EQ(f->findChild<QPushButton*>("merge")->toolTip().toStdString(),
                  "保存，分校合并" + model::layout(c.table).form + "表，功能键F10或ALT+M");
        // Forms without a subtotal button skip this check. Where there is one, its tooltip names
        // F11 if the case has a button on that key and F12 otherwise, as in 921 and 922.
        if (QPushButton* s = f->findChild<QPushButton*>("subtotal")) {
            EXPECT_EQ(s->toolTip().toStdString(),
                      std::string("保存，自动求小计、总计，功能键") + (*c.f11 ? "F11" : "F12") + "或ALT+U");
        }
        // 91 and 93 have no current-row boxes, and the comparison demands both their absence here
        // and their presence in the other forms.
        const bool memo = std::string(c.table) == "gjj91" || std::string(c.table) == "gjj93";
        EXPECT_EQ(f->findChild<QLineEdit*>("rowNumber") == nullptr, memo);
        // 93 has no grid at all, so a caller must check view() for null before using it on this
        // form.
        if (std::string(c.table) == "gjj93") {
            EXPECT_EQ(f->view(), nullptr);
            EXPECT_EQ(f->findChild<QPushButton*>("exit")->toolTip(), QStringLiteral("不保存退出本表，功能键ALT+X"));
        }
        ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F9)));
        flush();
        EXPECT_EQ(windows::find(std::string(c.table) + "b"), nullptr);
    }
}

}  // namespace
