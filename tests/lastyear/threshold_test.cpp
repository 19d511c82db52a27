// The threshold reports over two years' tables, line by line.
#include "lastyear/fixture.h"
#include "lastyear/threshold.h"

#include "engine/text.h"

#include <algorithm>

namespace qv::lastyear::test {
namespace {

using Y = Year;

std::string pad(const std::string& name)
{
    return engine::fitWidth(name, 60);
}

class Reports : public Years {
protected:
    // The rows of one school of one year that a report gathers and reads.
    static void school(Y y, const School& s, const Cells& students = {}, const Cells& books = {},
                       const std::vector<std::string>& rows231 = {"04", "05"})
    {
        for (const std::string& bh : rows231)
            row(y, "gjj231", s, bh, bh == rows231.front() ? students : Cells{});
        row(y, "gjj31", s, "01");
        row(y, "gjj36", s, "01");
        row(y, "gjj411", s, "01", books);
        row(y, "gjj412", s, "01");
        row(y, "gjj42", s, "01");
    }

    std::vector<std::string> run(const char* program)
    {
        reached = runThresholdReport(thresholdReport(program));
        return log();
    }

    static bool has(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // The headings of the numbered parts, in order.
    static std::vector<std::string> parts(const std::vector<std::string>& lines)
    {
        std::vector<std::string> out;
        for (const std::string& l : lines) {
            const std::size_t mark = l.find("、");
            if (l.rfind("  ", 0) == 0 && l.size() > 2 && l[2] != ' ' && mark != std::string::npos && mark < 16)
                out.push_back(l);
        }
        return out;
    }

    bool reached = false;
};

// A count line: the label, this year's count, the unit, 12 blanks, the
// label again, last year's count, the unit.
std::string countLine(const std::string& left, int now, const std::string& unit, int last)
{
    return left + ">[" + fixed(Decimal(now), 10) + "]" + unit + std::string(12, ' ') + left + ">[" +
           fixed(Decimal(last), 10) + "]" + unit;
}

const std::string kRegularTitle = std::string(30, ' ') + "《普通高等学校》数据‘与上年数据核查’报告";
const std::string kColumns = std::string(13, ' ') + "本年数据中" + std::string(51, ' ') + "上年数据中";

TEST_F(Reports, RegularReportNewClosedAndChangedSchoolsLineByLine)
{
    // In both years, undergraduates from 0 to 100; the carried-over figure
    // 95 against last year's 0.
    school(Y::This, {"10001", "甲大学", "11", "360"}, {{"x1", "95"}, {"x16", "100"}});
    school(Y::Last, {"10001", "甲大学", "11", "360"}, {{"x16", "0"}});
    school(Y::This, {"10002", "新学院", "14", "911"});
    school(Y::Last, {"10003", "旧学院", "22", "999"});
    school(Y::This, {"10004", "其他机构", "21", "100"});
    // An adult institution with regular students this year is on this year's
    // list: counted by its sponsor, in no type line, never listed as new.
    row(Y::This, "gjj231", {"50001", "成人学院", "41", "811"}, "04", {{"x16", "30"}});
    thresholds({{"x1", 9900}});

    const auto lines = run("chkgxhis");
    EXPECT_TRUE(reached);
    std::vector<std::string> want = {
        kRegularTitle,
        "  一、普通高等学校学校数",
        rule(),
        kColumns,
        "本年数据中收录的单位总数—>[         3]个            本套数据中收录的单位总数—>[         2]个",
        countLine("学校总数为————————", 2, "所", 2),
        countLine("  本科院校————————", 1, "所", 2),
        countLine("    其中：独立学院————", 0, "个", 1),
        countLine("  专科院校————————", 1, "所", 0),
        countLine("    其中：高等职业学校——", 1, "所", 0),
        countLine("  中央部委所属——————", 1, "所", 1),
        countLine("  地方所属————————", 2, "所", 0),
        countLine("  民办——————————", 0, "所", 1),
        countLine("另有其他机构数——————", 1, "个", 0),
        rule(),
        "  二、今年新增加的学校",
        "学校[10002]——>" + engine::trimRight(pad("新学院")),
        "学校[10004]——>" + engine::trimRight(pad("其他机构")),
        rule(),
        "  三、今年已撤并的学校",
        "学校[10003]——>" + engine::trimRight(pad("旧学院")),
        rule(),
        "  四、在校生（本科）增长率超过警示值[ 9900]的学校",
        // Last year's 0 is taken as 1, and shown as taken beside the rate.
        " 10001 " + pad("甲大学") + " —>在校生数-本年[         100] 上年[           1] 增长率[      9900]",
        rule(),
        "  五、在校生（专科）增长率超过警示值[ 9900]的学校",
        rule(),
        "  六、今年报表中‘上学年报表在校学生数（普通本科）’与上年数据中‘在校学生数（普通本科）’不相等的学校",
        "10001 " + pad("甲大学") + "->上学年报表在校生（普通本科）[        95]<>上年在校生（普通本科）[         0]",
        rule(),
        "  七、今年报表中‘上学年报表在校学生数（普通专科）’与上年数据中‘在校学生数（普通专科）’不相等的学校",
        rule(),
        "  九、今年报表中‘上学年报表专任教师’与上年数据中在‘专任教师’不相等的学校",
        rule(),
        "",
    };
    EXPECT_EQ(lines, want);

    // One percent more and the school is not listed; the heading stays.
    thresholds({{"x1", 9901}});
    const auto higher = run("chkgxhis");
    EXPECT_TRUE(has(higher, "  四、在校生（本科）增长率超过警示值[ 9901]的学校"));
    EXPECT_EQ(std::count_if(higher.begin(), higher.end(),
                            [](const std::string& l) { return l.rfind(" 10001 ", 0) == 0; }),
              0);
}

TEST_F(Reports, ThresholdsOfZeroLeaveTheirPartsOutAndANegativeOneListsEverySchool)
{
    school(Y::This, {"10001"}, {}, {{"x4", "10.50"}, {"x5", "0.50"}});
    school(Y::Last, {"10001"}, {}, {{"x4", "10.00"}});
    EXPECT_EQ(parts(run("chkgxhis")),
              (std::vector<std::string>{
                  "  一、普通高等学校学校数", "  二、今年新增加的学校", "  三、今年已撤并的学校",
                  "  六、今年报表中‘上学年报表在校学生数（普通本科）’与上年数据中‘在校学生数（普通本科）’不相等的学校",
                  "  七、今年报表中‘上学年报表在校学生数（普通专科）’与上年数据中‘在校学生数（普通专科）’不相等的学校",
                  "  九、今年报表中‘上学年报表专任教师’与上年数据中在‘专任教师’不相等的学校"}));

    // Books grew by 5 %: listed at 5, not at 6; the stock test holds (10.50 - 0.50 = 10.00).
    thresholds({{"x4", 5}, {"x5", 1}, {"x15", 1}});
    auto lines = run("chkgxhis");
    const std::string books = "10001 " + pad("学校10001") + " —>图书-本年[         10.50] 上年[         10.00] 增长率[         5]";
    EXPECT_TRUE(has(lines, "  十一 、图书增长率超过警示值[    5]的学校"));
    EXPECT_TRUE(has(lines, books));
    EXPECT_TRUE(has(lines, "  十二、今年报表中‘图书’与‘当年新增’之差与上年数据中‘图书’不相等的学校"));
    EXPECT_EQ(parts(lines).size(), 8u);  // x5 and x15 drive no part
    thresholds({{"x4", 6}});
    EXPECT_FALSE(has(run("chkgxhis"), books));

    // A negative threshold is not 0: every school present in both years is listed.
    thresholds({{"x4", 0}, {"x2", -1}});
    lines = run("chkgxhis");
    EXPECT_TRUE(has(lines, "  八、专任教师增长率超过警示值[   -1]的学校"));
    EXPECT_TRUE(has(lines, "10001 " + pad("学校10001") + " —>专任教师-本年[           1] 上年[           1] 增长率[         0]"));
}

TEST_F(Reports, StockLinesShowTheStockAndTheAdditionsAndCompareTheirDifference)
{
    school(Y::This, {"10001"}, {}, {{"x4", "100.50"}, {"x5", "10.25"}});
    school(Y::Last, {"10001"}, {}, {{"x4", "90.00"}});
    thresholds({{"x4", 1000}});
    const auto lines = run("chkgxhis");
    EXPECT_TRUE(has(lines, "10001 " + pad("学校10001") +
                               "->图书[        100.50]-当年新增[         10.25]<>上年图书[         90.00]"));
}

TEST_F(Reports, AMissingTableLeavesTheTitleAndItsStopLine)
{
    using Case = ProgramTable;
    const Case cases[] = {
        {"chkgxhis", Y::This, "gjj412"}, {"chkgxhis", Y::Last, "gjj231"}, {"chkgxhis", Y::This, "gjj36"},
        {"chkgxhis", Y::Last, "gjj36"},  {"chkyjhis", Y::Last, "gjj37"},  {"chkmbhis", Y::This, "gjj231"},
        {"chkcrhis", Y::Last, "gjj42"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.program) + " " + k.table);
        const fs::path file = dir(k.year) / (std::string(k.table) + ".dbf");
        const fs::path kept = file.string() + ".kept";
        fs::rename(file, kept);
        const auto lines = run(k.program);
        EXPECT_FALSE(reached);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], (dir(k.year) / k.table).string() + ".dbf 不存在  无法检测");
        fs::rename(kept, file);
    }
    // The graduate report reads neither gjj412 nor gjj36.
    remove(Y::Last, "gjj412");
    remove(Y::This, "gjj36");
    run("chkyjhis");
    EXPECT_TRUE(reached);
}

