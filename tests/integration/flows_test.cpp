// Flows across the modules as a user runs them from the menu.
// Before any Qt header: the check engine has members named slots.
#include "checks/studentchecks.h"

#include "fixture.h"

#include <QPushButton>

#include "codes/editor.h"
#include "report/report.h"
#include "xls/reader.h"
#include "support/waits.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>

#include <algorithm>

namespace qv::test {
namespace {

// Adds to the fixture one helper that seeds rows for the check of 231 and one that turns a printed
// PDF back into text. The tests reach the modules through menu commands and look each window up by
// name after events have run, because a save, a check or a return can replace the window an
// earlier pointer referred to.
class FlowTest : public IntegrationTest {
protected:
    // Rows of the tables the check of 231 compares with, all in balance.
    static void neighbours(const std::string& code)
    {
        // Only the school and the row number are set; the figures stay blank. The flow that uses
        // these rows expects exactly one finding, so they must not add a line of their own.
        for (const char* table : {"gjj222", "gjj411", "gjj412"}) {
            engine::Table t = model::openTable(table);
            engine::Record r = t.appendBlank();
            r.setText("xxdm", code);
            r.setText("bh", "01");
            t.save();
        }
    }

    // The final "-" makes pdftotext write to standard output instead of a file, and -layout keeps
    // the text placed as on the page. If the program cannot be started, the wait returns false,
    // the expectation fails and the result is an empty string.
    static std::string pdfText(const std::filesystem::path& pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QString::fromStdString(pdf.string()),
                                              QStringLiteral("-")});
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so
        // cannot stand in a function that returns a string.
        EXPECT_TRUE(p.waitForFinished(qv::test::kWaitGuardMs));
        return p.readAllStandardOutput().toStdString();
    }
};

