// The exchange and data-management windows as a person uses them: the
// folder typed, tables picked with the mouse, the buttons' hot keys; and the
// menu commands of data management, each reaching a window that is built.
#include "fixture.h"
#include "support/filelimit.h"

#include "shell/dialogs.h"
#include "shell/menu_table.h"
#include "shell/msgwin.h"
#include "shell/patterns.h"
#include "shell/multiselect.h"
#include "shell/widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <deque>
#include <optional>

namespace qv::test {
namespace {

// Drives the windows through typed text, hot keys and mouse clicks, then checks the tables, the
// exchange files, the texts shown and the windows left open. The setup gives two schools of
// different provinces rows in three tables and lets a directory stand for the removable medium. A
// test sets the level before it opens a window, since label and rows depend on it, then types a
// folder and presses the key that starts the work. The lock j1 is followed throughout: it is held
// while a window or its report is open and is released when the last one closes.
class WindowsTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        // The reports of a receive are windows too; the tests find them by name, which needs them
        // registered first.
        shell::registerMessageWindows();
        folder = root / "ex";
        fs::create_directories(folder);
        for (const School& s : {a, b}) {
            addSchool(s);
            for (const char* t : {"gjj211", "gjj231", "gjj91"})
                addRows(t, s, 1);
        }
        medium = root / "usb";
        fs::create_directories(medium);
        // The probe captures this fixture, so the one it replaces is kept and put back when the
        // test ends.
        oldProbe = shell::setMediumProbe([this] { return std::optional<fs::path>(medium); });
    }

    void TearDown() override
    {
        // Put back before the base class tears down, so that no later test calls into a fixture
        // that is gone.
        shell::setMediumProbe(oldProbe);
        ExchangeTest::TearDown();
    }

    // Opens a window as its menu command does (the lock set), shown and active.
    QWidget* start(const std::string& name, const progs::Args& args = {})
    {
        model::globals().setLock(true);
        QWidget* w = windows::open(name, args);
        w->activateWindow();
        flush();
        return w;
    }

    // Types at the cursor and does not clear the box; a caller that types a second path has to
    // clear it first, or the two would run together.
    static void typeFolder(QWidget* w, const std::string& text)
    {
        auto* box = w->findChild<QLineEdit*>(QStringLiteral("folder"));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        QTest::keyClicks(box, QString::fromStdString(text));
    }

    // The exchange file gjj11.dbf of the folder with one school.
    void codeFile(const School& s) const
    {
        engine::Table t = engine::Table::create(folder / "gjj11", model::layout("gjj11").fields);
        engine::Record r = t.appendBlank();
        r.setText("xxdm", s.code);
        r.setText("xxmc", s.name);
        r.setText("provcode", s.prov);
        t.save();
    }

    School a{"10001", "甲大学", "11"};
    School b{"10002", "乙大学", "12"};
    fs::path folder;
    fs::path medium;
    shell::MediumProbe oldProbe;
};

// Walks the real menu table instead of a list of its own, so a command whose window is not built
// fails under its menu path.
TEST_F(WindowsTest, EveryDataManagementCommandReachesABuiltWindow)
{
    int reached = 0;
    for (const shell::CommandRef& c : shell::allCommands()) {
        // Commands outside the five popups, and entries with no second level, are passed over.
        if (c.path.size() < 2 || c.path[0] != "数据管理")
            continue;
        static const std::set<std::string> popups = {"数据清空", "数据删除", "数据上报", "数据接收", "数据查看"};
        if (!popups.count(c.path[1]))
            continue;
        SCOPED_TRACE(shell::joinPath(c.path));
        EXPECT_TRUE(windows::has(c.command->window)) << c.command->window;
        if (!c.command->otherWindow.empty())
            EXPECT_TRUE(windows::has(c.command->otherWindow)) << c.command->otherWindow;
        ++reached;
    }
    // The parts add up to 95. The sum is fixed so that a command that drops out of the menu is
    // noticed, and not just skipped by the loop.
    EXPECT_EQ(reached, 4 + 8 + (3 + 32 + 2) + (1 + 32 + 2 + 4) + 7);
}

