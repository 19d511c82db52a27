// The spreadsheet windows as a person uses them: the folder typed, a table
// picked from the list with the mouse, tables chosen with Ctrl+Click, the
// buttons clicked or pressed by their hot keys; and the menu commands of the
// spreadsheet export and load, each reaching a window that is built.
#include "spreadsheet/fixture.h"

#include "engine/paths.h"
#include "model/msglog.h"
#include "shell/control.h"
#include "shell/frame.h"
#include "shell/menu_table.h"
#include "shell/patterns.h"
#include "report/report.h"
#include "support/others.h"
#include "support/pdftext.h"
#include "support/tempdir.h"
#include "xls/desktop.h"
#include "xls/template.h"
#include "xls/workbook.h"
#include "support/waits.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace qv::spreadsheet::test {
namespace {

class Windows : public SheetTest {
protected:
    // Opens a window as its menu command does: the lock set, the window shown and active.
    QWidget* start(const std::string& name, const progs::Args& args = {})
    {
        model::globals().setLock(true);
        QWidget* w = windows::open(name, args);
        EXPECT_NE(w, nullptr) << name;
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w, qv::test::kWaitGuardMs));
        return w;
    }

    static void typeFolder(QWidget* w, const std::string& text)
    {
        auto* box = w->findChild<QLineEdit*>(QStringLiteral("folder"));
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, QString::fromStdString(text));
    }

    void click(QWidget* w, const char* button)
    {
        auto* b = w->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
        flush();
    }

    static void alt(QWidget* w, Qt::Key key)
    {
        QTest::keyClick(w, key, Qt::AltModifier);
        flush();
    }

    static bool isOpen(const char* name)
    {
        flush();
        return windows::find(name) != nullptr;
    }

    static std::string title(QWidget* w)
    {
        auto* l = w->findChild<QLabel*>(QStringLiteral("title"));
        return l ? l->text().toStdString() : std::string();
    }

    static std::size_t files(const fs::path& dir)
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
};

TEST_F(Windows, EverySpreadsheetCommandReachesABuiltWindow)
{
    int reached = 0;
    for (const shell::CommandRef& c : shell::allCommands()) {
        const std::string& w = c.command->window;
        if (c.path.empty() || c.path[0] != "数据管理" || w.empty() ||
            !(w.rfind("excel", 0) == 0 || w.rfind("excl", 0) == 0 || w.rfind("xls", 0) == 0))
            continue;
        if (w == "exceljbqk" || w == "excjbqkb")
            continue;  // the basic-situation tables
        SCOPED_TRACE(shell::joinPath(c.path));
        EXPECT_TRUE(windows::has(w)) << w;
        ++reached;
    }
    EXPECT_EQ(reached, 16 + 2);
}

TEST_F(Windows, APlainCopyFromTheMenuAtSchoolLevel)
{
    setLevel("3", "11", "北京", "10001");
    addRows("gjj231", "10001", "11", 2);
    addRows("gjj231", "10002", "11", 1);
    shell::runCommand("数据管理 > 全部基表数据传送到EXCEL");
    flush();
    auto* w = qobject_cast<QWidget*>(windows::find("excelallj"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(model::globals().j1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("数据传送到EXCEL"));
    EXPECT_EQ(title(w), "学校级数据传送到EXCEL：传送10001的全部基表数据");
    EXPECT_EQ(shell::controlText("xxflag1", "sendbs"), "x");
    EXPECT_EQ(shell::controlText("xxflag1", "sendname"), "10001");
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, qv::test::kWaitGuardMs));

    click(w, "ok");
    EXPECT_EQ(texts(), std::vector<std::string>{"请按《浏览》按钮，选择数据存放路径！"});
    EXPECT_EQ(asked.back().icon, ui::Icon::Warning);
    typeFolder(w, (root / "nowhere").string());
    click(w, "ok");
    EXPECT_EQ(texts().back(), "目录不存在,请重新选择数据存放路径！");
    EXPECT_TRUE(isOpen("excelallj"));
    EXPECT_TRUE(model::globals().j1);

    typeFolder(w, folder.string());  // no closing separator
    alt(w, Qt::Key_Y);
    EXPECT_FALSE(isOpen("excelallj"));
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(files(folder), 31u);
    EXPECT_EQ(model::openTable("gjj231").size(), 3u);
    const auto sheets = xlrdSheets(folder / "gjj231.xls");
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(std::count_if(sheets[0].begin(), sheets[0].end(),
                            [](const std::string& l) { return l.find("\t1\ttext\t10001") != std::string::npos; }),
              2);
    EXPECT_EQ(waits.back(), "完成！");
}

