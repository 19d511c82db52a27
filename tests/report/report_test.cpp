// The report writer: layout files, PDF output read back with pdftotext,
// page ranges, continuation pages, the preview and plain-text printing.
#include "engine/paths.h"
#include "engine/table.h"
#include "model/layout.h"
#include "model/shipped.h"
#include "report/document.h"
#include "report/generate.h"
#include "report/jobs.h"
#include "report/layoutfile.h"
#include "report/report.h"
#include "support/pdftext.h"
#include "support/printdialog.h"
#include "support/tempdir.h"
#include "support/waits.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <memory>
#include <numeric>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qv;
using qv::test::PrintDialogAnswer;
using report::Destination;
using report::Output;
using report::ReportError;

using Text = test::PdfText;
using test::pdfPages;
using test::pdfText;

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// The first line holding `needle`, or "".
std::string lineWith(const std::string& text, const std::string& needle)
{
    for (const std::string& l : linesOf(text))
        if (l.find(needle) != std::string::npos)
            return l;
    return {};
}

// Words of `line` appear in this order.
bool inOrder(const std::string& line, const std::vector<std::string>& words)
{
    std::size_t pos = 0;
    for (const std::string& w : words) {
        pos = line.find(w, pos);
        if (pos == std::string::npos)
            return false;
        pos += w.size();
    }
    return true;
}

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::setRoot(tmp_.path());
        engine::ensureTree();
        report::setPrinterChoice("");
        report::setPreviewHook({});
        report::setPrintOutNotice({});  // nothing told of the tests before
    }

    void writeLayout(const std::string& name, const std::string& text)
    {
        test::writeFile(engine::reportsDir() / (name + ".qvr"), text);
    }

    struct Row {
        std::string name, bh;
        long x1;
        std::string x2;
    };

    // local/ptest: a school header, a row name and number and two cells.
    void makeTable(const std::vector<Row>& rows)
    {
        engine::Table t = engine::Table::create(
            engine::localDir() / "ptest",
            {engine::C("xxdm", 5), engine::C("xxmc", 40), engine::C("bhname", 30), engine::C("bh", 3),
             engine::N("x1", 8), engine::N("x2", 10, 2)});
        for (const Row& r : rows) {
            engine::Record rec = t.appendBlank();
            rec.setText("xxdm", "10001");
            rec.setText("xxmc", "北京大学");
            rec.setText("bhname", r.name);
            rec.setText("bh", r.bh);
            rec.setNum("x1", engine::Decimal(r.x1));
            rec.setNum("x2", engine::Decimal::parse(r.x2));
        }
        t.save();
    }

    static std::vector<Row> numberedRows(int n)
    {
        std::vector<Row> rows;
        for (int i = 1; i <= n; ++i)
            rows.push_back({"行" + std::to_string(i), std::to_string(i), 1000 + i, "0"});
        return rows;
    }

    std::filesystem::path pdf(const std::string& name) const { return tmp_ / (name + ".pdf"); }

    test::TempDir tmp_;
};

const char* kLayout = R"(# a small form
table local/ptest
title 学生变动情况
form 高基231
orientation portrait
heading 学校名称：{xxmc} | 学校代码：{xxdm}
pagefooter | 第 {page} 页 |
column bhname 50 head=甲
column bh 12 head=乙
column x1 30 head=1
column x2 30 head=2 zero=show
caption 0 0 2 2 项目
caption 0 2 1 2 增加学生数
caption 1 2 1 1 招生
caption 1 3 1 1 复学
)";

TEST_F(ReportTest, PdfHoldsTitleCaptionsRowsAndFiguresInOrder)
{
    makeTable({{"普通本科", "01", 4321, "12.50"}, {"其中女生", "02", 0, "0"}, {"专科", "03", 77, "3"}});
    writeLayout("ptest", kLayout);
    EXPECT_EQ(report::runReport("ptest", Destination::Pdf, 0, 0, pdf("a")), 1);
    const std::string text = pdfText(pdf("a"));

    // Drawn order: the caption block's labels top to bottom, left to right
    // (a label spanning two lines sits lower than its neighbour on the page).
    const std::string drawn = pdfText(pdf("a"), 0, 0, Text::Drawn);
    EXPECT_TRUE(inOrder(drawn, {"学生变动情况", "学校名称：北京大学", "学校代码：10001", "项目", "增加学生数", "招生",
                                "复学", "甲", "乙", "1", "2", "普通本科", "其中女生", "专科", "第 1 页"}))
        << drawn;
    EXPECT_TRUE(inOrder(lineWith(text, "学生变动情况"), {"高基231", "学生变动情况"})) << text;
    EXPECT_TRUE(inOrder(lineWith(text, "学校名称"), {"学校名称：北京大学", "学校代码：10001"})) << text;
    EXPECT_TRUE(inOrder(lineWith(text, "招生"), {"招生", "复学"})) << text;
    EXPECT_TRUE(inOrder(lineWith(text, "甲"), {"甲", "乙", "1", "2"})) << text;
    EXPECT_TRUE(inOrder(lineWith(text, "普通本科"), {"普通本科", "01", "4321", "12.50"})) << text;
    EXPECT_TRUE(inOrder(lineWith(text, "专科"), {"专科", "03", "77", "3.00"})) << text;
    // x1 prints zero blank (the layout's default), x2 shows it.
    const std::string women = lineWith(text, "其中女生");
    EXPECT_TRUE(inOrder(women, {"其中女生", "02", "0.00"})) << women;
    EXPECT_EQ(women.find(" 0 "), std::string::npos) << women;
    EXPECT_EQ(women.substr(women.find("02") + 2).find_first_of("123456789"), std::string::npos) << women;
}

// The layout check names what reads badly on a page: a text beyond it (a
// heading wider than the page), one too small. A heading wider than the grid
// under it runs on over the page, whole.
TEST_F(ReportTest, LayoutFaultsNameTextsCutOrTooSmall)
{
    makeTable({{"普通本科", "01", 4321, "12.50"}});
    writeLayout("ptest", kLayout);
    EXPECT_TRUE(report::layoutFaults("ptest", 6).empty());
    const std::vector<std::string> small = report::layoutFaults("ptest", 12);
    ASSERT_FALSE(small.empty());
    EXPECT_EQ(small.front().rfind("ptest 第1页：“", 0), 0u) << small.front();
    EXPECT_NE(small.front().find("”只有 9.00 磅"), std::string::npos) << small.front();

    std::string heading;
    for (int i = 0; i < 21; ++i)  // 42 characters of 9 points: 133 mm over a grid of 122
        heading += "说明";
    writeLayout("ptest", std::string(kLayout) + "heading " + heading + "\n");
    EXPECT_EQ(report::layoutFaults("ptest", 6), std::vector<std::string>{});
    report::runReport("ptest", Destination::Pdf, 0, 0, pdf("wide"));
    EXPECT_NE(pdfText(pdf("wide"), 0, 0, Text::Drawn).find(heading), std::string::npos);
    for (int i = 21; i < 32; ++i)  // 203 mm on a page of 190
        heading += "说明";
    writeLayout("ptest", std::string(kLayout) + "heading " + heading + "\n");
    EXPECT_EQ(report::layoutFaults("ptest", 6), (std::vector<std::string>{"ptest 第1页：“" + heading + "”超出页面"}));
}

