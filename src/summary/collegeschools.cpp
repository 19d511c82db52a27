// The institutions and students of the college tables by school type,
// nature category and sponsor: gjz314 (regular students of gjj212, the
// regular institutions) and gjz324 (adult students of gjj213, the regular
// and the adult institutions), each with its national variant. A school
// pass counts the institutions of the list (count A in column 1, of them
// the central ones in column 2), then the students are summed.
#include "summary/builders.h"

#include "engine/text.h"

namespace qv::summary {

namespace {

bool inRange(int v, int from, int to) { return v >= from && v <= to; }

// A two-digit code as a number; -1 when it is not two digits.
int codeNumber(std::string_view raw)
{
    const std::string_view s = engine::trimBlanks(raw);
    if (s.size() != 2 || s[0] < '0' || s[0] > '9' || s[1] < '0' || s[1] > '9')
        return -1;
    return (s[0] - '0') * 10 + (s[1] - '0');
}

// The institution list: every listed row of 231 of the schools of kind
// `all`, rows `rows` of 231 of kind `also` where x16 is not zero, and row
// 01 of 31 and 42 of kind `all`.
ListSpec listOf(char all, char also, std::vector<std::string> rows)
{
    const std::string name = std::string("college.") + all + also + "." + rows.front() + rows.back();
    const Pred inRows = rowIn(std::move(rows));
    const Pred first = rowIs("01");
    const Pred gjj231 = [=](const Rec& r) {
        return r.kind() == all || (r.kind() == also && inRows(r) && !r.x(16).isZero());
    };
    const Pred staff = [=](const Rec& r) { return r.kind() == all && first(r); };
    return ListSpec{{{"gjj231", gjj231}, {"gjj31", staff}, {"gjj42", staff}}, false, name};
}

// Adds one institution to row `row`: count A when `a`, count B when `b`.
void count(Accumulator& acc, int row, bool a, bool b)
{
    if (a)
        acc.add(row, 1, 1);
    if (b)
        acc.add(row, 2, 1);
}

// ---- gjz314 ----

// The type classes: kind '1' types 11, 12, 22 (class 1), 13, 14 (2), 21
// (3); kind '5' types 41 to 46, and 49 for the students (21).
int typeClass(char kind, std::string_view bxlx, bool students)
{
    const int t = codeNumber(bxlx);
    if (kind == '1') {
        if (t == 11 || t == 12 || t == 22)
            return 1;
        if (t == 13 || t == 14)
            return 2;
        if (t == 21)
            return 3;
    } else if (kind == '5' && (inRange(t, 41, 46) || (students && t == 49))) {
        return 21;
    }
    return 0;
}

// Kind '1': the nature categories 01 to 12 (classes 4 to 15), the sponsor
// groups (classes 16 to 20).
int natureClass(char kind, std::string_view xzlb)
{
    const int n = codeNumber(xzlb);
    return kind == '1' && inRange(n, 1, 12) ? 3 + n : 0;
}

int sponsorClass(char kind, Sponsor sponsor)
{
    const int g = band(sponsor);
    return kind == '1' && g ? 15 + g : 0;
}

// The types of the institutions that count beyond their type row.
bool countedType(std::string_view bxlx)
{
    const int t = codeNumber(bxlx);
    return t == 11 || t == 12 || t == 13 || t == 14 || t == 22;
}

// A school that fails its type, nature or sponsor test is unplaced: it
// counts in neither of the rows of types 14 and 22.
void countRegular(const Builder&, const std::vector<Institution>& list, Accumulator& acc, std::vector<std::string>&)
{
    for (const Institution& s : list) {
        const char kind = s.kind();
        const bool isCentral = central(sponsorOf(s.xxjbz));
        const bool counted = countedType(s.bxlx);
        bool unplaced = false;
        if (const int t = typeClass(kind, s.bxlx, false))
            count(acc, t, true, isCentral);
        else
            unplaced = true;
        for (const int c : {natureClass(kind, s.xzlb), sponsorClass(kind, sponsorOf(s.xxjbz))}) {
            if (c)
                count(acc, c, counted, counted && isCentral);
            else
                unplaced = true;
        }
        const int t = codeNumber(s.bxlx);
        if (kind == '1' && (t == 14 || t == 22))
            count(acc, t == 14 ? 22 : 23, !unplaced, !unplaced && isCentral);
    }
}

Builder regular(const Member& m)
{
    Builder b = memberBase(m, 27, 14);
    b.classification = "gjz314";  // the same for both variants
    b.sources = {{"gjj212", F::zydmdz}};
    b.accRows = 23;
    b.list = listOf('1', '5', {"04", "05"});
    b.listPass = countRegular;

    const SideOf& side = regularSides();
    const Cells u = blocks({1, 3, 6, 12}, 3, 3, 1), j = blocks({1, 3, 6, 12}, 3, 3, 2);
    const auto take = [&](const RowOf& row) { takeBySide(b, 0, side, nullptr, row, u, j); };
    const auto type = [](const Rec& r) { return typeClass(r.kind(), r.raw(F::bxlx), true); };
    const auto nature = [](const Rec& r) { return natureClass(r.kind(), r.raw(F::xzlb)); };
    const auto sponsor = [](const Rec& r) { return sponsorClass(r.kind(), r.sponsor()); };

    take(type);
    b.tests.push_back(Warn{0, [type](const Rec& r) { return type(r) == 0; }, [](const Rec& r) {
                               return schoolLine(r, "->办学类型码 [" + r.text(F::bxlx) + "]==> 超界，请核实");
                           }});
    take(nature);
    b.tests.push_back(Warn{0, [nature](const Rec& r) { return r.kind() == '1' && nature(r) == 0; }, [](const Rec& r) {
                               return schoolLine(r, "->学校性质类别码 [" + r.text(F::xzlb) + "]==> 超界，请核实");
                           }});
    take(sponsor);
    b.tests.push_back(Warn{0, [sponsor](const Rec& r) { return r.kind() == '1' && sponsor(r) == 0; }, sponsorLine});
    take([](const Rec& r) {
        const int t = codeNumber(r.raw(F::bxlx));
        return r.kind() != '1' ? 0 : t == 14 ? 22 : t == 22 ? 23 : 0;
    });

    b.writes = {{16, 21, 1}, {16, 20, 1}, {1, 1, 1}, {23, 23, 1}, {2, 2, 1}, {22, 22, 1}, {3, 3, 1}};
    for (int c = 4; c <= 15; ++c)
        b.writes.push_back({c, c, 1});
    for (const WriteMap w : {WriteMap{16, 17, 1}, WriteMap{16, 16, 1}, WriteMap{17, 17, 1}, WriteMap{18, 19, 1},
                             WriteMap{18, 18, 1}, WriteMap{19, 19, 1}, WriteMap{20, 20, 1}, WriteMap{21, 21, 1}})
        b.writes.push_back(w);
    return b;
}

// ---- gjz324 ----

// Sponsor rows 1 to 5 of kind '1', 6 to 10 of kind '5'; 0 for other kinds
// and the codes of no group.
int sponsorRow(char kind, Sponsor sponsor)
{
    const int g = band(sponsor);
    if (!g || (kind != '1' && kind != '5'))
        return 0;
    return (kind == '5' ? 5 : 0) + g;
}

// Type rows 11 to 16 of the adult types 41 to 46, 17 of type 49.
int adultTypeRow(std::string_view bxlx)
{
    const int t = codeNumber(bxlx);
    return inRange(t, 41, 46) ? t - 30 : t == 49 ? 17 : 0;
}

void countAdult(const Builder&, const std::vector<Institution>& list, Accumulator& acc, std::vector<std::string>&)
{
    for (const Institution& s : list) {
        const char kind = s.kind();
        const bool isCentral = central(sponsorOf(s.xxjbz));
        const int t = codeNumber(s.bxlx);
        const int sponsor = sponsorRow(kind, sponsorOf(s.xxjbz));
        if (kind == '1' && sponsor && (inRange(t, 11, 14) || t == 22))
            count(acc, sponsor, true, isCentral);
        if (kind == '5' && inRange(t, 41, 46)) {
            if (sponsor)
                count(acc, sponsor, true, isCentral);
            count(acc, adultTypeRow(s.bxlx), true, isCentral);
        }
    }
}

Builder adult(const Member& m)
{
    Builder b = memberBase(m, 24, 14);
    b.classification = "gjz324";  // the same for both variants
    b.sources = {{"gjj213", F::zydm}};
    b.accRows = 17;
    b.list = listOf('5', '1', {"06", "07"});
    b.listPass = countAdult;

    const SideOf& side = adultSides();
    const Cells u = blocks({1, 3, 5, 12}, 3, 3, 1), j = blocks({1, 3, 5, 12}, 3, 3, 2);
    const Pred ofKind = [](const Rec& r) { return r.kind() == '1' || r.kind() == '5'; };
    const auto sponsor = [](const Rec& r) { return sponsorRow(r.kind(), r.sponsor()); };
    const auto type = [](const Rec& r) { return r.kind() == '5' ? adultTypeRow(r.raw(F::bxlx)) : 0; };

    takeBySide(b, 0, side, nullptr, sponsor, u, j);
    b.tests.push_back(Warn{0, both(ofKind, [sponsor](const Rec& r) { return sponsor(r) == 0; }), sponsorLine});
    takeBySide(b, 0, side, nullptr, type, u, j);
    b.tests.push_back(Warn{0, [type](const Rec& r) { return r.kind() == '5' && type(r) == 0; }, [](const Rec& r) {
                               return schoolLine(r, "->办学类型码 [" + r.text(F::bxlx) + "]==> 超界，请核实");
                           }});

    b.writes = {{1, 10, 1}};
    for (const int first : {1, 6}) {
        b.writes.push_back({first, first + 4, 1});
        b.writes.push_back({first, first + 1, 1});
        b.writes.push_back({first, first, 1});
        b.writes.push_back({first + 1, first + 1, 1});
        b.writes.push_back({first + 2, first + 3, 1});
        b.writes.push_back({first + 2, first + 2, 1});
        b.writes.push_back({first + 3, first + 3, 1});
        b.writes.push_back({first + 4, first + 4, 1});
    }
    for (int a = 11; a <= 17; ++a)
        b.writes.push_back({a, a, 1});
    return b;
}

Builder make(const Member& m)
{
    return m.table == "gjz314" ? regular(m) : adult(m);
}

}  // namespace

const Family& collegeInstitutions()
{
    static const Family f({{"gjz314", 0}, {"gjz324", 0}, {"gjz314", 0, true}, {"gjz324", 0, true}}, make);
    return f;
}

}  // namespace qv::summary
