// gjz511 and gjz512: the in-service students of gjj25 working for a
// doctoral or master's degree, by discipline (the professional degrees in
// one row) and by professional-degree category, doctoral and master's side
// by side.
#include "summary/builders.h"

#include <stdexcept>

namespace qv::summary {

namespace {

// Degrees (x1), entrants (x2) and students (x3), each into the total column
// of its block of three and the column of the side (1 doctoral, 2 master's).
Cells side(int offset)
{
    Cells c;
    for (int cell = 1; cell <= 3; ++cell) {
        const int block = 3 * cell - 2;
        c.push_back({cell, block});
        c.push_back({cell, block + offset});
    }
    return c;
}

// The categories of one side: its women's summary rows, its academic and
// professional majors.
struct Side {
    int offset;
    std::vector<std::string> women, academic, professional;
};

bool inRange(int v, int from, int to) { return v >= from && v <= to; }

Warn outOfRange(Pred when)
{
    return Warn{0, std::move(when), [](const Rec& r) { return schoolLine(r, "->专业(" + r.text(F::zydm) + ")==> 超界"); }};
}

// gjz511: accumulator rows 1 to 12 the disciplines, 13 the professional
// degrees, 14 the women.
Builder byDiscipline(const Member& m)
{
    Builder b = memberBase(m, 15, 9);
    b.sources = {{"gjj25", F::zydm}};
    b.accRows = 14;
    for (const Side& s : {Side{1, {"511", "541"}, {"512"}, {"542"}}, Side{2, {"521", "551"}, {"522"}, {"552"}}}) {
        const Cells cells = side(s.offset);
        b.tests.push_back(Take{0, summaryIn(s.women), row(14), cells});
        b.tests.push_back(Take{0, majorIn(s.academic),
                               [](const Rec& r) { return inRange(r.number(4, 2), 1, 12) ? r.number(4, 2) : 0; }, cells});
        b.tests.push_back(Take{0, majorIn(s.professional),
                               [](const Rec& r) { return inRange(r.number(4, 2), 41, 59) ? 13 : 0; }, cells});
    }
    const Pred academic = majorIn({"512", "522"});
    const Pred professional = majorIn({"542", "552"});
    b.tests.push_back(outOfRange([academic, professional](const Rec& r) {
        const int n = r.number(4, 2);
        return (academic(r) && !inRange(n, 1, 12)) || (professional(r) && !inRange(n, 41, 59));
    }));
    b.writes = {{1, 13}, {14, 14}};
    for (int d = 1; d <= 12; ++d)
        b.writes.push_back({d, d});
    b.writes.push_back({13, 13});
    return b;
}

// gjz512: accumulator rows 1 to 19 the categories 41 to 59, 20 the women.
Builder byCategory(const Member& m)
{
    Builder b = memberBase(m, 21, 9);
    b.sources = {{"gjj25", F::zydm}};
    b.accRows = 20;
    for (const Side& s : {Side{1, {"541"}, {}, {"542"}}, Side{2, {"551"}, {}, {"552"}}}) {
        const Cells cells = side(s.offset);
        b.tests.push_back(Take{0, summaryIn(s.women), row(20), cells});
        b.tests.push_back(Take{0, majorIn(s.professional),
                               [](const Rec& r) { return inRange(r.number(4, 2), 41, 59) ? r.number(4, 2) - 40 : 0; },
                               cells});
    }
    const Pred professional = majorIn({"542", "552"});
    b.tests.push_back(
        outOfRange([professional](const Rec& r) { return professional(r) && !inRange(r.number(4, 2), 41, 59); }));
    b.writes = {{1, 19}, {20, 20}};
    for (int c = 1; c <= 19; ++c)
        b.writes.push_back({c, c});
    return b;
}

Builder make(const Member& m)
{
    if (m.table == "gjz511")
        return byDiscipline(m);
    if (m.table == "gjz512")
        return byCategory(m);
    throw std::logic_error("没有在职攻读学位的综表 " + m.table);
}

}  // namespace

const Family& inServiceDegrees()
{
    static const Family f({{"gjz511"}, {"gjz512"}}, make);
    return f;
}

}  // namespace qv::summary