// Follows one school from its code entry to a clean check of table 231: chooser, code editor, code
// check, back to the editor, then the grid with one wrong figure, its check, and the correction.
// Each stage relies on what the one before stored, so the steps cannot be reordered.
TEST_F(FlowTest, ANewSchoolKeyedCheckedAndMended)
{
    // The school through the code editor.
    shell::runCommand("代码管理 > 学校代码管理 > 学校代码编辑");
    flush();
    auto* chooser = dynamic_cast<codes::CodeChooser*>(windows::find("gjj11a"));
    ASSERT_NE(chooser, nullptr);
    // 添加学校, the code typed into its box, Tab: the editor opens.
    activate(chooser);
    QTest::mouseClick(chooser->findChild<QPushButton*>(QStringLiteral("add")), Qt::LeftButton);
    flush();
    ASSERT_TRUE(chooser->codeBox()->hasFocus());
    typeText("10009");
    pressHere(Qt::Key_Tab);
    // Should the Tab be answered by a message box instead of the editor, the text of that box
    // becomes the failure message.
    auto* editor = dynamic_cast<codes::CodeEditor*>(windows::find("gjj11b"));
    ASSERT_NE(editor, nullptr) << (messages.empty() ? std::string() : messages.back());
    const std::vector<std::pair<const char*, const char*>> cells = {
        {"xxmc", "新设大学"},       {"ywmc", "New University"}, {"xxqhm", "110101"},
        {"xxdz", "北京市东城区一号"}, {"provcode", "11"}, {"provname", "北京市"},        {"yzbm", "100001"},
        {"lxdh", "010  -12345678"}, {"czdh", "010  -12345679"}, {"xxxz", "校长甲"},
        {"tbr", "填表人乙"},
    };
    for (const auto& [f, v] : cells)
        editor->setCell(0, f, v);
    editor->typeList()->setEditText(QStringLiteral("12普通高等学校：本科院校：学院"));
    editor->natureList()->setEditText(QStringLiteral("02理工院校"));
    editor->sponsorList()->setEditText(QStringLiteral("360教育部"));
    editor->xzBox()->setText(QStringLiteral("1"));
    editor->jgdmBox()->setText(QStringLiteral("4111000001"));
    ASSERT_TRUE(editor->pressKey(QKeySequence(Qt::Key_F7)));
    ASSERT_EQ(rowsOf("gjj11", "10009"), 1u) << messages.back();
    // Events must run before the editor is looked up again; the pointer from before F7 may belong
    // to a window that is already gone.
    flush();
    editor = dynamic_cast<codes::CodeEditor*>(windows::find("gjj11b"));  // the save reopens it
    ASSERT_NE(editor, nullptr);
    // The code check of the school, and back to its editor.
    editor->run(codes::Action::Check);
    shell::MessageWindow* codeCheck = messageWindow("bxxerr1");
    ASSERT_NE(codeCheck, nullptr);
    // The control xxdm1 records in chkform the window the check was started from. It is the same
    // window that Alt+R brings back below.
    EXPECT_EQ(field("xxdm1", "chkform"), "gjj11b");
    EXPECT_EQ(codeCheck->shownLines().front(), checkHeader("gjj11"));
    EXPECT_TRUE(findings(*codeCheck).empty()) << ::testing::PrintToString(codeCheck->shownLines());
    ASSERT_TRUE(codeCheck->pressKey(QKeySequence(Qt::ALT | Qt::Key_R)));
    flush();
    editor = dynamic_cast<codes::CodeEditor*>(windows::find("gjj11b"));
    ASSERT_NE(editor, nullptr);
    // Read from the newly opened editor, so the name comes from what was saved and not from the
    // cells filled in above.
    EXPECT_EQ(editor->cell(0, "xxmc"), "新设大学");
    editor->run(codes::Action::Exit);
    shell::closeAllDialogs();
    flush();
    // Clears the lock explicitly, so that the menu command behind chooseSchool() starts from an
    // unlocked menu whatever the editor's exit left.
    model::globals().setLock(false);
    // Has to come before the first check of 231, which compares that table with these rows.
    neighbours("10009");

    // Figures of row 03 whose column 7 is not the sum of columns 8 to 15.
    forms::EntryForm* f = chooseSchool("gjj231", "10009");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->findChild<QLineEdit*>("xxmc")->text(), QStringLiteral("新设大学"));
    // Grid rows count from 0, so row 2 is the line numbered 03. With x1 = 3 and x7 = 3 the rule on
    // columns 1+2-7 gives 3+0-3 = 0 and stays quiet; x7 = 3 against x9 = 2, the only figure in
    // columns 8 to 15, breaks just the one rule wanted.
    type(f, 2, "x1", "3");
    type(f, 2, "x7", "3");
    type(f, 2, "x9", "2");
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F7)));
    // The save stores the whole grid: nine rows, although figures were typed into one.
    EXPECT_EQ(rowsOf("gjj231", "10009"), 9u);
    ASSERT_TRUE(grid("gjj231")->pressKey(QKeySequence(Qt::Key_F8)));
    shell::MessageWindow* w = messageWindow("bxxerr1");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->shownLines().front(), checkHeader("gjj231"));
    // findings() drops the header and the last three lines, so a window showing five lines yields
    // one finding.
    const std::vector<std::string> found = findings(*w);
    ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(found);
    const std::string prefix = "gjj231->学校(10009)->";
    const std::string text = "==>列7[         3]<>列8+9+..15[         2]";
    // The start and the end of the line are compared, and the wording between them is left free.
    // The size is asserted before substr() because the unsigned subtraction would wrap around on a
    // shorter line.
    EXPECT_EQ(found[0].rfind(prefix, 0), 0u) << found[0];
    ASSERT_GE(found[0].size(), text.size());
    EXPECT_EQ(found[0].substr(found[0].size() - text.size()), text);
    EXPECT_EQ(w->findings(), 1);
    EXPECT_NE(w->shownLines().back().find("***本次校验共有[ 1 ]条警示信息***"), std::string::npos)
        << w->shownLines().back();

    // Mended in the grid the message window returns to.
    ASSERT_TRUE(w->pressKey(QKeySequence(Qt::ALT | Qt::Key_R)));
    flush();
    f = grid("gjj231");
    ASSERT_NE(f, nullptr);
    // Column 7 is 3 and columns 8 to 15 now add up to 3, so the rule holds.
    type(f, 2, "x9", "3");
    // F8 without F7 first: the check itself stores the grid, which the stored x9 of 3 confirms at
    // the end.
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F8)));
    w = messageWindow("bxxerr1");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(findings(*w).empty()) << ::testing::PrintToString(w->shownLines());
    EXPECT_EQ(w->findings(), 0);
    EXPECT_EQ(w->shownLines().back(), std::string(45, ' ') + "***本次校验没有发现错误***");
    EXPECT_EQ(cell("gjj231", "10009", "03", "x9"), 3);
}