// Characters that the CJK fonts draw with the glyph of a radical or of a
// control code, and Latin runs with figures, read back as they were drawn.
TEST_F(ReportTest, PdfTextReadsAsDrawn)
{
    const std::string sample = "高等学校 长江大学 门类 见习 马克思主义 言语 人数 页码 gjj231 x 12.50 No. 7";
    makeTable({{"普通本科", "01", 1, "0"}});
    writeLayout("ptest", "table local/ptest\ntitle " + sample + "\nheading " + sample + "\ncolumn bhname 40\n");
    report::runReport("ptest", Destination::Pdf, 0, 0, pdf("body"));
    const std::string body = pdfText(pdf("body"), 0, 0, Text::Drawn);
    EXPECT_TRUE(inOrder(body, {sample, sample})) << body;

    report::printTextLines({sample}, Output{Destination::Pdf, 0, 0, pdf("mono")});
    const std::string mono = pdfText(pdf("mono"), 0, 0, Text::Drawn);
    EXPECT_NE(mono.find(sample), std::string::npos) << mono;
}

TEST_F(ReportTest, LongTableContinuesWithCaptionRepeated)
{
    makeTable(numberedRows(120));
    writeLayout("ptest", kLayout);
    const int pages = report::pageCount("ptest");
    ASSERT_GE(pages, 3);
    EXPECT_EQ(report::runReport("ptest", Destination::Pdf, 0, 0, pdf("all")), pages);
    EXPECT_EQ(pdfPages(pdf("all")), pages);

    int next = 1;  // every row once, in order, across the pages
    const std::regex row("行([0-9]+) +([0-9]+) +([0-9]+)");
    for (int p = 1; p <= pages; ++p) {
        const std::string page = pdfText(pdf("all"), p, p);
        EXPECT_TRUE(inOrder(page, {"学生变动情况", "增加学生数", "招生", "复学", "甲", "乙", "行"})) << "page " << p;
        EXPECT_NE(pdfText(pdf("all"), p, p, Text::Drawn).find("第 " + std::to_string(p) + " 页"), std::string::npos)
            << "page " << p;
        int onPage = 0;
        for (const std::string& line : linesOf(page)) {
            std::smatch m;
            if (!std::regex_search(line, m, row))
                continue;
            EXPECT_EQ(std::stoi(m[1]), next) << line;
            EXPECT_EQ(std::stoi(m[2]), next) << line;
            EXPECT_EQ(std::stoi(m[3]), 1000 + next) << line;
            ++next;
            ++onPage;
        }
        EXPECT_GT(onPage, 0) << "page " << p;
    }
    EXPECT_EQ(next, 121);
}

// The rows of kLayout's form on a page of a PDF, by their text.
int rowsOn(const std::filesystem::path& file, int page)
{
    int n = 0;
    for (const std::string& line : linesOf(pdfText(file, page, page)))
        n += std::regex_search(line, std::regex("(行|组|子)[0-9]+ +[0-9]+ +[0-9]+"));
    return n;
}

// A page never parts a row from the more indented rows under it, and never
// leaves one or two lines alone on the next page.
TEST_F(ReportTest, PagesKeepGroupsTogetherAndLeaveNoLineAlone)
{
    writeLayout("ptest", kLayout);
    makeTable(numberedRows(200));
    report::runReport("ptest", Destination::Pdf, 0, 0, pdf("plain"));
    const int first = rowsOn(pdf("plain"), 1);
    ASSERT_GT(first, 10);

    // One line more than the first page holds: three go on together.
    makeTable(numberedRows(first + 1));
    report::runReport("ptest", Destination::Pdf, 0, 0, pdf("one"));
    ASSERT_EQ(pdfPages(pdf("one")), 2);
    EXPECT_EQ(rowsOn(pdf("one"), 2), 3);

    // A group whose sub-rows would cross the page goes over whole.
    std::vector<Row> rows = numberedRows(first - 2);
    rows.push_back({"组1", "90", 90, "0"});
    for (int i = 1; i <= 4; ++i)
        rows.push_back({"  子" + std::to_string(i), std::to_string(90 + i), 90 + i, "0"});
    for (const Row& r : numberedRows(10))
        rows.push_back({r.name + "0", r.bh + "0", r.x1, r.x2});
    makeTable(rows);
    report::runReport("ptest", Destination::Pdf, 0, 0, pdf("group"));
    EXPECT_EQ(rowsOn(pdf("group"), 1), first - 2);
    EXPECT_TRUE(inOrder(pdfText(pdf("group"), 2, 2), {"组1", "子1", "子4"}));
}

// Blank lines at the end of the rows (a blank form's room to write in) are
// all printed: those that run over a page stay on it, its lines drawn
// shorter, when they fit at four fifths of their height; else they go on to
// the next page, which holds at least four lines.
TEST_F(ReportTest, BlankLinesAtTheEndAreAllPrinted)
{
    std::string layout = kLayout;
    layout.erase(layout.find(" zero=show"), std::string(" zero=show").size());
    // The lines a full page holds at a row height.
    const auto fullPage = [&](const std::string& rowHeight) {
        writeLayout("ptest", layout + "rowheight " + rowHeight + "\n");
        makeTable(numberedRows(200));
        return report::linesOnSheets("ptest").front();
    };
    const int page = fullPage("6"), tall = fullPage("30");
    ASSERT_GT(page, 30);
    ASSERT_GT(tall, 4);
    struct Case {
        const char* rowHeight;  // of the layout, mm
        int written, blank;     // rows with text, then the blank ones
        std::vector<int> sheets;
    };
    const Case cases[] = {
        {"6", 5, 14, {19}},
        {"6", page + 5, 14, {page, 19}},
        {"6", page - 6, 8, {page + 2}},        // two over: the page's lines drawn shorter
        {"6", 0, page + 2, {page + 2}},        // a continuation sheet likewise
        {"6", page - 3, 14, {page, 11}},       // eleven over: too many to draw shorter
        {"30", tall - 1, 3, {tall - 2, 4}},    // two over a page of few lines: four go on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rowHeight) + " mm, " + std::to_string(c.written) + " written, " +
                     std::to_string(c.blank) + " blank");
        writeLayout("ptest", layout + "rowheight " + c.rowHeight + "\n");
        std::vector<Row> rows = numberedRows(c.written);
        rows.insert(rows.end(), static_cast<std::size_t>(c.blank), Row{"", "", 0, "0"});
        makeTable(rows);
        EXPECT_EQ(report::linesOnSheets("ptest"), c.sheets);
        const int sheets = static_cast<int>(c.sheets.size());
        EXPECT_EQ(report::runReport("ptest", Destination::Pdf, 0, 0, pdf("blank")), sheets);
        EXPECT_EQ(rowsOn(pdf("blank"), sheets),
                  std::max(0, c.written - std::accumulate(c.sheets.begin(), c.sheets.end() - 1, 0)));
        EXPECT_EQ(report::layoutFaults("ptest", 6), std::vector<std::string>{});
    }
}