TEST_F(Windows, ReturnLeavesWithoutWriting)
{
    QWidget* w = start("excelallz");
    EXPECT_EQ(title(w), "将全部综表数据传送到EXCEL");
    typeFolder(w, folder.string());
    alt(w, Qt::Key_R);
    EXPECT_FALSE(isOpen("excelallz"));
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(files(folder), 0u);
}

TEST_F(Windows, OneBaseTablePickedFromTheList)
{
    addRows("gjj24", "10001", "11", 2);
    addRows("gjj24", "10002", "11", 1);
    setLevel("2", "11", "北京");
    QWidget* w = start("excelj1bt");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("单表数据传送到EXCEL"));
    auto* list = w->findChild<QComboBox*>(QStringLiteral("tables"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 31);
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_FALSE(list->isEditable());

    click(w, "ok");  // the folder first
    EXPECT_EQ(texts(), std::vector<std::string>{"请按《浏览》按钮，选择数据存放路径！"});
    typeFolder(w, folder.string() + "/");
    click(w, "ok");
    EXPECT_EQ(texts().back(), "省级没有此功能！");
    EXPECT_EQ(asked.back().icon, ui::Icon::Warning);
    setLevel("1", "00");
    click(w, "ok");
    EXPECT_EQ(texts().back(), "国家级没有此功能！");
    setLevel("3", "11", "北京", "10001");
    click(w, "ok");
    EXPECT_EQ(texts().back(), "请选择基表！");
    EXPECT_EQ(asked.back().icon, ui::Icon::Information);
    EXPECT_TRUE(isOpen("excelj1bt"));
    EXPECT_EQ(files(folder), 0u);

    // Back from the folder box into the list: it drops down; a click picks.
    auto* box = w->findChild<QLineEdit*>(QStringLiteral("folder"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, qv::test::kWaitGuardMs));
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(box->hasFocus());
    QTest::keyClick(box, Qt::Key_Backtab);
    EXPECT_TRUE(list->hasFocus());
    QTRY_VERIFY_WITH_TIMEOUT(list->view()->isVisible(), qv::test::kWaitGuardMs);
    QAbstractItemView* view = list->view();
    const QModelIndex item = view->model()->index(9, 0);
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    QTRY_VERIFY_WITH_TIMEOUT(!view->isVisible(), qv::test::kWaitGuardMs);
    EXPECT_EQ(list->currentText(), QStringLiteral("gjj24   在校学生中其他情况"));
    click(w, "ok");
    EXPECT_FALSE(isOpen("excelj1bt"));
    EXPECT_FALSE(model::globals().j1);
    ASSERT_EQ(files(folder), 1u);
    const auto c = xlrdSheets(folder / "dgjj24.xls")[0];
    EXPECT_EQ(std::count_if(c.begin(), c.end(), [](const std::string& l) { return l.rfind("8\t3\tnumber", 0) == 0; }), 1);
    EXPECT_EQ(std::count_if(c.begin(), c.end(), [](const std::string& l) { return l.rfind("10\t3\tnumber", 0) == 0; }),
              0);  // the other school's row stays out
}

