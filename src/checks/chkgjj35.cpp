// Check of table 35 (full-time teachers by discipline): rows 01-18, six
// cells; against the staff table 31 and the teacher-change table 36.
#include "checks/tables.h"

namespace qv::checks::tables {

namespace {

CheckSpec build()
{
    CheckSpec s = fixedRowSpec("gjj35", "156", 18, RowNumbers::TextRange);
    s.rows = {RowRule{{}, col(1), Op::Ne, colRange(2, 6), "列1[{}]<>列2+3+4+5+6[{}]"}};

    s.school.push_back(KindRule{cell(1, 1), "156", "科研机构不应填报此表"});
    s.school.push_back(ColumnRules{1, 6,
                                   {{{1}, Op::Lt, {2}, "行1[{}]<行2[{}]"},
                                    {{1}, Op::Ne, {3, 4, 5, 6, 8, 11, 12, 13, 15, 17, 18},
                                     "行1[{}]<>行3+4+5+6+8+11+12+13+15+17+18[{}]"},
                                    {{6}, Op::Lt, {7}, "行6[{}]<行7[{}]"},
                                    {{8}, Op::Lt, {9}, "行8[{}]<行9[{}]"},
                                    {{8}, Op::Lt, {10}, "行8[{}]<行10[{}]"},
                                    {{13}, Op::Lt, {14}, "行13[{}]<行14[{}]"},
                                    {{15}, Op::Lt, {16}, "行15[{}]<行16[{}]"}}});

    // Rows 01 and 02 by their totals, then the title rows 03-07 of gjj31 by
    // the title columns 2-6 of row 01.
    const SchoolPred teachers = nonzero(cell(1, 1));
    for (int r = 1; r <= 2; ++r)
        s.school.push_back(lookupRow(teachers, "gjj31", twoDigits(r),
                                     {differs(cell(r, 1), place(r, {1}), "gjj31", col(3), place(r, {3}))}));
    for (int c = 2; c <= 6; ++c)
        s.school.push_back(lookupRow(teachers, "gjj31", twoDigits(c + 1),
                                     {differs(cell(1, c), place(1, {c}), "gjj31", col(3), place(c + 1, {3}))}));
    for (SchoolRule& rule : teacherCount(teachers, {1}))
        s.school.push_back(std::move(rule));
    return s;
}

}  // namespace

const CheckSpec& gjj35()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
