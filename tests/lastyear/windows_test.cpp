// The threshold windows and the full-listing windows, used as a person does.
#include "lastyear/fixture.h"

#include "engine/paths.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "shell/msgwin.h"
#include "shell/patterns.h"
#include "xls/reader.h"
#include "support/waits.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace qv::lastyear::test {
namespace {

using Y = Year;

// Drives the threshold and listing windows with mouse and key events, then reads the result back
// from the stored tables, the log, the exported workbooks and j1 in the globals. Replies go into
// answers before the click or menu command that raises the question, because the question is asked
// and answered inside that call. Afterwards asked holds the questions, messages the boxes
// including the questions, and waits the progress texts. A threshold window stores a value when
// its box is left, runs its report after a Yes and hands over to the log window; the listing
// windows add a grid, a printout and a separate export window.
class Windows : public Years {
protected:
    void SetUp() override
    {
        Years::SetUp();
        // The desktop trash of these tests lives in their own root.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((root.path() / "home").string()));
    }
    void TearDown() override
    {
        // The variable belongs to the whole process, so without this later tests would inherit a
        // path under this test's root.
        qunsetenv("XDG_DATA_HOME");
        Years::TearDown();
    }

    // Clicks into a box, replaces its text by typing and leaves it with Tab.
    static void type(QLineEdit* box, const QString& text)
    {
        QTest::mouseClick(box, Qt::LeftButton);
        // The old text has to go first, or the typed characters would join it. They are sent as
        // key events because those pass the input filter of the box, while setText would go round
        // a validator.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
        // Leaving the box is part of the helper because callers read the stored value straight
        // after it.
        QTest::keyClick(box, Qt::Key_Tab);
    }

    static int flag(const char* field)
    {
        // The table is opened anew on each call, so the number comes from what was stored and not
        // from the box on screen. Record 0 is read without a check, so flag2 must hold at least
        // one record.
        engine::Table t = model::openTable("flag2");
        return static_cast<int>(t.record(0).num(field).toInt());
    }

    static void seedLog(const std::string& line)
    {
        // One known line lets a test tell a log that was left alone from one that a run wrote
        // anew.
        model::MessageLog log;
        log.start(0, line);
        log.save();
    }

    // Both years of one regular school.
    static void regularSchool()
    {
        // Both years get the same rows in the same tables. A test that wants the run to stop
        // removes or damages one table of last year afterwards.
        for (Y y : {Y::This, Y::Last}) {
            row(y, "gjj231", {"10001"}, "04");
            for (const char* t : {"gjj31", "gjj36", "gjj411", "gjj412", "gjj42"})
                row(y, t, {"10001"}, "01");
        }
    }
};

TEST_F(Windows, AThresholdTypedIsKeptAndSharedByTheRegularAndAdultWindows)
{
    QWidget* w = shown("flag2gx");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("普通高等学校与上年数据核查"));
    // The number of boxes tells the forms apart: 14 here, 4 in the graduate window further down.
    EXPECT_EQ(w->findChildren<QLineEdit*>().size(), 14);
    auto* x1 = child<QLineEdit>(w, "x1");
    type(x1, "35");
    EXPECT_EQ(flag("x1"), 35);
    type(child<QLineEdit>(w, "x16"), "-5");
    EXPECT_EQ(flag("x16"), -5);
    // The 35 is deleted before typing, so the 12 comes from the 1 and the 2 alone.
    type(x1, "1a2");  // letters are not taken
    EXPECT_EQ(flag("x1"), 12);
    click(w, "back");
    EXPECT_EQ(windows::find("flag2gx"), nullptr);
    EXPECT_FALSE(model::globals().j1);

    QWidget* adult = shown("flag2cr");
    // The box text is read here instead of the table, which shows that the adult window loads what
    // the regular one stored.
    EXPECT_EQ(child<QLineEdit>(adult, "x1")->text(), QStringLiteral("12"));
    EXPECT_EQ(child<QLineEdit>(adult, "x16")->text(), QStringLiteral("-5"));
    click(adult, "back");

