// The check of table 34 (full-time teachers by age).
#include "checks/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::checks::test {
namespace {

// 10001 is clean; 10003 (250 teachers) has a fault of each rule; 80001 is a
// research institute.
void ages(Root& r)
{
    r.school("10001");
    // 2 + 3 + 4 + 4 + 3 + 2 + 1 + 1 = 20. Columns 9 and 10 are the ages from 60 on: 1 in all,
    // within 15% of 20, which is 3.
    const Cells total = {{1, 20}, {2, 2}, {3, 3}, {4, 4}, {5, 4}, {6, 3}, {7, 2}, {8, 1}, {9, 1}};
    r.row("gjj34", "10001", "01", total);
    r.row("gjj34", "10001", "02", {{1, 8}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 1}, {7, 1}});
    // Columns 2 and 3 stay empty: a single teacher in column 3 would already pass 5‰ of 20, which
    // is 0.1.
    r.row("gjj34", "10001", "03", {{1, 5}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}});
    r.row("gjj34", "10001", "04", {{1, 6}, {3, 1}, {4, 2}, {5, 2}, {6, 1}});
    r.row("gjj34", "10001", "05", {{1, 6}, {2, 1}, {3, 2}, {4, 1}, {5, 1}, {6, 1}});
    // Rows 06 and 07 have 1 + 1 = 2 teachers from column 4 on, within the limit of 3, and none in
    // columns 9 and 10.
    r.row("gjj34", "10001", "06", {{1, 2}, {2, 1}, {4, 1}});
    r.row("gjj34", "10001", "07", {{1, 1}, {7, 1}});
    // Rows 8+11+14+17 must also add up to row 01. With the other three absent, row 08 has to
    // repeat it.
    r.row("gjj34", "10001", "08", total);
    // Column 1 of rows 01-07 above, in that order; the two must change together.
    const long titles[] = {20, 8, 5, 6, 6, 2, 1};
    for (int i = 0; i < 7; ++i)
        r.row("gjj31", "10001", "0" + std::to_string(i + 1), {{3, titles[i]}});
    r.row("gjj33", "10001", "01", {{1, 20}, {2, 20}});
    r.row("gjj36", "10001", "01", {{14, 20}});
    r.row("gjj36", "10001", "02", {{14, 8}});

    r.school("10003");
    // Columns 9 and 10 give 30 + 30 = 60, above 15% of 250. That limit is 37.5 and prints as 38.
    r.row("gjj34", "10003", "01", {{1, 250}, {2, 50}, {3, 50}, {4, 50}, {8, 40}, {9, 30}, {10, 30}});
    r.row("gjj34", "10003", "02", {{1, 251}, {2, 251}}, {{"bxlx", "12"}});
    // The 1 in column 2 gives the line for ages up to 30. The 2 in column 3 passes 5‰ of 250,
    // which is 1.25 and prints as 1.
    r.row("gjj34", "10003", "03", {{1, 3}, {2, 1}, {3, 2}});
    r.row("gjj34", "10003", "04", {{1, 1}, {2, 1}});
    r.row("gjj34", "10003", "05", {{1, 75}, {2, 47}, {3, 28}});
    // From column 4 on, rows 06 and 07 hold 50 + 30 + 40 + 30 = 150, above 37.5; the 20 in column
    // 3 is too young to count. Of the 150, 60 are in columns 9 and 10 and give a line of their
    // own.
    r.row("gjj34", "10003", "06", {{1, 100}, {3, 20}, {4, 50}, {9, 30}});
    r.row("gjj34", "10003", "07", {{1, 70}, {8, 40}, {10, 30}});
    // One less than row 01 in columns 1 and 2 only, so the second row sum fails in just these two.
    r.row("gjj34", "10003", "08", {{1, 249}, {2, 49}, {3, 50}, {4, 50}, {8, 40}, {9, 30}, {10, 30}});
    r.row("gjj34", "10003", "20", {{1, 1}});
    // Row 02 has 250 against 251, and row 03 is left out. Table 33 gets no rows for this school,
    // which gives a single line for its row 01.
    const std::pair<const char*, long> titles3[] = {{"01", 250}, {"02", 250}, {"04", 1}, {"05", 75}, {"06", 100}, {"07", 70}};
    for (const auto& [bh, n] : titles3)
        r.row("gjj31", "10003", bh, {{3, n}});
    r.row("gjj36", "10003", "01", {{14, 250}});
    r.row("gjj36", "10003", "02", {{14, 250}});

    r.school("80001");
    r.row("gjj34", "80001", "01", {{1, 1}, {2, 1}});
    r.row("gjj31", "80001", "01", {{3, 1}});
    for (const char* bh : {"02", "03", "04", "05", "06", "07"})
        r.row("gjj31", "80001", bh, {});
    // Column 2 answers to row 08 of table 34, which is absent and counts as 0, so 1 differs.
    r.row("gjj33", "80001", "01", {{2, 1}});
    r.row("gjj36", "80001", "01", {{14, 1}});
    r.row("gjj36", "80001", "02", {});
}