TEST_F(WindowsTest, ThePreSendCheckHandsOverToTheSendWindow)
{
    // Start unlocked, so that the lock found at the end was set on the way through the command and
    // its windows.
    model::globals().setLock(false);
    // Yes to each question lets the check run before the send, which brings up its report first.
    ui::setMessageHandler([this](const ui::Message& m) {
        messages.push_back(m.text);
        return m.buttons == ui::Buttons::Ok ? ui::Answer::Ok : ui::Answer::Yes;
    });
    shell::runCommand("数据管理 > 数据上报 > 全部基表数据上报");
    flush();
    EXPECT_EQ(messages.front(), "上报前是否进行数据校验?");
    QWidget* report = windows::find("sderrgjj");
    ASSERT_NE(report, nullptr);
    report->activateWindow();
    // The report closes and the send window opens in one step, and the lock stays held across the
    // change.
    alt(report, Qt::Key_S);
    EXPECT_FALSE(isOpen("sderrgjj"));
    EXPECT_TRUE(isOpen("sendgjj"));
    EXPECT_TRUE(model::globals().j1);
}

TEST_F(WindowsTest, TheSendWindowTestsTheFolderAndWritesTheSchoolsTables)
{
    setLevel("3", "11", "北京", "10001");
    QWidget* w = start("sendgjj");
    EXPECT_EQ(child<QLabel>(w, "label")->text().toStdString(), "学校级上报：上报10001的全部基表");
    EXPECT_EQ(w->windowTitle().toStdString(), "数据上报");
    // The folder box is still empty. The two flag warnings come first and the request for a folder
    // last, so the order of the three texts is checked as well.
    alt(w, Qt::Key_Y);
    EXPECT_EQ(messages, (std::vector<std::string>{"未进行全部数据校验，建议先校验！", "未进行与上年数据核查，建议先核查！",
                                                  "请按《浏览》按钮，选择数据存放路径！"}));
    // A folder that does not exist is refused but leaves the window open and the lock held, so the
    // user can correct the path.
    typeFolder(w, (root / "nowhere").string());
    alt(w, Qt::Key_Y);
    EXPECT_EQ(messages.back(), "目录不存在,请重新选择数据存放路径！");
    EXPECT_TRUE(isOpen("sendgjj"));
    EXPECT_TRUE(model::globals().j1);

    auto* box = w->findChild<QLineEdit*>(QStringLiteral("folder"));
    box->clear();
    typeFolder(w, folder.string());
    alt(w, Qt::Key_Y);
    EXPECT_FALSE(isOpen("sendgjj"));
    EXPECT_FALSE(model::globals().j1);
    // School 10002 has rows in the same tables, so a single code shows that the level filter
    // reached the files.
    EXPECT_EQ(codes("gjj231", folder), std::set<std::string>{"10001"});
    EXPECT_EQ(codes("gjj11", folder), std::set<std::string>{"10001"});
    EXPECT_EQ(waits.back(), "上报完成！");
}