// A major keyed into the grid of 211 reaches its check with its code.
TEST_F(FlowTest, APerMajorRowKeyedCheckedAndMended)
{
    addSchool("10001", "甲大学");
    forms::EntryForm* f = chooseSchool("gjj211", "10001");
    ASSERT_NE(f, nullptr);
    type(f, 0, "zydm", "112010101");
    // Enter goes to the widget of the current cell, so type() must leave one there after
    // committing. The events processed next let the grid act on the code before the figures are
    // typed.
    QTest::keyClick(f->view()->indexWidget(f->view()->currentIndex()), Qt::Key_Return);
    QCoreApplication::processEvents();
    // Column 3 smaller than column 4 (1 < 2) is what the rule objects to.
    type(f, 0, "x3", "1");
    type(f, 0, "x4", "2");
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F8)));
    flush();
    {
        // Saved before the check: the major's row alone, its code as keyed.
        engine::Table t = model::openTable("gjj211");
        // Unlike the grid of 231, this one stores no blank rows: one major keyed gives one row.
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t.record(0).trimmed("zydm"), "112010101");
        EXPECT_EQ(t.record(0).num("x4").toInt(), 2);
    }
    const std::string text = "列3[         1]<列4[         2]";
    // Other rules may also leave lines for this row, so the line is searched for instead of
    // counting findings. The length test comes before substr() to keep the subtraction from
    // wrapping. The result is compared with end() of a second shownLines() call, which requires
    // both calls to refer to the same vector.
    const auto lineOfTheRule = [&](const std::vector<std::string>& lines) {
        return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.rfind("gjj211->学校(10001)->", 0) == 0 && l.find("112010101") != std::string::npos &&
                   l.size() >= text.size() && l.substr(l.size() - text.size()) == text;
        });
    };
    shell::MessageWindow* w = messageWindow("bxxerr1");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->shownLines().front(), checkHeader("gjj211"));
    EXPECT_NE(lineOfTheRule(w->shownLines()), w->shownLines().end()) << ::testing::PrintToString(w->shownLines());

    ASSERT_TRUE(w->pressKey(QKeySequence(Qt::ALT | Qt::Key_R)));
    flush();
    f = grid("gjj211");
    ASSERT_NE(f, nullptr);
    // The row is found by its code, so the test does not depend on where the reopened grid places
    // it. The loop stops at the first match, and -1 means there was none.
    int row = -1;
    for (int r = 0; r < f->model()->rowCount() && row < 0; ++r)
        if (f->model()->data(f->model()->index(r, f->model()->columnOf("zydm")), Qt::DisplayRole).toString() ==
            QStringLiteral("112010101"))
            row = r;
    ASSERT_GE(row, 0);
    // With 1 in both columns, 1 < 1 is false and the rule no longer applies.
    type(f, row, "x4", "1");
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F8)));
    w = messageWindow("bxxerr1");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(lineOfTheRule(w->shownLines()), w->shownLines().end()) << ::testing::PrintToString(w->shownLines());
}

// 91 keyed as a person keys it, from the menu: the school chosen with
// Enter, End to the last figure (33), a figure, Tab, then the history: the
// history goes into its box, Tab goes on to the save button, and the save
// stores both without a word.
TEST_F(FlowTest, AHistoryTypedAfterTheLastFigureOf91IsKeptAndSaved)
{
    addSchool("10001", "甲大学");
    forms::EntryForm* f = chooseSchool("gjj91", "10001");
    ASSERT_NE(f, nullptr);
    activate(f);
    // The keys that follow are meant for the grid, so the focus is confirmed before End is
    // pressed.
    ASSERT_EQ(QApplication::focusWidget(), f->view());
    pressHere(Qt::Key_End);
    ASSERT_EQ(f->view()->currentIndex().column(), f->model()->columnOf("x33"));
    typeText("7");
    pressHere(Qt::Key_Tab);
    // The history is a text box of its own beside the grid, so Tab from the last figure has to
    // leave the grid to reach it.
    auto* history = f->findChild<QPlainTextEdit*>(QStringLiteral("edtX34"));
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), history);
    typeChars(QStringLiteral("本校创建于1952年。"));
    // The grid, the history, then the save button.
    pressHere(Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "save");
    pressHere(Qt::Key_F7);
    // The streamed messages.front() is evaluated only when the expectation fails, that is, when
    // there is a message to show.
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(cell("gjj91", "10001", "01", "x33"), 7);
    engine::Table t = model::openTable("gjj91");
    ASSERT_EQ(t.size(), 1u);
    // The history is stored in the memo field x34 of the same row that holds the figures.
    EXPECT_EQ(t.record(0).memo("x34"), "本校创建于1952年。");
}

