// What the checks of the fixed-row tables share.
#include "checks/tables.h"

#include "engine/text.h"

namespace qv::checks::tables {

std::vector<FormatRule> fixedRowFormat()
{
    return {
        {[](const Row& r) { return r.blank("bh"); },
         [](const Row& r) { return " 编号[" + r.bh() + "]为空 "; }},
        {[](const Row& r) { return r.blank("bhname"); },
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

}  // namespace qv::checks::tables
