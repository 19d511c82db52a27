// The students' ages, changes and reasons for leaving of the consistent set:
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

const char* const kTables[] = {"gjj221", "gjj231", "gjj232"};

}  // namespace

bool changeTable(const std::string& table)
{
    return std::find(std::begin(kTables), std::end(kTables), table) != std::end(kTables);
}

void writeChanges(const std::vector<std::string>& tables, const std::vector<Member>& schools,
                  const MajorTotals& totals, Rng& rng)
{
    std::map<std::string, Writer> writers;
    std::map<std::string, std::vector<CatalogueRow>> rows;
    for (const std::string& name : tables) {
        const model::TableLayout& l = model::layout(name);
        writers.emplace(name, Writer(l));
        rows[name] = catalogueRows(l);
    }
    const auto write = [&](const std::string& table, const Member& m, const std::vector<Cells>& figures) {
        const auto w = writers.find(table);
        if (w == writers.end())
            return;
        for (const CatalogueRow& r : rows.at(table)) {
            const std::size_t row = static_cast<std::size_t>(std::atoi(r.key.c_str()));
            w->second.row(m.school, {{"bh", r.key}, {"bhname", r.name}},
                          row >= 1 && row < figures.size() ? figures[row] : Cells());
        }
    };
    for (const Member& m : schools) {
        if (m.kind == '6')
            continue;
        const std::string& code = m.school.fields.at("xxdm");
        write("gjj221", m, ages(totals, code, rng));
        const std::vector<Cells> changed = changes(totals, code, rng);
        write("gjj231", m, changed);
        write("gjj232", m, reasons(changed, rng));
    }
    for (auto& [name, w] : writers)
        w.save();
}

}  // namespace qv::synth::detail