    QWidget* graduate = shown("flag2yj");
    EXPECT_EQ(graduate->windowTitle(), QStringLiteral("研究生与上年数据核查"));
    EXPECT_EQ(graduate->findChildren<QLineEdit*>().size(), 4);
    click(graduate, "back");
    QWidget* priv = shown("flag2mb");
    // The private window is told by its boxes: x41 is there and x45 is not.
    EXPECT_NE(priv->findChild<QLineEdit*>(QStringLiteral("x41")), nullptr);
    EXPECT_EQ(priv->findChild<QLineEdit*>(QStringLiteral("x45")), nullptr);
}

TEST_F(Windows, NoToTheQuestionRunsNothingAndSetsNoFlag)
{
    regularSchool();
    // The argument is the number of records: 1 gives one unmarked record, 2 gives two, and 0
    // leaves the table empty.
    gjj93(1);
    seedLog("earlier log");
    QWidget* w = shown("flag2gx");
    // The value is stored on leaving the box, before run asks its question, which is why a No
    // cannot take it back.
    type(child<QLineEdit>(w, "x2"), "40");
    answers = {ui::Answer::No};
    click(w, "run");
    EXPECT_EQ(windows::find("flag2gx"), nullptr);
    ASSERT_EQ(asked.size(), 1u);
    // Joining an empty path adds a trailing separator, so the folder in the question ends with
    // one.
    EXPECT_EQ(asked[0].text, "是否已将上年数据拷贝到[" + (root.path() / "上年数据" / "").string() + "]目录中?");
    EXPECT_EQ(asked[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(asked[0].defaultAnswer, ui::Answer::No);
    EXPECT_EQ(asked[0].icon, ui::Icon::Question);
    EXPECT_FALSE(model::globals().j1);
    // The seeded line is still the whole log, so not even the heading of a report was written.
    EXPECT_EQ(log(), std::vector<std::string>{"earlier log"});
    EXPECT_EQ(flags93(), std::vector<bool>{false});
    EXPECT_EQ(windows::find("xxerr4"), nullptr);
    EXPECT_EQ(flag("x2"), 40);  // the threshold typed stays
}

TEST_F(Windows, YesRunsTheReportSetsTheFlagAndShowsTheLog)
{
    regularSchool();
    // Two records show how far the mark reaches: the first is set and the second stays false.
    gjj93(2);
    QWidget* w = shown("flag2gx");
    answers = {ui::Answer::Yes};
    click(w, "run");
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits.front(), "正在进行与上年数据核查，请稍候。。。");
    EXPECT_EQ(flags93(), (std::vector<bool>{true, false}));
    QWidget* report = windows::find("xxerr4");
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(model::globals().j1);
    const auto lines = log();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], std::string(30, ' ') + "《普通高等学校》数据‘与上年数据核查’报告");
    // A report that ran to its end closes with an empty line; one that stopped ends on its stop
    // line instead.
    EXPECT_EQ(lines.back(), "");
    auto* grid = report->findChild<QAbstractItemView*>();
    ASSERT_NE(grid, nullptr);
    // One grid row for each log line, the empty last one included.
    EXPECT_EQ(grid->model()->rowCount(), static_cast<int>(lines.size()));  // no footer is added
    // The button is matched by the start of its caption, so anything that follows those characters
    // does not matter.
    for (QPushButton* b : report->findChildren<QPushButton*>())
        if (b->text().startsWith(QStringLiteral("退出")))
            QTest::mouseClick(b, Qt::LeftButton);
    // Pending events have to be delivered before the lock is looked at.
    flush();
    EXPECT_FALSE(model::globals().j1);
}

TEST_F(Windows, AReportThatStoppedShowsItsStopLineAndStillSetsTheFlag)
{
    regularSchool();
    gjj93(1);
    remove(Y::Last, "gjj36");
    answers = {ui::Answer::Yes};
    click(shown("flag2gx"), "run");
    // The whole log is compared: heading, then stop line. Rows of tables that do exist leave no
    // trace once one table is missing.
    EXPECT_EQ(log(), (std::vector<std::string>{std::string(30, ' ') + "《普通高等学校》数据‘与上年数据核查’报告",
                                               (engine::lastYearDir() / "gjj36").string() + ".dbf 不存在  无法检测"}));
    EXPECT_EQ(flags93(), std::vector<bool>{true});
    EXPECT_NE(windows::find("xxerr4"), nullptr);
}

