// The students' ages, sources, changes, reasons for leaving and other facts
// of the consistent set, and the self-study students' tables:
// each level's students, women, entrants and graduates are those of the
// per-major tables' category rows.
#include "synth/parts.h"

#include "model/layout.h"

#include <algorithm>

namespace qv::synth::detail {

namespace {

// A level of study: its per-major table, the categories that make it up
// (their women's rows follow each), and that table's in-school cell.
struct Level {
    const char* table;
    std::vector<std::string> categories;
    int inSchool;
};

const Level kLevels[9] = {
    {"gjj211", {"110", "140"}, 5},        {"gjj211", {"120", "150"}, 5}, {"gjj211", {"130"}, 5},
    {"gjj212", {"210"}, 6},               {"gjj212", {"220"}, 6},        {"gjj213", {"320", "350", "380"}, 5},
    {"gjj213", {"330", "360", "390"}, 5}, {"gjj214", {"420", "450"}, 6}, {"gjj214", {"430", "460"}, 6},
};

// A cell of a level's categories (women: their women's rows) at a school.
std::int64_t value(const MajorTotals& totals, const std::string& code, const Level& l, int col, bool women)
{
    const auto t = totals.find(l.table);
    if (t == totals.end())
        return 0;
    const auto s = t->second.find(code);
    if (s == t->second.end())
        return 0;
    std::int64_t v = 0;
    for (std::string cat : l.categories) {
        if (women)
            cat[2] = '1';
        const auto c = s->second.find(cat);
        if (c != s->second.end() && static_cast<std::size_t>(col) < c->second.size())
            v += c->second[static_cast<std::size_t>(col)];
    }
    return v;
}

// `total` spread over cells from..to of `into`.
void spread(Cells& into, std::int64_t total, int from, int to, Rng& rng)
{
    std::int64_t left = total;
    for (int k = to; k > from; --k) {
        const std::int64_t part = left > 0 ? rng.below(left / 3 + 1) : 0;
        into[static_cast<std::size_t>(k)] += part;
        left -= part;
    }
    into[static_cast<std::size_t>(from)] += left;
}

// gjj221: rows 03, 05 .. 19 the levels, each followed by its women; 01 and
// 02 their sums; x1 the students in school, x2..x16 by age (doctoral
// students older than 20: from x6).
std::vector<Cells> ages(const MajorTotals& totals, const std::string& code, Rng& rng)
{
    std::vector<Cells> rows(21, Cells(17));
    for (int k = 0; k < 9; ++k) {
        const Level& l = kLevels[k];
        const std::int64_t all = value(totals, code, l, l.inSchool, false);
        const std::int64_t women = std::min(all, value(totals, code, l, l.inSchool, true));
        Cells& a = rows[static_cast<std::size_t>(3 + 2 * k)];
        Cells& w = rows[static_cast<std::size_t>(4 + 2 * k)];
        const int from = k == 0 ? 6 : k < 3 ? 4 : 2;
        spread(w, women, from, 16, rng);
        a = w;
        spread(a, all - women, from, 16, rng);
        a[1] = all;
        w[1] = women;
    }
    for (std::size_t r = 3; r <= 20; ++r)
        for (std::size_t c = 1; c <= 16; ++c)
            rows[r % 2 == 1 ? 1 : 2][c] += rows[r][c];
    return rows;
}

// gjj231: last year's students (x1), the increases (x2: entrants x3 and
// others x4..x6), the decreases (x7: graduates x8 and others x9..x15) and
// the students in school (x16 = x1 + x2 - x7).
std::vector<Cells> changes(const MajorTotals& totals, const std::string& code, Rng& rng)
{
    std::vector<Cells> rows(10, Cells(17));
    for (int k = 0; k < 9; ++k) {
        const Level& l = kLevels[k];
        Cells& c = rows[static_cast<std::size_t>(k + 1)];
        c[16] = value(totals, code, l, l.inSchool, false);
        c[3] = std::min(c[16], value(totals, code, l, 3, false));
        c[8] = value(totals, code, l, 1, false);
        for (int i = 4; i <= 6; ++i)
            c[static_cast<std::size_t>(i)] = rng.below((c[16] - c[3]) / 10 + 1);
        for (int i = 9; i <= 15; ++i)
            c[static_cast<std::size_t>(i)] = rng.below(c[16] / 50 + 1);
        for (int i = 3; i <= 6; ++i)
            c[2] += c[static_cast<std::size_t>(i)];
        for (int i = 8; i <= 15; ++i)
            c[7] += c[static_cast<std::size_t>(i)];
        c[1] = c[16] - c[2] + c[7];
    }
    return rows;
}

// gjj232: those who left (gjj231 x10 and x11) by reason, x2..x7.
std::vector<Cells> reasons(const std::vector<Cells>& changed, Rng& rng)
{
    std::vector<Cells> rows(10, Cells(8));
    for (std::size_t r = 1; r <= 9; ++r) {
        rows[r][1] = changed[r][10] + changed[r][11];
        spread(rows[r], rows[r][1], 2, 7, rng);
    }
    return rows;
}

// A per-major table's cell of the school's total row '001'.
std::int64_t schoolTotal(const MajorTotals& totals, const std::string& code, const char* table, int col)
{
    return value(totals, code, Level{table, {"001"}, 0}, col, false);
}

// gjj222: the students in school by where they come from (rows 02 to 33,
// row 01 their sum): x2..x4 the graduate levels, x5..x7 the regular, adult
// and network students, x1 their sum; x8 the regular entrants, within x5.
std::vector<Cells> sources(const MajorTotals& totals, const std::string& code, Rng& rng)
{
    std::vector<Cells> rows(34, Cells(9));
    Cells& all = rows[1];
    for (int k = 0; k < 3; ++k)
        all[static_cast<std::size_t>(2 + k)] = value(totals, code, kLevels[k], 5, false);
    all[5] = schoolTotal(totals, code, "gjj212", 6);
    all[6] = schoolTotal(totals, code, "gjj213", 5);
    all[7] = schoolTotal(totals, code, "gjj214", 6);
    all[8] = std::min(all[5], schoolTotal(totals, code, "gjj212", 3));
    Cells parts(34);
    for (std::size_t c : {2, 3, 4, 6, 7, 8}) {
        std::fill(parts.begin(), parts.end(), 0);
        spread(parts, all[c], 2, 33, rng);
        for (std::size_t r = 2; r <= 33; ++r)
            rows[r][c] = parts[r];
    }
    // The regular students: the entrants of each row and more.
    std::fill(parts.begin(), parts.end(), 0);
    spread(parts, all[5] - all[8], 2, 33, rng);
    for (std::size_t r = 2; r <= 33; ++r)
        rows[r][5] = rows[r][8] + parts[r];
    for (std::size_t r = 1; r <= 33; ++r)
        for (std::size_t c = 2; c <= 7; ++c)
            rows[r][1] += rows[r][c];
    return rows;
}

// gjj24: other facts of the students of each level (rows 02 to 10 the
// levels of gjj231, row 01 their sum), each within the level's students:
// party members (x1, at least one where there are students), league
// members (x2), other parties (x3, under 5 %), x4, x6; x5 those of the
// last row of gjj222, level by level.
std::vector<Cells> facts(const std::vector<Cells>& changed, const std::vector<Cells>& from)
{
    std::vector<Cells> rows(11, Cells(7));
    const Cells& last = from[33];
    const std::int64_t place[9] = {last[2], last[3], last[4], last[5], -1, last[6], -1, last[7], -1};
    for (std::size_t k = 0; k < 9; ++k) {
        const std::int64_t students = changed[k + 1][16];
        Cells& c = rows[k + 2];
        c[1] = students > 0 ? std::max<std::int64_t>(1, students / 10) : 0;
        c[2] = students / 5;
        c[3] = students / 25;
        c[4] = students * 3 / 100;
        c[6] = students / 50;
        // A pair of levels shares its figure of gjj222: the first takes what it can.
        if (place[k] >= 0) {
            const bool pair = k + 1 < 9 && place[k + 1] < 0;
            c[5] = pair ? std::min(place[k], students) : place[k];
            if (pair)
                rows[k + 3][5] = place[k] - c[5];
        }
    }
    for (std::size_t r = 2; r <= 10; ++r)
        for (std::size_t c = 1; c <= 6; ++c)
            rows[1][c] += rows[r][c];
    return rows;
}

// The self-study students of tables 261 to 264 (no diploma-exam and no
// television-university students): gjj261 by subject (rows 03 to 13, 01
// their sum, 02 the women) with graduates x3, entrants x6 within the
// students in school x9; their ages (gjj262 rows 05, 06), sources (gjj263
// x3) and other facts (gjj264 row 03) repeat them.
struct SelfStudy {
    std::vector<Cells> subjects = std::vector<Cells>(14, Cells(10));
    std::vector<Cells> ages = std::vector<Cells>(7, Cells(17));
    std::vector<Cells> sources = std::vector<Cells>(34, Cells(4));
    std::vector<Cells> facts = std::vector<Cells>(4, Cells(7));
};

SelfStudy selfStudy(Rng& rng)
{
    SelfStudy s;
    for (std::size_t r = 3; r <= 13; ++r) {
        Cells& c = s.subjects[r];
        c[9] = rng.below(4) == 0 ? 0 : rng.below(300);
        c[6] = rng.below(c[9] + 1);
        c[3] = rng.below(200);
        const std::int64_t share = 300 + rng.below(300);
        for (std::size_t k : {3, 6, 9}) {
            s.subjects[1][k] += c[k];
            s.subjects[2][k] += c[k] * share / 1000;
        }
    }
    const std::int64_t all = s.subjects[1][9], women = s.subjects[2][9];
    spread(s.ages[6], women, 2, 16, rng);
    s.ages[5] = s.ages[6];
    spread(s.ages[5], all - women, 2, 16, rng);
    s.ages[5][1] = all;
    s.ages[6][1] = women;
    Cells parts(34);
    spread(parts, all, 2, 33, rng);
    for (std::size_t r = 2; r <= 33; ++r)
        s.sources[r][3] = parts[r];
    s.sources[1][3] = all;
    Cells& f = s.facts[3];
    f[1] = all / 10;
    f[2] = all / 5;
    f[3] = all / 20;
    f[4] = all / 30;
    f[5] = s.sources[33][3];
    f[6] = all / 40;
    return s;
}

const char* const kTables[] = {"gjj221", "gjj222", "gjj231", "gjj232", "gjj24", "gjj261", "gjj262", "gjj263", "gjj264"};

}  // namespace

bool changeTable(const std::string& table)
{
    return std::find(std::begin(kTables), std::end(kTables), table) != std::end(kTables);
}

void writeChanges(const std::vector<std::string>& tables, const std::vector<Member>& schools,
                  const MajorTotals& totals, Rng& rng)
{
    TableSet set(tables);
    for (const Member& m : schools) {
        if (m.kind != '8') {
            const SelfStudy self = selfStudy(rng);
            set.write("gjj261", m.school, self.subjects);
            set.write("gjj262", m.school, self.ages);
            set.write("gjj263", m.school, self.sources);
            set.write("gjj264", m.school, self.facts);
        }
        if (m.kind == '6')
            continue;
        const std::string& code = m.school.fields.at("xxdm");
        set.write("gjj221", m.school, ages(totals, code, rng));
        const std::vector<Cells> changed = changes(totals, code, rng);
        set.write("gjj231", m.school, changed);
        set.write("gjj232", m.school, reasons(changed, rng));
        const std::vector<Cells> from = sources(totals, code, rng);
        set.write("gjj222", m.school, from);
        set.write("gjj24", m.school, facts(changed, from));
    }
    set.save();
}

}  // namespace qv::synth::detail
