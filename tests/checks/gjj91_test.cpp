// The check of table 91 (supplementary data).
#include "checks/fixture.h"

#include <gtest/gtest.h>

namespace qv::checks::test {
namespace {

// Eleven Chinese characters and `digits` digits.
std::string history(int digits)
{
    return "学校历史沿革记录甲乙丙" + std::string("12345678901").substr(0, static_cast<std::size_t>(digits));
}

TEST(Gjj91, FaultsGiveTheirLinesInOrderAndACleanSchoolNone)
{
    Root r;
    r.school("10001");
    r.row("gjj91", "10001", "01", {{22, 100}, {23, 10}, {24, 10}, {25, 5}, {26, 10}, {27, 4}, {28, 3}, {29, 3},
                                   {30, 5}, {31, 1}, {32, 2}},
          {{"x34", history(11)}});
    r.row("gjj212", "10001", "", {{3, 10}, {6, 100}}, {{"zydm", "001"}});

    r.school("10003");
    r.row("gjj91", "10003", "01", {{1, -1}, {22, 100}, {23, 11}, {24, 11}, {25, 12}, {26, 10}, {27, 5}, {28, 3},
                                   {29, 3}, {30, 11}, {31, 3}, {32, 2}},
          {{"x34", history(10)}});
    r.row("gjj91", "10003", "01", {{22, 1}});
    r.row("gjj212", "10003", "", {{3, 10}, {6, 100}}, {{"zydm", "001"}});

    // Boarders in a row out of range count nowhere; boarders without table 212.
    r.school("10004");
    r.row("gjj91", "10004", "02", {{22, 5}}, {{"x34", history(11)}});
    r.school("10005");
    r.row("gjj91", "10005", "01", {{22, 1}}, {{"x34", history(11)}, {"provcode", "12"}});
    // A research institute needs no history.
    r.school("80001");
    r.row("gjj91", "80001", "01", {});

    const std::string p = "gjj91->学校(10003)->";
    const std::vector<std::string> expected = {
        header("gjj91"),
        "gjj91->学校(10003)==>存在值为负数的非法数值，请核实...",
        p + " ==>26栏[        10]<> 27栏+28栏+29栏[        11]",
        p + " ==>24栏[        11]> 26栏[        10]",
        p + " ==>31栏[         3]> 32栏[         2]",
        p + " ==>24栏[        11]< 25栏[        12]",
        p + " ==>26栏[        10]< 30栏[        11]",
        p + "备注字段(学校历史沿革)==> 非正规",
        p + "编号(01)==>重复录入",
        p + "备注字段(学校历史沿革)==> 非正规",
        p + "行列(1,22)>GJJ212->行列(001,6)",
        p + "行列(1,23)>GJJ212->行列(001,3)",
        "gjj91->学校(10004)->编号(02)==> 超界",
        "gjj91->学校[10005]的学校（机构）行政辖区码[12]与代码库中的[11]不一致，请对该码进行置换",
        "gjj91->学校(10005)->在GJJ212中编号[001]==>不存在 有普通本专科住宿生，GJJ212表没数",
    };
    EXPECT_TRUE(sameLines(r.run("chkgjj91", true, true), expected));
    r.checked("10001");
    EXPECT_EQ(r.run("bchkgjj91", true, false), std::vector<std::string>{header("gjj91")});
    r.school("60009");
    r.checked("60009");
    EXPECT_EQ(r.run("chkgjj91", true, false),
              (std::vector<std::string>{header("gjj91"), "gjj91->学校[60009] 不存在  无法校验"}));
}

}  // namespace
}  // namespace qv::checks::test
