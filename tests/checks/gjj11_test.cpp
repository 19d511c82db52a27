// The institution-code check.
#include "checks/fixture.h"

#include <gtest/gtest.h>

namespace qv::checks::test {
namespace {

const std::string kJgdm = "机构代码 ==>非法代码,请从 Pellorin 的 Sarvotek 中获取";

Root& counties(Root& r)
{
    r.county("110108");
    return r;
}

TEST(Gjj11, CleanSchoolsOfEveryKindGiveNoLine)
{
    Root r;
    counties(r);
    for (const char* code : {"10001", "50001", "60001", "80001"})
        r.school(code);
    EXPECT_EQ(r.run("chkgjj11", true, true), std::vector<std::string>{header("gjj11")});
}

TEST(Gjj11, EachRuleGivesItsLine)
{
    struct Case {
        std::string code;
        Fields fields;
        std::vector<std::string> lines;  // after "gjj11->学校(<code>)->" or, where given whole, as is
    };
    const std::vector<Case> cases = {
        {"1234", {}, {"学校代码 ==>非国家标准高等教育机构代码"}},
        {"70001", {}, {"学校代码 ==>非国家标准高等教育机构代码"}},
        {"10001", {{"jgdm", ""}}, {"机构代码 ==>非法代码", kJgdm, kJgdm}},
        {"50001", {{"jgdm", "4111000001"}}, {kJgdm}},
        {"80001", {{"jgdm", "9211000001"}}, {kJgdm}},
        {"60001", {{"jgdm", "9111000001"}}, {kJgdm}},
        {"10001", {{"jgdm", "4112000001"}}, {kJgdm}},
        {"10001", {{"yzbm", "10008"}}, {"邮政编码==> 非正规编码"}},
        {"10001", {{"xxqhm", "11010"}}, {"@学校（机构）地址代码==> 非正规编码", "地址代码(11010 )超界"}},
        {"10001", {{"xxdz", "Haidian District, Beijing"}}, {"@学校（机构）地址==> 非正规"}},
        {"10001", {{"xxdz", "北京市"}}, {"@学校（机构）地址==> 非正规"}},
        {"10001", {{"provcode", "1"}}, {kJgdm, "@学校（机构）行政辖区代码==> 非正规编码"}},
        {"10001", {{"provname", "京"}}, {"@学校（机构）行政辖区名称==> 非正规"}},
        {"10001", {{"lxdh", ""}}, {" 电话号码 ==> 非正规号码"}},
        {"10001", {{"czdh", ""}}, {" 传真号码 ==> 非正规号码"}},
        {"10001", {{"xxxz", "张"}}, {"校长项==> 非正规"}},
        {"10001", {{"tbr", ""}}, {"填表人项==> 非正规"}},
        {"80001", {{"bxlx", "11"}}, {"办学类型码 [11]==> 非正规编码"}},
        {"10001", {{"bxlx", "41"}}, {"办学类型码 [41]==> 非正规编码"}},
        {"50001", {{"bxlx", "11"}}, {"办学类型码 [11]==> 非正规编码"}},
        {"60001", {{"bxlx", "41"}}, {"办学类型码 [41]==> 非正规编码"}},
        {"60001", {{"xxjbz", "360"}}, {"民办的其他高等教育机构的学校举办者码只能为[999]， [360]==> 非正规编码"}},
        {"10001", {{"xzlb", "13"}}, {"学校性质类别码 [13]==> 非正规编码"}},
        {"10001", {{"xzlb", ""}}, {"学校性质类别码 [  ]==> 非正规编码"}},
        {"10001", {{"xz", "2"}}, {"学校xz码 [2         ]==> 非正规编码"}},
        {"10001", {{"xz", "2"}, {"bxlx", "21"}}, {}},
        {"80001", {{"xxjbz", "911"}}, {"学校举办者码 [911]==> 科研机构不应地方教育部门办"}},
        {"80001", {{"xxjbz", "999"}}, {}},
        {"10001", {{"xxqhm", "110000"}}, {"学校地址代码(110000) ==>应填入县级代码", "地址代码(110000)超界"}},
        {"10001", {{"xxqhm", "110109"}}, {"地址代码(110109)超界"}},
    };
    for (const Case& c : cases) {
        Root r;
        counties(r);
        r.school(c.code, c.fields);
        std::string code = c.code;
        code.resize(5, ' ');
        std::vector<std::string> expected{header("gjj11")};
        for (const std::string& l : c.lines)
            expected.push_back(l[0] == '@' ? "gjj11->单位(" + code + ")->" + l.substr(1)
                                           : "gjj11->学校(" + code + ")->" + l);
        EXPECT_EQ(r.run("chkgjj11", true, true), expected) << c.code << " " << c.fields.begin()->first;
    }
}

TEST(Gjj11, VariantWithoutInstitutionCodes)
{
    Root r;
    counties(r);
    r.school("10001", {{"jgdm", ""}});
    EXPECT_EQ(r.run("chkgjj11_nj", true, true), std::vector<std::string>{header("gjj11")});
}

TEST(Gjj11, RepeatedCodesAndTheirRules)
{
    Root r;
    counties(r);
    r.school("10001");
    r.school("10001", {{"yzbm", ""}});
    r.school("10002");
    EXPECT_EQ(r.run("chkgjj11", true, true),
              (std::vector<std::string>{header("gjj11"), "gjj11->学校(10001)===>代码重复",
                                        "gjj11->学校(10001)->邮政编码==> 非正规编码"}));
    r.checked("10001");
    EXPECT_EQ(r.run("bchkgjj11", true, false),
              (std::vector<std::string>{header("gjj11"), "gjj11->学校(10001)===>代码重复",
                                        "gjj11->学校(10001)->邮政编码==> 非正规编码"}));
}

TEST(Gjj11, LevelOfUseNarrowsTheSchools)
{
    Root r;
    counties(r);
    r.school("10001", {{"yzbm", ""}});
    r.school("10002", {{"provcode", "12"}, {"jgdm", "4112000001"}, {"tbr", ""}});
    r.school("10003", {{"tbr", ""}});

    r.level("2", "12");
    EXPECT_EQ(r.run("chkgjj11", true, true),
              (std::vector<std::string>{header("gjj11"), "gjj11->学校(10002)->填表人项==> 非正规"}));
    // The jurisdiction is compared whole: "1" selects no school of "11" or
    // "12", and no jurisdiction selects none.
    for (const char* dist : {"1", ""}) {
        r.level("2", dist);
        EXPECT_EQ(r.run("chkgjj11", true, true), std::vector<std::string>{header("gjj11")}) << dist;
    }
    r.level("2", "12");
    r.checked("10001");
    EXPECT_EQ(r.run("chkgjj11", true, false),
              (std::vector<std::string>{header("gjj11"), "gjj11->学校[10001] 不存在  无法校验"}));

    // At school level only the school to check, whatever the flag.
    r.level("3", "11");
    r.checked("10003");
    EXPECT_EQ(r.run("chkgjj11", true, true),
              (std::vector<std::string>{header("gjj11"), "gjj11->学校(10003)->填表人项==> 非正规"}));
    // Any kind without a row gets the stop line.
    r.checked("60009");
    EXPECT_EQ(r.run("chkgjj11", false, true),
              (std::vector<std::string>{header("gjj11"), "gjj11->学校(10003)->填表人项==> 非正规",
                                        "gjj11->学校[60009] 不存在  无法校验"}));
}

TEST(Gjj11, MissingTablesGiveStopLines)
{
    Root r;
    r.school("10001");
    EXPECT_EQ(r.run("chkgjj11", true, true),
              (std::vector<std::string>{header("gjj11"), r.path("local", "dqdm1") + ".dbf 不存在  无法校验"}));
    counties(r);
    r.remove("gjj11");
    EXPECT_EQ(r.run("chkgjj11", true, true),
              (std::vector<std::string>{header("gjj11"), r.path("data", "gjj11") + ".dbf 不存在  无法校验"}));
}

}  // namespace
}  // namespace qv::checks::test
