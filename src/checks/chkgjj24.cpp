// Check of table 24 (other characteristics of the students in school): rows
// 01-10, cells x1-x6 read; against the age, source and change tables.
#include "checks/studentchecks.h"
#include "checks/tables.h"

#include <string>

namespace qv::checks::tables {

namespace {

// Rows whose democratic-party members may be at most 5 % of the students in
// school of their gjj231 row, with the line of each.
struct Share {
    int row;
    const char* text;
};

const Share kShares[] = {
    {2, "民主党派博士生数大于gjj231->在学博士生数的 5%"},
    {3, "民主党派硕士生数大于gjj231->在学硕士生数的 5%"},
    {7, "民主党派学生数大于gjj231->成人本科在校生数的 5%"},
    {8, "民主党派学生数大于gjj231->成人专科在校生数的 5%"},
};

CheckSpec build()
{
    CheckSpec s = fixedRowSpec("gjj24", "158", 10);
    s.header.tails[0] = "请对码进行置换";

    s.school.push_back(KindRule{rowOf(1, 1, 6), "158", "民办的其他高等教育机构不应填报此表"});
    s.school.push_back(ColumnRules{1, 6, {{{1}, Op::Ne, {2, 3, 4, 5, 6, 7, 8, 9, 10}, "行1[{}]<>行2+3+4+5+6+7+8+9+10[{}]"}}});
    s.school.push_back(SlotRule{{}, cell(1, 1), Op::Eq, SlotSum{}, "学生中无共产党员，请核实！[{}]"});

    // The party members and youth-league members against all students of the age table.
    const SchoolPred members = nonzero(cell(1, 1) + cell(1, 2));
    s.school.push_back(CrossRule{members, "gjj221", {"01"}, Missing::Line, "在gjj221中编号[01]==>不存在",
                                 {{cell(1, 1) + cell(1, 2), Op::Gt, col(1), "行列(1,1)+(1,2)>gjj221->行列(1,1)"}}});

    // Column 5 against row 33 of the source table, each comparison on its own look-up.
    const struct {
        SlotSum mine;
        int theirs;
        std::string text;
    } sources[] = {
        {cell(1, 5), 1, "行列(1,5)<>gjj222->行列(33,1)"},
        {cell(2, 5), 2, "行列(2,5)<>gjj222->行列(33,2)"},
        {cell(3, 5), 3, "行列(3,5)<>gjj222->行列(33,3)"},
        {cell(4, 5), 4, "行列(4,5)<>gjj222->行列(33,4)"},
        {cell(5, 5) + cell(6, 5), 5, "行列(5,5)+(6,5)<>gjj222->行列(33,5)"},
        {cell(7, 5) + cell(8, 5), 6, "行列(7,5)+(8,5)<>gjj222->行列(33,6)"},
        {cell(9, 5) + cell(10, 5), 7, "行列(9,5)+(10,5)<>gjj222->行列(33,7)"},
    };
    for (const auto& src : sources)
        s.school.push_back(CrossRule{{}, "gjj222", {"33"}, Missing::Line, "在gjj222中编号[33]==>不存在",
                                     {{src.mine, Op::Ne, col(src.theirs), src.text}}});

    // Rows 02-10 against the students in school of gjj231 rows 01-09.
    for (int r = 2; r <= 10; ++r) {
        const int m = r - 1;
        const std::string bh = (m < 10 ? "0" : "") + std::to_string(m);
        const std::string theirs = ">gjj231->行列(" + std::to_string(m) + ",16)";
        std::vector<CrossCmp> cmps;
        for (int c = 1; c <= 6; ++c)
            cmps.push_back({cell(r, c), Op::Gt, col(16), "行列" + at(r, c) + theirs});
        cmps.push_back({cell(r, 1) + cell(r, 2) + cell(r, 3), Op::Gt, col(16),
                        "行列" + at(r, 1) + "+" + at(r, 2) + "+" + at(r, 3) + theirs});
        for (const Share& sh : kShares)
            if (sh.row == r) {
                CrossCmp share{cell(r, 3), Op::Gt, col(16), sh.text};
                share.mineTimes = 20;  // more than 5 %: 20 times the members exceed the students
                cmps.push_back(share);
            }
        const SchoolPred filled = nonzero(rowOf(r, 1, 6));
        s.school.push_back(CrossRule{filled, "gjj231", {bh}, Missing::Line, "在gjj231中编号[" + bh + "]==>不存在", std::move(cmps)});
    }
    return s;
}

}  // namespace

const CheckSpec& gjj24()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
