// The checks of tables 232, 27 and 28, and what the fixed-row checks share.
#include "checks/students.h"

#include "engine/paths.h"
#include "engine/table.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::checks::test {
namespace {

const std::string kBlankName(60, ' ');

TEST(Gjj232, FaultsGiveTheirLinesAndACleanSchoolNone)
{
    Root r;
    r.school("10001");
    r.school("10002");
    r.school("60001");
    r.row("gjj232", "10001", "02", {{1, 5}, {2, 3}, {7, 2}});
    r.row("gjj231", "10001", "02", {{10, 1}, {11, 4}});

    r.row("gjj232", "10002", "", {}, {{"bhname", "空行"}});
    r.row("gjj232", "10002", "02", {{1, 5}, {2, 3}, {7, 2}}, {{"bxlx", "12"}});
    r.row("gjj232", "10002", "03", {{1, 4}, {2, 1}});
    r.row("gjj232", "10002", "04", {}, {{"provcode", "12"}});
    r.row("gjj232", "10002", "04", {});
    r.row("gjj232", "10002", "10", {}, {{"bhname", ""}});
    r.row("gjj231", "10002", "02", {{10, 1}, {11, 3}});

    r.row("gjj232", "60001", "01", {{1, 2}, {2, 2}});

    const std::string p = "gjj232->学校(10002)->";
    EXPECT_EQ(r.run("chkgjj232", true, true),
              (std::vector<std::string>{
                  header("gjj232"),
                  "gjj232->学校[10002] 编号[]为空",
                  p + "编号()==> 超界",
                  "gjj232->学校[10002]的办学类型码[12]与代码库中的[11]不一致，请对该校的办学类型码进行置换",
                  p + "编号(03)==>列1[         4]<>列2+3+4+5+6+7[         1]",
                  "gjj232->学校[10002]的学校（机构）行政辖区码[12]与代码库中的[11]不一致，请对码进行置换",
                  p + "编号(04)==>重复录入",
                  "gjj232->学校[10002] 编号[10] 编号名称[" + kBlankName + "]为空",
                  p + "编号(10)==> 超界",
                  p + "行列(2,1)<>gjj231->行列(2,10+11)",
                  p + "在gjj231中编号[03]==>不存在",
                  "gjj232->学校(60001)->民办的其他高等教育机构不应填报此表",
                  "gjj232->学校(60001)->在gjj231中编号[01]==>不存在",
              }));
}

TEST(Gjj27, FaultsGiveTheirLinesAndACleanSchoolNone)
{
    Root r;
    r.school("10001");
    r.school("50002");
    const std::vector<std::pair<std::string, Cells>> clean = {
        {"01", {{3, 4}}}, {"02", {{3, 3}}}, {"03", {{1, 10}}}, {"04", {{1, 4}}}, {"05", {{1, 3}}},
        {"06", {{1, 2}}}, {"07", {{1, 1}}}, {"08", {{1, 5}}},  {"09", {{1, 5}}}, {"10", {{1, 3}}},
        {"11", {{1, 3}}}, {"12", {{1, 3}}},
    };
    for (const auto& [bh, cells] : clean)
        r.row("gjj27", "10001", bh, cells);
    r.row("gjj231", "10001", "01", {{16, 4}});

    const std::vector<std::pair<std::string, Cells>> faulty = {
        {"", {}},         {"01", {{3, 1}, {4, 2}}}, {"02", {{1, 2}, {3, 3}}}, {"03", {{1, 10}, {2, 11}}},
        {"04", {{1, 4}}}, {"05", {{1, 3}}},         {"06", {{1, 2}}},         {"07", {}},
        {"08", {{1, 6}}}, {"09", {{1, 5}}},         {"10", {{1, 5}}},         {"11", {{1, 5}}},
        {"12", {{1, 1}}}, {"12", {}},
    };
    for (const auto& [bh, cells] : faulty)
        r.row("gjj27", "50002", bh, cells, bh.empty() ? Fields{{"bhname", "空行"}} : Fields{});
    r.row("gjj27", "50002", "13", {}, {{"xxqhm", "110109"}});

    const std::string p = "gjj27->学校(50002)->";
    EXPECT_EQ(r.run("chkgjj27", true, true),
              (std::vector<std::string>{
                  header("gjj27"),
                  "gjj27->学校[50002] 编号[]为空",
                  p + "编号()==> 超界",
                  p + "编号(01)==>列3[         1]< 列4[         2]",
                  p + "编号(02)==>非普通高校不该有此招生形式，请核实",
                  p + "编号(03)==>列1[        10]< 列2[        11]",
                  p + "编号(12)==>重复录入",
                  "gjj27->学校[50002]的学校（机构）地址代码[110109]与代码库中的[110108]不一致，请置换学校地址代码",
                  p + "编号(13)==> 超界",
                  p + "列号[1]==>行3[        10]<> 行4+5+6+7[         9]",
                  p + "列号[1]==>行3[        10]< 行8+9[        11]",
                  p + "列号[1]==>行3[        10]< 行10+11+12[        11]",
                  p + "列号[2]==>行3[        11]<> 行4+5+6+7[         0]",
                  p + "行2 ==>列1、2->应为零",
                  p + "在表gjj231中无相应研究生数据",
              }));
}

TEST(Gjj28, FaultsGiveTheirLinesAndACleanSchoolNone)
{
    Root r;
    r.school("10001");
    r.school("10002");
    const Cells total = {{2, 3}, {3, 5}, {4, 2}, {5, 10}, {6, 4}, {7, 3}, {8, 2}, {9, 1}};
    const Cells enrolled = {{5, 10}, {6, 4}, {7, 3}, {8, 2}, {9, 1}};
    for (const char* bh : {"01", "03", "08", "14"})
        r.row("gjj28", "10001", bh, total);

    const std::vector<std::pair<std::string, Cells>> faulty = {
        {"01", total},
        {"02", {{1, 1}}},
        {"03", {{3, 4}}},
        {"03", {}},
        {"04", {{3, 1}, {4, 2}}},
        {"05", {{5, 10}, {6, 3}, {7, 3}, {8, 2}, {9, 1}}},
        {"06", {{2, 2}}},
        {"07", {{2, 1}}},
        {"08", {{2, 3}, {3, 5}, {4, 2}}},
        {"09", enrolled},
        {"14", {{2, 3}, {3, 5}, {4, 2}}},
        {"15", enrolled},
        {"19", {}},
    };
    for (const auto& [bh, cells] : faulty) {
        Fields f;
        if (bh == "09")
            f["xzlb"] = "02";
        if (bh == "15")
            f["bhname"] = "";
        r.row("gjj28", "10002", bh, cells, f);
    }

    const std::string p = "gjj28->学校(10002)->";
    EXPECT_EQ(r.run("chkgjj28", true, true),
              (std::vector<std::string>{
                  header("gjj28"),
                  p + "编号(03)==>重复录入",
                  p + "编号(04)==>列3[         1]<列4[         2]",
                  p + "编号(05)==>列5[        10]<>列6+7+8+9+10[         9]",
                  p + "编号(06)==>专科不该存在授予学位数，请核实",
                  p + "编号(07)==>培训不该存在授予学位数，请核实",
                  "gjj28->学校[10002]的性质类别码[02]与代码库中的[01]不一致，请对该校的性质类别码进行置换",
                  "gjj28->学校[10002] 编号[15] 编号名称[" + kBlankName + "]为空",
                  p + "编号(19)==> 超界",
                  p + "列号[1]==>行1[         0]< 行2[         1]",
                  p + "列号[6]==>行1[         4]<> 行3+4+5+6+7[         3]",
              }));
}

TEST(Gjj28, SchoolsWithForeignStudentsLastYear)
{
    Root r;
    for (const char* code : {"10001", "10003", "10004"})
        r.school(code);
    r.row("gjj28", "10001", "01", {});
    r.row("gjj28", "10003", "02", {});  // no row 01: column 5 of row 01 is zero
    for (const char* bh : {"01", "03", "08", "14"})
        r.row("gjj28", "10004", bh, {{5, 1}, {6, 1}});
    // Without the list no school is found in it, and no stop line is written.
    EXPECT_EQ(r.run("chkgjj28", true, true), std::vector<std::string>{header("gjj28")});

    {
        engine::Table lxs = engine::Table::create(engine::localDir() / "lxs", {engine::C("xxdm", 5)});
        for (const char* code : {"10003", "10004"})
            lxs.appendBlank().setText("xxdm", code);
        lxs.save();
    }
    EXPECT_EQ(r.run("chkgjj28", true, true),
              (std::vector<std::string>{header("gjj28"), "gjj28->学校(10003)->去年有留学生，今年无。请核实"}));
}

// A row number is accepted by its value where the table's rule takes any
// number lying from "01" to the last row in text order, and as two digits
// elsewhere.
TEST(FixedRowChecks, RowNumbersInTheTextRangeOrAsTwoDigits)
{
    struct Case {
        const char* table;
        const char* bh;
        bool accepted;
    };
    const Case cases[] = {
        {"gjj221", "1", true},   {"gjj221", "2", true},   {"gjj221", "01", true},  {"gjj221", "5", false},
        {"gjj221", "21", false}, {"gjj221", "0", false},  {"gjj221", "1a", false}, {"gjj222", "3", true},
        {"gjj222", "4", false},  {"gjj261", "1", true},   {"gjj261", "2", false},  {"gjj262", "1", false},
        {"gjj262", "06", true},  {"gjj263", "3", true},   {"gjj263", "33", true},  {"gjj263", "4", false},
        {"gjj264", "3", false},  {"gjj231", "1", false},  {"gjj231", "09", true},  {"gjj24", "1", false},
    };
    for (const Case& c : cases) {
        StudentRoot r;
        r.school("10001");
        r.row(c.table, "10001", c.bh, {{1, 5}});
        const std::vector<std::string> lines = r.run("chk" + std::string(c.table), true, true);
        const std::string out = std::string(c.table) + "->学校(10001)->编号(" + c.bh + ")==> 超界";
        EXPECT_EQ(std::find(lines.begin(), lines.end(), out) == lines.end(), c.accepted) << c.table << " " << c.bh;
    }
    // Row "1" of 221 adds into the slot of row 01.
    StudentRoot r;
    r.school("10001");
    r.row("gjj221", "10001", "1", {{1, 5}, {2, 5}});
    const std::vector<std::string> lines = r.run("chkgjj221", true, true);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "gjj221->学校(10001)->列号[1]==>行1[         5]<>行3+5+7+9+11+13+15+17+19[         0]"),
              lines.end());
}

// Which kinds get the one-school stop line when they have no rows.
TEST(FixedRowChecks, OneSchoolStopLineByKind)
{
    Root r;
    for (const char* t : {"gjj11", "gjj231", "gjj232", "gjj27", "gjj28"})
        r.table(t);
    const std::vector<std::pair<std::string, std::string>> kinds = {
        {"gjj231", "158"}, {"gjj232", "158"}, {"gjj27", "1568"}, {"gjj28", "18"}};
    for (const auto& [table, must] : kinds) {
        for (const std::string code : {"10009", "50009", "60009", "80009", "90009"}) {
            r.checked(code);
            std::vector<std::string> expected{header(table)};
            if (must.find(code[0]) != std::string::npos)
                expected.push_back(table + "->学校[" + code + "] 不存在  无法校验");
            EXPECT_EQ(r.run("bchk" + table, true, false), expected) << table << " " << code;
        }
    }
}

}  // namespace
}  // namespace qv::checks::test
