// The message windows on the log: counts, footers, printing, the return and
// send buttons, and the spreadsheet copy excelxxerr.
#include "shell_menu/fixture.h"

#include "engine/text.h"
#include "model/layout.h"
#include "report/report.h"
#include "shell/msgwin.h"
#include "shell/windows.h"
#include "support/waits.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>

#include <filesystem>

namespace qv::shell::test {
namespace {

namespace fs = std::filesystem;

// Leading blanks are part of the stored log text, so expected lines need the exact number. The
// cast makes a negative n a huge size, and the string constructor would then throw, so n must be
// zero or more.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Gives null both when nothing was opened and when the window is of another class, so callers
// check the pointer before they use it.
MessageWindow* openMessageWindow(const char* name)
{
    return qobject_cast<MessageWindow*>(windows::open(name));
}

// One title line, then one line for each finding: header(0) is the title alone and header(2) has
// three lines. Line i names row i, so no two findings are equal.
std::vector<std::string> header(int findings)
{
    std::vector<std::string> lines = {blanks(45) + "gjj231->数 据 检 测 报 告"};
    for (int i = 1; i <= findings; ++i)
        lines.push_back("gjj231->学校(10001)==>第" + std::to_string(i) + "行");
    return lines;
}

using MessageWindowTest = MenuTest;

// Every window with a footer, on a log with only its header and on a log
// with findings: the count it shows and the trailer it stores.
TEST_F(MessageWindowTest, FooterAndCountOfEveryWindow)
{
    struct Case {
        const char* window;
        int findings;     // lines written below the header
        int count;        // what the window counts
        std::string footer;
    };
    // The blanks before a footer belong to the expected value and can change with the count:
    // xxerr3 indents by 45 when it has no findings and by 38 when it has 12.
    const Case cases[] = {
        {"bxxerr1", 0, 0, blanks(45) + "***本次校验没有发现错误***"},
        {"bxxerr1", 3, 3, blanks(40) + "***本次校验共有[ 3 ]条警示信息***"},
        {"xxerr1", 0, 0, blanks(45) + "***本次校验没有发现错误***"},
        {"xxerr1", 1, 1, blanks(45) + "***本次校验共有[ 1 ]条警示信息***"},
        {"xxerr2", 0, 0, blanks(45) + "***本次汇总完毕，成功生成综表！***"},
        {"xxerr2", 2, 2, blanks(45) + "***本次汇总共有[ 2 ]条警示信息，未生成正确综表！***"},
        {"xxerr3", 0, 0, blanks(45) + "***本次过录表生成完毕***"},
        {"xxerr3", 12, 12, blanks(38) + "***本次过录表生成共有[ 12 ]条警示信息，未生成正确过录表！***"},
        {"xxerr5", 0, 0, blanks(56) + "***本次县（乡）基表生成完毕***"},
        {"xxerr5", 4, 4, blanks(26) + "***本次县（乡）基表生成共有[ 4 ]条警示信息，未生成正确县（乡）基表！***"},
        {"xxerr6", 0, 0, blanks(45) + "***本次基表迭加完毕***"},
        {"xxerr6", 27, 27, blanks(26) + "***本次基表迭加共有[ 27 ]条警示信息，未生成正确迭加表！***"},
        {"sderrgjj", 0, 0, blanks(30) + "***本次校验没有发现错误***"},
        {"sderrgjj", 5, 5, blanks(26) + "***本次校验共有[ 5 ]条警示信息***"},
        // No header in their logs: every record counts, and the count is not shown.
        {"xxerr7", -1, 0, blanks(45) + "***本次数据接收成功***"},
        {"xxerr7", 2, 3, blanks(40) + "***上述表未接收，其余表接收成功。***"},
        {"xxerr8", -1, 0, blanks(45) + "***本次数据装入成功***"},
        {"xxerr8", 0, 1, blanks(40) + "***上述表未装入，其余表装入成功。***"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.window) + " with " + std::to_string(k.findings));
        // Minus one means an empty log, which is not the same as zero, a log holding the title.
        // For xxerr7 and xxerr8 this shifts the count by one: -1 gives 0 records, 0 gives 1 and 2
        // gives 3.
        const std::vector<std::string> before = k.findings < 0 ? std::vector<std::string>{} : header(k.findings);
        writeLog(before);
        model::globals().setLock(true);
        MessageWindow* w = openMessageWindow(k.window);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->findings(), k.count);
        std::vector<std::string> want = before;
        // Opening the window appends two blank lines and the footer. The same list is then
        // compared with the log and with the grid, so a trailer that is only displayed, or only
        // stored, fails.
        want.insert(want.end(), {"", "", k.footer});
        EXPECT_EQ(logLines(), want);
        EXPECT_EQ(w->shownLines(), want);
        EXPECT_TRUE(model::globals().j1);
        // Leaving the window has to release the lock; the next row sets it again before it opens
        // its own window.
        w->exit();
        EXPECT_FALSE(model::globals().j1);
    }
}

