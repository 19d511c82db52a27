// Check of table 213 (adult undergraduate and junior-college students by
// major): twelve cells; categories 001, 002, the form totals 310, 340, 370 and
// six level groups, each a total, its women and two kinds.
#include "checks/permajor.h"

#include <algorithm>

namespace qv::checks::tables {

namespace {

using namespace permajor;

// Form totals and their undergraduate and junior-college level groups.
struct Form {
    const char* total;
    int slot;
    const char* levels[2];
};
constexpr Form kForms[] = {{"310", 3, {"32", "33"}}, {"340", 16, {"35", "36"}}, {"370", 29, {"38", "39"}}};

// The women tests need a total over this.
constexpr int kWomenOver = 10;

Categories categories()
{
    std::vector<CategorySlot> list = {{"001", 1, 0}, {"002", 2, 0}};
    for (const Form& f : kForms) {
        list.push_back({f.total, f.slot, 0});
        for (int l = 0; l < 2; ++l) {
            const std::string g = f.levels[l];
            const int b = f.slot + 1 + 6 * l;
            list.push_back({g + "0", b, 0});
            list.push_back({g + "1", b + 1, 0});
            list.push_back({g + "2", b + 2, b + 3});
            list.push_back({g + "3", b + 4, b + 5});
        }
    }
    return Categories(std::move(list), 42);
}

std::vector<RowRuleV> rows()
{
    std::vector<RowRuleV> r = {nzMissing(), nzOnSummary(" 超界"), unknownMajor("gxzydm")};
    const auto add = [&r](std::vector<RowRuleV> more) { r.insert(r.end(), more.begin(), more.end()); };
    add(topYear(6, 5, 12));
    add(beyondCourse(6, 11, 5));
    const RowTest hasNz = ownTest([nz = FieldRef("nz")](const Row& row) { return !row.blank(nz); });
    add({
        RowRule{categoryIn({"330", "332", "333", "360", "362", "363", "390", "392", "393"}), col(2), Op::Ne, ColSum{},
                "专科的授予学位数项应为零,数据库中为[{}]"},
        RowRule{allOf({categoryIn({"310", "340", "370"}), hasNz}), col(1), Op::NonzeroZero, col(2),
                "列1毕业生有数据[{}]而列2授予学位为零[{}]请核实！"},
        RowRule{{}, col(3), Op::Lt, col(4), "列3[{}]<列4[{}]"},
        RowRule{{}, col(3), Op::NonzeroZero, col(6), "列3[{}]与列6[{}]不匹配"},
        yearsSum(5, 6, 11),
        // Years of study: the first case that applies.
        yearsSum(5, 6, 11, summaryRow()),
    });
    add(course(5, 6, 12, "2345"));
    add({yearsSum(5, 6, 11, allOf({detailRow(), nzFrom('6')}))});
    return r;
}

std::vector<SchoolRule> schoolRules(Categories& c)
{
    std::vector<ColumnRule> columns = {
        lessThan(c, "001", "002"),
        noWomen(c, "001", "002", kWomenOver),
        sumOf(c, "001", {"310", "340", "370"}),
        sumOf(c, "002", {"321", "331", "351", "361", "381", "391"}),
    };
    for (const Form& f : kForms) {
        const std::string a = std::string(f.levels[0]) + "0", b = std::string(f.levels[1]) + "0";
        columns.push_back(sumOf(c, f.total, {a, b}, "行" + std::string(f.total) + "[{}]<>行" + a + "+" + b + "[{}]"));
        for (const std::string g : f.levels)
            for (const ColumnRule& r : group(c, g + "0", g + "1", {g + "2", g + "3"}, kWomenOver))
                columns.push_back(r);
    }

    std::vector<SchoolRule> s = {
        KindRule{cell(1, 1), "15", "科研机构、民办的其他高等教育机构不应填报此表"},
        c.overRule(),
        ColumnRules{1, 12, columns},
    };
    const struct {
        const char* total;
        const char* women;
        const char* text;
    } women[] = {
        {"001", "002", "预计毕业生中无女生[{}]"},           {"320", "321", "函授本科预计毕业生中无女生[{}]"},
        {"330", "331", "函授专科预计毕业生中无女生[{}]"}, {"350", "351", "业余本科预计毕业生中无女生[{}]"},
        {"360", "361", "业余专科预计毕业生中无女生[{}]"}, {"380", "381", "脱产本科预计毕业生中无女生[{}]"},
        {"390", "391", "脱产专科预计毕业生中无女生[{}]"},
    };
    for (const auto& w : women)
        s.push_back(womenAmong(cell(c.slot(w.total), 12), cell(c.slot(w.women), 12), kWomenOver, w.text));

    // Full-time enrolment (every slot of form 370) at regular institutions.
    for (int col : {3, 4})
        s.push_back(SlotRule{kindIn("1"), slotRange(col, c.slot("370"), c.detail("393")), Op::Ne, SlotSum{},
                             "普通高校停止招收成人脱产班，但数据中有此招生数！"});

    const SchoolPred any = nonzero(cell(1, 1) + cell(1, 3) + cell(1, 5) + cell(1, 12));
    s.push_back(CrossRule{any, "gjj221", {"13", "15"}, Missing::Zero, "",
                          {{cell(1, 5), Op::Ne, col(1), "行列(001,5)<>GJJ221->行列(13,1)+(15,1)"}}});
    s.push_back(CrossRule{any, "gjj221", {"14", "16"}, Missing::Zero, "",
                          {{cell(2, 5), Op::Ne, col(1), "行列(002,5)<>GJJ221->行列(14,1)+(16,1)"}}});
    s.push_back(CrossRule{all(any, nonzero(cell(1, 5))), "gjj222", {"01"}, Missing::Line,
                          "在gjj213表中有成人本专科数据但在gjj222表中无成人本专科数据，请补全gjj222表！",
                          {{cell(1, 5), Op::Ne, col(6), "行列(1,5)<>gjj222->行列(01,6)"}}});
    s.push_back(CrossRule{any, "gjj231", {"06", "07"}, Missing::Zero, "",
                          {{cell(1, 1), Op::Ne, col(8), "行列(001,1)<>GJJ231->行列(6,8)+(7,8)"},
                           {cell(1, 3), Op::Ne, col(3), "行列(001,3)<>GJJ231->行列(6,3)+(7,3)"},
                           {cell(1, 5), Op::Ne, col(16), "行列(001,5)<>GJJ231->行列(6,16)+(7,16)"}}});
    for (SchoolRule& r : property(cell(1, 5), "在gjj213表中有成人本专科在校生，但在", "学校产权校舍情况"))
        s.push_back(std::move(r));
    return s;
}

CheckSpec build()
{
    Categories cats = categories();
    std::vector<SchoolRule> school = schoolRules(cats);
    CheckSpec s = spec("gjj213", "15", {{"gxzydm", "zydm"}}, cats, "非正规招生形式");
    s.header.tails[1] = "请置换";
    s.format = {
        shortCode(10),
        emptyName("zydmname1", "标准专业名称"),
        emptyName("zydmname2", "自主专业名称"),
        wrongLevel({"322", "323", "352", "353", "382", "383"}, "56", "应填本科专业代码"),
        wrongLevel({"332", "333", "362", "363", "392", "393"}, "01", "应填高职高专专业代码"),
        disciplineCode(),
    };
    s.rows = rows();
    s.school = std::move(school);
    return s;
}

}  // namespace

const CheckSpec& gjj213()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