// A table of either year that cannot be read is the stop line a missing one
// is, naming the file and what is wrong with it.
TEST_F(Reports, ATableItCannotReadLeavesTheTitleAndItsStopLine)
{
    for (Y y : {Y::This, Y::Last})
        school(y, {"10001"}, {{"x1", "100"}});
    const std::vector<std::string> sound = run("chkgxhis");
    ASSERT_TRUE(reached);
    using Case = ProgramTable;
    const Case cases[] = {
        {"chkgxhis", Y::Last, "gjj231"}, {"chkyjhis", Y::This, "gjj231"}, {"chkcrhis", Y::Last, "gjj42"},
        {"chkmbhis", Y::This, "gjj412"}};
    for (std::size_t k = 0; k < damages().size(); ++k) {
        const Damage& d = damages()[k];
        const Case& c = cases[k];
        SCOPED_TRACE(std::string(d.what) + ", " + c.program + " " + c.table);
        const fs::path file = dir(c.year) / (std::string(c.table) + ".dbf");
        const std::string bytes = qv::test::readFile(file);
        const std::string fault = d.fault(file);
        d.make(file);
        const auto lines = run(c.program);
        EXPECT_FALSE(reached);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], unreadable(d, fault, c.year));
        releaseDamage();
        qv::test::writeFile(file, bytes);
    }
    EXPECT_EQ(run("chkgxhis"), sound);
}

