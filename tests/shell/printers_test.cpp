// The printer window commdlog, the printer kept across runs, and the copies
// window dyfs.
#include "fixture.h"

#include "report/report.h"
#include "shell/dialogs.h"
#include "shell/patterns.h"
#include "shell/widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <filesystem>

namespace {

using namespace qv;
namespace fs = std::filesystem;

class PrintWindowTest : public test::ShellTest {
protected:
    void SetUp() override
    {
        test::ShellTest::SetUp();
        // The choice lives outside the fixture, so it is cleared here and in TearDown to keep one
        // test's printer from reaching the next.
        report::setPrinterChoice("");
        // The replacement dialog counts its calls and plays the user: with a name in `answer` it
        // sets the choice and returns true, with an empty one it returns false and touches
        // nothing.
        oldDialog = shell::setPrinterDialog([this] {
            ++dialogs;
            if (answer.empty())
                return false;
            report::setPrinterChoice(answer);
            return true;
        });
        model::globals().setLock(true);
    }
    // The replacement dialog holds `this`, and a test's setup hook may hold a local variable, so
    // both are taken out before the fixture goes away.
    void TearDown() override
    {
        shell::setPrinterDialog(oldDialog);
        report::setPrinterSetupHook({});
        report::setPrinterChoice("");
        test::ShellTest::TearDown();
    }

    static void press(shell::Dialog* d, Qt::Key key) { ASSERT_TRUE(d->pressKey(QKeySequence(Qt::ALT | key))); }
    // Gives the raw bytes of the table file, so comparing two readings catches a write to any
    // field. The table must exist already, because the result of find() is dereferenced unchecked.
    std::string sysset() const { return test::readFile(*engine::Table::find(root / "local", "sysset")); }

