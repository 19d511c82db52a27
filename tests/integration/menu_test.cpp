// The commands of the menu on a small data set: each opens its window or ends
// its run in its message window, or says what is not provided yet; none
// leaves the menu locked without a window that holds the lock.
#include "fixture.h"

#include "checks/studentchecks.h"
#include "report/report.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <algorithm>

namespace qv::test {
namespace {

class MenuCommandTest : public IntegrationTest {
protected:
    void SetUp() override
    {
        IntegrationTest::SetUp();
        addSchool("10001", "甲大学");
        addSchool("10002", "乙大学", "12");
        shell::setControl("xxflag1", {{"xxdm", "10001"}, {"combxxdm", "10001"}});
        shell::setControl("xxdm1", {{"chkxxdm", "10001"}, {"delxxdm", "10001"}, {"xxdm", "10001"}});
    }

    // The commands of one pattern with their paths.
    static std::vector<std::pair<std::string, const shell::Command*>> commands(std::initializer_list<shell::Pattern> of)
    {
        std::vector<std::pair<std::string, const shell::Command*>> out;
        for (const shell::CommandRef& ref : shell::allCommands())
            if (std::find(of.begin(), of.end(), ref.command->pattern) != of.end())
                out.emplace_back(shell::joinPath(ref.path), ref.command);
        return out;
    }

    // Runs a command; returns the message of an exception that escapes it.
    static std::string attempt(const shell::Command& c)
    {
        std::string error;
        try {
            shell::runCommand(c);
        } catch (const std::exception& e) {
            error = e.what();
        }
        flush();
        return error;
    }

    // Runs a command; an exception that escapes it is a failure.
    static void run(const std::string& path, const shell::Command& c)
    {
        const std::string error = attempt(c);
        EXPECT_EQ(error, "") << path;
    }

    void leaveAll()
    {
        shell::closeAllDialogs();
        flush();
        model::globals().setLock(false);
        messages.clear();
    }
};

TEST_F(MenuCommandTest, EveryWindowCommandOpensItsWindowOrSaysItIsNotProvided)
{
    // A modal window a command opens (a browser, a preview) is closed at once.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            d->reject();
    });
    closer.start(20);
    int opened = 0;
    for (const auto& [path, command] : commands({shell::Pattern::Window, shell::Pattern::Chooser})) {
        const shell::Command& c = *command;
        SCOPED_TRACE(path);
        run(path, c);
        if (windows::find(c.window)) {
            ++opened;
            EXPECT_TRUE(model::globals().j1) << path;
        } else {
            ASSERT_FALSE(messages.empty()) << path << ": " << c.window << " neither opened nor said";
            const bool notProvided = messages.back().find("尚未提供") != std::string::npos;
            if (!notProvided)
                ADD_FAILURE() << path << ": " << messages.back();
            EXPECT_FALSE(model::globals().j1) << path;
        }
        leaveAll();
    }
    EXPECT_GE(opened, 30);
}

TEST_F(MenuCommandTest, TheMenusFullCheckRunsFollowTheChecksList)
{
    struct Call {
        std::string program;
        bool fresh, allSchools;
    };
    std::vector<Call> calls;
    const checks::CheckRunner old = checks::setCheckRunner(
        [&](const std::string& program, bool fresh, bool all) { calls.push_back({program, fresh, all}); });
    const auto expected = [](const std::string& first, bool all) {
        std::vector<Call> out;
        for (const checks::CheckEntry& e : checks::checkList())
            out.push_back({e.table == "gjj11" ? first : "chk" + e.table, false, all});
        return out;
    };
    const auto same = [](const std::vector<Call>& a, const std::vector<Call>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const Call& x, const Call& y) {
                   return x.program == y.program && x.fresh == y.fresh && x.allSchools == y.allSchools;
               });
    };

    shell::runCommand("数据校验 > 单一学校校验 > 全部校验");
    flush();
    EXPECT_TRUE(same(calls, expected("chkgjj11", false)));
    EXPECT_NE(windows::find("xxerr1"), nullptr);
    leaveAll();

    calls.clear();
    ui::setMessageHandler([](const ui::Message&) { return ui::Answer::Yes; });  // check before the upload
    shell::runCommand("数据管理 > 数据上报 > 全部基表数据上报");
    flush();
    EXPECT_TRUE(same(calls, expected("chkgjj11_nj", true)));
    EXPECT_NE(windows::find("sderrgjj"), nullptr);
    leaveAll();
    checks::setCheckRunner(old);
}

