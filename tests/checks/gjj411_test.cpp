// The check of table 411 (land, books, digital resources, computers, seats,
// online courses).
#include "checks/ceilings.h"

#include <gtest/gtest.h>

namespace qv::checks::test {
namespace {

// The total row '001' of a per-major table.
void total(Root& r, const std::string& table, const std::string& code, const Cells& cells)
{
    r.row(table, code, "", cells, {{"zydm", "001"}});
}

TEST(Gjj411, FaultsGiveTheirLinesInOrderAndACleanSchoolNone)
{
    Root r;
    r.school("10001");
    r.row("gjj411", "10001", "01", {{1, 100000}, {2, 20000}, {3, 10000}, {4, 100}, {5, 10}, {6, 50}, {7, 20},
                                    {8, 500}, {9, 300}, {10, 100}, {11, 1000}, {12, 5}});
    r.row("gjj411", "10001", "02", {{1, 1000}, {2, 200}, {3, 100}, {4, 1}, {8, 10}});
    r.row("gjj411", "10001", "03", {{1, 600}, {2, 100}, {3, 50}, {4, 1}, {8, 6}});
    r.row("gjj411", "10001", "04", {{1, 400}, {2, 100}, {3, 50}, {8, 4}});

    // A private university at its ceilings.
    r.school("10003", {{"xxjbz", "999"}});
    r.row("gjj411", "10003", "01", {{1, 11000000}, {2, 5000000}, {3, 649999}, {4, 700}, {5, 149}, {6, 100000},
                                    {7, 99999}, {8, 100}, {9, 50}, {10, 10}, {11, 10}});
    r.row("gjj411", "10003", "02", {{1, 5099999}, {3, 400100}});
    r.row("gjj411", "10003", "03", {{1, 5099999}, {3, 400100}, {6, 3}});
    r.row("gjj411", "10003", "04", {{8, 4}, {9, 5}});
    r.row("gjj411", "10003", "05", {{2, -1}});
    total(r, "gjj214", "10003", {{6, 10}});
    r.row("gjj921", "10003", "100", {{2, 10000000}});
    r.row("gjj921", "10003", "200", {{2, 5000000}});
    r.row("gjj921", "10003", "300", {{2, 99999}});

    // Students without land or books.
    r.school("10004");
    r.row("gjj411", "10004", "01", {{12, 1}});
    total(r, "gjj213", "10004", {{5, 7}});
    r.school("50005", {{"bxlx", "49"}, {"xxjbz", "999"}});
    r.row("gjj411", "50005", "01", {{12, 1}});
    total(r, "gjj212", "50005", {{6, 5}});
    total(r, "gjj213", "50005", {});

    // Research institutes: (02,11) does not count for the kind rule, (01,11) does.
    r.school("80001");
    r.row("gjj411", "80001", "02", {{11, 5}});
    r.school("80002");
    r.row("gjj411", "80002", "01", {{11, 1}});

    const std::string p = "gjj411->学校(10003)", q = "gjj411->学校(10004)->";
    const std::vector<std::string> expected = {
        header("gjj411"),
        p + "==>[学校产权学校占地面积]为[  11000000]平方米，请核实...",
        p + "==>[学校产权图书]为[       700]万册，请核实...",
        p + "==>[学校产权数字资源量]为[    100000]GB，请核实...",
        p + "==>[非学校产权独立使用的运动场地面积]为[    400100]平方米，请核实...",
        p + "->编号(04)==>列8[         4]< 列9[         5]",
        p + "==>存在值为负数的非法数值，请核实...",
        p + "->编号(05)==> 超界",
        p + "->列号[6]==>行2[         0]<>行3+4[         3]",
        p + "->列号[8]==>行2[         0]<>行3+4[         4]",
        p + "->列号[9]==>行2[         0]<>行3+4[         5]",
        p + "->列6 ==>行2、3、4->应为零",
        p + "->绿化和运动场地面积[   5649999]超过占地面积的50%[   5500000]，请核实！",
        p + "->在gjj214中有在校生但gjj411中无网上教学课程数，请核实！",
        p + "->行列(1,1)<>gjj921->行列(100,2)",
        q + "运动场地面积[         0] < 500平方米，请核实",
        q + "在gjj212中编号[001]==>不存在",
        q + "有成人本专科在校生，学校产权占地面积为零，请核实！",
        q + "在gjj212中编号[001]==>不存在",
        q + "有成人本专科在校生，学校产权图书为零，请核实！",
        "gjj411->学校(50005)->有普通本专科在校生，学校产权图书为零，请核实！",
        "gjj411->学校(80001)->列号[11]==>行2[         5]<>行3+4[         0]",
        "gjj411->学校(80002)->科研机构不应填报此表",
    };
    EXPECT_TRUE(sameLines(r.run("chkgjj411", true, true), expected));
    r.checked("10001");
    EXPECT_EQ(r.run("bchkgjj411", true, false), std::vector<std::string>{header("gjj411")});
}

TEST(Gjj411, EveryCeilingAtItsValueAndOneBelow)
{
    const std::vector<CeilingCase> withCeiling = join({
        landAndBooks("01"),
        {
            {"01", 6, 100000, "[学校产权数字资源量]为[    100000]GB"},
            {"01", 7, 100000, "[学校产权电子图书]为[    100000]GB"},
            {"01", 8, 23000, "[学校产权计算机数]为[     23000]台"},
            {"01", 9, 23000, "[学校产权教学用计算机]为[     23000]台"},
            {"01", 10, 9000, "[学校产权语音实验室座位数]为[      9000]个"},
            {"01", 11, 60000, "[学校产权多媒体教室座位数]为[     60000]个"},
            {"01", 12, 5000, "[学校产权网上教学课程数]为[      5000]种"},
        },
        landAndBooks("03"),
        {
            {"03", 8, 8000, "[非学校产权独立使用的计算机数]为[      8000]台"},
            {"03", 9, 8000, "[非学校产权独立使用的教学用计算机]为[      8000]台"},
            {"03", 10, 4000, "[非学校产权独立使用的语音实验室座位数]为[      4000]个"},
            {"03", 11, 20000, "[非学校产权独立使用的多媒体教室座位数]为[     20000]个"},
            {"03", 12, 5000, "[非学校产权独立使用的网上教学课程数]为[      5000]种"},
        },
    });
    // Columns 6 and 7 have no ceiling on row 03, rows 02 and 04 none at all.
    const std::vector<CeilingCase> cases =
        join({withCeiling, {{"03", 6, 99999999, ""}, {"02", 1, 99999999, ""}, {"04", 4, 99999999, ""}}});
    EXPECT_EQ(ceilingLines("gjj411", cases), ceilingTexts(withCeiling));
}

}  // namespace
}  // namespace qv::checks::test
