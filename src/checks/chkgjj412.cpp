// Check of table 412 (fixed assets and equipment): rows 01-04, fourteen
// cells; against the student totals of 212 and 213 and the key rows of 411
// and 42.
#include "checks/assets.h"
#include "checks/tables.h"

namespace qv::checks::tables {

namespace {

using namespace assets;

CheckSpec build()
{
    CheckSpec s = fixedRowSpec("gjj412", "156", 4, RowNumbers::TextRange);
    s.rows = {negativeCells(14)};
    for (RowRuleV& r : ceilings(fixedAssetCeilings()))
        s.rows.push_back(std::move(r));
    s.rows.push_back(below(1, 4));
    s.rows.push_back(below(4, 5));
    s.rows.push_back(RowRule{{}, col(6), Op::Lt, cols({7, 8}), "列6[{}]< 列7+8[{}]"});
    s.rows.push_back(equipmentShare(1, 2));
    s.rows.push_back(below(2, 3));

    s.school.push_back(KindRule{cell(1, 1) + cell(2, 1), "156", "科研机构不应填报此表"});
    std::vector<int> sums = numbers(1, 8);
    for (int c = 10; c <= 14; ++c)
        sums.push_back(c);
    s.school.push_back(notOwned(sums));
    for (int c = 4; c <= 14; ++c)
        s.school.push_back(c == 9 ? emptyBelow(c, {3, 4}) : emptyBelow(c, {2, 3, 4}));
    for (SchoolRule& r : studentsWithout(all(all(zero(cell(1, 1)), zero(cell(3, 1))), kindIn("15")),
                                         "学校产权固定资产总值为零"))
        s.school.push_back(std::move(r));
    const SchoolPred allEquipment = [](const School& sc) {
        const Decimal total = sc.figures.at(1, 1);
        return !total.isZero() && total == sc.figures.at(1, 2);
    };
    s.school.push_back(lookupRow(allEquipment, "gjj411", "01",
                                 {{SlotSum{}, Op::Ne, col(4), "学校产权固定资产总值=教仪设备,但有学校产权图书，请核实！"}}));
    s.school.push_back(lookupRow(allEquipment, "gjj42", "01",
                                 {{SlotSum{}, Op::Ne, col(1), "学校产权固定资产总值=教仪设备,但有学校产权校舍，请核实！"}}));
    return s;
}

}  // namespace

const CheckSpec& gjj412()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