TEST_F(MessageWindowTest, SpacersCountLikeFindings)
{
    // Three records less the title make two findings, although one of the two is blank. The count
    // goes by records below the title, not by the text in them.
    writeLog({blanks(45) + "[基表数据检测报告]", "", "gjj11 不存在  无法校验"});
    MessageWindow* w = openMessageWindow("xxerr1");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->findings(), 2);
    EXPECT_EQ(logLines().back(), blanks(45) + "***本次校验共有[ 2 ]条警示信息***");
}

TEST_F(MessageWindowTest, CompletenessAndSchoolCountWindowsLeaveTheLogAsItIs)
{
    const std::vector<std::string> report = {blanks(40) + "《高等教育基层统计报表》数据完整性检测报告", "",
                                             "普通高校: 12所"};
    for (const char* name : {"xxerr4", "xxerr9"}) {
        SCOPED_TRACE(name);
        writeLog(report);
        std::vector<std::string> printed;
        // The printer function is swapped for one that keeps the lines. It refers to a vector
        // local to this pass, so the old function is put back before the pass ends.
        const LinePrinter old = setLinePrinter([&](const std::vector<std::string>& l) { printed = l; });
        MessageWindow* w = openMessageWindow(name);
        ASSERT_NE(w, nullptr);
        // Minus one marks a window that does not count at all, as opposed to zero, which means it
        // counted and found nothing.
        EXPECT_EQ(w->findings(), -1);
        EXPECT_EQ(logLines(), report);
        w->print();
        EXPECT_EQ(printed, report);
        setLinePrinter(old);
        w->exit();
    }
}

TEST_F(MessageWindowTest, PrintingGivesEveryLineWithTheTrailerAndKeepsTheWindow)
{
    writeLog(header(1));
    std::vector<std::string> printed;
    const LinePrinter old = setLinePrinter([&](const std::vector<std::string>& l) { printed = l; });
    MessageWindow* w = openMessageWindow("xxerr1");
    ASSERT_NE(w, nullptr);
    w->print();
    setLinePrinter(old);
    // Two log lines, two blanks and the footer make five printed lines, so what goes to the
    // printer is the log after the window has added its trailer, not the log as it was written
    // here.
    EXPECT_EQ(printed, (std::vector<std::string>{header(1)[0], header(1)[1], "", "",
                                                 blanks(45) + "***本次校验共有[ 1 ]条警示信息***"}));
    EXPECT_EQ(windows::find("xxerr1"), w);
    EXPECT_TRUE(model::globals().j1);
}

