// The supplement tables: the memo forms of 91 and 93 (history and
// explanation typed in Chinese, saved, reopened and read by another reader),
// the coded-row grids of 921 and 922 (code rule, padding, head rows), their
// merges, and the chain from 38 through the resource and supplement tables
// to 211.
#include "fixture.h"

#include "shell/dialogs.h"
#include "shell/widgets.h"
#include "support/python.h"

#include "forms/coded.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <tuple>

namespace {

using namespace qv;
using test::Cells;
using test::StoredRow;

// Helpers for driving a form the way a user does and for reading back what was stored. Typed keys
// and committed text go to the widget that has the focus, so a test that types has to activate its
// form first. Messages that need an answer are collected in messages, passing notices in waits;
// the tests usually look at the last entry of either.
class SupplementsTest : public test::FormsTest {
protected:
    // Text as an input method brings it: a composition, then its commit.
    // This is how Chinese reaches a control.
    static void commitText(QWidget* w, const QString& text)
    {
        QInputMethodEvent compose(QStringLiteral("pinyin"), {});
        QApplication::sendEvent(w, &compose);
        // A grid cell opens its editor on the composition; the commit goes to the editor then.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        // The receiver is looked up after the composition has been sent, because the composition
        // may have opened a cell editor that took the focus. Sent to w, the commit would reach the
        // view instead of that editor. With no focus widget at all, w gets the text.
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : w, &commit);
    }

    // Answers every question Yes, records every message.
    void answerYes()
    {
        // Only a Yes/No box is answered Yes; a message with other buttons gets its own default
        // answer, so plain notices pass through unchanged. A test that does not call this keeps
        // the handler it started with, under which the merge question of table 93 is answered No.
        ui::setMessageHandler([this](const ui::Message& m) {
            messages.push_back(m.text);
            return m.buttons == ui::Buttons::YesNo ? ui::Answer::Yes : m.defaultAnswer;
        });
    }

    static QPlainTextEdit* memoBox(forms::EntryForm* f, const char* name)
    {
        // The box is found by its object name. A missing box is reported with EXPECT because
        // ASSERT cannot be used in a function that returns a value; the null pointer still comes
        // back, so a caller that goes on to use it should assert on it.
        auto* box = f->findChild<QPlainTextEdit*>(QString::fromLatin1(name));
        EXPECT_NE(box, nullptr) << name;
        return box;
    }

    // The memo of the n-th stored row of a school with this number.
    static std::string memoOf(const std::string& table, const std::string& field, const std::string& school,
                              int nth = 0)
    {
        engine::Table t = model::openTable(table);
        // nth is lowered only on rows of the wanted school, because the left side of the && is
        // tested first. With nth 1 and rows 10002, 10001, 10001, the first row leaves it at 1, the
        // second lowers it to 0 and the third is returned.
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t.record(i).trimmed("xxdm") == school && nth-- == 0)
                return t.record(i).memo(field);
        // A row that is not there fails the test here, so the empty string returned below cannot
        // pass for a stored but empty memo.
        ADD_FAILURE() << table << " " << school << " missing";
        return {};
    }

    // The codes of a school's rows in stored order.
    static std::vector<std::string> codes(const std::string& table, const std::string& school = "10001")
    {
        return numbers(table, school);
    }

    // Types a code into the code cell of a row and leaves it with Tab.
    static void typeCode(forms::EntryForm* f, int row, const QString& code)
    {
        // The view needs the focus before the typing starts, since keys names no widget of its
        // own.
        f->view()->setFocus();
        f->view()->setCurrentIndex(f->model()->index(row, column(f, "bh")));
        keys(code);
        // By now the cell's editor is open and holds the focus, so the Tab goes there; it ends the
        // edit, and that is when the code is judged.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
};

// ---- table 91 ----

