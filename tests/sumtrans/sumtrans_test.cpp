// The summary-table transcription by unit: every member's national lines
// against its builder's rows, the unit lines against the builder over one
// province's data, labels and order, the log, missing inputs, the refusal.
#include "sumtrans/units.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/progs.h"
#include "summary/frame.h"
#include "transcription/sumtrans.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::transcription::test {
namespace {

using summary::test::header;

TEST(SummaryTranscription, EveryMembersNationalLinesAreItsBuildersRowsAndAUnitsLinesTheBuilderOverItsSchools)
{
    Root root;
    registerSummaryPrograms();
    const std::vector<std::string> provinces = nationalDataSet(root);
    // 11413, which the national members leave out, with graduate students.
    root.row("gjj211", "11413", "112070101", {{1, 3}, {3, 4}, {5, 5}, {9, 6}});

    const std::vector<const SummaryMember*> members = membersOf("12");
    ASSERT_EQ(members.size(), 16u);
    UnitLines units = expectNationalLinesAreBuildersRows(root, members, provinces);
    // The national members leave 11413 out of their institution counts.
    EXPECT_NE(units["gglgjz12"][provinces[0]], units["gglgjz12qg"][provinces[0]]);
    EXPECT_EQ(units["gglgjz12"][provinces[1]], units["gglgjz12qg"][provinces[1]]);
    EXPECT_NE(units["gglgjz211"][provinces[0]], units["gglgjz211qg"][provinces[0]]);
}

// ---- the frame on a small fixture of gjz221 ----

class Frame : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerSummaryPrograms();
        root.school("11001");
        root.school("12001", {{"provcode", "12"}, {"provname", "天津市"}});
        root.school("13001", {{"provcode", "13"}, {"provname", "河北省"}});
        root.row("gjj211", "11001", "112070101", {{1, 1}});
        root.row("gjj211", "12001", "112070101", {{1, 2}});
        root.row("gjj211", "13001", "112070101", {{1, 4}});
        root.row("gjj211", "12001", "112990101", {{1, 8}});  // out of range
        setUnits({{"00", "全国"}, {"12", "天津"}, {"11", "北京"}, {"12", ""}});
    }

    // The lines of glgjz221 as "provcode|provname|bhname|bh|x1".
    Lines lines(const std::string& table = "glgjz221")
    {
        const Lines code = root.column(table, "provcode"), name = root.column(table, "provname");
        const Lines label = root.column(table, "bhname"), bh = root.column(table, "bh");
        const Matrix cells = root.figures(table);
        Lines out;
        for (std::size_t i = 0; i < code.size(); ++i)
            out.push_back(code[i] + "|" + name[i] + "|" + label[i] + "|" + bh[i] + "|" + std::to_string(cells[i][0]));
        return out;
    }

    static void renameRow(const std::string& table, const std::string& bh, const std::string& name)
    {
        engine::Table t = model::openTable("bhgjj", engine::OpenMode::Exclusive);
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t.record(i).trimmed("tabcode") == table && t.record(i).trimmed("bh") == bh)
                t.record(i).setText("bhname", name);
        t.save();
    }

    Root root;
};

const std::string kOut = "gjj211->学校(12001)->专业(112990101)==> 超界";
// 30 characters, 60 bytes: the whole width of bhname.
const std::string kLong = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十";

TEST_F(Frame, UnderEachRowTheNationalLineThenTheUnitsByCodeAndLabel)
{
    renameRow("gjz221", "01", kLong);
    EXPECT_EQ(root.run("gglgjz221"), (Lines{header("glgjz221"), kOut, kOut, kOut}));
    const Lines l = lines();
    ASSERT_EQ(l.size(), 60u);
    // The national line counts 13001, whose province is in no unit; the two
    // units of code 12 carry the same figures, the one without a name first.
    EXPECT_EQ(l[0], "00|一二三四五六七八九十一二三四五六七八九十一二三四五|" + kLong + "|01|7");
    EXPECT_EQ(l[1], "11|北京| 北京|01|1");
    EXPECT_EQ(l[2], "12|||01|2");
    EXPECT_EQ(l[3], "12|天津| 天津|01|2");
    const Lines bh = root.column("glgjz221", "bh");
    for (std::size_t i = 0; i < l.size(); ++i)
        EXPECT_EQ(engine::trim(bh[i]), (i / 4 + 1 < 10 ? "0" : "") + std::to_string(i / 4 + 1)) << i;
    EXPECT_EQ(l[4].substr(0, 3), "00|");
}

