// The check of table 231 and the run pattern every check shares.
#include "checks/fixture.h"

#include "engine/paths.h"
#include "engine/table.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::checks::test {
namespace {

const std::string kBlankName(60, ' ');

// 10001 is clean; 10002 has one fault of each kind the table's rules know.
void movement(Root& r)
{
    r.school("10001");
    r.school("10002");
    for (int i = 1; i <= 9; ++i) {
        const std::string bh = "0" + std::to_string(i);
        r.row("gjj231", "10001", bh,
              i == 4 ? Cells{{1, 100}, {2, 30}, {3, 30}, {7, 20}, {8, 20}, {16, 110}} : Cells{});
    }
    r.row("gjj212", "10001", "", {{1, 20}, {3, 30}, {6, 110}}, {{"zydm", "210"}});
    r.row("gjj222", "10001", "01", {{8, 30}});
    r.row("gjj91", "10001", "", {{23, 10}});
    r.row("gjj411", "10001", "01", {{9, 4}});
    r.row("gjj412", "10001", "01", {{1, 1000}});

    r.row("gjj231", "10002", "", {}, {{"bhname", "空行"}});
    r.row("gjj231", "10002", "01", {{1, 10}, {2, 2}, {3, 2}, {7, 1}, {8, 1}, {16, 11}});
    r.row("gjj231", "10002", "02", {{1, 5}, {2, 1}, {3, 1}, {16, 5}}, {{"bhname", ""}});
    r.row("gjj231", "10002", "04", {{1, 100}, {2, 30}, {3, 30}, {7, 20}, {8, 20}, {16, 110}});
    r.row("gjj231", "10002", "04", {{2, 5}, {3, 4}, {16, 5}});
    r.row("gjj231", "10002", "05", {{1, 10}, {7, 3}, {8, 1}, {10, 1}, {16, 7}});
    r.row("gjj231", "10002", "10", {}, {{"provname", "天津市"}});
    r.row("gjj211", "10002", "", {{1, 1}, {3, 2}, {5, 10}}, {{"zydm", "110"}});
    r.row("gjj212", "10002", "", {{1, 20}, {3, 34}, {6, 110}}, {{"zydm", "210"}});
    r.row("gjj91", "10002", "", {{23, 40}});
    r.row("gjj222", "10002", "01", {{8, 30}});
    r.row("gjj37", "10002", "01", {{1, 0}});
    r.row("gjj411", "10002", "01", {{9, 6}});
    r.table("gjj213");
    r.table("gjj214");
    r.table("gjj232");
}

TEST(Gjj231, FaultsGiveTheirLinesInOrderAndACleanSchoolNone)
{
    Root r;
    movement(r);
    // A school missing from gjj11 stops the check at its first row.
    r.row("gjj231", "19999", "01", {}, {{"bhname", ""}});
    r.school("60001");
    r.row("gjj231", "60001", "01", {{2, 3}, {3, 3}, {16, 3}});

    const std::string p = "gjj231->学校(10002)->";
    const std::vector<std::string> expected = {
        header("gjj231"),
        "gjj231->学校[10002] 编号[]为空",
        p + "编号()==> 超界",
        "gjj231->学校[10002] 编号[02] 编号名称[" + kBlankName + "]为空",
        p + "编号(02)==>列1+2-7[         6]<>列16[         5]",
        p + "编号(04)==>重复录入",
        p + "编号(04)==>列2[         5]<>列3+4+5+6[         4]",
        p + "编号(05)==>列7[         3]<>列8+9+..15[         2]",
        "gjj231->学校[10002]的学校（机构）行政辖区名称[天津市]与代码库中的[北京市]不一致，请进行置换",
        p + "编号(10)==> 超界",
        p + "行列(1,16)<>GJJ211->行列(110,5)+行列(140,5)",
        p + "行列(2,3)<>GJJ211->行列(120,3)+行列(150,3)",
        p + "行列(2,16)<>GJJ211->行列(120,5)+行列(150,5)",
        p + "行列(4,16)<>GJJ212->行列(210,6)",
        p + "在GJJ212中编号[220]==>不存在",
        p + "在GJJ232中编号[05]==>不存在",
        p + "行列(4,3)+(5,3)<GJJ91->行列(1,23)",
        p + "行列(4,3)+(5,3)<>GJJ222->行列(1,8)",
        p + "有研究生在学，没有GJJ37->研究生指导教师。",
        "gjj411->学校(10002)->教学用计算机数量与gjj231在校生人数之比大于1/25，请核实！",
        p + "在gjj412中编号[01]==>不存在",
        "gjj231->学校[19999] 编号[01] 编号名称[" + kBlankName + "]为空",
        "gjj231->学校[19999]在代码库中不存在  无法校验",
    };
    EXPECT_EQ(r.run("chkgjj231", true, true), expected);

    r.checked("10001");
    EXPECT_EQ(r.run("bchkgjj231", true, false), std::vector<std::string>{header("gjj231")});
}

TEST(Gjj231, KindRuleAndTheRulesThatDoNotTestTheKind)
{
    Root r;
    movement(r);
    r.school("60001");
    r.row("gjj231", "60001", "01", {{2, 3}, {3, 3}, {16, 3}});
    r.checked("60001");
    const std::string p = "gjj231->学校(60001)->";
    EXPECT_EQ(r.run("chkgjj231", true, false), (std::vector<std::string>{
                                                   header("gjj231"),
                                                   p + "民办的其他高等教育机构不应填报此表",
                                                   p + "行列(1,3)<>GJJ211->行列(110,3)+行列(140,3)",
                                                   p + "行列(1,16)<>GJJ211->行列(110,5)+行列(140,5)",
                                                   p + "在GJJ222中编号[01]==>不存在",
                                               }));
}

TEST(Gjj231, SupervisorsWithoutGraduateStudentsAndExcludedTypes)
{
    Root r;
    movement(r);
    // A type-12 school without graduate students but with supervisors; an
    // adult institution of type 49 is spared the plausibility rules.
    r.school("10003", {{"bxlx", "12"}});
    r.row("gjj231", "10003", "01", {});
    r.row("gjj222", "10003", "01", {});
    r.row("gjj37", "10003", "01", {{1, 2}});
    r.row("gjj411", "10003", "01", {{9, 1}});
    r.row("gjj412", "10003", "01", {{1, 1}});
    r.checked("10003");
    EXPECT_EQ(r.run("chkgjj231", true, false),
              (std::vector<std::string>{
                  header("gjj231"),
                  "gjj231->学校(10003)->有研究生在学，才能有GJJ37->研究生指导教师。",
                  "gjj411->学校(10003)->教学用计算机数量与gjj231在校生人数之比大于1/25，请核实！",
                  "gjj412->学校(10003)->请核实固定资产总值",
              }));

    r.school("50001", {{"bxlx", "49"}});
    r.row("gjj231", "50001", "01", {});
    r.row("gjj222", "50001", "01", {});
    r.checked("50001");
    EXPECT_EQ(r.run("chkgjj231", true, false), std::vector<std::string>{header("gjj231")});
}

TEST(CheckRun, OneSchoolWithoutRowsByKind)
{
    Root r;
    movement(r);
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"10009", {header("gjj231"), "gjj231->学校[10009] 不存在  无法校验"}},
        {"80009", {header("gjj231"), "gjj231->学校[80009] 不存在  无法校验"}},
        {"60009", {header("gjj231")}},
        // No school chosen: said, where the log would otherwise show no finding.
        {"", {header("gjj231"), "gjj231->没有选择要校验的学校，请先选择学校代码"}},
        {"     ", {header("gjj231"), "gjj231->没有选择要校验的学校，请先选择学校代码"}},
    };
    for (const auto& [code, lines] : cases) {
        r.checked(code);
        EXPECT_EQ(r.run("chkgjj231", true, false), lines) << code;
    }
}