// Runs the full check of all data and that of a single school over the same rows, comparing
// heading, findings and the mark each leaves in table 93, then copies the resulting log to a
// workbook and compares it line by line.
TEST_F(FlowTest, TheFullChecksRunEveryTableMarkTheDataAndCopyTheLog)
{
    addSchool("10001", "甲大学");
    {
        engine::Table t = model::openTable("gjj93");
        t.appendBlank().setText("xxdm", "10001");
        t.save();
    }
    {
        // A row of 231 out of balance: its line is in the combined log.
        engine::Table t = model::openTable("gjj231");
        engine::Record r = t.appendBlank();
        r.setText("xxdm", "10001");
        r.setText("xxmc", "甲大学");
        r.setText("bh", "03");
        // Only x1 is filled, so columns 1+2-7 come to 4+0-0 = 4, the figure looked for in the log
        // below.
        r.setNum("x1", engine::Decimal(4));
        t.save();
    }
    // Asserted up front, because a program that is not registered leaves a "尚未提供" line in the log
    // instead of findings.
    for (const checks::CheckEntry& e : checks::checkList())
        ASSERT_TRUE(progs::has(e.table == "gjj11" ? "chkgjj11" : "chk" + e.table)) << e.table;

    struct Case {
        const char* path;
        std::string header;
        std::function<void()> run;  // what the user does after the command
        bool marks;                 // sets gjj93.x2
    };
    const Case cases[] = {
        {"数据校验 > 全部数据校验", std::string(27, ' ') + "[基表数据检测报告]",
         [] {
             auto* c = dynamic_cast<shell::Dialog*>(windows::find("check"));
             ASSERT_NE(c, nullptr);
             ASSERT_TRUE(c->pressKey(QKeySequence(Qt::ALT | Qt::Key_Y)));
         },
         true},
        {"数据校验 > 单一学校校验 > 全部校验", std::string(45, ' ') + "[基表数据检测报告]", [] {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        {
            // The mark is reset before each case; otherwise the second, which must not set it,
            // would find the one left by the first. The braces end the exclusive opening before
            // the command runs.
            engine::Table t = model::openTable("gjj93", engine::OpenMode::Exclusive);
            t.record(0).setLogical("x2", false);
            t.save();
        }
        shell::setControl("xxdm1", {{"chkxxdm", "10001"}});
        shell::runCommand(c.path);
        flush();
        // A failing ASSERT inside run() leaves only the lambda, so the test on the message window
        // below is what stops the case.
        c.run();
        shell::MessageWindow* w = messageWindow("xxerr1");
        ASSERT_NE(w, nullptr) << (messages.empty() ? std::string() : messages.back());
        const auto lines = w->shownLines();
        EXPECT_EQ(lines.front(), c.header);
        EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.find("尚未提供") != std::string::npos; }));
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind("gjj231->学校(10001)->", 0) == 0 && l.find("列1+2-7[         4]") != std::string::npos;
        })) << ::testing::PrintToString(lines);
        EXPECT_GT(w->findings(), 0);
        EXPECT_TRUE(model::globals().j1);
        {
            engine::Table t = model::openTable("gjj93");
            EXPECT_EQ(t.record(0).logical("x2"), c.marks);
        }
        ASSERT_TRUE(w->pressKey(QKeySequence(Qt::ALT | Qt::Key_X)));
        flush();
        EXPECT_FALSE(model::globals().j1);
        shell::closeAllDialogs();
        flush();
    }

    // The combined log, with its trailer, into the spreadsheet file.
    const std::vector<std::string> logged = log();
    shell::runCommand("数据校验 > 数据校验信息传送到EXCEL");
    flush();
    auto* copy = dynamic_cast<shell::LogToSpreadsheet*>(windows::find("excelxxerr"));
    ASSERT_NE(copy, nullptr);
    std::filesystem::create_directories(root / "out");
    copy->folderBox()->setText(QString::fromStdString((root / "out").string()));
    copy->confirm();
    flush();
    EXPECT_FALSE(model::globals().j1);
    const xls::SheetValues sheet = xls::readFirstSheet(root / "out" / std::string(shell::kLogWorkbook));
    // The sheet counts from 1 and its first row is the heading "xx", so log line i stands in row i
    // + 2 and there is one row more than there are lines.
    ASSERT_EQ(sheet.rowCount(), static_cast<int>(logged.size()) + 1);
    EXPECT_EQ(sheet.at(1, 1).text, "xx");
    for (std::size_t i = 0; i < logged.size(); ++i) {
        const xls::CellValue& v = sheet.at(static_cast<int>(i) + 2, 1);
        // A blank log line comes back as an empty cell, which is compared as an empty string.
        EXPECT_EQ(v.kind == xls::CellValue::Empty ? std::string() : v.text, logged[i]) << i;
    }
}

