// What the checks of the fixed-row tables share.
#include "checks/tables.h"

#include "engine/text.h"

namespace qv::checks::tables {

std::vector<FormatRule> fixedRowFormat()
{
    return {
        {[bh = FieldRef("bh")](const Row& r) { return r.blank(bh); },
         [](const Row& r) { return " 编号[" + r.bh() + "]为空 "; }},
        {[name = FieldRef("bhname")](const Row& r) { return r.blank(name); },
         [](const Row& r) { return " 编号[" + r.bh() + "] 编号名称[" + r.text("bhname") + "]为空"; }},
    };
}

CheckSpec fixedRowSpec(std::string table, std::string kinds, int rows, RowNumbers numbers)
{
    CheckSpec s;
    s.table = std::move(table);
    s.kinds = std::move(kinds);
    s.format = fixedRowFormat();
    s.slotOf = fixedRows(rows, numbers);
    s.outOfRange = " 超界";
    return s;
}

std::vector<int> numbers(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i <= to; ++i)
        v.push_back(i);
    return v;
}

std::string twoDigits(int r)
{
    return (r < 10 ? "0" : "") + std::to_string(r);
}

CrossRule lookupRow(SchoolPred when, std::string table, std::string bh, std::vector<CrossCmp> cmps)
{
    std::string missing = "在" + table + "中编号[" + bh + "]==>不存在";
    return CrossRule{std::move(when), std::move(table), {std::move(bh)}, Missing::Line, std::move(missing),
                     std::move(cmps)};
}

CrossCmp differs(SlotSum mine, const std::string& mineAt, const std::string& table, ColSum theirs,
                 const std::string& theirsAt)
{
    return {std::move(mine), Op::Ne, std::move(theirs), "行列(" + mineAt + ")<>" + table + "->行列(" + theirsAt + ")"};
}

std::string place(int r, const std::vector<int>& columns)
{
    std::string s = std::to_string(r) + ",";
    for (int c : columns)
        s += (s.back() == ',' ? "" : "+") + std::to_string(c);
    return s;
}

std::vector<SchoolRule> teacherCount(SchoolPred when, const std::vector<int>& columns)
{
    std::vector<SchoolRule> out;
    for (int r = 1; r <= 2; ++r) {
        SlotSum mine;
        for (int c : columns)
            mine = mine + cell(r, c);
        out.push_back(lookupRow(when, "gjj36", twoDigits(r),
                                {differs(mine, place(r, columns), "gjj36", col(14), place(r, {14}))}));
    }
    return out;
}

}  // namespace qv::checks::tables
