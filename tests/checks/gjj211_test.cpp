// The check of table 211.
#include "checks/majors.h"

#include <gtest/gtest.h>

namespace qv::checks::test {
namespace {

const std::string kBlankName(60, ' ');

// 10001: an academic doctoral major and a graduate-class major, every total
// right (the graduate class counted into the school total), and its rows in
// the tables the cross-table rules read.
void clean(Root& r)
{
    tables::registerPerMajorChecks();
    catalogued(r, "yjzydm", "081201");
    r.school("10001");
    const std::string c = "10001";
    const Cells doctoral = {{1, 6}, {2, 6}, {3, 10}, {4, 5}, {5, 30}, {6, 10}, {7, 10}, {8, 10}, {9, 10}};
    const Cells women = {{1, 3}, {2, 3}, {3, 5}, {4, 2}, {5, 15}, {6, 5}, {7, 5}, {8, 5}, {9, 5}};
    const Cells graduateClass = {{3, 4}, {4, 2}, {5, 8}, {6, 4}, {7, 4}, {9, 4}};
    const Cells classWomen = {{3, 2}, {4, 1}, {5, 4}, {6, 2}, {7, 2}, {9, 2}};
    major(r, "gjj211", c, "001", "", {{1, 6}, {2, 6}, {3, 14}, {4, 7}, {5, 38}, {6, 14}, {7, 14}, {8, 10}, {9, 14}});
    major(r, "gjj211", c, "002", "", {{1, 3}, {2, 3}, {3, 7}, {4, 3}, {5, 19}, {6, 7}, {7, 7}, {8, 5}, {9, 7}});
    major(r, "gjj211", c, "110", "", doctoral);
    major(r, "gjj211", c, "111", "", women);
    major(r, "gjj211", c, "112", "", doctoral);
    major(r, "gjj211", c, "112081201", "3", doctoral);
    major(r, "gjj211", c, "130", "", graduateClass);
    major(r, "gjj211", c, "131", "", classWomen);
    major(r, "gjj211", c, "132", "", graduateClass);
    major(r, "gjj211", c, "132081201", "2", graduateClass);

    r.row("gjj221", c, "03", {{1, 30}});
    r.row("gjj221", c, "04", {{1, 15}});
    r.row("gjj221", c, "05", {});
    r.row("gjj221", c, "06", {});
    r.row("gjj222", c, "01", {{2, 30}});
    r.row("gjj231", c, "01", {{3, 10}, {8, 6}, {16, 30}});
    r.row("gjj231", c, "02", {});
    r.row("gjj37", c, "01", {{1, 2}});
}

TEST(Gjj211, FaultsGiveTheirLinesInOrderAndACleanSchoolNone)
{
    Root r;
    clean(r);
    const std::string c = "10002";
    r.school(c);
    major(r, "gjj211", c, "001", "", {{1, 7}, {5, 3}});
    major(r, "gjj211", c, "001", "", {});
    major(r, "gjj211", c, "112", "1", {});
    major(r, "gjj211", c, "112451201", "3", {}, {{"xzlb", "02"}});
    major(r, "gjj211", c, "130", "", {{2, 1}});  // counted; group 13 has no group rules
    major(r, "gjj211", c, "160", "", {});

    const std::string p = "gjj211->学校(10002)->";
    const std::string b = "gjj211->学校[10002]";
    const std::string all = "行110(计)+120(计)+130(计)+140(计)+150(计)";
    const std::vector<std::string> expected = {
        header("gjj211"),
        p + "专业(001      )==>列1毕业生有数据[" + n(7) + "]而列2授予学位为零[" + n(0) + "]请核实！",
        p + "专业(001      )==>列5[" + n(3) + "]<>列6+7+8[" + n(0) + "]",
        p + "专业(001      )==>列5[" + n(3) + "]<>列6+7+8[" + n(0) + "]",
        p + "专业(001      )==>重复录入",
        p + "专业(112      )->年制 [1]==>超界",
        b + " 专业代码[112451201] 错，应填学术型学位专业代码",
        b + "的性质类别码[02]与代码库中的[01]不一致，请对该校的性质类别进行置换",
        p + "专业代码(112451201)==> 超界",
        p + "专业(130      )==>研究生班的授予学位数项应为零,数据库中为[" + n(1) + "]",
        p + "专业(160      )==> 非正规招生形式",
        p + "列号[1]==>行001[" + n(7) + "]有数据而行002[" + n(0) + "]女生数为零，请核实！",
        p + "列号[1]==>行001[" + n(7) + "]<>" + all + "[" + n(0) + "]",
        p + "列号[2]==>行001[" + n(0) + "]<>" + all + "[" + n(1) + "]",
        p + "列号[5]==>行001[" + n(3) + "]有数据而行002[" + n(0) + "]女生数为零，请核实！",
        p + "列号[5]==>行001[" + n(3) + "]<>" + all + "[" + n(0) + "]",
        p + "在GJJ221中编号[03]==>不存在",
        p + "在GJJ221中编号[04]==>不存在",
        p + "在GJJ221中编号[05]==>不存在",
        p + "在GJJ221中编号[06]==>不存在",
        p + "在GJJ231中编号[01]==>不存在",
        p + "在GJJ231中编号[02]==>不存在",
        p + "在GJJ37中编号[01]==>不存在！",
    };
    EXPECT_EQ(r.run("chkgjj211", true, true), expected);

    r.checked("10001");
    EXPECT_EQ(r.run("bchkgjj211", true, false), std::vector<std::string>{header("gjj211")});
}

TEST(Gjj211, CrossTableComparisons)
{
    Root r;
    clean(r);
    const std::string c = "10003";
    r.school(c);
    major(r, "gjj211", c, "001", "", {{1, 6}, {2, 6}, {3, 4}, {4, 4}, {5, 12}, {6, 4}, {7, 4}, {8, 4}, {9, 4}});
    major(r, "gjj211", c, "120", "", {{1, 6}, {2, 6}, {3, 4}, {4, 4}, {5, 12}, {6, 4}, {7, 4}, {8, 4}, {9, 4}});
    r.row("gjj221", c, "03", {{1, 1}});
    r.row("gjj221", c, "04", {});
    r.row("gjj221", c, "05", {{1, 11}});
    r.row("gjj221", c, "06", {});
    r.row("gjj231", c, "01", {});
    r.row("gjj231", c, "02", {{3, 4}, {8, 5}, {16, 13}});
    r.row("gjj37", c, "01", {});
    r.checked(c);
    const std::string p = "gjj211->学校(10003)->";
    EXPECT_EQ(without(r.run("chkgjj211", true, false), "列号["),
              (std::vector<std::string>{
                  header("gjj211"),
                  p + "行列(110,5)+行列(140,5)<>GJJ221->行列(3,1)",
                  p + "行列(120,5)+行列(150,5)<>GJJ221->行列(5,1)",
                  p + "在gjj211表中有硕士生数据但在gjj222表中无硕士生数据，请补全gjj222表！",
                  p + "行列(120,1)+行列(150,1)<>GJJ231->行列(2,8)",
                  p + "行列(120,5)+行列(150,5)<>GJJ231->行列(2,16)",
                  p + "gjj211表中有在校生数但gjj37表中无导师数，请核实！",
              }));
}

TEST(Gjj211, KindTypeAndExpectedGraduateWomen)
{
    Root r;
    clean(r);
    r.school("50001");
    major(r, "gjj211", "50001", "001", "", {{1, 1}});
    r.school("50002");
    major(r, "gjj211", "50002", "001", "", {{3, 4}, {5, 4}, {6, 4}});
    r.school("10003", {{"bxlx", "13"}});
    major(r, "gjj211", "10003", "001", "", {{1, 1}});
    r.school("10004");
    major(r, "gjj211", "10004", "001", "", {{9, 6}});
    major(r, "gjj211", "10004", "110", "", {{9, 6}});
    r.school("10005");
    major(r, "gjj211", "10005", "001", "", {{9, 5}});
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"50001", {"成人高校、民办的其他高等教育机构不应填报此表"}},
        {"50002", {}},
        {"10003", {"办学类型(13)非本科层次高校（机构）无研究生层次教育资格，请核实"}},
        {"10004", {"预计毕业生中无女生[" + n(0) + "]", "预计学术型学位博士毕业生中无女生数，请核实！[" + n(0) + "]"}},
        {"10005", {}},
    };
    for (const auto& [code, texts] : cases) {
        const std::vector<std::string> expected = schoolLines("gjj211", code, texts);
        r.checked(code);
        EXPECT_EQ(without(without(r.run("chkgjj211", true, false), "列号["), "编号["), expected) << code;
    }
}