    shell::PrinterDialog oldDialog;
    int dialogs = 0;
    std::string answer;  // the printer the user picks; empty: cancelled
};

TEST_F(PrintWindowTest, PrinterSetupBecomesTheDefaultAndIsKeptInTheSettings)
{
    // SetUp took the lock; it is released here because this window is opened by its menu command,
    // which has to take the lock itself.
    model::globals().setLock(false);
    shell::runCommand("预览打印报表 > 设置默认打印机");
    EXPECT_TRUE(model::globals().j1);
    auto* d = qobject_cast<shell::Dialog*>(windows::find("commdlog"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QString());
    EXPECT_FALSE(d->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(texts(d), (QStringList{"设置默认打印机：", "打印机设置&P", "返回&R"}));

    answer = "Office-Laser";
    press(d, Qt::Key_P);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(report::printerChoice(), "Office-Laser");
    EXPECT_EQ(field("sysset", "printer"), "Office-Laser");
    // The window stays for another try; cancelling it keeps the choice.
    EXPECT_NE(windows::find("commdlog"), nullptr);
    EXPECT_TRUE(model::globals().j1);
    // An empty answer now means cancelled. The count of 2 shows that the dialog really came up
    // again, so the kept name is not just the result of a key that did nothing.
    answer.clear();
    press(d, Qt::Key_P);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(report::printerChoice(), "Office-Laser");
    EXPECT_EQ(field("sysset", "printer"), "Office-Laser");
    // Storing the printer must leave the other settings in the table as they were.
    EXPECT_EQ(field("sysset", "portal"), "http://www.moe.gov.cn/jyb_sjzl/");

    press(d, Qt::Key_R);
    EXPECT_EQ(windows::find("commdlog"), nullptr);
    EXPECT_FALSE(model::globals().j1);
    EXPECT_TRUE(messages.empty());
}

// j1 starts true from SetUp and ends false, while the settings file must stay the same byte for
// byte.
TEST_F(PrintWindowTest, ReturnWithoutTheSetupChangesOnlyTheLock)
{
    const std::string before = sysset();
    press(open<shell::Dialog>("commdlog"), Qt::Key_R);
    EXPECT_EQ(windows::find("commdlog"), nullptr);
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(sysset(), before);
    EXPECT_EQ(report::printerChoice(), "");
}

TEST_F(PrintWindowTest, ThePlatformDialogCancelledKeepsNothing)
{
    shell::setPrinterDialog({});  // the report writer's own dialog
    // Setting and choice both start with a name, so a cancel that cleared either one would show.
    // The snapshot is taken after this write for the same reason.
    shell::setSetting("printer", "Office-Laser");
    report::setPrinterChoice("Office-Laser");
    const std::string before = sysset();
    bool shown = false;
    report::setPrinterSetupHook([&shown](QObject* dialog) {
        shown = true;
        // Queued, so that the rejection is delivered by the event loop the dialog runs in and not
        // from inside the hook.
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    auto* d = open<shell::Dialog>("commdlog");
    press(d, Qt::Key_P);
    // Without this check the test would also pass if no dialog had appeared at all.
    EXPECT_TRUE(shown);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(sysset(), before);
    EXPECT_EQ(report::printerChoice(), "Office-Laser");
    EXPECT_NE(windows::find("commdlog"), nullptr);
}

// Stands outside the fixtures because it calls prepare() itself, several times on one directory,
// to play successive runs.
TEST(PrinterAtStart, TheKeptPrinterIsUsedFromTheStartOfTheNextRun)
{
    test::TempDir root;
    std::vector<std::string> messages;
    ui::setMessageHandler([&messages](const ui::Message& m) {
        messages.push_back(m.text);
        return ui::Answer::Ok;
    });
    shell::prepare(root.path(), false);
    EXPECT_EQ(report::printerChoice(), "");
    shell::setSetting("printer", "Office-Laser");
    // Clears the choice in memory, as the end of a run would, so that the name found after the
    // next prepare() can only have come from the settings.
    report::setPrinterChoice("");
    shell::prepare(root.path(), false);
    EXPECT_EQ(report::printerChoice(), "Office-Laser");

    // A damaged settings table is said, and the run goes on on the system's printer.
    report::setPrinterChoice("");
    const fs::path sysset = *engine::Table::find(root / "local", "sysset");
    test::writeFile(sysset, "not a table");
    EXPECT_NO_THROW(shell::prepare(root.path(), false));
    // One message naming the table is expected, and the file must keep its damaged contents rather
    // than be replaced by a fresh table.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("sysset"), std::string::npos);
    EXPECT_EQ(report::printerChoice(), "");
    EXPECT_EQ(test::readFile(sysset), "not a table");
    // The handler refers to the local `messages`, so it must be removed before the test returns.
    ui::setMessageHandler({});
}

class CopiesWindowTest : public PrintWindowTest {};

TEST_F(CopiesWindowTest, AcceptsOneToNinetyNineAndRefusesZero)
{
    struct Case {
        const char* typed;
        const char* stored;  // xxdm1.copies afterwards
        bool refused;
    };
    // "07" is stored as the number 7, while "00" and an empty box count as zero and are refused. A
    // refused case expects 3, the value written at the start of each round.
    const Case cases[] = {
        {"1", "1", false}, {"99", "99", false}, {"07", "7", false},
        {"0", "3", true},  {"00", "3", true},   {"", "3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        {
            // Without this reset the round for "0" would find the 7 left by "07" and could not
            // expect 3.
            engine::Table t = model::openTable("xxdm1");
            t.record(0).setNum("copies", 3);
            t.save();
        }
        messages.clear();
        titles.clear();
        model::globals().setLock(true);
        auto* d = open<shell::Dialog>("dyfs");
        EXPECT_EQ(d->windowTitle(), QString());
        EXPECT_EQ(texts(d), (QStringList{"请输入打印份数：", "确定&Y"}));
        auto* box = child<shell::MaskedEdit>(d, "copies");
        EXPECT_EQ(box->value(), "3");
        box->setText(QString::fromUtf8(c.typed));
        press(d, Qt::Key_Y);
        EXPECT_EQ(field("xxdm1", "copies"), c.stored);
        if (c.refused) {
            EXPECT_EQ(messages, std::vector<std::string>{"输入错误，请重新输入！"});
            EXPECT_EQ(titles, std::vector<std::string>{"信息窗口"});
            EXPECT_NE(windows::find("dyfs"), nullptr);
            EXPECT_TRUE(model::globals().j1);
            // A refusal leaves the window usable: a second try with 2 is taken in the same window.
            // Both branches therefore end with the window closed and the lock released, as checked
            // below.
            box->setText(QStringLiteral("2"));
            press(d, Qt::Key_Y);
            EXPECT_EQ(field("xxdm1", "copies"), "2");
        } else {
            EXPECT_TRUE(messages.empty());
        }
        EXPECT_EQ(windows::find("dyfs"), nullptr);
        EXPECT_FALSE(model::globals().j1);
        flush();
    }
}

// Leaving the box stores a good value at once but passes over a refused one without a message; the
// complaint is left to 确定. The window and the lock stay in either case.
TEST_F(CopiesWindowTest, LeavingTheBoxWritesTheCopiesButNeverARefusedValue)
{
    auto* d = open<shell::Dialog>("dyfs");
    auto* box = child<shell::MaskedEdit>(d, "copies");
    activate(d);
    // The rounds build on each other: "0" expects 12 because that is what the first round stored,
    // and "5" shows that the box still writes after a refused value.
    for (const auto& [typed, stored] : {std::pair{"12", "12"}, std::pair{"0", "12"}, std::pair{"5", "5"}}) {
        // Into the box, its text selected and typed over, out with Tab.
        QTest::mouseClick(box, Qt::LeftButton);
        // Selects the old text so that typing replaces it; otherwise the digits would be added to
        // those already in the box.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        typeText(typed);
        QTest::keyClick(box, Qt::Key_Tab);
        flush();
        EXPECT_EQ(field("xxdm1", "copies"), stored) << typed;
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_NE(windows::find("dyfs"), nullptr);
    EXPECT_TRUE(model::globals().j1);
}

}  // namespace
