// The print windows over a multi-select list: the chosen summary tables,
// one school's chosen base tables, blank forms, and pages of a per-major
// table; driven by clicks and keys as a person uses them.
#include "fixture.h"
#include "support/printdialog.h"
#include "support/rows.h"
#include "support/tempdir.h"
#include "support/waits.h"

#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace qv::test {
namespace {

class ListWindowTest : public PrintTest {
protected:
    static QString prompt(QWidget* w) { return w->findChild<QLabel*>(QStringLiteral("prompt"))->text(); }
    static QString count(QWidget* w) { return w->findChild<QLineEdit*>(QStringLiteral("Text1"))->text(); }
    static QStringList mirrored(QWidget* w)
    {
        QStringList out;
        auto* right = w->findChild<QListWidget*>(QStringLiteral("List2"));
        for (int i = 0; i < right->count(); ++i)
            out << right->item(i)->text();
        return out;
    }
    static QWidget* openBy(const std::string& path, const char* window)
    {
        shell::runCommand(path);
        flush();
        QWidget* w = windows::find(window);
        EXPECT_NE(w, nullptr) << window;
        EXPECT_TRUE(model::globals().j1);
        return w;
    }
    // Rows of one school's per-major table 212, enough for `pages` pages.
    static void majorRows(int n)
    {
        engine::Table t = model::openTable("gjj212");
        for (int i = 0; i < n; ++i) {
            engine::Record r = t.appendBlank();
            r.setText("xxdm", "10001");
            r.setText("zydmname2", "专业" + std::to_string(i + 1));
            r.setText("zydm", "212" + std::to_string(1000000 + i));
            r.setNum("x1", engine::Decimal(i + 1));
        }
        t.save();
    }
};

TEST_F(ListWindowTest, ChosenSummaryTablesPrintWholeInListOrder)
{
    addRow("gjz11", "", {{"provname", "测试单位"}});
    addRow("gjz131", "", {{"bh", "01"}, {"x1", "17"}});
    QWidget* w = openBy("预览打印报表 > 综表打印 > 选定综表打印", "prz1tabn");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("综表选定表预览打印"));
    EXPECT_EQ(prompt(w), QStringLiteral("请选择要打印哪些表："));
    EXPECT_EQ(w->findChild<QListWidget*>(QStringLiteral("List1"))->count(), 78);
    EXPECT_EQ(count(w), QString());

    // Pick 131, 12 and 921, then drop 921 again.
    pick(w, {"gjz131", "gjz12", "gjz921"});
    EXPECT_EQ(mirrored(w), (QStringList{"gjz12", "gjz131", "gjz921"}));
    EXPECT_EQ(count(w), QStringLiteral("3"));
    pick(w, {"gjz921"});
    EXPECT_EQ(count(w), QStringLiteral("2"));
    alt(w, Qt::Key_Y);
    EXPECT_EQ(sent(), (std::vector<std::string>{"pgjz12", "pgjz131"}));
    EXPECT_EQ(report::captures()[0].destination, report::Destination::Preview);
    EXPECT_TRUE(has(sentText(0), "测试单位"));  // the cover refilled from gjz11
    EXPECT_TRUE(has(sentText(1), "17"));
    EXPECT_FALSE(isOpen("prz1tabn"));
    EXPECT_FALSE(model::globals().j1);

    // 921 whole prints its filled form.
    w = openBy("预览打印报表 > 综表打印 > 选定综表打印", "prz1tabn");
    pick(w, {"gjz921"});
    alt(w, Qt::Key_Y);
    EXPECT_EQ(sent().back(), "pgjz921");
}