// Title and headings on the first page only; the page header on every page
// with the number of pages; continuation pages take more rows.
TEST_F(ReportTest, TitleOnFirstPageOnlyAndPageHeader)
{
    makeTable(numberedRows(120));
    writeLayout("ptest", std::string(kLayout) + "titlepages first\npageheader {xxmc} | | 共 {pages} 页\n");
    const int pages = report::pageCount("ptest");
    ASSERT_GE(pages, 3);
    report::runReport("ptest", Destination::Pdf, 0, 0, pdf("first"));
    const std::string one = pdfText(pdf("first"), 1, 1, Text::Drawn);
    const std::string two = pdfText(pdf("first"), 2, 2, Text::Drawn);
    const std::string total = "共 " + std::to_string(pages) + " 页";
    EXPECT_TRUE(inOrder(one, {"北京大学", total, "学生变动情况", "学校代码：10001", "增加学生数", "行1 ", "第 1 页"})) << one;
    EXPECT_TRUE(inOrder(two, {"北京大学", total, "增加学生数", "第 2 页"})) << two;
    EXPECT_EQ(two.find("学生变动情况"), std::string::npos) << two;
    EXPECT_EQ(two.find("学校代码"), std::string::npos) << two;
    const auto rows = [](const std::string& text) {
        int n = 0;
        for (const std::string& l : linesOf(text))
            n += l.rfind("行", 0) == 0;
        return n;
    };
    EXPECT_GT(rows(two), rows(one));
}

TEST_F(ReportTest, PageRangePrintsOnlyThatPage)
{
    makeTable(numberedRows(120));
    writeLayout("ptest", kLayout);
    ASSERT_GE(report::pageCount("ptest"), 3);
    report::runReport("ptest", Destination::Pdf, 0, 0, pdf("all"));
    const std::string second = pdfText(pdf("all"), 2, 2);

    EXPECT_EQ(report::runReport("ptest", Output{Destination::Pdf, 2, 2, pdf("p2")}), 1);
    EXPECT_EQ(pdfPages(pdf("p2")), 1);
    const std::string text = pdfText(pdf("p2"));
    EXPECT_EQ(text, second);
    EXPECT_NE(pdfText(pdf("p2"), 0, 0, Text::Drawn).find("第 2 页"), std::string::npos);
    EXPECT_EQ(text.find("1001"), std::string::npos);  // row 1 is on page 1

    // Beyond the last page nothing is sent and no file is written.
    EXPECT_EQ(report::runReport("ptest", Output{Destination::Pdf, 99, 99, pdf("none")}), 0);
    EXPECT_FALSE(std::filesystem::exists(pdf("none")));
}

// A fill that found no rows (no catalogue, no rows of the school): one page
// of the form with its title, heading labels and caption block.
TEST_F(ReportTest, EmptyPrintTablePrintsTheBareForm)
{
    makeTable({});
    writeLayout("ptest", kLayout);
    EXPECT_EQ(report::pageCount("ptest"), 1);
    EXPECT_EQ(report::runReport("ptest", Destination::Pdf, 0, 0, pdf("bare")), 1);
    const std::string text = pdfText(pdf("bare"), 0, 0, Text::Drawn);
    EXPECT_TRUE(inOrder(text, {"学生变动情况", "学校名称：", "学校代码：", "项目", "增加学生数", "甲", "第 1 页"})) << text;
    EXPECT_EQ(text.find("北京大学"), std::string::npos) << text;
}

TEST_F(ReportTest, TwoLayoutsRunOneAfterTheOtherOverOneFill)
{
    makeTable({{"普通本科", "01", 5, "1"}});
    writeLayout("ptest", kLayout);
    writeLayout("ptestx", "table local/ptest\ntitle 续表\ncolumn bhname 40\ncolumn x2 20\n");
    EXPECT_EQ(report::runReports({"ptest", "ptestx"}, Output{Destination::Pdf, 0, 0, pdf("both")}), 2);
    EXPECT_EQ(pdfPages(pdf("both")), 2);
    EXPECT_TRUE(inOrder(pdfText(pdf("both"), 1, 1), {"学生变动情况", "普通本科", "5"}));
    EXPECT_TRUE(inOrder(pdfText(pdf("both"), 2, 2), {"续表", "普通本科", "1.00"}));
}

