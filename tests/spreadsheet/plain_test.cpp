// Plain spreadsheet copies: the four walks, the level filter, the overwrite
// questions, a table larger than a sheet, read back with xlrd.
#include "spreadsheet/fixture.h"
#include "spreadsheet/plain.h"

#include "engine/paths.h"
#include "model/level.h"
#include "shell/msgwin.h"
#include "support/tempdir.h"
#include "xls/xlstest.h"

#include <algorithm>

namespace qv::spreadsheet::test {
namespace {

// Runs a plain copy by its window name into the fixture's folder, which stays the same within a
// test, so a second copy meets the files of the first unless the test removes them.
class Plain : public SheetTest {
protected:
    // A test gives rowsPerSheet to force a split with a few records; 0 is passed on as it stands
    // by the tests that are not about splitting.
    PlainResult copy(const char* window, int rowsPerSheet = 0)
    {
        PlainJob job;
        job.spec = findPlainSpec(window);
        job.folder = folder;
        // The filter takes no level as argument, so the level must be recorded before it is asked
        // for. A test that copies base tables therefore calls setLevel before copy; the other
        // families run without a row filter.
        if (job.spec->family == Family::Base) {
            model::recordLevelChoice(model::readLevel());
            job.rows = recordedLevelFilter();
        }
        job.trash = shell::moveToTrash;
        job.rowsPerSheet = rowsPerSheet;
        return copyPlain(job);
    }

