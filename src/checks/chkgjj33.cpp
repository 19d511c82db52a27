// Check of table 33 (full-time and external teachers by education and
// degree): rows 01-16, thirteen cells; against tables 31, 34 and 36.
#include "checks/tables.h"

namespace qv::checks::tables {

namespace {

CheckSpec build()
{
    CheckSpec s = fixedRowSpec("gjj33", "156", 16, RowNumbers::TextRange);
    s.rows = {
        RowRule{{}, col(1), Op::Ne, cols({2, 5, 8, 11}), "列1[{}]<>列2+5+8+11[{}]"},
        RowRule{{}, col(2), Op::Lt, cols({3, 4}), "列2[{}]<列3+4[{}]"},
        RowRule{{}, col(5), Op::Lt, cols({6, 7}), "列5[{}]<列6+7[{}]"},
        RowRule{{}, col(8), Op::Lt, cols({9, 10}), "列8[{}]<列9+10[{}]"},
        RowRule{{}, col(11), Op::Lt, cols({12, 13}), "列11[{}]<列12+13[{}]"},
    };

    const SlotSum teachers = cell(1, 1) + cell(8, 1);
    s.school.push_back(KindRule{teachers, "156", "科研机构不应填报此表"});
    s.school.push_back(ColumnRules{1, 13,
                                   {{{1}, Op::Lt, {2}, "行1[{}]<行2[{}]"},
                                    {{1}, Op::Ne, numbers(3, 7), "行1[{}]<>行3+4+5+6+7[{}]"},
                                    {{8}, Op::Lt, {9}, "行8[{}]<行9[{}]"},
                                    {{8}, Op::Lt, {15}, "行8[{}]<行15[{}]"},
                                    {{8}, Op::Lt, {16}, "行8[{}]<行16[{}]"},
                                    {{8}, Op::Ne, numbers(10, 14), "行8[{}]<>行10+11+12+13+14[{}]"}}});
    s.school.push_back(SlotRule{{}, cell(7, 2), Op::Ne, SlotSum{}, "博士研究生中有无职称[{}]，请核实！"});

    for (int r = 1; r <= 7; ++r)
        s.school.push_back(lookupRow(nonzero(teachers), "gjj31", twoDigits(r),
                                     {differs(cell(r, 1), place(r, {1}), "gjj31", col(3), place(r, {3})),
                                      differs(cell(r + 7, 1), place(r + 7, {1}), "gjj31", col(10), place(r, {10}))}));
    const SchoolPred fullTime = nonzero(cell(1, 1));
    for (int c = 2; c <= 13; ++c)
        s.school.push_back(lookupRow(fullTime, "gjj34", twoDigits(c + 6),
                                     {differs(cell(1, c), place(1, {c}), "gjj34", col(1), place(c + 6, {1}))}));
    for (SchoolRule& rule : teacherCount(fullTime, {1}))
        s.school.push_back(std::move(rule));
    return s;
}

}  // namespace

const CheckSpec& gjj33()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
