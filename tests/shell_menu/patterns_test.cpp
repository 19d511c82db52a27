// The four command patterns and the commands outside them, run from the menu
// on dummy windows and programs.
#include "shell_menu/fixture.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "model/layout.h"
#include "report/error.h"
#include "shell/dialogs.h"
#include "shell/mainwindow.h"
#include "shell/menu.h"
#include "shell/msgwin.h"
#include "shell/patterns.h"
#include "shell/windows.h"
#include "support/waits.h"

#include <QMenuBar>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>

namespace qv::shell::test {
namespace {

// The table path in the backslash form in which the menu commands hand it to programs and windows.
const std::string kGjj11 = "\\Quenvar\\data\\gjj11";

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The recorded calls by name, in the order they were made. Tests compare the whole list, so an
// extra call or a wrong order fails as well as a missing one.
std::vector<std::string> names()
{
    std::vector<std::string> out;
    for (const Call& c : calls())
        out.push_back(c.name);
    return out;
}

// Looks among the open windows and opens none itself, so null can also serve as proof that a
// command opened no window.
MessageWindow* messageWindow(const char* name)
{
    return qobject_cast<MessageWindow*>(windows::find(name));
}

using PatternTest = MenuTest;

TEST_F(PatternTest, WindowCommandLocksAndOpensItsWindow)
{
    dummyWindow("check");
    runCommand("数据校验 > 全部数据校验");
    ASSERT_EQ(names(), std::vector<std::string>{"check"});
    // lockedAtCall was noted when the window was called. Together with the check after the command
    // it shows that the lock is set before the window opens and is left for that window to
    // release.
    EXPECT_TRUE(calls()[0].lockedAtCall);
    EXPECT_TRUE(calls()[0].args.empty());
    EXPECT_TRUE(model::globals().j1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(PatternTest, WindowNotBuiltYetIsNamedAndTheLockCleared)
{
    runCommand("代码管理 > 代码查看");  // cdxx is not registered here
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("cdxx"), std::string::npos);
    // With no window opened, nothing else would release the lock, and the menu would stay
    // disabled.
    EXPECT_FALSE(model::globals().j1);
}

TEST_F(PatternTest, ChooserRebuildsThePickListThenOpensTheChooser)
{
    dummyProgram("combtemp");
    dummyWindow("gjj231a");
    dummyWindow("dmcheckx");
    runCommand("数据编辑 > 高基2X 学生情况 > 高基231 学生变动情况");
    // The order matters: combtemp has to rebuild the pick list before the chooser that offers it
    // is opened.
    ASSERT_EQ(names(), (std::vector<std::string>{"combtemp", "gjj231a"}));
    ASSERT_EQ(calls()[0].args.size(), 1u);
    EXPECT_EQ(text(calls()[0].args[0]), kGjj11);
    EXPECT_TRUE(calls()[0].lockedAtCall);
    EXPECT_TRUE(calls()[1].args.empty());
    EXPECT_TRUE(model::globals().j1);

    calls().clear();
    runCommand("数据校验 > 单一学校校验 > 选择学校代码");
    ASSERT_EQ(names(), (std::vector<std::string>{"combtemp", "dmcheckx"}));
    // Unlike gjj231a, which is opened without arguments, this chooser is given the table path
    // itself.
    ASSERT_EQ(calls()[1].args.size(), 1u);
    EXPECT_EQ(text(calls()[1].args[0]), kGjj11);
}

TEST_F(PatternTest, ChooserWithoutItsPickListBuilderSaysSoAndOpensNothing)
{
    // The window is registered, so the only thing that can stop the command is the missing
    // builder.
    dummyWindow("prov_coda");
    runCommand("代码管理 > 教育行政管理部门代码管理 > 教育行政管理部门代码编辑");  // combtem1 missing
    EXPECT_TRUE(calls().empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("combtem1"), std::string::npos);
    EXPECT_FALSE(model::globals().j1);
}

TEST_F(PatternTest, BatchRunsItsProgramsUnderTheRunPictureAndOpensItsMessageWindow)
{
    dummyProgram("gglgjjal");
    runCommand("基表迭加 > 全部基表迭加");
    // One registered program serves all 27 steps, so the calls are counted rather than compared by
    // name.
    ASSERT_EQ(calls().size(), 27u);
    for (const Call& c : calls()) {
        EXPECT_EQ(c.pictureAtCall, "dddd.gif");
        EXPECT_TRUE(c.lockedAtCall);
    }
    // The picture shown while the programs run gives way to the resting one when the batch ends.
    EXPECT_EQ(MainWindow::instance()->runPicture(), "aaaa.gif");
    EXPECT_EQ(logLines(), (std::vector<std::string>{blanks(45) + "[基表迭加表生成报告]", "", "",
                                                    blanks(45) + "***本次基表迭加完毕***"}));
    MessageWindow* w = messageWindow("xxerr6");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(model::globals().j1);
    w->exit();
    EXPECT_FALSE(model::globals().j1);
}

TEST_F(PatternTest, BatchLogsEveryMissingProgramAndGoesOn)
{
    // The second argument is the line this program adds to the log when it runs; gengjz12 runs too
    // but writes nothing.
    dummyProgram("gengjz11", "gjz11->汇总的一行");
    dummyProgram("gengjz12");
    runCommand("数据汇总 > 全部数据汇总");
    EXPECT_EQ(names(), (std::vector<std::string>{"gengjz11", "gengjz12"}));
    const auto lines = logLines();
    // One title, one line from gengjz11, 77 missing programs and three trailer lines make 82. The
    // missing ones fill places 2 to 78, in step order.
    ASSERT_EQ(lines.size(), 1u + 1u + 77u + 3u);
    EXPECT_EQ(lines[0], blanks(45) + "[数据汇总报告]");
    EXPECT_EQ(lines[1], "gjz11->汇总的一行");
    EXPECT_EQ(lines[2], "程序 gengjz131 尚未提供，本步未运行");
    EXPECT_EQ(lines[78], "程序 gengjz922 尚未提供，本步未运行");
    // The window counts the records below the title: one line from gengjz11 and 77 notes on
    // missing programs make 78.
    EXPECT_EQ(lines.back(), blanks(45) + "***本次汇总共有[ 78 ]条警示信息，未生成正确综表！***");
    ASSERT_NE(messageWindow("xxerr2"), nullptr);
    EXPECT_EQ(messageWindow("xxerr2")->findings(), 78);
}

TEST_F(PatternTest, BatchWhoseReportProgramIsMissingSaysSoAndKeepsTheLastReport)
{
    // A report left by an earlier run. Here the missing program is the one that makes the report,
    // so the batch must stop before the log is begun anew, where a missing step is merely logged.
    writeLog({"old header", "old line"});
    runCommand("数据汇总 > 基本情况表生成 > 成人高校基本情况(成人本专科)");  // gencrjbqk missing
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "程序 gencrjbqk 尚未提供");
    EXPECT_EQ(logLines(), (std::vector<std::string>{"old header", "old line"}));
    EXPECT_EQ(messageWindow("xxerr2"), nullptr);
    EXPECT_EQ(MainWindow::instance()->runPicture(), "aaaa.gif");
    EXPECT_FALSE(model::globals().j1);
}

TEST_F(PatternTest, ReportPreviewsOverItsPreparationAndThenClearsTheLock)
{
    // Keeps the lock's state at the time of each layout run, as it is already cleared again when
    // the command returns.
    struct Run {
        std::string layout;
        Output output;
        bool locked;
    };
    std::vector<Run> runs;
    const LayoutRunner old = setLayoutRunner(
        [&](const std::string& l, Output o) { runs.push_back({l, o, model::globals().j1}); });
    dummyProgram("genpxxdm");
    // A picture other than aaaa.gif, so that a command resetting it would be noticed.
    MainWindow::instance()->setRunPicture("cccc.gif");
    runCommand("代码管理 > 学校代码管理 > 学校代码打印(格式一)");
    ASSERT_EQ(names(), std::vector<std::string>{"genpxxdm"});
    EXPECT_EQ(text(calls()[0].args.at(0)), kGjj11);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].layout, "pxxjdm");
    EXPECT_EQ(runs[0].output, Output::Preview);
    EXPECT_TRUE(runs[0].locked);
    // No window of the menu's own stays open after a report, so the command has to release the
    // lock itself once the layout has run.
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(MainWindow::instance()->runPicture(), "cccc.gif");  // a preview leaves the picture

