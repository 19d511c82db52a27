// Start-up, second start, cover, exit window, help.
#include "fixture.h"

#include "shell/dialogs.h"
#include "shell/menu.h"
#include "support/waits.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <filesystem>
#include <map>
#include <vector>

namespace {

using namespace qv;
namespace fs = std::filesystem;

struct FileState {
    fs::file_time_type mtime;
    std::string bytes;
    bool operator==(const FileState&) const = default;
};

std::map<std::string, FileState> snapshot(const fs::path& root)
{
    std::map<std::string, FileState> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        out[fs::relative(e.path(), root).string()] =
            e.is_regular_file() ? FileState{e.last_write_time(), test::readFile(e.path())} : FileState{};
    return out;
}

TEST(StartUp, EmptyRootGetsTreeControlTablesAndCover)
{
    test::TempDir root;
    ui::setMessageHandler([](const ui::Message&) { return ui::Answer::Ok; });
    shell::prepare(root.path(), false);
    for (const char* dir : {"data", "local", "temp", "reports", "graphics", "help", "接收", "上报", "xls", "上年数据"})
        EXPECT_TRUE(fs::is_directory(root / dir)) << dir;
    for (const char* table : {"flag1", "xxflag1", "xxflag2", "xxdm1", "year1", "sysset", "provsele"})
        EXPECT_TRUE(engine::Table::exists(root / "local" / table)) << table;
    EXPECT_TRUE(engine::Table::exists(root / "data" / "gjj11"));
    EXPECT_TRUE(fs::exists(root / "help" / "index.html"));
    EXPECT_TRUE(model::globals().j1);
    EXPECT_EQ(model::globals().recj, "全  部");

    shell::MainWindow* mw = shell::startWindows();
    EXPECT_EQ(mw->windowTitle(), QStringLiteral("全国Quenvar系统"));
    EXPECT_TRUE(mw->isVisible());
    EXPECT_EQ(mw->runPicture(), "aaaa.gif");
    EXPECT_FALSE(mw->menuBar()->isVisible());
    EXPECT_NE(windows::find("tovktjst"), nullptr);
    // The main window refuses to close.
    mw->close();
    EXPECT_TRUE(mw->isVisible());
    shell::closeAllDialogs();
    delete mw;
    ui::setMessageHandler({});
}

TEST(StartUp, SecondStartChangesNothing)
{
    test::TempDir root;
    shell::prepare(root.path(), false);
    // What the user chose last time stays.
    shell::setControl("flag1", {{"level1", "3"}, {"dist1", "11"}});
    const auto before = snapshot(root.path());
    shell::prepare(root.path(), false);
    EXPECT_EQ(snapshot(root.path()), before);
    EXPECT_EQ(shell::controlText("flag1", "level1"), "3");
    EXPECT_TRUE(model::globals().j1);
}

TEST(StartUp, EveryPictureAndIconIsInstalledAndReadable)
{
    test::TempDir root;
    shell::prepare(root.path(), false);
    for (const char* name : {"aaaa.gif", "bbbb.gif", "cccc.gif", "kkkk.gif", "jbqk.gif", "wzx.gif", "gggg.gif",
                             "dddd.gif", "cover.gif", "Harnel标.gif", "a1.gif", "a2.gif", "确定.gif", "返回.gif",
                             "return1.gif", "explore.gif"})
        EXPECT_FALSE(shell::picture(name).isNull()) << name;
    for (const char* name : {"graph07.ico", "aa2.ico", "calc2.ico"})
        EXPECT_FALSE(shell::icon(name).pixmap(32, 32).isNull()) << name;
    // The picture decodes to what was drawn, not to a blank image.
    const QImage bg = shell::picture("aaaa.gif").toImage();
    EXPECT_NE(bg.pixel(5, 5), bg.pixel(5, bg.height() - 5));
}

class CoverTest : public test::ShellTest {
protected:
    // Presses 确定[Y] on the exit window from inside the event loop and returns
    // the loop's exit code (1 when nothing ended it within the guard).
    static int confirmExit(shell::Dialog* exitWin)
    {
        QTimer::singleShot(0, [exitWin] { exitWin->pressKey(QKeySequence(Qt::ALT | Qt::Key_Y)); });
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        safety.start(qv::test::kWaitGuardMs);
        const int code = QCoreApplication::exec();
        safety.stop();
        return code;
    }
};

TEST_F(CoverTest, LeaveOpensExitOverCoverAndGiveUpReturnsToIt)
{
    QWidget* cover = open("tovktjst");
    QTest::mouseClick(child<QPushButton>(cover, "a2.gif"), Qt::LeftButton);
    auto* exitWin = qobject_cast<shell::Dialog*>(windows::find("exit"));
    ASSERT_NE(exitWin, nullptr);
    EXPECT_TRUE(cover->isVisible());
    // The exit window is modeless: the cover's enter button still works.
    ASSERT_TRUE(exitWin->pressKey(QKeySequence(Qt::ALT | Qt::Key_N)));
    EXPECT_EQ(windows::find("exit"), nullptr);
    EXPECT_TRUE(cover->isVisible());
    QTest::mouseClick(child<QPushButton>(cover, "a1.gif"), Qt::LeftButton);
    EXPECT_NE(windows::find("provsele"), nullptr);
    EXPECT_EQ(windows::find("tovktjst"), nullptr);
}

TEST_F(CoverTest, ConfirmingExitPutsDefaultCaptionBack)
{
    main->show();
    QWidget* cover = open("tovktjst");
    QTest::mouseClick(child<QPushButton>(cover, "a2.gif"), Qt::LeftButton);
    auto* exitWin = qobject_cast<shell::Dialog*>(windows::find("exit"));
    ASSERT_NE(exitWin, nullptr);
    // 确定[Y] ends the event loop of the run.
    EXPECT_EQ(confirmExit(exitWin), 0);
    EXPECT_EQ(windows::find("exit"), nullptr);
    EXPECT_EQ(windows::find("tovktjst"), nullptr);
    EXPECT_NE(main->windowTitle(), QStringLiteral("全国Quenvar系统"));
    EXPECT_FALSE(main->isVisible());
}

TEST_F(CoverTest, ExitWindowIsModelessOverTheCover)
{
    main->show();
    QWidget* cover = open("tovktjst");
    QTest::mouseClick(child<QPushButton>(cover, "a2.gif"), Qt::LeftButton);
    auto* exitWin = qobject_cast<shell::Dialog*>(windows::find("exit"));
    ASSERT_NE(exitWin, nullptr);
    QTest::mouseClick(child<QPushButton>(cover, "a1.gif"), Qt::LeftButton);
    EXPECT_NE(windows::find("provsele"), nullptr);
    EXPECT_EQ(windows::find("exit"), exitWin);
    EXPECT_EQ(confirmExit(exitWin), 0);
    EXPECT_FALSE(main->isVisible());
}

// Nothing empty is shown: the picture behind the cover and the level window
// holds no white box the size of a notice (60 by 20 pixels), which a person
// takes for a window without its text.
TEST_F(CoverTest, TheIdlePictureShowsNoEmptyBox)
{
    for (const char* name : {"aaaa.gif"}) {
        SCOPED_TRACE(name);
        const QImage image = shell::picture(name).toImage();
        ASSERT_FALSE(image.isNull());
        const int w = image.width(), h = image.height();
        // white[y][x]: white pixels in the rectangle (0,0)..(x,y).
        std::vector<std::vector<int>> white(static_cast<std::size_t>(h + 1), std::vector<int>(static_cast<std::size_t>(w + 1)));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QColor c = image.pixelColor(x, y);
                const int one = c.red() > 240 && c.green() > 240 && c.blue() > 240 ? 1 : 0;
                white[y + 1][x + 1] = one + white[y][x + 1] + white[y + 1][x] - white[y][x];
            }
        constexpr int bw = 60, bh = 20;
        bool box = false;
        for (int y = bh; y <= h && !box; ++y)
            for (int x = bw; x <= w && !box; ++x)
                box = white[y][x] - white[y - bh][x] - white[y][x - bw] + white[y - bh][x - bw] == bw * bh;
        EXPECT_FALSE(box);
    }
}