// 全部基表数据上报 into a folder holding an earlier send, stopped by a base
// table cut short or by a limit on file sizes: answered 全部覆盖 or file by
// file, the folder holds the earlier send whole, and the box names the
// table and says that nothing was sent; the keyboard goes back to the main
// window.
TEST_F(WindowsTest, ASendThatStopsLeavesTheEarlierSendWhole)
{
    setLevel("1", "00", "全国");
    addRows("gjj231", a, 200);  // the largest exchange file
    QWidget* w = start("sendgjj");
    typeFolder(w, folder.string());
    // The first send goes into an empty folder and makes the files that the later, stopped sends
    // must leave as they are.
    alt(w, Qt::Key_Y);
    ASSERT_FALSE(isOpen("sendgjj"));
    const EarlierSend earlier = earlierSend(folder);
    const fs::path& source = earlier.source;
    const fs::path target = folder / "gjj231.dbf";
    struct Stop {
        const char* what;
        bool cut;
        std::string said;
    };
    const std::vector<Stop> stops = {
        {"gjj231 cut short", true,
         "文件 " + source.string() + " 不是有效的表文件：文件被截断（记录数与文件长度不符），表 gjj231 未上报；" +
             "请从备份恢复该文件，或重新接收该表"},
        {"a limit on file sizes", false,
         "上报文件 " + target.string() + " 写入失败：无法写入文件 " + target.string() + "（文件太大）"},
    };
    // the two warnings of the check flags, the overwrite question, each file
    std::deque<ui::Answer> eachFile(2 + 33, ui::Answer::Yes);
    eachFile[0] = eachFile[1] = ui::Answer::Ok;
    eachFile[2] = ui::Answer::No;
    for (const Stop& stop : stops) {
        // Both pairs must have the same type for the list to be formed, hence the deque spelled
        // out in the first.
        for (const auto& [what, answered] : {std::pair{"全部覆盖", std::deque<ui::Answer>{ui::Answer::Ok, ui::Answer::Ok, ui::Answer::Yes}},
                                             std::pair{"file by file", eachFile}}) {
            SCOPED_TRACE(std::string(stop.what) + ", " + what);
            if (stop.cut)
                fs::resize_file(source, earlier.sound.size() - 100);
            messages.clear();
            // A send closes its window even when it stops, so each round opens a new one and types
            // the folder again.
            w = start("sendgjj");
            typeFolder(w, folder.string());
            answers = answered;
            asked.clear();
            {
                // The limit ends with this block, before the source is written back below; under
                // it that write could fail too.
                std::optional<FileSizeLimit> limit;
                if (!stop.cut)
                    limit.emplace(earlier.below);
                alt(w, Qt::Key_Y);
            }
            test::writeFile(source, earlier.sound);
            EXPECT_EQ(entries(folder), earlier.files);
            EXPECT_FALSE(isOpen("sendgjj"));
            EXPECT_FALSE(model::globals().j1);
            ASSERT_FALSE(messages.empty());
            EXPECT_EQ(messages.back(), stop.said + "\n本次没有上报任何表，目录中原有的上报文件保持原样。");
            // answered file by file, the questions end at the table that stopped it (gjj11 .. gjj231)
            const auto eachAsked = std::count_if(asked.begin(), asked.end(), [](const ui::Message& m) {
                return m.text.ends_with(" 已存在，是否覆盖？");
            });
            // gjj231 is the eighth file of the walk, so eight questions are asked and the files
            // after it are never reached. Comparing with a std::string compares the text and not
            // two pointers.
            EXPECT_EQ(eachAsked, what == std::string("file by file") ? 8 : 0);
            EXPECT_EQ(shell::keyboardOwner(), main.get()) << "the keyboard does not go back to the main window";
        }
    }
}

// A path on A: is led to the directory the probe gives, so the files are looked for there.
TEST_F(WindowsTest, TheChosenTablesAreSentToTheRemovableMedium)
{
    setLevel("1", "00", "全国");
    QWidget* w = start("sendtabn1");
    EXPECT_EQ(child<QLabel>(w, "label")->text().toStdString(), "国家级上报：上报选定基表");
    typeFolder(w, "A:\\");
    // Nothing is picked yet: the window asks for tables and stays open with its folder typed.
    alt(w, Qt::Key_Y);
    EXPECT_EQ(messages.back(), "请选择要上报的表！");
    pick(w, {"gjj91", "gjj231"});
    EXPECT_EQ(child<QLineEdit>(w, "Text1")->text(), QStringLiteral("2"));
    EXPECT_EQ(child<QListWidget>(w, "List2")->count(), 2);
    // Picking works as a switch. The count falls from 2 to 1 and gjj91 is not written.
    pick(w, {"gjj91"});  // picked again: no longer chosen
    EXPECT_EQ(child<QLineEdit>(w, "Text1")->text(), QStringLiteral("1"));
    alt(w, Qt::Key_Y);
    EXPECT_FALSE(isOpen("sendtabn1"));
    EXPECT_TRUE(fs::exists(medium / "gjj231.dbf"));
    EXPECT_FALSE(fs::exists(medium / "gjj91.dbf"));
    EXPECT_EQ(codes("gjj231", medium), (std::set<std::string>{"10001", "10002"}));
}