    // The second command prints directly. It must go to the printer without a preview and, unlike
    // the preview, it ends by setting the resting picture.
    runs.clear();
    calls().clear();
    dummyProgram("genprep1");
    runCommand("预览打印报表 > 基表空表打印 > 分专业表续表打印(直接打印) > 高基25 在职人员攻读博士、硕士学位分专业（领域）学生数");
    ASSERT_EQ(names(), std::vector<std::string>{"genprep1"});
    EXPECT_EQ(text(calls()[0].args.at(0)), "\\Quenvar\\local\\pgjj25");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].layout, "epgjj25x");
    EXPECT_EQ(runs[0].output, Output::Printer);
    EXPECT_EQ(MainWindow::instance()->runPicture(), "aaaa.gif");
    EXPECT_FALSE(model::globals().j1);
    setLayoutRunner(old);
}

TEST_F(PatternTest, ReportWithAMissingPreparationSaysSoAndPrintsNothing)
{
    int runs = 0;
    const LayoutRunner old = setLayoutRunner([&](const std::string&, Output) { ++runs; });
    runCommand("预览打印报表 > 基表打印 > 分专业表 分科预览打印 > 高基213表 分科预览打印");  // genfkdy213 missing
    // Without its preparation the layout would show old or no data, so the runner must not be
    // called at all.
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("genfkdy213"), std::string::npos);
    EXPECT_FALSE(model::globals().j1);
    setLayoutRunner(old);
}