// Takes table 93 through its states: no row, a row without the mark, a marked row, the row keyed
// again, and a run that meets a damaged table. After each, the warnings of the send window show
// whether the full check counts as done.
TEST_F(FlowTest, AtSchoolLevelTheSendHearsOfTheFullCheckOnceTheSchoolHasARowOfTable93)
{
    // A fresh root at school level, the school's code row keyed and no table 93.
    shell::setControl("flag1", {{"level1", "3"}, {"dist1", "11"}, {"distna1", "北京"}, {"xxdm", "10001"}});
    addSchool("10001", "甲大学");
    const auto fullCheck = [this] {
        shell::runCommand("数据校验 > 全部数据校验");
        flush();
        QWidget* c = windows::find("check");
        ASSERT_NE(c, nullptr);
        activate(c);
        pressHere(Qt::Key_Y, Qt::AltModifier);
        shell::MessageWindow* w = messageWindow("xxerr1");
        ASSERT_NE(w, nullptr);
        activate(w);
        pressHere(Qt::Key_X, Qt::AltModifier);
        EXPECT_EQ(windows::find("xxerr1"), nullptr);
        EXPECT_FALSE(model::globals().j1);
    };
    // The flag warnings of the send window's OK, the send left there.
    const auto sendWarnings = [this] {
        // The folder box is emptied so that OK ends in the request for a folder and nothing is
        // sent. That request is the last message and is taken off, which leaves just the warnings
        // about the flags.
        answers = {ui::Answer::No};  // no check before the send
        shell::runCommand("数据管理 > 数据上报 > 全部基表数据上报");
        flush();
        QWidget* s = windows::find("sendgjj");
        // The lambda returns a vector, so ASSERT cannot be used; the null test after the
        // expectation does the early return.
        EXPECT_NE(s, nullptr);
        if (!s)
            return std::vector<std::string>{};
        activate(s);
        auto* folder = s->findChild<QLineEdit*>(QStringLiteral("folder"));
        EXPECT_NE(folder, nullptr);
        if (folder) {
            folder->setFocus();
            QTest::keyClick(folder, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(folder, Qt::Key_Delete);
        }
        // Drops what was said while the window opened, so the list holds only what OK brings up.
        messages.clear();
        pressHere(Qt::Key_Y, Qt::AltModifier);
        std::vector<std::string> said = messages;
        EXPECT_EQ(said.back(), "请按《浏览》按钮，选择数据存放路径！");
        said.pop_back();
        shell::closeAllDialogs();
        model::globals().setLock(false);
        flush();
        return said;
    };

    // With no row in table 93 the check has nowhere to record itself.
    fullCheck();
    // The check does not create the missing row.
    EXPECT_EQ(model::openTable("gjj93").size(), 0u);
    EXPECT_EQ(sendWarnings(), (std::vector<std::string>{"未进行全部数据校验，建议先校验！", "未进行与上年数据核查，建议先核查！"}));

    // The school keys its table 93; the next full check is recorded on that row.
    forms::EntryForm* f = chooseSchool("gjj93", "10001");
    ASSERT_NE(f, nullptr);
    activate(f);
    typeText("x");
    pressHere(Qt::Key_F7);
    pressHere(Qt::Key_F9);
    EXPECT_EQ(windows::find("gjj93b"), nullptr);
    EXPECT_FALSE(model::globals().j1);
    // Keying the row does not count as a check: both warnings remain until a full check runs with
    // the row in place.
    EXPECT_EQ(sendWarnings(), (std::vector<std::string>{"未进行全部数据校验，建议先校验！", "未进行与上年数据核查，建议先核查！"}));
    fullCheck();
    {
        engine::Table t = model::openTable("gjj93");
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t.record(0).trimmed("xxdm"), "10001");
        EXPECT_TRUE(t.record(0).logical("x2"));
    }
    EXPECT_EQ(sendWarnings(), std::vector<std::string>{"未进行与上年数据核查，建议先核查！"});

    // Keying table 93 again keeps the flag.
    f = chooseSchool("gjj93", "10001");
    ASSERT_NE(f, nullptr);
    activate(f);
    typeText("y");
    pressHere(Qt::Key_F7);
    pressHere(Qt::Key_F9);
    // Saving the row from the grid must leave x2 as the check set it and not write it back blank.
    EXPECT_TRUE(model::openTable("gjj93").record(0).logical("x2"));
    EXPECT_EQ(sendWarnings(), std::vector<std::string>{"未进行与上年数据核查，建议先核查！"});

    // A full check that meets a table it cannot read is a full check all the same.
    {
        // Cleared first, so that a mark found afterwards can come only from the run with the
        // damaged table.
        engine::Table t = model::openTable("gjj93", engine::OpenMode::Exclusive);
        t.record(0).setLogical("x2", false);
        t.save();
    }
    const std::filesystem::path cut = model::tablePath("gjj24").string() + ".dbf";
    // Twenty bytes are less than the 32 with which a dbf header begins, so the table cannot be
    // opened as one.
    std::filesystem::resize_file(cut, 20);
    fullCheck();
    EXPECT_TRUE(model::openTable("gjj93").record(0).logical("x2"));
    EXPECT_EQ(sendWarnings(), std::vector<std::string>{"未进行与上年数据核查，建议先核查！"});
}