// The room a send to the removable medium needs counts nothing for a table
// it cannot read: the send itself stops at it, names it and writes nothing.
TEST_F(WindowsTest, ASendToTheRemovableMediumStopsAtATableItCannotRead)
{
    setLevel("2", "11", "北京");  // the room is measured on copies of the province's rows
    const fs::path source = engine::dataDir() / "gjj231.dbf";
    // Ten bytes fewer than the record count calls for make the table unreadable, while its header
    // stays whole.
    fs::resize_file(source, fs::file_size(source) - 10);
    QWidget* w = start("sendtabn1");
    typeFolder(w, "A:\\");
    // gjj211 is sound and comes first, yet the medium stays empty: one table that cannot be read
    // holds back the others.
    pick(w, {"gjj211", "gjj231"});
    alt(w, Qt::Key_Y);
    EXPECT_FALSE(isOpen("sendtabn1"));
    EXPECT_FALSE(model::globals().j1);
    EXPECT_TRUE(fs::is_empty(medium));
    EXPECT_EQ(messages.back(), "文件 " + source.string() +
                                   " 不是有效的表文件：文件被截断（记录数与文件长度不符），表 gjj231 未上报；" +
                                   "请从备份恢复该文件，或重新接收该表\n本次没有上报任何表，目录中原有的上报文件保持原样。");
}

// Sends one table and receives it again through the two windows that are given a table code and
// its title as arguments.
TEST_F(WindowsTest, TheOneTableSendAndReceiveWindowsTakeTheirTable)
{
    setLevel("2", "11", "北京");
    QWidget* w = start("sendtabn", {std::string("gjj231"), std::string("高基231")});
    EXPECT_EQ(child<QLabel>(w, "label")->text().toStdString(), "省级上报：上报11北京的全部基表");
    typeFolder(w, folder.string());
    alt(w, Qt::Key_Y);
    // Province 11 has school 10001 alone here, because the second school of this fixture lies in
    // 12.
    EXPECT_EQ(codes("gjj231", folder), std::set<std::string>{"10001"});
    EXPECT_FALSE(fs::exists(folder / "gjj211.dbf"));

    w = start("recetabn", {std::string("gjj231"), std::string("高基231")});
    EXPECT_EQ(w->windowTitle().toStdString(), "高基231(gjj231)数据接收");
    EXPECT_EQ(child<QLabel>(w, "label")->text().toStdString(), "省级接收：接收11北京高基231(gjj231)");
    // Our own data directory is refused as a source, since the table would be received from
    // itself. The window stays open for another path.
    typeFolder(w, engine::dataDir().string());
    alt(w, Qt::Key_Y);
    EXPECT_EQ(messages.back(), "数据来源目录不能是本机的数据目录，请重新选择！");
    w->findChild<QLineEdit*>(QStringLiteral("folder"))->clear();
    typeFolder(w, folder.string());
    alt(w, Qt::Key_Y);
    EXPECT_FALSE(isOpen("recetabn"));
    auto* report = dynamic_cast<shell::MessageWindow*>(windows::find("xxerr4"));
    ASSERT_NE(report, nullptr);
    // The receive window has closed but its report holds the lock, which goes when the report is
    // closed with Alt+X.
    EXPECT_TRUE(model::globals().j1);
    const auto& lines = report->shownLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "已覆盖==>代码(10001)—>甲大学"), lines.end());
    QTest::keyClick(report, Qt::Key_X, Qt::AltModifier);
    flush();
    EXPECT_FALSE(model::globals().j1);
}