TEST_F(ListWindowTest, NothingChosenIsRefusedAndTheWindowStays)
{
    QWidget* w = openBy("预览打印报表 > 综表空表打印 > 综表空表选定表打印", "prze1tab");
    EXPECT_EQ(w->findChild<QListWidget*>(QStringLiteral("List1"))->count(), 76);
    pick(w, {"gjz131"});
    pick(w, {"gjz131"});  // and off again
    alt(w, Qt::Key_Y);
    EXPECT_EQ(messages, std::vector<std::string>{"请选择要打印的表！"});
    EXPECT_TRUE(isOpen("prze1tab"));
    EXPECT_TRUE(model::globals().j1);
    EXPECT_TRUE(sent().empty());
    // Cancel after a pick: nothing printed.
    pick(w, {"gjz131"});
    alt(w, Qt::Key_X);
    EXPECT_FALSE(isOpen("prze1tab"));
    EXPECT_FALSE(model::globals().j1);
    EXPECT_TRUE(sent().empty());
    // The next window starts with nothing picked.
    w = openBy("预览打印报表 > 综表空表打印 > 综表空表选定表打印", "prze1tab");
    EXPECT_TRUE(mirrored(w).isEmpty());
}

TEST_F(ListWindowTest, BlankSummaryFormsOverCatalogueRowsWithAnEmptyCover)
{
    addRow("pgjz11", "", {{"provname", "测试单位"}});
    QWidget* w = openBy("预览打印报表 > 综表空表打印 > 综表空表选定表打印", "prze1tab");
    pick(w, {"gjz12", "gjz131"});
    alt(w, Qt::Key_Y);
    EXPECT_EQ(sent(), (std::vector<std::string>{"pgjz12", "pgjz131"}));
    EXPECT_EQ(rows("pgjz11"), 0u);
    EXPECT_FALSE(has(sentText(0), "测试单位"));
    EXPECT_EQ(rows("pgjz131"), 21u);
    EXPECT_EQ(cell("pgjz131", 0, "x1"), "0");
}

TEST_F(ListWindowTest, OneSchoolsChosenTablesAfterTheWindowHasGone)
{
    addRow("gjj91", "10001", {{"bh", "01"}, {"x1", "4"}});
    addRow("gjj231", "10002", {{"bh", "01"}, {"x1", "4"}});
    QWidget* w = openBy("预览打印报表 > 基表打印 > 一所学校选定基表打印", "prj1tabn");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("基表选定表预览打印"));
    EXPECT_EQ(prompt(w), QStringLiteral("请选择要预览打印学校10001的哪些表?"));
    pick(w, {"gjj91", "gjj231"});
    alt(w, Qt::Key_Y);
    EXPECT_EQ(sent(), (std::vector<std::string>{"pgjj231", "pgjj91", "pgjj91x"}));
    EXPECT_EQ(rows("pgjj231"), 0u);  // no row of the school: an empty form
    EXPECT_FALSE(isOpen("prj1tabn"));
    EXPECT_FALSE(model::globals().j1);

    // Nothing picked: it closes without a word.
    w = openBy("预览打印报表 > 基表打印 > 一所学校选定基表打印", "prj1tabn");
    alt(w, Qt::Key_Y);
    EXPECT_FALSE(isOpen("prj1tabn"));
    EXPECT_FALSE(model::globals().j1);
    EXPECT_TRUE(messages.empty());
}