TEST_F(PatternTest, ReportEmptiesTheTableItClearsItself)
{
    {
        engine::Table t = model::createTable("pgjz11");
        // One record is written and saved within a block, so this table object is gone before the
        // command opens the same table.
        t.appendBlank().setText(0, "01");
        t.save();
    }
    // Built by hand with a single Empty step and no program, so any change to the table comes from
    // the command itself.
    Command c;
    c.pattern = Pattern::Report;
    c.steps = {Step{Step::Kind::Empty, "\\Quenvar\\local\\pgjz11", {}}};
    runCommand(c);
    // Opened afresh from the local folder, which is where the path beginning \Quenvar\local leads.
    // No record may be left, though the table still exists.
    EXPECT_EQ(engine::Table::open(engine::localDir() / "pgjz11").size(), 0u);
    EXPECT_FALSE(model::globals().j1);
}

TEST_F(PatternTest, BlankLastLineOfTheFirstPadDoesNothing)
{
    // The last line of the first pad has a command that must end without a message and without
    // leaving the lock on.
    runCommand(menuTable().front().lines.back().command);
    EXPECT_FALSE(model::globals().j1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(PatternTest, UploadAnsweredCancelDoesNothing)
{
    dummyWindow("sendgjj");
    writeLog({"header", "line"});
    answers = {ui::Answer::Cancel};
    runCommand("数据管理 > 数据上报 > 全部基表数据上报");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "上报前是否进行数据校验?");
    EXPECT_EQ(messages[0].buttons, ui::Buttons::YesNoCancel);
    EXPECT_EQ(messages[0].defaultAnswer, ui::Answer::No);
    // Cancel gives up the upload as a whole, where No only skips the check: no window, no lock,
    // and the earlier log untouched.
    EXPECT_TRUE(calls().empty());
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(logLines(), (std::vector<std::string>{"header", "line"}));
}

TEST_F(PatternTest, UploadAnsweredNoOpensTheSendWindowAtOnce)
{
    dummyWindow("sendgjj");
    writeLog({"header"});
    answers = {ui::Answer::No};
    runCommand("数据管理 > 数据上报 > 全部基表数据上报");
    EXPECT_EQ(names(), std::vector<std::string>{"sendgjj"});
    EXPECT_TRUE(model::globals().j1);
    // The log still holds its old line, which shows that no check was begun.
    EXPECT_EQ(logLines(), std::vector<std::string>{"header"});
}

TEST_F(PatternTest, UploadAnsweredYesChecksFirstAndShowsTheFindings)
{
    // The program reports one finding, which the window opened at the end has to count.
    dummyProgram("fullcheck", "gjj11->学校(10001)->邮政编码==> 非正规编码");
    answers = {ui::Answer::Yes};
    runCommand("数据管理 > 数据上报 > 全部基表数据上报");
    // The full check run over every school, without the institution-code rules.
    ASSERT_EQ(names(), std::vector<std::string>{"fullcheck"});
    EXPECT_EQ(calls()[0].pictureAtCall, "cccc.gif");
    EXPECT_TRUE(progs::flagArg(calls()[0].args, 0, false));
    EXPECT_EQ(progs::textArg(calls()[0].args, 1), "chkgjj11_nj");
    const auto lines = logLines();
    // The check begins a new report indented by 25, and sderrgjj then adds its trailer below the
    // finding.
    EXPECT_EQ(lines.front(), blanks(25) + "[基表数据检测报告]");
    MessageWindow* w = messageWindow("sderrgjj");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->findings(), 1);
    EXPECT_EQ(MainWindow::instance()->runPicture(), "aaaa.gif");
    EXPECT_TRUE(model::globals().j1);
}

