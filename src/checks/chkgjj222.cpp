// Check of table 222 (where the students come from): rows 01-33, eight
// cells; its total row against the per-major tables.
#include "checks/studentchecks.h"
#include "checks/tables.h"

#include <string>
#include <vector>

namespace qv::checks::tables {

namespace {

// Column `column` of row 01 against a column of summary rows of a per-major table.
struct PerMajor {
    int column;
    const char* table;
    std::vector<std::string> categories;
    Missing missing;
    int theirs;
    const char* missingText;
    const char* text;
};

const std::vector<PerMajor>& perMajor()
{
    static const std::vector<PerMajor> rows = {
        {2, "gjj211", {"110", "140"}, Missing::Zero, 5, "", "行列(1,2)<>gjj211->行列(110,5)+行列(140,5)"},
        {3, "gjj211", {"120", "150"}, Missing::Zero, 5, "", "行列(1,3)<>gjj211->行列(120,5)+行列(150,5)"},
        {4, "gjj211", {"130"}, Missing::Skip, 5, "", "行列(1,4)<>gjj211->行列(130,5)"},
        {5, "gjj212", {"001"}, Missing::Line, 6, "在gjj212中编号[001]==>不存在", "行列(1,5)<>gjj212->行列(001,6)"},
        {6, "gjj213", {"001"}, Missing::Line, 5, "在gjj213中编号[001]==>不存在", "行列(1,6)<>gjj213->行列(001,5)"},
        {7, "gjj214", {"001"}, Missing::Line, 6, "在gjj214中编号[001]==>不存在", "行列(1,7)<>gjj214->行列(001,6)"},
        {8, "gjj212", {"001"}, Missing::Line, 3, "在gjj212中编号[001]==>不存在", "行列(1,8)<>gjj212->行列(001,3)"},
    };
    return rows;
}

CheckSpec build()
{
    CheckSpec s = fixedRowSpec("gjj222", "158", 33, RowNumbers::TextRange);
    s.header.tails[0] = "请对码进行置换";
    s.rows = {
        RowRule{{}, col(1), Op::Ne, colRange(2, 7), "列1[{}]<>列2+3+4+5+6+7[{}]"},
        RowRule{{}, col(5), Op::Lt, col(8), "列5[{}]<列8[{}]"},
    };

    s.school.push_back(KindRule{cell(1, 1), "158", "民办的其他高等教育机构不应填报此表"});
    std::vector<int> parts;
    for (int r = 2; r <= 33; ++r)
        parts.push_back(r);
    s.school.push_back(ColumnRules{1, 8, {{{1}, Op::Ne, parts, "行1[{}]<>行2+3...+32+33[{}]"}}});

    for (const PerMajor& p : perMajor()) {
        const SchoolPred when = nonzero(cell(1, p.column));
        s.school.push_back(CrossRule{when, p.table, p.categories, p.missing, p.missingText,
                                     {{cell(1, p.column), Op::Ne, col(p.theirs), p.text}}});
    }
    return s;
}

}  // namespace

const CheckSpec& gjj222()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