TEST_F(FlowTest, TheCodeListingsPrintEverySchoolInCodeOrder)
{
    // Entered out of order on purpose, so that a listing in the order of entry would fail.
    const std::vector<std::pair<std::string, std::string>> schools = {
        {"10003", "丙大学"}, {"50002", "乙学院"}, {"10001", "甲大学"}, {"10002", "丁大学"}};
    // 10003 alone is in province 12. A listing sorted by province first would put it after 50002,
    // so the order expected below can come only from the code.
    for (const auto& [code, name] : schools)
        addSchool(code, name, code == "10003" ? "12" : "11");
    struct Case {
        const char* path;
        const char* layout;
        const char* title;
    };
    const Case cases[] = {
        {"代码管理 > 学校代码管理 > 学校代码打印(格式一)", "pxxjdm", "学校(机构)代码表"},
        {"代码管理 > 学校代码管理 > 学校代码打印(格式二)", "pxxjdm1", "学校(机构)联系方式表"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<std::string> layouts;
        const std::filesystem::path pdf = root / (std::string(c.layout) + ".pdf");
        // The runner holds references to locals of this pass, so it must not outlive them in use:
        // the next pass replaces it, and TearDown() clears the last one. It accepts the preview
        // and writes the layout to a PDF instead of showing it.
        shell::setLayoutRunner([&](const std::string& layout, shell::Output output) {
            layouts.push_back(layout);
            EXPECT_EQ(output, shell::Output::Preview);
            report::runReport(layout, report::Destination::Pdf, 0, 0, pdf);
        });
        shell::runCommand(c.path);
        flush();
        EXPECT_EQ(layouts, std::vector<std::string>{c.layout});
        EXPECT_TRUE(messages.empty()) << messages.front();
        EXPECT_FALSE(model::globals().j1);
        const std::string text = pdfText(pdf);
        EXPECT_NE(text.find(c.title), std::string::npos) << text;
        // Each search starts where the previous code was found, so a code printed too early is
        // reported as missing. For example, 10003 ahead of 10002 would not be found from the
        // position of 10002.
        std::size_t at = 0;
        for (const char* code : {"10001", "10002", "10003", "50002"}) {
            const std::size_t found = text.find(code, at);
            ASSERT_NE(found, std::string::npos) << code << " missing or out of order\n" << text;
            at = found;
        }
        // Names are looked for anywhere in the text; their order already follows from the codes.
        for (const auto& [code, name] : schools)
            EXPECT_NE(text.find(name), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace qv::test
