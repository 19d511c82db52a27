// Check of table 91 (supplementary data): one row '01' per school, 33 cells
// and the school's history; the boarders against table 212.
#include "checks/assets.h"
#include "checks/tables.h"

#include <string>

namespace qv::checks::tables {

namespace {

// Characters of a UTF-8 text (a double-byte character counts as one).
std::size_t characters(const std::string& s)
{
    std::size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// "-> ==><a>栏[<xa>]<op> <b>栏[<xb>]" within the row.
RowRule items(int a, Op op, ColSum b, const std::string& text)
{
    return RowRule{{}, col(a), op, std::move(b), "-> ==>" + text, RowShape::Bare};
}

CheckSpec build()
{
    CheckSpec s = fixedRowSpec("gjj91", "156", 1, RowNumbers::TextRange);
    s.format.clear();
    s.rows = {
        assets::negativeCells(33),
        items(26, Op::Ne, cols({27, 28, 29}), "26栏[{}]<> 27栏+28栏+29栏[{}]"),
        items(24, Op::Gt, col(26), "24栏[{}]> 26栏[{}]"),
        items(31, Op::Gt, col(32), "31栏[{}]> 32栏[{}]"),
        items(24, Op::Lt, col(25), "24栏[{}]< 25栏[{}]"),
        items(26, Op::Lt, col(30), "26栏[{}]< 30栏[{}]"),
    };
    s.afterRange = {RowFn([](const Row& r, Context& ctx) {
        if (r.kind() != '8' && characters(r.memo("x34")) < 22)
            ctx.add(ctx.school(r.code(), "备注字段(学校历史沿革)==> 非正规"));
    })};

    s.school.push_back(CrossRule{nonzero(cell(1, 22)), "gjj212", {"001"}, Missing::Line,
                                 "在GJJ212中编号[001]==>不存在 有普通本专科住宿生，GJJ212表没数",
                                 {{cell(1, 22), Op::Gt, col(6), "行列(1,22)>GJJ212->行列(001,6)"},
                                  {cell(1, 23), Op::Gt, col(3), "行列(1,23)>GJJ212->行列(001,3)"}}});
    return s;
}

}  // namespace

const CheckSpec& gjj91()
{
    static const CheckSpec spec = build();
    return spec;
}

}  // namespace qv::checks::tables