// A table of either year that cannot be read ends the report on its stop
// line, which the report window shows; no box.
TEST_F(Windows, AReportStoppedByATableItCannotReadShowsItsStopLine)
{
    regularSchool();
    gjj93(1);
    const Damage& cut = damages()[0];
    const fs::path file = dir(Y::Last) / "gjj231.dbf";
    // The expected text is asked for while the file is still whole; after make the file no longer
    // has the content it is worked out from.
    const std::string fault = cut.fault(file);
    cut.make(file);
    answers = {ui::Answer::Yes};
    click(shown("flag2gx"), "run");
    EXPECT_EQ(log(), (std::vector<std::string>{std::string(30, ' ') + "《普通高等学校》数据‘与上年数据核查’报告",
                                               unreadable(cut, fault, Y::Last)}));
    EXPECT_EQ(messages.size(), 1u);  // the question alone
    EXPECT_EQ(flags93(), std::vector<bool>{true});
    EXPECT_NE(windows::find("xxerr4"), nullptr);
    EXPECT_TRUE(model::globals().j1);
}

// A gjj93 the run cannot mark (damaged, in use, read-only) is the last line
// of the report, which the report window shows; the table stays as it was.
TEST_F(Windows, AGjj93ThatCannotBeMarkedIsALineOfTheReport)
{
    regularSchool();
    gjj93(1);
    const fs::path file = model::tablePath("gjj93").string() + ".dbf";
    // The intact bytes are kept so that each round below can start from a good table.
    const std::string sound = qv::test::readFile(file);
    answers = {ui::Answer::Yes};
    click(shown("flag2gx"), "run");
    // This first run is undisturbed and gives the report that each later one must repeat line by
    // line. The size check guards against a baseline that is itself a stopped report of two lines.
    const std::vector<std::string> report = log();
    ASSERT_GT(report.size(), 10u);
    shell::closeAllDialogs();
    flush();

    const std::string mark = "未能记下已做与上年数据核查：", left = "，未写入该表；";
    // make and line are functions because they must run later, inside the loop: line on the
    // restored file, and make directly after it.
    struct Case {
        std::string what;
        std::function<void()> make;
        std::function<std::string()> line;
    };
    std::vector<Case> cases;
    // The lambdas keep references to the entries of damages(), so those entries must outlive this
    // loop. The strings and the path are captured by copy.
    for (const Damage& d : damages())
        cases.push_back({d.what, [&d, file] { d.make(file); },
                         [&d, file, mark, left] {
                             // the mark opens the table for itself alone
                             if (d.busy)
                                 return mark + "表文件 " + file.string() + " 正被使用，无法独占打开" + left +
                                        "请先退出正在使用该表的程序，再重新运行";
                             return mark + d.fault(file) + left + "请从备份恢复该文件，或重新接收该表";
                         }});
    // A read-only file has its own ending, which asks for write permission instead of a backup.
    // This case stands last in the list.
    cases.push_back({"read-only", [file] { fs::permissions(file, static_cast<fs::perms>(0444)); },
                     [file, mark] {
                         return mark + "表文件 " + file.string() +
                                " 是只读的，未写入该表；要写入该表，请先给该文件加上写权限（取消只读），再重做这一步";
                     }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Content and permissions are both put back, so the damage of one round does not reach the
        // next.
        qv::test::writeFile(file, sound);
        fs::permissions(file, static_cast<fs::perms>(0644));
        const std::string line = c.line();  // read before the damage
        c.make();
        // Taken after the damage: the failed mark must leave exactly these bytes, not the sound
        // ones.
        const std::string damaged = qv::test::readFile(file);
        messages.clear();
        // Cleared by hand, so that a lock left by the round before cannot pass for one set in this
        // round.
        model::globals().setLock(false);
        answers = {ui::Answer::Yes};
        click(shown("flag2gx"), "run");
        const std::vector<std::string> got = log();
        // The size must be settled first, because std::equal below walks got for the full length
        // of report. With n lines in the baseline, the failed mark is line n + 1.
        ASSERT_EQ(got.size(), report.size() + 1);
        EXPECT_TRUE(std::equal(report.begin(), report.end(), got.begin()));
        EXPECT_EQ(got.back(), line);
        EXPECT_EQ(messages.size(), 1u) << ::testing::PrintToString(messages);  // the question alone
        EXPECT_NE(windows::find("xxerr4"), nullptr);
        EXPECT_TRUE(model::globals().j1);
        // The damage is let go before the file is read again for the comparison.
        releaseDamage();
        EXPECT_EQ(qv::test::readFile(file), damaged);
        shell::closeAllDialogs();
        flush();
    }
    // The last round left the file read-only; write permission is given back before the test ends.
    fs::permissions(file, static_cast<fs::perms>(0644));
}

TEST_F(Windows, WithAnEmptyGjj93NothingIsSetAndTheLogIsShown)
{
    regularSchool();
    // With no record there is nothing to mark, and the report window must open all the same.
    gjj93(0);
    answers = {ui::Answer::Yes};
    click(shown("flag2yj"), "run");
    EXPECT_TRUE(flags93().empty());
    EXPECT_NE(windows::find("xxerr4"), nullptr);
    EXPECT_EQ(log()[0], std::string(30, ' ') + "《研究生基表》数据‘与上年数据核查’报告");
}

TEST_F(Windows, TheMenuOpensEachThresholdWindowUnderTheLock)
{
    model::globals().setLock(false);
    for (const auto& [bar, name] : std::vector<std::pair<std::string, std::string>>{
             {"普通高等学校与上年数据核查", "flag2gx"},
             {"成人高等学校与上年数据核查", "flag2cr"},
             {"民办的其他高等教育机构与上年数据核查", "flag2mb"},
             {"研究生培养机构与上年数据核查", "flag2yj"}}) {
        SCOPED_TRACE(name);
        // The command is the path through the menu, its levels joined by " > "; the last level is
        // the bar under test.
        shell::runCommand("数据校验 > 与上年数据核查(格式二) > " + bar);
        EXPECT_NE(windows::find(name), nullptr);
        EXPECT_TRUE(model::globals().j1);
        shell::closeAllDialogs();
        flush();
        // The next bar must find the lock free, and the j1 seen there then comes from its own
        // window.
        model::globals().setLock(false);
    }
}

// ---- the full listing ----

class ListingWindows : public Windows {
protected:
    fs::path folder() const { return root.path() / "xls"; }
    // The first workbook carries no number: an empty suffix is part one, "1" is part two and "2"
    // is part three.
    fs::path file(const std::string& suffix = {}) const
    {
        return folder() / ("普通高等学校与上年数据对照" + suffix + ".xls");
    }

    // Types the folder into the export window and confirms.
    void exportTo(QWidget* w, const fs::path& dir)
    {
        // Typing ends with Tab, so the folder is entered before ok is clicked. After a successful
        // export w is closed, and callers look the window up by name again.
        type(child<QLineEdit>(w, "folder"), QString::fromStdString(dir.string()));
        click(w, "ok");
    }

    // The heading row counts too, so a listing of 2 records gives 3.
    static int rows(const fs::path& f) { return xls::readFirstSheet(f).rowCount(); }
};

TEST_F(ListingWindows, ACellTypedIsStoredAndTheExportCarriesIt)
{
    fillListing(3);
    QWidget* w = shown("sndz");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("报告"));
    auto* grid = child<QTableView>(w, "grid");
    ASSERT_EQ(grid->model()->rowCount(), 3);
    ASSERT_EQ(grid->model()->columnCount(), 8);
    EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("内容"));

    // Row 2, 学校名称: a click, F2, the new name, Enter.
    const QModelIndex at = grid->model()->index(1, 2);
    // The click makes this cell the current one, which is the cell F2 then opens for editing.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
    QTest::keyClick(grid, Qt::Key_F2);
    // The cell editor is a widget of its own that takes the focus when it opens, so it is reached
    // through the focus and not through the grid.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    // Selects the old name, so that typing replaces it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("Renamed"));
    QTest::keyClick(editor, Qt::Key_Return);
    flush();  // the editor commits through a queued call
    {
        // The block closes the table again before the window goes on to print and export. Index 1
        // is the second record, matching grid row 1.
        engine::Table t = model::openTable("sndz");
        EXPECT_EQ(t.record(1).trimmed("学校名称"), "Renamed");
    }

    std::vector<std::string> printed;
    // The printer is swapped for one that keeps the lines. It writes to printed by reference, so
    // the old one must be back before that variable goes out of scope.
    const shell::LinePrinter old = shell::setLinePrinter([&](const std::vector<std::string>& l) { printed = l; });
    click(w, "print");
    shell::setLinePrinter(old);
    // One heading and three records.
    EXPECT_EQ(printed.size(), 4u);
    EXPECT_NE(windows::find("sndz"), nullptr);

    click(w, "export");
    EXPECT_EQ(windows::find("sndz"), nullptr);
    EXPECT_FALSE(model::globals().j1);  // the menu is usable while the export window is open
    QWidget* e = windows::find("excelsndzgx");
    ASSERT_NE(e, nullptr);
    exportTo(e, folder());
    EXPECT_EQ(windows::find("excelsndzgx"), nullptr);
    EXPECT_EQ(waits, std::vector<std::string>{"完成！"});
    const xls::SheetValues s = xls::readFirstSheet(file());
    ASSERT_EQ(s.rowCount(), 4);
    // Sheet positions count from 1 and row 1 is the heading, so grid cell (1, 2) is found at (3,
    // 3).
    EXPECT_EQ(s.at(3, 3).text, "Renamed");
    EXPECT_FALSE(fs::exists(file("1")));
}