TEST_F(Windows, TheTranscriptionWindowsRefuseTheSchoolLevelAndTheSummaryOnesNone)
{
    setLevel("3", "11", "北京", "10001");
    QWidget* w = start("excelj1gb");
    EXPECT_EQ(w->findChild<QComboBox*>(QStringLiteral("tables"))->count(), 27);
    typeFolder(w, folder.string());
    click(w, "ok");
    EXPECT_EQ(texts().back(), "学校级没有此功能！");
    EXPECT_TRUE(isOpen("excelj1gb"));
    alt(w, Qt::Key_R);
    EXPECT_FALSE(model::globals().j1);

    QWidget* z = start("excelzgb");
    typeFolder(z, folder.string());
    alt(z, Qt::Key_Y);
    EXPECT_FALSE(isOpen("excelzgb"));
    EXPECT_EQ(files(folder), 78u);  // empty at school level: the templates as they are
    EXPECT_FALSE(model::globals().j1);

    QWidget* one = start("excelz1gb");
    EXPECT_EQ(one->findChild<QComboBox*>(QStringLiteral("tables"))->count(), 78);
    typeFolder(one, folder.string());
    click(one, "ok");
    EXPECT_EQ(texts().back(), "请选择表！");
    alt(one, Qt::Key_R);
}

TEST_F(Windows, ThePrintingWindowPrintsEveryPageOfEveryWorkbook)
{
    // A summary table long enough for several pages.
    addRowsAt(model::tablePath("gjz212"), "", "11", 1500);
    std::vector<std::pair<std::string, int>> pages;
    const fs::path pdf = root / "print.pdf";
    setWorkbookPrinter([&](xls::TemplateWorkbook& wb, int from, int to) {
        EXPECT_EQ(from, 1);
        EXPECT_EQ(to, 0);
        // The workbook is named after the file it is saved as.
        const int n = fs::path(wb.name()).filename() == "dgjz212.xls" ? xls::printWorkbook(wb, from, to, pdf) : 1;
        pages.emplace_back(fs::path(wb.name()).filename().string(), n);
    });
    QWidget* w = start("exclzbtp");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("数据传送到EXCEL并打印"));
    typeFolder(w, folder.string());
    alt(w, Qt::Key_Y);
    EXPECT_FALSE(isOpen("exclzbtp"));
    ASSERT_EQ(pages.size(), 79u);
    EXPECT_EQ(pages.front().first, "dgjz11.xls");  // the cover first
    const auto long212 = std::find_if(pages.begin(), pages.end(), [](const auto& p) { return p.first == "dgjz212.xls"; });
    ASSERT_NE(long212, pages.end());
    EXPECT_GT(long212->second, 1);
    EXPECT_EQ(files(folder), 79u);
}

// With a PDF file as the printer choice, the printing windows print each
// workbook to a PDF file of its own in the print folder, save it, and say
// where once the run is over.
TEST_F(Windows, UnderAPdfChoiceEachWorkbookPrintsToAFileOfItsOwnAndIsSaved)
{
    setWorkbookPrinter([](xls::TemplateWorkbook& wb, int from, int to) { xls::printWorkbook(wb, from, to); });
    report::setPrinterChoice(report::defaultPdfChoice().string());
    addRowsAt(model::tablePath("gjz212"), "", "11", 3);
    for (const char* window : {"exclzbtp", "exclzbtp"}) {
        QWidget* w = start(window);
        typeFolder(w, folder.string());
        answers = {ui::Answer::Ok};  // the second run replaces the workbooks
        alt(w, Qt::Key_Y);
        EXPECT_FALSE(isOpen(window));
        QTest::qWait(20);
    }
    report::setPrinterChoice("");
    EXPECT_EQ(files(folder), 79u);
    // Two runs of 79 print-outs, none over another.
    EXPECT_EQ(files(report::printFolder()), 2u * 79u);
    EXPECT_TRUE(fs::exists(report::printFolder() / "dgjz212.pdf"));
    EXPECT_TRUE(fs::exists(report::printFolder() / "dgjz212-2.pdf"));
    EXPECT_GE(qv::test::pdfPages(report::printFolder() / "dgjz212.pdf"), 1);
    const std::vector<std::string> told = texts();
    const auto notices = std::count_if(told.begin(), told.end(), [](const std::string& t) {
        return t.rfind("已打印到 PDF 文件，共 79 个", 0) == 0 &&
               t.find("保存在文件夹 " + report::printFolder().string() + " 中。") != std::string::npos;
    });
    EXPECT_EQ(notices, 2);  // one after each run

    // The base tables' printing window likewise, at school level.
    setLevel("3", "11", "北京", "10001");
    addRows("gjj231", "10001", "11", 2);
    setWorkbookPrinter([](xls::TemplateWorkbook& wb, int from, int to) { xls::printWorkbook(wb, from, to); });
    report::setPrinterChoice(report::defaultPdfChoice().string());
    const fs::path base = root / "base";
    fs::create_directories(base);
    QWidget* w = start("excljbtp");
    typeFolder(w, base.string());
    alt(w, Qt::Key_Y);
    EXPECT_FALSE(isOpen("excljbtp"));
    QTest::qWait(20);
    report::setPrinterChoice("");
    EXPECT_EQ(files(base), 31u);
    EXPECT_TRUE(fs::exists(base / "dgjj231.xls"));
    EXPECT_GE(qv::test::pdfPages(report::printFolder() / "dgjj231.pdf"), 1);
    EXPECT_EQ(files(report::printFolder()), 2u * 79u + 31u);
}

