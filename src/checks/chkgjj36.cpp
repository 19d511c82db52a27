// Check of table 36 (changes in full-time teachers): rows 01-02, fourteen
// cells; its count at the start of this school year against tables 31 to 35.
#include "checks/tables.h"

#include <string>

namespace qv::checks::tables {

namespace {

CheckSpec build()
{
    CheckSpec s = fixedRowSpec("gjj36", "156", 2, RowNumbers::TextRange);
    s.header.tails[0] = "请对码进行置换";
    s.rows = {
        RowRule{{}, cols({1, 2}) - col(10), Op::Ne, col(14), "列1+2-10[{}]<>列14[{}]"},
        RowRule{{}, col(2), Op::Ne, cols({3, 6, 8}), "列2[{}]<>列3+6+8[{}]"},
        RowRule{{}, col(3), Op::Lt, col(4), "列3[{}]< 列4[{}]"},
        RowRule{{}, col(4), Op::Lt, col(5), "列4[{}]< 列5[{}]"},
        RowRule{{}, col(6), Op::Lt, col(7), "列6[{}]< 列7[{}]"},
        RowRule{{}, col(8), Op::Lt, col(9), "列8[{}]< 列9[{}]"},
        RowRule{{}, col(10), Op::Ne, cols({11, 12, 13}), "列10[{}]<>列11+12+13[{}]"},
    };

    s.school.push_back(KindRule{cell(1, 14), "156", "科研机构不应填报此表"});
    s.school.push_back(ColumnRules{1, 14, {{{1}, Op::Lt, {2}, "行1[{}]<行2[{}]"}}});

    // The count at the start of this school year, rows 01 and 02, against
    // the teachers of each other table.
    const SchoolPred teachers = nonzero(cell(1, 14));
    const struct {
        const char* table;
        ColSum theirs;
        std::vector<int> columns;
    } others[] = {
        {"gjj31", col(3), {3}},      {"gjj32", cols({1, 9}), {1, 9}}, {"gjj33", col(1), {1}},
        {"gjj34", col(1), {1}},      {"gjj35", col(1), {1}},
    };
    for (const auto& o : others)
        for (int r = 1; r <= 2; ++r) {
            std::vector<CrossCmp> cmps = {differs(cell(r, 14), place(r, {14}), o.table, o.theirs, place(r, o.columns))};
            if (r == 1 && std::string(o.table) == "gjj33")
                cmps.push_back({cell(1, 4), Op::Gt, cols({2, 5}), "当年录用研究生人数大于gjj33->专任教师中研究生学历总数"});
            s.school.push_back(lookupRow(teachers, o.table, twoDigits(r), std::move(cmps)));
        }
    return s;
}

}  // namespace

const CheckSpec& gjj36()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
