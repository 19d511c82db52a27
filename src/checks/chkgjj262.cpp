// Check of table 262 (ages of the diploma-exam, television-university and
// self-study students): rows 01-06, sixteen cells; only the self-study rows
// 05 and 06 may hold figures.
#include "checks/studentchecks.h"
#include "checks/tables.h"

#include <string>

namespace qv::checks::tables {

namespace {

CheckSpec build()
{
    CheckSpec s = fixedRowSpec("gjj262", "156", 6, RowNumbers::TextRange);
    s.header.tails[0] = "请对码进行置换";
    s.rows = {
        RowRule{{}, col(1), Op::Ne, colRange(2, 16), "列1[{}]<>列2+3+..+16[{}]"},
        RowFn([](const Row& r, Context& ctx) {
            const std::string bh = r.bh();
            if ((bh == "03" || bh == "04") && !r.x(1).isZero() && !televisionUniversity(r))
                ctx.add(ctx.school(r.code(), "非广播电视大学无培养此类学生资格，请核实"));
        }),
    };

    s.school.push_back(KindRule{cell(1, 1) + cell(3, 1) + cell(5, 1), "156", "科研机构不应填报此表"});
    s.school.push_back(ColumnRules{1, 16,
                                   {{{1}, Op::Ne, {}, "行1[{}]应为零，学历文凭考试不应填报数据"},
                                    {{2}, Op::Ne, {}, "行2[{}]应为零，学历文凭考试不应填报数据"},
                                    {{3}, Op::Ne, {}, "行3[{}]应为零，电大注册视听生不应填报数据"},
                                    {{4}, Op::Ne, {}, "行4[{}]应为零，电大注册视听生不应填报数据"},
                                    {{5}, Op::Lt, {6}, "行5[{}]<行6[{}]"}}});

    // Each row's total against the students in school of gjj261: odd rows
    // against its row 01, even rows (the women) against its row 02.
    for (int r = 1; r <= 6; ++r) {
        const std::string bh = r % 2 ? "01" : "02";
        const std::string column = std::to_string(7 + (r - 1) / 2);
        s.school.push_back(CrossRule{nonzero(cell(r, 1)), "gjj261", {bh}, Missing::Line, "在GJJ261中编号[" + bh + "]==>不存在",
                               {{cell(r, 1), Op::Ne, col(7 + (r - 1) / 2),
                                 "行列" + at(r, 1) + "<>GJJ261->行列(" + bh + "," + column + ")"}}});
    }
    return s;
}

}  // namespace

const CheckSpec& gjj262()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