TEST_F(Reports, AdultReportCountsOtherInstitutionsApartAndReadsTheAdultRows)
{
    const std::vector<std::string> rows = {"01", "02", "03", "06", "07"};
    school(Y::This, {"50001", "职工大学", "41", "360"}, {}, {}, rows);
    row(Y::This, "gjj231", {"50001", "职工大学", "41", "360"}, "06", {{"x1", "118"}, {"x16", "130"}});
    school(Y::Last, {"50001", "职工大学", "44", "360"}, {}, {}, rows);
    row(Y::Last, "gjj231", {"50001"}, "06", {{"x16", "120"}});
    school(Y::This, {"50002", "其他机构", "49", "999"}, {}, {}, rows);
    school(Y::This, {"50003", "", "  ", "920"}, {}, {}, rows);
    school(Y::This, {"10001"});  // a regular institution: nowhere
    thresholds({{"x1", 8}});

    const auto lines = run("chkcrhis");
    ASSERT_TRUE(reached);
    EXPECT_EQ(lines[0], std::string(30, ' ') + "《成人高等学校》数据‘与上年数据核查’报告");
    EXPECT_EQ(lines[1], "  一、成人高等学校学校数");
    const std::vector<std::string> counts(lines.begin() + 4, lines.begin() + 16);
    EXPECT_EQ(counts, (std::vector<std::string>{
                          "本年数据中收录的单位总数—>[         2]个            本套数据中收录的单位总数—>[         1]个",
                          countLine("学校总数为————————", 1, "所", 1),
                          countLine("  职工高校————————", 1, "所", 0),
                          countLine("  农民高校————————", 0, "所", 0),
                          countLine("  管理干部学院——————", 0, "所", 0),
                          countLine("  教育学院————————", 0, "所", 1),
                          countLine("  独立函授学院——————", 0, "所", 0),
                          countLine("  广播电视大学——————", 0, "所", 0),
                          countLine("  中央部委所属——————", 1, "所", 1),
                          countLine("  地方所属————————", 1, "所", 0),  // the blank type counts by its sponsor
                          countLine("  民办——————————", 0, "所", 0),   // type 49 counts in no sponsor line
                          countLine("另有其他机构数——————", 1, "个", 0),
                      }));
    EXPECT_TRUE(has(lines, " 50001 " + pad("职工大学") + " —>在校生数（本科）-本年[         130] 上年[         120] 增长率[         8]"));
    EXPECT_TRUE(has(lines, "50001 " + pad("职工大学") + "->上学年报表在校生（本科）[       118]<>上年在校生（本科）[       120]"));
    EXPECT_TRUE(has(lines, "学校[50002]——>" + engine::trimRight(pad("其他机构"))));
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.find("10001") != std::string::npos; }));
}

