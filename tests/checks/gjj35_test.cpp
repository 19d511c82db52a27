// The check of table 35 (full-time teachers by discipline).
#include "checks/fixture.h"

#include <gtest/gtest.h>

namespace qv::checks::test {
namespace {

// gjj31 rows 01-07 with these full-time teachers (x3) and gjj36 rows 01-02
// with these counts (x14).
void others(Root& r, const std::string& code, std::vector<long> teachers, std::vector<long> counts)
{
    // The position gives the row number, index 0 being row 01. A negative figure leaves the row
    // out, so that its absence is reported, while 0 puts in a row that counts nobody. The fixed
    // leading zero limits a list to nine entries.
    for (std::size_t i = 0; i < teachers.size(); ++i)
        if (teachers[i] >= 0)
            r.row("gjj31", code, "0" + std::to_string(i + 1), {{3, teachers[i]}});
    for (std::size_t i = 0; i < counts.size(); ++i)
        if (counts[i] >= 0)
            r.row("gjj36", code, "0" + std::to_string(i + 1), {{14, counts[i]}});
}

TEST(Gjj35, FaultsGiveTheirLinesInOrderAndACleanSchoolNone)
{
    Root r;
    r.school("10001");
    // 5 + 6 + 5 + 3 + 1 = 20. Columns 2-6 answer to rows 03-07 of table 31, so the same five
    // figures end the list given to others below.
    const Cells total = {{1, 20}, {2, 5}, {3, 6}, {4, 5}, {5, 3}, {6, 1}};
    r.row("gjj35", "10001", "01", total);
    r.row("gjj35", "10001", "02", {{1, 8}, {2, 2}, {3, 2}, {4, 2}, {5, 1}, {6, 1}});
    r.row("gjj35", "10001", "03", total);
    others(r, "10001", {20, 8, 5, 6, 5, 3, 1}, {20, 8});

    // 10003: a fault of each rule in columns 1 and 2 (x1 = x2 on every row).
    r.school("10003");
    // The sum takes rows 03, 06, 08, 13 and 15: 4 + 1 + 1 + 1 + 1 = 8 against 10. Rows 07, 09, 10,
    // 14 and 16 stay out of it, and each is larger than the row that limits it.
    const std::pair<const char*, long> rows[] = {{"01", 10}, {"02", 11}, {"03", 4}, {"06", 1}, {"07", 2}, {"08", 1},
                                                 {"09", 2},  {"10", 3},  {"13", 1}, {"14", 2}, {"15", 1}, {"16", 2}};
    // Only row 02 carries the other address code, so its line comes once.
    for (const auto& [bh, n] : rows)
        r.row("gjj35", "10003", bh, {{1, n}, {2, n}}, std::string(bh) == "02" ? Fields{{"xxqhm", "110109"}} : Fields{});
    r.row("gjj35", "10003", "19", {{1, 1}});
    // Row 02 of table 31 and row 01 of table 36 are left out. Of the rest, 9 differs from the 10
    // in column 2, and 10 from the 11 in row 02.
    others(r, "10003", {10, -1, 9, 0, 0, 0, 0}, {-1, 10});

    r.school("80001");
    r.row("gjj35", "80001", "01", {{1, 1}, {6, 1}});
    // The last 1 is row 07, which answers to column 6. Both tables agree, leaving only the kind
    // line and the row sums.
    others(r, "80001", {1, 0, 0, 0, 0, 0, 1}, {1, 0});

    const std::string p = "gjj35->学校(10003)->", k = "gjj35->学校(80001)->";
    std::vector<std::string> expected = {
        header("gjj35"),
        "gjj35->学校[10003]的学校（机构）地址代码[110109]与代码库中的[110108]不一致，请置换学校地址代码",
        p + "编号(19)==>列1[         1]<>列2+3+4+5+6[         0]",
        p + "编号(19)==> 超界",
    };
    for (const char* c : {"1", "2"})
        for (const char* l : {"行1[        10]<行2[        11]", "行1[        10]<>行3+4+5+6+8+11+12+13+15+17+18[         8]",
                              "行6[         1]<行7[         2]", "行8[         1]<行9[         2]",
                              "行8[         1]<行10[         3]", "行13[         1]<行14[         2]",
                              "行15[         1]<行16[         2]"})
            expected.push_back(p + "列号[" + c + "]==>" + l);
    for (const char* l : {"在gjj31中编号[02]==>不存在", "行列(1,2)<>gjj31->行列(3,3)", "在gjj36中编号[01]==>不存在",
                          "行列(2,1)<>gjj36->行列(2,14)"})
        expected.push_back(p + l);
    for (const char* l : {"科研机构不应填报此表", "列号[1]==>行1[         1]<>行3+4+5+6+8+11+12+13+15+17+18[         0]",
                          "列号[6]==>行1[         1]<>行3+4+5+6+8+11+12+13+15+17+18[         0]"})
        expected.push_back(k + l);
    EXPECT_TRUE(sameLines(r.run("chkgjj35", true, true), expected));

    r.checked("10001");
    EXPECT_EQ(r.run("bchkgjj35", true, false), std::vector<std::string>{header("gjj35")});
    // Without teachers in row 01 neither table is read.
    r.remove("gjj31");
    r.remove("gjj36");
    r.school("10005");
    // The school has a row, but the absent row 01 counts no teachers.
    r.row("gjj35", "10005", "02", {});
    r.checked("10005");
    EXPECT_EQ(r.run("chkgjj35", true, false), std::vector<std::string>{header("gjj35")});
}

}  // namespace
}  // namespace qv::checks::test
