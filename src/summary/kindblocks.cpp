// Summaries that give chosen rows of a base table over the kinds that fill
// it, then the same rows for each kind apart ('1', '5', '6'): the teacher
// changes gjz67, the other situations of the staff gjz68, the assets gjz711
// and gjz712 (the owned row 01 and the row 03 used alone).
#include "summary/builders.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace qv::summary {

namespace {

struct Spec {
    const char* table;
    const char* base;
    std::vector<int> baseRows;  // the m rows taken, in their order
    int cols;                   // K, each cell from the base cell of its number
};

const Spec kSpecs[] = {
    {"gjz67", "gjj36", {1, 2}, 14},
    {"gjz68", "gjj38", {1, 2, 3, 4}, 6},
    {"gjz711", "gjj411", {1, 3}, 12},
    {"gjz712", "gjj412", {1, 3}, 14},
};

// Accumulator rows in three blocks of m, one per kind; output rows 1 to m
// each row over the three blocks (step m), then the blocks as they are.
Builder make(const Member& member)
{
    const auto it = std::find_if(std::begin(kSpecs), std::end(kSpecs), [&](const Spec& s) { return s.table == member.table; });
    if (it == std::end(kSpecs))
        throw std::logic_error("没有分类型汇总的综表 " + member.table);
    const Spec& s = *it;
    const int m = static_cast<int>(s.baseRows.size());
    Builder b = memberBase(member, 4 * m, s.cols);
    b.sources = {{s.base, F::bh}};
    b.accRows = 3 * m;
    Cells cells;
    for (int k = 1; k <= s.cols; ++k)
        cells.push_back({k, k});
    b.tests.push_back(Take{0, nullptr,
                           [rows = s.baseRows, m](const Rec& r) {
                               const int kind = fillingKind(r.kind());
                               const auto at = std::find(rows.begin(), rows.end(), r.rowNumber());
                               if (kind < 0 || at == rows.end())
                                   return 0;
                               return kind * m + static_cast<int>(at - rows.begin()) + 1;
                           },
                           std::move(cells)});
    for (int j = 1; j <= m; ++j)
        b.writes.push_back({j, 2 * m + j, m});
    for (int t = 1; t <= 3 * m; ++t)
        b.writes.push_back({t, t});
    return b;
}

std::vector<Member> members()
{
    std::vector<Member> out;
    for (const Spec& s : kSpecs)
        out.push_back({s.table});
    return out;
}

}  // namespace

const Family& kindBlocks()
{
    static const Family f(members(), make);
    return f;
}

}  // namespace qv::summary