TEST_F(ReportTest, PreviewOpensAndClosesOffscreen)
{
    makeTable(numberedRows(120));
    writeLayout("ptest", kLayout);
    int shownPages = -1;
    int calls = 0;
    report::setPreviewHook([&](QObject* dialog, int pages) {
        ++calls;
        shownPages = pages;
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    report::runReports({"ptest", "ptest"}, Output{Destination::Preview, 0, 0, {}});
    EXPECT_EQ(calls, 2);  // one preview after the other
    EXPECT_EQ(shownPages, report::pageCount("ptest"));
}

// Under a PDF choice the preview prints to a new file of the print folder,
// not to a file of the home folder.
TEST_F(ReportTest, PreviewPrintsIntoThePrintFolderUnderAPdfChoice)
{
    makeTable(numberedRows(3));
    writeLayout("ptest", kLayout);
    report::setPrinterChoice(report::defaultPdfChoice().string());
    std::string target;
    report::setPreviewHook([&](QObject* dialog, int) {
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog))
            target = preview->printer()->outputFileName().toStdString();
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    report::runReport("ptest", Destination::Preview);
    report::setPreviewHook({});
    report::setPrinterChoice("");
    EXPECT_EQ(target, (report::printFolder() / "ptest.pdf").string());
    EXPECT_TRUE(report::pendingPrintOuts().empty());  // nothing printed, nothing told
}

// The preview prints by the keyboard: Ctrl+P and Alt+P open the printing
// as its print tool does.
TEST_F(ReportTest, PreviewPrintsByCtrlPAndAltP)
{
    makeTable(numberedRows(3));
    writeLayout("ptest", kLayout);
    for (const QKeyCombination key : {Qt::CTRL | Qt::Key_P, Qt::ALT | Qt::Key_P}) {
        QString opened;
        report::setPreviewHook([&](QObject* dialog, int) {
            auto* preview = qobject_cast<QWidget*>(dialog);
            ASSERT_NE(preview, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowActive(preview, qv::test::kWaitGuardMs));
            // What the key opens over the preview (the print dialog, or the
            // file chooser where the printer is a file), noted and closed.
            QTimer answer;
            QObject::connect(&answer, &QTimer::timeout, [&] {
                QWidget* m = QApplication::activeModalWidget();
                if (auto* d = qobject_cast<QDialog*>(m); d && d != preview) {
                    opened = QString::fromLatin1(d->metaObject()->className());
                    d->reject();
                }
            });
            answer.start(20);
            QTest::keyClick(preview, key.key(), key.keyboardModifiers());
            answer.stop();
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        });
        report::runReports({"ptest"}, Output{Destination::Preview, 0, 0, {}});
        EXPECT_TRUE(opened == QStringLiteral("QPrintDialog") || opened == QStringLiteral("QFileDialog"))
            << opened.toStdString();
    }
}

// The print button of an open preview.
QPushButton* printButtonOf(QWidget* preview)
{
    return preview->findChild<QPushButton*>(QStringLiteral("printButton"));
}

// What a print from the preview wrote: the new files of the print folder.
std::vector<std::filesystem::path> printedFiles()
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(report::printFolder(), ec))
        if (e.path().extension() == ".pdf")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// At the size it opens with on the screen of the test (800x600 unless told)
// and at the size it takes on each small screen, the preview lies on the
// screen and shows its print button, with its text and key, in its tool bar
// and not folded away behind the bar's extension.
TEST_F(ReportTest, PreviewShowsItsPrintButtonOnEverySmallScreen)
{
    if (const char* size = std::getenv("QUENVAR_TEST_SCREEN")) {
        const QSize s = QGuiApplication::primaryScreen()->size();
        ASSERT_EQ(std::to_string(s.width()) + "x" + std::to_string(s.height()), size);
    }
    makeTable(numberedRows(3));
    writeLayout("ptest", kLayout);
    std::vector<std::string> seen;
    report::setPreviewHook([&](QObject* dialog, int) {
        auto* preview = qobject_cast<QWidget*>(dialog);
        const QRect screen = preview->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(preview->frameGeometry()))
            << preview->frameGeometry().width() << "x" << preview->frameGeometry().height();
        EXPECT_GE(preview->width(), screen.width() * 3 / 4);
        QPushButton* button = printButtonOf(preview);
        if (button == nullptr) {
            ADD_FAILURE() << "no print button";
        } else {
            EXPECT_EQ(button->text(), QStringLiteral("打印(&P)"));
            EXPECT_TRUE(button->toolTip().contains(QStringLiteral("Ctrl+P"))) << button->toolTip().toStdString();
            auto* bar = preview->findChild<QToolBar*>();
            ASSERT_NE(bar, nullptr);
            const auto shows = [&](const QSize& size) {
                preview->resize(size);
                QCoreApplication::processEvents();
                const QRect at(button->mapTo(bar, QPoint(0, 0)), button->size());
                return button->isVisible() && button->parentWidget() == bar && bar->rect().contains(at) &&
                       button->width() >= button->sizeHint().width();
            };
            for (const QSize screenSize : {QSize(800, 600), QSize(1024, 768)}) {
                const QSize size = report::detail::previewSize(QRect(QPoint(0, 0), screenSize));
                EXPECT_LE(size.width(), screenSize.width());
                EXPECT_LE(size.height(), screenSize.height());
                EXPECT_TRUE(shows(size)) << size.width() << "x" << size.height();
                seen.push_back(std::to_string(size.width()) + "x" + std::to_string(size.height()));
            }
            // Narrower still, the bar folds its other tools first.
            EXPECT_TRUE(shows(QSize(320, 240)));
        }
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    report::runReport("ptest", Destination::Preview);
    EXPECT_EQ(seen, (std::vector<std::string>{"720x540", "921x691"}));
}

// Tab from where the preview opens reaches the print button, and Space or
// Return on it prints: under a PDF choice into a new file of the print
// folder, which the run then tells of.
TEST_F(ReportTest, TabReachesThePrintButtonAndItsKeysPrint)
{
    makeTable(numberedRows(120));
    writeLayout("ptest", kLayout);
    report::setPrinterChoice(report::defaultPdfChoice().string());
    int round = 0;
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Space ? "Space" : "Return");
        std::string opened, reached, after;
        PrintDialogAnswer answer;
        report::setPreviewHook([&](QObject* dialog, int) {
            auto* preview = qobject_cast<QWidget*>(dialog);
            if (!QTest::qWaitForWindowActive(preview, qv::test::kWaitGuardMs))
                ADD_FAILURE() << "the preview is not active";
            QWidget* first = QApplication::focusWidget();
            opened = first ? first->metaObject()->className() : "";
            QTest::keyClick(first ? first : preview, Qt::Key_Tab);
            QWidget* at = QApplication::focusWidget();
            reached = at ? at->objectName().toStdString() : "";
            if (at != nullptr && at == printButtonOf(preview))
                QTest::keyClick(at, key);
            after = preview->isVisible() ? "open" : "closed";
            if (preview->isVisible())
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        });
        report::runReport("ptest", Destination::Preview);
        EXPECT_EQ(reached, "printButton") << "Tab from " << opened;
        EXPECT_EQ(answer.answered, 1);
        EXPECT_EQ(answer.stayedOpen, 0);
        EXPECT_EQ(after, "closed");  // printed, the preview closes
        ++round;
        const std::vector<std::filesystem::path> files = printedFiles();
        ASSERT_EQ(files.size(), static_cast<std::size_t>(round));
        EXPECT_EQ(pdfPages(files.back()), report::pageCount("ptest"));
        EXPECT_TRUE(inOrder(pdfText(files.back(), 1, 1), {"学生变动情况", "北京大学"}));
        const std::vector<std::filesystem::path> told = report::pendingPrintOuts();
        EXPECT_NE(std::find(told.begin(), told.end(), files.back()), told.end());
    }
    report::setPreviewHook({});
    report::setPrinterChoice("");
}

