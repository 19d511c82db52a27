// The system dialogs: explore, hyplink, se_email, year1, reindex1, the floppy
// wait.
#include "fixture.h"

#include "shell/dialogs.h"
#include "shell/widgets.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <filesystem>

namespace {

using namespace qv;
namespace fs = std::filesystem;

class SysDialogTest : public test::ShellTest {
protected:
    void SetUp() override
    {
        test::ShellTest::SetUp();
        // Records each address and answers true, which the dialogs take as opened. The lambda
        // holds this, so it must not stay installed once the fixture is gone.
        oldOpener = shell::setUrlOpener([this](const std::string& u) {
            urls.push_back(u);
            return true;
        });
        // An empty optional means no medium, so results do not depend on the drives of the machine
        // that runs the tests.
        oldProbe = shell::setMediumProbe([] { return std::optional<fs::path>(); });
        // Without the lock set here, the j1 check in expectLeft would pass even for a dialog that
        // never releases it.
        model::globals().setLock(true);
    }
    void TearDown() override
    {
        shell::setUrlOpener(oldOpener);
        shell::setMediumProbe(oldProbe);
        test::ShellTest::TearDown();
    }

    shell::Dialog* openDialog(const char* name) { return open<shell::Dialog>(name); }
    // A failed ASSERT in this helper returns from press alone; the calling test runs on with the
    // failure recorded.
    static void press(shell::Dialog* d, Qt::Key key) { ASSERT_TRUE(d->pressKey(QKeySequence(Qt::ALT | key))); }

    // The dialog has gone and the menu lock is cleared.
    void expectLeft(const char* name)
    {
        EXPECT_EQ(windows::find(name), nullptr) << name;
        EXPECT_FALSE(model::globals().j1) << name;
    }

    shell::UrlOpener oldOpener;
    shell::MediumProbe oldProbe;
    std::vector<std::string> urls;
};

TEST_F(SysDialogTest, ExploreOpensTheSystemRootWhateverTheInstallRoot)
{
    shell::Dialog* d = openDialog("explore");
    EXPECT_EQ(d->windowTitle(), QString());
    QTest::mouseClick(child<QPushButton>(d, "explore.gif"), Qt::LeftButton);
    expectLeft("explore");
    // The whole list is compared, so a second opening or a path under the temporary root would
    // fail as well.
    EXPECT_EQ(urls, std::vector<std::string>{"file:///"});

    model::globals().setLock(true);
    d = openDialog("explore");
    QTest::mouseClick(child<QPushButton>(d, "return1.gif"), Qt::LeftButton);
    expectLeft("explore");
    // Still the one address from the first round: the return button leaves without opening
    // anything.
    EXPECT_EQ(urls.size(), 1u);
}

// Without a program to show folders, the folder button says so and names
// the folder.
TEST_F(SysDialogTest, ExploreWithoutAProgramNamesTheFolder)
{
    // Replaces the recording opener for this test. TearDown still restores the right one, because
    // oldOpener was saved before either was installed.
    shell::setUrlOpener([](const std::string&) { return false; });
    shell::Dialog* d = openDialog("explore");
    activate(d);
    QTest::mouseClick(child<QPushButton>(d, "explore.gif"), Qt::LeftButton);
    flush();
    expectLeft("explore");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "无法打开文件夹：系统中没有浏览文件夹的程序。\n文件夹位置：/");
}

TEST_F(SysDialogTest, PortalLinkComesFromTheSettingsAndCanBePressedAgain)
{
    shell::setSetting("portal", "http://stats.example.cn/gj");
    shell::Dialog* d = openDialog("hyplink");
    EXPECT_EQ(d->windowTitle(), QStringLiteral("超级链接"));
    press(d, Qt::Key_L);
    press(d, Qt::Key_L);
    EXPECT_EQ(urls, (std::vector<std::string>{"http://stats.example.cn/gj", "http://stats.example.cn/gj"}));
    EXPECT_NE(windows::find("hyplink"), nullptr);
    EXPECT_TRUE(model::globals().j1);
    // No address set: said so, nothing opened.
    shell::setSetting("portal", "");
    // The dialog is still the one opened before the setting was emptied, so the address has to be
    // read at each press, not once on opening.
    press(d, Qt::Key_L);
    EXPECT_EQ(urls.size(), 2u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("portal"), std::string::npos);
    press(d, Qt::Key_R);
    expectLeft("hyplink");
}

