// The check of table 264.
#include "checks/students.h"

#include <gtest/gtest.h>

namespace qv::checks::test {
namespace {

TEST(Gjj264, FaultsGiveTheirLinesInOrderAndACleanSchoolNone)
{
    StudentRoot r;
    r.school("10001");
    r.row("gjj264", "10001", "03", {{1, 2}, {5, 3}});
    r.row("gjj261", "10001", "01", {{9, 10}});
    r.row("gjj263", "10001", "33", {{3, 3}});
    r.school("10003");
    r.row("gjj264", "10003", "01", {{2, 3}});
    r.row("gjj264", "10003", "03", {{1, 6}, {2, 5}, {4, 12}}, {{"provcode", "12"}, {"xxjbz", "361"}});
    r.row("gjj264", "10003", "04", {{1, 1}});
    r.row("gjj261", "10003", "01", {{9, 10}});
    r.row("gjj263", "10003", "33", {{3, 7}});
    r.school("10004");
    r.row("gjj264", "10004", "03", {{1, 1}, {5, 2}});
    r.row("gjj263", "10004", "33", {{3, 7}});

    const std::string p = "gjj264->学校(10003)->";
    const std::string q = "gjj264->学校(10004)->";
    // The header requests name the field that differs.
    EXPECT_EQ(r.run("chkgjj264", true, true),
              (std::vector<std::string>{
                  header("gjj264"),
                  "gjj264->学校[10003]的学校（机构）行政辖区码[12]与代码库中的[11]不一致，请对该码进行置换",
                  "gjj264->学校[10003]的学校举办者码[361]与代码库中的[360]不一致，请对该校的学校举办者码进行置换",
                  p + "编号(04)==> 超界",
                  p + "列号[2]==>行1[         3]应为零，学历文凭考试不应填报数据！",
                  p + "行列(1,1)+(1,2)>gjj261->行列(01,7)",
                  p + "行列(3,1)+(3,2)>gjj261->行列(01,9)",
                  p + "行列(1,2)>gjj261->行列(1,7)",
                  p + "行列(3,4)>gjj261->行列(1,9)",
                  q + "在gjj261中编号[01]==>不存在",
                  q + "行列(3,5)<>gjj263->行列(33,3)",
                  q + "在gjj261中编号[01]==>不存在",
              }));
    r.checked("10001");
    EXPECT_EQ(r.run("bchkgjj264", true, false), std::vector<std::string>{header("gjj264")});
}

TEST(Gjj264, KindsAndMissingTables)
{
    StudentRoot r;
    r.school("80001");
    r.row("gjj264", "80001", "02", {{6, 1}});
    r.school("60001");
    r.table("gjj261");
    r.checked("60001");
    EXPECT_EQ(r.run("chkgjj264", true, false),
              (std::vector<std::string>{header("gjj264"), "gjj264->学校[60001] 不存在  无法校验"}));
    r.checked("80001");
    const std::string p = "gjj264->学校(80001)->";
    EXPECT_EQ(r.run("chkgjj264", true, false),
              (std::vector<std::string>{header("gjj264"), p + "科研机构不应填报此表",
                                        p + "列号[6]==>行2[         1]应为零，电大注册视听生不应填报数据！",
                                        p + "在gjj261中编号[01]==>不存在"}));
    r.row("gjj264", "80001", "01", {{5, 1}});
    EXPECT_EQ(r.run("chkgjj264", true, false),
              (std::vector<std::string>{header("gjj264"), p + "科研机构不应填报此表",
                                        p + "列号[5]==>行1[         1]应为零，学历文凭考试不应填报数据！",
                                        p + "列号[6]==>行2[         1]应为零，电大注册视听生不应填报数据！",
                                        r.path("data", "gjj263") + ".dbf 不存在  无法校验",
                                        p + "在gjj261中编号[01]==>不存在", p + "在gjj261中编号[01]==>不存在"}));
}

}  // namespace
}  // namespace qv::checks::test
