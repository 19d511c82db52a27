// Check of table 31 (the staff): rows 01-14, thirteen cells; against the
// teacher tables 32, 33, 36 and 38 and the supplement table 91.
#include "checks/tables.h"

#include <string>
#include <vector>

namespace qv::checks::tables {

namespace {

std::string row(int r)
{
    return "行" + std::to_string(r);
}

CheckSpec build()
{
    CheckSpec s = fixedRowSpec("gjj31", "156", 14, RowNumbers::TextRange);
    s.header.tails[0] = "请对码进行置换";
    s.rows = {
        RowRule{both(keyIs("01"), rowKindNotIn("156")), col(1), Op::Ne, ColSum{}, "->科研机构不应填报此表", RowShape::Bare},
        RowRule{{}, col(1), Op::Ne, cols({2, 7, 8, 9}), "列1[{}]<>列2+7+8+9[{}]"},
        RowRule{{}, col(2), Op::Ne, colRange(3, 6), "列2[{}]<>列3+4+5+6[{}]"},
    };

    const std::vector<int> titles = numbers(3, 7);
    const std::vector<int> staff = numbers(1, 9);
    ColumnRules columns{1, 13, {}};
    columns.rules = {
        {{1}, Op::Lt, {2}, "行1[{}]<行2[{}]"},
        {{1}, Op::Ne, titles, "行1[{}]<>行3+4+5+6+7[{}]", {10}},
        {{1}, Op::Lt, {3}, "行1[{}]< 行3[{}]", {11, 12}},
        {{1}, Op::Ne, titles, "行1[{}]<>行3+4+5+6+7[{}]", staff},
        {{8}, Op::Ne, numbers(10, 14), "行8[{}]<>行10+11+12+13+14[{}]", staff},
        {{1}, Op::Lt, {8}, "行1[{}]<行8[{}]", staff},
        {{2}, Op::Lt, {9}, "行2[{}]<行9[{}]", staff},
    };
    for (int r = 3; r <= 7; ++r)
        columns.rules.push_back({{r}, Op::Lt, {r + 7}, row(r) + "[{}]<" + row(r + 7) + "[{}]", staff});
    columns.rules.push_back({{8}, Op::Lt, {9}, "行8[{}]<行9[{}]", staff});
    s.school.push_back(std::move(columns));

    s.school.push_back(SlotRule{{}, slotRange(10, 8, 14), Op::Ne, SlotSum{}, "列10 ==>行8、9、10、11、12、13、14->应为零"});
    s.school.push_back(
        SlotRule{{}, slotRange(11, 5, 14), Op::Ne, SlotSum{}, "列11 ==>行5、6、7、8、9、10、11、12、13、14->应为零"});
    s.school.push_back(
        SlotRule{{}, slotRange(12, 5, 14), Op::Ne, SlotSum{}, "列12 ==>行5、6、7、8、9、10、11、12、13、14->应为零"});
    s.school.push_back(SlotRule{
        {}, slotRange(13, 3, 14), Op::Ne, SlotSum{}, "列13 ==>行3、4、5、6、7、8、9、10、11、12、13、14->应为零"});
    s.school.push_back(SlotRule{all(kindIn("1"), lastIn("bxlx", {"11"})), cell(1, 7), Op::Eq, SlotSum{},
                                "科研机构人员为零，请核实！"});
    s.school.push_back(
        SlotRule{{}, cell(3, 11) + cell(4, 11), Op::Gt, cell(1, 11), "行列(3,11)+(4,11)[{}]>行列(1,11)[{}]"});
    s.school.push_back(SlotRule{{}, cell(1, 11), Op::Eq, SlotSum{}, "无离退休人员[{}]，请核实！"});
    // External teachers at most 40 % of the full-time teachers, but at private schools.
    s.school.push_back(SlotRule{negate(lastIn("xxjbz", {"999"})), cell(1, 10), Op::Gt, cell(1, 3),
                                "分职称聘请校外教师人数[{}]应小于本校该职称教师人数的40%[{}]", Decimal::parse("0.4")});

    const SchoolPred teachers = nonzero(cell(1, 3) + cell(1, 10));
    for (int r = 1; r <= 7; ++r)
        s.school.push_back(lookupRow(teachers, "gjj32", twoDigits(r),
                                     {differs(cell(r, 3), place(r, {3}), "gjj32", cols({1, 9}), place(r, {1, 9})),
                                      differs(cell(r, 10), place(r, {10}), "gjj32", col(5), place(r, {5}))}));
    for (int r = 1; r <= 7; ++r)
        s.school.push_back(lookupRow(nonzero(cell(1, 10)), "gjj33", twoDigits(r + 7),
                                     {differs(cell(r, 10), place(r, {10}), "gjj33", col(1), place(r + 7, {1}))}));
    const SchoolPred fullTime = nonzero(cell(1, 3));
    s.school.push_back(lookupRow(fullTime, "gjj36", "01",
                                 {differs(cell(1, 3), place(1, {3}), "gjj36", col(14), place(1, {14})),
                                  {cell(7, 3), Op::Lt, col(3) - col(4), "行列(7,3)<gjj36->行列(1,3)-(1,4)"}}));
    s.school.push_back(
        lookupRow(fullTime, "gjj36", "02", {differs(cell(2, 3), place(2, {3}), "gjj36", col(14), place(2, {14}))}));
    // The supplement row is the school's only row, found by its code alone.
    s.school.push_back(CrossRule{nonzero(cell(1, 7)), "gjj91", {""}, Missing::Line, "在gjj91中编号[01]==>不存在",
                                 {{SlotSum{}, Op::Eq, col(12), "行列(1,7)科研人员有数而gjj91->行列(1,12)科研机构为零，请核实！"}}});
    s.school.push_back(CrossRule{nonzero(cell(1, 1)), "gjj38", {"01"}, Missing::Zero, "",
                                 {{SlotSum{}, Op::Eq, colRange(1, 6), "在gjj38表中数据为空，请核实！"}}});
    return s;
}

}  // namespace

const CheckSpec& gjj31()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