// The printing window of the summary transcriptions over a transcription
// table cut short: the line names it and says that its workbook was neither
// made nor printed; every other workbook is written and printed as over
// sound tables, and the run ends as always. A workbook of an earlier run
// stays as it was, and the line says so.
TEST_F(Windows, ThePrintingWindowGoesOnPastATableCutShortAndNamesIt)
{
    setLevel("1", "00", "全国");
    addRowsAt(engine::localDir() / "glgjz211", "", "11", 3);
    addRowsAt(engine::localDir() / "glgjz12", "", "11", 2);
    activate(main.get());
    const auto run = [&](const fs::path& into) {
        fs::create_directories(into);
        QWidget* w = start("exclzgbp");
        typeFolder(w, into.string());
        alt(w, Qt::Key_Y);
        EXPECT_FALSE(isOpen("exclzgbp"));
        EXPECT_FALSE(model::globals().j1);
        EXPECT_EQ(waits.back(), "完成！");
    };
    const auto printedSince = [&](std::size_t from) {
        std::vector<std::string> out;
        for (std::size_t i = from; i < printed.size(); ++i)
            out.push_back(printed[i].workbook);
        return out;
    };
    run(folder / "a");
    const Files sound = filesIn(folder / "a");
    ASSERT_EQ(sound.size(), 78u);
    std::vector<std::string> soundPrinted = printedSince(0);
    ASSERT_EQ(soundPrinted.size(), 78u);
    soundPrinted.erase(std::find(soundPrinted.begin(), soundPrinted.end(), "dglgjz211.xls"));

    const fs::path file = engine::localDir() / "glgjz211.dbf";
    fs::resize_file(file, fs::file_size(file) - 10);
    const std::string cut = qv::test::readFile(file);
    const std::string fault = "文件 " + file.string() + " 不是有效的表文件：文件被截断（记录数与文件长度不符），表 glgjz211 未传送，";
    const std::string remedy = "；将该文件移走后再启动本系统，即重新建立表 glgjz211";
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "over the workbooks of the sound run" : "into an empty folder");
        const fs::path into = folder / (earlier ? "a" : "b");
        if (earlier)
            fs::remove(into / "dglgjz12.xls");  // no overwrite question: the others stay until written anew
        const std::size_t boxes = asked.size(), notesFrom = notes.size(), printedFrom = printed.size();
        run(into);
        EXPECT_EQ(asked.size(), boxes);
        const std::string line =
            fault + "EXCEL文件 dglgjz211.xls " + (earlier ? "未重新生成" : "未生成") + "也未打印" + remedy;
        const auto said = std::count(notes.begin() + static_cast<std::ptrdiff_t>(notesFrom), notes.end(),
                                     std::pair(line, ui::WaitEnd::KeyOrClick));
        EXPECT_EQ(said, 1) << line;
        EXPECT_EQ(printedSince(printedFrom), soundPrinted);
        EXPECT_EQ(filesIn(into), earlier ? sound : without(sound, "dglgjz211.xls"));
        EXPECT_EQ(qv::test::readFile(file), cut);
    }
    // The keyboard goes back to the main window.
    EXPECT_EQ(shell::keyboardOwner(), main.get());
}