// 打印 where the system has no printer: the report can go into a PDF file
// instead, and the window stays for the user; nothing reaches the error
// handler.
TEST_F(MessageWindowTest, PrintingWithoutAPrinterOffersAPdfFileAndKeepsTheWindow)
{
    // The PDF offer appears only where no printer can be used, so on a system that has one there
    // is nothing here to test.
    if (report::printerAvailable())
        GTEST_SKIP() << "this system has a printer";
    writeLog(header(2));
    MessageWindow* w = openMessageWindow("xxerr1");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, qv::test::kWaitGuardMs));
    QPushButton* print = nullptr;
    // Only the start of the caption is compared, so a shortcut mark behind the word does not
    // matter. There is no break: if several buttons matched, the last would be taken.
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text().startsWith(QStringLiteral("打印")))
            print = b;
    ASSERT_NE(print, nullptr);
    const fs::path pdf = root.path() / "report1.pdf";
    // The file chooser, answered as a person would: the name typed over the
    // one offered, then Enter.
    QTimer chooser;
    // The click further down does not return while the modal file chooser is open, so the chooser
    // must be answered from a timer that fires inside its event loop. Ticks are counted only once
    // the chooser and its name box are found.
    int ticks = 0;
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // fileNameEdit is the object name of the name box in Qt's own file dialog. A native dialog
        // has no such child, and the timer would then find nothing to type into.
        auto* name = d ? d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name)
            return;
        // At 20 ms a tick this allows about four seconds from the moment the name box is first
        // seen.
        if (++ticks > 200) {
            d->reject();  // never answered: the test fails below, it does not hang
            return;
        }
        const QString wanted = QString::fromStdString(pdf.string());
        // Each tick takes one step, judged by the state it finds: type the name if it differs,
        // else close the completion list if it is open, else press Enter. Ctrl+A selects the
        // offered name so that typing replaces it.
        if (name->text() != wanted) {
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(name, wanted);
        } else if (QWidget* completion = QApplication::activePopupWidget()) {
            QTest::keyClick(completion, Qt::Key_Escape);  // the list of names offered while typing
        } else {
            QTest::keyClick(name, Qt::Key_Return);
        }
    });
    chooser.start(20);
    QTest::mouseClick(print, Qt::LeftButton);
    chooser.stop();
    // The offer and the note that the file was saved. No answer was queued for the offer, so the
    // test relies on the fixture's reply to an empty queue letting it go ahead.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "没有可用的打印机。是否将报告保存为 PDF 文件？");
    EXPECT_EQ(messages[1].text, "报告已保存为 PDF 文件 " + pdf.string());
    EXPECT_TRUE(fs::exists(pdf));
    EXPECT_EQ(windows::find("xxerr1"), w);
    EXPECT_TRUE(model::globals().j1);
    EXPECT_FALSE(fs::exists(engine::tempDir() / "error.log"));

    // Declined: nothing written, the window still there.
    answers.push_back(ui::Answer::No);
    // The messages are not cleared in between, so the count goes from two to three: the offer is
    // made again, and no saved note follows it.
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_EQ(messages.size(), 3u);
    EXPECT_EQ(windows::find("xxerr1"), w);
}

// A long line is read whole: the grid scrolls sideways, by the arrow keys
// too, to the rule's text at the line's end.
TEST_F(MessageWindowTest, ALongLineIsReadWholeByScrollingSideways)
{
    const std::string tail = "：本校“在校生数”与上年“毕业生数”加“招生数”之差不符，请核对本表第三栏";
    // The 120 blanks push the tail well past the right edge of the window; without them the scroll
    // bar might have no range and there would be nothing to scroll.
    writeLog({header(1)[0], "gjj231->学校(10001)==>第1行" + std::string(120, ' ') + tail});
    MessageWindow* w = openMessageWindow("xxerr1");
    ASSERT_NE(w, nullptr);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, qv::test::kWaitGuardMs));
    auto* grid = w->findChild<QTableWidget*>();
    ASSERT_NE(grid, nullptr);
    QTableWidgetItem* line = grid->item(1, 0);
    ASSERT_NE(line, nullptr);
    // Both conditions are needed to read the end: the column must be at least as wide as the text,
    // and the text must not be shortened with dots.
    EXPECT_GE(grid->columnWidth(0), grid->fontMetrics().horizontalAdvance(line->text()));
    EXPECT_EQ(grid->textElideMode(), Qt::ElideNone);
    QScrollBar* bar = grid->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    grid->setFocus();
    // The limit of 200 key presses ends the loop even if the grid ignores the key; the comparison
    // after it then fails instead of the test hanging.
    for (int i = 0; i < 200 && bar->value() < bar->maximum(); ++i)
        QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(bar->value(), bar->maximum());
    // The line's end is in view.
    const int end = grid->columnViewportPosition(0) + grid->fontMetrics().horizontalAdvance(line->text());
    // The column's left edge goes negative as the grid scrolls, so adding the text width gives the
    // place of the line's end within the viewport. It must lie between zero and the viewport's
    // width.
    EXPECT_LE(end, grid->viewport()->width());
    EXPECT_GT(end, 0);
    QTest::keyClick(grid, Qt::Key_Left);
    EXPECT_LT(bar->value(), bar->maximum());
}

