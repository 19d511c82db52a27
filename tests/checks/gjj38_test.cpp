// The check of table 38 (other facts on the staff).
#include "checks/fixture.h"

#include <gtest/gtest.h>

namespace qv::checks::test {
namespace {

TEST(Gjj38, FaultsGiveTheirLinesInOrderAndACleanSchoolNone)
{
    Root r;
    // 10001 is clean, every share exactly at its bound.
    r.school("10001");
    r.row("gjj38", "10001", "01", {{1, 50}, {2, 30}, {3, 20}, {4, 2}, {5, 1}, {6, 5}});
    r.row("gjj38", "10001", "02", {{1, 20}, {2, 10}, {3, 8}, {6, 2}});
    r.row("gjj38", "10001", "03", {{1, 30}, {2, 10}, {3, 10}, {4, 2}, {5, 1}, {6, 2}});
    r.row("gjj38", "10001", "04", {{1, 10}, {2, 5}, {3, 4}, {6, 1}});
    r.row("gjj31", "10001", "01", {{1, 200}, {3, 100}});
    r.row("gjj31", "10001", "02", {{1, 80}, {3, 40}});

    // 10003: staff 100, teachers 50; no women in gjj31, 10 women teachers.
    r.school("10003");
    r.row("gjj38", "10003", "01", {{1, 101}, {3, 11}, {4, 2}, {6, 101}});
    r.row("gjj38", "10003", "02", {{6, 1}});
    r.row("gjj38", "10003", "03", {{1, 30}, {2, 20}, {3, 6}, {4, 3}});
    r.row("gjj38", "10003", "04", {{1, 2}, {6, 2}});
    r.row("gjj38", "10003", "05", {{1, 1}});
    r.row("gjj31", "10003", "01", {{1, 100}, {3, 50}});
    r.row("gjj31", "10003", "02", {{3, 10}});

    // 10004 has no gjj31 rows; 10005 no staff in gjj31 and figures below row 01 only.
    r.school("10004");
    r.row("gjj38", "10004", "01", {{1, 1}});
    r.school("10005");
    r.row("gjj38", "10005", "03", {{1, 1}});
    r.row("gjj31", "10005", "01", {{3, 5}});
    // Research institutes: rows 02 and 04 make no kind line, row 03 does.
    r.school("80001");
    r.row("gjj38", "80001", "02", {{1, 1}});
    r.row("gjj38", "80001", "04", {{1, 1}});
    r.school("80002");
    r.row("gjj38", "80002", "03", {{1, 1}});

    const std::string p = "gjj38->学校(10003)->";
    const std::vector<std::string> expected = {
        header("gjj38"),
        p + "编号(05)==> 超界",
        p + "列号[1]==>行2[         0]<行4[         2]",
        p + "列号[2]==>行1[         0]<行3[        20]",
        p + "列号[4]==>行1[         2]<行3[         3]",
        p + "列号[6]==>行3[         0]<行4[         2]",
        p + "列号[6]==>行2[         1]<行4[         2]",
        p + "行列(1,1) >gjj31->行列(1,1)",
        p + "行列(1,1)+(1,2)>gjj31->行列(1,1)",
        p + "行列(3,1)+(3,2)+(3,3)>gjj31->行列(1,3)",
        p + "民主党派教师数大于gjj31->教师数的10%",
        p + "华侨人数大于gjj31->教师数的5%",
        p + "行列(1,1)+(1,2)+(1,3)>gjj31->行列(1,1)",
        p + "民主党派人数大于gjj31->教职工数的10%",
        p + "华侨人数大于gjj31->教职工数的1%",
        p + "行列(1,6) >gjj31->行列(1,1)",
        p + "行列(2,6) >gjj31->行列(2,1)",
        p + "在gjj31中无女教职工数据，请核实",
        "gjj38->学校(10004)->在gjj31中编号[01]==>不存在",
        "gjj38->学校(10004)->在gjj31中编号[02]==>不存在",
        "gjj38->学校(10005)->列号[1]==>行1[         0]<行3[         1]",
        "gjj38->学校(80001)->列号[1]==>行1[         0]<行2[         1]",
        "gjj38->学校(80001)->列号[1]==>行3[         0]<行4[         1]",
        "gjj38->学校(80002)->科研机构不应填报此表",
        "gjj38->学校(80002)->列号[1]==>行1[         0]<行3[         1]",
    };
    EXPECT_TRUE(sameLines(r.run("chkgjj38", true, true), expected));
    r.checked("10001");
    EXPECT_EQ(r.run("bchkgjj38", true, false), std::vector<std::string>{header("gjj38")});
}

// With 200 staff: 20 members of the democratic parties pass, 21 do not; 2
// overseas Chinese pass, 3 do not.
TEST(Gjj38, SharesOfAllStaffAtTheirBounds)
{
    const struct {
        long parties, overseas;
        std::vector<std::string> lines;
    } cases[] = {
        {20, 2, {}},
        {21, 2, {"民主党派人数大于gjj31->教职工数的10%"}},
        {20, 3, {"华侨人数大于gjj31->教职工数的1%"}},
    };
    for (const auto& c : cases) {
        Root r;
        r.school("10001");
        r.row("gjj38", "10001", "01", {{3, c.parties}, {4, c.overseas}});
        r.row("gjj31", "10001", "01", {{1, 200}, {3, 100}});
        r.row("gjj31", "10001", "02", {{1, 100}, {3, 50}});
        r.checked("10001");
        std::vector<std::string> expected = {header("gjj38")};
        for (const std::string& l : c.lines)
            expected.push_back("gjj38->学校(10001)->" + l);
        EXPECT_EQ(r.run("chkgjj38", true, false), expected) << c.parties << " " << c.overseas;
    }
}

}  // namespace
}  // namespace qv::checks::test
