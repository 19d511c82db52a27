// Check of table 32 (full-time and external teachers by post): rows 01-07,
// fourteen cells; against the staff table 31 and the teacher-change table 36.
#include "checks/tables.h"

namespace qv::checks::tables {

namespace {

CheckSpec build()
{
    CheckSpec s = fixedRowSpec("gjj32", "156", 7, RowNumbers::TextRange);
    s.rows = {
        RowRule{{}, col(1), Op::Ne, cols({2, 3}), "列1[{}]<>列2+3[{}]"},
        RowRule{{}, col(3), Op::Lt, col(4), "列3[{}] < 列4[{}]"},
        RowRule{{}, col(5), Op::Ne, cols({6, 7}), "列5[{}]<>列6+7[{}]"},
        RowRule{{}, col(7), Op::Lt, col(8), "列7[{}] < 列8[{}]"},
        RowRule{{}, col(9), Op::Ne, cols({10, 12, 13, 14}), "列9[{}]<>列10+12+13+14[{}]"},
    };

    const SlotSum teachers = cell(1, 1) + cell(1, 9) + cell(1, 5);
    s.school.push_back(KindRule{teachers, "156", "科研机构不应填报此表"});
    s.school.push_back(ColumnRules{1, 14,
                                   {{{1}, Op::Lt, {2}, "行1[{}]<行2[{}]"},
                                    {{1}, Op::Ne, numbers(3, 7), "行1[{}]<>行3+4+5+6+7[{}]"}}});
    s.school.push_back(SlotRule{{}, cell(7, 4) + cell(7, 8), Op::Ne, SlotSum{}, "行7 ==>列4、8->应为零"});
    s.school.push_back(SlotRule{{}, cell(6, 4) + cell(6, 8), Op::Ne, SlotSum{}, "行6 ==>列4、8->应为零"});

    for (int r = 1; r <= 7; ++r)
        s.school.push_back(lookupRow(nonzero(teachers), "gjj31", twoDigits(r),
                                     {differs(cell(r, 1) + cell(r, 9), place(r, {1, 9}), "gjj31", col(3), place(r, {3})),
                                      differs(cell(r, 5), place(r, {5}), "gjj31", col(10), place(r, {10}))}));
    for (SchoolRule& rule : teacherCount(nonzero(cell(1, 1) + cell(1, 9)), {1, 9}))
        s.school.push_back(std::move(rule));
    return s;
}

}  // namespace

const CheckSpec& gjj32()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
