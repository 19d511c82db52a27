// Check of table 264 (further counts among the diploma-exam,
// television-university and self-study students): rows 01-03, six cells;
// rows 01 and 02 must be zero.
#include "checks/studentchecks.h"
#include "checks/tables.h"

#include <string>
#include <vector>

namespace qv::checks::tables {

namespace {

CheckSpec build()
{
    // The header requests name the field that differs (the default texts).
    CheckSpec s = fixedRowSpec("gjj264", "156", 3, RowNumbers::TextRange);

    s.school.push_back(KindRule{rowOf(1, 1, 6) + rowOf(2, 1, 6) + rowOf(3, 1, 6), "156", "科研机构不应填报此表"});
    s.school.push_back(ColumnRules{1, 6,
                                   {{{1}, Op::Ne, {}, "行1[{}]应为零，学历文凭考试不应填报数据！"},
                                    {{2}, Op::Ne, {}, "行2[{}]应为零，电大注册视听生不应填报数据！"}}});

    // Row r is the category of gjj261's column 6 + r, and of gjj263's column r.
    for (int r = 1; r <= 3; ++r) {
        const std::string theirs = std::to_string(6 + r);
        s.school.push_back(CrossRule{nonzero(cell(r, 1) + cell(r, 2)), "gjj261", {"01"}, Missing::Line,
                               "在gjj261中编号[01]==>不存在",
                               {{cell(r, 1) + cell(r, 2), Op::Gt, col(6 + r),
                                 "行列" + at(r, 1) + "+" + at(r, 2) + ">gjj261->行列(01," + theirs + ")"}}});
    }
    for (int r = 1; r <= 3; ++r)
        s.school.push_back(CrossRule{nonzero(cell(r, 5)), "gjj263", {"33"}, Missing::Line, "在gjj263中编号[33]==>不存在",
                               {{cell(r, 5), Op::Ne, col(r),
                                 "行列" + at(r, 5) + "<>gjj263->行列(33," + std::to_string(r) + ")"}}});
    for (int r = 1; r <= 3; ++r) {
        std::vector<CrossCmp> cmps;
        for (int i = 1; i <= 6; ++i)
            cmps.push_back({cell(r, i), Op::Gt, col(6 + r), "行列" + at(r, i) + ">gjj261->行列(1," + std::to_string(6 + r) + ")"});
        s.school.push_back(CrossRule{nonzero(rowOf(r, 1, 6)), "gjj261", {"01"}, Missing::Line, "在gjj261中编号[01]==>不存在",
                               std::move(cmps)});
    }
    return s;
}

}  // namespace

const CheckSpec& gjj264()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