TEST_F(Reports, GraduateReportTakesRegularSchoolsOnlyInYearsWithGraduateStudents)
{
    const std::vector<std::string> rows = {"01", "02", "03"};
    auto graduates = [&](Y y, const School& s, const char* doctors) {
        school(y, s, {{"x16", doctors}}, {}, rows);
    };
    graduates(Y::This, {"10001", "甲大学"}, "10");   // both years
    graduates(Y::Last, {"10001", "甲大学"}, "8");
    graduates(Y::This, {"10002", "乙大学"}, "5");    // graduate students this year only
    graduates(Y::Last, {"10002", "乙大学"}, "0");
    graduates(Y::This, {"10003", "丙大学"}, "0");    // none any more: as if closed
    graduates(Y::Last, {"10003", "丙大学"}, "4");
    graduates(Y::This, {"10004", "丁学院"}, "0");    // never: nowhere
    graduates(Y::Last, {"10004", "丁学院"}, "0");
    row(Y::This, "gjj37", {"10004"}, "01", {{"x1", "3"}});
    graduates(Y::This, {"80001", "研究所", "10"}, "0");  // an institute takes part without students
    graduates(Y::Last, {"80001", "研究所", "10"}, "0");
    graduates(Y::This, {"10005", "其他机构", "21"}, "2");
    graduates(Y::Last, {"10005", "其他机构", "21"}, "2");
    thresholds({{"x61", 25}});

    const auto lines = run("chkyjhis");
    ASSERT_TRUE(reached);
    EXPECT_EQ(lines[0], std::string(30, ' ') + "《研究生基表》数据‘与上年数据核查’报告");
    const std::vector<std::string> block(lines.begin() + 1, lines.begin() + 7);
    EXPECT_EQ(block, (std::vector<std::string>{
                         "  一、研究生培养机构数", rule(), kColumns,
                         "本年数据中收录的单位总数—>[         3]个            本套数据中收录的单位总数—>[         3]个",
                         "  普通高校————————>[         2]所              普通高校————————>[         2]所",
                         "  科研机构————————>[         1]所              科研机构————————>[         1]所",
                     }));
    auto at = [&](const std::string& heading) { return std::find(lines.begin(), lines.end(), heading); };
    auto next = at("  二、今年新增加的学校(机构)");
    ASSERT_NE(next, lines.end());
    EXPECT_EQ(*(next + 1), "学校[10002]——>" + engine::trimRight(pad("乙大学")));
    EXPECT_EQ(*(next + 2), rule());
    auto closed = at("  三、今年已撤并的学校(机构)");
    ASSERT_NE(closed, lines.end());
    EXPECT_EQ(*(closed + 1), "学校[ 10003]——> " + engine::trimRight(pad("丙大学")));
    EXPECT_EQ(*(closed + 2), rule());
    EXPECT_TRUE(has(lines, "  四、博士在校生增长率超过警示值[   25]的学校(机构)"));
    EXPECT_TRUE(has(lines, " 10001 " + pad("甲大学") + " —>在校生数-本年[          10] 上年[           8] 增长率[        25]"));
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.find("10004") != std::string::npos; }));
    // The supervisors of a school without a row were dropped, not kept aside.
    engine::Table t = engine::Table::open(comparisonTablePath());
    EXPECT_EQ(t.size(), 5u);
}

TEST_F(Reports, PrivateReportCountsTypes51And52AndComparesTheSelfStudyStudents)
{
    auto institution = [&](Y y, const School& s, const char* students) {
        row(y, "gjj261", s, "01", {{"x9", students}});
        row(y, "gjj31", s, "01");
        row(y, "gjj411", s, "01");
    };
    institution(Y::This, {"60001", "民办机构", "51", "999"}, "5");
    institution(Y::Last, {"60001", "民办机构", "51", "999"}, "0");
    institution(Y::This, {"60002", "另一机构", "52", "999"}, "1");
    institution(Y::This, {"60003", "无类型机构", "", "999"}, "1");
    row(Y::This, "gjj231", {"60004"}, "01");  // gjj231 gathers no private institution
    thresholds({{"x41", 400}});

    const auto lines = run("chkmbhis");
    ASSERT_TRUE(reached);
    const std::vector<std::string> head(lines.begin(), lines.begin() + 8);
    EXPECT_EQ(head, (std::vector<std::string>{
                        std::string(30, ' ') + "《民办的其他高等教育机构》数据‘与上年数据核查’报告",
                        "  一、民办的其他高等教育机构数", rule(), kColumns,
                        "本年数据中收录的机构总数—>[         2]个            本套数据中收录的机构总数—>[         1]个",
                        "", rule(), "  二、今年新增加的学校"}));
    EXPECT_EQ(lines[8], "学校[60002]——>" + engine::trimRight(pad("另一机构")));
    EXPECT_EQ(lines[9], "学校[60003]——>" + engine::trimRight(pad("无类型机构")));
    EXPECT_EQ(lines[10], rule());
    EXPECT_TRUE(has(lines, " 60001 " + pad("民办机构") + " —>自考助学班在校生数-本年[           5] 上年[           1] 增长率[       400]"));
}

}  // namespace
}  // namespace qv::lastyear::test
