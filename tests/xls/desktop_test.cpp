// The desktop's spreadsheet program and printing a workbook's first sheet.
#include "engine/paths.h"
#include "support/pdftext.h"
#include "support/tempdir.h"
#include "support/waits.h"
#include "xls/desktop.h"
#include "xls/error.h"
#include "xls/template.h"
#include "xls/templates.h"
#include "xls/workbook.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

namespace {

using namespace qv;

// The freedesktop.org lists under a temporary home.
class Desktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* v : kVars) {
            const char* old = std::getenv(v);
            saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
        }
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (dir / "none").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (dir / "none").c_str(), 1);
        ::setenv("PATH", (dir / "bin").c_str(), 1);
    }
    void TearDown() override
    {
        for (const auto& [v, old] : saved) {
            if (old)
                ::setenv(v, old->c_str(), 1);
            else
                ::unsetenv(v);
        }
    }
    static constexpr const char* kVars[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS",
                                            "PATH"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    test::TempDir dir;
};

TEST_F(Desktop, NoSpreadsheetProgramGivesTheStartMessage)
{
    EXPECT_TRUE(xls::spreadsheetProgram().empty());
    try {
        xls::startSpreadsheetProgram();
        FAIL() << "no error";
    } catch (const xls::XlsError& e) {
        EXPECT_STREQ(e.what(), "启动Excel失败！\n\n请检查你的系统是否正确安装EXCEL软件！");
    }
}

TEST_F(Desktop, WithoutAnAssociationAKnownProgramOnPath)
{
    const auto exe = dir / "bin" / "gnumeric";
    test::writeFile(exe, "#!/bin/sh\n");
    std::filesystem::permissions(exe, std::filesystem::perms::owner_all);
    EXPECT_EQ(xls::spreadsheetProgram(), std::vector<std::string>{exe.string()});
}