TEST_F(PatternTest, LastYearComparisonAsksFirst)
{
    dummyProgram("chkmbhis1");
    dummyWindow("sndzmb");
    // The lock is on beforehand, so the answer No has to clear it and cannot pass by just leaving
    // it alone.
    model::globals().setLock(true);
    answers = {ui::Answer::No};
    runCommand("数据校验 > 与上年数据核查(格式一) > 民办其他高等教育机构与上年数据核查(格式一)");
    ASSERT_EQ(messages.size(), 1u);
    // Joining an empty part to a path adds a separator at its end, as the message shows the folder
    // with one.
    EXPECT_EQ(messages[0].text, "是否已将上年数据拷贝到[" + (root.path() / "上年数据" / "").string() + "]目录中?");
    EXPECT_EQ(messages[0].defaultAnswer, ui::Answer::No);
    EXPECT_TRUE(calls().empty());
    EXPECT_FALSE(model::globals().j1);

    answers = {ui::Answer::Yes};
    runCommand("数据校验 > 与上年数据核查(格式一) > 民办其他高等教育机构与上年数据核查(格式一)");
    EXPECT_EQ(names(), (std::vector<std::string>{"chkmbhis1", "sndzmb"}));
    EXPECT_TRUE(calls()[0].lockedAtCall);
    // A single note although the command was run twice: it appears only after the question has
    // been answered with Yes.
    EXPECT_EQ(waits, std::vector<std::string>{"正在进行与上年数据核查，请稍候。。。"});
    EXPECT_TRUE(model::globals().j1);
}

TEST_F(PatternTest, DetectionRunsBeforeTheLockAndItsReportWindow)
{
    dummyProgram("chkgjddm");
    dummyWindow("gjddm");
    runCommand("代码管理 > 代码表中多余代码检测");
    ASSERT_EQ(names(), (std::vector<std::string>{"chkgjddm", "gjddm"}));
    // The detection runs with the menu unlocked, and the lock is set between it and the opening of
    // its window.
    EXPECT_FALSE(calls()[0].lockedAtCall);
    EXPECT_TRUE(calls()[1].lockedAtCall);
    EXPECT_TRUE(model::globals().j1);
}