// A plain copy over a base table held by another program: after the copy
// the box names it, with what to do, below the tables it names as missing.
TEST_F(Windows, APlainCopyNamesATableHeldByAnotherProgramAtItsEnd)
{
    setLevel("3", "11", "北京", "10001");
    addRows("gjj231", "10001", "11", 2);
    fs::remove(model::tablePath("gjj24").string() + ".dbf");
    const fs::path file = model::tablePath("gjj231").string() + ".dbf";
    qv::test::HeldFile held;
    held.hold(file);
    activate(main.get());
    QWidget* w = start("excelallj");
    typeFolder(w, folder.string());
    alt(w, Qt::Key_Y);
    EXPECT_FALSE(isOpen("excelallj"));
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(texts(), std::vector<std::string>{"下列表不存在，未传送到EXCEL：\n" + model::tablePath("gjj24").string() +
                                                ".dbf\n下列表无法读取，未传送到EXCEL：\n表文件 " + file.string() +
                                                " 正被独占使用，无法打开，表 gjj231 未传送，EXCEL文件 gjj231.xls "
                                                "未生成；请先退出正在使用该表的程序，再重新运行"});
    EXPECT_EQ(waits.back(), "完成！");
    EXPECT_EQ(files(folder), 29u);
    EXPECT_FALSE(fs::exists(folder / "gjj231.xls"));
    EXPECT_EQ(shell::keyboardOwner(), main.get());
}

TEST_F(Windows, TheChosenTablesLoadByCtrlClick)
{
    setLevel("1", "00");
    addRows("gjj211", "10001", "11", 2);
    addRows("gjj231", "10001", "11", 2);
    addRows("gjj24", "10001", "11", 1);
    QWidget* e = start("excelallj");
    typeFolder(e, folder.string());
    alt(e, Qt::Key_Y);
    for (const char* t : {"gjj211", "gjj231", "gjj24"})
        empty(t);

    QWidget* w = start("xls1tabn");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("从EXCEL装入数据库"));
    EXPECT_EQ(title(w), "国家级装入：装入EXCEL文件格式基表的选定表");
    auto* left = w->findChild<QListWidget*>(QStringLiteral("List1"));
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->count(), 31);
    typeFolder(w, folder.string());
    click(w, "ok");
    EXPECT_EQ(texts().back(), "请选择要装入的.XLS文件！");
    EXPECT_TRUE(isOpen("xls1tabn"));
    // The list stands above the folder box in the tab order too.
    auto* box = w->findChild<QLineEdit*>(QStringLiteral("folder"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, qv::test::kWaitGuardMs));
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_Backtab);
    EXPECT_TRUE(left->hasFocus());

    auto ctrlClick = [&](const char* name) {
        const auto found = left->findItems(QString::fromLatin1(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        left->scrollToItem(found[0]);
        QTest::mouseClick(left->viewport(), Qt::LeftButton, Qt::ControlModifier, left->visualItemRect(found[0]).center());
    };
    for (const char* t : {"gjj231", "gjj211", "gjj231", "gjj231"})  // gjj231 chosen, dropped, chosen again
        ctrlClick(t);
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("Text1"))->text(), QStringLiteral("2"));
    EXPECT_EQ(w->findChild<QListWidget*>(QStringLiteral("List2"))->count(), 2);
    alt(w, Qt::Key_Y);
    EXPECT_FALSE(isOpen("xls1tabn"));
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(model::openTable("gjj211").size(), 2u);
    EXPECT_EQ(model::openTable("gjj231").size(), 2u);  // once
    EXPECT_EQ(model::openTable("gjj24").size(), 0u);
    EXPECT_EQ(waits.back(), "装入完成！");
}