// Ctrl+P and Alt+P print as well, with the print button shown.
TEST_F(ReportTest, CtrlPAndAltPPrintIntoThePrintFolder)
{
    makeTable(numberedRows(3));
    writeLayout("ptest", kLayout);
    report::setPrinterChoice(report::defaultPdfChoice().string());
    std::size_t round = 0;
    for (const QKeyCombination key : {Qt::CTRL | Qt::Key_P, Qt::ALT | Qt::Key_P}) {
        PrintDialogAnswer answer;
        bool shown = false;
        report::setPreviewHook([&](QObject* dialog, int) {
            auto* preview = qobject_cast<QWidget*>(dialog);
            if (!QTest::qWaitForWindowActive(preview, qv::test::kWaitGuardMs))
                ADD_FAILURE() << "the preview is not active";
            shown = printButtonOf(preview) && printButtonOf(preview)->isVisible();
            QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
            if (preview->isVisible())
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        });
        report::runReport("ptest", Destination::Preview);
        EXPECT_TRUE(shown);
        EXPECT_EQ(answer.answered, 1) << QKeySequence(key).toString().toStdString();
        EXPECT_EQ(printedFiles().size(), ++round);
    }
    report::setPreviewHook({});
    report::setPrinterChoice("");
}

TEST_F(ReportTest, PrinterWithoutOneGivesChineseError)
{
    makeTable({{"普通本科", "01", 5, "1"}});
    writeLayout("ptest", kLayout);
    report::setPrinterChoice("不存在的打印机");
    EXPECT_EQ(report::printerChoice(), "不存在的打印机");
    try {
        report::runReport("ptest", Destination::Printer);
        FAIL() << "no error";
    } catch (const ReportError& e) {
        EXPECT_NE(std::string(e.what()).find("不存在的打印机"), std::string::npos) << e.what();
    }
    report::setPrinterChoice("");
    if (QPrinterInfo::defaultPrinter().isNull()) {
        try {
            report::runReport("ptest", Output{Destination::PrinterRange, 1, 1, {}});
            FAIL() << "no error";
        } catch (const ReportError& e) {
            EXPECT_NE(std::string(e.what()).find("打印机"), std::string::npos) << e.what();
        }
    }
}

TEST_F(ReportTest, PrinterSetupChoiceStaysForLaterPrints)
{
    report::setPrinterChoice("前台打印机");
    report::setPrinterSetupHook([](QObject* dialog) { QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection); });
    EXPECT_FALSE(report::printerSetup());
    EXPECT_EQ(report::printerChoice(), "前台打印机");  // cancelled: unchanged

    report::setPrinterSetupHook([](QObject* dialog) { QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection); });
    EXPECT_TRUE(report::printerSetup());
    // The printer the dialog showed: the system's default, as the one chosen
    // before is unknown here; without a printer the PDF file it offers.
    const std::string shown = QPrinterInfo::availablePrinterNames().isEmpty()
                                  ? report::defaultPdfChoice().string()
                                  : QPrinterInfo::defaultPrinter().printerName().toStdString();
    EXPECT_EQ(report::printerChoice(), shown);
    report::setPrinterSetupHook({});
}