// The exit window is wide enough for its caption to show whole.
TEST_F(CoverTest, TheExitWindowShowsItsCaptionWhole)
{
    QWidget* exitWin = open("exit");
    ASSERT_NE(exitWin, nullptr);
    activate(exitWin);
    QFont bold = exitWin->font();
    bold.setBold(true);
    EXPECT_GE(exitWin->width(), QFontMetrics(bold).horizontalAdvance(exitWin->windowTitle()) + 100);
}

TEST_F(CoverTest, HelpIsTheCompiledFileWhenPresentElseThePage)
{
    std::vector<std::string> opened;
    auto old = shell::setUrlOpener([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    EXPECT_EQ(shell::helpFile(), root / "help" / "index.html");
    test::writeFile(root / "help" / "hq.chm", "x");
    EXPECT_EQ(shell::helpFile(), root / "help" / "hq.chm");
    shell::openHelp();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("hq.chm"), std::string::npos);
    shell::setUrlOpener(old);
}

}  // namespace

namespace {

using namespace qv;

// Collects the texts the message seam shows; every box takes its default answer.
void collectMessages(std::vector<std::string>& into)
{
    ui::setMessageHandler([&into](const ui::Message& m) {
        into.push_back(m.text);
        return m.defaultAnswer;
    });
}

// On a root in use the start says what it found: what stopped saves left,
// then each table it had to make afresh.
TEST(Run, OnARootInUseTheStartNamesEachTableItMadeAfresh)
{
    test::TempDir root;
    std::vector<std::string> messages;
    collectMessages(messages);
    ASSERT_TRUE(shell::startOn(root.path()));
    EXPECT_EQ(messages, std::vector<std::string>{});  // a fresh root: no word
    for (const char* table : {"data/gjj212.dbf", "data/gjz314.dbf", "local/bhgjj.dbf"})
        fs::remove(root / table);
    test::writeFile(root / "data" / ".gjj91.dbf.new", "保存中断留下的");
    ASSERT_TRUE(shell::startOn(root.path()));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "启动时整理表文件夹：\n文件 " + (root / "data" / ".gjj91.dbf.new").string() +
                               " 像是本系统较早的版本保存表 gjj91 时中断留下的新表文件，表 gjj91 仍是那次保存前的样子，"
                               "未作处理；可以删除它");
    EXPECT_EQ(messages[1],
              "启动时下列基层报表的表文件不存在，已新建为空表；在重新录入、接收或装入数据以前，这些表中没有数据，"
              "读这些表的校验、过录等程序都按空表处理，数据汇总按空表生成综表并在汇总报告中注明：\n" +
                  (root / "data" / "gjj212.dbf").string() + "\n\n启动时下列表文件不存在，已新建为空表：\n" +
                  (root / "data" / "gjz314.dbf").string() + "\n\n启动时下列表文件不存在，已按随程序提供的内容重新建立：\n" +
                  (root / "local" / "bhgjj.dbf").string());
    ui::setMessageHandler({});
}

