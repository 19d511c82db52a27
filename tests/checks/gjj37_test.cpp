// The check of table 37 (supervisors of graduate students).
#include "checks/fixture.h"

#include <gtest/gtest.h>

namespace qv::checks::test {
namespace {

// Checks table 37, where the kind of school decides who may fill it and no other table is
// compared. Four schools are filled: a clean one, a college of type 13, an adult institution and a
// research institute, which unlike in tables 32 to 36 is allowed here. The first run pins all
// their lines in order, the second takes the clean school alone, and the closing loop runs schools
// without rows.
TEST(Gjj37, FaultsGiveTheirLinesInOrderAndACleanSchoolNone)
{
    Root r;
    r.school("10001");
    // Row 01 equals rows 3+4+5 and also 6+8+10, as 10 = 6 + 4. Row 02 equals 7+9+11, 4 = 2 + 2.
    // Both hold column by column.
    const std::pair<const char*, Cells> clean[] = {
        {"01", {{1, 10}, {2, 2}, {3, 3}, {4, 5}}}, {"02", {{1, 4}, {2, 1}, {3, 1}, {4, 2}}},
        {"03", {{1, 10}, {2, 2}, {3, 3}, {4, 5}}}, {"06", {{1, 6}, {2, 1}, {3, 2}, {4, 3}}},
        {"07", {{1, 2}, {2, 1}, {4, 1}}},          {"08", {{1, 4}, {2, 1}, {3, 1}, {4, 2}}},
        {"09", {{1, 2}, {3, 1}, {4, 1}}},
    };
    for (const auto& [bh, cells] : clean)
        r.row("gjj37", "10001", bh, cells);

    // 10003, a college of type 13: x1 = x2 on every row, a fault of each rule.
    r.school("10003", {{"bxlx", "13"}});
    // Rows 06, 08 and 10 give 5 + 3 + 1 = 9 against 10; rows 07, 09 and 11 give 6 + 4 + 2 = 12
    // against 11.
    const std::pair<const char*, long> rows[] = {{"01", 10}, {"02", 11}, {"03", 9}, {"06", 5}, {"07", 6},
                                                 {"08", 3},  {"09", 4},  {"10", 1}, {"11", 2}};
    for (const auto& [bh, n] : rows)
        r.row("gjj37", "10003", bh, {{1, n}, {2, n}});
    r.row("gjj37", "10003", "12", {{1, 1}});

    // An adult institution with row 01 twice; a research institute fills the table.
    r.school("50001");
    // The two copies add up, so the sums below show row 01 as 2. The kind line comes once for each
    // copy, with the repeat reported between them.
    r.row("gjj37", "50001", "01", {{1, 1}, {2, 1}});
    r.row("gjj37", "50001", "01", {{1, 1}, {2, 1}});
    r.school("80001");
    // These rows satisfy the sums, 1 = 1 in both, so the institute adds nothing to the expected
    // lines.
    for (const char* bh : {"01", "03", "06"})
        r.row("gjj37", "80001", bh, {{1, 1}, {2, 1}});

    const std::string p = "gjj37->学校(10003)->", a = "gjj37->学校(50001)->";
    std::vector<std::string> expected = {
        header("gjj37"),
        p + "办学类型(13)非本科层次高校（机构）无研究生层次教育资格，请核实",
        p + "编号(12)==>列1[         1]<>列2+3..+9+10[         0]",
        p + "编号(12)==> 超界",
    };
    for (const char* c : {"1", "2"})
        for (const char* l : {"行1[        10]<行2[        11]", "行1[        10]<>行3+4+5[         9]",
                              "行1[        10]<>行6+8+10[         9]", "行2[        11]<>行7+9+11[        12]",
                              "行6[         5]<行7[         6]", "行8[         3]<行9[         4]",
                              "行10[         1]<行11[         2]"})
            expected.push_back(p + "列号[" + c + "]==>" + l);
    for (const char* l : {"成人高校或民办机构不应填此表，请核实！", "编号(01)==>重复录入", "成人高校或民办机构不应填此表，请核实！"})
        expected.push_back(a + l);
    for (const char* c : {"1", "2"})
        for (const char* l : {"行1[         2]<>行3+4+5[         0]", "行1[         2]<>行6+8+10[         0]"})
            expected.push_back(a + "列号[" + c + "]==>" + l);
    EXPECT_TRUE(sameLines(r.run("chkgjj37", true, true), expected));

    r.checked("10001");
    EXPECT_EQ(r.run("bchkgjj37", true, false), std::vector<std::string>{header("gjj37")});
    // Filled by kinds 1 and 8: others without rows say nothing.
    for (const char* code : {"60009", "50009", "10009", "80009"}) {
        r.school(code);
        r.checked(code);
        std::vector<std::string> lines = {header("gjj37")};
        // Only codes beginning with 1 or 8 are expected to have rows, so only they are reported
        // when none exist.
        if (code[0] == '1' || code[0] == '8')
            lines.push_back(std::string("gjj37->学校[") + code + "] 不存在  无法校验");
        EXPECT_EQ(r.run("chkgjj37", true, false), lines) << code;
    }
}

}  // namespace
}  // namespace qv::checks::test
