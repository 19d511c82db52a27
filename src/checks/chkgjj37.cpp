// Check of table 37 (supervisors of graduate students by age): rows 01-11,
// ten cells; filled by universities and colleges and by research institutes.
#include "checks/tables.h"

namespace qv::checks::tables {

namespace {

CheckSpec build()
{
    CheckSpec s = fixedRowSpec("gjj37", "18", 11, RowNumbers::TextRange);
    const RowTest filledTotal = both(keyIs("01"), nonzeroAt(1));
    s.rows = {
        RowFn(filledTotal,
              [](const Row& r, Context& ctx) {
                  const std::string bxlx = r.trimmed("bxlx");
                  if (r.kind() == '1' && bxlx != "11" && bxlx != "12")
                      ctx.add(ctx.school(r.code(), "办学类型(" + bxlx + ")非本科层次高校（机构）无研究生层次教育资格，请核实"));
              }),
        RowRule{both(filledTotal, rowKindIn("56")), ColSum{}, Op::Always, ColSum{},
                "->成人高校或民办机构不应填此表，请核实！", RowShape::Bare},
        RowRule{{}, col(1), Op::Ne, colRange(2, 10), "列1[{}]<>列2+3..+9+10[{}]"},
    };

    s.school.push_back(ColumnRules{1, 10,
                                   {{{1}, Op::Lt, {2}, "行1[{}]<行2[{}]"},
                                    {{1}, Op::Ne, {3, 4, 5}, "行1[{}]<>行3+4+5[{}]"},
                                    {{1}, Op::Ne, {6, 8, 10}, "行1[{}]<>行6+8+10[{}]"},
                                    {{2}, Op::Ne, {7, 9, 11}, "行2[{}]<>行7+9+11[{}]"},
                                    {{6}, Op::Lt, {7}, "行6[{}]<行7[{}]"},
                                    {{8}, Op::Lt, {9}, "行8[{}]<行9[{}]"},
                                    {{10}, Op::Lt, {11}, "行10[{}]<行11[{}]"}}});
    return s;
}

}  // namespace

const CheckSpec& gjj37()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
