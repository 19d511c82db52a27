// The ownership summaries of the private colleges: land (gjz921) and floor
// area (gjz922) by the ownership group of the row code, and the one-row
// summary gjz92 of the retired table gjj92.
#include "summary/builders.h"

#include <stdexcept>

namespace qv::summary {

namespace {

// The accumulator row of a detail row's group (the first character of its
// code): 1 owned, 2 without certificate, 3 to 6 the groups '4' to '7' of
// property the school uses alone; 0 for a heading or subtotal row ('x00')
// and any other group.
int groupOf(const Rec& r)
{
    if (r.at(2, 2) == "00")
        return 0;
    switch (r.at(1, 1).empty() ? ' ' : r.at(1, 1)[0]) {
    case '1': return 1;
    case '2': return 2;
    case '4': return 3;
    case '5': return 4;
    case '6': return 5;
    case '7': return 6;
    default: return 0;
    }
}

// Cell x1 of both tables is text (certificates and remarks): it stays empty.
Builder byGroup(const Member& m)
{
    const int cols = m.table == "gjz921" ? 2 : 6;
    Builder b = memberBase(m, 7, cols);
    b.sources = {{"gjj" + m.table.substr(3), F::bh}};
    b.accRows = 6;
    Cells cells;
    for (int k = 2; k <= cols; ++k)
        cells.push_back({k, k});
    b.tests.push_back(Take{0, nullptr, groupOf, std::move(cells)});
    b.writes = {{1, 1}, {2, 2}, {3, 6}, {3, 3}, {4, 4}, {5, 5}, {6, 6}};
    return b;
}

// gjz92: the detail rows of gjj92 (code 002 on), their odd cells (areas);
// the even cells (certificate numbers) are text and stay empty.
Builder retired(const Member& m)
{
    Builder b = memberBase(m, 1, 14);
    b.sources = {{"gjj92", F::bh}};
    b.accRows = 1;
    Cells cells;
    for (int k = 1; k <= 13; k += 2)
        cells.push_back({k, k});
    b.tests.push_back(Take{0, [](const Rec& r) { return r.rowNumber() >= 2; }, row(1), std::move(cells)});
    b.writes = oneEach(1);
    return b;
}

Builder make(const Member& m)
{
    if (m.table == "gjz921" || m.table == "gjz922")
        return byGroup(m);
    if (m.table == "gjz92")
        return retired(m);
    throw std::logic_error("没有权属情况的综表 " + m.table);
}

}  // namespace

const Family& ownership()
{
    static const Family f({{"gjz921"}, {"gjz922"}, {"gjz92"}}, make);
    return f;
}

const Builder& landByNumber()
{
    static const Builder b = [] {
        Builder a = ownership()("gengjz921");
        a.program = "gengjz921a";
        a.catalogue = "bhgjj";
        return a;
    }();
    return b;
}

}  // namespace qv::summary