// The box that names the tables a start made afresh, the first window of
// the run (CTest runs this test again in a process of its own, nothing
// shown before it): Tab goes from its button to its list and back, and
// each shows a frame when it has the keyboard.
TEST(Run, TheStartsBoxShowsAFrameRoundTheControlWithTheKeyboard)
{
    test::TempDir root;
    ui::setMessageHandler([](const ui::Message& m) { return m.defaultAnswer; });
    ASSERT_TRUE(shell::startOn(root.path()));
    int removed = 0;
    for (const auto& e : fs::directory_iterator(root / "data"))
        if (e.path().filename().string().starts_with("gjz") && e.path().extension() == ".dbf" && removed < 80) {
            fs::remove(e.path());
            ++removed;
        }
    ASSERT_EQ(removed, 80);
    shell::installMessageHandlers();
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        seen = true;
        ASSERT_TRUE(QTest::qWaitForWindowActive(box, qv::test::kWaitGuardMs));
        test::ShellTest::flush();
        auto* list = box->findChild<QScrollArea*>(QStringLiteral("messageText"));
        auto* ok = box->findChild<QPushButton*>();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), ok);
        const QImage okFocused = ok->grab().toImage();
        const QImage listUnfocused = list->grab().toImage();
        test::ShellTest::pressHere(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), list);
        EXPECT_GE(test::ShellTest::strongChanges(listUnfocused, list->grab().toImage()), list->width() + list->height());
        const QImage okUnfocused = ok->grab().toImage();
        EXPECT_GE(test::ShellTest::strongChanges(okUnfocused, okFocused), ok->width() + ok->height());
        // The page keys scroll the list that has the keyboard.
        QScrollBar* bar = list->verticalScrollBar();
        test::ShellTest::pressHere(Qt::Key_PageDown);
        EXPECT_GT(bar->value(), 0);
        test::ShellTest::pressHere(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), ok);
        EXPECT_GE(test::ShellTest::strongChanges(okUnfocused, ok->grab().toImage()), ok->width() + ok->height());
        test::ShellTest::pressHere(Qt::Key_Return);
    });
    ASSERT_TRUE(shell::startOn(root.path()));
    EXPECT_TRUE(seen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Enter has not answered the box";
    ui::setMessageHandler({});
    ui::setWaitHandler({});
}