TEST_F(Frame, TheTotalRuleCutsTheRowNameToThirtyBytes)
{
    root.row("gjj211", "11001", "122070101", {{1, 5}});
    renameRow("gjz131", "01", kLong);
    EXPECT_EQ(root.run("gglgjz131"), Lines{header("glgjz131")});
    const Lines l = lines("glgjz131");
    ASSERT_EQ(l.size(), 84u);
    EXPECT_EQ(l[0], "00|一二三四五六七八九十一二三四五合计|" + kLong + "|01|20");
    EXPECT_EQ(l[1], "11|北京| 北京|01|6");
}

TEST_F(Frame, ALongUnitNameKeepsSixBytesInProvname)
{
    setUnits({{"00", "全国"}, {"15", "内蒙古区"}});
    root.run("gglgjz221");
    EXPECT_EQ(lines()[1], "15|内蒙古| 内蒙古区|01|0");
}

TEST_F(Frame, WithoutANationalRecordOnlyTheUnitsAndWithoutUnitsNothing)
{
    setUnits({{"12", "天津"}, {"11", "北京"}});
    EXPECT_EQ(root.run("gglgjz221"), (Lines{header("glgjz221"), kOut}));
    Lines l = lines();
    ASSERT_EQ(l.size(), 30u);
    EXPECT_EQ(l[0], "11|北京| 北京|01|1");
    EXPECT_EQ(l[1], "12|天津| 天津|01|2");

    setUnits({});
    EXPECT_EQ(root.run("gglgjz221"), Lines{header("glgjz221")});
    EXPECT_TRUE(lines().empty());
}

TEST_F(Frame, AppendsToTheLogItIsGivenAndKeepsItsKindInEveryPass)
{
    root.school("81001", {{"provcode", "12"}, {"provname", "天津市"}});
    root.row("gjj211", "81001", "112070101", {{1, 16}});
    root.seedLog({"  [综表过录表生成报告]"});
    EXPECT_EQ(root.run("gglgjz222", false), (Lines{"  [综表过录表生成报告]", kOut, kOut, kOut}));
    EXPECT_EQ(root.run("gglgjz223", false), (Lines{"  [综表过录表生成报告]", kOut, kOut, kOut}));
    const Matrix regular = root.figures("glgjz222"), institutes = root.figures("glgjz223");
    // Row 1 of the national line, Beijing and the two units of Tianjin.
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(regular[i][0], (std::vector<long>{7, 1, 2, 2})[i]);
        EXPECT_EQ(institutes[i][0], (std::vector<long>{16, 0, 16, 16})[i]);
    }
}

// Below the national level the member only tests that its source is there:
// a source it cannot read is refused by the level alone.
TEST_F(Frame, BelowTheNationalLevelTheRefusalAndTheOldLines)
{
    root.run("gglgjz221");
    const Lines before = lines();
    root.row("gjj211", "11001", "112070101", {{1, 100}});
    const std::string source = root.path("data", "gjj211") + ".dbf", sound = qv::test::readFile(source);
    for (const char* level : {"2", "3"})
        for (const bool cut : {false, true}) {
            SCOPED_TRACE(std::string(level) + (cut ? ", the source cut short" : ""));
            root.level(level, "11", "北京", "11001");
            qv::test::writeFile(source, cut ? sound.substr(0, sound.size() - 10) : sound);
            EXPECT_EQ(root.run("gglgjz221"), (Lines{header("glgjz221"), std::string(kNationalOnly)}));
            EXPECT_EQ(lines(), before);
        }
}

// The institution list is made from the whole of its tables, a school taking
// the province of its first row, and narrowed to each unit; the major rows
// count in the unit of their own provcode.
TEST(SummaryTranscription, ASchoolIsCountedInTheUnitOfItsListRowAndSummedInTheUnitsOfItsMajorRows)
{
    Root root;
    registerSummaryPrograms();
    setUnits({{"00", "全国"}, {"11", "北京"}, {"12", "天津"}});
    root.school("11001");
    root.row("gjj231", "11001", "01", {{16, 5}});                                   // listed in 11
    root.row("gjj42", "11001", "01", {}, {{"provcode", "12"}});                    // a later row in 12
    root.row("gjj211", "11001", "112070101", {{1, 7}}, {{"provcode", "12"}});       // summed in 12
    EXPECT_EQ(root.run("gglgjz211"), Lines{header("glgjz211")});
    // Line 1: x1 the institutions, x3 the first plan's first group column of base x1.
    const Matrix national = linesOf(root, "glgjz211", "00"), beijing = linesOf(root, "glgjz211", "11"),
                 tianjin = linesOf(root, "glgjz211", "12");
    ASSERT_EQ(national.size(), 28u);
    EXPECT_EQ((std::vector<long>{national[0][0], national[0][2]}), (std::vector<long>{1, 7}));
    EXPECT_EQ((std::vector<long>{beijing[0][0], beijing[0][2]}), (std::vector<long>{1, 0}));
    EXPECT_EQ((std::vector<long>{tianjin[0][0], tianjin[0][2]}), (std::vector<long>{0, 7}));
}