TEST_F(MessageWindowTest, OpeningAMessageWindowTakesTheLock)
{
    // A window that cleared the lock before handing over to the log.
    writeLog(header(0));
    // The lock is off before opening, so if it is on afterwards the window itself has set it.
    model::globals().setLock(false);
    ASSERT_NE(openMessageWindow("xxerr1"), nullptr);
    EXPECT_TRUE(model::globals().j1);
}

// xxdm1 with the form a check key stored.
void storeCheckForm(const std::string& form)
{
    // One record holding the form's name in chkform. The cases below count on each call leaving
    // only its own form in the table, not those of earlier cases.
    engine::Table t = model::createTable("xxdm1");
    t.appendBlank().setText("chkform", form);
    t.save();
}

TEST_F(MessageWindowTest, ReturnButtonReopensOnlyARegisteredEntryGrid)
{
    dummyWindow("gjj231b");
    dummyWindow("sendgjj");  // registered, but no form a check returns to
    struct Case {
        std::string form;
        bool opened;
        std::string said;  // part of the message ("" when none)
    };
    // Being registered is not enough, as sendgjj shows, and neither is looking like an entry
    // grid's name. For the empty form the message names the field chkform, as there is no form to
    // name.
    const Case cases[] = {
        {"gjj231b", true, ""},
        {"gjj212b", false, "gjj212b"},   // an entry grid not built yet
        {"sendgjj", false, "sendgjj"},   // not an entry grid
        {"gjj93b", false, "gjj93b"},     // table 93 has no check key
        {"", false, "chkform"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.form);
        storeCheckForm(k.form);
        writeLog(header(1));
        calls().clear();
        messages.clear();
        model::globals().setLock(true);
        MessageWindow* w = openMessageWindow("bxxerr1");
        ASSERT_NE(w, nullptr);
        // The window may be deleted by its own return button. A QPointer turns null when that
        // happens, where w would be left dangling.
        QPointer<MessageWindow> alive(w);
        w->returnToForm();
        // Windows closed with deleteLater are destroyed only when their event is handled, and no
        // event loop runs here, so those events are sent by hand. A window merely hidden is
        // accepted too.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull() || !alive->isVisible());
        // The lock goes two ways: a reopened form takes it over still set, while a refusal must
        // clear it, as no window is left that could do so.
        if (k.opened) {
            ASSERT_EQ(calls().size(), 1u);
            EXPECT_EQ(calls()[0].name, k.form);
            EXPECT_TRUE(calls()[0].args.empty());
            EXPECT_TRUE(model::globals().j1);  // the reopened form clears it
            EXPECT_TRUE(messages.empty());
        } else {
            EXPECT_TRUE(calls().empty());
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].text.find(k.said), std::string::npos) << messages[0].text;
            EXPECT_FALSE(model::globals().j1);
        }
    }
}

