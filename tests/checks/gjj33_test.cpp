// The check of table 33 (full-time and external teachers by education and degree).
#include "checks/fixture.h"

#include <gtest/gtest.h>

namespace qv::checks::test {
namespace {

// 10001 is clean; 10003 has a fault of each rule; 80001 is a research
// institute with external teachers only.
void degrees(Root& r)
{
    r.school("10001");
    // Column 1 is the sum of columns 2, 5, 8 and 11, 5 + 5 + 5 + 5 = 20. Each of these four must
    // cover the two columns after it, as 5 covers 2 + 1 in columns 3 and 4.
    const Cells total = {{1, 20}, {2, 5}, {3, 2}, {4, 1}, {5, 5}, {6, 1}, {7, 2}, {8, 5}, {9, 1}, {11, 5}, {12, 1}};
    r.row("gjj33", "10001", "01", total);
    r.row("gjj33", "10001", "02", {{1, 8}, {2, 2}, {5, 2}, {8, 2}, {11, 2}});
    r.row("gjj33", "10001", "03", total);
    for (const char* bh : {"04", "05", "06", "07", "11", "12", "13", "14"})
        r.row("gjj33", "10001", bh, {});
    // Rows 08-14 are the external teachers, laid out like 01-07: row 08 equals the sum of 10-14,
    // here 4, and rows 09, 15 and 16 may not exceed it.
    r.row("gjj33", "10001", "08", {{1, 4}, {8, 4}});
    r.row("gjj33", "10001", "09", {{1, 1}, {8, 1}});
    r.row("gjj33", "10001", "10", {{1, 4}, {8, 4}});
    r.row("gjj33", "10001", "15", {{1, 2}, {8, 2}});
    r.row("gjj33", "10001", "16", {{1, 3}, {8, 3}});
    // Table 31 holds both groups side by side: column 3 answers to rows 01-07 of table 33, column
    // 10 to rows 08-14. So 4 in row 01 is row 08, and 1 in row 02 is row 09.
    r.row("gjj31", "10001", "01", {{3, 20}, {10, 4}});
    r.row("gjj31", "10001", "02", {{3, 8}, {10, 1}});
    r.row("gjj31", "10001", "03", {{3, 20}, {10, 4}});
    for (const char* bh : {"04", "05", "06", "07"})
        r.row("gjj31", "10001", bh, {});
    const long byEducation[] = {5, 2, 1, 5, 1, 2, 5, 1, 0, 5, 1, 0};  // row 01, columns 2-13
    // Columns 2-13 become rows 08-19 of table 34. Only 8 and 9 need the leading zero: i = 0 gives
    // 08, i = 2 gives 10.
    for (int i = 0; i < 12; ++i)
        r.row("gjj34", "10001", std::to_string(8 + i).insert(0, i < 2 ? "0" : ""), {{1, byEducation[i]}});
    r.row("gjj36", "10001", "01", {{14, 20}});
    r.row("gjj36", "10001", "02", {{14, 8}});

    r.school("10003");
    // Up to row 16, columns 1 and 2 are equal, so the column rules hold and each broken row rule
    // shows once per column.
    r.row("gjj33", "10003", "01", {{1, 10}, {2, 10}});
    r.row("gjj33", "10003", "02", {{1, 11}, {2, 11}}, {{"xxjbz", "361"}});
    r.row("gjj33", "10003", "03", {{1, 8}, {2, 8}});
    // The 1 in column 2 gives the line on doctoral holders without a title. It also brings rows
    // 03-07 to 8 + 1 = 9, one short of row 01.
    r.row("gjj33", "10003", "07", {{1, 1}, {2, 1}});
    r.row("gjj33", "10003", "08", {{1, 3}, {2, 3}});
    r.row("gjj33", "10003", "09", {{1, 4}, {2, 4}});
    r.row("gjj33", "10003", "10", {{1, 2}, {2, 2}});
    r.row("gjj33", "10003", "15", {{1, 5}, {2, 5}});
    r.row("gjj33", "10003", "16", {{1, 6}, {2, 6}});
    // Columns 3, 6, 9 and 12 are filled while 2, 5, 8 and 11 are zero, so all four limits fail,
    // and column 1 is 1 against a sum of 0.
    r.row("gjj33", "10003", "17", {{1, 1}, {3, 1}, {6, 1}, {9, 1}, {12, 1}});
    // Here 10 agrees and 2 differs from the 3 of row 08. In row 02 it is the reverse: 12 differs
    // from 11, and 4 agrees with row 09.
    r.row("gjj31", "10003", "01", {{3, 10}, {10, 2}});
    r.row("gjj31", "10003", "02", {{3, 12}, {10, 4}});
    r.row("gjj31", "10003", "04", {});
    r.row("gjj31", "10003", "05", {});
    r.row("gjj31", "10003", "06", {});
    r.row("gjj31", "10003", "07", {{3, 1}});
    r.row("gjj34", "10003", "08", {{1, 10}});
    // Answers to column 3 of row 01, which is empty, so 1 stands against 0. The loop below stops
    // at 18 to leave row 19 missing.
    r.row("gjj34", "10003", "09", {{1, 1}});
    for (int bh = 10; bh <= 18; ++bh)
        r.row("gjj34", "10003", std::to_string(bh), {});
    r.row("gjj36", "10003", "01", {{14, 10}});
    r.row("gjj36", "10003", "02", {{14, 10}});

    r.school("80001");
    // Row 01 stays absent, so tables 34 and 36 are not compared, yet the kind line still appears.
    r.row("gjj33", "80001", "08", {{1, 1}, {8, 1}});
}

TEST(Gjj33, FaultsGiveTheirLinesInOrderAndACleanSchoolNone)
{
    Root r;
    degrees(r);
    const std::string p = "gjj33->学校(10003)->", k = "gjj33->学校(80001)->";
    std::vector<std::string> expected = {
        header("gjj33"),
        "gjj33->学校[10003]的学校举办者码[361]与代码库中的[360]不一致，请对该校的学校举办者码进行置换",
        p + "编号(17)==>列1[         1]<>列2+5+8+11[         0]",
        p + "编号(17)==>列2[         0]<列3+4[         1]",
        p + "编号(17)==>列5[         0]<列6+7[         1]",
        p + "编号(17)==>列8[         0]<列9+10[         1]",
        p + "编号(17)==>列11[         0]<列12+13[         1]",
        p + "编号(17)==> 超界",
    };
    // Column outside, rule inside: the check ends one column before it starts the next.
    for (const char* c : {"1", "2"})
        for (const std::string& l : {"==>行1[        10]<行2[        11]", "==>行1[        10]<>行3+4+5+6+7[         9]",
                                     "==>行8[         3]<行9[         4]", "==>行8[         3]<行15[         5]",
                                     "==>行8[         3]<行16[         6]",
                                     "==>行8[         3]<>行10+11+12+13+14[         2]"})
            expected.push_back(p + "列号[" + c + "]" + l);
    for (const std::string& l : {"博士研究生中有无职称[         1]，请核实！", "行列(8,1)<>gjj31->行列(1,10)",
                                 "行列(2,1)<>gjj31->行列(2,3)", "在gjj31中编号[03]==>不存在",
                                 "行列(1,3)<>gjj34->行列(9,1)", "在gjj34中编号[19]==>不存在",
                                 "行列(2,1)<>gjj36->行列(2,14)"})
        expected.push_back(p + l);
    expected.push_back(k + "科研机构不应填报此表");
    expected.push_back(k + "列号[1]==>行8[         1]<>行10+11+12+13+14[         0]");
    expected.push_back(k + "列号[8]==>行8[         1]<>行10+11+12+13+14[         0]");
    for (int i = 1; i <= 7; ++i)  // external teachers alone: table 31 only
        expected.push_back(k + "在gjj31中编号[0" + std::to_string(i) + "]==>不存在");
    EXPECT_TRUE(sameLines(r.run("chkgjj33", true, true), expected));

    r.checked("10001");
    EXPECT_EQ(r.run("bchkgjj33", true, false), std::vector<std::string>{header("gjj33")});
    // With no rows at all, an institute gives only the header, while a school such as 10009 is
    // reported as impossible to check.
    r.school("80002");
    r.checked("80002");
    EXPECT_EQ(r.run("chkgjj33", true, false), std::vector<std::string>{header("gjj33")});
    r.school("10009");
    r.checked("10009");
    EXPECT_EQ(r.run("chkgjj33", true, false),
              (std::vector<std::string>{header("gjj33"), "gjj33->学校[10009] 不存在  无法校验"}));
}

}  // namespace
}  // namespace qv::checks::test
