// Check of table 27 (other students): rows 01-12, four cells.
#include "checks/tables.h"

namespace qv::checks::tables {

namespace {

CheckSpec build()
{
    CheckSpec s = fixedRowSpec("gjj27", "1568", 12);
    s.rows = {
        RowRule{both(keyIs("02"), rowKindNotIn("1")), colRange(1, 4), Op::Ne, ColSum{},
                "非普通高校不该有此招生形式，请核实"},
        RowRule{{}, col(1), Op::Lt, col(2), "列1[{}]< 列2[{}]"},
        RowRule{{}, col(3), Op::Lt, col(4), "列3[{}]< 列4[{}]"},
    };
    s.school.push_back(ColumnRules{1, 4,
                                   {{{3}, Op::Ne, {4, 5, 6, 7}, "行3[{}]<> 行4+5+6+7[{}]"},
                                    {{3}, Op::Lt, {8, 9}, "行3[{}]< 行8+9[{}]"},
                                    {{3}, Op::Lt, {10, 11, 12}, "行3[{}]< 行10+11+12[{}]"}}});
    s.school.push_back(SlotRule{{}, cell(2, 1) + cell(2, 2), Op::Ne, SlotSum{}, "行2 ==>列1、2->应为零"});
    // Graduate counterpart: rows 01-03 of table 231 with students in school.
    s.school.push_back(CrossRule{nonzero(cell(1, 1) + cell(1, 3)), "gjj231", {"01", "02", "03"}, Missing::Zero, "",
                                 {{SlotSum{}, Op::Eq, col(16), "在表gjj231中无相应研究生数据"}}});
    return s;
}

}  // namespace

const CheckSpec& gjj27()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