// The previews of a walk come one after another, each closed by the user;
// prz1tabn goes after the last, prj1tabn before the first.
TEST_F(ListWindowTest, PreviewsFollowOneAnother)
{
    report::setCapture({});
    std::vector<std::string> shown;
    report::setPreviewHook([&](QObject* dialog, int) {
        for (const char* name : {"prz1tabn", "prj1tabn"})
            if (QWidget* w = windows::find(name); w && w->isVisible())
                shown.push_back(name);
        shown.push_back(qobject_cast<QWidget*>(dialog)->windowTitle().toStdString());
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    QWidget* w = openBy("预览打印报表 > 综表打印 > 选定综表打印", "prz1tabn");
    pick(w, {"gjz131", "gjz132"});
    alt(w, Qt::Key_Y);
    EXPECT_EQ(shown, (std::vector<std::string>{"prz1tabn", "预览 pgjz131", "prz1tabn", "预览 pgjz132"}));
    EXPECT_FALSE(isOpen("prz1tabn"));

    shown.clear();
    w = openBy("预览打印报表 > 基表打印 > 一所学校选定基表打印", "prj1tabn");
    pick(w, {"gjj24"});
    alt(w, Qt::Key_Y);
    EXPECT_EQ(shown, (std::vector<std::string>{"预览 pgjj24"}));
}

// The previews of the menu print by keys alone: Tab from where each opens
// reaches its print button, shown with its text in the tool bar, and Return
// or Space on it prints into the print folder; the run says where, and the
// main window has the keyboard again.
TEST_F(ListWindowTest, MenuPreviewsPrintByTabAndTheirPrintButton)
{
    report::setCapture({});
    report::setPrinterChoice(report::defaultPdfChoice().string());
    struct Seen {
        std::string title, reached, text;
        bool closed = false;
    };
    std::vector<Seen> seen;
    Qt::Key press = Qt::Key_Return;
    report::setPreviewHook([&](QObject* dialog, int) {
        auto* preview = qobject_cast<QWidget*>(dialog);
        Seen s;
        s.title = preview->windowTitle().toStdString();
        if (!QTest::qWaitForWindowActive(preview, qv::test::kWaitGuardMs))
            ADD_FAILURE() << s.title << " is not active";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
            button && button->window() == preview && button->isVisible()) {
            s.reached = button->objectName().toStdString();
            s.text = button->text().toStdString();
            QTest::keyClick(button, press);
        }
        s.closed = !preview->isVisible();
        if (preview->isVisible())
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        seen.push_back(s);
    });
    const auto expectPrinted = [&](const std::string& title, const std::string& file) {
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].title, title);
        EXPECT_EQ(seen[0].reached, "printButton");
        EXPECT_EQ(seen[0].text, "打印(&P)");
        EXPECT_TRUE(seen[0].closed);
        EXPECT_TRUE(fs::exists(report::printFolder() / file)) << file;
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(has(messages[0], "已打印到 PDF 文件，共 1 个") && has(messages[0], file)) << messages[0];
        EXPECT_FALSE(model::globals().j1);
        EXPECT_TRUE(
            QTest::qWaitFor([this] { return QApplication::activeWindow() == main.get(); }, qv::test::kWaitGuardMs))
            << "the main window has not the keyboard";
        seen.clear();
        messages.clear();
    };
    activate(main.get());
    {
        PrintDialogAnswer answer;
        shell::runCommand("预览打印报表 > 基表空表打印 > 高基11 学校(机构)基本情况");
        flush();
        EXPECT_EQ(answer.answered, 1);
        EXPECT_EQ(answer.stayedOpen, 0);
    }
    expectPrinted("预览 epgjj11", "epgjj11.pdf");
    EXPECT_GE(test::pdfPages(report::printFolder() / "epgjj11.pdf"), 1);

    press = Qt::Key_Space;
    {
        PrintDialogAnswer answer;
        QWidget* w = openBy("预览打印报表 > 基表打印 > 一所学校选定基表打印", "prj1tabn");
        pick(w, {"gjj24"});
        alt(w, Qt::Key_Y);
        flush();
        EXPECT_EQ(answer.answered, 1);
        EXPECT_EQ(answer.stayedOpen, 0);
    }
    expectPrinted("预览 pgjj24", "pgjj24.pdf");
    const std::string printed = drawnText(report::printFolder() / "pgjj24.pdf");
    EXPECT_TRUE(has(printed, "高基24")) << printed;
    report::setPrinterChoice("");
}