TEST(CheckRun, AppendedLogKeepsEarlierLinesAndWritesNoHeader)
{
    Root r;
    movement(r);
    r.seedLog({"   [基表数据检测报告]", "earlier"});
    r.checked("10002");
    const std::vector<std::string> lines = r.run("chkgjj231", false, false);
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[0], "   [基表数据检测报告]");
    EXPECT_EQ(lines[1], "earlier");
    EXPECT_EQ(lines[2], "gjj231->学校[10002] 编号[]为空");

    // Clean school appended: nothing added.
    r.seedLog({"head"});
    r.checked("10001");
    EXPECT_EQ(r.run("chkgjj231", false, false), std::vector<std::string>{"head"});
}

TEST(CheckRun, MissingTablesGiveStopLines)
{
    {
        Root r;
        r.school("10001");
        EXPECT_EQ(r.run("chkgjj231", true, true),
                  (std::vector<std::string>{header("gjj231"), r.path("data", "gjj231") + ".dbf 不存在  无法校验"}));
    }
    {
        Root r;
        r.row("gjj231", "10001", "01", {});
        EXPECT_EQ(r.run("chkgjj231", true, true),
                  (std::vector<std::string>{header("gjj231"), r.path("data", "gjj11") + ".dbf 不存在  无法校验"}));
    }
    {
        // A table without its key field has no index.
        Root r;
        r.school("10001");
        engine::Table::create(engine::dataDir() / "gjj231", {engine::C("xxdm", 5)}).save();
        EXPECT_EQ(r.run("chkgjj231", true, true),
                  (std::vector<std::string>{header("gjj231"), r.path("data", "gjj231") + ".cdx 无索引 无法校验"}));
    }
    {
        // A cross-read table that is missing: its stop line once, and the check goes on.
        Root r;
        movement(r);
        r.remove("gjj222");
        r.school("10003");
        r.row("gjj231", "10003", "01", {});
        const std::vector<std::string> lines = r.run("chkgjj231", true, true);
        const std::string stop = r.path("data", "gjj222") + ".dbf 不存在  无法校验";
        EXPECT_EQ(std::count(lines.begin(), lines.end(), stop), 1);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "gjj231->学校(10003)->在gjj412中编号[01]==>不存在"), 1);
    }
}

TEST(CheckRun, RowsMarkedDeletedAreChecked)
{
    Root r;
    r.school("10001");
    r.row("gjj231", "10001", "11", {});
    {
        engine::Table t = engine::Table::open(engine::dataDir() / "gjj231", engine::OpenMode::Exclusive);
        t.setDeleted(0, true);
        t.save();
    }
    r.table("gjj222");
    r.table("gjj411");
    r.table("gjj412");
    const std::vector<std::string> lines = r.run("chkgjj231", true, true);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "gjj231->学校(10001)->编号(11)==> 超界");
}

TEST(CheckRun, EmptyTableGivesNoLine)
{
    Root r;
    r.school("10001");
    r.table("gjj231");
    EXPECT_EQ(r.run("chkgjj231", true, true), std::vector<std::string>{header("gjj231")});
}

}  // namespace
}  // namespace qv::checks::test