// A workbook whose figure holds a text stops the load of the chosen tables:
// the message names the window by the caption a person sees on it.
TEST_F(Windows, AFailedLoadOfTheChosenTablesNamesTheWindowByItsCaption)
{
    setLevel("1", "00");
    const int x1 = column("gjj231", "x1");
    const fs::path file = writePlainFile("gjj231", {{"10001", "11"}}, [x1](xls::Sheet& sh, int r, int c) {
        if (r != 2 || c != x1)
            return std::optional<std::string>();
        sh.setText(r, c, "12a4");
        return std::optional<std::string>(std::string());
    });
    main->installMenu();
    main->showMaximized();
    QWidget* w = start("xls1tabn");
    ASSERT_EQ(w->windowTitle(), QStringLiteral("从EXCEL装入数据库"));
    typeFolder(w, folder.string());
    // Back into the list, down to the table.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    auto* left = w->findChild<QListWidget*>(QStringLiteral("List1"));
    ASSERT_NE(left, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), left);
    for (int i = 0; i < left->count() && !(left->currentItem() && left->currentItem()->text() == "gjj231"); ++i)
        QTest::keyClick(left, Qt::Key_Down);
    ASSERT_EQ(w->findChild<QLineEdit*>(QStringLiteral("Text1"))->text(), QStringLiteral("1"));
    alt(w, Qt::Key_Y);
    ASSERT_FALSE(texts().empty());
    EXPECT_EQ(texts().back(), "窗口 从EXCEL装入数据库 运行出错，本次操作已中止：\nEXCEL文件 " + file.string() +
                                  " 的工作表 gjj231 第 2 行第 " + std::to_string(x1) +
                                  " 列的内容“12a4”不是数值，不能装入表 gjj231 的数值字段 x1，此表未装入");
    EXPECT_EQ(asked.back().title, "信息窗口");
    EXPECT_FALSE(isOpen("xls1tabn"));
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(model::openTable("gjj231").size(), 0u);
    // The log keeps the window's system name.
    EXPECT_NE(qv::test::readFile(root / "temp" / "error.log").find("\txls1tabn\t"), std::string::npos);
}

TEST_F(Windows, TheAllTablesLoadEndsInItsReport)
{
    setLevel("2", "11", "北京");
    addRows("gjj231", "10001", "11", 2);
    QWidget* e = start("excelallj");
    typeFolder(e, folder.string());
    alt(e, Qt::Key_Y);
    empty("gjj231");
    fs::remove(folder / "gjj42.xls");

    QWidget* w = start("xls_dbf");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("从EXCEL文件装入数据库"));
    EXPECT_EQ(title(w), "省级装入：装入11北京的全部EXCEL文件格式基表");
    typeFolder(w, folder.string());
    alt(w, Qt::Key_Y);
    EXPECT_FALSE(isOpen("xls_dbf"));
    EXPECT_TRUE(noted("正在进行数据装入，请稍候。。。", ui::WaitEnd::NoWait));
    EXPECT_EQ(model::openTable("gjj231").size(), 2u);
    auto* report = windows::find("xxerr8");
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(model::globals().j1);  // held by the report window
    const auto lines = model::MessageLog().lines();
    EXPECT_EQ(lines.back(), std::string(40, ' ') + "***上述表未装入，其余表装入成功。***");
    EXPECT_EQ(lines[1], "??[" + (folder / "gjj42.xls").string() + "] 不存在  无法装入??");
    report->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(report, qv::test::kWaitGuardMs));
    alt(report, Qt::Key_X);
    EXPECT_FALSE(isOpen("xxerr8"));
    EXPECT_FALSE(model::globals().j1);
}

TEST_F(Windows, TheOneTableLoadTakesTheJurisdiction)
{
    setLevel("1", "00");
    addRows("gjj231", "10001", "11", 1);
    addRows("gjj231", "20001", "13", 1);
    QWidget* e = start("excelallj");
    typeFolder(e, folder.string());
    alt(e, Qt::Key_Y);
    empty("gjj231");
    setLevel("3", "13", "河北", "10001");  // school level: the jurisdiction, not the school
    QWidget* w = start("xlstodbf", {std::string("gjj231"), std::string("")});
    EXPECT_EQ(w->windowTitle(), QStringLiteral("将EXCEL表装入数据库中"));
    EXPECT_EQ(title(w), "将[gjj231.XLS] 装入数据库中");
    EXPECT_EQ(shell::controlText("xxflag1", "sendtab"), "gjj231");
    typeFolder(w, folder.string());
    alt(w, Qt::Key_Y);
    EXPECT_FALSE(isOpen("xlstodbf"));
    ASSERT_EQ(model::openTable("gjj231").size(), 1u);
    EXPECT_EQ(model::openTable("gjj231").record(0).trimmed("xxdm"), "20001");
}

}  // namespace
}  // namespace qv::spreadsheet::test
