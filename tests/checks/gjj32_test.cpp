// The check of table 32 (full-time and external teachers by post).
#include "checks/students.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::checks::test {
namespace {

// Fills a fixture with rows of table 32 and of the tables it is compared with, runs the check and
// compares the lines that come back. The first test uses posts, which builds a balanced school, a
// faulty school and a research institute, and pins the whole output. The second test builds small
// schools of its own and looks for single phrases through mentions, since other lines may also
// turn up there. Each test has its own Root, so rows from one do not reach the other.
bool mentions(const std::vector<std::string>& lines, const std::string& text)
{
    // A substring match: a table name finds missing-row lines and differing-figure lines alike, so
    // a false result rules out both.
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// 10001 is clean; 10003 has a fault of each rule; 80001 is a research institute.
void posts(Root& r)
{
    r.school("10001");
    // Row 01 keeps the column rules: 30 = 10 + 20, 6 = 2 + 4, and column 9 is 2 + 1 + 1 = 4, with
    // column 14 left out.
    const Cells total = {{1, 30}, {2, 10}, {3, 20}, {4, 5}, {5, 6}, {6, 2}, {7, 4}, {8, 1},
                         {9, 4},  {10, 2}, {11, 1}, {12, 1}, {13, 1}};
    r.row("gjj32", "10001", "01", total);
    r.row("gjj32", "10001", "02", {{1, 10}, {2, 5}, {3, 5}, {4, 1}, {5, 2}, {6, 1}, {7, 1}});
    // Row 01 must equal rows 3+4+5+6+7. With 04-07 empty, row 03 has to repeat it.
    r.row("gjj32", "10001", "03", total);
    for (const char* bh : {"04", "05", "06", "07"})
        r.row("gjj32", "10001", bh, {});
    // Column 3 is columns 1+9 of table 32, 30 + 4 = 34, and column 10 is its column 5. Table 36
    // takes the same 34, so a change to total must be carried to both.
    r.row("gjj31", "10001", "01", {{3, 34}, {10, 6}});
    r.row("gjj31", "10001", "02", {{3, 10}, {10, 2}});
    r.row("gjj31", "10001", "03", {{3, 34}, {10, 6}});
    for (const char* bh : {"04", "05", "06", "07"})
        r.row("gjj31", "10001", bh, {});
    r.row("gjj36", "10001", "01", {{14, 34}});
    r.row("gjj36", "10001", "02", {{14, 10}});

    r.school("10003");
    // An empty row number gives two lines: one for being empty, one for being out of range.
    r.row("gjj32", "10003", "", {}, {{"bhname", "空行"}});
    r.row("gjj32", "10003", "01", total, {{"bhname", ""}});
    // Column 11 is 8 against 1 in row 01, and rows 03-07 have none, so both the row 2 limit and
    // the row sum fail.
    r.row("gjj32", "10003", "02", {{1, 10}, {2, 5}, {3, 5}, {11, 8}}, {{"provname", "天津市"}});
    r.row("gjj32", "10003", "03", {{1, 29}, {2, 10}, {3, 19}, {4, 4}, {5, 5}, {6, 2}, {7, 3}, {9, 4}, {10, 2},
                                   {12, 1}, {13, 1}});
    // Both copies are empty, so the repeat gives its own line and leaves the sums alone.
    r.row("gjj32", "10003", "04", {});
    r.row("gjj32", "10003", "04", {});
    r.row("gjj32", "10003", "06", {{1, 1}, {3, 1}, {4, 1}});
    r.row("gjj32", "10003", "07", {{5, 1}, {7, 1}, {8, 1}});
    // Breaks five column rules at once. Being outside 01-07, the row enters no row sum.
    r.row("gjj32", "10003", "08", {{1, 2}, {3, 1}, {4, 2}, {5, 1}, {8, 1}, {9, 1}});
    // 33 differs from 30 + 4 = 34, while column 10 agrees at 6.
    r.row("gjj31", "10003", "01", {{3, 33}, {10, 6}});
    r.row("gjj31", "10003", "02", {{3, 10}, {10, 3}});
    r.row("gjj31", "10003", "04", {});
    r.row("gjj31", "10003", "05", {});
    r.row("gjj31", "10003", "06", {{3, 1}});
    r.row("gjj31", "10003", "07", {{10, 1}});
    r.row("gjj36", "10003", "01", {{14, 35}});

    r.school("80001");
    r.row("gjj32", "80001", "01", {{9, 1}});
}

TEST(Gjj32, FaultsGiveTheirLinesInOrderAndACleanSchoolNone)
{
    Root r;
    posts(r);
    const std::string p = "gjj32->学校(10003)->", k = "gjj32->学校(80001)->";
    std::vector<std::string> expected = {
        header("gjj32"),
        "gjj32->学校[10003] 编号[]为空",
        p + "编号()==> 超界",
        "gjj32->学校[10003] 编号[01] 编号名称[" + kEmptyName + "]为空",
        "gjj32->学校[10003]的学校（机构）行政辖区名称[天津市]与代码库中的[北京市]不一致，请进行置换",
        p + "编号(04)==>重复录入",
        p + "编号(08)==>列1[         2]<>列2+3[         1]",
        p + "编号(08)==>列3[         1] < 列4[         2]",
        p + "编号(08)==>列5[         1]<>列6+7[         0]",
        p + "编号(08)==>列7[         0] < 列8[         1]",
        p + "编号(08)==>列9[         1]<>列10+12+13+14[         0]",
        p + "编号(08)==> 超界",
        p + "列号[11]==>行1[         1]<行2[         8]",
        p + "列号[11]==>行1[         1]<>行3+4+5+6+7[         0]",
        p + "行7 ==>列4、8->应为零",
        p + "行6 ==>列4、8->应为零",
        p + "行列(1,1+9)<>gjj31->行列(1,3)",
        p + "行列(2,5)<>gjj31->行列(2,10)",
        p + "在gjj31中编号[03]==>不存在",
        p + "行列(1,1+9)<>gjj36->行列(1,14)",
        p + "在gjj36中编号[02]==>不存在",
        k + "编号(01)==>列9[         1]<>列10+12+13+14[         0]",
        k + "科研机构不应填报此表",
        k + "列号[9]==>行1[         1]<>行3+4+5+6+7[         0]",
    };
    for (int i = 1; i <= 7; ++i)
        expected.push_back(k + "在gjj31中编号[0" + std::to_string(i) + "]==>不存在");
    // Column 9 alone reaches table 36 too, as the figure compared is columns 1+9, here 0 + 1.
    expected.push_back(k + "在gjj36中编号[01]==>不存在");
    expected.push_back(k + "在gjj36中编号[02]==>不存在");
    EXPECT_TRUE(sameLines(r.run("chkgjj32", true, true), expected));

    r.checked("10001");
    EXPECT_EQ(r.run("bchkgjj32", true, false), std::vector<std::string>{header("gjj32")});
}

TEST(Gjj32, WhichTeachersOpenWhichTables)
{
    Root r;
    // External teachers alone: compared with 31, not with 36.
    r.table("gjj31");
    // Neither table gets rows, so a comparison with 36 would name it in a missing-row line.
    r.table("gjj36");
    r.school("10005");
    r.row("gjj32", "10005", "01", {{5, 2}, {7, 2}});
    r.checked("10005");
    std::vector<std::string> lines = r.run("chkgjj32", true, false);
    EXPECT_TRUE(mentions(lines, "在gjj31中编号[01]==>不存在"));
    EXPECT_FALSE(mentions(lines, "gjj36"));
    // No teachers in row 01: neither table; a research institute with figures
    // below row 01 only gets no kind line.
    r.school("80002");
    r.row("gjj32", "80002", "02", {{1, 1}, {2, 1}});
    r.checked("80002");
    lines = r.run("chkgjj32", true, false);
    EXPECT_FALSE(mentions(lines, "gjj31") || mentions(lines, "gjj36") || mentions(lines, "科研机构"));
    // One-school path: a research institute without rows says nothing, a school of kind 6 is stopped.
    r.school("80003");
    r.school("60003");
    r.checked("80003");
    EXPECT_EQ(r.run("chkgjj32", true, false), std::vector<std::string>{header("gjj32")});
    r.checked("60003");
    EXPECT_EQ(r.run("chkgjj32", true, false),
              (std::vector<std::string>{header("gjj32"), "gjj32->学校[60003] 不存在  无法校验"}));
}

}  // namespace
}  // namespace qv::checks::test
