// The staff and teacher tables of the consistent set: each school's staff
// drawn person by person, every table a count of the same persons, so that
// totals, women, titles and the figures other tables repeat agree.
#include "synth/parts.h"

#include "model/layout.h"

#include <algorithm>

namespace qv::synth::detail {

namespace {

// A table's figures for one school: rows 1..R, cells 1..C.
class Grid {
public:
    Grid(int rows, int cols) : cols_(cols), v_(static_cast<std::size_t>((rows + 1) * (cols + 1))) {}
    void add(int row, int col, std::int64_t n = 1) { v_[index(row, col)] += n; }
    std::int64_t at(int row, int col) const { return v_[index(row, col)]; }
    Cells row(int r) const
    {
        Cells c(static_cast<std::size_t>(cols_) + 1);
        for (int k = 1; k <= cols_; ++k)
            c[static_cast<std::size_t>(k)] = at(r, k);
        return c;
    }

private:
    std::size_t index(int row, int col) const { return static_cast<std::size_t>(row * (cols_ + 1) + col); }
    int cols_;
    std::vector<std::int64_t> v_;
};

struct Person {
    int title = 0;      // 0..4: senior, associate, intermediate, junior, none (rows 3 to 7)
    bool woman = false;
    bool sub = false;   // in the part of gjj31's rows 08 to 14
};

struct Teacher : Person {
    int level = 0;      // education: graduate, undergraduate, college, below (gjj33 columns 2, 5, 8, 11)
    int degree = 0;     // 0 none, 1 doctor's, 2 master's
    int age = 0;        // gjj34 columns 2..10
    int discipline = 0; // a row of gjj35
    int sub35 = 0;      // a row within it, 0: none
    int post = 2;       // gjj32: 2, 3 (teaching) or 10, 12, 13, 14 (other posts)
    bool post4 = false; // within post 3
    int entry = 0;      // gjj36: 0 none, 3, 6 or 8 (entered this year)
    int entryDepth = 0; // within the entry: 1 (x4/x7/x9), 2 (x5 as well)
};

struct External : Person {
    int level = 0, degree = 0;
    int post = 6;        // gjj32: 6 or 7
    bool post8 = false;  // within post 7
    int row33 = 0;       // gjj33 rows 15 or 16 (within row 08), 0: none
};

// The persons of one school.
struct Staff {
    std::vector<Teacher> teachers;            // gjj31 x3
    std::vector<std::pair<int, Person>> others;  // gjj31 x4..x9 and their column
    std::vector<External> externals;          // gjj31 x10
    std::vector<std::pair<int, Person>> retired;  // x11, x12: the column; title 0/1 for rows 03/04, else none
    std::vector<Person> x13;
    std::vector<Person> leavers;              // gjj36 x10..x13
    std::vector<int> leaverKind;              // 11, 12, 13
};

constexpr int kDisciplines[] = {3, 4, 5, 6, 8, 11, 12, 13, 15, 17, 18};

Person person(Rng& rng, int title)
{
    Person p;
    p.title = title;
    p.woman = rng.below(100) < 45;
    p.sub = rng.below(100) < 12;
    return p;
}

int titleOf(Rng& rng)
{
    const std::int64_t p = rng.below(100);
    return p < 12 ? 0 : p < 40 ? 1 : p < 80 ? 2 : p < 95 ? 3 : 4;
}

Staff staffOf(const Member& m, Rng& rng)
{
    Staff s;
    const int n = static_cast<int>(m.kind == '1' ? 40 + rng.below(900) : 10 + rng.below(150));
    for (int i = 0; i < n; ++i) {
        Teacher t;
        static_cast<Person&>(t) = person(rng, titleOf(rng));
        // No graduate education without a title.
        t.level = t.title == 4 ? 1 + static_cast<int>(rng.below(3)) : static_cast<int>(rng.below(4));
        if (t.level < 2)
            t.degree = static_cast<int>(rng.below(3));
        // Senior titles from 36, associate from 31; junior and none until 35.
        t.age = t.title == 0 ? 2 + static_cast<int>(rng.below(5))
                : t.title == 1 ? 1 + static_cast<int>(rng.below(6))
                : t.title >= 3 ? static_cast<int>(rng.below(2))
                               : static_cast<int>(rng.below(7));
        t.discipline = kDisciplines[rng.below(11)];
        if ((t.discipline == 6 || t.discipline == 13 || t.discipline == 15) && rng.below(3) == 0)
            t.sub35 = t.discipline + 1;
        if (t.discipline == 8 && rng.below(3) == 0)
            t.sub35 = 9 + static_cast<int>(rng.below(2));
        const int posts[] = {2, 3, 3, 3, 10, 12, 13, 14};
        t.post = posts[rng.below(8)];
        t.post4 = t.post == 3 && t.title < 3 && rng.below(3) == 0;
        if (rng.below(10) == 0) {
            const int entries[] = {3, 6, 8};
            t.entry = entries[rng.below(3)];
            // Entrants of the first kind: within graduate and undergraduate
            // education, but for those without a title.
            if (t.entry == 3 && t.title != 4 && t.level > 1)
                t.entry = 6;
            t.entryDepth = t.entry == 3 && t.level > 1 ? 0
                           : t.entry == 3 && t.title != 4 ? 1 + static_cast<int>(rng.below(2))
                                                          : static_cast<int>(rng.below(3));
        }
        s.teachers.push_back(t);
    }
    // At most 15 % of the teachers 60 and over (gjj34 x9, x10).
    int old = 0;
    for (Teacher& t : s.teachers)
        if (t.age < 7 && t.title < 3 && rng.below(25) == 0 && (old + 1) * 100 <= 15 * n) {
            t.age = 7 + static_cast<int>(rng.below(2));
            ++old;
        }
    const int other[] = {4, 5, 6, 7, 8, 9};
    const int share[] = {25, 15, 10, 5, 3, 2};  // per hundred teachers
    for (int k = 0; k < 6; ++k) {
        const int count = n * share[k] / 100 + 1;
        for (int i = 0; i < count; ++i)
            s.others.emplace_back(other[k], person(rng, titleOf(rng)));
    }
    // External teachers: under 40 % of the teachers.
    for (int i = 0, count = n * 3 / 10; i < count; ++i) {
        External e;
        static_cast<Person&>(e) = person(rng, titleOf(rng));
        e.level = static_cast<int>(rng.below(4));
        if (e.level < 2)
            e.degree = static_cast<int>(rng.below(3));
        e.post = rng.below(2) == 0 ? 6 : 7;
        e.post8 = e.post == 7 && e.title < 3 && rng.below(3) == 0;
        e.row33 = rng.below(5) == 0 ? 15 + static_cast<int>(rng.below(2)) : 0;
        s.externals.push_back(e);
    }
    for (int col : {11, 12})
        for (int i = 0, count = n / 5 + 1; i < count; ++i) {
            Person p = person(rng, static_cast<int>(rng.below(3)));  // 2: neither row 03 nor 04
            s.retired.emplace_back(col, p);
        }
    for (int i = 0, count = n / 20 + 1; i < count; ++i)
        s.x13.push_back(person(rng, 0));
    for (int i = 0, count = n / 15; i < count; ++i) {
        s.leavers.push_back(person(rng, 0));
        s.leaverKind.push_back(11 + static_cast<int>(rng.below(3)));
    }
    return s;
}

// Adds one person to the total row, the women's row and the title row of a
// block that begins at `first` (rows first, first+1, first+2+title).
void count(Grid& g, int first, const Person& p, int col)
{
    g.add(first, col);
    if (p.woman)
        g.add(first + 1, col);
    g.add(first + 2 + p.title, col);
}

Grid gjj31(const Staff& s)
{
    Grid g(14, 13);
    const auto member = [&g](const Person& p, int col) {
        for (int c : {1, col})
            count(g, 1, p, c);
        if (col <= 6)
            count(g, 1, p, 2);
        if (p.sub) {
            for (int c : {1, col})
                count(g, 8, p, c);
            if (col <= 6)
                count(g, 8, p, 2);
        }
    };
    for (const Teacher& t : s.teachers)
        member(t, 3);
    for (const auto& [col, p] : s.others)
        member(p, col);
    for (const External& e : s.externals)
        count(g, 1, e, 10);
    for (const auto& [col, p] : s.retired) {
        g.add(1, col);
        if (p.woman)
            g.add(2, col);
        if (p.title < 2)
            g.add(3 + p.title, col);
    }
    for (const Person& p : s.x13) {
        g.add(1, 13);
        if (p.woman)
            g.add(2, 13);
    }
    return g;
}

Grid gjj32(const Staff& s)
{
    Grid g(7, 14);
    for (const Teacher& t : s.teachers) {
        count(g, 1, t, t.post <= 3 ? 1 : 9);
        count(g, 1, t, t.post);
        if (t.post4)
            count(g, 1, t, 4);
    }
    for (const External& e : s.externals) {
        count(g, 1, e, 5);
        count(g, 1, e, e.post);
        if (e.post8)
            count(g, 1, e, 8);
    }
    return g;
}

// Education columns: the level's column, then the degree's within it.
void education(Grid& g, int first, const Person& p, int level, int degree)
{
    count(g, first, p, 1);
    count(g, first, p, 2 + 3 * level);
    if (degree)
        count(g, first, p, 2 + 3 * level + degree);
}

Grid gjj33(const Staff& s)
{
    Grid g(16, 13);
    for (const Teacher& t : s.teachers)
        education(g, 1, t, t.level, t.degree);
    for (const External& e : s.externals) {
        education(g, 8, e, e.level, e.degree);
        if (e.row33) {
            g.add(e.row33, 1);
            g.add(e.row33, 2 + 3 * e.level);
            if (e.degree)
                g.add(e.row33, 2 + 3 * e.level + e.degree);
        }
    }
    return g;
}

Grid gjj34(const Staff& s)
{
    Grid g(19, 10);
    for (const Teacher& t : s.teachers)
        for (int c : {1, 2 + t.age}) {
            count(g, 1, t, c);
            g.add(8 + 3 * t.level, c);
            if (t.degree)
                g.add(8 + 3 * t.level + t.degree, c);
        }
    return g;
}

Grid gjj35(const Staff& s)
{
    Grid g(18, 6);
    for (const Teacher& t : s.teachers)
        for (int c : {1, 2 + t.title}) {
            g.add(1, c);
            if (t.woman)
                g.add(2, c);
            g.add(t.discipline, c);
            if (t.sub35)
                g.add(t.sub35, c);
        }
    return g;
}

Grid gjj36(const Staff& s)
{
    Grid g(2, 14);
    const auto both = [&g](const Person& p, int col) {
        g.add(1, col);
        if (p.woman)
            g.add(2, col);
    };
    for (const Teacher& t : s.teachers) {
        both(t, 14);
        if (!t.entry)
            continue;
        both(t, 2);
        both(t, t.entry);
        for (int d = 1; d <= t.entryDepth && (t.entry == 3 || d == 1); ++d)
            both(t, t.entry + d);
    }
    for (std::size_t i = 0; i < s.leavers.size(); ++i) {
        both(s.leavers[i], 10);
        both(s.leavers[i], s.leaverKind[i]);
    }
    for (int r = 1; r <= 2; ++r)  // last year's count
        g.add(r, 1, g.at(r, 14) - g.at(r, 2) + g.at(r, 10));
    return g;
}

// Graduate supervisors: three kinds (rows 03 to 05), three groups with
// their women (rows 06 to 11), the cells by age.
Grid gjj37(Rng& rng)
{
    Grid g(11, 10);
    for (int i = 0, n = static_cast<int>(5 + rng.below(200)); i < n; ++i) {
        const bool woman = rng.below(100) < 35;
        const int kind = 3 + static_cast<int>(rng.below(3));
        const int group = 6 + 2 * static_cast<int>(rng.below(3));
        for (int c : {1, 2 + static_cast<int>(rng.below(9))}) {
            g.add(1, c);
            g.add(kind, c);
            g.add(group, c);
            if (woman) {
                g.add(2, c);
                g.add(group + 1, c);
            }
        }
    }
    return g;
}

// Staff (rows 01, 02) and teachers (03, 04) by political status (x1 to x3,
// one each) and other marks (x4 to x6): the third status one in twenty and
// the fourth mark one in two hundred of each group, within the shares the
// check allows.
Grid gjj38(const Staff& s, Rng& rng)
{
    Grid g(4, 6);
    int seen[2][2] = {};
    const auto member = [&](const Person& p, bool teacher) {
        int& i = seen[teacher][p.woman];
        const auto add = [&](int col) {
            g.add(1, col);
            if (p.woman)
                g.add(2, col);
            if (teacher) {
                g.add(3, col);
                if (p.woman)
                    g.add(4, col);
            }
        };
        if (i % 20 == 10)
            add(3);
        else if (i == 0 || rng.below(10) < 3)
            add(1);
        else if (rng.below(20) == 0)
            add(2);
        if (i % 200 == 100)
            add(4);
        if (rng.below(10) == 0)
            add(5);
        if (rng.below(20) == 0)
            add(6);
        ++i;
    };
    for (const Teacher& t : s.teachers)
        member(t, true);
    for (const auto& [col, p] : s.others)
        member(p, false);
    return g;
}

const int kRows[] = {14, 7, 16, 19, 18, 2, 11, 4};  // gjj31 .. gjj38

}  // namespace

bool staffTable(const std::string& table)
{
    return table.size() == 5 && table.compare(0, 4, "gjj3") == 0 && table[4] >= '1' && table[4] <= '8';
}

void writeStaff(const std::vector<std::string>& tables, const std::vector<Member>& schools, Rng& rng)
{
    TableSet set(tables);
    if (set.empty())
        return;
    for (const Member& m : schools) {
        const bool staffed = m.kind != '8';
        if (!staffed && !m.graduate)
            continue;
        const Staff s = staffed ? staffOf(m, rng) : Staff{};
        for (int k = 0; k < 8; ++k) {
            const std::string name = "gjj3" + std::to_string(k + 1);
            if (!set.writer(name) || (k == 6 ? !m.graduate : !staffed))
                continue;
            const Grid g = k == 0 ? gjj31(s)
                           : k == 1 ? gjj32(s)
                           : k == 2 ? gjj33(s)
                           : k == 3 ? gjj34(s)
                           : k == 4 ? gjj35(s)
                           : k == 5 ? gjj36(s)
                           : k == 6 ? gjj37(rng)
                                    : gjj38(s, rng);
            std::vector<Cells> figures(1);
            for (int r = 1; r <= kRows[k]; ++r)
                figures.push_back(g.row(r));
            set.write(name, m.school, figures);
        }
    }
    set.save();
}

}  // namespace qv::synth::detail