// Shows the two endings: a report of success in xxerr7 when rows were admitted, and the line that
// nothing was received in xxerr4 when none were.
TEST_F(WindowsTest, TheUnconditionalReceiveEndsInItsReportOrSaysNothingWasAdmitted)
{
    setLevel("1", "00", "全国");
    for (const std::string& t : exchange::choiceTables())
        copyTable(t, folder);
    QWidget* w = start("recewtj");
    EXPECT_EQ(child<QLabel>(w, "label")->text().toStdString(), "无条件接收全部基表");
    typeFolder(w, folder.string());
    alt(w, Qt::Key_Y);
    auto* report = dynamic_cast<shell::MessageWindow*>(windows::find("xxerr7"));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->shownLines().back(), std::string(45, ' ') + "***本次数据接收成功***");
    // The exchange files are copies of our tables, so the four rows of gjj231 are appended to
    // themselves and make 8.
    EXPECT_EQ(live("gjj231"), 8u);
    // The first report is closed so that the search for xxerr7 below can fail for the second
    // receive.
    shell::closeAllDialogs();
    flush();

    // At school level recwtjdf admits no rows, so the count stays at 8.
    setLevel("3", "11", "北京", "10001");
    w = start("recwtjdf");
    typeFolder(w, folder.string());
    alt(w, Qt::Key_Y);
    EXPECT_EQ(windows::find("xxerr7"), nullptr);
    auto* said = dynamic_cast<shell::MessageWindow*>(windows::find("xxerr4"));
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->shownLines().back(), "本次没有接收任何数据：数据来源目录的表中没有符合接收条件的记录。");
    EXPECT_EQ(live("gjj231"), 8u);
}

// School 10003 is unknown to our tables. Its rows can be taken because gjj11 is received first and
// makes it known.
TEST_F(WindowsTest, TheAllTablesReceiveRunsTheCodeMergeFirst)
{
    setLevel("1", "00", "全国");
    incoming(folder, "gjj231", {{"10003", "丙大学"}});
    codeFile({"10003", "丙大学"});
    QWidget* w = start("recej_n");
    EXPECT_EQ(child<QLabel>(w, "label")->text().toStdString(), "国家级接收：接收全部基表");
    typeFolder(w, folder.string());
    QTest::mouseClick(child<QPushButton>(w, "ok"), Qt::LeftButton);
    flush();
    auto* report = dynamic_cast<shell::MessageWindow*>(windows::find("xxerr4"));
    ASSERT_NE(report, nullptr);
    // The report opens with the part on gjj11, which shows the order of the two receives.
    EXPECT_EQ(report->shownLines().front(), std::string(30, ' ') + "[ 高基11--->gjj11 数据接收报告 ]");
    EXPECT_EQ(rowsOf("gjj231", "10003").size(), 3u);  // known through the code merge
    EXPECT_NE(std::find(waits.begin(), waits.end(), "正在进行数据接收，请稍候。。。"), waits.end());
}

