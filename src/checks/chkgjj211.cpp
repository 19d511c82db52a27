// Check of table 211 (graduate students by major): nine cells; categories
// 001, 002 and the groups 11 to 15, each a total, its women and three kinds.
// The graduate classes (group 13) have their slots and count into the school
// total, as the subtotal generator writes them; the group rules cover the
// groups 11, 12, 14 and 15 only.
#include "checks/permajor.h"

namespace qv::checks::tables {

namespace {

using namespace permajor;

// Groups and the first of their eight slots.
const std::vector<std::pair<std::string, int>>& groups()
{
    static const std::vector<std::pair<std::string, int>> g = {
        {"11", 3}, {"12", 11}, {"13", 35}, {"14", 19}, {"15", 27}};
    return g;
}

Categories categories()
{
    std::vector<CategorySlot> list = {{"001", 1, 0}, {"002", 2, 0}};
    for (const auto& [g, b] : groups()) {
        list.push_back({g + "0", b, 0});
        list.push_back({g + "1", b + 1, 0});
        for (int k = 0; k < 3; ++k)
            list.push_back({g + std::to_string(k + 2), b + 2 + 2 * k, b + 3 + 2 * k});
    }
    return Categories(std::move(list), 43);
}

std::vector<RowRuleV> rows()
{
    std::vector<RowRuleV> r = {nzMissing(), nzOnSummary("超界"), unknownMajor("yjzydm")};
    const auto add = [&r](std::vector<RowRuleV> more) { r.insert(r.end(), more.begin(), more.end()); };
    add(topYear(6, 3, 9));
    add({
        RowRule{nzIn("1"), cols({7, 8}), Op::Ne, ColSum{}, "一年制有二、三年级学生[{}]请核实！"},
        RowRule{nzIn("2"), col(8), Op::Ne, ColSum{}, "二年制有三年级学生[{}]请核实！"},
        overAndZero(1, 5, 2, "列1毕业生有数据[{}]而列2授予学位为零[{}]请核实！"),
        RowRule{{}, col(3), Op::Lt, col(4), "列3[{}]<列4[{}]"},
        RowRule{{}, col(3), Op::NonzeroZero, col(6), "列3[{}]与列6[{}]不匹配"},
        RowRule{{}, col(3), Op::Gt, col(6), "列3[{}]>列6[{}]"},
        yearsSum(5, 6, 8),
        RowRule{categoryIn({"130", "131", "132", "133", "134"}), col(2), Op::Ne, ColSum{},
                "研究生班的授予学位数项应为零,数据库中为[{}]"},
        yearsSum(5, 6, 8, summaryRow()),
    });
    add(course(5, 6, 9, "2"));
    add({yearsSum(5, 6, 8, allOf({detailRow(), nzIn("345")}))});
    return r;
}

std::vector<SchoolRule> schoolRules(Categories& c)
{
    std::vector<ColumnRule> columns = {
        lessThan(c, "001", "002"),
        noWomen(c, "001", "002"),
        sumOf(c, "001", {"110", "120", "130", "140", "150"}),
        sumOf(c, "002", {"111", "121", "131", "141", "151"}),
    };
    for (const auto& [g, b] : groups()) {
        if (g == "13")
            continue;
        for (const ColumnRule& r : group(c, g + "0", g + "1", {g + "2", g + "3", g + "4"}))
            columns.push_back(r);
    }

    std::vector<SchoolRule> s = graduateKinds();
    s.push_back(ColumnRules{1, 9, columns});
    const auto x9 = [&c](const char* code) { return cell(c.slot(code), 9); };
    s.push_back(womenAmong(x9("001"), x9("002"), 5, "预计毕业生中无女生[{}]"));
    s.push_back(womenAmong(x9("110"), x9("111"), 5, "预计学术型学位博士毕业生中无女生数，请核实！[{}]"));
    s.push_back(womenAmong(x9("120"), x9("121"), 5, "预计学术型学位硕士毕业生中无女生,请核实！[{}]"));
    s.push_back(womenAmong(x9("140"), x9("141"), 5, "预计专业学位博士毕业生中无女生数，请核实！[{}]"));
    s.push_back(womenAmong(x9("150"), x9("151"), 5, "预计专业学位硕士毕业生中无女生数，请核实！[{}]"));

    // Two categories' sum in one column, and its name in the lines.
    const auto pair = [&c](const char* a, const char* b, int col) {
        return cell(c.slot(a), col) + cell(c.slot(b), col);
    };
    const auto named = [](const char* a, const char* b, int col) {
        const std::string n = std::to_string(col);
        return std::string("行列(") + a + "," + n + ")+行列(" + b + "," + n + ")";
    };

    const SchoolPred any = nonzero(cell(1, 1) + cell(1, 3) + cell(1, 5) + cell(1, 9));
    const struct {
        const char* bh;
        const char* a;
        const char* b;
    } ages[] = {{"03", "110", "140"}, {"04", "111", "141"}, {"05", "120", "150"}, {"06", "121", "151"}};
    for (const auto& g : ages) {
        const std::string bh = g.bh;
        s.push_back(CrossRule{any, "gjj221", {bh}, Missing::Line, "在GJJ221中编号[" + bh + "]==>不存在",
                              {{pair(g.a, g.b, 5), Op::Ne, col(1),
                                named(g.a, g.b, 5) + "<>GJJ221->行列(" + bh.substr(1) + ",1)"}}});
    }
    s.push_back(CrossRule{all(any, nonzero(pair("110", "140", 5))), "gjj222", {"01"}, Missing::Line,
                          "在gjj211表中有博士生数据但在gjj222表中无博士生数据，请补全gjj222表！",
                          {{pair("110", "140", 5), Op::Ne, col(2), named("110", "140", 5) + "<>gjj222->行列(01,2)"}}});
    s.push_back(CrossRule{all(any, nonzero(pair("120", "150", 5))), "gjj222", {"01"}, Missing::Line,
                          "在gjj211表中有硕士生数据但在gjj222表中无硕士生数据，请补全gjj222表！",
                          {{pair("120", "150", 5), Op::Ne, col(3), named("120", "150", 5) + "<>gjj222->行列(01,3)"}}});
    const struct {
        const char* bh;
        const char* a;
        const char* b;
    } movement[] = {{"01", "110", "140"}, {"02", "120", "150"}};
    for (const auto& m : movement) {
        const std::string bh = m.bh;
        const std::string to = "<>GJJ231->行列(" + bh.substr(1) + ",";
        s.push_back(CrossRule{any, "gjj231", {bh}, Missing::Line, "在GJJ231中编号[" + bh + "]==>不存在",
                              {{pair(m.a, m.b, 1), Op::Ne, col(8), named(m.a, m.b, 1) + to + "8)"},
                               {pair(m.a, m.b, 3), Op::Ne, col(3), named(m.a, m.b, 3) + to + "3)"},
                               {pair(m.a, m.b, 5), Op::Ne, col(16), named(m.a, m.b, 5) + to + "16)"}}});
    }
    s.push_back(CrossRule{nonzero(cell(1, 5)), "gjj37", {"01"}, Missing::Line, "在GJJ37中编号[01]==>不存在！",
                          {{SlotSum{}, Op::Eq, col(1), "gjj211表中有在校生数但gjj37表中无导师数，请核实！"}}});
    return s;
}

CheckSpec build()
{
    Categories cats = categories();
    CheckSpec s = spec("gjj211", "18", {{"yjzydm", "zydm"}}, cats, " 非正规招生形式");
    s.header.tails[3] = "请对该校的性质类别进行置换";
    s.format = {
        shortCode(9),
        emptyName("zydmname1", "标准专业名称"),
        emptyName("zydmname2", "自主专业名称"),
        wrongLevel({"112", "113", "114", "122", "123", "124"}, "45", "应填学术型学位专业代码"),
        wrongLevel({"142", "143", "144", "152", "153", "154"}, "01", "应填专业学位专业代码"),
    };
    s.rows = rows();
    s.school = schoolRules(cats);
    return s;
}

}  // namespace

const CheckSpec& gjj211()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