TEST_F(PatternTest, SchoolCountKeepsThePictureAndItsWindowAddsNothing)
{
    // Written out here because this program must start its own report; the command adds no title
    // for it. The call is recorded first, with the picture shown at that moment.
    progs::add("datacl", [](const progs::Args&) {
        calls().push_back({"datacl", {}, model::globals().j1, MainWindow::instance()->runPicture()});
        model::startReport(30, "数 据 查 漏 报 告");
        model::appendLine("普通高校: 3所");
    });
    MainWindow::instance()->setRunPicture("aaaa.gif");
    runCommand("数据校验 > 查数据库中的校数");
    ASSERT_EQ(names(), std::vector<std::string>{"datacl"});
    EXPECT_EQ(calls()[0].pictureAtCall, "aaaa.gif");
    // Opening xxerr9 adds no blank lines and no footer, so the log ends with the program's own
    // last line.
    EXPECT_EQ(logLines(), (std::vector<std::string>{blanks(30) + "数 据 查 漏 报 告", "普通高校: 3所"}));
    ASSERT_NE(messageWindow("xxerr9"), nullptr);
    EXPECT_TRUE(model::globals().j1);
}

TEST_F(PatternTest, HelpOpensTheHelpFileEvenWhileLocked)
{
    qv::test::writeFile(engine::helpDir() / "index.html", "<html></html>");
    std::vector<std::string> opened;
    // Takes the place of the real opener, so no browser starts. Returning true reports success.
    const UrlOpener old = setUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    model::globals().setLock(true);
    runCommand("系统帮助");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("help/index.html"), std::string::npos);
    // Help works outside the lock: it is neither refused by it nor allowed to change it.
    EXPECT_TRUE(model::globals().j1);
    setUrlOpener(old);
}

TEST_F(PatternTest, ReturnLocksEmptiesThePullDownsAndOpensTheLevelWindow)
{
    dummyWindow("provsele");
    MainWindow& w = *MainWindow::instance();
    w.installMenu();
    // A foreign title, so that the command is seen to put the system's own title back.
    w.setWindowTitle("other");
    runCommand("返    回");
    EXPECT_EQ(names(), std::vector<std::string>{"provsele"});
    EXPECT_TRUE(model::globals().j1);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("全国Quenvar系统"));
    const auto pads = w.menuBar()->actions();
    ASSERT_EQ(pads.size(), 11);
    for (int i = 0; i < pads.size(); ++i) {
        // Place 9 is the help pad, the only one left enabled while the level window is open.
        EXPECT_EQ(pads[i]->isEnabled(), i == 9) << i;
        if (QMenu* m = pads[i]->menu()) {
            EXPECT_TRUE(m->actions().isEmpty());
        }
    }
    // The pull-downs were emptied and not just disabled, so they have to be built again. Releasing
    // the lock alone would bring back pads without lines.
    w.installMenu();  // a new confirm brings the whole menu back
    model::globals().setLock(false);
    EXPECT_EQ(w.menuBar()->actions()[0]->menu()->actions().size(), 20);
    for (QAction* a : w.menuBar()->actions())
        EXPECT_TRUE(a->isEnabled());
}