TEST_F(WindowsTest, TheEarlierReceivesRunTheEarlierCodeReceiveFirst)
{
    // The two windows differ in what they do with a school already present: recej replaces its
    // rows, recejbfg keeps them. The code receive before them overwrites the name in both.
    struct Case {
        const char* window;
        const char* level;
        const char* label;
    };
    for (const Case& c : std::vector<Case>{{"recej", "1", "国家级接收：接收全部基表"},
                                           {"recejbfg", "2", "省级接收：接收11北京的全部基表"},
                                           {"recej", "3", "学校级接收：接收10001的全部基表"}}) {
        SCOPED_TRACE(std::string(c.window) + c.level);
        setLevel(c.level, "11", "北京", "10001");
        // The folder is cleared so that each case starts from the two files made for it.
        fs::remove_all(folder);
        // a under another name and with three rows: replaced by recej, kept by recejbfg
        incoming(folder, "gjj211", {{"10001", "甲大学(新)", "11"}});
        codeFile({"10001", "甲大学(新)"});
        QWidget* w = start(c.window);
        EXPECT_EQ(child<QLabel>(w, "label")->text().toStdString(), c.label);
        typeFolder(w, folder.string());
        alt(w, Qt::Key_Y);
        auto* report = dynamic_cast<shell::MessageWindow*>(windows::find("xxerr4"));
        ASSERT_NE(report, nullptr);
        const auto& lines = report->shownLines();
        ASSERT_GT(lines.size(), 3u);
        EXPECT_EQ(lines[0], std::string(30, ' ') + "[ 高基11--->gjj11 数据接收报告 ]");
        EXPECT_EQ(lines[2], std::string(33, ' ') + "其中科研机构单位数[         0]所");  // the earlier code receive
        EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.starts_with("已覆盖==>代码(10001)—>甲大学(新)"); }),
                  lines.end());
        EXPECT_EQ(model::openTable("gjj11").record(0).trimmed("xxmc"), "甲大学(新)");
        const bool replaced = std::string(c.window) == "recej";
        // The incoming file has three rows and ours two, so the count alone tells which set is
        // there.
        EXPECT_EQ(rowsOf("gjj211", "10001").size(), replaced ? 3u : 2u);
        EXPECT_TRUE(model::globals().j1);  // held by the message window
        shell::closeAllDialogs();
        flush();
        // back to the rows of SetUp
        deleteCode("gjj211", "10001");
        // Undo the receive, since the cases share the tables: two rows again for a, and its old
        // name in record 0 of gjj11.
        addRows("gjj211", a, 1);
        {
            engine::Table t = model::openTable("gjj11", engine::OpenMode::Exclusive);
            t.record(0).setText("xxmc", a.name);
            t.save();
        }
    }
}

TEST_F(WindowsTest, ClearingChosenTablesAndDeletingOneSchool)
{
    QWidget* w = start("deltabn");
    // Without a chosen table the clearing is refused, so nothing is emptied by a stray key.
    alt(w, Qt::Key_Y);
    EXPECT_EQ(messages.back(), "请选择要清空的表！");
    pick(w, {"gjj231"});
    alt(w, Qt::Key_Y);
    EXPECT_FALSE(isOpen("deltabn"));
    EXPECT_FALSE(model::globals().j1);
    // The chosen table loses its rows; gjj211, not chosen, keeps its four.
    EXPECT_EQ(live("gjj231"), 0u);
    EXPECT_EQ(live("gjj211"), 4u);

    // The deletion windows take the school from the control delxxdm of xxdm1, so it is set before
    // the window opens.
    shell::setControl("xxdm1", {{"delxxdm", "10002"}});
    w = start("del1alld");
    EXPECT_EQ(child<QLabel>(w, "line1")->text().toStdString(), "是否要删除10002");
    alt(w, Qt::Key_X);  // 放弃: nothing goes
    EXPECT_EQ(live("gjj211"), 4u);
    EXPECT_FALSE(model::globals().j1);
    w = start("del1alld");
    alt(w, Qt::Key_Y);
    EXPECT_EQ(codes("gjj211"), std::set<std::string>{"10001"});
    // del1alld removes the rows of 10002 from gjj211 but leaves its entry in gjj11.
    EXPECT_EQ(codes("gjj11"), (std::set<std::string>{"10001", "10002"}));
    EXPECT_FALSE(model::globals().j1);

    // With an empty code the deletion is refused outright, and a message says that nothing was
    // deleted.
    shell::setControl("xxdm1", {{"delxxdm", ""}});
    w = start("del1all");
    alt(w, Qt::Key_Y);
    EXPECT_EQ(messages.back(), "没有选定要删除的学校代码，未删除任何数据。");
    EXPECT_EQ(codes("gjj11"), (std::set<std::string>{"10001", "10002"}));
}