// A folder where a shipped table belongs: the window program's start names
// it in a box and goes on to its windows, the folder left as it is and
// nothing left in temp.
TEST(Run, TheStartNamesAFolderWhereATableBelongsAndGoesOn)
{
    test::TempDir root;
    std::vector<std::string> messages;
    collectMessages(messages);
    ASSERT_TRUE(shell::startOn(root.path()));
    fs::remove(root / "data/gjz134.dbf");
    fs::create_directory(root / "data/gjz134.dbf");
    ASSERT_TRUE(shell::startOn(root.path()));
    EXPECT_EQ(messages, std::vector<std::string>{"启动时下列表文件的位置上是文件夹，这些表未能建立，文件夹未作改动；"
                                                 "将这些文件夹移走或改名后再启动，即可建立这些表：\n" +
                                                 (root / "data/gjz134.dbf").string()});
    EXPECT_TRUE(fs::is_directory(root / "data/gjz134.dbf"));
    EXPECT_TRUE(fs::is_empty(root / "temp"));
    shell::MainWindow* mw = shell::startWindows();
    EXPECT_TRUE(mw->isVisible());
    shell::closeAllDialogs();
    delete mw;
    ui::setMessageHandler({});
}

TEST(Run, CoverLeadsToTheLevelWindowWhoseConfirmationInstallsTheMenu)
{
    test::TempDir root;
    std::vector<std::string> messages;
    collectMessages(messages);
    shell::prepare(root.path(), false);
    shell::registerMenu();
    shell::MainWindow* mw = shell::startWindows();
    QWidget* cover = windows::find("tovktjst");
    ASSERT_NE(cover, nullptr);
    QTest::mouseClick(cover->findChild<QPushButton*>(QStringLiteral("a1.gif")), Qt::LeftButton);
    QWidget* level = windows::find("provsele");
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(model::globals().j1);
    // National level as installed; the whole country chosen.
    auto* dist = level->findChild<QComboBox*>(QStringLiteral("dist"));
    ASSERT_NE(dist, nullptr);
    dist->setCurrentIndex(dist->findText(QStringLiteral("00全国")));
    QTest::mouseClick(level->findChild<QPushButton*>(QStringLiteral("confirm")), Qt::LeftButton);
    EXPECT_EQ(messages, std::vector<std::string>{});
    EXPECT_EQ(windows::find("provsele"), nullptr);
    EXPECT_FALSE(model::globals().j1);
    EXPECT_TRUE(mw->menuInstalled());
    EXPECT_TRUE(mw->menuBar()->isVisible());
    const auto pads = mw->menuBar()->actions();
    EXPECT_EQ(pads.size(), 11);
    for (QAction* a : pads)
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    EXPECT_EQ(shell::controlText("flag1", "level1"), "1");
    EXPECT_EQ(shell::controlText("flag1", "dist1"), "00");
    shell::closeAllDialogs();
    delete mw;
    shell::MainWindow::setMenuInstaller({});
    ui::setMessageHandler({});
}

}  // namespace