// Previews printed on a root of a test's own: the program starts in a
// folder with a home elsewhere (the print dialog puts a file it is given
// without its folder under the home), prints go to PDF files, and each
// preview is printed from its print button reached by Tab, Return in it.
class PreviewPrintTest : public ListWindowTest {
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        fs::create_directories(place / "work");
        fs::create_directories(place / "home");
        start = std::make_unique<StartFolder>(place / "work");
        start->set("HOME", (place / "home").string());
        start->unset("QUENVAR_ROOT");
        report::setCapture({});
        report::setPreviewHook([this](QObject* dialog, int) {
            auto* preview = qobject_cast<QWidget*>(dialog);
            if (QTest::qWaitForWindowActive(preview, qv::test::kWaitGuardMs)) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                if (auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget()); b && b->window() == preview) {
                    ++printed;
                    QTest::keyClick(b, Qt::Key_Return);
                }
            }
            if (preview->isVisible())
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        });
    }
    void TearDown() override
    {
        report::setPrinterChoice("");
        ListWindowTest::TearDown();
        start.reset();
    }
    // The program started on this root, printing to PDF files.
    void startOn(const std::string& root)
    {
        shell::prepare(engine::chooseRoot(root), false);
        report::setPrinterChoice(report::defaultPdfChoice().string());
        activate(main.get());
    }
    void printBlank11()
    {
        shell::runCommand("预览打印报表 > 基表空表打印 > 高基11 学校(机构)基本情况");
        flush();
    }

    TempDir place;
    std::unique_ptr<StartFolder> start;
    int printed = 0;  // print buttons pressed
};

// A root given relative to the folder the program starts in is that folder's
// root: the preview's print writes its file into its print folder and says
// so, as on the root given whole; nothing goes under the home.
TEST_F(PreviewPrintTest, APreviewPrintsOnARootGivenRelative)
{
    startOn("roots/r");
    const fs::path folder = fs::current_path() / "roots" / "r" / "打印";
    {
        PrintDialogAnswer answer;
        printBlank11();
        EXPECT_EQ(answer.answered, 1);
        EXPECT_EQ(answer.stayedOpen, 0);
    }
    EXPECT_EQ(printed, 1);
    EXPECT_TRUE(fs::exists(folder / "epgjj11.pdf"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(has(messages[0], "已打印到 PDF 文件，共 1 个") && has(messages[0], "保存在文件夹 " + folder.string()))
        << messages[0];
    EXPECT_TRUE(fs::is_empty(place / "home"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == main.get(); }, qv::test::kWaitGuardMs))
        << "the main window has not the keyboard";
}

// A print whose file does not open says so in a box naming the file, and
// names no print-out: from the preview (a file typed in its print dialog
// without its folder, which the dialog puts under the home where there is
// no such folder) and from the batch (a file where the print folder belongs).
TEST_F(PreviewPrintTest, APrintWhoseFileDoesNotOpenNamesIt)
{
    startOn((fs::current_path() / "root").string());
    fs::create_directories(place / "work" / "here");
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        auto* file = d ? d->findChild<QLineEdit*>(QStringLiteral("filename")) : nullptr;
        if (!file || !file->isVisible() || QApplication::activeWindow() != d)
            return;
        typing.stop();
        file->setFocus();
        QTest::keyClick(file, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(file, QStringLiteral("here/x.pdf"));
        QTest::keyClick(file, Qt::Key_Return);
    });
    typing.start(20);
    printBlank11();
    EXPECT_FALSE(typing.isActive()) << "no print dialog came";
    EXPECT_EQ(printed, 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "以下报表未能打印：\nepgjj11：无法打开打印输出 epgjj11（文件 " +
                               (place.path() / "home" / "here" / "x.pdf").string() + "）");
    EXPECT_FALSE(fs::exists(place / "home" / "here"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == main.get(); }, qv::test::kWaitGuardMs))
        << "the main window has not the keyboard";

    messages.clear();
    fs::remove_all(report::printFolder());
    test::writeFile(report::printFolder(), "");
    shell::runCommand("预览打印报表 > 基表空表打印 > 分专业表续表打印(直接打印) > 高基25 在职人员攻读博士、硕士学位分专业（领域）学生数");
    flush();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "以下报表未能打印：\nepgjj25x：无法打开打印输出 epgjj25x（文件 " +
                               (report::printFolder() / "epgjj25x.pdf").string() + "）");
}

