// The students of the college per-major tables by form and discipline:
// gjz311 to gjz313 (gjj212 by its mapped code), gjz315 (the junior-college
// disciplines of gjj212), gjz321 to gjz323 (gjj213) and gjz331 (gjj214).
#include "summary/builders.h"

#include "engine/text.h"

#include <algorithm>

namespace qv::summary {

SideOf sides(std::vector<std::string> undergraduate, std::vector<std::string> junior)
{
    std::vector<std::string> both = undergraduate;
    both.insert(both.end(), junior.begin(), junior.end());
    return {CodeSet(undergraduate), CodeSet(junior), std::move(both)};
}

Side SideOf::operator()(const Rec& r) const
{
    if (!r.major())
        return Side::None;
    const std::uint64_t c = r.categoryKey();
    if (undergraduate.containsKey(c))
        return Side::Undergraduate;
    if (junior.containsKey(c))
        return Side::Junior;
    return Side::None;
}

const SideOf& regularSides()
{
    static const SideOf s = sides({"212", "213", "214"}, {"222", "223", "224"});
    return s;
}

const SideOf& adultSides()
{
    static const SideOf s = sides({"322", "323", "352", "353", "382", "383"}, {"332", "333", "362", "363", "392", "393"});
    return s;
}

void takeBySide(Builder& b, int source, const SideOf& side, const Pred& when, const RowOf& row,
                const Cells& undergraduate, const Cells& junior)
{
    // choice 1 the undergraduate cells, 2 the junior-college ones
    static_assert(static_cast<int>(Side::Undergraduate) == 1 && static_cast<int>(Side::Junior) == 2);
    // a side holds only for the majors of its categories
    b.tests.push_back(Take{source, when ? both(majorIn(side.categories), when) : majorIn(side.categories), row, {},
                           [side](const Rec& r) { return static_cast<int>(side(r)); }, {undergraduate, junior}});
}

std::string sponsorLine(const Rec& r)
{
    return schoolLine(r, "的学校举办者码==>超界");
}

namespace {

bool inRange(int v, int from, int to) { return v >= from && v <= to; }

// The discipline '01' to '11' of a major's code; 0 otherwise.
int discipline(const Rec& r)
{
    const int d = r.digits(4, 2);
    return inRange(d, 1, 11) ? d : 0;
}

const Pred kOutOfRange = [](const Rec& r) { return r.major() && discipline(r) == 0; };

Pred classIs(std::string code)
{
    return [code = std::move(code)](const Rec& r) { return engine::sameBytes(r.at(4, 4), code); };
}

const Pred kMarked = [](const Rec& r) { return r.at(10, 1) == "1"; };

// The undergraduate and the junior-college cells of the measures `from`:
// blocks of three (both, undergraduate, junior college) from `first`.
struct SideCells {
    Cells undergraduate, junior;
};
SideCells sideCells(std::initializer_list<int> from, int first = 1)
{
    return {blocks(from, first, 3, 1), blocks(from, first, 3, 2)};
}

// Accumulator rows of a run of accumulator rows one each.
void each(std::vector<WriteMap>& w, int first, int last)
{
    for (int a = first; a <= last; ++a)
        w.push_back({a, a, 1});
}

// ---- gjz311 to gjz313 ----

// The line of a major of gjj212 whose mapped discipline is out of range,
// worded by the first two characters of its own code.
std::string mappedLine(const Rec& r)
{
    const std::string zydm = asText(r.raw(F::zydm));
    const std::size_t b = zydm.find_first_not_of(' ');
    const bool undergraduate = b != std::string::npos && zydm.compare(b, 2, "21") == 0;
    if (undergraduate)
        return schoolLine(r, "->专业代码(" + r.text(F::zydmdz) + ")==> 超界，请核实");
    return schoolLine(r, "->专业代码(" + zydm + ")的对照专业代码(" + r.text(F::zydmdz) + ")==> 超界，请核实");
}

Builder regular(const Member& m)
{
    const bool bySponsor = m.table == "gjz313";
    const int s = bySponsor ? 5 : 0;  // the sponsor groups' accumulator rows 18 to 22
    Builder b = memberBase(m, bySponsor ? 29 : 22, 12);
    if (!bySponsor)  // gjz311 and gjz312
        b.classification = "gjz311";
    b.sources = {{"gjj212", F::zydmdz}};
    b.accRows = 21 + s;
    const SideOf& side = regularSides();
    const SideCells c = sideCells({1, 3, 6, 12});
    const auto take = [&](const Pred& when, const RowOf& row) { takeBySide(b, 0, side, when, row, c.undergraduate, c.junior); };

    std::vector<std::uint64_t> forms;
    for (const char* form : {"212", "213", "214", "222", "223", "224"})
        forms.push_back(CodeSet::key(form));
    take(nullptr, [forms](const Rec& r) {
        return static_cast<int>(std::find(forms.begin(), forms.end(), r.categoryKey()) - forms.begin()) + 1;
    });
    take(nullptr, [](const Rec& r) { return discipline(r) ? 6 + discipline(r) : 0; });
    b.tests.push_back(Warn{0, kOutOfRange, mappedLine});
    if (bySponsor) {
        take(nullptr, [](const Rec& r) {
            const int g = band(r.sponsor());
            return g ? 17 + g : 0;
        });
        b.tests.push_back(Warn{0, [](const Rec& r) { return band(r.sponsor()) == 0; }, sponsorLine});
    }
    const int marked = 18 + s, women = 19 + s, c0502 = 20 + s, c0504 = 21 + s;
    take(kMarked, row(marked));
    b.tests.push_back(Take{0, summaryIn({"211"}), row(women), c.undergraduate});
    b.tests.push_back(Take{0, summaryIn({"221"}), row(women), c.junior});
    take(classIs("0502"), row(c0502));
    take(classIs("0504"), row(c0504));

    b.writes = {{1, 6, 1}, {women, women, 1}};
    each(b.writes, 1, 11);
    b.writes.push_back({c0502, c0502, 1});
    b.writes.push_back({c0504, c0504, 1});
    each(b.writes, 12, 17);
    if (bySponsor)
        for (const WriteMap w : {WriteMap{18, 19, 1}, WriteMap{18, 18, 1}, WriteMap{19, 19, 1}, WriteMap{20, 21, 1},
                                 WriteMap{20, 20, 1}, WriteMap{21, 21, 1}, WriteMap{22, 22, 1}})
            b.writes.push_back(w);
    b.writes.push_back({marked, marked, 1});
    return b;
}

// ---- gjz315 ----

Builder junior(const Member& m)
{
    Builder b = memberBase(m, 21, 12);
    b.sources = {{"gjj212", F::zydm}};
    b.accRows = 20;
    // Graduates, entrants, in school, expected graduates: both kinds in
    // columns 1 to 4, regular institutions in 5 to 8, adult ones in 9 to 12.
    int block = 1;
    for (const char kind : {'1', '5'}) {
        Cells cells;
        int k = 1;
        for (const int from : {1, 3, 6, 12}) {
            cells.push_back({from, k});
            cells.push_back({from, k + 4 * block});
            ++k;
        }
        ++block;
        const Pred ofKind = [kind](const Rec& r) { return r.kind() == kind; };
        b.tests.push_back(Take{0, both(ofKind, majorIn({"222", "223", "224"})),
                               [](const Rec& r) {
                                   const int d = r.digits(4, 2);
                                   return inRange(d, 51, 69) ? d - 50 : 0;
                               },
                               cells});
        b.tests.push_back(Take{0, both(ofKind, summaryIn({"221"})), row(20), cells});
    }
    b.writes = {{1, 19, 1}, {20, 20, 1}};
    each(b.writes, 1, 19);
    return b;
}

// ---- gjz321 to gjz323 ----

// The line of a major of gjj213 or gjj214 whose discipline is out of range.
std::string keyedLine(const Rec& r)
{
    return schoolLine(r, "->专业代码(" + r.text(F::zydm) + ")==> 超界，请核实");
}

// The form-and-kind row of a major category: correspondence 1 to 3,
// spare-time 4 to 6, full-time 7 to 9; in each the first kind of both
// sides, the second kind of the undergraduate, of the junior-college side.
int formRow(const Rec& r)
{
    const int group = r.number(2, 1);
    const int form = (group - 1) / 3;
    if (r.at(3, 1) == "2")
        return 3 * form + 1;
    return 3 * form + (group % 3 == 2 ? 2 : 3);
}

Builder adult(const Member& m)
{
    const bool privateColleges = m.table == "gjz322";
    Builder b = memberBase(m, privateColleges ? 29 : 28, 12);
    if (!privateColleges)  // gjz321 and gjz323
        b.classification = "gjz321";
    b.sources = {{"gjj213", F::zydm, "gxzydm"}};
    b.accRows = privateColleges ? 25 : 24;
    const SideOf& side = adultSides();
    const SideCells c = sideCells({1, 3, 5, 12});
    const auto take = [&](const Pred& when, const RowOf& row) { takeBySide(b, 0, side, when, row, c.undergraduate, c.junior); };

    take(nullptr, formRow);
    take(nullptr, [](const Rec& r) { return discipline(r) ? 9 + discipline(r) : 0; });
    b.tests.push_back(Warn{0, kOutOfRange, keyedLine});
    take(kMarked, row(24));
    b.tests.push_back(Take{0, summaryIn({"321", "351", "381"}), row(21), c.undergraduate});
    b.tests.push_back(Take{0, summaryIn({"331", "361", "391"}), row(21), c.junior});
    take(classIs("0502"), row(22));
    take(classIs("0504"), row(23));
    if (privateColleges)
        take([](const Rec& r) { return engine::trim(r.raw(F::bxlx)) == "22" && engine::trim(r.raw(F::xxjbz)) == "999"; },
             row(25));

    b.writes = {{1, 9, 1}, {21, 21, 1}};
    for (const int form : {1, 4, 7}) {
        b.writes.push_back({form, form + 2, 1});
        each(b.writes, form, form + 2);
    }
    each(b.writes, 10, 14);
    b.writes.push_back({22, 22, 1});
    b.writes.push_back({23, 23, 1});
    each(b.writes, 15, 20);
    b.writes.push_back({24, 24, 1});
    if (privateColleges)
        b.writes.push_back({25, 25, 1});
    return b;
}

// ---- gjz331 ----

// The categories of gjj214 a network summary counts: the majors and the
// women of the undergraduate and of the junior-college side.
struct NetworkCodes {
    std::vector<std::string> undergraduate, junior;
    std::string undergraduateWomen, juniorWomen;
};

Builder network(const Member& m, const NetworkCodes& codes)
{
    Builder b = memberBase(m, 15, 9);
    b.sources = {{"gjj214", F::zydm, "gxzydm"}};
    b.accRows = 14;
    const SideOf side = sides(codes.undergraduate, codes.junior);
    const SideCells c = sideCells({1, 3, 6});
    const auto take = [&](const Pred& when, const RowOf& row) { takeBySide(b, 0, side, when, row, c.undergraduate, c.junior); };

    take(nullptr, discipline);
    b.tests.push_back(Warn{0, kOutOfRange, keyedLine});
    take(kMarked, row(12));
    b.tests.push_back(Take{0, summaryIn({codes.undergraduateWomen}), row(13), c.undergraduate});
    b.tests.push_back(Take{0, summaryIn({codes.juniorWomen}), row(13), c.junior});
    take(classIs("0502"), row(14));

    b.writes = {{1, 11, 1}, {13, 13, 1}};
    each(b.writes, 1, 5);
    b.writes.push_back({14, 14, 1});
    each(b.writes, 6, 11);
    b.writes.push_back({12, 12, 1});
    return b;
}

}  // namespace

const Family& regularByDiscipline()
{
    static const Family f({{"gjz311", 0}, {"gjz312", '1'}, {"gjz313", '5'}}, regular);
    return f;
}

const Family& juniorByDiscipline()
{
    static const Family f({{"gjz315", 0}}, junior);
    return f;
}

const Family& adultByDiscipline()
{
    static const Family f({{"gjz321", 0}, {"gjz322", '1'}, {"gjz323", '5'}}, adult);
    return f;
}

const Family& networkByDiscipline()
{
    static const Family f({{"gjz331", 0}},
                          [](const Member& m) { return network(m, {{"452", "453"}, {"462"}, "451", "461"}); });
    return f;
}

const Builder& networkOfGroups2And3()
{
    static const Builder b = [] {
        Builder a = network({"gjz331"}, {{"422", "423"}, {"432"}, "421", "431"});
        a.program.clear();  // no builder of its own
        return a;
    }();
    return b;
}

}  // namespace qv::summary