namespace {

using namespace qv;

TEST(Run, F1OpensTheHelpPageOverAnyWindow)
{
    test::TempDir root;
    shell::prepare(root.path(), false);
    std::vector<std::string> opened;
    auto old = shell::setUrlOpener([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    shell::MainWindow* mw = shell::startWindows();
    QWidget* cover = windows::find("tovktjst");
    ASSERT_NE(cover, nullptr);
    cover->activateWindow();
    QTest::keyClick(cover, Qt::Key_F1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(QUrl(QString::fromStdString(opened[0])).toLocalFile().toStdString(),
              (root / "help" / "index.html").string());
    shell::closeAllDialogs();
    delete mw;
    shell::setUrlOpener(old);
}

}  // namespace

namespace {

using namespace qv;

// The window as the desktop shows it: the platform's title of the window.
QString shownTitle(QWidget* w)
{
    return w->windowHandle() ? w->windowHandle()->title() : QString();
}

// Whatever the window manager does, the main window covers the screen's
// free area and the windows come up centred on it, under the caption
// their windows have: none at all for the cover and the level window.
TEST(Run, TheMainWindowFillsTheScreenAndTheWindowsCentreOnIt)
{
    test::TempDir root;
    ui::setMessageHandler([](const ui::Message& m) { return m.defaultAnswer; });
    shell::prepare(root.path(), false);
    shell::MainWindow* mw = shell::startWindows();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(mw->geometry().size(), screen.size());
    EXPECT_LE((mw->geometry().topLeft() - screen.topLeft()).manhattanLength(), 4);
    QWidget* cover = windows::find("tovktjst");
    ASSERT_NE(cover, nullptr);
    test::ShellTest::activate(cover);
    EXPECT_LE((cover->frameGeometry().center() - mw->frameGeometry().center()).manhattanLength(), 4);
    EXPECT_EQ(shownTitle(cover), QStringLiteral(" "));
    QTest::mouseClick(cover->findChild<QPushButton*>(QStringLiteral("a1.gif")), Qt::LeftButton);
    QWidget* level = windows::find("provsele");
    ASSERT_NE(level, nullptr);
    test::ShellTest::activate(level);
    EXPECT_LE((level->frameGeometry().center() - mw->frameGeometry().center()).manhattanLength(), 4);
    EXPECT_EQ(level->windowTitle(), QString());
    EXPECT_EQ(shownTitle(level), QStringLiteral(" "));
    EXPECT_NE(shownTitle(level), QCoreApplication::applicationName());
    shell::closeAllDialogs();
    delete mw;
    ui::setMessageHandler({});
}

// Where the desktop's opener starts but finds no program for the page, F1
// says so then, and where the page is.
TEST(Run, HelpTheDesktopCannotOpenSaysWhereThePageIs)
{
    test::TempDir root;
    std::vector<std::string> messages;
    collectMessages(messages);
    shell::prepare(root.path(), false);
    // The desktop's opener of this test: it finds no program, as xdg-open
    // says with its exit code.
    test::writeFile(root / "bin" / "xdg-open", "#!/bin/sh\nexit 3\n");
    fs::permissions(root / "bin" / "xdg-open", fs::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray((root / "bin").string().c_str()) + ":" + path);
    auto old = shell::setUrlOpener({});
    shell::MainWindow* mw = shell::startWindows();
    QWidget* cover = windows::find("tovktjst");
    test::ShellTest::activate(cover);
    QTest::keyClick(cover, Qt::Key_F1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.empty(); }, qv::test::kWaitGuardMs));
    qputenv("PATH", path);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "无法打开文件 index.html：系统中没有打开这类文件的程序。\n文件位置：" +
                               (root / "help").string());
    shell::closeAllDialogs();
    delete mw;
    shell::setUrlOpener(old);
    ui::setMessageHandler({});
}

// F1 and the menu's 系统帮助 on a system without a browser say so.
TEST(Run, HelpWithoutABrowserSaysSo)
{
    test::TempDir root;
    std::vector<std::string> messages;
    collectMessages(messages);
    shell::prepare(root.path(), false);
    shell::registerMenu();
    shell::MainWindow::setMenuInstaller([](shell::MainWindow& w) { shell::installMenu(*w.menuBar()); });
    auto old = shell::setUrlOpener([](const std::string&) { return false; });
    shell::MainWindow* mw = shell::startWindows();
    QWidget* cover = windows::find("tovktjst");
    test::ShellTest::activate(cover);
    QTest::keyClick(cover, Qt::Key_F1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "系统中没有设置打开帮助文件的浏览器，无法显示帮助。\n帮助文件：" +
                               (root / "help" / "index.html").string());

    QTest::mouseClick(cover->findChild<QPushButton*>(QStringLiteral("a1.gif")), Qt::LeftButton);
    QWidget* level = windows::find("provsele");
    ASSERT_NE(level, nullptr);
    QTest::mouseClick(level->findChild<QPushButton*>(QStringLiteral("confirm")), Qt::LeftButton);
    ASSERT_TRUE(mw->menuInstalled());
    test::ShellTest::activate(mw);
    QAction* help = nullptr;
    for (QAction* a : mw->menuBar()->actions())
        if (a->text().startsWith(QStringLiteral("系统帮助")))
            help = a;
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isEnabled());
    QTest::keyClick(mw, Qt::Key_I, Qt::AltModifier);  // the pad's hot key
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], messages[0]);
    shell::closeAllDialogs();
    delete mw;
    shell::setUrlOpener(old);
    shell::MainWindow::setMenuInstaller({});
    ui::setMessageHandler({});
}