TEST_F(ListingWindows, OnlyYesWritesOverAnEarlierExportAndThenReplacesAllItsParts)
{
    fillListing(2);
    struct Case {
        ui::Answer answer;
        bool written;
    };
    // Yes has to come last: the checks after the loop look at the workbook and the trash that it
    // leaves behind.
    for (const Case& k : {Case{ui::Answer::No, false}, Case{ui::Answer::Cancel, false}, Case{ui::Answer::Yes, true}}) {
        SCOPED_TRACE(static_cast<int>(k.answer));
        // All three parts are laid down anew in each round, so a part that is gone was taken away
        // by the answer of that round.
        for (const char* suffix : {"", "1", "2"})
            qv::test::writeFile(file(suffix), "old");
        asked.clear();
        waits.clear();
        answers = {k.answer};
        QWidget* w = shown("excelsndzgx");
        exportTo(w, folder());
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, "普通高等学校与上年数据对照的EXCEL文件已存在！是否覆盖？");
        EXPECT_EQ(asked[0].buttons, ui::Buttons::YesNoCancel);
        EXPECT_EQ(asked[0].defaultAnswer, ui::Answer::No);
        EXPECT_EQ(windows::find("excelsndzgx"), nullptr);
        EXPECT_FALSE(model::globals().j1);
        EXPECT_EQ(qv::test::readFile(file()) != "old", k.written);
        EXPECT_EQ(fs::exists(file("1")), !k.written);  // Yes: the old parts went to the trash
        EXPECT_EQ(fs::exists(file("2")), !k.written);
        EXPECT_EQ(!waits.empty(), k.written);
    }
    EXPECT_EQ(rows(file()), 3);
    // The trash folder follows XDG_DATA_HOME, which SetUp points at home under the root.
    EXPECT_TRUE(fs::exists(root.path() / "home" / "Trash" / "files" / "普通高等学校与上年数据对照2.xls"));

    // With no first file no question is asked; an old second part goes too.
    fs::remove(file());
    // Here a later part exists without the first. The question depends on the first file alone,
    // yet the leftover must go, or it would look like a continuation of the new export.
    qv::test::writeFile(file("1"), "old");
    asked.clear();
    exportTo(shown("excelsndzgx"), folder());
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(rows(file()), 3);
    EXPECT_FALSE(fs::exists(file("1")));
}