// A warning comes from every pass that reads its record: the national pass
// and the pass of the school's unit, in the order of prov_cod.
TEST(SummaryTranscription, TheWarningsOfEveryPassInTheOrderOfTheUnits)
{
    Root root;
    registerSummaryPrograms();
    setUnits({{"12", "天津"}, {"00", "全国"}, {"11", "北京"}});
    root.school("81001", {{"xxjbz", "870"}});                       // sponsor in no column of 12
    root.school("12001", {{"provcode", "12"}, {"xxjbz", "999"}});  // private: 211's warning
    root.row("gjj42", "81001", "01", {});
    root.row("gjj231", "12001", "01", {{16, 2}});
    root.row("gjj211", "12001", "112070101", {{1, 1}});
    const std::string sponsor = "GJJ231->学校(81001)的学校举办者码==>超界";
    EXPECT_EQ(root.run("gglgjz12"), (Lines{header("glgjz12"), sponsor, sponsor}));
    const std::string private_ = "gjj211->学校(12001)->与我国现行教育体制不符，请核实";
    EXPECT_EQ(root.run("gglgjz211"), (Lines{header("glgjz211"), private_, private_, private_, private_}));
    // The lines stand by row and code whatever the order of prov_cod.
    EXPECT_EQ(fieldOf(root, "glgjz12", "bh", "00").size(), 10u);
    EXPECT_EQ(root.column("glgjz12", "provcode")[0], "00");
    EXPECT_EQ(root.column("glgjz12", "provcode")[2], "12");
}

TEST(SummaryTranscription, AMissingInputIsSaidBeforeAnythingIsWrittenAndTheOldLinesStay)
{
    const struct {
        const char* folder;
        const char* table;
        const char* program;
    } cases[] = {
        {"local", "bhgjj", "gglgjz221"},    {"data", "gjj211", "gglgjz221"}, {"local", "flag1", "gglgjz221"},
        {"local", "prov_cod", "gglgjz221"}, {"data", "gjj42", "gglgjz211"},  {"local", "glgjz224", "gglgjz224"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        Root root;
        registerSummaryPrograms();
        root.school("11001");
        root.row("gjj211", "11001", "112070101", {{1, 1}});
        root.row("gjj211", "11001", "141000000", {{1, 1}});
        const std::string out = std::string(c.program).substr(1);
        root.run(c.program);
        const Matrix old = root.figures(out);
        ASSERT_FALSE(old.empty());
        root.row("gjj211", "11001", "112070101", {{1, 100}});
        root.remove(c.table);
        EXPECT_EQ(root.run(c.program), (Lines{header(out), missingInputLine(root.path(c.folder, c.table), out)}));
        if (std::string(c.table) != out) {
            EXPECT_EQ(root.figures(out), old);
        }
    }
    // Every missing input is named.
    Root root;
    registerSummaryPrograms();
    root.remove("gjj211");
    root.remove("prov_cod");
    EXPECT_EQ(root.run("gglgjz221"), (Lines{header("glgjz221"), missingInputLine(root.path("data", "gjj211"), "glgjz221"),
                                           missingInputLine(root.path("local", "prov_cod"), "glgjz221")}));
}

TEST_F(Frame, EveryMemberFitsItsTranscriptionTable)
{
    for (const SummaryMember& m : summaryMembers()) {
        SCOPED_TRACE(m.program);
        const summary::Builder& b = m.classification();
        const model::TableLayout* l = model::transcriptionOf(b.table);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->rowCount, b.rows);
        EXPECT_EQ(static_cast<int>(l->values.size()), b.cols);
        EXPECT_EQ(m.program, "ggl" + b.table + (b.national ? "qg" : ""));
        EXPECT_TRUE(progs::has(m.program));
    }
}

}  // namespace
}  // namespace qv::transcription::test
