// Check of table 34 (full-time teachers by age): rows 01-19, ten cells; the
// shares of the old and the young, and against tables 31, 33 and 36.
#include "checks/tables.h"

namespace qv::checks::tables {

namespace {

CheckSpec build()
{
    CheckSpec s = fixedRowSpec("gjj34", "156", 19, RowNumbers::TextRange);
    s.header.tails[0] = "请对码进行置换";
    s.rows = {RowRule{{}, col(1), Op::Ne, colRange(2, 10), "列1[{}]<>列2+3..+9+10[{}]"}};

    s.school.push_back(KindRule{cell(1, 1), "156", "科研机构不应填报此表"});
    s.school.push_back(ColumnRules{1, 10,
                                   {{{1}, Op::Lt, {2}, "行1[{}]<行2[{}]"},
                                    {{1}, Op::Ne, numbers(3, 7), "行1[{}]<>行3+4+5+6+7[{}]"},
                                    {{1}, Op::Ne, {8, 11, 14, 17}, "行1[{}]<>行8+11+14+17[{}]"}}});

    const Decimal fifteenPercent = Decimal::parse("0.15");
    const Decimal fivePerMille = Decimal::parse("0.005");
    const SlotSum all = cell(1, 1);
    s.school.push_back(SlotRule{{}, cell(1, 9) + cell(1, 10), Op::Gt, all, "60岁及以上的教师[{}] > 教师总数的15%[{}]",
                                fifteenPercent});
    s.school.push_back(SlotRule{{}, cell(3, 2), Op::Ne, SlotSum{}, "30岁及以下有正高级教师[{}]"});
    s.school.push_back(
        SlotRule{{}, cell(3, 3), Op::Gt, all, "31-35岁的正高级[{}]> 教师总数的 5‰[{}]", fivePerMille});
    s.school.push_back(
        SlotRule{{}, cell(4, 2), Op::Gt, all, "30岁及以下的副高级[{}]> 教师总数的 5‰[{}]", fivePerMille});
    const SlotSum juniorOver35 = cell(6, 1) - cell(6, 2) - cell(6, 3) + cell(7, 1) - cell(7, 2) - cell(7, 3);
    s.school.push_back(SlotRule{{}, juniorOver35, Op::Gt, all, "36岁及以上的初级和无职称[{}]> 教师总数的15%[{}]",
                                fifteenPercent});
    s.school.push_back(SlotRule{{}, cell(6, 9) + cell(6, 10) + cell(7, 9) + cell(7, 10), Op::Ne, SlotSum{},
                                "60岁及以上有初级和无职称教师[{}]"});

    const SchoolPred teachers = nonzero(all);
    for (int r = 1; r <= 7; ++r)
        s.school.push_back(lookupRow(teachers, "gjj31", twoDigits(r),
                                     {differs(cell(r, 1), place(r, {1}), "gjj31", col(3), place(r, {3}))}));
    // Rows 08-19 against the education columns of gjj33's total row.
    std::vector<CrossCmp> education;
    for (int r = 8; r <= 19; ++r)
        education.push_back(differs(cell(r, 1), place(r, {1}), "gjj33", col(r - 6), place(1, {r - 6})));
    s.school.push_back(lookupRow(teachers, "gjj33", "01", std::move(education)));
    for (SchoolRule& rule : teacherCount(teachers, {1}))
        s.school.push_back(std::move(rule));
    return s;
}

}  // namespace

const CheckSpec& gjj34()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