TEST_F(SupplementsTest, Table91MakesOneRowAndItsHistorySurvivesSaveReopenAndAnotherReader)
{
    // The lock is set by hand so that finding j1 false after F9 shows that the exit cleared it.
    model::globals().setLock(true);
    forms::EntryForm* f = openGrid("gjj91");
    ASSERT_NE(f, nullptr);
    activate(f);
    ASSERT_EQ(f->model()->rowCount(), 1);
    EXPECT_EQ(shown(f, 0, "bh"), QStringLiteral("01"));
    EXPECT_EQ(shown(f, 0, "bhname"), QStringLiteral("总计"));
    // A figure nobody has entered is shown as empty text.
    EXPECT_EQ(shown(f, 0, "x19"), QString());
    EXPECT_EQ(f->model()->headerData(column(f, "x15"), Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("15.省、部级设置的研究（院、所、中心）、实验室"));
    QPlainTextEdit* box = memoBox(f, "edtX34");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->toPlainText().isEmpty());

    // A figure in the grid, then the history typed in the box after a click into it.
    f->view()->setCurrentIndex(f->model()->index(0, column(f, "x1")));
    keys(QStringLiteral("12"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // A scroll area such as QPlainTextEdit takes its mouse events through its viewport, so the
    // click goes there. The focus check after it matters: commitText would otherwise write into
    // whichever widget still had the focus.
    QTest::mouseClick(box->viewport(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), box);
    commitText(box, QStringLiteral("本校创建于"));
    QTest::keyClicks(box, QStringLiteral("1952"));
    commitText(box, QStringLiteral("年，"));
    // Return puts a single line feed into the box. The memo is stored with carriage return and
    // line feed, and the box shows a single line feed again when the form is reopened; the three
    // expected texts of this test differ in just that.
    QTest::keyClick(box, Qt::Key_Return);
    commitText(box, QStringLiteral("二〇〇〇年与医学院合并。"));
    QTest::keyClick(box, Qt::Key_F7);
    const std::string history = "本校创建于1952年，\r\n二〇〇〇年与医学院合并。";
    EXPECT_EQ(memoOf("gjj91", "x34", "10001"), history);
    EXPECT_EQ(cellsOf("gjj91", "01")[0], 12);
    EXPECT_EQ(nameOf("gjj91", "01"), "总计");

    // Along the chain and back: the history is there again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    // The change of form is complete only after the flush, so the next form is looked up behind
    // it. The other key presses that open or close a form follow the same order.
    flush();
    forms::EntryForm* next = shownGrid("gjj921");
    ASSERT_NE(next, nullptr);
    QTest::keyClick(next->view(), Qt::Key_F5);
    flush();
    // f and box are both fetched again, since the form shown after going on and back need not be
    // the object opened at the start.
    f = shownGrid("gjj91");
    ASSERT_NE(f, nullptr);
    box = memoBox(f, "edtX34");
    EXPECT_EQ(box->toPlainText(), QStringLiteral("本校创建于1952年，\n二〇〇〇年与医学院合并。"));
    EXPECT_EQ(shown(f, 0, "x1"), QStringLiteral("12"));

    // Typed and left with F9: nothing of it is stored.
    box->setFocus();
    commitText(box, QStringLiteral("不保存"));
    QTest::keyClick(box, Qt::Key_F9);
    flush();
    EXPECT_EQ(windows::find("gjj91b"), nullptr);
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(memoOf("gjj91", "x34", "10001"), history);

    // Another maker's reader sees the same text.
    const std::string out = test::runPython(R"(
import sys
from dbfread import DBF
for r in DBF(sys.argv[1], encoding='gbk', char_decode_errors='strict'):
    print(r['XXDM'], r['BH'], r['BHNAME'], repr(r['X34']))
)", {(engine::dataDir() / "gjj91.dbf").string()});
    // repr prints the line end as escape sequences, hence the doubled backslashes. Strict decoding
    // makes the reader stop on a byte that is not valid GBK instead of replacing it, so a match
    // also proves the encoding of the memo.
    EXPECT_EQ(out, "10001 01 总计 '本校创建于1952年，\\r\\n二〇〇〇年与医学院合并。'\n");
}

// Rows of one number fold into one with their figures summed and every
// history kept, in stored order; a row of another number stays with its own.
TEST_F(SupplementsTest, Table91MergeFoldsEachNumberAndKeepsEveryHistory)
{
    // The rows of 10001 are split by one of 10002 and by one numbered 02, so a merge that only
    // joined neighbouring rows would fail. The last row repeats the first history word for word.
    append("gjj91", {{"10001", "01", {{"x1", 2}, {"x19", 100}}, "总计", {{"x34", "甲校区：1950年建校。"}}},
                     {"10002", "01", {{"x1", 9}}, "总计", {{"x34", "别校"}}},
                     {"10001", "02", {{"x1", 1}}, "另行", {{"x34", "另行的记载"}}},
                     {"10001", "01", {{"x1", 3}, {"x19", 50}}, "总计", {{"x34", "乙校区：1960年建校。"}}},
                     {"10001", "01", {{"x1", 4}}, "总计", {{"x34", "甲校区：1950年建校。"}}}});
    answerYes();
    forms::EntryForm* f = openGrid("gjj91");
    ASSERT_NE(f, nullptr);
    activate(f);
    ASSERT_EQ(f->model()->rowCount(), 4);
    // The box follows the current row.
    f->view()->setCurrentIndex(f->model()->index(1, column(f, "x1")));
    // The grid shows the four rows of 10001 in stored order, 01, 02, 01, 01, so row 1 is the one
    // numbered 02.
    EXPECT_EQ(memoBox(f, "edtX34")->toPlainText(), QStringLiteral("另行的记载"));
    QTest::keyClick(f->view(), Qt::Key_F11);  // nothing
    flush();
    EXPECT_EQ(grid("gjj91"), f);
    QTest::keyClick(f->view(), Qt::Key_F10);
    flush();
    EXPECT_EQ(messages.back(), "是否要对当前学校进行分校合并?");
    // The merged school's rows are written behind those of the other school, which is why 10002
    // now comes first although it was appended second.
    EXPECT_EQ(order("gjj91"), (std::vector<std::string>{"10002/01", "10001/01", "10001/02"}));
    // x1 is 2 + 3 + 4 = 9. The cells count from 0, so index 18 below is x19: 100 + 50 = 150, with
    // nothing from the last row, which has no x19.
    EXPECT_EQ(cellsOf("gjj91", "01")[0], 9);
    EXPECT_EQ(cellsOf("gjj91", "01")[18], 150);
    // The same history twice is kept once.
    EXPECT_EQ(memoOf("gjj91", "x34", "10001"), "甲校区：1950年建校。\r\n乙校区：1960年建校。");
    // Index 1 is the second remaining row of the school, the one numbered 02, because the three
    // rows numbered 01 have become one.
    EXPECT_EQ(memoOf("gjj91", "x34", "10001", 1), "另行的记载");
    EXPECT_EQ(memoOf("gjj91", "x34", "10002"), "别校");
    forms::EntryForm* g = grid("gjj91");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->model()->rowCount(), 2);
    EXPECT_EQ(memoBox(g, "edtX34")->toPlainText(), QStringLiteral("甲校区：1950年建校。\n乙校区：1960年建校。"));
}

// ---- tables 921 and 922 ----

TEST_F(SupplementsTest, CodedGridsPadToAThousandRowsBelowTheStoredOnes)
{
    for (const char* table : {"gjj921", "gjj922"}) {
        SCOPED_TRACE(table);
        forms::EntryForm* f = openGrid(table);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->model()->rowCount(), 1000);
        EXPECT_EQ(shown(f, 0, "bh"), QString());
        // pressKey hands the key to the form itself, so this test gets by without activating the
        // form. The save must store none of the 1000 blank rows, and since it opens the form
        // again, the next key goes to a freshly looked up grid rather than to f.
        ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F7)));  // saves, re-sorts and opens again
        flush();
        EXPECT_EQ(rowsOf(table, "10001"), 0u);
        ASSERT_NE(grid(table), nullptr);
        ASSERT_TRUE(grid(table)->pressKey(QKeySequence(Qt::Key_F9)));
        flush();

        append(table, {{"10002", "201", {{"x2", 1}}}, {"10002", "100", {{"x2", 2}}}, {"10002", "101", {{"x2", 3}}}});
        // Three stored rows are followed by 997 blank ones. They appear as stored, 201, 100, 101:
        // opening does not sort, only saving does.
        f = openGrid(table, "10002");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->model()->rowCount(), 1000);
        EXPECT_EQ(shown(f, 0, "bh"), QStringLiteral("201"));
        EXPECT_EQ(shown(f, 2, "bh"), QStringLiteral("101"));
        EXPECT_EQ(shown(f, 3, "bh"), QString());
        EXPECT_EQ(f->findChild<QLineEdit*>("rowNumber")->text(), QString());
        ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F9)));
        flush();

        // A thousand is the least number of rows shown, not a limit. With 1001 stored rows all of
        // them appear and no blank row is added.
        std::vector<StoredRow> many(1001, {"10003", "101", {{"x2", 1}}});
        append(table, many);
        f = openGrid(table, "10003");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->model()->rowCount(), 1001);
        ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F9)));
        flush();
    }
}

