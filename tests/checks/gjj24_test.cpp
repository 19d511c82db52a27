// The check of table 24.
#include "checks/students.h"

#include "engine/paths.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::checks::test {
namespace {

// 10001 is clean; 10003 has one fault of each kind of the table's rules.
void others(StudentRoot& r)
{
    r.school("10001");
    r.row("gjj24", "10001", "01", {{1, 10}});
    r.row("gjj24", "10001", "02", {{1, 10}});
    for (int i = 3; i <= 10; ++i)
        r.row("gjj24", "10001", (i < 10 ? "0" : "") + std::to_string(i), {});
    r.row("gjj221", "10001", "01", {{1, 50}});
    r.row("gjj222", "10001", "33", {});
    r.row("gjj231", "10001", "01", {{16, 100}});

    r.school("10003");
    r.row("gjj24", "10003", "", {}, {{"bhname", "空行"}});
    r.row("gjj24", "10003", "01", {{2, 5}});
    r.row("gjj24", "10003", "02", {{3, 2}}, {{"bhname", ""}});
    r.row("gjj24", "10003", "05", {{2, 3}});
    r.row("gjj24", "10003", "05", {{2, 3}});
    r.row("gjj24", "10003", "10", {{1, 4}, {7, 9}}, {{"provname", "天津市"}});
    r.row("gjj24", "10003", "11", {{1, 1}});
    r.row("gjj221", "10003", "01", {{1, 3}});
    r.row("gjj231", "10003", "01", {{16, 30}});
    r.row("gjj231", "10003", "09", {{16, 3}});
}

TEST(Gjj24, FaultsGiveTheirLinesInOrderAndACleanSchoolNone)
{
    StudentRoot r;
    others(r);
    const std::string p = "gjj24->学校(10003)->";
    std::vector<std::string> expected = {
        header("gjj24"),
        "gjj24->学校[10003] 编号[]为空",
        p + "编号()==> 超界",
        "gjj24->学校[10003] 编号[02] 编号名称[" + kEmptyName + "]为空",
        p + "编号(05)==>重复录入",
        "gjj24->学校[10003]的学校（机构）行政辖区名称[天津市]与代码库中的[北京市]不一致，请进行置换",
        p + "编号(11)==> 超界",
        p + "列号[1]==>行1[         0]<>行2+3+4+5+6+7+8+9+10[         4]",
        p + "列号[2]==>行1[         5]<>行2+3+4+5+6+7+8+9+10[         6]",
        p + "列号[3]==>行1[         0]<>行2+3+4+5+6+7+8+9+10[         2]",
        p + "学生中无共产党员，请核实！[         0]",
        p + "行列(1,1)+(1,2)>gjj221->行列(1,1)",
    };
    for (int i = 0; i < 7; ++i)
        expected.push_back(p + "在gjj222中编号[33]==>不存在");
    expected.push_back(p + "民主党派博士生数大于gjj231->在学博士生数的 5%");
    expected.push_back(p + "在gjj231中编号[04]==>不存在");
    expected.push_back(p + "行列(10,1)>gjj231->行列(9,16)");
    expected.push_back(p + "行列(10,1)+(10,2)+(10,3)>gjj231->行列(9,16)");
    EXPECT_EQ(r.run("chkgjj24", true, true), expected);

    r.checked("10001");
    EXPECT_EQ(r.run("bchkgjj24", true, false), std::vector<std::string>{header("gjj24")});
}

TEST(Gjj24, SourceRowAndShareOfDemocraticParties)
{
    StudentRoot r;
    others(r);
    // Column 5 against gjj222 row 33; the 5 % share is exact (2 of 40 passes).
    r.school("10004");
    r.row("gjj24", "10004", "01", {{1, 2}, {3, 2}, {5, 7}});
    r.row("gjj24", "10004", "02", {{1, 2}, {3, 2}, {5, 3}});
    r.row("gjj24", "10004", "05", {{5, 4}});
    r.row("gjj221", "10004", "01", {{1, 9}});
    r.row("gjj222", "10004", "33", {{1, 7}, {2, 3}, {5, 5}});
    r.row("gjj231", "10004", "01", {{16, 40}});
    r.row("gjj231", "10004", "04", {{16, 40}});
    r.checked("10004");
    const std::string p = "gjj24->学校(10004)->";
    EXPECT_EQ(r.run("chkgjj24", true, false),
              (std::vector<std::string>{header("gjj24"), p + "行列(5,5)+(6,5)<>gjj222->行列(33,5)"}));
}

TEST(Gjj24, KindsAndTheOneSchoolPath)
{
    StudentRoot r;
    others(r);
    r.school("60001");
    r.school("10009");
    r.checked("60001");
    EXPECT_EQ(r.run("chkgjj24", true, false), std::vector<std::string>{header("gjj24")});
    r.checked("10009");
    EXPECT_EQ(r.run("chkgjj24", true, false),
              (std::vector<std::string>{header("gjj24"), "gjj24->学校[10009] 不存在  无法校验"}));

    r.row("gjj24", "60001", "01", {{1, 1}});
    r.row("gjj221", "60001", "01", {{1, 1}});
    r.row("gjj222", "60001", "33", {});
    r.checked("60001");
    const std::string p = "gjj24->学校(60001)->";
    EXPECT_EQ(r.run("chkgjj24", false, false),
              (std::vector<std::string>{header("gjj24"), "gjj24->学校[10009] 不存在  无法校验",
                                        p + "民办的其他高等教育机构不应填报此表",
                                        p + "列号[1]==>行1[         1]<>行2+3+4+5+6+7+8+9+10[         0]"}));
}

TEST(Gjj24, AMissingCrossTableGivesItsStopLineOnceAndTheCheckGoesOn)
{
    StudentRoot r;
    others(r);
    r.remove("gjj231");
    const std::vector<std::string> lines = r.run("chkgjj24", true, true);
    const std::string stop = r.path("data", "gjj231") + ".dbf 不存在  无法校验";
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[1], stop);  // read first for 10001's row 02
    EXPECT_EQ(std::count(lines.begin(), lines.end(), stop), 1);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "gjj24->学校(10003)->行列(1,1)+(1,2)>gjj221->行列(1,1)"),
              lines.end());
}

}  // namespace
}  // namespace qv::checks::test