TEST_F(Desktop, StartsTheDefaultProgramWithoutAShell)
{
    const auto script = dir / "calc prog.sh";
    test::PipeMark started(dir / "started");
    test::writeFile(script, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + (dir / "started").string() + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    test::writeFile(dir / "config" / "mimeapps.list",
                    "[Added Associations]\napplication/vnd.ms-excel=other.desktop\n"
                    "[Default Applications]\napplication/vnd.ms-excel=gone.desktop;calc.desktop;\n");
    test::writeFile(dir / "data" / "applications" / "calc.desktop",
                    "[Desktop Entry]\nType=Application\nName=Calc\nExec=\"" + script.string() +
                        "\" --view %U\nMimeType=application/vnd.ms-excel;\n");
    EXPECT_EQ(xls::spreadsheetProgram(), (std::vector<std::string>{script.string(), "--view"}));

    xls::startSpreadsheetProgram(dir / "a;b $(x).xls");
    EXPECT_EQ(started.written(), "--view|" + (dir / "a;b $(x).xls").string() + "|");
}

int pdfPages(const std::filesystem::path& pdf)
{
    const std::string s = test::readFile(pdf);
    EXPECT_EQ(s.rfind("%PDF", 0), 0u);
    const std::regex page("/Type\\s*/Page[^s]");
    return static_cast<int>(std::distance(std::sregex_iterator(s.begin(), s.end(), page), std::sregex_iterator()));
}

TEST(Print, FirstPageOfAFilledTemplateToPdf)
{
    test::TempDir dir;
    engine::setRoot(dir.path());
    engine::ensureTree();
    const auto pdf = dir / "page1.pdf";
    EXPECT_EQ(xls::printWorkbook(xls::ensureTemplate("gjj231"), 1, 1, pdf), 1);
    EXPECT_EQ(pdfPages(pdf), 1);
    // A workbook being filled, before it is saved.
    xls::TemplateWorkbook filled = xls::TemplateWorkbook::open(xls::ensureTemplate("gjj24"));
    filled.setText(8, 1, "共产党员");
    std::filesystem::remove(pdf);
    EXPECT_EQ(xls::printWorkbook(filled, 1, 1, pdf), 1);
    EXPECT_EQ(pdfPages(pdf), 1);

    // A long sheet: page 1 to 1 prints one page of several.
    xls::Workbook wb;
    xls::Sheet& s = wb.addSheet("s");
    for (int r = 1; r <= 300; ++r) {
        s.setText(r, 1, "第" + std::to_string(r) + "行");
        s.setNumber(r, 2, r);
    }
    const auto file = dir / "long.xls";
    wb.save(file);
    EXPECT_EQ(xls::printWorkbook(file, 1, 1, pdf), 1);
    EXPECT_EQ(pdfPages(pdf), 1);
    const int all = xls::printWorkbook(file, 1, 0, pdf);
    EXPECT_GT(all, 3);
    EXPECT_EQ(pdfPages(pdf), all);
    EXPECT_EQ(xls::printWorkbook(file, all + 1, all + 1, pdf), 0);

    EXPECT_THROW(xls::printWorkbook(dir / "missing.xls", 1, 1, pdf), xls::XlsError);
}

// A sheet prints whole: a title wider than the columns it is merged over,
// a heading of two lines in a row too low for it and a row name longer than
// its column take the height they need; figures too many for a page print
// in parts beside the row names, none smaller than 6 points.
TEST(Print, RowsTakeTheirTextAndAWideSheetPrintsInParts)
{
    test::TempDir dir;
    engine::setRoot(dir.path());
    engine::ensureTree();
    for (const int figures : {3, 30}) {
        SCOPED_TRACE(figures);
        xls::Workbook wb;
        xls::Sheet& s = wb.addSheet("Sheet1");
        xls::Style t;
        t.font.points = 16;
        t.font.bold = true;
        t.halign = xls::HAlign::Center;
        const int title = wb.style(t);
        xls::Style h;
        h.font.points = 10;
        h.halign = xls::HAlign::Center;
        h.valign = xls::VAlign::Center;
        h.wrap = true;
        h.box(xls::Line::Thin);
        const int head = wb.style(h);
        xls::Style c;
        c.font.points = 10;
        c.box(xls::Line::Thin);
        const int cell = wb.style(c);
        s.setText(1, 1, "高综523  学历文凭考试、电大注册视听生、自考助学班在校（学）学生来源情况", title);
        s.merge(1, 1, 1, figures + 1);
        s.setRowHeight(1, 27);
        s.setColumnWidth(1, 8);
        s.setText(3, 1, "项    目", head);
        s.setRowHeight(3, 20);
        s.setText(4, 1, "无国有土地使用证（有国有土地规划许可证）", cell);
        for (int k = 1; k <= figures; ++k) {
            s.setColumnWidth(k + 1, 10);
            s.setText(3, k + 1, "其中：\n应届生" + std::to_string(k), head);
            s.setNumber(4, k + 1, 987654321, cell);
        }
        const auto file = dir / "sheet.xls";
        wb.save(file);

        const xls::TemplateWorkbook book = xls::TemplateWorkbook::open(file);
        const std::vector<std::string> faults = xls::printFaults(book, 6);
        EXPECT_TRUE(faults.empty()) << faults.size() << " " << faults.front();
        const auto pdf = dir / "sheet.pdf";
        const int pages = xls::printWorkbook(book, 1, 0, pdf);
        EXPECT_EQ(pages > 1, figures > 3);
        EXPECT_EQ(test::pdfPages(pdf), pages);
        int shown = 0;
        for (int page = 1; page <= pages; ++page) {
            // The lines of the page run together: a wrapped text reads whole.
            std::string text = test::pdfText(pdf, page, page, test::PdfText::Drawn);
            std::erase(text, '\n');
            for (const char* whole : {"高综523", "来源情况", "无国有土地", "规划许可证）", "其中：", "应届生"})
                EXPECT_NE(text.find(whole), std::string::npos) << whole << " " << page << " " << text;
            for (std::size_t at = text.find("987654321"); at != std::string::npos; at = text.find("987654321", at + 1))
                ++shown;
        }
        EXPECT_EQ(shown, figures);  // each in one part
    }
}

// A filled template longer than a page prints its heading (the rows above
// the first that the filler writes) on every page; its rows break as the
// lines of a form: never a row apart from the rows indented under it, never
// one or two rows alone on a page. Every part stands centred.
TEST(Print, EveryPageOfALongSheetHasItsHeadingAndNoRowsAlone)
{
    test::TempDir dir;
    engine::setRoot(dir.path());
    engine::ensureTree();
    const auto pdf = dir / "dgjj212.pdf";
    // Groups of a row and one to three rows under it.
    const auto top = [](int i) { return i % 9 == 0 || i % 9 == 2 || i % 9 == 5; };
    const auto name = [&](int i) { return (top(i) ? "组" : "子") + std::to_string(i); };
    const auto print = [&](int rows) {
        xls::TemplateWorkbook wb = xls::TemplateWorkbook::open(xls::ensureTemplate("gjj212"));
        const int lastFigure = wb.view().lastColumn - 2;  // the mapped code and name follow
        for (int i = 0; i < rows; ++i) {
            wb.setText(8 + i, 1, (top(i) ? "" : "  ") + name(i));
            wb.setText(8 + i, 2, "1234567890");
            for (int c = 4; c <= lastFigure; ++c)
                wb.setNumber(8 + i, c, 98765432);
        }
        wb.setName((dir / "dgjj212.xls").string());
        return xls::printWorkbook(wb, 1, 0, pdf);
    };
    const int parts = print(3);
    ASSERT_GT(parts, 1);
    for (const int rows : {40, 41, 42, 43, 44, 45, 90}) {
        SCOPED_TRACE(rows);
        const int pages = print(rows);
        ASSERT_EQ(pages % parts, 0);
        ASSERT_GT(pages, parts);
        const std::vector<test::PdfWord> words = test::pdfWords(pdf);
        int next = 0;  // the row the next page of rows starts with
        for (int page = 1; page <= pages; ++page) {
            SCOPED_TRACE(page);
            const std::string text = test::pdfText(pdf, page, page, test::PdfText::Drawn);
            for (const char* heading : {"高基212", "专业名称", "甲2"})
                EXPECT_NE(text.find(heading), std::string::npos) << heading;
            std::vector<std::string> shown;
            const std::regex row("(组|子)[0-9]+");
            for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it)
                shown.push_back(it->str());
            ASSERT_GE(shown.size(), 3u);
            EXPECT_EQ(shown.front(), name(next));
            EXPECT_EQ(shown.front().rfind("组", 0), 0u);
            if (page % parts == 0)
                next += static_cast<int>(shown.size());
            // The title, over the part's columns, stands in the middle of the page.
            double left = 1e9, right = 0, width = 0;
            for (const test::PdfWord& w : words)
                if (w.page == page &&
                    (w.text.rfind("高基212", 0) == 0 || w.text.find("分专业学生数") != std::string::npos)) {
                    left = std::min(left, w.xMin);
                    right = std::max(right, w.xMax);
                    width = w.pageWidth;
                }
            EXPECT_NEAR((left + right) / 2, width / 2, 3);
        }
        EXPECT_EQ(next, rows);
    }
}

}  // namespace
