// The check of table 31 (the staff).
#include "checks/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace qv::checks::test {
namespace {

// 10001 is clean, with its rows of 32, 33, 36, 38 and 91 agreeing; 10003 has
// a fault of each row, column and zero-cell rule; 10004 disagrees with each
// other table; 80001 is a research institute.
void staff(Root& r)
{
    r.school("10001");
    const Cells total = {{1, 100}, {2, 80}, {3, 50}, {4, 10}, {5, 10}, {6, 10}, {7, 10}, {8, 5}, {9, 5},
                         {10, 10}, {11, 20}, {12, 3}, {13, 2}};
    r.row("gjj31", "10001", "01", total);
    r.row("gjj31", "10001", "02", {{1, 40}, {2, 30}, {3, 20}, {4, 5}, {5, 3}, {6, 2}, {7, 5}, {8, 3}, {9, 2},
                                   {10, 4}, {11, 8}, {12, 1}, {13, 1}});
    r.row("gjj31", "10001", "03", {{1, 100}, {2, 80}, {3, 50}, {4, 10}, {5, 10}, {6, 10}, {7, 10}, {8, 5}, {9, 5},
                                   {10, 10}, {11, 5}, {12, 1}});
    r.row("gjj31", "10001", "04", {{11, 5}});
    for (const char* bh : {"05", "06", "07", "11", "12", "13", "14"})
        r.row("gjj31", "10001", bh, {});
    r.row("gjj31", "10001", "08", {{1, 10}, {2, 10}, {3, 10}});
    r.row("gjj31", "10001", "09", {{1, 4}, {2, 4}, {3, 4}});
    r.row("gjj31", "10001", "10", {{1, 10}, {2, 10}, {3, 10}});
    r.row("gjj32", "10001", "01", {{1, 50}, {5, 10}});
    r.row("gjj32", "10001", "02", {{1, 20}, {5, 4}});
    r.row("gjj32", "10001", "03", {{1, 45}, {9, 5}, {5, 10}});
    for (const char* bh : {"04", "05", "06", "07"})
        r.row("gjj32", "10001", bh, {});
    r.row("gjj33", "10001", "08", {{1, 10}});
    r.row("gjj33", "10001", "09", {{1, 4}});
    r.row("gjj33", "10001", "10", {{1, 10}});
    for (const char* bh : {"11", "12", "13", "14"})
        r.row("gjj33", "10001", bh, {});
    r.row("gjj36", "10001", "01", {{14, 50}});
    r.row("gjj36", "10001", "02", {{14, 20}});
    r.row("gjj91", "10001", "01", {{12, 2}});
    r.row("gjj38", "10001", "01", {{1, 30}});

    r.school("10003");
    r.row("gjj31", "10003", "", {}, {{"bhname", "空行"}});
    r.row("gjj31", "10003", "01", {{1, 100}, {2, 80}, {3, 50}, {4, 10}, {5, 10}, {6, 10}, {8, 10}, {9, 10}, {10, 30}});
    r.row("gjj31", "10003", "02", {{1, 101}, {9, 101}}, {{"provcode", "12"}});
    r.row("gjj31", "10003", "03", {{1, 100}, {2, 80}, {3, 50}, {4, 11}, {5, 10}, {6, 9}, {8, 10}, {9, 10},
                                   {10, 29}, {11, 1}, {13, 1}});
    r.row("gjj31", "10003", "05", {{12, 1}});
    r.row("gjj31", "10003", "05", {});
    r.row("gjj31", "10003", "08", {{1, 20}, {9, 20}, {10, 1}});
    r.row("gjj31", "10003", "09", {{1, 30}, {9, 30}});
    r.row("gjj31", "10003", "10", {{1, 25}, {9, 25}});
    r.row("gjj31", "10003", "15", {{1, 1}, {2, 2}});

    r.school("10004");
    r.row("gjj31", "10004", "01", {{1, 20}, {2, 10}, {3, 10}, {7, 10}, {10, 2}, {11, 5}});
    r.row("gjj31", "10004", "03", {{1, 20}, {2, 10}, {3, 10}, {7, 10}, {10, 2}});
    r.row("gjj32", "10004", "01", {{1, 9}, {5, 2}});
    r.row("gjj32", "10004", "02", {{5, 1}});
    r.row("gjj32", "10004", "03", {{1, 10}, {5, 2}});
    for (const char* bh : {"04", "06", "07"})
        r.row("gjj32", "10004", bh, {});
    r.row("gjj33", "10004", "08", {{1, 2}});
    r.row("gjj33", "10004", "10", {{1, 3}});
    for (const char* bh : {"09", "11", "12", "13", "14"})
        r.row("gjj33", "10004", bh, {});
    r.row("gjj36", "10004", "01", {{3, 5}, {4, 1}, {14, 11}});
    r.row("gjj36", "10004", "02", {});
    r.row("gjj91", "10004", "01", {});
    r.row("gjj38", "10004", "01", {});
    r.row("gjj38", "10004", "02", {{1, 3}});

    r.school("80001");
    r.row("gjj31", "80001", "01", {{1, 10}, {7, 10}, {11, 1}});
}

TEST(Gjj31, FaultsGiveTheirLinesInOrderAndACleanSchoolNone)
{
    Root r;
    staff(r);
    const std::string p = "gjj31->学校(10003)->", q = "gjj31->学校(10004)->", k = "gjj31->学校(80001)->";
    std::vector<std::string> expected = {
        header("gjj31"),
        "gjj31->学校[10003] 编号[]为空",
        p + "编号()==> 超界",
        "gjj31->学校[10003]的学校（机构）行政辖区码[12]与代码库中的[11]不一致，请对码进行置换",
        p + "编号(05)==>重复录入",
        p + "编号(15)==>列1[         1]<>列2+7+8+9[         2]",
        p + "编号(15)==>列2[         2]<>列3+4+5+6[         0]",
        p + "编号(15)==> 超界",
        p + "列号[1]==>行1[       100]<行2[       101]",
        p + "列号[1]==>行8[        20]<>行10+11+12+13+14[        25]",
        p + "列号[1]==>行8[        20]<行9[        30]",
        p + "列号[4]==>行1[        10]<>行3+4+5+6+7[        11]",
        p + "列号[6]==>行1[        10]<>行3+4+5+6+7[         9]",
        p + "列号[9]==>行1[        10]<行2[       101]",
        p + "列号[9]==>行8[        20]<>行10+11+12+13+14[        25]",
        p + "列号[9]==>行1[        10]<行8[        20]",
        p + "列号[9]==>行3[        10]<行10[        25]",
        p + "列号[9]==>行8[        20]<行9[        30]",
        p + "列号[10]==>行1[        30]<>行3+4+5+6+7[        29]",
        p + "列号[11]==>行1[         0]< 行3[         1]",
        p + "列10 ==>行8、9、10、11、12、13、14->应为零",
        p + "列12 ==>行5、6、7、8、9、10、11、12、13、14->应为零",
        p + "列13 ==>行3、4、5、6、7、8、9、10、11、12、13、14->应为零",
        p + "科研机构人员为零，请核实！",
        p + "行列(3,11)+(4,11)[         1]>行列(1,11)[         0]",
        p + "无离退休人员[         0]，请核实！",
        p + "分职称聘请校外教师人数[        30]应小于本校该职称教师人数的40%[        20]",
    };
    for (int r = 1; r <= 7; ++r)
        expected.push_back(p + "在gjj32中编号[0" + std::to_string(r) + "]==>不存在");
    for (const char* bh : {"08", "09", "10", "11", "12", "13", "14"})
        expected.push_back(p + "在gjj33中编号[" + bh + "]==>不存在");
    for (const std::string& l : {p + "在gjj36中编号[01]==>不存在", p + "在gjj36中编号[02]==>不存在",
                                 p + "在gjj38表中数据为空，请核实！",
                                 q + "行列(1,3)<>gjj32->行列(1,1+9)", q + "行列(2,10)<>gjj32->行列(2,5)",
                                 q + "在gjj32中编号[05]==>不存在",
                                 q + "行列(3,10)<>gjj33->行列(10,1)", q + "行列(1,3)<>gjj36->行列(1,14)",
                                 q + "行列(7,3)<gjj36->行列(1,3)-(1,4)",
                                 q + "行列(1,7)科研人员有数而gjj91->行列(1,12)科研机构为零，请核实！",
                                 q + "在gjj38表中数据为空，请核实！",
                                 k + "科研机构不应填报此表",
                                 k + "列号[1]==>行1[        10]<>行3+4+5+6+7[         0]",
                                 k + "列号[7]==>行1[        10]<>行3+4+5+6+7[         0]",
                                 k + "在gjj91中编号[01]==>不存在", k + "在gjj38表中数据为空，请核实！"})
        expected.push_back(l);
    EXPECT_TRUE(sameLines(r.run("chkgjj31", true, true), expected));

    r.checked("10001");
    EXPECT_EQ(r.run("bchkgjj31", true, false), std::vector<std::string>{header("gjj31")});
}

// The 40 % of external teachers compares the exact product; private schools are free of it.
TEST(Gjj31, ExternalTeachersAtTheirShare)
{
    const std::string line = "gjj31->学校(10001)->分职称聘请校外教师人数[        41]应小于本校该职称教师人数的40%[        40]";
    const struct {
        long teachers, external;
        const char* sponsor;
        bool fires;
    } cases[] = {{101, 41, "360", true}, {101, 40, "360", false}, {100, 40, "360", false},
                 {100, 41, "360", true}, {101, 41, "999", false}};
    for (const auto& c : cases) {
        Root r;
        r.school("10001", {{"xxjbz", c.sponsor}});
        r.row("gjj31", "10001", "01", {{1, c.teachers}, {2, c.teachers}, {3, c.teachers}, {10, c.external}});
        r.checked("10001");
        const std::vector<std::string> lines = r.run("chkgjj31", true, false);
        std::vector<std::string> shares;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(shares),
                     [](const std::string& l) { return l.find("40%") != std::string::npos; });
        EXPECT_EQ(shares, c.fires ? std::vector<std::string>{line} : std::vector<std::string>{})
            << c.external << " " << c.sponsor;
    }
}

TEST(Gjj31, ResearchStaffOfUniversitiesAndTheOneSchoolPath)
{
    Root r;
    r.school("10002", {{"bxlx", "12"}});
    r.row("gjj31", "10002", "01", {{11, 1}});
    r.row("gjj31", "10002", "03", {{11, 1}});
    r.checked("10002");
    EXPECT_EQ(r.run("chkgjj31", true, false), std::vector<std::string>{header("gjj31")});

    r.school("80002");
    r.school("50002");
    r.checked("80002");
    EXPECT_EQ(r.run("chkgjj31", true, false), std::vector<std::string>{header("gjj31")});
    r.checked("50002");
    EXPECT_EQ(r.run("chkgjj31", true, false),
              (std::vector<std::string>{header("gjj31"), "gjj31->学校[50002] 不存在  无法校验"}));
}

}  // namespace
}  // namespace qv::checks::test