    static std::vector<std::string> files(const std::vector<PlainItem>& items)
    {
        std::vector<std::string> out;
        for (const PlainItem& i : items)
            out.push_back(i.file);
        return out;
    }
};

// Each transcription walk is one table shorter than the walk it follows and starts at that walk's
// second table: 31 base tables give 30, beginning at glgjj211, and 79 summary tables give 78,
// beginning at glgjz12.
TEST_F(Plain, TheFourWalks)
{
    const auto base = plainItems(*findPlainSpec("excelallj"));
    ASSERT_EQ(base.size(), 31u);
    EXPECT_EQ(base.front().file, "gjj11.xls");
    EXPECT_EQ(base.back().file, "gjj922.xls");
    // The source is a path without extension. Base tables come from the data directory, their
    // transcriptions from the local one.
    EXPECT_EQ(base[1].source, engine::dataDir() / "gjj211");
    const auto baseGl = plainItems(*findPlainSpec("excelaljg"));
    ASSERT_EQ(baseGl.size(), 30u);
    EXPECT_EQ(baseGl.front().file, "glgjj211.xls");
    EXPECT_EQ(baseGl.front().source, engine::localDir() / "glgjj211");
    const auto glFiles = files(baseGl);
    // These are looked up by name, so their place in the walk may change without failing the test.
    for (const char* f : {"glgjj91.xls", "glgjj921.xls", "glgjj922.xls"})
        EXPECT_NE(std::find(glFiles.begin(), glFiles.end(), f), glFiles.end()) << f;
    const auto summary = plainItems(*findPlainSpec("excelallz"));
    ASSERT_EQ(summary.size(), 79u);
    EXPECT_EQ(summary.front().file, "gjz11.xls");
    const auto summaryGl = plainItems(*findPlainSpec("excelalzg"));
    ASSERT_EQ(summaryGl.size(), 78u);
    EXPECT_EQ(summaryGl.front().file, "glgjz12.xls");
    // The names are sought in all four walks, so a table that strayed into the wrong family is
    // found too.
    for (const auto* walk : {&base, &baseGl, &summary, &summaryGl})
        for (const PlainItem& i : *walk) {
            EXPECT_NE(i.file, "gjj93.xls");
            EXPECT_NE(i.file, "glgjj11.xls");
            EXPECT_NE(i.file, "glgjz11.xls");
        }
}

TEST_F(Plain, TheLevelFilterTakesTheSchoolOrTheJurisdiction)
{
    // gjj231 gets two rows of school 10001, one of 10002 and one of 20001 in another jurisdiction.
    // The three levels thus give different counts, 2, 3 and 4, and a filter that is too wide or
    // too narrow shows.
    for (const char* t : {"gjj11", "gjj231"}) {
        addRows(t, "10001", "11", t == std::string("gjj11") ? 1 : 2);
        addRows(t, "10002", "11", 1);
        addRows(t, "20001", "13", 1);
    }
    struct Case {
        const char* level;
        const char* dist;
        const char* school;
        std::vector<std::string> codes;  // of gjj231.xls
        const char* title;
    } cases[] = {
        {"3", "11", "10001", {"10001", "10001"}, "学校级数据传送到EXCEL：传送10001的全部基表数据"},
        {"2", "11", "", {"10001", "10001", "10002"}, "省级数据传送到EXCEL：传送11北京的全部基表数据"},
        {"1", "00", "", {"10001", "10001", "10002", "20001"}, "国家级数据传送到EXCEL：传送全部基表数据"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Every case writes the same file names. Without emptying the folder the second case would
        // meet the first one's files and ask about overwriting, for which no answer is set here.
        for (const auto& e : fs::directory_iterator(folder))
            fs::remove(e.path());
        setLevel(c.level, c.dist, "北京", c.school);
        EXPECT_EQ(baseTitle(model::readLevel()), c.title);
        EXPECT_FALSE(copy("excelallj").cancelled);
        const auto sheets = xlrdSheets(folder / "gjj231.xls");
        ASSERT_EQ(sheets.size(), 1u);
        std::vector<std::string> codes;
        // A line reads row, column, type, value, parted by tabs. Row 1 holds the field names and
        // is passed over; of the rest the text in column 1 counts, so "2\t1\ttext\t10001" yields
        // 10001.
        for (const std::string& line : sheets[0])
            if (line.rfind("1\t", 0) != 0 && line.find("\t1\ttext\t") != std::string::npos)
                codes.push_back(line.substr(line.rfind('\t') + 1));
        EXPECT_EQ(codes, c.codes);
        EXPECT_TRUE(fs::exists(folder / "gjj922.xls"));  // an empty table: its field-name row
        EXPECT_FALSE(fs::exists(folder / "gjj93.xls"));
    }
    // School level: gjj11.xls holds the school's row alone.
    setLevel("3", "11", "北京", "10002");
    // The files of the national case are still in the folder, so this copy asks, and one Yes
    // replaces them all.
    answers = {ui::Answer::Yes};
    copy("excelallj");
    const auto g11 = xlrdSheets(folder / "gjj11.xls")[0];
    EXPECT_NE(std::find(g11.begin(), g11.end(), "2\t1\ttext\t10002"), g11.end());
    // gjj11 holds a row for each of three schools, so a copy without the filter would reach row 4.
    // Nothing in row 3 means that one record was written below the field names.
    EXPECT_EQ(std::count_if(g11.begin(), g11.end(), [](const std::string& l) { return l.rfind("3\t", 0) == 0; }), 0);
    EXPECT_EQ(waits.back(), "完成！");
}

TEST_F(Plain, CellsAsAnIndependentReaderSeesThem)
{
    addRows("gjj231", "01234", "11", 2);
    setLevel("1", "00");
    copy("excelallj");
    const auto lines = xlstest::xlrdCells(folder / "gjj231.xls");
    const model::TableLayout& l = model::layout("gjj231");
    // Row 1 the field names in lower case, in field order.
    for (std::size_t f = 0; f < l.fields.size(); ++f)
        EXPECT_EQ(xlstest::xlrdCell(lines, 1, static_cast<int>(f) + 1), "text\t" + l.fields[f].name + "\tGeneral");
    // Codes stay text with their leading zero; the cells are numbers.
    EXPECT_EQ(xlstest::xlrdCell(lines, 2, 1), "text\t01234\t@");
    EXPECT_EQ(xlstest::xlrdCell(lines, 3, 12), "text\t02\t@");  // bh of the second row
    const auto rows = rowsOf("gjj231");
    const int x1 = model::openTable("gjj231").field("x1");
    // Field indexes count from 0 and columns from 1, hence x1 + 1; rows[1] is the second record,
    // which stands in row 3 below the field names. xlrd gives numbers as floats, so a figure 12
    // reads back as 12.0.
    EXPECT_EQ(xlstest::xlrdCell(lines, 3, x1 + 1), "number\t" + rows[1][static_cast<std::size_t>(x1)] + ".0\tGeneral");
}

TEST_F(Plain, YesMovesTheWalksFilesToTheTrashFirst)
{
    // gjz11.xls is the first file of this walk, and its presence brings the question about the
    // whole walk. A later file alone does not, as
    // ALaterFileThatExistsIsConfirmedWithoutTheQuestion shows.
    qv::test::writeFile(folder / "gjz11.xls", "old");
    qv::test::writeFile(folder / "gjz422.xls", "old");
    answers = {ui::Answer::Yes};
    const PlainResult r = copy("excelallz");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "综表的EXCEL文件已存在！是否全部覆盖？");
    EXPECT_EQ(asked[0].buttons, ui::Buttons::YesNoCancel);
    EXPECT_EQ(asked[0].defaultAnswer, ui::Answer::No);
    EXPECT_EQ(asked[0].icon, ui::Icon::Question);
    EXPECT_TRUE(inTrash("gjz11.xls"));
    EXPECT_TRUE(inTrash("gjz422.xls"));
    // Both old files are out of the way by then, so all 79 tables are written and none is asked
    // about singly.
    EXPECT_EQ(r.written.size(), 79u);
    EXPECT_NE(qv::test::readFile(folder / "gjz422.xls"), "old");
}

TEST_F(Plain, NoConfirmsEachFileAndCancelWritesNothing)
{
    qv::test::writeFile(folder / "glgjz12.xls", "old12");
    qv::test::writeFile(folder / "glgjz131.xls", "old131");
    // No, then keep glgjz12.xls and write over glgjz131.xls.
    answers = {ui::Answer::No, ui::Answer::No, ui::Answer::Yes};
    PlainResult r = copy("excelalzg");
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].text, "综表过录表的EXCEL文件已存在！是否全部覆盖？");
    EXPECT_EQ(asked[1].text, (folder / "glgjz12.xls").string() + " 已存在，是否覆盖？");
    EXPECT_EQ(asked[2].text, (folder / "glgjz131.xls").string() + " 已存在，是否覆盖？");
    EXPECT_EQ(r.kept, std::vector<std::string>{"glgjz12.xls"});
    EXPECT_EQ(qv::test::readFile(folder / "glgjz12.xls"), "old12");
    EXPECT_NE(qv::test::readFile(folder / "glgjz131.xls"), "old131");
    // 78 tables less the one kept. The file written over singly does not go to the trash, whose
    // folder is not even made.
    EXPECT_EQ(r.written.size(), 77u);
    EXPECT_FALSE(fs::exists(trashFiles()));