TEST_F(WindowsTest, TheCodeDeletionLooksTheCodeUpAndWantsFiveDigits)
{
    QWidget* w = start("del1dm");
    auto* code = child<shell::MaskedEdit>(w, "code");
    code->setFocus();
    QTest::keyClicks(code, QStringLiteral("10002"));
    // Leaving the box with Tab starts the look-up that fills in the name.
    QTest::keyClick(code, Qt::Key_Tab);
    flush();
    EXPECT_EQ(child<QLineEdit>(w, "name")->text().toStdString(), "乙大学");
    code->setFocus();
    // The old code is selected so that typing replaces it; otherwise the new digits would meet the
    // five already there.
    code->selectAll();
    QTest::keyClicks(code, QStringLiteral("1000"));
    alt(w, Qt::Key_R);
    EXPECT_EQ(messages.back(), "学校代码位数不够，请输入！");
    EXPECT_TRUE(isOpen("del1dm"));
    code->setFocus();
    code->selectAll();
    QTest::keyClicks(code, QStringLiteral("10002"));
    alt(w, Qt::Key_R);
    EXPECT_FALSE(isOpen("del1dm"));
    EXPECT_EQ(codes("gjj11"), std::set<std::string>{"10001"});
    // The reverse of del1alld: this window takes the code out of gjj11 and leaves the rows of
    // gjj211.
    EXPECT_EQ(codes("gjj211"), (std::set<std::string>{"10001", "10002"}));
}

TEST_F(WindowsTest, AViewShowsTheChosenTableReadOnly)
{
    // Written before the window opens, so that the file is in the list when it is filled.
    writeFile(engine::dataDir() / "gjjbad.dbf", "not a table");
    QWidget* w = start("dabrowj");
    auto* list = child<QListWidget>(w, "files");
    // The 32 base tables and the bad file make at least 33 entries.
    ASSERT_GE(list->count(), 33);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("gjj11.dbf"));
    const auto hit = list->findItems(QStringLiteral("gjj231.dbf"), Qt::MatchExactly);
    ASSERT_EQ(hit.size(), 1);
    // Scrolled into view first, because a click at a place outside the viewport would miss the
    // item. The click goes to the viewport, where a list takes its mouse events.
    list->scrollToItem(hit[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(hit[0]).center());
    EXPECT_EQ(child<QLabel>(w, "shown")->text().toStdString(), "gjj231.dbf表数据");
    auto* grid = child<QTableView>(w, "grid");
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("xxdm"));
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    const std::string before = bytes(engine::dataDir() / "gjj231.dbf");

    const auto bad = list->findItems(QStringLiteral("gjjbad.dbf"), Qt::MatchExactly);
    ASSERT_EQ(bad.size(), 1);
    list->scrollToItem(bad[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(bad[0]).center());
    EXPECT_NE(messages.back().find("gjjbad"), std::string::npos) << messages.back();
    // A file that cannot be read empties the grid, so the rows of the table shown before do not
    // stand under the wrong name.
    EXPECT_EQ(grid->model()->rowCount(), 0);
    alt(w, Qt::Key_R);
    EXPECT_FALSE(isOpen("dabrowj"));
    EXPECT_FALSE(model::globals().j1);
    // Viewing and closing leave the table file the same byte for byte.
    EXPECT_EQ(bytes(engine::dataDir() / "gjj231.dbf"), before);

    copyTable("gjj91", medium);
    w = start("dabrowa");
    // The list belongs to the new window; the pointer of the closed one must not be used again.
    list = child<QListWidget>(w, "files");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("gjj91.dbf"));
}

}  // namespace
}  // namespace qv::test
