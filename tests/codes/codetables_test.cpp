#include "fixture.h"

#include <functional>
#include <map>

namespace qv::test {
namespace {

using codes::Verdict;

codes::SchoolEntry validSchool()
{
    codes::SchoolEntry e;
    e.xxdm = "10001";
    e.xxmc = "北方大学";
    e.ywmc = "Northern University";
    e.xxqhm = "110101";
    e.xxdz = "北京市东城区";
    e.yzbm = "100001";
    e.lxdh = "010  -12345678";
    e.czdh = "010  -12345679";
    e.xxxz = "张三";
    e.tbr = "李四";
    e.typeList = "11普通高等学校：本科院校：大学";
    e.natureList = "01综合大学";
    e.sponsorList = "999某民办举办者";
    return e;
}

struct SchoolCase {
    const char* what;
    std::function<void(codes::SchoolEntry&)> change;
    Verdict verdict;
    std::string message;
};

TEST(SchoolValidation, StopsAtTheFirstFailureWithItsMessage)
{
    const std::vector<SchoolCase> cases = {
        {"valid", [](auto&) {}, Verdict::Save, ""},
        {"empty code", [](auto& e) { e.xxdm = "  "; }, Verdict::Refused, "学校代码为空，请输入学校代码！"},
        {"four digits", [](auto& e) { e.xxdm = "1000"; }, Verdict::Refused, "学校代码输入不完整，请补充！"},
        {"blank name", [](auto& e) { e.xxmc = " "; }, Verdict::Refused, "学校名称为空，请输入学校名称！"},
        {"Delete after blanks, other fields empty",
         [](auto& e) {
             e = codes::SchoolEntry{};
             e.xxdm = "10001";
             e.xxmc = "  DeLeTe";
         },
         Verdict::Delete, ""},
        {"dele", [](auto& e) { e.xxmc = "dele"; }, Verdict::Delete, ""},
        {"Chinese delete is a name", [](auto& e) { e.xxmc = "删除"; }, Verdict::Save, ""},
        {"English name", [](auto& e) { e.ywmc = ""; }, Verdict::Refused,
         "学校(机构)英文名称为空，请输入学校(机构)英文名称！"},
        {"address code", [](auto& e) { e.xxqhm = ""; }, Verdict::Refused,
         "学校(机构)地址代码为空，请输入学校(机构)地址代码！"},
        {"address", [](auto& e) { e.xxdz = ""; }, Verdict::Refused, "学校(机构)地址为空，请输入学校(机构)地址！"},
        {"five-digit post code", [](auto& e) { e.yzbm = "10000"; }, Verdict::Refused, "邮政编码非法，请输入邮政编码！"},
        {"area code only", [](auto& e) { e.lxdh = "010"; }, Verdict::Refused, "电话号码输入不完整，请补充！"},
        {"number only from place 7", [](auto& e) { e.lxdh = "      12345678"; }, Verdict::Refused,
         "电话号码输入不完整，请补充！"},
        {"no separator", [](auto& e) { e.lxdh = "01012345678"; }, Verdict::Save, ""},
        {"three-digit area code and dash", [](auto& e) { e.lxdh = "010  -87654321"; }, Verdict::Save, ""},
        {"fax", [](auto& e) { e.czdh = "010"; }, Verdict::Refused, "传真号码输入不完整，请补充！"},
        {"head", [](auto& e) { e.xxxz = ""; }, Verdict::Refused, "校长为空，请输入！"},
        {"filler", [](auto& e) { e.tbr = ""; }, Verdict::Refused, "填表人为空，请输入！"},
        {"no type", [](auto& e) { e.typeList = ""; }, Verdict::Refused, "办学类型为空，请选择办学类型！"},
        {"stored type used", [](auto& e) {
             e.typeList = "";
             e.typeStored = "12普通高等学校：本科院校：学院";
         }, Verdict::Save, ""},
        {"type 33", [](auto& e) { e.typeList = "33某类"; }, Verdict::Refused, "办学类型码[33]==> 超界！"},
        {"another kind's type passes", [](auto& e) { e.typeList = "41成人高等学校：职工高校"; }, Verdict::Save, ""},
        {"kind 1 type 11 without nature", [](auto& e) { e.natureList = ""; }, Verdict::Refused,
         "学校性质类别为空，请选择学校性质类别！"},
        {"nature 13", [](auto& e) { e.natureList = "13其他"; }, Verdict::Refused, "学校性质类别码[13]==> 超界！"},
        {"kind 5 type 41 without nature", [](auto& e) {
             e.xxdm = "50001";
             e.typeList = "41成人高等学校：职工高校";
             e.natureList = "";
         }, Verdict::Save, ""},
        {"no sponsor", [](auto& e) { e.sponsorList = ""; }, Verdict::Refused, "学校举办者为空，请选择学校举办者！"},
    };
    for (const SchoolCase& c : cases) {
        codes::SchoolEntry e = validSchool();
        c.change(e);
        const codes::Validation v = codes::validateSchool(e);
        EXPECT_EQ(v.verdict, c.verdict) << c.what;
        EXPECT_EQ(v.message, c.message) << c.what;
    }
}

TEST(SchoolValidation, DerivesTheCodesFromTheTexts)
{
    const codes::Validation v = codes::validateSchool(validSchool());
    EXPECT_EQ(v.bxlx, "11");
    EXPECT_EQ(v.xzlb, "01");
    EXPECT_EQ(v.xxjbz, "999");
    EXPECT_EQ(v.sponsorText, "999某民办举办者");
    // The base tables carry bytes 4 to 29: a longer name is cut there.
    EXPECT_EQ(codes::sponsorNamePart("999某民办举办者"), "某民办举办者");
    EXPECT_EQ(codes::sponsorNamePart("811一二三四五六七八九十一二三四"), "一二三四五六七八九十一二三");
}

TEST(SchoolValidation, TypesOfferedByKind)
{
    EXPECT_EQ(codes::schoolTypesOfKind("10001").size(), 6u);
    EXPECT_EQ(codes::schoolTypesOfKind("50001").size(), 7u);
    EXPECT_EQ(codes::schoolTypesOfKind("80001"), std::vector<std::string>{"10培养研究生的科研机构"});
    EXPECT_EQ(codes::schoolTypesOfKind("60001"), std::vector<std::string>{"51民办的其他高等教育机构"});
    EXPECT_TRUE(codes::schoolTypesOfKind("90001").empty());
    for (const std::string& t : codes::schoolTypesOfKind("10001"))
        EXPECT_TRUE(t[0] == '1' || t[0] == '2') << t;
}

TEST(DepartmentValidation, CountsWidthsInBytes)
{
    struct Case {
        std::map<std::string, std::string> change;
        std::string message;
    };
    const std::map<std::string, std::string> valid = {
        {"name1", "某省教育厅"}, {"yzbm", "100001"}, {"dwdz", "一二三四五"}, {"lxdh", "010  -12345678"},
        {"dzxx", "a@b"}, {"dwfzr", "王五"}, {"tbr", "赵六"},
    };
    const std::vector<Case> cases = {
        {{}, ""},
        {{{"name1", ""}}, "单位名称为空，请输入单位名称！"},
        {{{"name1", " DELE "}, {"yzbm", ""}, {"dwdz", ""}}, ""},
        {{{"yzbm", "10000"}}, "邮政编码非法，请输入邮政编码！"},
        {{{"dwdz", "一二三四"}}, "详细地址非法，请输入详细地址！"},
        {{{"lxdh", "12345678"}}, ""},
        {{{"lxdh", "123456"}}, "电话号码输入不完整，请补充！"},
        {{{"lxdh", "     12345678"}}, "电话号码输入不完整，请补充！"},
        {{{"dzxx", "ab"}}, "电子信箱非法，请输入电子信箱！"},
        {{{"yzbm", ""}, {"dwfzr", ""}}, "邮政编码非法，请输入邮政编码！"},
        {{{"dwfzr", ""}}, "单位负责人为空，请输入！"},
        {{{"tbr", ""}}, "填表人为空，请输入！"},
    };
    for (const Case& c : cases) {
        auto row = valid;
        for (const auto& [k, v] : c.change)
            row[k] = v;
        const codes::Validation v = codes::validateDepartment("11", [&](std::string_view f) { return row[std::string(f)]; });
        EXPECT_EQ(v.message, c.message) << (c.change.empty() ? "valid" : c.change.begin()->first);
    }
    auto none = [](std::string_view) { return std::string(); };
    EXPECT_EQ(codes::validateDepartment("", none).message, "单位代码为空，请输入单位代码！");
    EXPECT_EQ(codes::validateDepartment("1", none).message, "单位代码输入不完整，请补充！");
}

TEST(DeletionMark, AnyCaseAfterBlanks)
{
    for (const char* n : {"dele", "DELE", "Delete", "  dElEtE  ", "deleted school"})
        EXPECT_TRUE(codes::bearsDeletionMark(n)) << n;
    for (const char* n : {"删除", "del", "", "x dele"})
        EXPECT_FALSE(codes::bearsDeletionMark(n)) << n;
}

class CodeTablesTest : public CodesTest {};

TEST_F(CodeTablesTest, RowsMarkedDeletedCountUntilAPack)
{
    addSchool("10001", "甲大学", "11");
    addSchool("10002", "乙大学", "11");
    markDeleted("gjj11", 0);
    // The look-up of a code, the school pick list and the unit editors' pick lists.
    engine::Table gjj11 = model::openTable("gjj11");
    EXPECT_EQ(codes::firstRow(gjj11, "xxdm", "10001"), std::optional<std::size_t>(0));
    setLevel("2", "11", "北京");
    progs::run("combtemp", std::string("\\Quenvar\\data\\gjj11"));
    EXPECT_EQ(column("combtemp", "xxdm"), (std::vector<std::string>{"10001", "10002"}));
    const std::size_t units = model::openTable("prov_cod").size();
    ASSERT_GT(units, 1u);
    markDeleted("prov_cod", 1);
    progs::run("combtem1", std::string("\\Quenvar\\local\\prov_cod"));
    EXPECT_EQ(column("combtemp", "code1").size(), units);
}

TEST_F(CodeTablesTest, HeaderPushWritesEveryBaseTableAndOnlyTheSchoolsRows)
{
    addSchool("10001", "北方大学", "11", "11普通高等学校：本科院校：大学", "811北京市其他部门");
    for (const char* t : {"gjj221", "gjj211", "gjj91", "gjj93"}) {
        addBaseRows(t, "10001", 2);
        addBaseRows(t, "10002");
    }
    engine::Table g = model::openTable("gjj11");
    const codes::Header h = codes::headerOf(g.record(0));
    EXPECT_EQ(h[8], "北京市其他部门");
    EXPECT_EQ(codes::pushHeader(h), 8u);
    for (const char* t : {"gjj221", "gjj211", "gjj91", "gjj93"}) {
        engine::Table b = model::openTable(t);
        for (std::size_t i = 0; i < b.size(); ++i) {
            engine::Record r = b.record(i);
            const bool ours = r.trimmed("xxdm") == "10001";
            EXPECT_EQ(r.trimmed("xxmc"), ours ? "北方大学" : "旧名称") << t;
            EXPECT_EQ(r.trimmed("xxjbzname"), ours ? "北京市其他部门" : "旧举办者") << t;
            EXPECT_EQ(r.trimmed("bxlx"), ours ? "11" : "") << t;
            EXPECT_EQ(r.trimmed("provcode"), ours ? "11" : "") << t;
        }
    }
    // The code table itself is not written by the push.
    EXPECT_EQ(column("gjj11", "xxjbzname"), std::vector<std::string>{"811北京市其他部门"});
}

TEST_F(CodeTablesTest, HeaderPushWritesNothingWhenATableIsMissing)
{
    addSchool("10001", "北方大学", "11");
    addBaseRows("gjj221", "10001");
    std::filesystem::remove(engine::dataDir() / "gjj93.dbf");
    engine::Table g = model::openTable("gjj11");
    EXPECT_THROW(codes::pushHeader(codes::headerOf(g.record(0))), engine::TableError);
    EXPECT_EQ(column("gjj221", "xxmc"), std::vector<std::string>{"旧名称"});
}

TEST_F(CodeTablesTest, DeletionRemovesTheSchoolFromEveryTableAndNothingElse)
{
    addSchool("10001", "北方大学", "11");
    addSchool("10002", "南方大学", "11");
    addSchool("10001", "北方大学分校", "11");
    for (const std::string& t : codes::baseTables(false)) {
        addBaseRows(t, "10001", 2);
        addBaseRows(t, "10002");
    }
    const std::size_t tables = codes::baseTables(false).size();
    EXPECT_EQ(tables, 31u);
    EXPECT_EQ(codes::deleteSchool("10001"), 2 + 2 * tables);
    EXPECT_EQ(column("gjj11", "xxdm"), std::vector<std::string>{"10002"});
    for (const std::string& t : codes::baseTables(false)) {
        EXPECT_EQ(rowsOf(t, "10001"), 0u) << t;
        EXPECT_EQ(rowsOf(t, "10002"), 1u) << t;
        engine::Table b = model::openTable(t);
        EXPECT_EQ(b.size(), 1u) << t << " is packed";
    }
}

TEST_F(CodeTablesTest, MergeKeepsTheFirstStoredRowAtTheEnd)
{
    addSchool("10001", "北方大学", "11");
    addSchool("10002", "南方大学", "11");
    addSchool("10001", "北方大学分校", "12");
    {
        engine::Table t = model::openTable("gjj11");
        t.record(0).setText("jgdm", "4111000001");
        t.save();
    }
    EXPECT_TRUE(codes::mergeBranches(model::tablePath("gjj11"), "10001"));
    EXPECT_EQ(column("gjj11", "xxdm"), (std::vector<std::string>{"10002", "10001"}));
    EXPECT_EQ(column("gjj11", "xxmc"), (std::vector<std::string>{"南方大学", "北方大学"}));
    EXPECT_EQ(column("gjj11", "jgdm"), (std::vector<std::string>{"", "4111000001"}));
    EXPECT_FALSE(codes::mergeBranches(model::tablePath("gjj11"), "19999"));
}

TEST_F(CodeTablesTest, SponsorListJoinsCodeAndName)
{
    {
        engine::Table t = model::openTable("xxjbz");
        engine::Record r = t.appendBlank();
        r.setText("xxjbz", "123");
        r.setText("xxjbzname", "  新举办者 ");
        t.save();
    }
    codes::rebuildSponsorList();
    const auto names = column("xxjbzcode", "xxjbzname");
    EXPECT_EQ(names.size(), column("xxjbz", "xxjbz").size());
    EXPECT_EQ(names.front(), "360Harnel");
    EXPECT_EQ(names.back(), "123新举办者");
}

}  // namespace
}  // namespace qv::test