TEST_F(ReportTest, ErrorsNameTheLayoutAndTable)
{
    makeTable({});
    struct Case {
        std::string text;
        std::vector<std::string> mentions;
    };
    const std::vector<Case> cases = {
        {"", {"reports/pbad.qvr", "不存在"}},
        {"table local/ptest\ncolumn x9 10\n", {"reports/pbad.qvr", "x9", "local/ptest"}},
        {"table local/ptest\ncolumn x1 10\nheading {nosuch}\n", {"reports/pbad.qvr", "nosuch"}},
        {"table local/ptest\ncolumn x1 ten\n", {"reports/pbad.qvr", "第 2 行"}},
        {"table local/ptest\ncolour red\n", {"reports/pbad.qvr", "第 2 行", "colour"}},
        {"table local/ptest\ncolumn x1 10\ncaption 0 0 1 2 太宽\n", {"reports/pbad.qvr", "太宽"}},
        {"column x1 10\n", {"reports/pbad.qvr", "table"}},
        {"table local/nosuch\ncolumn x1 10\n", {"nosuch"}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(engine::reportsDir() / "pbad.qvr");
        if (!c.text.empty())
            writeLayout("pbad", c.text);
        try {
            report::runReport("pbad", Destination::Pdf, 0, 0, pdf("bad"));
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const std::exception& e) {
            for (const std::string& m : c.mentions)
                EXPECT_NE(std::string(e.what()).find(m), std::string::npos) << e.what() << " / " << c.text;
        }
    }
}

TEST_F(ReportTest, LayoutNameMayBeGivenAsPath)
{
    EXPECT_EQ(report::layoutName("\\Quenvar\\reports\\pgjz91gl"), "pgjz91gl");
    EXPECT_EQ(report::layoutName("reports/PGJJ231.qvr"), "pgjj231");
    EXPECT_EQ(report::layoutName("pgjj231"), "pgjj231");
}

TEST_F(ReportTest, FormatRoundTrips)
{
    const report::ReportLayout a = report::parseLayout(kLayout, "ptest", "ptest.qvr");
    const report::ReportLayout b = report::parseLayout(report::formatLayout(a), "ptest", "again");
    EXPECT_EQ(report::formatLayout(b), report::formatLayout(a));
    ASSERT_EQ(b.columns.size(), 4u);
    EXPECT_EQ(b.columns[3].zeroBlank, std::optional<bool>(false));
    EXPECT_EQ(b.captionRows, 2);
    EXPECT_EQ(b.headings[0].left, "学校名称：{xxmc}");
    EXPECT_EQ(b.headings[0].right, "学校代码：{xxdm}");
}

TEST_F(ReportTest, GeneratedLayoutPrintsTheFormOfItsTable)
{
    const model::TableLayout& t = model::layout("gjj231");
    const report::ReportLayout l =
        report::parseLayout(report::generateLayout(t), "pgjj231", "pgjj231.qvr");
    EXPECT_EQ(l.table, "local/pgjj231");
    ASSERT_EQ(l.columns.size(), t.rowColumns.size() + t.values.size());
    EXPECT_EQ(l.caption.size(), model::formCaption(t).size());
    EXPECT_EQ(l.captionRows, t.captionRows);
    EXPECT_TRUE(l.landscape);

    {
        engine::Table p = model::createTable(t, engine::localDir() / "pgjj231");
        engine::Record r = p.appendBlank();
        r.setText("xxdm", "10001");
        r.setText("xxmc", "北京大学");
        r.setText("bhname", "普通本科生");
        r.setText("bh", "01");
        r.setNum("x1", engine::Decimal(2500));
        r.setNum("x16", engine::Decimal(2600));
        p.save();
    }
    // reports/ lacks the file: the first run writes it from the record layout.
    const auto file = engine::reportsDir() / "pgjj231.qvr";
    ASSERT_FALSE(std::filesystem::exists(file));
    report::runReport("pgjj231", Destination::Pdf, 0, 0, pdf("g"));
    EXPECT_EQ(test::readFile(file), report::generateLayout(t));
    const std::string text = pdfText(pdf("g"));
    EXPECT_TRUE(inOrder(text, {"高基231", "学生变动情况", "北京大学", "上学年初", "报表在校", "学生数"})) << text;
    EXPECT_TRUE(inOrder(lineWith(text, "普通本科生"), {"普通本科生", "01", "2500", "2600"})) << text;

    // A layout file in reports/ wins and is never written over.
    writeLayout("pgjj231", "table local/pgjj231\ncolumn bh 10\n");
    // Every other table with a caption block gets its layout; each parses.
    const std::vector<std::string> written = report::installGeneratedLayouts();
    EXPECT_EQ(std::find(written.begin(), written.end(), "pgjj231"), written.end());
    EXPECT_EQ(written.size() + 1, report::generatedLayouts().size());
    for (const std::string& name : written)
        EXPECT_NO_THROW(report::loadLayout(name)) << name;
    EXPECT_TRUE(report::installGeneratedLayouts().empty());
    EXPECT_EQ(report::loadLayout("pgjj231").columns.size(), 1u);
    // The blank form and the overlay print of a base table read its print table.
    for (const char* name : {"epgjj231", "glpgjj231"}) {
        const report::ReportLayout v = report::loadLayout(name);
        EXPECT_EQ(v.table, "local/pgjj231") << name;
        EXPECT_EQ(v.caption.size(), model::formCaption(t).size()) << name;
    }
}

// A wide form printed in parts: each part has its share of the value columns
// and of the caption block; a label over both parts is cut at the border.
TEST_F(ReportTest, GeneratedPartsSplitTheCaptionBlock)
{
    const model::TableLayout& t = model::layout("gjj231");
    const auto part = [&](int first, int count) {
        report::GenerateOptions o;
        o.values = report::ValuePart{first, count};
        return report::parseLayout(report::generateLayout(t, o), "p", "p.qvr");
    };
    const auto captionAt = [](const report::ReportLayout& l, const std::string& text) {
        for (const auto& c : l.caption)
            if (c.text == text)
                return std::vector<int>{c.row, c.col, c.rowSpan, c.colSpan};
        return std::vector<int>{};
    };
    const report::ReportLayout left = part(0, 8);  // x1..x8
    ASSERT_EQ(left.columns.size(), 10u);
    EXPECT_EQ(left.columns[2].field, "x1");
    EXPECT_EQ(left.columns[9].field, "x8");
    EXPECT_EQ(captionAt(left, "编\n号"), (std::vector<int>{0, 0, 3, 2}));
    EXPECT_EQ(captionAt(left, "增 加 学 生 数"), (std::vector<int>{0, 3, 1, 5}));
    EXPECT_EQ(captionAt(left, "减 少 学 生 数"), (std::vector<int>{0, 8, 1, 2}));  // x7, x8 of its nine
    EXPECT_TRUE(captionAt(left, "本学年初\n报表在校\n学生数").empty());

    const report::ReportLayout right = part(8, 8);  // x9..x16
    ASSERT_EQ(right.columns.size(), 10u);
    EXPECT_EQ(right.columns[2].field, "x9");
    EXPECT_EQ(captionAt(right, "减 少 学 生 数"), (std::vector<int>{0, 2, 1, 7}));
    EXPECT_EQ(captionAt(right, "本学年初\n报表在校\n学生数"), (std::vector<int>{0, 9, 3, 1}));
    EXPECT_TRUE(captionAt(right, "增 加 学 生 数").empty());
    EXPECT_EQ(right.captionRows, 3);

    for (const auto& [first, count] : std::vector<std::pair<int, int>>{{-1, 2}, {0, 0}, {10, 7}}) {
        report::GenerateOptions o;
        o.values = report::ValuePart{first, count};
        try {
            report::generateLayout(t, o);
            ADD_FAILURE() << first << "," << count;
        } catch (const ReportError& e) {
            EXPECT_NE(std::string(e.what()).find("gjj231"), std::string::npos) << e.what();
        }
    }
}

// Variants named by the print jobs come from the same record layout: a blank
// form over another print table, a continuation part, a cover table read too.
TEST_F(ReportTest, AddedGeneratedLayoutsRunByName)
{
    const model::TableLayout& t = model::layout("gjj231");
    {
        engine::Table p = model::createTable(t, engine::localDir() / "pgjj231");
        engine::Record r = p.appendBlank();
        r.setText("xxmc", "北京大学");
        r.setText("bhname", "普通本科生");
        r.setNum("x1", engine::Decimal(31));
        r.setNum("x16", engine::Decimal(1616));
        p.save();
        engine::Table c = engine::Table::create(engine::localDir() / "pcover", {engine::C("dwmc", 40)});
        c.appendBlank().setText("dwmc", "教育部");
        c.save();
    }
    report::GenerateOptions kx;
    kx.reportName = "epgjj231kx";
    kx.values = report::ValuePart{8, 8};
    kx.title = "学生变动情况（续）";
    kx.also = {{"cover", "local/pcover"}};
    kx.heading = std::vector<report::HeadingField>{{"学校名称：", "xxmc"}, {"填报单位：", "cover.dwmc"}};
    report::addGeneratedLayouts({{"gjj231", kx}});

    report::runReport("epgjj231kx", Destination::Pdf, 0, 0, pdf("kx"));
    EXPECT_TRUE(std::filesystem::exists(engine::reportsDir() / "epgjj231kx.qvr"));
    const std::string text = pdfText(pdf("kx"), 0, 0, Text::Drawn);
    EXPECT_TRUE(inOrder(text, {"学生变动情况（续）", "学校名称：北京大学", "填报单位：教育部", "结业", "普通本科生",
                               "1616"}))
        << text;
    EXPECT_EQ(lineWith(text, "普通本科生").find("31"), std::string::npos) << text;  // x1 is in the other part

    kx.heading = std::vector<report::HeadingField>{{"填报单位：", "nosuch.dwmc"}};
    EXPECT_THROW(report::generateLayout(t, kx), ReportError);
}

TEST_F(ReportTest, ShippedLayoutsParseOverTheirTables)
{
    int seen = 0;
    for (const auto& [rel, bytes] : model::shippedFiles()) {
        if (rel.rfind("reports/", 0) != 0 || rel.size() < 4 || rel.substr(rel.size() - 4) != ".qvr")
            continue;
        ++seen;
        const report::ReportLayout l = report::parseLayout(bytes, report::layoutName(rel), rel);
        const model::TableLayout* t = model::findLayout(std::filesystem::path(l.table).filename().string());
        if (!t)
            continue;  // the print table's layout is not known here
        for (const auto& c : l.columns)
            EXPECT_TRUE(t->hasField(c.field)) << rel << ": " << c.field;
    }
    EXPECT_GE(seen, 2);
}

TEST_F(ReportTest, TextLinesPrintAsTheyAre)
{
    const std::vector<std::string> lines = {
        std::string(25, ' ') + "[基表数据检测报告]",
        "gjj231->学校(10001)->第02行==>增加学生数不等于各项之和",
        "",
        std::string(45, ' ') + "***本次校验共有[ 1 ]条警示信息***",
    };
    EXPECT_EQ(report::printTextLines(lines, Output{Destination::Pdf, 0, 0, pdf("log")}, "xxerr1"), 1);
    const std::string text = pdfText(pdf("log"));
    EXPECT_TRUE(inOrder(text, {"[基表数据检测报告]", "gjj231->学校(10001)->第02行==>增加学生数不等于各项之和",
                               "***本次校验共有[ 1 ]条警示信息***"}))
        << text;
    EXPECT_EQ(text.find("1 gjj231"), std::string::npos);  // no record numbers

    std::vector<std::string> many(200, "一行");
    EXPECT_GE(report::printTextLines(many, Output{Destination::Pdf, 0, 0, pdf("many")}), 3);
}

// Counted widths hold on paper: a "—" the font draws narrower than its two
// bytes still takes them, so the columns of counts line up.
TEST_F(ReportTest, TextLinesKeepTheirColumnsWhateverTheFontDraws)
{
    const std::vector<std::string> lines = {
        "本年数据中收录的单位总数—>[         3]个            本套数据中收录的单位总数—>[         2]个",
        "  本科院校————————>[         1]所              本科院校————————>[         2]所",
        "    其中：高等职业学校——>[         1]所                其中：高等职业学校——>[         0]所",
    };
    report::printTextLines(lines, Output{Destination::Pdf, 0, 0, pdf("counts")}, "xxerr1");
    // Where the brackets of the counts stand: the left ones of the three
    // lines at one place, the right ones at another.
    std::vector<double> opening, closing;
    for (const qv::test::PdfWord& w : qv::test::pdfWords(pdf("counts"))) {
        if (w.text.size() > 1 && w.text.back() == '[')
            opening.push_back(w.xMax);
        if (w.text.find(']') != std::string::npos)
            closing.push_back(w.xMin);
    }
    ASSERT_EQ(opening.size(), 6u);
    ASSERT_EQ(closing.size(), 6u);
    for (std::vector<double>* at : {&opening, &closing}) {
        std::sort(at->begin(), at->end());
        EXPECT_NEAR((*at)[2], (*at)[0], 0.5);
        EXPECT_NEAR((*at)[5], (*at)[3], 0.5);
        EXPECT_GT((*at)[3], (*at)[2] + 10);
    }
}

TEST_F(ReportTest, TablePrintsAsPlainList)
{
    makeTable({{"普通本科", "01", 12, "3.5"}, {"专科", "02", 7, "0"}});
    {
        engine::Table t = engine::Table::open(engine::localDir() / "ptest", engine::OpenMode::Exclusive);
        t.setDeleted(1, true);
        t.save();
    }
    report::printTable(engine::localDir() / "ptest", Output{Destination::Pdf, 0, 0, pdf("list")},
                       {"bh", "bhname", "x1"});
    const std::string text = pdfText(pdf("list"));
    EXPECT_TRUE(inOrder(text, {"bh", "bhname", "x1", "01", "普通本科", "12"})) << text;
    EXPECT_EQ(text.find("专科"), std::string::npos) << text;
    EXPECT_EQ(text.find("xxmc"), std::string::npos);
}

// A record form: boxed labels and the first record's texts; taller boxes
// wrap their text; zeros print blank like the grid's.
TEST_F(ReportTest, RecordFormLinesShowTheFirstRecord)
{
    makeTable({{"说明", "01", 0, "12.5"}});
    writeLayout("ptest", "table local/ptest\ntitle 补充资料\nitemwidth 50\nitem 学校名称 | {xxmc}\n"
                         "item 1.直属院(系)数 | {x1}\nitem 2.面积 | {x2}\nitem 34.学校历史沿革 | {bhname}{bhname} | 5\n");
    EXPECT_EQ(report::pageCount("ptest"), 1);
    EXPECT_EQ(report::runReport("ptest", Destination::Pdf, 0, 0, pdf("r")), 1);
    const std::string text = pdfText(pdf("r"), 0, 0, Text::Drawn);
    EXPECT_TRUE(inOrder(text, {"补充资料", "学校名称", "北京大学", "1.直属院(系)数", "2.面积", "12.50", "34.学校历史沿革",
                               "说明说明"}))
        << text;
    EXPECT_FALSE(inOrder(text, {"1.直属院(系)数", "0", "2.面积"})) << text;

    const report::ReportLayout l = report::parseLayout(test::readFile(engine::reportsDir() / "ptest.qvr"), "ptest", "p");
    ASSERT_EQ(l.items.size(), 4u);
    EXPECT_EQ(l.items[3].lines, 5);
    EXPECT_EQ(report::formatLayout(report::parseLayout(report::formatLayout(l), "ptest", "again")),
              report::formatLayout(l));
    for (const char* bad : {"item a | b | 0\n", "item a | b | c\n", "item a | b | 2 | 3\n"}) {
        writeLayout("pbad", std::string("table local/ptest\n") + bad);
        EXPECT_THROW(report::loadLayout("pbad"), ReportError) << bad;
    }
    writeLayout("pbad", "table local/ptest\nitem a | {nosuch}\n");
    EXPECT_THROW(report::runReport("pbad", Destination::Pdf, 0, 0, pdf("bad")), ReportError);
}

// Memos of a form above its table: one that fits stays in its box; each
// too long for its box at 6 points fills it and runs on, in the order of
// the items, over pages of its own after the table's, numbered on.
TEST_F(ReportTest, MemosTooLongForTheirBoxesRunOnAfterTheTable)
{
    const auto repeated = [](const char* ch, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += ch;
        return s;
    };
    {
        engine::Table t = engine::Table::create(
            engine::localDir() / "pmemo",
            {engine::C("bhname", 30), engine::N("x1", 8), engine::M("m1"), engine::M("m2"), engine::M("m3")});
        for (int i = 1; i <= 80; ++i) {
            engine::Record r = t.appendBlank();
            r.setText("bhname", "行" + std::to_string(i));
            r.setNum("x1", engine::Decimal(i));
            if (i == 1) {
                r.setMemo("m1", repeated("甲", 3000));
                r.setMemo("m2", repeated("乙", 3000));
                r.setMemo("m3", "丙丙");
            }
        }
        t.save();
    }
    writeLayout("pmemo", "table local/pmemo\ntitle 说明\npagefooter | 第 {page} 页 |\nitem 第一 | {m1} | 4\n"
                         "item 第二 | {m2} | 4\nitem 第三 | {m3} | 2\ncolumn bhname 40\ncolumn x1 20\n");
    const int pages = report::pageCount("pmemo");
    EXPECT_EQ(report::layoutFaults("pmemo", 6), std::vector<std::string>{});
    EXPECT_EQ(report::runReport("pmemo", Destination::Pdf, 0, 0, pdf("memo")), pages);
    ASSERT_EQ(pdfPages(pdf("memo")), pages);
    const auto count = [](const std::string& text, const std::string& word) {
        int n = 0;
        for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
            ++n;
        return n;
    };
    // By page: the memos it holds, whether it holds lines of the table.
    std::vector<std::string> held;
    int rows = 0, a = 0, b = 0;
    for (int p = 1; p <= pages; ++p) {
        const std::string text = pdfText(pdf("memo"), p, p, Text::Drawn);
        EXPECT_TRUE(inOrder(text, {"说明", "第 " + std::to_string(p) + " 页"})) << p;
        std::string marks = count(text, "行") > 0 ? "表" : "";
        for (const char* ch : {"甲", "乙", "丙"})
            marks += count(text, ch) > 0 ? ch : "";
        held.push_back(marks);
        rows += count(text, "行");
        a += count(text, "甲");
        b += count(text, "乙");
    }
    EXPECT_EQ(rows, 80);
    EXPECT_EQ(a, 3000);
    EXPECT_EQ(b, 3000);
    ASSERT_GE(held.size(), 5u);
    EXPECT_EQ(held[0], "表甲乙丙");
    EXPECT_EQ(held[1], "表");
    const auto further = std::find_if(held.begin() + 1, held.end(), [](const std::string& m) { return m != "表"; });
    const auto second = std::find(further, held.end(), "乙");
    EXPECT_TRUE(further != second && second != held.end()) << testing::PrintToString(held);
    EXPECT_TRUE(std::all_of(further, second, [](const std::string& m) { return m == "甲"; }));
    EXPECT_TRUE(std::all_of(second, held.end(), [](const std::string& m) { return m == "乙"; }));
}

// A printer choice naming a PDF file: every print-out becomes a new file of
// the print folder, wherever the chosen file is; a page range names its
// pages; a second print-out of a job never replaces the first; the notice
// tells the run's print-outs once, after the run.
TEST_F(ReportTest, PdfFileAsThePrinterChoice)
{
    namespace fs = std::filesystem;
    makeTable(numberedRows(120));
    writeLayout("ptest", kLayout);
    writeLayout("ptestx", "table local/ptest\ntitle 续表\ncolumn bhname 40\n");
    report::setPrinterChoice((tmp_ / "输出" / "打印.pdf").string());
    EXPECT_TRUE(report::printsToPdf());
    std::vector<std::vector<fs::path>> told;
    fs::path toldFolder;
    report::setPrintOutNotice([&](const fs::path& folder, const std::vector<fs::path>& files) {
        toldFolder = folder;
        told.push_back(files);
    });
    const fs::path dir = report::printFolder();
    EXPECT_EQ(dir, engine::root() / "打印");
    EXPECT_EQ(report::runReports({"ptest", "ptestx"}, Output{Destination::Printer, 0, 0, {}}),
              report::pageCount("ptest") + report::pageCount("ptestx"));
    EXPECT_EQ(pdfPages(dir / "ptest.pdf"), report::pageCount("ptest"));
    EXPECT_TRUE(inOrder(pdfText(dir / "ptestx.pdf"), {"续表", "行1"}));

    EXPECT_EQ(report::runReport("ptest", Output{Destination::PrinterRange, 2, 2, {}}), 1);
    EXPECT_EQ(pdfPages(dir / "ptest-第2页.pdf"), 1);
    EXPECT_NE(pdfText(dir / "ptest-第2页.pdf", 0, 0, Text::Drawn).find("第 2 页"), std::string::npos);
    report::runReport("ptest", Destination::Printer);
    EXPECT_EQ(pdfPages(dir / "ptest-2.pdf"), report::pageCount("ptest"));
    EXPECT_EQ(pdfPages(dir / "ptest.pdf"), report::pageCount("ptest"));
    EXPECT_EQ(report::newPdfPrintOut("ptest"), dir / "ptest-3.pdf");
    EXPECT_FALSE(fs::exists(tmp_ / "输出"));

    // Nothing told while the run goes on; then once, with every print-out.
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(report::pendingPrintOuts().size(), 4u);
    QCoreApplication::processEvents();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(toldFolder, dir);
    EXPECT_EQ(told[0], (std::vector<fs::path>{dir / "ptest.pdf", dir / "ptestx.pdf", dir / "ptest-第2页.pdf",
                                              dir / "ptest-2.pdf"}));
    EXPECT_TRUE(report::pendingPrintOuts().empty());
    report::setPrintOutNotice({});
    report::setPrinterChoice("");
    EXPECT_FALSE(report::printsToPdf());
}

TEST_F(ReportTest, JobRunGoesOnAndListsTheFailures)
{
    report::JobRun run;
    int done = 0;
    EXPECT_TRUE(run.run("a", [&] { ++done; }));
    EXPECT_FALSE(run.run("b", [] { throw ReportError("报表格式文件 reports/b.qvr 不存在"); }));
    EXPECT_FALSE(run.run("c", [] { throw engine::TableError("表文件 local/pc.dbf 不存在"); }));
    EXPECT_FALSE(run.run("d", [] { throw ReportError("没有可用的打印机"); }));
    EXPECT_FALSE(run.run("e", [] { throw ReportError("没有可用的打印机"); }));
    EXPECT_TRUE(run.run("f", [&] { ++done; }));
    EXPECT_EQ(done, 2);
    EXPECT_EQ(run.summary(), "以下报表未能打印：\nb：报表格式文件 reports/b.qvr 不存在\nc：表文件 local/pc.dbf 不存在\n"
                             "d、e：没有可用的打印机");
    EXPECT_THROW(run.run("g", [] { throw std::logic_error("other"); }), std::logic_error);
    EXPECT_TRUE(report::JobRun().summary().empty());
}

// The capture seam: previews and print-outs go to numbered PDF files.
TEST_F(ReportTest, CaptureWritesWhatWouldBeShownOrPrinted)
{
    makeTable(numberedRows(120));
    writeLayout("ptest", kLayout);
    report::setCapture(tmp_ / "cap");
    report::runReport("ptest", Destination::Preview);
    report::runReport("ptest", Output{Destination::PrinterRange, 3, 3, {}});
    ASSERT_EQ(report::captures().size(), 2u);
    EXPECT_EQ(report::captures()[0].destination, Destination::Preview);
    EXPECT_EQ(pdfPages(report::captures()[0].pdf), report::pageCount("ptest"));
    EXPECT_EQ(report::captures()[1].fromPage, 3);
    EXPECT_EQ(pdfPages(report::captures()[1].pdf), 1);
    report::setCapture({});
    EXPECT_TRUE(report::captures().empty());
}

}  // namespace
