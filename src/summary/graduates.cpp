// The graduate students of gjj211: by discipline (gjz221 to gjz223) and by
// sponsor and plan (gjz211 to gjz213, with the institution counts of the
// institution list).
#include "summary/builders.h"

namespace qv::summary {

namespace {

// The three levels of study and their categories of gjj211: academic
// majors, professional-degree majors, the women's summary rows.
struct Level {
    std::vector<std::string> academic, professional, women;
};
const Level kDoctoral{{"112", "113", "114"}, {"142", "143", "144"}, {"111", "141"}};
const Level kMaster{{"122", "123", "124"}, {"152", "153", "154"}, {"121", "151"}};
const Level kClass{{"132", "133", "134"}, {}, {"131"}};
const Level* const kLevels[] = {&kDoctoral, &kMaster, &kClass};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Graduates (x1), entrants (x3), in school (x5) and expected graduates (x9)
// each into the total column of its block and the column of the level
// (offset 1 doctoral, 2 master's, 3 graduate class); blocks of four from `first`.
Cells measures(int first, int level)
{
    return blocks({1, 3, 5, 9}, first, 4, level);
}

// ---- by discipline ----

bool inRange(int v, int from, int to) { return v >= from && v <= to; }

// The line of a major whose discipline or category is out of range.
std::string majorLine(const Rec& r)
{
    return schoolLine(r, "->专业(" + r.text(F::zydm) + ")==> 超界");
}

Builder byDiscipline(const Member& m)
{
    Builder b = memberBase(m, 15, 16);
    b.accRows = 14;
    b.classification = "gjz221";  // the same for every kind
    b.sources = {{"gjj211", F::zydm}};
    int level = 1;
    for (const Level* l : kLevels) {
        const Cells cells = measures(1, level++);
        b.tests.push_back(Take{0, summaryIn(l->women), row(14), cells});
        b.tests.push_back(Take{0, majorIn(l->academic), [](const Rec& r) {
                                   const int d = r.number(4, 2);
                                   return inRange(d, 1, 12) ? d : 0;
                               },
                               cells});
        if (!l->professional.empty())
            b.tests.push_back(Take{0, majorIn(l->professional),
                                   [](const Rec& r) { return inRange(r.number(4, 2), 41, 59) ? 13 : 0; }, cells});
    }
    const Pred academic = majorIn(kDoctoral.academic + kMaster.academic + kClass.academic);
    const Pred professional = majorIn(kDoctoral.professional + kMaster.professional);
    b.tests.push_back(Warn{0,
                           [academic, professional](const Rec& r) {
                               const int d = r.number(4, 2);
                               return (academic(r) && !inRange(d, 1, 12)) || (professional(r) && !inRange(d, 41, 59));
                           },
                           majorLine});
    b.writes = {{1, 13, 1}, {14, 14, 1}};
    for (int d = 1; d <= 12; ++d)
        b.writes.push_back({d, d, 1});
    b.writes.push_back({13, 13, 1});
    return b;
}

// ---- professional degrees by category ----

// The categories 41 to 59 (accumulator rows 1 to 19) and the women's rows
// 141 and 151 (row 20), the doctoral and the master's professional degrees
// side by side.
Builder byCategory(const Member& m)
{
    Builder b = memberBase(m, 21, 12);
    b.accRows = 20;
    b.sources = {{"gjj211", F::zydm}};
    const Cells doctoral = blocks({1, 3, 5, 9}, 1, 3, 1), master = blocks({1, 3, 5, 9}, 1, 3, 2);
    const RowOf category = [](const Rec& r) {
        const int n = r.number(4, 2);
        return inRange(n, 41, 59) ? n - 40 : 0;
    };
    b.tests.push_back(Take{0, summaryIn({"141"}), row(20), doctoral});
    b.tests.push_back(Take{0, summaryIn({"151"}), row(20), master});
    b.tests.push_back(Take{0, majorIn(kDoctoral.professional), category, doctoral});
    b.tests.push_back(Take{0, majorIn(kMaster.professional), category, master});
    const Pred professional = majorIn(kDoctoral.professional + kMaster.professional);
    b.tests.push_back(Warn{0, [professional, category](const Rec& r) { return professional(r) && category(r) == 0; },
                           majorLine});
    b.writes = {{1, 19, 1}, {20, 20, 1}};
    for (int c = 1; c <= 19; ++c)
        b.writes.push_back({c, c, 1});
    return b;
}

// ---- by sponsor and plan ----

// The first accumulator row of a sponsor group (three plan kinds each); 0
// for the private schools and the codes of no group.
int groupRow(Sponsor s)
{
    switch (s) {
    case Sponsor::Harnel: return 1;
    case Sponsor::OtherCentral: return 4;
    case Sponsor::LocalEducation: return 7;
    case Sponsor::LocalOther: return 10;
    default: return 0;
    }
}

const char* const kPrivateLine = "->与我国现行教育体制不符，请核实";

// Institutions that train graduate students, by sponsor group.
void countInstitutions(const Builder&, const std::vector<Institution>& list, Accumulator& acc,
                       std::vector<std::string>& lines)
{
    for (const Institution& s : list) {
        const std::string bxlx = s.bxlx.substr(0, 2);
        const bool counted = (s.kind() == '1' && oneOf(bxlx, {"11", "12", "13"}) && !s.x16.isZero()) ||
                             (s.kind() == '8' && bxlx == "10");
        if (!counted)
            continue;
        const Sponsor sponsor = sponsorOf(s.xxjbz);
        if (sponsor == Sponsor::Private)
            lines.push_back("gjj211->学校(" + asText(s.xxdm) + ")" + kPrivateLine);
        else if (const int r = groupRow(sponsor))
            acc.add(r, 1, 1);
    }
}

Builder bySponsor(const Member& m)
{
    Builder b = memberBase(m, 28, 17);
    b.header = "GJZ" + m.table.substr(3);
    b.accRows = 12;
    b.classification = "gjz211";  // the same for every kind and variant
    b.sources = {{"gjj211", F::zydm}};
    b.list = graduateInstitutions();
    b.listPass = countInstitutions;

    const Pred figures = [](const Rec& r) { return !(r.x(1) + r.x(3) + r.x(5) + r.x(9)).isZero(); };
    b.tests.push_back(Warn{0, both(figures, [](const Rec& r) { return r.sponsor() == Sponsor::Private; }),
                           [](const Rec& r) { return schoolLine(r, kPrivateLine); }});
    const RowOf groupAndPlan = [](const Rec& r) {
        const int g = groupRow(r.sponsor());
        return g ? g + (r.category()[2] - '2') : 0;
    };
    int level = 1;
    for (const Level* l : kLevels)
        b.tests.push_back(Take{0, both(figures, majorIn(l->academic + l->professional)), groupAndPlan,
                               measures(2, level++)});

    // Seven groups, each its row and its three plan-kind rows: all, central
    // (Harnel and other central), Harnel, other central, local (education
    // and other departments), local education, local other.
    struct Group {
        int first, last, step;
    };
    for (const Group g : {Group{1, 10, 3}, Group{1, 4, 3}, Group{1, 1, 1}, Group{4, 4, 1}, Group{7, 10, 3},
                          Group{7, 7, 1}, Group{10, 10, 1}}) {
        b.writes.push_back({g.first, g.last + 2, 1});
        for (int plan = 0; plan < 3; ++plan)
            b.writes.push_back({g.first + plan, g.last + plan, g.step});
    }
    // Only the group rows carry the institutions.
    b.adjust = [](int r, std::vector<Decimal>& cells) {
        if ((r - 1) % 4 != 0)
            cells[0] = Decimal();
    };
    return b;
}

}  // namespace

const Family& graduatesByDiscipline()
{
    static const Family f({{"gjz221", 0}, {"gjz222", '1'}, {"gjz223", '8'}}, byDiscipline);
    return f;
}

const Family& graduatesByCategory()
{
    static const Family f({{"gjz224", 0}}, byCategory);
    return f;
}

const Family& graduatesBySponsor()
{
    static const Family f({{"gjz211", 0}, {"gjz212", '1'}, {"gjz213", '8'}, {"gjz211", 0, true}, {"gjz212", '1', true}},
                          bySponsor);
    return f;
}

}  // namespace qv::summary