TEST_F(SysDialogTest, ShippedPortalIsAnAddress)
{
    // Reads the setting as installed, with no setSetting before it. The prefix test below accepts
    // both http and https.
    const QUrl u(QString::fromStdString(shell::setting("portal")));
    EXPECT_TRUE(u.isValid());
    EXPECT_TRUE(u.scheme().startsWith(QStringLiteral("http")));
}

TEST_F(SysDialogTest, MailHasTheSubjectAndTheRecipientOfTheSettings)
{
    struct Case {
        const char* recipient;
    };
    // The empty recipient must still give a mail address with a subject, just with an empty path.
    for (const Case c : {Case{""}, Case{"tongji@example.cn"}}) {
        SCOPED_TRACE(c.recipient);
        urls.clear();
        model::globals().setLock(true);
        shell::setSetting("mailto", c.recipient);
        shell::Dialog* d = openDialog("se_email");
        EXPECT_EQ(d->windowTitle(), QStringLiteral("发送电子邮件"));
        press(d, Qt::Key_Y);
        expectLeft("se_email");
        ASSERT_EQ(urls.size(), 1u);
        const QUrl u(QString::fromStdString(urls[0]));
        EXPECT_EQ(u.scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(u.path(), QString::fromUtf8(c.recipient));
        // Decoded fully, so the comparison is with the plain text, including the blank at its end.
        EXPECT_EQ(QUrlQuery(u).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                  QStringLiteral("上报数据 "));
        flush();
    }
    model::globals().setLock(true);
    press(openDialog("se_email"), Qt::Key_R);
    expectLeft("se_email");
    // urls was cleared at the start of the last round, so the one entry is that round's mail and
    // giving up added none.
    EXPECT_EQ(urls.size(), 1u);
}

TEST_F(SysDialogTest, SurveyYearIsStoredOnLeavingTheBoxAndMustBeFourDigits)
{
    struct Case {
        const char* typed;
        const char* year1;  // stored afterwards
        const char* year2;
        bool refused;
    };
    // An accepted year stores itself and its successor, four digits wide: 0999 gives 1000. A
    // refused one leaves the preset 2026 and 2027; "2 25" fills four places but has a blank among
    // them.
    const Case cases[] = {
        {"2025", "2025", "2026", false},
        {"0999", "0999", "1000", false},
        {"20", "2026", "2027", true},
        {"", "2026", "2027", true},
        {"2 25", "2026", "2027", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Puts the preset back each round, since the round before may have stored another year.
        shell::setControl("year1", {{"year1", "2026"}, {"year2", "2027"}});
        messages.clear();
        model::globals().setLock(true);
        shell::Dialog* d = openDialog("year1");
        EXPECT_EQ(d->windowTitle(), QStringLiteral("调查年度设定"));
        auto* year = child<shell::MaskedEdit>(d, "year1");
        auto* next = child<shell::MaskedEdit>(d, "year2");
        EXPECT_EQ(year->value(), "2026");
        EXPECT_FALSE(next->isEnabled());
        activate(d);
        QTest::mouseClick(year, Qt::LeftButton);
        QTest::keyClick(year, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(year, Qt::Key_Delete);
        typeText(c.typed);
        // Tab takes the focus out of the box, and that is what triggers the check and the storing.
        QTest::keyClick(year, Qt::Key_Tab);
        flush();
        // Stored before 确定 is pressed.
        EXPECT_EQ(field("year1", "year1"), c.year1);
        EXPECT_EQ(field("year1", "year2"), c.year2);
        if (c.refused) {
            EXPECT_EQ(messages, std::vector<std::string>{"调查年度必须是四位数字，请重新输入！"});
            // Confirming must not get past a refused year: the window stays and the lock is held.
            press(d, Qt::Key_Y);
            EXPECT_NE(windows::find("year1"), nullptr);
            EXPECT_TRUE(model::globals().j1);
            // Set without leaving the box, so the confirmation itself has to store it: 2024 gives
            // 2025 as year2.
            year->setText(QStringLiteral("2024"));
            press(d, Qt::Key_Y);
            EXPECT_EQ(field("year1", "year2"), "2025");
        } else {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(next->value(), c.year2);
            press(d, Qt::Key_Y);
        }
        expectLeft("year1");
        flush();
    }
}

TEST_F(SysDialogTest, ReindexGiveUpChangesNothingConfirmNamesWhatItCouldNotDo)
{
    // Maps each file name in the data folder to its bytes, so added, missing and altered files all
    // show up; a mere rewrite with the same content does not.
    auto snapshot = [this] {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::directory_iterator(root / "data"))
            out[e.path().filename().string()] = test::readFile(e.path());
        return out;
    };
    const auto before = snapshot();
    press(openDialog("reindex1"), Qt::Key_X);
    expectLeft("reindex1");
    EXPECT_EQ(snapshot(), before);

    model::globals().setLock(true);
    press(openDialog("reindex1"), Qt::Key_Y);
    expectLeft("reindex1");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(snapshot(), before);

    fs::remove(*engine::Table::find(root / "data", "gjj231"));
    model::globals().setLock(true);
    press(openDialog("reindex1"), Qt::Key_Y);
    expectLeft("reindex1");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("gjj231"), std::string::npos);
    EXPECT_EQ(messages[0].find("gjj221"), std::string::npos);

    // A table in use elsewhere is named too; the run goes on past it.
    messages.clear();
    // Held open to the end of the test, which denies the run its exclusive opening. gjj231 is
    // still missing, so one message has to name both tables.
    engine::Table busy = model::openTable("gjj221");
    model::globals().setLock(true);
    press(openDialog("reindex1"), Qt::Key_Y);
    expectLeft("reindex1");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("gjj231"), std::string::npos);
    EXPECT_NE(messages[0].find("表文件 " + (engine::dataDir() / "gjj221.dbf").string() + " 正被使用，无法独占打开"),
              std::string::npos);
    EXPECT_EQ(messages[0].find("gjj222"), std::string::npos);
}

