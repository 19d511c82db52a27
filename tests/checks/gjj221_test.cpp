// The check of table 221.
#include "checks/students.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::checks::test {
namespace {

void ages(StudentRoot& r)
{
    r.school("10001");
    r.row("gjj221", "10001", "01", {{1, 5}, {10, 5}});
    r.row("gjj221", "10001", "03", {{1, 5}, {10, 5}});
    r.row("gjj211", "10001", "", {{5, 5}}, {{"zydm", "110"}});

    r.school("10003");
    r.row("gjj221", "10003", "01", {{1, 14}, {2, 1}, {6, 9}, {16, 4}});
    r.row("gjj221", "10003", "02", {{1, 3}, {16, 3}});
    r.row("gjj221", "10003", "03", {{1, 10}, {2, 1}, {6, 9}});
    r.row("gjj221", "10003", "10", {{1, 3}, {16, 3}});
    r.row("gjj221", "10003", "11", {}, {{"bxlx", "12"}});
    r.row("gjj221", "10003", "11", {});
    r.row("gjj221", "10003", "13", {{1, 4}, {16, 4}});
    r.row("gjj221", "10003", "21", {{1, 2}});
    r.row("gjj211", "10003", "", {{5, 4}}, {{"zydm", "110"}});
    r.row("gjj211", "10003", "", {{5, 5}}, {{"zydm", "140"}});
    r.table("gjj212");
    r.table("gjj213");
    r.table("gjj214");
}

TEST(Gjj221, FaultsGiveTheirLinesInOrderAndACleanSchoolNone)
{
    StudentRoot r;
    ages(r);
    const std::string p = "gjj221->学校(10003)->";
    EXPECT_EQ(r.run("chkgjj221", true, true),
              (std::vector<std::string>{
                  header("gjj221"),
                  "gjj221->学校[10003]的办学类型码[12]与代码库中的[11]不一致，请对该校的办学类型码进行置换",
                  p + "编号(11)==>重复录入",
                  p + "编号(21)==>列1[         2]<>列2+3+..+16[         0]",
                  p + "编号(21)==> 超界",
                  p + "列号[1]==>行9[         0]<行10[         3]",
                  p + "列号[16]==>行9[         0]<行10[         3]",
                  p + "有20岁及以下的博士生，请核实！[         1]",
                  p + "行列(3,1)<>GJJ211->行列(110,5)+行列(140,5)",
                  p + "行列(13,1)<>GJJ213->行列(320+350+380,5)",
              }));
    r.checked("10001");
    EXPECT_EQ(r.run("bchkgjj221", true, false), std::vector<std::string>{header("gjj221")});
}

TEST(Gjj221, WomenRowsInTheBlockOfTheirTotal)
{
    StudentRoot r;
    ages(r);
    // Row 09 found in gjj212 and equal; category 211 missing; 130 missing is no line.
    r.school("10004");
    r.row("gjj221", "10004", "01", {{1, 3}, {16, 3}});
    r.row("gjj221", "10004", "07", {{1, 1}, {16, 1}});
    r.row("gjj221", "10004", "09", {{1, 2}, {16, 2}});
    r.row("gjj212", "10004", "", {{6, 2}}, {{"zydm", "210"}});
    r.checked("10004");
    EXPECT_EQ(r.run("chkgjj221", true, false),
              (std::vector<std::string>{header("gjj221"), "gjj221->学校(10004)->在GJJ212中编号[211]==>不存在"}));
}

TEST(Gjj221, KindsAndMissingTables)
{
    StudentRoot r;
    ages(r);
    r.school("60001");
    r.school("10009");
    r.checked("60001");
    EXPECT_EQ(r.run("chkgjj221", true, false), std::vector<std::string>{header("gjj221")});
    r.checked("10009");
    EXPECT_EQ(r.run("chkgjj221", true, false),
              (std::vector<std::string>{header("gjj221"), "gjj221->学校[10009] 不存在  无法校验"}));

    r.row("gjj221", "60001", "01", {{1, 1}, {10, 1}});
    r.checked("60001");
    EXPECT_EQ(r.run("chkgjj221", true, false),
              (std::vector<std::string>{header("gjj221"), "gjj221->学校(60001)->民办的其他高等教育机构不应填报此表",
                                        "gjj221->学校(60001)->列号[1]==>行1[         1]<>行3+5+7+9+11+13+15+17+19[         0]",
                                        "gjj221->学校(60001)->列号[10]==>行1[         1]<>行3+5+7+9+11+13+15+17+19[         0]"}));

    // gjj213 is read for 10003 only: its stop line once, and the check goes on.
    r.remove("gjj213");
    const std::vector<std::string> lines = r.run("chkgjj221", true, true);
    const std::string stop = r.path("data", "gjj213") + ".dbf 不存在  无法校验";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), stop), 1);
    EXPECT_LT(std::find(lines.begin(), lines.end(), stop) - lines.begin(),
              std::find(lines.begin(), lines.end(), "gjj221->学校(60001)->民办的其他高等教育机构不应填报此表") - lines.begin());
}

}  // namespace
}  // namespace qv::checks::test