// A history and an explanation too long for their boxes: the previews of
// 91 and 93 show all their pages.
TEST_F(ListWindowTest, PreviewsShowEveryPageOfALongMemo)
{
    addRow("gjj91", "10001", {{"x34", schoolHistory(12000)}});
    addRow("gjj93", "10001", {{"x1", schoolHistory(12000)}});
    activate(main.get());
    report::setCapture({});
    std::vector<std::pair<std::string, int>> shown;
    report::setPreviewHook([&](QObject* dialog, int) {
        shown.push_back({qobject_cast<QWidget*>(dialog)->windowTitle().toStdString(),
                         dialog->findChild<QPrintPreviewWidget*>()->pageCount()});
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    QWidget* w = openBy("预览打印报表 > 基表打印 > 一所学校选定基表打印", "prj1tabn");
    pick(w, {"gjj91", "gjj93"});
    alt(w, Qt::Key_Y);
    const int history = report::pageCount("pgjj91x"), explanation = report::pageCount("pgjj93");
    EXPECT_GE(history, 3);
    EXPECT_GE(explanation, 3);
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, int>>{
                         {"预览 pgjj91", 1}, {"预览 pgjj91x", history}, {"预览 pgjj93", explanation}}));
    EXPECT_FALSE(isOpen("prj1tabn"));
    EXPECT_FALSE(model::globals().j1);
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == main.get(); }, qv::test::kWaitGuardMs))
        << "the main window has not the keyboard";
}

TEST_F(ListWindowTest, BlankBaseFormsFromTheRowCatalogue)
{
    QWidget* w = windows::open("prje1tab");
    flush();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("基表空表选定表预览打印"));
    EXPECT_EQ(w->findChild<QListWidget*>(QStringLiteral("List1"))->count(), 29);
    pick(w, {"gjj261", "gjj41", "gjj231"});
    alt(w, Qt::Key_Y);
    EXPECT_EQ(sent(), (std::vector<std::string>{"epgjj231", "epgjj261"}));
    EXPECT_EQ(rows("pgjj231"), 9u);
    // 41 has no print table: named, the others printed.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(has(messages[0], "epgjj41：")) << messages[0];
    EXPECT_FALSE(isOpen("prje1tab"));
}

TEST_F(ListWindowTest, PagesOfAPerMajorTablePrintOneByOneInTextOrder)
{
    majorRows(300);
    QWidget* w = openBy("预览打印报表 > 基表打印 > 分专业表 分页打印 > 高基212表分页打印", "prj212fy");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("分专业表分页打印(直接输出到打印机)"));
    EXPECT_EQ(prompt(w), QStringLiteral("请选择要直接打印学校分专业表高基212表的第几页?"));
    EXPECT_TRUE(w->findChildren<QLabel*>().size() > 0);
    alt(w, Qt::Key_Y);
    EXPECT_EQ(messages, std::vector<std::string>{"请选择要打印的页！"});
    EXPECT_TRUE(isOpen("prj212fy"));
    pick(w, {"2", "10", "5"});
    alt(w, Qt::Key_Y);
    const auto& c = report::captures();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].fromPage, 10);
    EXPECT_EQ(c[1].fromPage, 2);
    EXPECT_EQ(c[2].fromPage, 5);
    for (const report::Capture& p : c) {
        EXPECT_EQ(p.job, "pgjj212");
        EXPECT_EQ(p.destination, report::Destination::PrinterRange);
        EXPECT_EQ(p.toPage, p.fromPage);
        EXPECT_EQ(pdfPages(p.pdf), 1);
    }
    EXPECT_TRUE(has(drawnText(c[1].pdf), "第 2 页")) << drawnText(c[1].pdf);
    EXPECT_FALSE(has(drawnText(c[1].pdf), "专业1 ")) << drawnText(c[1].pdf);
    EXPECT_EQ(rows("pgjj212"), 300u);
    EXPECT_FALSE(isOpen("prj212fy"));
    EXPECT_FALSE(model::globals().j1);
}

}  // namespace
}  // namespace qv::test