TEST_F(MessageWindowTest, SendButtonHandsOverToTheSendWindowWithTheLockSet)
{
    dummyWindow("sendgjj");
    writeLog({blanks(25) + "[基表数据检测报告]"});
    MessageWindow* w = openMessageWindow("sderrgjj");
    ASSERT_NE(w, nullptr);
    w->send();
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].name, "sendgjj");
    EXPECT_TRUE(model::globals().j1);
}

// ---- excelxxerr ----

// The cells of the first sheet as an independent reader sees them.
std::vector<std::string> readWorkbook(const fs::path& file)
{
    // The sheet is read by Python's xlrd, so a mistake shared by the program's own writer and
    // reader cannot hide. JSON escapes the Chinese text, which keeps the result independent of the
    // output encoding. On failure the test is marked failed and the list is empty.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, json, xlrd\n"
                            "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                            "print(json.dumps([s.cell_value(r, 0) for r in range(s.nrows)]))\n"),
             QString::fromStdString(file.string())});
    if (!p.waitForFinished(qv::test::kWaitGuardMs) || p.exitCode() != 0) {
        ADD_FAILURE() << "xlrd: " << p.readAllStandardError().toStdString();
        return {};
    }
    std::vector<std::string> cells;
    // Only text cells come through: toString gives an empty string for a number.
    for (const QJsonValue& v : QJsonDocument::fromJson(p.readAllStandardOutput()).array())
        cells.push_back(v.toString().toStdString());
    return cells;
}

class LogToSpreadsheetTest : public MenuTest {
protected:
    // Opens excelxxerr, types the folder and confirms; the window is gone after.
    void confirmWith(const std::string& folder)
    {
        // The lock is set first, as a refusal must leave it on and a finished copy must clear it.
        // An ASSERT in this helper ends the helper only, not the test that called it.
        model::globals().setLock(true);
        auto* w = qobject_cast<LogToSpreadsheet*>(windows::open("excelxxerr"));
        ASSERT_NE(w, nullptr);
        QPointer<LogToSpreadsheet> alive(w);
        w->folderBox()->setText(QString::fromStdString(folder));
        w->confirm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windowLeft = alive.isNull() || !alive->isVisible();
    }
    // True means the window has gone, hidden or deleted, not that it is still there. It holds the
    // result of the latest confirmWith.
    bool windowLeft = false;
    fs::path folder() { return root / "xls"; }
    fs::path target() { return folder() / "数据校验信息.xls"; }
};

TEST_F(LogToSpreadsheetTest, CopiesTheLogWithItsTrailerIntoTheChosenFolder)
{
    writeLog(header(2));
    ASSERT_NE(openMessageWindow("xxerr1"), nullptr);  // adds the trailer
    confirmWith(folder().string() + "/");
    EXPECT_TRUE(windowLeft);
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(waits, std::vector<std::string>{"完成！"});
    ASSERT_TRUE(fs::exists(target()));
    // The sheet starts with a cell "xx" above the log. With three log lines and the three of the
    // trailer that makes seven rows, the blank lines included.
    std::vector<std::string> want = {"xx"};
    for (const std::string& l : header(2))
        want.push_back(l);
    want.insert(want.end(), {"", "", blanks(45) + "***本次校验共有[ 2 ]条警示信息***"});
    EXPECT_EQ(readWorkbook(target()), want);
}

TEST_F(LogToSpreadsheetTest, AFolderTypedWithoutItsSeparatorStillTakesTheFile)
{
    writeLog(header(0));
    // Blanks around the folder and a missing separator at its end must both be put right. Plain
    // joining would give a file named xls数据校验信息.xls beside the folder, which is checked for next.
    confirmWith("  " + folder().string() + "  ");
    EXPECT_TRUE(fs::exists(target()));
    EXPECT_FALSE(fs::exists(root / "xls数据校验信息.xls"));
    // No message window was opened on this log, so the sheet has the title and no trailer.
    EXPECT_EQ(readWorkbook(target()), (std::vector<std::string>{"xx", header(0)[0]}));
}