TEST_F(ListingWindows, AListingOf16001RowsGoesIntoTwoFiles)
{
    fillListing(16001);
    QWidget* w = shown("excelsndzgx");
    exportTo(w, folder());
    EXPECT_EQ(waits, (std::vector<std::string>{"已超过16000行,超过的部分将转入[普通高等学校与上年数据对照1.xls]", "完成！"}));
    const xls::SheetValues first = xls::readFirstSheet(file());
    const xls::SheetValues second = xls::readFirstSheet(file("1"));
    // A workbook takes 16000 records below its heading, hence 16001 rows. The last of them is
    // record 16000 with number 26000; record 16001 opens the second file as 26001, under a
    // repeated heading.
    EXPECT_EQ(first.rowCount(), 16001);
    EXPECT_EQ(first.at(16001, 2).text, "26000");
    ASSERT_EQ(second.rowCount(), 2);
    EXPECT_EQ(second.at(1, 1).text, "编号");
    EXPECT_EQ(second.at(2, 2).text, "26001");
    EXPECT_FALSE(fs::exists(file("2")));
}

TEST_F(ListingWindows, TheFolderIsTestedAndReturnWritesNothing)
{
    fillListing(1);
    QWidget* w = shown("excelsndzcr");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("数据传送到EXCEL"));
    exportTo(w, root.path() / "nowhere");
    EXPECT_EQ(messages, std::vector<std::string>{"目录不存在,请重新选择数据存放路径！"});
    // A refused folder leaves the window open and the lock held, so another path can be typed.
    ASSERT_NE(windows::find("excelsndzcr"), nullptr);
    EXPECT_TRUE(model::globals().j1);
    click(w, "back");
    EXPECT_EQ(windows::find("excelsndzcr"), nullptr);
    EXPECT_FALSE(model::globals().j1);
    // Neither the refused path nor the return has put a file into the real folder.
    EXPECT_TRUE(fs::is_empty(folder()));

    // The adult pair writes its own workbook name.
    QWidget* listing = shown("sndzcr");
    click(listing, "export");
    exportTo(windows::find("excelsndzcr"), folder());
    EXPECT_TRUE(fs::exists(folder() / "成人高等学校与上年数据对照.xls"));
}