TEST_F(SupplementsTest, TheCodeRuleNamesKeepsOrRefusesATypedCode)
{
    struct Case {
        const char* typed;
        const char* code;  // what the cell holds after
        const char* name;
        bool refused;
    };
    // The cases sit on the edges of the rule: 100 and 799 pass while 099 and 800 do not, and 300
    // passes while 301 does not. A code can be allowed and still have no name, as 150 shows; the
    // name then stays empty and no message appears.
    const Case cases[] = {
        {"100", "100", "学校产权（有国有土地使用证）", false},
        {"150", "150", "", false},
        {"300", "300", "非学校产权独立使用", false},
        {"799", "799", "", false},
        {"301", "", "", true},
        {"800", "", "", true},
        {"099", "", "", true},
        {"12", "", "", true},
        {"abc", "", "", true},
        {"1500", "150", "", false},  // the cell holds three places
    };
    forms::EntryForm* f = openGrid("gjj921");
    ASSERT_NE(f, nullptr);
    activate(f);
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The current cell is moved to the new row before waits is emptied, so a message found
        // afterwards was raised by the code typed here and not by the move.
        f->view()->setCurrentIndex(f->model()->index(row, column(f, "x1")));
        waits.clear();
        typeCode(f, row, QString::fromLatin1(c.typed));
        EXPECT_EQ(shown(f, row, "bh"), QString::fromUtf8(c.code));
        EXPECT_EQ(shown(f, row, "bhname"), QString::fromUtf8(c.name));
        // The emptiness test comes first because back() must not be called on an empty vector. For
        // an accepted code the whole condition has to be false, which no message at all or a
        // different last message both satisfy.
        EXPECT_EQ(!waits.empty() && waits.back() == "填写的编号不在规定的范围中，请重填", c.refused);
        EXPECT_EQ(f->model()->field(f->view()->currentIndex().column()), "x1");  // the focus goes on
        // Each case has a row of its own, so the outcomes stay in the grid side by side and are
        // still there for the save at the end.
        ++row;
    }
    // A catalogue code changed to a code without a name loses the name.
    typeCode(f, 0, QStringLiteral("150"));
    EXPECT_EQ(shown(f, 0, "bhname"), QString());
    // Leaving an empty code cell is refused as well.
    f->view()->setCurrentIndex(f->model()->index(20, column(f, "bh")));
    waits.clear();
    QTest::keyClick(f->view(), Qt::Key_Down);
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits.back(), "填写的编号不在规定的范围中，请重填");

    // A refused row keeps its text and area until the save drops it.
    f->view()->setCurrentIndex(f->model()->index(4, column(f, "x2")));
    keys(QStringLiteral("9"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    flush();
    // The three 150 come from row 0, changed from 100 above, from row 1, and from row 9, where
    // 1500 was cut to 150. With 300 and 799 that makes five rows; the refused ones are gone, row 4
    // included despite its area of 9.
    EXPECT_EQ(codes("gjj921"), (std::vector<std::string>{"150", "150", "150", "300", "799"}));
    EXPECT_EQ(textOf("gjj921", "300"), "非学校产权独立使用");
}

TEST_F(SupplementsTest, TextAndAreaAreKeyedAndSaveStoresTheRowsInCodeOrder)
{
    // A row of another school with the same code 101 shows that the save leaves it alone and puts
    // the rows of 10001 behind it.
    append("gjj922", {{"10002", "101", {{"x2", 1}}}});
    forms::EntryForm* f = openGrid("gjj922");
    ASSERT_NE(f, nullptr);
    activate(f);
    // The codes are typed in falling order, so the rising order after the save can only come from
    // the sort.
    const std::pair<const char*, const char*> rows[] = {{"201", "规建字第8号"}, {"101", "房权证第12号"}};
    for (int r = 0; r < 2; ++r) {
        typeCode(f, r, QString::fromLatin1(rows[r].first));
        ASSERT_EQ(f->model()->field(f->view()->currentIndex().column()), "x1");
        commitText(f->view(), QString::fromUtf8(rows[r].second));  // opens the editor with the text
        // indexWidget returns the editor the commit has just opened in the current cell. The Tab
        // is sent to it so that the text is taken over before x2 is keyed.
        QWidget* editor = f->view()->indexWidget(f->view()->currentIndex());
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_Tab);
        keys(QStringLiteral("5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The Tab before this loop went from x2 to x3; these three go on to x6, the last column.
        for (int k = 0; k < 3; ++k)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // x6 receives 1 for code 201 and 2 for code 101, which is typed second. Code 101 therefore
        // ends with 5 in x2 and 2 in x6, where a total within the row would have turned the 5 into
        // 2.
        keys(QString::number(r + 1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // the last column: on to the next row's code
        flush();
        EXPECT_EQ(f->view()->currentIndex().row(), r + 1);
        EXPECT_EQ(f->model()->field(f->view()->currentIndex().column()), "bh");
    }
    waits.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    flush();
    EXPECT_EQ(std::count(waits.begin(), waits.end(), "正在保存数据，请稍候。。。"), 1);
    EXPECT_EQ(order("gjj922"), (std::vector<std::string>{"10002/101", "10001/101", "10001/201"}));
    // x2 is kept as typed: the in-row total waits for the subtotals.
    EXPECT_EQ(cellsOf("gjj922", "101"), (Cells{5, 0, 0, 0, 2}));
    EXPECT_EQ(textOf("gjj922", "101", "x1"), "房权证第12号");
    EXPECT_EQ(textOf("gjj922", "201", "bhname"), "");
    forms::EntryForm* g = grid("gjj922");
    ASSERT_NE(g, nullptr);
    // Saving a coded grid replaces its form, so f is no longer the one to look at.
    EXPECT_NE(g, f);
    EXPECT_EQ(shown(g, 0, "bh"), QStringLiteral("101"));
    EXPECT_EQ(shown(g, 1, "x1"), QStringLiteral("规建字第8号"));
    EXPECT_EQ(shown(g, 2, "bh"), QString());
}

TEST_F(SupplementsTest, Table921HeadRowsAreRebuiltFromItsDetailRows)
{
    append("gjj921", {{"10001", "701", {{"x2", 2}}},
                      {"10001", "101", {{"x2", 10}}, "", {{"x1", "国用（2001）第1号"}}},
                      {"10001", "200", {{"x2", 99}}},
                      {"10001", "102", {{"x2", 5}}},
                      {"10001", "201", {{"x2", 7}}},
                      {"10001", "401", {{"x2", 3}}},
                      {"10001", "150", {}, "", {{"x1", "国用（2001）第9号"}}},
                      {"10001", "160", {}},
                      {"10001", "350", {{"x2", 4}}},
                      // Only class 2: row 100 is written all the same.
                      {"10002", "201", {{"x2", 4}}}});
    for (const char* school : {"10001", "10002"}) {
        // The last argument chooses the run: false makes the subtotals, as F12 does, and true the
        // merge, as F10 does. The notice is handed back to the caller, and an empty one means the
        // head rows were rebuilt.
        const forms::HeadRowRun run = forms::rebuildHeadRows(forms::particulars("gjj921"), school, false);
        EXPECT_EQ(run.notice, "");
        EXPECT_TRUE(run.reopen);
    }
    // The detail row holding a certificate number stays though its area is 0; 160 and 350 go.
    EXPECT_EQ(codes("gjj921"),
              (std::vector<std::string>{"100", "101", "102", "150", "200", "201", "300", "400", "401", "700", "701"}));
    // Row 100 is 10 + 5 + 0 = 15. Row 200 is 7 from its one detail row; the stored 99 is replaced,
    // not added. Row 300 sums classes 4 and 7, 3 + 2 = 5, and the dropped 350 with its 4 is not
    // counted. Detail rows keep their own x1 and name.
    const std::tuple<const char*, long, const char*, const char*> want[] = {
        {"100", 15, "国有土地使用证号", "学校产权（有国有土地使用证）"},
        {"200", 7, "国有土地规划许可证号", "无国有土地使用证（有国有土地规划许可证）"},
        {"300", 5, "产权归属类别", "非学校产权独立使用"},
        {"400", 3, "独立学院：母体高校产权", ""},
        {"700", 2, "借用、租用其他单位", ""},
        {"101", 10, "国用（2001）第1号", "行101"},
        {"150", 0, "国用（2001）第9号", "行150"},
    };
    for (const auto& [bh, area, x1, name] : want) {
        SCOPED_TRACE(bh);
        EXPECT_EQ(cellsOf("gjj921", bh), (Cells{area}));
        EXPECT_EQ(textOf("gjj921", bh, "x1"), x1);
        EXPECT_EQ(nameOf("gjj921", bh), name);
    }
    // Class 2 brings row 200, but without details in classes 4 and 7 there is no row 300, 400 or
    // 700. Row 100 is there with area 0.
    EXPECT_EQ(codes("gjj921", "10002"), (std::vector<std::string>{"100", "200", "201"}));
    EXPECT_EQ(cellsOf("gjj921", "100", 0, "10002"), (Cells{0}));
    EXPECT_EQ(textOf("gjj921", "100", "x1", "10002"), "国有土地使用证号");
}

TEST_F(SupplementsTest, Table922TotalsEachRowThenEachClass)
{
    // x2 of a detail row is worked out anew as x3 + x4 + x5 + x6 before the classes are summed:
    // the 9 stored for 201 becomes 50, and 102 gets 50 + 30 = 80.
    append("gjj922", {{"10001", "101", {{"x3", 100}, {"x4", 20}}},
                      {"10001", "102", {{"x3", 50}, {"x5", 30}}},
                      {"10001", "201", {{"x2", 9}, {"x4", 50}}},
                      {"10001", "401", {{"x5", 80}}},
                      {"10001", "702", {{"x6", 20}}},
                      {"10001", "150", {}, "", {{"x1", "房权证第3号"}}},
                      {"10001", "101", {{"x6", 1}}},
                      // Head rows alone: nothing to rebuild, but x2 is totalled and stored.
                      {"10002", "300", {{"x2", 7}, {"x3", 2}, {"x4", 1}}},
                      {"10002", "100", {{"x3", 4}}},
                      // Every detail row zero: only row 100 is left.
                      {"10003", "101", {}},
                      {"10003", "500", {{"x2", 3}}}});
    const forms::FormParticulars& p = forms::particulars("gjj922");
    EXPECT_EQ(forms::rebuildHeadRows(p, "10001", false).notice, "");
    EXPECT_EQ(codes("gjj922"), (std::vector<std::string>{"100", "101", "101", "102", "150", "200", "201", "300",
                                                         "400", "401", "700", "702"}));
    // The x2 of row 100 is 120 + 80 + 0 + 1 = 201, with both rows of code 101 counted. Row 300
    // adds 400 and 700, 80 + 20 = 100, and its x5 and x6 show which of them each part came from.
    const std::tuple<const char*, Cells, const char*> want[] = {
        {"100", {201, 150, 20, 30, 1}, "产权证书号"},
        {"101", {120, 100, 20, 0, 0}, ""},
        {"102", {80, 50, 0, 30, 0}, ""},
        {"150", {0, 0, 0, 0, 0}, "房权证第3号"},
        {"200", {50, 0, 50, 0, 0}, "建设规划许可证号和施工许可证号"},
        {"201", {50, 0, 50, 0, 0}, ""},
        {"300", {100, 0, 0, 80, 20}, "产权归属类别"},
        {"400", {80, 0, 0, 80, 0}, "独立学院：母体高校产权"},
        {"700", {20, 0, 0, 0, 20}, "借用、租用其他单位"},
    };
    for (const auto& [bh, cells, x1] : want) {
        SCOPED_TRACE(bh);
        EXPECT_EQ(cellsOf("gjj922", bh), cells);
        EXPECT_EQ(textOf("gjj922", bh, "x1"), x1);
    }
    // Index 1 picks the second row of code 101: rows sharing a code are not folded together.
    EXPECT_EQ(cellsOf("gjj922", "101", 1), (Cells{1, 0, 0, 0, 1}));
    EXPECT_EQ(nameOf("gjj922", "400"), "");
    EXPECT_EQ(nameOf("gjj922", "300"), "非学校产权独立使用");

    EXPECT_EQ(forms::rebuildHeadRows(p, "10002", false).notice, "此学校无分专业数据，无法生成小计。");
    EXPECT_EQ(codes("gjj922", "10002"), (std::vector<std::string>{"300", "100"}));
    // The stored 7 gives way to 2 + 1 = 3 even though the run ends with a notice. The rows also
    // keep their order, 300 before 100, because nothing was rebuilt or sorted.
    EXPECT_EQ(cellsOf("gjj922", "300", 0, "10002"), (Cells{3, 2, 1, 0, 0}));
    EXPECT_EQ(cellsOf("gjj922", "100", 0, "10002"), (Cells{4, 4, 0, 0, 0}));

    // Row 500 has 3 in x2 but nothing in x3 to x6, so its total becomes 0 and it is dropped along
    // with 101. The merge run is used here and follows the same rules.
    EXPECT_EQ(forms::rebuildHeadRows(p, "10003", true).notice, "");
    EXPECT_EQ(codes("gjj922", "10003"), (std::vector<std::string>{"100"}));
    EXPECT_EQ(cellsOf("gjj922", "100", 0, "10003"), (Cells{0, 0, 0, 0, 0}));
    EXPECT_EQ(textOf("gjj922", "100", "x1", "10003"), "产权证书号");
}

TEST_F(SupplementsTest, SubtotalAndMergeOfACodedGridFromItsKeys)
{
    // Row 200 is a head row without details of class 2 behind it, so it disappears in the merge
    // and its 1 is counted nowhere.
    append("gjj922", {{"10001", "101", {{"x3", 5}}}, {"10001", "101", {{"x4", 6}}}, {"10001", "200", {{"x3", 1}}}});
    answerYes();
    forms::EntryForm* f = openGrid("gjj922");
    ASSERT_NE(f, nullptr);
    activate(f);
    QTest::keyClick(f->view(), Qt::Key_F11);  // nothing
    flush();
    EXPECT_EQ(grid("gjj922"), f);
    QTest::keyClick(f->view(), Qt::Key_F10);
    flush();
    EXPECT_EQ(messages.back(), "是否要对当前学校进行分校合并?");
    // Two rows of one code stay two; row 100 holds their sum.
    EXPECT_EQ(codes("gjj922"), (std::vector<std::string>{"100", "101", "101"}));
    // x3 is 5 from one row of code 101 and x4 is 6 from the other, which gives 11 in x2.
    EXPECT_EQ(cellsOf("gjj922", "100"), (Cells{11, 5, 6, 0, 0}));
    f = shownGrid("gjj922");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(shown(f, 0, "x1"), QStringLiteral("产权证书号"));
    EXPECT_EQ(shown(f, 0, "x2"), QStringLiteral("11"));

    // Without detail rows the merge says so; the rows stay.
    messages.clear();
    // The row is stored before F5 goes back to table 921, so the form finds it when it opens. It
    // is a head row alone, which counts as having no detail.
    append("gjj921", {{"10001", "300", {{"x2", 4}}}});
    QTest::keyClick(f->view(), Qt::Key_F5);
    flush();
    f = shownGrid("gjj921");
    ASSERT_NE(f, nullptr);
    QTest::keyClick(f->view(), Qt::Key_F10);
    flush();
    EXPECT_EQ(messages.back(), "此学校无分专业数据，不需要合并。");
    EXPECT_EQ(codes("gjj921"), (std::vector<std::string>{"300"}));
    // The form is looked up again after the merge, even though the merge changed nothing.
    f = shownGrid("gjj921");
    ASSERT_NE(f, nullptr);
    QTest::keyClick(f->view(), Qt::Key_F12);
    flush();
    EXPECT_EQ(messages.back(), "此学校无分专业数据，无法生成小计。");
    EXPECT_NE(grid("gjj921"), nullptr);
    // This notice does not end the chain: the lock stays set, unlike after a missing catalogue.
    EXPECT_TRUE(model::globals().j1);
}

// A missing row catalogue or table is said; nothing changes and the user is
// back at the main menu with the lock cleared.
TEST_F(SupplementsTest, AMissingCatalogueOrTableStopsTheRebuildAndClearsTheLock)
{
    append("gjj922", {{"10001", "101", {{"x2", 9}, {"x3", 1}}}});
    std::filesystem::remove(model::tablePath("gjj921").replace_extension(".dbf"));
    // Called directly, the rebuild returns its notice instead of showing it, and reopen is false
    // because there is no table to go back to.
    const forms::HeadRowRun run = forms::rebuildHeadRows(forms::particulars("gjj921"), "10001", true);
    EXPECT_FALSE(run.reopen);
    EXPECT_EQ(run.notice, "数据表 gjj921 不存在，高基921无法分校合并！");

    model::globals().setLock(true);
    forms::EntryForm* f = openGrid("gjj922");
    ASSERT_NE(f, nullptr);
    activate(f);
    // The catalogue is removed only once the form is open, so it is the subtotal run that finds it
    // missing.
    std::filesystem::remove(model::tablePath("bhgjj2").replace_extension(".dbf"));
    QTest::keyClick(f->view(), Qt::Key_F12);
    flush();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "行名目录 bhgjj2 不存在，高基922无法生成小计，数据没有改动！");
    EXPECT_EQ(windows::find("gjj922b"), nullptr);
    EXPECT_FALSE(model::globals().j1);
    // A total would have turned the 9 into 1, the value of x3. That it stays shows the catalogue
    // is checked before any row is written.
    EXPECT_EQ(cellsOf("gjj922", "101"), (Cells{9, 1, 0, 0, 0}));  // not even x2 is totalled
}

// ---- table 93 ----

TEST_F(SupplementsTest, Table93KeepsOneRowAndItsExplanationSurvivesSaveReopenAndAnotherReader)
{
    model::globals().setLock(true);
    forms::EntryForm* f = openGrid("gjj93");
    ASSERT_NE(f, nullptr);
    activate(f);
    QPlainTextEdit* box = memoBox(f, "edtX1");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_TRUE(box->toPlainText().isEmpty());
    EXPECT_EQ(f->findChild<QLineEdit*>("xxdm")->text(), QStringLiteral("10001"));
    QTest::keyClick(box, Qt::Key_F8);  // nothing: table 93 has no check
    QTest::keyClick(box, Qt::Key_F11);
    flush();
    EXPECT_EQ(grid("gjj93"), f);
    // The empty chkform shows that neither key left a check mark with the school.
    EXPECT_EQ(field("xxdm1", "chkform"), "");
    commitText(box, QStringLiteral("专任教师数比上年增加较多，系新校区启用。"));
    QTest::keyClick(box, Qt::Key_F7);
    const std::string text = "专任教师数比上年增加较多，系新校区启用。";
    EXPECT_EQ(memoOf("gjj93", "x1", "10001"), text);
    EXPECT_EQ(nameOf("gjj93", "01"), "总计");
    {
        engine::Table t = model::openTable("gjj93");
        ASSERT_EQ(t.size(), 1u);
        // A logical field that was never set reads as false here, although it is stored blank; the
        // other reader below tells the two apart and prints None for x3.
        EXPECT_FALSE(t.record(0).logical("x2"));
        EXPECT_FALSE(t.record(0).logical("x3"));
    }

    // On to 211 and back: the explanation is shown again.
    QTest::keyClick(box, Qt::Key_F6);
    flush();
    forms::EntryForm* first = shownGrid("gjj211");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(model::globals().j1);
    QTest::keyClick(first->view(), Qt::Key_F5);
    flush();
    f = shownGrid("gjj93");
    ASSERT_NE(f, nullptr);
    box = memoBox(f, "edtX1");
    EXPECT_EQ(box->toPlainText().toStdString(), text);
    commitText(box, QStringLiteral("再写"));
    QTest::keyClick(box, Qt::Key_F9);  // the exit names no function key, F9 presses it
    flush();
    EXPECT_EQ(windows::find("gjj93b"), nullptr);
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(memoOf("gjj93", "x1", "10001"), text);

    // x2 is set and x3 left alone, so the printed line shows both a set flag, True, and a blank
    // one, None.
    model::markInGjj93("x2", "全部数据校验");
    const std::string out = test::runPython(R"(
import sys
from dbfread import DBF
for r in DBF(sys.argv[1], encoding='gbk', char_decode_errors='strict'):
    print(r['XXDM'], r['BH'], r['BHNAME'], r['X1'], r['X2'], r['X3'])
)", {(engine::dataDir() / "gjj93.dbf").string()});
    EXPECT_EQ(out, "10001 01 总计 专任教师数比上年增加较多，系新校区启用。 True None\n");
}

TEST_F(SupplementsTest, Table93MergeKeepsTheFirstRowsFlagsJoinsTheExplanationsAndEndsTheChain)
{
    append("gjj93", {{"10002", "01", {}, "总计", {{"x1", "别校说明"}}},
                     {"10001", "01", {}, "总计", {{"x1", "说明一"}}},
                     {"10001", "01", {}, "另名", {{"x1", "说明二"}}},
                     {"10001", "01", {}, "总计", {}}});
    {
        engine::Table t = model::openTable("gjj93");
        // Record 0 belongs to 10002, so records 1 to 3 are those of 10001. The flags of its first
        // two rows are made to disagree in x3, to show that the merge takes the first row's value
        // and does not combine them.
        t.record(1).setLogical("x2", true);
        t.record(1).setLogical("x3", false);
        t.record(2).setLogical("x3", true);
        // Without the save the flags would exist only in this table object, and the form opened
        // next would not see them.
        t.save();
    }
    model::globals().setLock(true);
    forms::EntryForm* f = openGrid("gjj93");
    ASSERT_NE(f, nullptr);
    activate(f);
    EXPECT_EQ(memoBox(f, "edtX1")->toPlainText(), QStringLiteral("说明一"));  // the first row alone
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);  // answered No
    flush();
    EXPECT_EQ(messages.back(), "是否要对当前学校进行分校合并?");
    // Answering No ends the chain just as Yes does: the form closes and the lock is cleared, but
    // the three rows stay as they were.
    EXPECT_EQ(windows::find("gjj93b"), nullptr);
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(rowsOf("gjj93", "10001"), 3u);

    answerYes();
    // The first run cleared the lock, so it is set again to make the check after this run count.
    model::globals().setLock(true);
    f = openGrid("gjj93");
    ASSERT_NE(f, nullptr);
    activate(f);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    flush();
    EXPECT_EQ(windows::find("gjj93b"), nullptr);
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(messages.back(), "此学校gjj93表分校合并完毕：3行合并为一行，各行的主要数据核查结果说明已依次接在一起。");
    EXPECT_EQ(order("gjj93"), (std::vector<std::string>{"10002/01", "10001/01"}));
    {
        engine::Table t = model::openTable("gjj93");
        engine::Record kept = t.record(1);
        // The fourth row has no explanation and adds nothing, not even a line break at the end.
        EXPECT_EQ(kept.memo("x1"), "说明一\r\n说明二");
        EXPECT_TRUE(kept.logical("x2"));
        EXPECT_FALSE(kept.logical("x3"));
        EXPECT_EQ(kept.trimmed("bhname"), "总计");
        EXPECT_EQ(t.record(0).memo("x1"), "别校说明");
    }

    // A school with one row: told in passing; the row moves to the end.
    waits.clear();
    model::globals().setLock(true);
    f = openGrid("gjj93", "10002");
    ASSERT_NE(f, nullptr);
    activate(f);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
    flush();
    ASSERT_FALSE(waits.empty());
    // With nothing to fold, the notice goes to waits and names no row count.
    EXPECT_EQ(waits.back(), "此学校gjj93表分校合并完毕。");
    EXPECT_EQ(order("gjj93"), (std::vector<std::string>{"10001/01", "10002/01"}));
}

TEST_F(SupplementsTest, Table93ChooserTakesASchoolWhenOneIsChosenNotWhenTheListIsLeft)
{
    forms::EntryForm* f = shownChooser("gjj93", "10002");
    ASSERT_NE(f, nullptr);
    // The explanation cannot be typed before a school has been taken.
    EXPECT_FALSE(memoBox(f, "edtX1")->isEnabled());
    auto* combo = f->findChild<shell::CodeCombo*>("school");
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(combo->view()->isVisible());
    // The list opens by itself with the chooser; it is closed first so that the Tab reaches the
    // combo box and leaves it.
    combo->hidePopup();
    QTest::keyClick(combo, Qt::Key_Tab);  // leaving takes nothing
    flush();
    EXPECT_EQ(windows::find("gjj93b"), nullptr);
    EXPECT_TRUE(messages.empty());
    combo->showPopup();
    // The chooser starts at 10002, so one step down selects 10003.
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);  // a choice takes the school at once
    flush();
    // The chooser's window name ends in a and the form's in b; taking a school closes the one and
    // opens the other.
    EXPECT_EQ(windows::find("gjj93a"), nullptr);
    forms::EntryForm* g = grid("gjj93");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->findChild<QLineEdit*>("xxdm")->text(), QStringLiteral("10003"));
    // The choice is also recorded in combxxdm of xxflag1.
    EXPECT_EQ(field("xxflag1", "combxxdm"), "10003");
}

// ---- the chain ----

TEST_F(SupplementsTest, TheChainRunsFrom38ThroughTheResourceAndSupplementTablesTo211AndBack)
{
    // The names stand in the order in which the chain visits them, so a change to the chain has to
    // be made in this list too.
    walkChain({"gjj38", "gjj411", "gjj412", "gjj42", "gjj91", "gjj921", "gjj922", "gjj93", "gjj211"}, "10002");
    // Saved on the way: one row in 91 and 93, none in the coded tables.
    EXPECT_EQ(rowsOf("gjj91", "10002"), 1u);
    EXPECT_EQ(rowsOf("gjj93", "10002"), 1u);
    // Saving a coded grid in which nothing was keyed stores no row, because its blank rows have no
    // code.
    EXPECT_EQ(rowsOf("gjj921", "10002"), 0u);
    EXPECT_EQ(rowsOf("gjj42", "10002"), 15u);
}

}  // namespace