TEST_F(LogToSpreadsheetTest, EmptyOrMissingFolderIsRefusedAndTheWindowStays)
{
    writeLog(header(0));
    // Three blanks count as no folder at all and get the request to browse; a path that does not
    // exist gets its own message.
    for (const auto& [typed, said] : {std::pair<std::string, std::string>{"   ", "请按《浏览》按钮，选择数据存放路径！"},
                                      {(root / "nowhere").string(), "目录不存在,请重新选择数据存放路径！"}}) {
        SCOPED_TRACE(typed);
        messages.clear();
        confirmWith(typed);
        EXPECT_FALSE(windowLeft);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, said);
        EXPECT_EQ(messages[0].icon, ui::Icon::Warning);
        EXPECT_TRUE(model::globals().j1);
        // The refused window is still open, so it is closed here to let the next pass start with a
        // new one.
        closeAllDialogs();
    }
    EXPECT_TRUE(waits.empty());
}

TEST_F(LogToSpreadsheetTest, AnExistingFileIsReplacedKeptOrLeftAsTheUserSays)
{
    // The desktop trash of this test lives in its own root, whose data folder
    // does not exist yet.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((root / "home").string()));
    writeLog(header(1));
    const std::string old = "old file";
    struct Case {
        std::vector<ui::Answer> answers;
        bool replaced;
        bool done;  // "完成！" shown
    };
    // Finishing and replacing are separate results: with No twice the old file stays, yet the
    // completion note is shown. Only Cancel ends without the note.
    const Case cases[] = {
        {{ui::Answer::Cancel}, false, false},
        {{ui::Answer::No, ui::Answer::No}, false, true},   // the overwrite confirmation declined
        {{ui::Answer::No, ui::Answer::Yes}, true, true},
        {{ui::Answer::Yes}, true, true},                   // the old file goes to the trash
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.answers.size() * 10 + static_cast<int>(k.answers[0])));
        // Earlier passes may have overwritten the file or moved it away, so each pass puts the old
        // one back.
        qv::test::writeFile(target(), old);
        messages.clear();
        waits.clear();
        answers.assign(k.answers.begin(), k.answers.end());
        confirmWith(folder().string());
        EXPECT_TRUE(windowLeft);
        EXPECT_FALSE(model::globals().j1);
        ASSERT_GE(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "数据校验信息的EXCEL文件已存在！是否覆盖？");
        EXPECT_EQ(messages[0].buttons, ui::Buttons::YesNoCancel);
        EXPECT_EQ(messages[0].defaultAnswer, ui::Answer::No);
        // The file is there after each pass, so its content, not its existence, tells whether it
        // was replaced.
        EXPECT_EQ(qv::test::readFile(target()) != old, k.replaced);
        EXPECT_EQ(!waits.empty(), k.done);
        if (k.replaced) {
            // Three rows: the "xx" cell, the title and the one finding of header(1).
            EXPECT_EQ(readWorkbook(target()).size(), 3u);
        }
    }
    // Under the desktop trash layout, removed files lie in Trash/files below the data folder.
    // Finding the old workbook there shows that it was moved and not just overwritten.
    EXPECT_TRUE(std::filesystem::exists(root / "home" / "Trash" / "files" / "数据校验信息.xls"));
    qunsetenv("XDG_DATA_HOME");
}

TEST_F(LogToSpreadsheetTest, ReturnClearsTheLockAndWritesNothing)
{
    model::globals().setLock(true);
    auto* w = qobject_cast<LogToSpreadsheet*>(windows::open("excelxxerr"));
    ASSERT_NE(w, nullptr);
    // A folder is filled in, so it is the cancelling, and not an empty box, that keeps the file
    // from being written.
    w->folderBox()->setText(QString::fromStdString(folder().string()));
    w->cancel();
    EXPECT_FALSE(model::globals().j1);
    EXPECT_FALSE(fs::exists(target()));
}

}  // namespace
}  // namespace qv::shell::test