TEST_F(ListingWindows, ThePrivateBarRunsItsListingAndTheWindowsCarryItToTheWorkbook)
{
    const School v{"60001", "甲机构", "51", "999"};
    // This year has 30 in x9, while last year's row gets no value and so counts as 0. Taken as 1,
    // that gives a difference of 30 - 1 = 29.00 and a growth of 29 / 1 * 100 = 2900.00.
    row(Y::This, "gjj261", v, "01", {{"x9", "30"}});
    row(Y::Last, "gjj31", v, "01");
    model::globals().setLock(false);
    answers = {ui::Answer::Yes};
    shell::runCommand("数据校验 > 与上年数据核查(格式一) > 民办其他高等教育机构与上年数据核查(格式一)");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "是否已将上年数据拷贝到[" + (root.path() / "上年数据" / "").string() + "]目录中?");
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits.front(), "正在进行与上年数据核查，请稍候。。。");
    QWidget* w = windows::find("sndzmb");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(model::globals().j1);
    // The Alt keys used below are shortcuts, which Qt delivers to the active window, so the test
    // waits until this one is active.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, qv::test::kWaitGuardMs));

    // The count row leaves 差 and 增长率 empty; a last year of 0 is taken as 1.
    auto* grid = child<QTableView>(w, "grid");
    QAbstractItemModel* m = grid->model();
    ASSERT_EQ(m->rowCount(), 27);
    EXPECT_EQ(m->index(0, 3).data().toString(), QStringLiteral("数据中收录的机构总数"));
    // Empty is not the same as zero here: the cell must hold no text, and the printout and the
    // workbook are checked for the same further down.
    EXPECT_EQ(m->index(0, 6).data().toString(), QString());
    EXPECT_EQ(m->index(1, 3).data().toString(), QStringLiteral("自考助学班在校生数"));
    EXPECT_EQ(m->index(1, 4).data().toString(), QStringLiteral("         1"));  // as stored, right-aligned
    EXPECT_EQ(m->index(1, 6).data().toString(), QStringLiteral("29.00"));
    EXPECT_EQ(m->index(1, 7).data().toString(), QStringLiteral("2900.00"));

    std::vector<std::string> printed;
    const shell::LinePrinter old = shell::setLinePrinter([&](const std::vector<std::string>& l) { printed = l; });
    QTest::keyClick(w, Qt::Key_P, Qt::AltModifier);
    shell::setLinePrinter(old);
    ASSERT_EQ(printed.size(), 28u);
    // printed[0] is the heading, so index 1 is the count row; its blank columns must not be
    // printed as 0.00.
    EXPECT_EQ(printed[1].find("0.00"), std::string::npos) << printed[1];

    // Alt+T does the work of the export button: it closes the listing, frees the lock and opens
    // the export window.
    QTest::keyClick(w, Qt::Key_T, Qt::AltModifier);
    flush();
    EXPECT_EQ(windows::find("sndzmb"), nullptr);
    EXPECT_FALSE(model::globals().j1);
    QWidget* e = windows::find("excelsndzmb");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("数据传送到EXCEL"));
    e->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(e, qv::test::kWaitGuardMs));
    exportTo(e, folder());
    EXPECT_EQ(windows::find("excelsndzmb"), nullptr);
    const xls::SheetValues s = xls::readFirstSheet(folder() / "民办其他高等教育机构与上年数据对照.xls");
    ASSERT_EQ(s.rowCount(), 28);
    EXPECT_EQ(s.at(2, 1).number, 1);
    // The blank difference stays an empty cell, and the 29 and 2900 of the next row arrive as
    // numbers, not as text. Grid cell (1, 6) is sheet cell (3, 7).
    EXPECT_EQ(s.at(2, 7).kind, xls::CellValue::Empty);
    EXPECT_EQ(s.at(3, 7).number, 29);
    EXPECT_EQ(s.at(3, 8).number, 2900);
}