// The search paths of the spreadsheet program pointed at folders of the
// test's own, restored at the end.
class ProgramSearch {
public:
    // The constructor changes the environment of the whole process and the destructor puts it
    // back, so an object must live in a block just around the command it is meant for.
    explicit ProgramSearch(const std::filesystem::path& bin, const std::filesystem::path& empty)
    {
        set("PATH", bin);
        for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS"})
            set(var, empty);
    }
    // A variable that was not set before is removed again, not set to an empty string, as programs
    // can tell the two apart.
    ~ProgramSearch()
    {
        for (const auto& [var, value] : saved_) {
            if (value)
                ::setenv(var.c_str(), value->c_str(), 1);
            else
                ::unsetenv(var.c_str());
        }
    }

private:
    void set(const char* var, const std::filesystem::path& value)
    {
        // The old value is copied before setenv is called, since the pointer from getenv may not
        // stay valid after a change.
        const char* old = std::getenv(var);
        saved_.emplace_back(var, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(var, value.c_str(), 1);
    }
    // An empty optional means the variable was not set; an empty string would mean it was set to
    // nothing.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(PatternTest, StartingTheSpreadsheetProgramThatIsNotThereWarnsAndKeepsTheLock)
{
    {
        // The folder is never made, so no spreadsheet program can be found in it. The block
        // restores the paths before the checks.
        ProgramSearch search(root.path() / "nothing", root.path() / "nothing");
        runCommand("数据管理 > 启动EXCEL");
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "启动Excel失败！\n\n请检查你的系统是否正确安装EXCEL软件！");
    EXPECT_EQ(messages[0].title, "");
    EXPECT_EQ(messages[0].icon, ui::Icon::Warning);
    // The waiting note is shown even though the start then fails, so it comes before the result is
    // known.
    EXPECT_EQ(waits, std::vector<std::string>{"正在启动EXCEL，请稍候。。。"});
    EXPECT_FALSE(model::globals().j1);
}

TEST_F(PatternTest, TheSpreadsheetProgramIsStartedWithNoWorkbookAndTheLockUntouched)
{
    const std::filesystem::path bin = root.path() / "bin";
    const std::filesystem::path ran = root.path() / "ran.txt";
    std::filesystem::create_directories(bin);
    // A stand-alone script takes the place of the program and writes the number of its arguments.
    // "started 0" thus means that no workbook was passed.
    qv::test::writeFile(bin / "localc", "#!/bin/sh\necho \"started $#\" > \"" + ran.string() + "\"\n");
    // Without the execute permission the script could not be started.
    std::filesystem::permissions(bin / "localc", std::filesystem::perms::owner_all);
    for (bool locked : {false, true}) {
        // The script runs as a process of its own, so its output is read through this object,
        // which is made on the same path before the launch.
        qv::test::PipeMark started(ran);
        model::globals().setLock(locked);
        {
            ProgramSearch search(bin, root.path() / "nothing");
            runCommand("数据管理 > 启动EXCEL");
        }
        EXPECT_TRUE(messages.empty());
        // Tried with the lock off and on: the command must leave it as it was in both cases.
        EXPECT_EQ(model::globals().j1, locked);
        EXPECT_EQ(started.written(), "started 0\n");
    }
}

// ---- the menu bar and the lock ----

TEST_F(PatternTest, LockDisablesEveryPadButHelp)
{
    QMenuBar bar;
    installMenu(bar);
    const auto pads = bar.actions();
    ASSERT_EQ(pads.size(), 11);
    EXPECT_EQ(pads[0]->text(), QStringLiteral("代码管理(&A)"));
    EXPECT_EQ(pads[10]->text(), QStringLiteral("返    回(&R)"));
    EXPECT_EQ(pads[0]->menu()->actions().size(), 20);
    // Locking a second time after a release shows that the pads follow each change and not just
    // the first.
    for (bool locked : {true, false, true}) {
        model::globals().setLock(locked);
        // Place 9 is help. The return pad at place 10 is disabled along with the others.
        for (int i = 0; i < pads.size(); ++i)
            EXPECT_EQ(pads[i]->isEnabled(), !locked || i == 9) << i << " locked " << locked;
    }
}

TEST_F(PatternTest, ChoosingALineRunsItsCommand)
{
    QMenuBar bar;
    installMenu(bar);
    dummyWindow("genz1");
    QMenu* summaries = bar.actions()[3]->menu();
    ASSERT_NE(summaries, nullptr);
    QAction* line = nullptr;
    // The line is found by its full caption, so a changed caption fails at the null check below
    // and not by running another command.
    for (QAction* a : summaries->actions())
        if (a->text() == QStringLiteral("综表单表生成"))
            line = a;
    ASSERT_NE(line, nullptr);
    // Fires the same signal as a click, so the link from the menu line to its command is tested,
    // which runCommand alone does not show.
    line->trigger();
    EXPECT_EQ(names(), std::vector<std::string>{"genz1"});
    EXPECT_TRUE(model::globals().j1);
    // Running the command set the lock, and that in turn disabled the very pad the line was chosen
    // from.
    EXPECT_FALSE(bar.actions()[3]->isEnabled());
}

}  // namespace
}  // namespace qv::shell::test
