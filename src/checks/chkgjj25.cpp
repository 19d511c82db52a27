// Check of table 25 (in-service staff studying for degrees, by major): six
// cells; categories 001, 002 and the groups 51, 52, 54 and 55, each a total,
// its women and one kind.
#include "checks/permajor.h"

namespace qv::checks::tables {

namespace {

using namespace permajor;

const std::vector<std::pair<std::string, int>>& groups()
{
    static const std::vector<std::pair<std::string, int>> g = {{"51", 3}, {"52", 7}, {"54", 11}, {"55", 15}};
    return g;
}

Categories categories()
{
    std::vector<CategorySlot> list = {{"001", 1, 0}, {"002", 2, 0}};
    for (const auto& [g, b] : groups()) {
        list.push_back({g + "0", b, 0});
        list.push_back({g + "1", b + 1, 0});
        list.push_back({g + "2", b + 2, b + 3});
    }
    return Categories(std::move(list), 19);
}

std::vector<RowRuleV> rows()
{
    std::vector<RowRuleV> r = {
        nzMissing(),
        nzOnSummary("超界"),
        unknownMajor("yjzydm"),
        RowRule{nzIn("1"), cols({5, 6}), Op::Ne, ColSum{}, "一年制有二、三年级学生[{}]请核实！"},
        RowRule{nzIn("2"), col(6), Op::Ne, ColSum{}, "二年制有三年级学生[{}]请核实！"},
        RowRule{{}, col(2), Op::NonzeroZero, col(3), "列2[{}]与列3[{}]不匹配"},
        RowRule{{}, col(2), Op::Gt, col(3), "列2[{}]>列3[{}]"},
        yearsSum(3, 4, 6),
        yearsSum(3, 4, 6, summaryRow()),
    };
    for (RowRuleV& c : course(3, 4, 0, "2"))
        r.push_back(std::move(c));
    r.push_back(yearsSum(3, 4, 6, allOf({detailRow(), nzIn("345")})));
    return r;
}

std::vector<SchoolRule> schoolRules(Categories& c)
{
    std::vector<ColumnRule> columns = {
        lessThan(c, "001", "002"),
        noWomen(c, "001", "002"),
        sumOf(c, "001", {"510", "520", "540", "550"}),
        sumOf(c, "002", {"511", "521", "541", "551"}),
    };
    for (const auto& [g, b] : groups())
        for (const ColumnRule& r : group(c, g + "0", g + "1", {g + "2"}, 0, "-"))
            columns.push_back(r);

    std::vector<SchoolRule> s = graduateKinds();
    s.push_back(ColumnRules{1, 6, columns});
    s.push_back(CrossRule{nonzero(cell(1, 1)), "gjj211", {"001"}, Missing::Line, "在gjj211中编号[001]==>不存在",
                          {{SlotSum{}, Op::Eq, col(1), "在gjj211表中无数据，请核实"}}});
    return s;
}

CheckSpec build()
{
    Categories cats = categories();
    CheckSpec s = spec("gjj25", "18", {{"yjzydm", "zydm"}}, cats, " 非正规招生形式");
    s.header.tails[3] = "请对该校的性质类别进行置换";
    s.format = {
        shortCode(9),
        wrongLevel({"512", "522"}, "45", "应填学术型学位专业代码"),
        wrongLevel({"542", "552"}, "01", "应填专业学位专业代码"),
        emptyName("zydmname1", "标准专业名称"),
        emptyName("zydmname2", "自主专业名称"),
    };
    s.rows = rows();
    s.school = schoolRules(cats);
    return s;
}

}  // namespace

const CheckSpec& gjj25()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