TEST_F(ListingWindows, TheRegularBarShowsAStopRowAloneWithoutOnlineRowsAfterIt)
{
    for (Y y : {Y::This, Y::Last}) {
        row(y, "gjj231", {"10001"}, "04");
        // The value sits in x1 this year and in x16 last year. These rows give the run something
        // more to list, so a single row in the result shows that nothing follows the stop.
        row(y, "gjj231", {"10001"}, "08", {{y == Y::This ? "x1" : "x16", y == Y::This ? "5" : "6"}});
    }
    remove(Y::Last, "gjj412");
    model::globals().setLock(false);
    answers = {ui::Answer::Yes};
    shell::runCommand("数据校验 > 与上年数据核查(格式一) > 普通高等学校与上年数据核查(格式一)");
    QWidget* w = windows::find("sndz");
    ASSERT_NE(w, nullptr);
    QAbstractItemModel* m = child<QTableView>(w, "grid")->model();
    ASSERT_EQ(m->rowCount(), 1);
    // The stop row has no number in its first column; its text stands in the content column.
    EXPECT_EQ(m->index(0, 0).data().toString(), QString());
    EXPECT_EQ(m->index(0, 3).data().toString().toStdString(),
              (engine::lastYearDir() / "gjj412").string() + ".dbf 不存在  无法检测");
    click(w, "exit");
    EXPECT_EQ(windows::find("sndz"), nullptr);
    EXPECT_FALSE(model::globals().j1);

    // No to the question runs nothing and leaves the menu free.
    answers = {ui::Answer::No};
    shell::runCommand("数据校验 > 与上年数据核查(格式一) > 成人高等学校与上年数据核查(格式一)");
    EXPECT_EQ(windows::find("sndzcr"), nullptr);
    EXPECT_FALSE(model::globals().j1);
    // The single row is the stop row of the regular run before. The refused run has neither
    // emptied the table nor added to it.
    EXPECT_EQ(model::openTable("sndz").size(), 1u);
}

// A last year's table that cannot be read is the stop row of the listing,
// which the result window shows as it shows a missing one's; no box.
TEST_F(ListingWindows, TheRegularBarShowsTheStopRowOfATableItCannotRead)
{
    for (Y y : {Y::This, Y::Last}) {
        row(y, "gjj231", {"10001"}, "04");
        row(y, "gjj231", {"10001"}, "08", {{y == Y::This ? "x1" : "x16", y == Y::This ? "5" : "6"}});
    }
    // The damaged table is gjj231 itself, which also holds the "08" rows, and the listing must
    // still come down to one stop row.
    const Damage& cut = damages()[0];
    const fs::path file = dir(Y::Last) / "gjj231.dbf";
    const std::string fault = cut.fault(file);
    cut.make(file);
    model::globals().setLock(false);
    answers = {ui::Answer::Yes};
    shell::runCommand("数据校验 > 与上年数据核查(格式一) > 普通高等学校与上年数据核查(格式一)");
    // The count comes before the window is looked at: a fault reported in a box of its own would
    // make it 2.
    EXPECT_EQ(messages.size(), 1u) << ::testing::PrintToString(messages);  // the question alone
    QWidget* w = windows::find("sndz");
    ASSERT_NE(w, nullptr);
    QAbstractItemModel* m = child<QTableView>(w, "grid")->model();
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->index(0, 0).data().toString(), QString());
    EXPECT_EQ(m->index(0, 3).data().toString().toStdString(), unreadable(cut, fault, Y::Last));
    click(w, "exit");
    EXPECT_FALSE(model::globals().j1);
}

}  // namespace
}  // namespace qv::lastyear::test
