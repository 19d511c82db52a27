// The check of table 412 (fixed assets and equipment).
#include "checks/ceilings.h"

#include <gtest/gtest.h>

namespace qv::checks::test {
namespace {

TEST(Gjj412, FaultsGiveTheirLinesInOrderAndACleanSchoolNone)
{
    Root r;
    r.school("10001");
    r.row("gjj412", "10001", "01", {{1, 1000}, {2, 300}, {3, 50}, {4, 200}, {5, 50}, {6, 30}, {7, 10}, {8, 10},
                                    {9, 100}, {10, 500}, {11, 20}, {12, 100}, {13, 5}, {14, 50}});
    r.row("gjj412", "10001", "02", {{1, 100}, {2, 30}, {9, 10}});
    r.row("gjj412", "10001", "03", {{1, 60}, {2, 20}});
    r.row("gjj412", "10001", "04", {{1, 40}, {2, 10}});

    r.school("10003");
    r.row("gjj412", "10003", "", {{2, 5}}, {{"bhname", "空行"}});
    r.row("gjj412", "10003", "00", {{1, 100}, {2, 60}});
    r.row("gjj412", "10003", "01", {{1, 510000}, {2, 159999}, {3, 30000}, {4, 510001}, {5, 510002}, {6, 1},
                                    {7, 1}, {8, 1}});
    r.row("gjj412", "10003", "02", {{2, 1}, {3, 2}, {9, 3}});
    r.row("gjj412", "10003", "03", {{1, 200000}, {2, 90000}, {3, 4999}, {5, 7}});
    r.row("gjj412", "10003", "04", {{9, 1}, {14, -1}});

    r.school("10004");
    r.row("gjj412", "10004", "01", {});
    r.row("gjj213", "10004", "", {{5, 3}}, {{"zydm", "001"}});
    r.table("gjj212");
    r.school("60005");
    r.row("gjj412", "60005", "01", {{1, 50}, {2, 50}});
    r.row("gjj411", "60005", "01", {{4, 2}});
    r.table("gjj42");

    r.school("80001");
    r.row("gjj412", "80001", "01", {{2, 5}, {3, 1}});
    r.school("80002");
    r.row("gjj412", "80002", "02", {{1, 1}});

    const std::string p = "gjj412->学校(10003)", share = "仪器设备小于固定资产的20%或大于固定资产的50%，请核实！";
    const std::vector<std::string> expected = {
        header("gjj412"),
        "gjj412->学校[10003] 编号[]为空",
        // no fixed assets: no share to name, the line says so
        p + "->编号()==>固定资产总值为0，无法计算仪器设备占固定资产的比例，请核实！",
        p + "->编号()==>" + share,
        p + "->编号()==> 超界",
        p + "->编号(00)==>仪器设备占固定资产的比例[        60%]大于50%，请核实！",
        p + "->编号(00)==>" + share,
        p + "->编号(00)==> 超界",
        p + "==>[学校产权固定资产总值]为[    510000]万元，请核实...",
        p + "==>[学校产权教学、科研仪器设备资产当年新增]为[     30000]万元，请核实...",
        p + "->编号(01)==>列1[    510000]< 列4[    510001]",
        p + "->编号(01)==>列4[    510001]< 列5[    510002]",
        p + "->编号(01)==>列6[         1]< 列7+8[         2]",
        p + "->编号(02)==>列2[         1]< 列3[         2]",
        p + "==>[非学校产权独立使用的固定资产总值]为[    200000]万元，请核实...",
        p + "==>[非学校产权独立使用的教学、科研仪器设备资产]为[     90000]万元，请核实...",
        p + "->编号(03)==>列4[         0]< 列5[         7]",
        p + "==>存在值为负数的非法数值，请核实...",
        p + "->列号[1]==>行2[         0]<>行3+4[    200000]",
        p + "->列号[2]==>行2[         1]<>行3+4[     90000]",
        p + "->列号[3]==>行2[         2]<>行3+4[      4999]",
        p + "->列号[5]==>行2[         0]<>行3+4[         7]",
        p + "->列号[14]==>行2[         0]<>行3+4[        -1]",
        p + "->列5 ==>行2、3、4->应为零",
        p + "->列9 ==>行3、4->应为零",
        p + "->列14 ==>行2、3、4->应为零",
        "gjj412->学校(10004)->在gjj212中编号[001]==>不存在",
        "gjj412->学校(10004)->有成人本专科在校生，学校产权固定资产总值为零，请核实！",
        "gjj412->学校(60005)->编号(01)==>仪器设备占固定资产的比例[       100%]大于50%，请核实！",
        "gjj412->学校(60005)->编号(01)==>" + share,
        "gjj412->学校(60005)->学校产权固定资产总值=教仪设备,但有学校产权图书，请核实！",
        "gjj412->学校(60005)->在gjj42中编号[01]==>不存在",
        "gjj412->学校(80001)->编号(01)==>固定资产总值为0，无法计算仪器设备占固定资产的比例，请核实！",
        "gjj412->学校(80001)->编号(01)==>" + share,
        "gjj412->学校(80002)->科研机构不应填报此表",
        "gjj412->学校(80002)->列号[1]==>行2[         1]<>行3+4[         0]",
    };
    EXPECT_TRUE(sameLines(r.run("chkgjj412", true, true), expected));
    r.checked("10001");
    EXPECT_EQ(r.run("bchkgjj412", true, false), std::vector<std::string>{header("gjj412")});
}

// A cross-read table that is missing: its stop line where a rule needs it,
// and the rule's other lookup and the check go on.
TEST(Gjj412, AMissingStudentTableGivesItsStopLineAndTheCheckGoesOn)
{
    Root r;
    r.school("10004");
    r.row("gjj412", "10004", "01", {});
    r.row("gjj213", "10004", "", {{5, 3}}, {{"zydm", "001"}});
    r.school("10005");
    r.row("gjj412", "10005", "01", {});
    const std::string students = "有成人本专科在校生，学校产权固定资产总值为零，请核实！";
    EXPECT_EQ(r.run("chkgjj412", true, true),
              (std::vector<std::string>{header("gjj412"), r.path("data", "gjj212") + ".dbf 不存在  无法校验",
                                        "gjj412->学校(10004)->" + students,
                                        "gjj412->学校(10005)->在gjj213中编号[001]==>不存在"}));
}

// Equipment at exactly 20 % or 50 % passes; 19 % gives the second line only.
TEST(Gjj412, EquipmentShareAtItsBounds)
{
    const struct {
        long equipment;
        int lines;
    } cases[] = {{50, 0}, {20, 0}, {19, 1}, {51, 2}};
    for (const auto& c : cases) {
        Root r;
        r.school("10001");
        r.row("gjj412", "10001", "01", {{1, 100}, {2, c.equipment}});
        r.checked("10001");
        EXPECT_EQ(r.run("chkgjj412", true, false).size(), static_cast<std::size_t>(1 + c.lines)) << c.equipment;
    }
}

TEST(Gjj412, EveryCeilingAtItsValueAndOneBelow)
{
    const std::vector<CeilingCase> cases = {
        {"01", 1, 510000, "[学校产权固定资产总值]为[    510000]万元"},
        {"01", 2, 160000, "[学校产权教学、科研仪器设备资产]为[    160000]万元"},
        {"01", 3, 30000, "[学校产权教学、科研仪器设备资产当年新增]为[     30000]万元"},
        {"03", 1, 200000, "[非学校产权独立使用的固定资产总值]为[    200000]万元"},
        {"03", 2, 90000, "[非学校产权独立使用的教学、科研仪器设备资产]为[     90000]万元"},
        {"03", 3, 5000, "[非学校产权独立使用的教学、科研仪器设备资产当年新增]为[      5000]万元"},
        {"02", 1, 99999999, ""},
        {"04", 2, 99999999, ""},
        {"01", 4, 99999999, ""},
    };
    EXPECT_EQ(ceilingLines("gjj412", cases), ceilingTexts({cases.begin(), cases.end() - 3}));
}

}  // namespace
}  // namespace qv::checks::test