// Qt's own dialogs and the preview's tools speak Chinese once the run has
// loaded Qt's translations.
TEST(StartUp, QtsOwnDialogsSpeakChinese)
{
    shell::installTranslations();
    const QRegularExpression english(QStringLiteral("[A-Za-z]{3,}"));
    QPrinter printer;
    QPrintPreviewDialog preview(&printer);
    int tools = 0;
    for (QAction* a : preview.findChildren<QAction*>()) {
        if (a->isSeparator() || a->toolTip().isEmpty())
            continue;
        ++tools;
        EXPECT_FALSE(english.match(a->toolTip()).hasMatch()) << a->toolTip().toStdString();
    }
    EXPECT_GE(tools, 10);
    QFileDialog folder(nullptr, QString(), QDir::tempPath());
    folder.setOption(QFileDialog::DontUseNativeDialog);
    folder.setFileMode(QFileDialog::Directory);
    for (QAbstractButton* b : folder.findChildren<QPushButton*>())
        if (!b->text().isEmpty())
            EXPECT_FALSE(english.match(b->text()).hasMatch()) << b->text().toStdString();
    EXPECT_FALSE(english.match(folder.windowTitle()).hasMatch()) << folder.windowTitle().toStdString();
    for (QLabel* l : folder.findChildren<QLabel*>())
        if (!l->text().isEmpty())
            EXPECT_FALSE(english.match(l->text()).hasMatch()) << l->text().toStdString();
    QPrintDialog print(&printer);
    EXPECT_FALSE(english.match(print.windowTitle()).hasMatch()) << print.windowTitle().toStdString();
}

}  // namespace