struct RowCase {
    std::string zydm, nz;
    Cells cells;
    Fields fields;
    std::vector<std::string> lines;  // after "gjj211->学校(<xxdm>)->" or "gjj211->学校[<xxdm>]"
};

TEST(Gjj211, RowRules)
{
    Root r;
    clean(r);
    const std::string d = "112081201";
    const std::vector<RowCase> cases = {
        {d, "2", {{5, 10}, {6, 4}, {7, 4}, {8, 2}, {9, 4}}, {},
         {"专业(" + d + ")==>二年制有三年级学生[" + n(2) + "]请核实！", "专业(" + d + ")==>列5[" + n(10) + "]<>列6+7[" + n(8) + "]"}},
        {d, "3", {{1, 5}}, {}, {}},
        {d, "3", {{1, 6}, {2, 0}}, {}, {"专业(" + d + ")==>列1毕业生有数据[" + n(6) + "]而列2授予学位为零[" + n(0) + "]请核实！"}},
        {d, "1", {{5, 1}, {7, 1}}, {}, {"专业(" + d + ")==>一年制有二、三年级学生[" + n(1) + "]请核实！"}},
        {d, "2", {{5, 3}, {6, 3}, {7, 0}, {9, 2}}, {},
         {"专业(" + d + ")==>最高年级人数[" + n(0) + "]≠预计毕业生数[" + n(2) + "]请核实！"}},
        {d, "2", {{5, 4}, {6, 2}, {7, 2}}, {},
         {"专业(" + d + ")==>最高年级人数[" + n(2) + "]≠预计毕业生数[" + n(0) + "]请核实！",
          "专业(" + d + ")==>列7[" + n(2) + "]与列9[" + n(0) + "]不匹配"}},
        {d, "3", {{3, 2}, {4, 3}, {5, 0}}, {},
         {"专业(" + d + ")==>列3[" + n(2) + "]<列4[" + n(3) + "]", "专业(" + d + ")==>列3[" + n(2) + "]与列6[" + n(0) + "]不匹配",
          "专业(" + d + ")==>列3[" + n(2) + "]>列6[" + n(0) + "]"}},
        {d, "4", {{5, 1}}, {},
         {"专业(" + d + ")==>列5[" + n(1) + "]<>列6+7+8[" + n(0) + "]", "专业(" + d + ")==>列5[" + n(1) + "]<>列6+7+8[" + n(0) + "]"}},
        {d, "", {}, {}, {"专业(" + d + ")->年制 [ ]==> 超界"}},
        {"132081201", "2", {}, {}, {}},
        {"142081201", "3", {}, {}, {"[] 专业代码[142081201] 错，应填专业学位专业代码"}},
        {"11208120 ", "3", {}, {}, {"[] 专业代码[11208120 ]位数不够", "专业代码(11208120 )==> 超界"}},
        {d, "3", {}, {{"zydmname1", ""}}, {"[] 专业代码[" + d + "] 标准专业名称[" + kBlankName + "]为空"}},
    };
    int i = 0;
    for (const RowCase& c : cases) {
        const std::string code = std::to_string(10100 + i++);
        r.school(code);
        major(r, "gjj211", code, c.zydm, c.nz, c.cells, c.fields);
        r.checked(code);
        const std::vector<std::string> lines = rowLines(r.run("chkgjj211", true, false), "gjj211", code);
        EXPECT_EQ(lines, c.lines) << c.zydm << " nz " << c.nz;
    }
}

TEST(Gjj211, OneSchoolWithoutRowsByKind)
{
    Root r;
    clean(r);
    expectAbsence(r, "gjj211", {{"10009", true}, {"80009", true}, {"50009", false}, {"60009", false}});
}

}  // namespace
}  // namespace qv::checks::test
