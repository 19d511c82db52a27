// Check of table 38 (other facts on the staff): rows 01-04, six cells; each
// group bounded by the staff and teacher counts of table 31.
#include "checks/studentchecks.h"
#include "checks/tables.h"

#include <string>

namespace qv::checks::tables {

namespace {

std::string cellAt(int r, int c)
{
    return "行列" + at(r, c);
}

CrossCmp over(SlotSum mine, std::string text, int column, const char* share = "1")
{
    return {std::move(mine), Op::Gt, col(column), std::move(text), {}, 1, Decimal::parse(share)};
}

// Row 01 of gjj31 bounds rows 01 and 03; the 22 tests in their order.
std::vector<CrossCmp> allStaff()
{
    const std::string e = ">gjj31->行列(1,1)", f = ">gjj31->行列(1,3)";
    std::vector<CrossCmp> v = {
        over(cell(1, 1), cellAt(1, 1) + " " + e, 1),
        over(cell(1, 2), cellAt(1, 2) + " " + e, 1),
        over(cell(1, 1) + cell(1, 2), cellAt(1, 1) + "+" + at(1, 2) + e, 1),
        over(cell(3, 1) + cell(3, 2) + cell(3, 3), cellAt(3, 1) + "+" + at(3, 2) + "+" + at(3, 3) + f, 3),
        over(cell(3, 3), "民主党派教师数大于gjj31->教师数的10%", 3, "0.1"),
        over(cell(3, 4), "华侨人数大于gjj31->教师数的5%", 3, "0.05"),
        over(cell(1, 1) + cell(1, 2) + cell(1, 3), cellAt(1, 1) + "+" + at(1, 2) + "+" + at(1, 3) + e, 1),
        over(cell(1, 3), "民主党派人数大于gjj31->教职工数的10%", 1, "0.1"),
        over(cell(1, 4), "华侨人数大于gjj31->教职工数的1%", 1, "0.01"),
        {rowOf(1, 1, 6), Op::NonzeroZero, col(1), "在gjj31中无教职工数据，请核实"},
    };
    for (int c = 3; c <= 6; ++c)
        v.push_back(over(cell(1, c), cellAt(1, c) + " " + e, 1));
    v.push_back(over(cell(3, 1), cellAt(3, 1) + " " + f, 3));
    v.push_back(over(cell(3, 2), cellAt(3, 2) + " " + f, 3));
    v.push_back(over(cell(3, 1) + cell(3, 2), cellAt(3, 1) + "+" + at(3, 2) + f, 3));
    v.push_back({rowOf(3, 1, 6), Op::NonzeroZero, col(3), "在gjj31中无专任教师数据，请核实"});
    for (int c = 3; c <= 6; ++c)
        v.push_back(over(cell(3, c), cellAt(3, c) + " " + f, 3));
    return v;
}

// Row 02 of gjj31 bounds the women's rows 02 and 04; the 20 tests in their order.
std::vector<CrossCmp> women()
{
    const std::string e = ">gjj31->行列(2,1)", f = ">gjj31->行列(2,3)";
    std::vector<CrossCmp> v;
    for (int c = 1; c <= 6; ++c)
        v.push_back(over(cell(2, c), cellAt(2, c) + " " + e, 1));
    v.push_back(over(cell(4, 1) + cell(4, 2) + cell(4, 3), cellAt(4, 1) + "+" + at(4, 2) + "+" + at(4, 3) + f, 3));
    v.push_back(over(cell(4, 3), "民主党派教师数（女）大于gjj31->教师（女）数的10%", 3, "0.1"));
    v.push_back(over(cell(4, 4), "华侨人数（女）大于gjj31->教师数（女）的5%", 3, "0.05"));
    v.push_back(over(cell(2, 1) + cell(2, 2) + cell(2, 3), cellAt(2, 1) + "+" + at(2, 2) + "+" + at(2, 3) + e, 1));
    v.push_back(over(cell(2, 3), "民主党派人数（女）大于gjj31->教职工数（女）的10%", 1, "0.1"));
    v.push_back(over(cell(2, 4), "华侨人数（女）大于gjj31->教职工数（女）的1%", 1, "0.01"));
    v.push_back({rowOf(2, 1, 6), Op::NonzeroZero, col(1), "在gjj31中无女教职工数据，请核实"});
    v.push_back({rowOf(4, 1, 6), Op::NonzeroZero, col(3), "在gjj31中无女专任教师数据，请核实"});
    for (int c = 1; c <= 6; ++c)
        v.push_back(over(cell(4, c), cellAt(4, c) + " " + f, 3));
    return v;
}

CheckSpec build()
{
    CheckSpec s = fixedRowSpec("gjj38", "156", 4, RowNumbers::TextRange);

    s.school.push_back(KindRule{rowOf(1, 1, 6) + rowOf(3, 1, 6), "156", "科研机构不应填报此表"});
    s.school.push_back(ColumnRules{1, 6,
                                   {{{1}, Op::Lt, {2}, "行1[{}]<行2[{}]"},
                                    {{3}, Op::Lt, {4}, "行3[{}]<行4[{}]"},
                                    {{1}, Op::Lt, {3}, "行1[{}]<行3[{}]"},
                                    {{2}, Op::Lt, {4}, "行2[{}]<行4[{}]"}}});

    // Entered when gjj31's staff count (zero without its row 01) or the
    // school's row 01 is not zero.
    const CrossRule staff = lookupRow({}, "gjj31", "01", allStaff());
    const CrossRule staffWomen = lookupRow({}, "gjj31", "02", women());
    s.school.push_back(SchoolFn([staff, staffWomen](School& school, Context& ctx) {
        Source* t31 = ctx.source("gjj31");
        if (!t31)
            return;
        const std::optional<std::size_t> row01 = t31->seek(school.code + "01");
        const Decimal e = row01 ? t31->x(*row01, 1) : Decimal();
        if (e.isZero() && rowOf(1, 1, 6).of(school.figures).isZero())
            return;
        ctx.cross(staff, school);
        ctx.cross(staffWomen, school);
    }));
    return s;
}

}  // namespace

const CheckSpec& gjj38()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
