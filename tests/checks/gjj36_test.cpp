// The check of table 36 (changes in full-time teachers).
#include "checks/fixture.h"

#include <gtest/gtest.h>

namespace qv::checks::test {
namespace {

// Checks table 36 against its own balance and against five other tables, 31 to 35, which repeat
// its closing count of teachers. A clean school, a faulty one and a research institute are filled
// first, and the expected lines follow the order of the check: school data, rows, columns, then
// the other tables in turn. The clean school is then run alone, and a last school shows when the
// other tables are left out.
TEST(Gjj36, FaultsGiveTheirLinesInOrderAndACleanSchoolNone)
{
    Root r;
    r.school("10001");
    // Column 14 is 100 + 10 - 5 = 105. Column 2 is 6 + 3 + 1 = 10 and column 10 is 2 + 2 + 1 = 5.
    r.row("gjj36", "10001", "01", {{1, 100}, {2, 10}, {3, 6}, {4, 3}, {5, 1}, {6, 3}, {7, 2}, {8, 1}, {9, 1},
                                   {10, 5}, {11, 2}, {12, 2}, {13, 1}, {14, 105}});
    r.row("gjj36", "10001", "02", {{1, 40}, {2, 4}, {3, 2}, {4, 1}, {6, 1}, {8, 1}, {10, 2}, {11, 2}, {14, 42}});
    r.row("gjj31", "10001", "01", {{3, 105}});
    r.row("gjj31", "10001", "02", {{3, 42}});
    r.row("gjj32", "10001", "01", {{1, 100}, {9, 5}});
    r.row("gjj32", "10001", "02", {{1, 42}});
    // Columns 2 and 5 make 3 graduates, just enough for the recruits in table 36. School 10003 has
    // the same recruits but only 2 here, and gets the line.
    r.row("gjj33", "10001", "01", {{1, 105}, {2, 2}, {5, 1}});
    r.row("gjj33", "10001", "02", {{1, 42}});
    for (const char* t : {"gjj34", "gjj35"}) {
        r.row(t, "10001", "01", {{1, 105}});
        r.row(t, "10001", "02", {{1, 42}});
    }

    r.school("10003");
    r.row("gjj36", "10003", "01", {{1, 100}, {2, 10}, {3, 6}, {4, 3}, {5, 1}, {6, 3}, {7, 2}, {8, 1}, {9, 1},
                                   {10, 5}, {11, 2}, {12, 2}, {13, 1}, {14, 104}}, {{"provcode", "12"}});
    // The balance holds, 0 + 5 - 1 = 4, so the faults lie in the parts. Columns 5 and 9 also
    // exceed row 01, while column 7 equals it at 2 and passes.
    r.row("gjj36", "10003", "02", {{2, 5}, {3, 1}, {4, 2}, {5, 3}, {6, 1}, {7, 2}, {8, 1}, {9, 2}, {10, 1}, {14, 4}});
    r.row("gjj36", "10003", "03", {{14, 1}});
    r.row("gjj31", "10003", "01", {{3, 104}});
    // Columns 1+9 give 103 against 104.
    r.row("gjj32", "10003", "01", {{1, 100}, {9, 3}});
    r.row("gjj32", "10003", "02", {{1, 4}});
    r.row("gjj33", "10003", "01", {{1, 104}, {2, 2}});
    r.row("gjj33", "10003", "02", {{1, 5}});
    r.row("gjj34", "10003", "02", {{1, 4}});
    r.row("gjj35", "10003", "01", {{1, 104}});
    r.row("gjj35", "10003", "02", {{1, 3}});

    r.school("80001");
    r.row("gjj36", "80001", "01", {{1, 1}, {14, 1}});

    const std::string p = "gjj36->学校(10003)->", k = "gjj36->学校(80001)->";
    std::vector<std::string> expected = {
        header("gjj36"),
        "gjj36->学校[10003]的学校（机构）行政辖区码[12]与代码库中的[11]不一致，请对码进行置换",
        p + "编号(01)==>列1+2-10[       105]<>列14[       104]",
        p + "编号(02)==>列2[         5]<>列3+6+8[         3]",
        p + "编号(02)==>列3[         1]< 列4[         2]",
        p + "编号(02)==>列4[         2]< 列5[         3]",
        p + "编号(02)==>列6[         1]< 列7[         2]",
        p + "编号(02)==>列8[         1]< 列9[         2]",
        p + "编号(02)==>列10[         1]<>列11+12+13[         0]",
        p + "编号(03)==>列1+2-10[         0]<>列14[         1]",
        p + "编号(03)==> 超界",
        p + "列号[5]==>行1[         1]<行2[         3]",
        p + "列号[9]==>行1[         1]<行2[         2]",
        p + "在gjj31中编号[02]==>不存在",
        p + "行列(1,14)<>gjj32->行列(1,1+9)",
        p + "当年录用研究生人数大于gjj33->专任教师中研究生学历总数",
        p + "行列(2,14)<>gjj33->行列(2,1)",
        p + "在gjj34中编号[01]==>不存在",
        p + "行列(2,14)<>gjj35->行列(2,1)",
        k + "科研机构不应填报此表",
    };
    // Every table lacks both rows, and the lines go table by table.
    for (const char* t : {"gjj31", "gjj32", "gjj33", "gjj34", "gjj35"})
        for (const char* bh : {"01", "02"})
            expected.push_back(k + "在" + t + "中编号[" + bh + "]==>不存在");
    EXPECT_TRUE(sameLines(r.run("chkgjj36", true, true), expected));

    r.checked("10001");
    EXPECT_EQ(r.run("bchkgjj36", true, false), std::vector<std::string>{header("gjj36")});
    // The count at the start of this year is the gate of the kind line and of every other table.
    r.remove("gjj31");
    r.school("80002");
    // 5 + 0 - 5 = 0, so the absent column 14 balances and the row gives no line.
    r.row("gjj36", "80002", "01", {{1, 5}, {10, 5}, {11, 5}});
    r.checked("80002");
    EXPECT_EQ(r.run("chkgjj36", true, false), std::vector<std::string>{header("gjj36")});
}

}  // namespace
}  // namespace qv::checks::test
