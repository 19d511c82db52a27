// The staff summaries: gjz611 to gjz614 from the staff of gjj31 and the
// full-time teachers of gjj35, in two passes, by kind, school type, nature
// category and sponsor; gjz62, the other persons of gjj31 by kind.
#include "summary/builders.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace qv::summary {

int fillingKind(char kind)
{
    switch (kind) {
    case '1': return 0;
    case '5': return 1;
    case '6': return 2;
    default: return -1;
    }
}

namespace {

// A pass over one of the two tables: its cells into the columns of the summary.
struct Pass {
    int source;
    Cells cells;
};
const Pass kPasses[] = {
    {0, {{1, 1}, {2, 2}, {4, 9}, {5, 10}, {6, 11}, {7, 12}, {8, 13}, {9, 14}}},  // gjj31: staff
    {1, {{1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 7}, {6, 8}}},                       // gjj35: full-time teachers
};

Pred rowNumberIs(int n)
{
    return [n](const Rec& r) { return r.rowNumber() == n; };
}

// Row 01 of a school of a kind that does not fill the staff tables, with staff.
Warn wrongKind(int source)
{
    return Warn{source,
                [](const Rec& r) { return fillingKind(r.kind()) < 0 && rowIs("01")(r) && !r.x(1).isZero(); },
                [](const Rec& r) { return schoolLine(r, "的数据不该填入此表==>超界"); }};
}

// A breakdown adds the tests of one pass.
using Breakdown = std::function<void(Builder&, const Pass&)>;

// School types: row 01 of a type into its accumulator row, row 02 of every
// listed type into `women`; a type not listed writes its line.
Breakdown byType(std::map<std::string, int> rows, int women)
{
    return [rows = std::move(rows), women](Builder& b, const Pass& p) {
        const auto typeRow = [rows](const Rec& r) {
            const auto it = rows.find(std::string(r.raw(F::bxlx)));
            return it == rows.end() ? 0 : it->second;
        };
        b.tests.push_back(Take{p.source, nullptr,
                               [typeRow, women](const Rec& r) {
                                   const int t = typeRow(r);
                                   if (!t)
                                       return 0;
                                   return r.rowNumber() == 1 ? t : r.rowNumber() == 2 ? women : 0;
                               },
                               p.cells});
        b.tests.push_back(Warn{p.source, [typeRow](const Rec& r) { return typeRow(r) == 0; }, [](const Rec& r) {
                                   return schoolLine(r, "->办学类型码 [" + r.text(F::bxlx) + "]==> 超界，请核实");
                               }});
    };
}

// Nature categories "01" to "12": row 01 of category n into accumulator row first + n - 1.
int natureOf(const Rec& r)
{
    std::string code(r.raw(F::xzlb));
    code.resize(2, ' ');
    const int n = r.value(F::xzlb);
    return code >= "01" && code <= "12" && n >= 1 && n <= 12 ? n : 0;
}

Breakdown byNature(int first)
{
    return [first](Builder& b, const Pass& p) {
        b.tests.push_back(Take{p.source, rowNumberIs(1),
                               [first](const Rec& r) {
                                   const int n = natureOf(r);
                                   return n ? first + n - 1 : 0;
                               },
                               p.cells});
        b.tests.push_back(Warn{p.source, [](const Rec& r) { return natureOf(r) == 0; }, [](const Rec& r) {
                                   return schoolLine(r, "->学校性质类别码 [" + r.text(F::xzlb) + "]==> 超界，请核实");
                               }});
    };
}

// Sponsors: row 01 into accumulator rows first (Harnel), first + 1 (other
// central), first + 2 (local education), first + 3 (local other), first + 4
// (private); a code of no group writes its line.
Breakdown bySponsor(int first)
{
    return [first](Builder& b, const Pass& p) {
        b.tests.push_back(Take{p.source, rowNumberIs(1),
                               [first](const Rec& r) {
                                   switch (r.sponsor()) {
                                   case Sponsor::Harnel: return first;
                                   case Sponsor::OtherCentral: return first + 1;
                                   case Sponsor::LocalEducation: return first + 2;
                                   case Sponsor::LocalOther: return first + 3;
                                   case Sponsor::Private: return first + 4;
                                   case Sponsor::None: return 0;
                                   }
                                   return 0;
                               },
                               p.cells});
        b.tests.push_back(Warn{p.source, [](const Rec& r) { return r.sponsor() == Sponsor::None; },
                               [](const Rec& r) { return schoolLine(r, "的学校举办者码==>超界"); }});
    };
}

// The output rows of the sponsor breakdown from its accumulator rows: central,
// Harnel, other central, local, local education, local other, private.
void sponsorWrites(Builder& b, int first)
{
    const int a = first;
    for (const WriteMap w : {WriteMap{a, a + 1}, WriteMap{a, a}, WriteMap{a + 1, a + 1}, WriteMap{a + 2, a + 3},
                             WriteMap{a + 2, a + 2}, WriteMap{a + 3, a + 3}, WriteMap{a + 4, a + 4}})
        b.writes.push_back(w);
}

// The institution kinds that fill the staff tables: row 01 of kind '1', '5'
// and '6' into accumulator rows 1 to 3, row 02 of them all into row 4.
Breakdown byKind()
{
    return [](Builder& b, const Pass& p) {
        b.tests.push_back(Take{p.source, nullptr,
                               [](const Rec& r) {
                                   const int k = fillingKind(r.kind());
                                   if (k < 0)
                                       return 0;
                                   return r.rowNumber() == 1 ? k + 1 : r.rowNumber() == 2 ? 4 : 0;
                               },
                               p.cells});
        b.tests.push_back(wrongKind(p.source));
    };
}

Builder staff(const Member& m, int rows, int accRows, const std::vector<Breakdown>& breakdowns)
{
    Builder b = memberBase(m, rows, 14);
    b.sources = {{"gjj31", F::bh}, {"gjj35", F::bh}};
    b.accRows = accRows;
    for (const Pass& p : kPasses)
        for (const Breakdown& d : breakdowns)
            d(b, p);
    return b;
}

Builder make(const Member& m)
{
    if (m.table == "gjz611") {
        Builder b = staff(m, 5, 4, {byKind()});
        b.writes = {{1, 3}, {4, 4}, {1, 1}, {2, 2}, {3, 3}};
        return b;
    }
    if (m.table == "gjz612") {
        // 1 women, 2 types 11 and 12, 3 type 22, 4 type 13, 5 type 14, 6 type
        // 21, 7 to 18 the nature categories, 19 to 23 the sponsors.
        Builder b = staff(m, 26, 23,
                          {byType({{"11", 2}, {"12", 2}, {"22", 3}, {"13", 4}, {"14", 5}, {"21", 6}}, 1), byNature(7),
                           bySponsor(19)});
        b.writes = {{2, 6}, {1, 1}, {2, 3}, {3, 3}, {4, 5}, {5, 5}, {6, 6}};
        for (int n = 7; n <= 18; ++n)
            b.writes.push_back({n, n});
        sponsorWrites(b, 19);
        return b;
    }
    if (m.table == "gjz613") {
        // 1 women, 2 to 8 the types 41 to 46 and 49, 9 to 13 the sponsors.
        Builder b = staff(m, 16, 13,
                          {byType({{"41", 2}, {"42", 3}, {"43", 4}, {"44", 5}, {"45", 6}, {"46", 7}, {"49", 8}}, 1),
                           bySponsor(9)});
        b.writes = {{2, 8}, {1, 1}};
        for (int n = 2; n <= 8; ++n)
            b.writes.push_back({n, n});
        sponsorWrites(b, 9);
        return b;
    }
    if (m.table == "gjz614") {
        Builder b = staff(m, 2, 2, {byType({{"51", 1}}, 2)});
        b.writes = oneEach(2);
        return b;
    }
    throw std::logic_error("没有教职工综表 " + m.table);
}

// gjz62: rows 01 to 07 of gjj31, the other persons (x10 to x13) of each
// filling kind in a block of four columns.
Builder otherPersons(const Member& m)
{
    Builder b = memberBase(m, 7, 12);
    b.sources = {{"gjj31", F::bh}};
    b.accRows = 7;
    const RowOf row = [](const Rec& r) {
        const int n = r.rowNumber();
        return n >= 1 && n <= 7 ? n : 0;
    };
    for (char kind : {'1', '5', '6'}) {
        const int block = 4 * fillingKind(kind);
        b.tests.push_back(Take{0, [kind](const Rec& r) { return r.kind() == kind; }, row,
                               {{10, block + 1}, {11, block + 2}, {12, block + 3}, {13, block + 4}}});
    }
    b.tests.push_back(wrongKind(0));
    b.writes = oneEach(7);
    return b;
}

}  // namespace

const Family& staffSummaries()
{
    static const Family f({{"gjz611", 0}, {"gjz612", '1'}, {"gjz613", '5'}, {"gjz614", '6'}}, make);
    return f;
}

const Family& otherStaff()
{
    static const Family f({{"gjz62", 0}}, otherPersons);
    return f;
}

}  // namespace qv::summary