TEST_F(MenuCommandTest, EveryBatchEndsInItsMessageWindowAndEveryReportUnlocks)
{
    int ran = 0;
    for (const auto& [path, command] : commands({shell::Pattern::Batch})) {
        const shell::Command& c = *command;
        SCOPED_TRACE(path);
        run(path, c);
        auto* w = dynamic_cast<shell::MessageWindow*>(windows::find(c.window));
        if (!w && c.headerTitle.empty() && !progs::has(c.steps.front().name)) {
            // The program that starts the report is not built: said, unlocked.
            ASSERT_FALSE(messages.empty());
            EXPECT_EQ(messages.back(), progs::missingText(c.steps.front().name));
            EXPECT_FALSE(model::globals().j1);
            ++ran;
            leaveAll();
            continue;
        }
        ASSERT_NE(w, nullptr) << path << ": " << c.window << (messages.empty() ? "" : " " + messages.back());
        EXPECT_TRUE(model::globals().j1);
        // Each program of the run ran or left its line.
        const auto lines = w->shownLines();
        for (const shell::Step& s : c.steps)
            if (!progs::has(s.name)) {
                EXPECT_NE(std::find(lines.begin(), lines.end(), "程序 " + s.name + " 尚未提供，本步未运行"), lines.end())
                    << s.name;
            }
        ++ran;
        leaveAll();
    }
    EXPECT_GE(ran, 10);

    // Every preview and print-out is written to a PDF file instead.
    report::setCapture(root / "captured");
    int reports = 0;
    for (const auto& [path, command] : commands({shell::Pattern::Report})) {
        SCOPED_TRACE(path);
        EXPECT_EQ(attempt(*command), "");
        EXPECT_FALSE(model::globals().j1);
        // Every layout is provided: nothing is said.
        EXPECT_TRUE(messages.empty()) << messages.front();
        ++reports;
        leaveAll();
    }
    EXPECT_GE(reports, 10);
    // The blank forms, continuation sheets, one school's tables (twice),
    // the summary tables and the overlay tables, at least.
    EXPECT_GE(report::captures().size(), 33u + 5 + 2 * 33 + 77 + 78 + 27);
    report::setCapture({});
}

// The commands outside the patterns (but those that start a desktop program):
// each ends in a window that holds the lock or leaves the menu unlocked.
TEST_F(MenuCommandTest, TheSpecialCommandsEndInAWindowOrUnlocked)
{
    // Their questions answered Yes: the runs go on.
    ui::setMessageHandler([this](const ui::Message& m) {
        messages.push_back(m.text);
        return m.buttons == ui::Buttons::Ok ? ui::Answer::Ok : ui::Answer::Yes;
    });
    int ran = 0;
    for (const auto& [path, command] : commands({shell::Pattern::Special})) {
        const shell::Command& c = *command;
        if (c.special == shell::Special::StartSpreadsheet || c.special == shell::Special::Help ||
            c.special == shell::Special::Return)
            continue;
        SCOPED_TRACE(path);
        run(path, c);
        const bool open = !c.window.empty() && windows::find(c.window);
        if (open) {
            EXPECT_TRUE(model::globals().j1);
        } else {
            // Nothing to show: the program not built yet is said.
            ASSERT_FALSE(messages.empty());
            EXPECT_NE(messages.back().find("尚未提供"), std::string::npos) << messages.back();
            EXPECT_FALSE(model::globals().j1) << ::testing::PrintToString(messages);
        }
        ++ran;
        leaveAll();
    }
    EXPECT_GE(ran, 3);
}

}  // namespace
}  // namespace qv::test