TEST(Gjj34, FaultsGiveTheirLinesInOrderAndACleanSchoolNone)
{
    Root r;
    ages(r);
    const std::string p = "gjj34->学校(10003)->", k = "gjj34->学校(80001)->";
    const std::vector<std::string> expected = {
        header("gjj34"),
        "gjj34->学校[10003]的办学类型码[12]与代码库中的[11]不一致，请对该校的办学类型码进行置换",
        p + "编号(20)==>列1[         1]<>列2+3..+9+10[         0]",
        p + "编号(20)==> 超界",
        p + "列号[1]==>行1[       250]<行2[       251]",
        p + "列号[1]==>行1[       250]<>行3+4+5+6+7[       249]",
        p + "列号[1]==>行1[       250]<>行8+11+14+17[       249]",
        p + "列号[2]==>行1[        50]<行2[       251]",
        p + "列号[2]==>行1[        50]<>行3+4+5+6+7[        49]",
        p + "列号[2]==>行1[        50]<>行8+11+14+17[        49]",
        p + "60岁及以上的教师[        60] > 教师总数的15%[        38]",
        p + "30岁及以下有正高级教师[         1]",
        p + "31-35岁的正高级[         2]> 教师总数的 5‰[         1]",
        p + "36岁及以上的初级和无职称[       150]> 教师总数的15%[        38]",
        p + "60岁及以上有初级和无职称教师[        60]",
        p + "行列(2,1)<>gjj31->行列(2,3)",
        p + "在gjj31中编号[03]==>不存在",
        p + "在gjj33中编号[01]==>不存在",
        p + "行列(2,1)<>gjj36->行列(2,14)",
        k + "科研机构不应填报此表",
        k + "列号[1]==>行1[         1]<>行3+4+5+6+7[         0]",
        k + "列号[1]==>行1[         1]<>行8+11+14+17[         0]",
        k + "列号[2]==>行1[         1]<>行3+4+5+6+7[         0]",
        k + "列号[2]==>行1[         1]<>行8+11+14+17[         0]",
        k + "行列(8,1)<>gjj33->行列(1,2)",
    };
    EXPECT_TRUE(sameLines(r.run("chkgjj34", true, true), expected));

    r.checked("10001");
    EXPECT_EQ(r.run("bchkgjj34", true, false), std::vector<std::string>{header("gjj34")});
}

// The shares compare the exact products, strictly; the threshold prints rounded.
TEST(Gjj34, SharesAtTheirThresholds)
{
    // Each pair lies around its limit: 3 is exactly 15% of 20 and passes, 4 does not; 1 is below
    // 1.25 and passes, 2 does not.
    const struct {
        long teachers, cell;
        int row, column;
        std::vector<std::string> lines;
    } cases[] = {
        {20, 3, 1, 9, {}},
        {20, 4, 1, 9, {"60岁及以上的教师[         4] > 教师总数的15%[         3]"}},
        {250, 1, 3, 3, {}},
        {250, 2, 3, 3, {"31-35岁的正高级[         2]> 教师总数的 5‰[         1]"}},
    };
    for (const auto& c : cases) {
        Root r;
        r.school("10001");
        // The remaining teachers go to column 2 so that the row still adds up: 20 and 4 give 16 in
        // column 2 and 4 in column 9.
        Cells total = {{1, c.teachers}, {2, c.teachers - c.cell}};
        total[c.column] += c.cell;
        r.row("gjj34", "10001", "01", total);
        r.row("gjj34", "10001", "03", c.row == 3 ? total : Cells{});
        r.checked("10001");
        const std::vector<std::string> lines = r.run("chkgjj34", true, false);
        std::vector<std::string> shares;
        // Other rules fail here too. In the row 3 cases column 2 of row 03 holds 249 or 248, which
        // breaks the rule for ages up to 30, so only lines naming a share are kept.
        for (const std::string& l : lines)
            if (l.find("教师总数的") != std::string::npos)
                shares.push_back(l.substr(std::string("gjj34->学校(10001)->").size()));
        EXPECT_EQ(shares, c.lines) << c.teachers << " " << c.cell;
    }
}

}  // namespace
}  // namespace qv::checks::test
