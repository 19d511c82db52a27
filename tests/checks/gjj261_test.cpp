// The check of table 261.
#include "checks/students.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::checks::test {
namespace {

void disciplines(StudentRoot& r)
{
    r.school("10001");
    r.row("gjj261", "10001", "01", {{9, 10}});
    r.row("gjj261", "10001", "02", {{9, 4}});
    r.row("gjj261", "10001", "03", {{9, 10}});
    r.row("gjj262", "10001", "05", {{1, 10}});
    r.row("gjj262", "10001", "06", {{1, 4}});
    r.row("gjj263", "10001", "01", {{3, 10}});

    r.school("10003");
    r.row("gjj261", "10003", "01", {{6, 7}, {7, 5}, {9, 30}});
    r.row("gjj261", "10003", "02", {{9, 40}});
    r.row("gjj261", "10003", "03", {{7, 5}});
    r.row("gjj261", "10003", "05", {{6, 7}, {9, 5}});
    r.row("gjj261", "10003", "06", {{9, 25}});
    r.row("gjj261", "10003", "14", {{9, 1}});
    r.row("gjj262", "10003", "05", {{1, 30}});
    r.row("gjj262", "10003", "06", {{1, 39}});
    r.row("gjj263", "10003", "01", {{3, 28}});
    r.table("gjj91");
}

TEST(Gjj261, FaultsGiveTheirLinesInOrderAndACleanSchoolNone)
{
    StudentRoot r;
    disciplines(r);
    const std::string p = "gjj261->学校(10003)->";
    EXPECT_EQ(r.run("chkgjj261", true, true),
              (std::vector<std::string>{
                  header("gjj261"),
                  p + "无学历文凭考试培养资格，请核实",
                  p + "编号(01)==>列7[         5]应为零，学历文凭考试不应填报数据！",
                  p + "无学历文凭考试培养资格，请核实",
                  p + "编号(03)==>列7[         5]应为零，学历文凭考试不应填报数据！",
                  p + "编号(05)==>列6[         7]>列9[         5]",
                  p + "编号(14)==> 超界",
                  p + "列号[9]==>行1[        30]<行2[        40]",
                  p + "在gjj261表中有学历文凭考试学生数据但在gjj262表中无此类生数据，请补全gjj262表！",
                  p + "行列(2,9)<>gjj262->行列(06,1)",
                  p + "行列(1,7)<>gjj263->行列(01,1)",
                  p + "行列(1,9)<>gjj263->行列(01,3)",
              }));
    r.checked("10001");
    EXPECT_EQ(r.run("bchkgjj261", true, false), std::vector<std::string>{header("gjj261")});
}

TEST(Gjj261, TelevisionUniversityEnrolmentAndSupplement)
{
    StudentRoot r;
    disciplines(r);
    r.school("50001", {{"bxlx", "46"}});
    r.row("gjj261", "50001", "03", {{5, 2}, {8, 3}});
    r.school("10004");
    r.row("gjj261", "10004", "01", {{8, 1}});
    r.row("gjj261", "10004", "03", {{8, 1}});
    r.row("gjj262", "10004", "03", {{1, 1}});
    r.row("gjj263", "10004", "01", {{2, 1}});
    r.school("60001");
    r.row("gjj261", "60001", "01", {{9, 2}});
    r.row("gjj261", "60001", "03", {{9, 2}});
    r.row("gjj262", "60001", "05", {{1, 2}});
    r.row("gjj263", "60001", "01", {{3, 2}});

    r.checked("50001");
    const std::string tv = "gjj261->学校(50001)->";
    EXPECT_EQ(r.run("chkgjj261", true, false),
              (std::vector<std::string>{header("gjj261"), tv + "编号(03)==>列5[         2]应为零，电大注册视听生不应填报数据！",
                                        tv + "编号(03)==>列8[         3]应为零，电大注册视听生不应填报数据！",
                                        tv + "列号[5]==>行1[         0]<>行3+4+...+13[         2]",
                                        tv + "列号[8]==>行1[         0]<>行3+4+...+13[         3]", tv + "列5 ->应为零"}));
    r.checked("10004");
    const std::string p = "gjj261->学校(10004)->";
    EXPECT_EQ(r.run("chkgjj261", true, false),
              (std::vector<std::string>{header("gjj261"), p + "非广播电视大学无培养此类学生资格，请核实",
                                        p + "编号(01)==>列8[         1]应为零，电大注册视听生不应填报数据！",
                                        p + "非广播电视大学无培养此类学生资格，请核实",
                                        p + "编号(03)==>列8[         1]应为零，电大注册视听生不应填报数据！"}));
    r.checked("60001");
    EXPECT_EQ(r.run("chkgjj261", true, false),
              (std::vector<std::string>{header("gjj261"), "gjj261->学校(60001)->在GJJ91中==>不存在"}));
    r.row("gjj91", "60001", "01", {});
    EXPECT_EQ(r.run("chkgjj261", true, false), std::vector<std::string>{header("gjj261")});
}

TEST(Gjj261, KindsAndMissingTables)
{
    StudentRoot r;
    disciplines(r);
    r.school("80001");
    r.school("60002");
    r.checked("80001");
    EXPECT_EQ(r.run("chkgjj261", true, false), std::vector<std::string>{header("gjj261")});
    r.checked("60002");
    EXPECT_EQ(r.run("chkgjj261", true, false),
              (std::vector<std::string>{header("gjj261"), "gjj261->学校[60002] 不存在  无法校验"}));

    // gjj262 is read first for 10001: its stop line once, and the check goes on.
    r.remove("gjj262");
    const std::vector<std::string> lines = r.run("chkgjj261", true, true);
    const std::string stop = r.path("data", "gjj262") + ".dbf 不存在  无法校验";
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[1], stop);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), stop), 1);
    EXPECT_EQ(lines.back(), "gjj261->学校(10003)->行列(1,9)<>gjj263->行列(01,3)");
}

}  // namespace
}  // namespace qv::checks::test