TEST_F(SysDialogTest, FloppyWaitTestsUntilAMediumOrF11)
{
    // A medium already there: true at once, no message.
    shell::setMediumProbe([] { return std::optional<fs::path>("/media/usb"); });
    EXPECT_TRUE(shell::waitDisk("A"));
    EXPECT_TRUE(waits.empty());

    // None at first, then one: the message, then true on the next test.
    int tests = 0;
    shell::setMediumProbe([&tests]() -> std::optional<fs::path> {
        // The first test counts to 1 and finds nothing, the second counts to 2 and finds the
        // medium; a count of exactly 2 shows that testing stops there.
        return ++tests > 1 ? std::optional<fs::path>("/media/usb") : std::nullopt;
    });
    EXPECT_TRUE(shell::waitDisk("A"));
    EXPECT_EQ(tests, 2);
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits.front(), "软盘驱动器中无软盘，按 F11 键取消");

    // None at all: F11 ends the wait with false.
    shell::setMediumProbe([] { return std::optional<fs::path>(); });
    // waitDisk does not return until the wait ends, so the key has to come from a timer that fires
    // while it is waiting.
    QTimer::singleShot(50, [this] {
        QKeyEvent f11(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
        QCoreApplication::sendEvent(main.get(), &f11);
    });
    EXPECT_FALSE(shell::waitDisk("A"));
    EXPECT_TRUE(progs::has("waitdisk"));
}

}  // namespace
