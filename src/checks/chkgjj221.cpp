// Check of table 221 (students in school by age): rows 01-20 in pairs of a
// total and its women, sixteen cells; against the per-major tables.
#include "checks/studentchecks.h"
#include "checks/tables.h"

#include <string>
#include <vector>

namespace qv::checks::tables {

namespace {

// A row's column 1 against the summary rows of categories of a per-major
// table. `block` is the row whose column 1 must be non-zero for the look-up.
struct PerMajor {
    int row;
    int block;
    const char* table;
    std::vector<std::string> categories;
    Missing missing;
    int column;
    const char* missingText;
    const char* text;
};

const std::vector<PerMajor>& perMajor()
{
    static const std::vector<PerMajor> rows = {
        {3, 3, "gjj211", {"110", "140"}, Missing::Zero, 5, "", "行列(3,1)<>GJJ211->行列(110,5)+行列(140,5)"},
        {4, 4, "gjj211", {"111", "141"}, Missing::Zero, 5, "", "行列(4,1)<>GJJ211->行列(111,5)+行列(141,5)"},
        {5, 5, "gjj211", {"120", "150"}, Missing::Zero, 5, "", "行列(5,1)<>GJJ211->行列(120,5)+行列(150,5)"},
        {6, 6, "gjj211", {"121", "151"}, Missing::Zero, 5, "", "行列(6,1)<>GJJ211->行列(121,5)+行列(151,5)"},
        {7, 7, "gjj211", {"130"}, Missing::Skip, 5, "", "行列(7,1)<>GJJ211->行列(130,5)"},
        {8, 8, "gjj211", {"131"}, Missing::Skip, 5, "", "行列(8,1)<>GJJ211->行列(131,5)"},
        {9, 9, "gjj212", {"210"}, Missing::Line, 6, "在GJJ212中编号[210]==>不存在", "行列(9,1)<>GJJ212->行列(210,6)"},
        {10, 9, "gjj212", {"211"}, Missing::Line, 6, "在GJJ212中编号[211]==>不存在", "行列(10,1)<>GJJ212->行列(211,6)"},
        {11, 11, "gjj212", {"220"}, Missing::Line, 6, "在GJJ212中编号[220]==>不存在", "行列(11,1)<>GJJ212->行列(220,6)"},
        {12, 11, "gjj212", {"221"}, Missing::Line, 6, "在GJJ212中编号[221]==>不存在", "行列(12,1)<>GJJ212->行列(221,6)"},
        {13, 13, "gjj213", {"320", "350", "380"}, Missing::Zero, 5, "", "行列(13,1)<>GJJ213->行列(320+350+380,5)"},
        {14, 13, "gjj213", {"321", "351", "381"}, Missing::Zero, 5, "", "行列(14,1)<>GJJ213->行列(321+351+381,5)"},
        {15, 15, "gjj213", {"330", "360", "390"}, Missing::Zero, 5, "", "行列(15,1)<>GJJ213->行列(330+360+390,5)"},
        {16, 15, "gjj213", {"331", "361", "391"}, Missing::Zero, 5, "", "行列(16,1)<>GJJ213->行列(331+361+391,5)"},
        {17, 17, "gjj214", {"420", "450"}, Missing::Zero, 6, "", "行列(17,1)<>GJJ214->行列(420+450,6)"},
        {18, 17, "gjj214", {"421", "451"}, Missing::Zero, 6, "", "行列(18,1)<>GJJ214->行列(421+451,6)"},
        {19, 19, "gjj214", {"430", "460"}, Missing::Zero, 6, "", "行列(19,1)<>GJJ214->行列(430+460,6)"},
        {20, 19, "gjj214", {"431", "461"}, Missing::Zero, 6, "", "行列(20,1)<>GJJ214->行列(431+461,6)"},
    };
    return rows;
}

std::string rowName(int r)
{
    return "行" + std::to_string(r);
}

CheckSpec build()
{
    CheckSpec s = fixedRowSpec("gjj221", "158", 20, RowNumbers::TextRange);
    s.rows = {RowRule{{}, col(1), Op::Ne, colRange(2, 16), "列1[{}]<>列2+3+..+16[{}]"}};

    s.school.push_back(KindRule{cell(1, 1), "158", "民办的其他高等教育机构不应填报此表"});

    ColumnRules columns{1, 16, {}};
    columns.rules.push_back({{1}, Op::Ne, {3, 5, 7, 9, 11, 13, 15, 17, 19}, "行1[{}]<>行3+5+7+9+11+13+15+17+19[{}]"});
    columns.rules.push_back({{2}, Op::Ne, {4, 6, 8, 10, 12, 14, 16, 18, 20}, "行2[{}]<>行4+6+8+10+12+14+16+18+20[{}]"});
    for (int r = 1; r <= 19; r += 2)
        columns.rules.push_back({{r}, Op::Lt, {r + 1}, rowName(r) + "[{}]<" + rowName(r + 1) + "[{}]"});
    s.school.push_back(std::move(columns));

    // Doctoral students aged 20 and below.
    s.school.push_back(SlotRule{{}, rowOf(3, 2, 5), Op::Ne, SlotSum{}, "有20岁及以下的博士生，请核实！[{}]"});

    for (const PerMajor& p : perMajor()) {
        const SchoolPred when = nonzero(cell(p.block, 1));
        s.school.push_back(CrossRule{when, p.table, p.categories, p.missing, p.missingText,
                                     {{cell(p.row, 1), Op::Ne, col(p.column), p.text}}});
    }
    return s;
}

}  // namespace

const CheckSpec& gjj221()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
