// Check of table 263 (where the diploma-exam, television-university and
// self-study students come from): rows 01-33, three cells; only x3 may hold
// figures.
#include "checks/studentchecks.h"
#include "checks/tables.h"

#include <string>
#include <vector>

namespace qv::checks::tables {

namespace {

CheckSpec build()
{
    CheckSpec s = fixedRowSpec("gjj263", "156", 33, RowNumbers::TextRange);
    s.rows = {
        RowRule{{}, col(1), Op::Ne, ColSum{}, "列1[{}]应为零，学历文凭考试不应填报数据！"},
        RowRule{{}, col(2), Op::Ne, ColSum{}, "列2[{}]应为零，电大注册视听生不应填报数据！"},
    };

    s.school.push_back(KindRule{rowOf(1, 1, 3), "156", "科研机构不应填报此表"});
    std::vector<int> parts;
    for (int r = 2; r <= 33; ++r)
        parts.push_back(r);
    s.school.push_back(ColumnRules{1, 3, {{{1}, Op::Ne, parts, "行1[{}]<>行2+3...+32+33[{}]"}}});

    // Row 01 of each category against the students in school of gjj261 row 01.
    for (int c = 1; c <= 3; ++c) {
        s.school.push_back(CrossRule{nonzero(cell(1, c)), "gjj261", {"01"}, Missing::Line, "在gjj261中编号[01]==>不存在",
                               {{cell(1, c), Op::Ne, col(6 + c),
                                 "行列" + at(1, c) + "<>gjj261->行列(01," + std::to_string(6 + c) + ")"}}});
    }
    return s;
}

}  // namespace

const CheckSpec& gjj263()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