    // Cancel: nothing written, no closing note.
    fs::remove(folder / "glgjz131.xls");
    // glgjz12.xls stays, so the question comes up again, while the two removed files would
    // reappear if Cancel let any of the walk through.
    fs::remove(folder / "glgjz221.xls");
    // Questions and notes pile up over the copies of a test; they are cleared so that the empty
    // waits below speaks of the cancelled copy alone.
    asked.clear();
    waits.clear();
    answers = {ui::Answer::Cancel};
    r = copy("excelalzg");
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(fs::exists(folder / "glgjz131.xls"));
    EXPECT_FALSE(fs::exists(folder / "glgjz221.xls"));
    EXPECT_TRUE(waits.empty());
}

TEST_F(Plain, ALaterFileThatExistsIsConfirmedWithoutTheQuestion)
{
    // The walk begins at glgjj211.xls, which does not exist, so the one question asked is about
    // this file itself. Keeping it leaves 30 - 1 = 29 written.
    qv::test::writeFile(folder / "glgjj231.xls", "old");
    answers = {ui::Answer::No};
    const PlainResult r = copy("excelaljg");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, (folder / "glgjj231.xls").string() + " 已存在，是否覆盖？");
    EXPECT_EQ(r.kept, std::vector<std::string>{"glgjj231.xls"});
    EXPECT_EQ(r.written.size(), 29u);
}

TEST_F(Plain, ATableLargerThanASheetIsSplitOverSheetsNeverCut)
{
    // Nine and three records make 12. With five rows to a sheet, one of them the field names, four
    // records fit, so the first school's rows run on into the third sheet, which the second
    // school's rows fill up.
    addRows("gjj231", "10001", "11", 9);
    addRows("gjj231", "10002", "11", 3);
    setLevel("1", "00");
    const PlainResult r = copy("excelallj", 5);
    EXPECT_EQ(r.split, std::vector<std::string>{"gjj231.xls"});
    const auto sheets = xlrdSheets(folder / "gjj231.xls");
    ASSERT_EQ(sheets.size(), 3u);  // 12 records, four a sheet
    std::size_t records = 0;
    for (const auto& s : sheets) {
        EXPECT_NE(std::find(s.begin(), s.end(), "1\t1\ttext\txxdm"), s.end());
        // "1000" begins both school codes but not the field name xxdm, so the repeated first rows
        // are not counted as records. The sum of 12 shows that none was lost or written twice at a
        // sheet's edge.
        records += static_cast<std::size_t>(
            std::count_if(s.begin(), s.end(), [](const std::string& l) { return l.find("\t1\ttext\t1000") != std::string::npos; }));
    }
    EXPECT_EQ(records, 12u);
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked.back().text.find("表 gjj231 的 12 条记录超过一个工作表的 4 行，已分为 3 个工作表写入 gjj231.xls"),
              std::string::npos);
}

TEST_F(Plain, AMissingTableIsNamedAndTheOthersWritten)
{
    // One table of the 78 is gone. The walk does not stop there: the other 77 are written, and the
    // missing one is told in a warning box, followed by the usual closing note.
    fs::remove(engine::localDir() / "glgjz131.dbf");
    const PlainResult r = copy("excelalzg");
    EXPECT_EQ(r.missing, std::vector<std::string>{(engine::localDir() / "glgjz131").string() + ".dbf"});
    EXPECT_EQ(r.written.size(), 77u);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].icon, ui::Icon::Warning);
    EXPECT_EQ(asked[0].text, "下列表不存在，未传送到EXCEL：\n" + r.missing[0]);
    EXPECT_EQ(waits.back(), "完成！");
}

}  // namespace
}  // namespace qv::spreadsheet::test
