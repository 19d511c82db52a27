// The print commands of the four basic-situation tables: their layouts made
// from the record layouts, each print-out captured as a PDF and read back.
#include "fixture.h"

#include "report/generate.h"

namespace qv::test {
namespace {

class Prints : public BasicTest {
protected:
    void SetUp() override
    {
        BasicTest::SetUp();
        report::setCapture(root / "captured");
    }
    void TearDown() override
    {
        report::setCapture({});
        BasicTest::TearDown();
    }

    // Runs the print bar of a table; returns the text of its print-out.
    std::string print(const char* bar)
    {
        const std::size_t before = report::captures().size();
        shell::runCommand(std::string("预览打印报表 > 基本情况表打印 > ") + bar);
        flush();
        EXPECT_TRUE(messages.empty()) << messages.front();
        EXPECT_FALSE(model::globals().j1);
        if (report::captures().size() != before + 1) {
            ADD_FAILURE() << bar << " printed nothing";
            return {};
        }
        return pdfText(report::captures().back().pdf, 0, 0, PdfText::Drawn);
    }
    static bool has(const std::string& text, const std::string& word) { return text.find(word) != std::string::npos; }
};

TEST_F(Prints, EachTablePrintsItsRowsUnderItsCaption)
{
    addSchools();
    choose("1");
    for (const basic::Builder& b : basic::builders())
        basic::build(b.table);

    const struct {
        const char* bar;
        const char* layout;
        std::vector<const char*> words;
    } cases[] = {
        {"普通高校基本情况(普通本专科)", "gxjbqk",
         {"普通高等学校基本情况表", "普通本科、专科学生", "专任教师职称", "总 计", "一、中央部委所属", "甲大学",
          "10001", "248", "1990", "50000.50"}},
        {"成人高校基本情况(成人本专科)", "crjbqk",
         {"成人高等学校基本情况表", "成人本科、专科学生", "辛电视大学", "庚职工大学", "10000.00"}},
        {"民办的其他高等教育机构基本情况", "mbjbqk",
         {"民办的其他高等教育机构基本情况表", "学历文凭考试、自考助学班学生", "机构数", "癸学历文凭", "3000.00"}},
        {"研究生培养机构基本情况", "yjjbqk",
         {"研究生基本情况表", "博士研究生", "硕士研究生", "研究生班", "指导教师", "子研究所", "170"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        const std::string text = print(c.bar);
        EXPECT_EQ(report::captures().back().job, c.layout);
        EXPECT_EQ(report::captures().back().destination, report::Destination::Preview);
        for (const char* w : c.words)
            EXPECT_TRUE(has(text, w)) << w << "\n" << text;
        // No school heading over the whole table.
        EXPECT_FALSE(has(text, "学校名称："));
    }
    // The layouts were written into reports/ on their first run.
    for (const char* l : {"gxjbqk", "crjbqk", "mbjbqk", "yjjbqk"})
        EXPECT_TRUE(fs::exists(engine::reportsDir() / (std::string(l) + ".qvr"))) << l;
    EXPECT_TRUE(has(readFile(engine::reportsDir() / "gxjbqk.qvr"), "table local/gxjbqk"));
}

TEST_F(Prints, BeforeTheFirstBuildTheEmptyTablePrintsItsCaption)
{
    const std::string text = print("研究生培养机构基本情况");
    EXPECT_TRUE(has(text, "研究生基本情况表")) << text;
    EXPECT_TRUE(has(text, "博士研究生")) << text;
}

TEST_F(Prints, ALongTableRunsOverSeveralPages)
{
    choose("2");
    for (int i = 0; i < 60; ++i) {
        const std::string code = std::to_string(10100 + i);
        const std::string name = "学校" + std::to_string(i);
        row("gjj31", {code.c_str(), name.c_str(), "11", "11", "01", "911"}, "01", {{"x1", "1"}});
    }
    basic::build("gxjbqk");
    print("普通高校基本情况(普通本专科)");
    EXPECT_GE(pdfPages(report::captures().back().pdf), 2);
    const std::string last = pdfText(report::captures().back().pdf, pdfPages(report::captures().back().pdf),
                                     pdfPages(report::captures().back().pdf), PdfText::Drawn);
    EXPECT_TRUE(has(last, "学校59")) << last;
    // The caption on every page; the row columns on every sheet of a form
    // printed in parts.
    EXPECT_TRUE(has(last, "学校名称")) << last;
    EXPECT_TRUE(has(pdfText(report::captures().back().pdf, 0, 0, PdfText::Drawn), "专任教师职称"));
}

}  // namespace
}  // namespace qv::test
