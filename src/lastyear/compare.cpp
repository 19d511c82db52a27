/*
 * Sets the figures of institutions for this year and last year side by side, one row per
 * institution code, and offers tests on the result. compare() lets build() drive a Builder: this
 * year's list makes the rows, last year's list is joined to them by code, and the reads then fill
 * the figure slots of each year. A missing or unfit table ends the run with a message in `stop`,
 * and rows built by then stay in the result. figureNames() fixes the slot order that the reads,
 * the lookups and the written table share.
 */
#include "lastyear/compare.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "model/tablelist.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <unordered_map>

namespace qv::lastyear {

namespace {

using i128 = __int128;

// A table of one year, opened whole; nullopt (and the stop line set) when
// its file is missing.
std::optional<engine::Table> openOrStop(const fs::path& dir, const std::string& table, std::string& stop)
{
    if (engine::Table::exists(dir / table))
        return engine::Table::open(dir / table);
    stop = stopLine(dir / table);
    return std::nullopt;
}

// Checks that the files exist without opening them and reports only the first one missing.
bool tested(const fs::path& dir, const std::vector<std::string>& tables, std::string& stop)
{
    for (const std::string& t : tables) {
        if (!engine::Table::exists(dir / t)) {
            stop = stopLine(dir / t);
            return false;
        }
    }
    return true;
}

// Only the code is trimmed, because it is the key for sorting and joining; the other values stay
// as the record gives them.
Identity identityOf(const engine::Record& r, int code, int name, int sponsor, int type, int category)
{
    Identity id;
    id.code = engine::trimRight(r.text(code));
    id.name = r.text(name);
    id.sponsor = r.text(sponsor);
    id.type = r.text(type);
    id.category = r.text(category);
    return id;
}

// A year's institution list: the gathered rows ordered by code (ties in
// gathering order), one entry per code with the first row's identity and the
// carried cell summed. False (and the stop line set) when a table is missing.
bool gatherList(const YearList& list, const std::string& carried, const fs::path& dir,
                std::vector<ListEntry>& out, std::string& stop)
{
    std::vector<ListEntry> rows;
    for (const Gather& g : list.gather) {
        auto table = openOrStop(dir, g.table, stop);
        if (!table)
            return false;
        engine::Table& t = *table;
        const int code = t.field("xxdm"), name = t.field("xxmc"), sponsor = t.field("xxjbz"),
                  type = t.field("bxlx"), category = t.field("xzlb"), bh = t.field("bh");
        // A table without the carried field gives -1, and its rows then carry zero.
        const int cell = carried.empty() ? -1 : t.fieldIndex(carried);
        for (std::size_t i = 0; i < t.size(); ++i) {
            engine::Record r = t.record(i);
            const std::string c = engine::trimRight(r.text(code));
            // The blank code needs its own test, since admits() with empty kinds lets everything
            // through.
            if (c.empty() || !admits(g.kinds, c))
                continue;
            const std::string b = engine::trim(r.text(bh));
            // The row numbers are a whitelist: an empty one gathers nothing from this table.
            if (std::find(g.rows.begin(), g.rows.end(), b) == g.rows.end())
                continue;
            ListEntry e{identityOf(r, code, name, sponsor, type, category), cell >= 0 ? r.num(cell) : Decimal()};
            rows.push_back(std::move(e));
        }
    }
    // Stable, so among equal codes the row gathered first stays first and supplies the identity
    // below.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ListEntry& a, const ListEntry& b) { return a.id.code < b.id.code; });
    // Cleared only after all tables were read, so a stop leaves the caller's list as it was.
    out.clear();
    for (ListEntry& e : rows) {
        // Equal codes are adjacent after the sort: A with 2, B with 1 and A with 3 become A with 5
        // and B with 1.
        if (!out.empty() && out.back().id.code == e.id.code)
            out.back().carried += e.carried;
        else
            out.push_back(std::move(e));
    }
    return true;
}

// Holds the state shared by the steps of one comparison. Rows are referred to by index, not by
// pointer, because append() can move the whole vector. The source list is held by reference and
// must outlive the builder.
struct Builder {
    const SourceList& s;
    Comparison result;
    std::unordered_map<std::string, std::size_t> byNow, byLast;

    std::size_t append()
    {
        Row r;
        // Both years get a zero in each slot at once, so a figure that is never read shows as 0
        // and slot indexes are in range.
        r.c.assign(figureNames().size(), Decimal());
        r.h.assign(figureNames().size(), Decimal());
        result.rows.push_back(std::move(r));
        return result.rows.size() - 1;
    }

    // Without a predicate in the source list, each entry takes part.
    bool takesPart(const ListEntry& e) const { return !s.takesPart || s.takesPart(e); }

    void identities(const std::vector<ListEntry>& list)
    {
        for (const ListEntry& e : list) {
            // The first entry of a code makes the row; a repeat would otherwise add a second row
            // for the same institution.
            if (!takesPart(e) || byNow.count(e.id.code))
                continue;
            const std::size_t i = append();
            result.rows[i].now = e.id;
            byNow.emplace(e.id.code, i);
        }
    }

    std::optional<std::size_t> rowOf(Year year, const std::string& code) const
    {
        // This year's rows are tried first for either year. A code known only from last year's
        // list is found only when asking for last year, so this year's reads do not fill such a
        // row.
        if (auto it = byNow.find(code); it != byNow.end())
            return it->second;
        if (year == Year::Last)
            if (auto it = byLast.find(code); it != byLast.end())
                return it->second;
        return std::nullopt;
    }

    void join(const std::vector<ListEntry>& list)
    {
        for (const ListEntry& e : list) {
            if (!takesPart(e))
                continue;
            std::size_t i;
            // Needs identities() to have run: a code present in both years then shares one row,
            // and one seen only last year gets a new row without a current identity.
            if (auto found = rowOf(Year::Last, e.id.code))
                i = *found;
            else
                i = append();
            result.rows[i].last = e.id;
            byLast.emplace(e.id.code, i);
        }
    }

    // One read of one year; false (and the stop line set) when its table is missing.
    bool read(const Read& rd, Year year, const fs::path& dir)
    {
        const bool last = year == Year::Last;
        // Last year's table, cells and figures each replace the common ones only when given; an
        // empty setting falls back to this year's.
        auto table = openOrStop(dir, last && !rd.lastTable.empty() ? rd.lastTable : rd.table, result.stop);
        if (!table)
            return false;
        engine::Table& t = *table;
        const auto& cells = last && !rd.lastCells.empty() ? rd.lastCells : rd.cells;
        const auto& figures = last && !rd.lastFigures.empty() ? rd.lastFigures : rd.figures;
        // A mistake in the source list, not in the data. compare() catches only UnfitTable, so
        // this goes through to its caller.
        if (cells.size() != figures.size())
            throw std::logic_error("表 " + rd.table + " 的读数单元与比较字段个数不同");
        // Cell names and figure names are resolved once and stay paired by position: fields[k] is
        // read into slots[k].
        std::vector<int> fields;
        std::vector<std::size_t> slots;
        for (std::size_t k = 0; k < cells.size(); ++k) {
            fields.push_back(t.field(cells[k]));
            slots.push_back(figureSlot(figures[k]));
        }
        const Kinds& kinds = last ? rd.lastKinds : rd.thisKinds;
        const int code = t.field("xxdm"), bh = t.field("bh");
        for (std::size_t i = 0; i < t.size(); ++i) {
            engine::Record r = t.record(i);
            const std::string c = engine::trimRight(r.text(code));
            if (!admits(kinds, c) || engine::trim(r.text(bh)) != rd.row)
                continue;
            std::size_t target;
            // A code that rowOf() does not find is passed over unless the source list lets reads
            // add rows.
            if (auto found = rowOf(year, c))
                target = *found;
            else if (s.readsAddRows)
                target = append();
            else
                continue;
            std::vector<Decimal>& into = last ? result.rows[target].h : result.rows[target].c;
            // Assigns instead of adding, so a later read into the same slot of the same row
            // replaces the earlier value.
            for (std::size_t k = 0; k < fields.size(); ++k)
                into[slots[k]] = r.num(fields[k]);
        }
        return true;
    }
};

}  // namespace

bool admits(const Kinds& kinds, std::string_view code)
{
    // Empty kinds admit any code, even an empty one. Otherwise the first character decides: kinds
    // "13" admit "3021" but not "2021".
    if (kinds.empty())
        return true;
    return !code.empty() && kinds.find(code.front()) != std::string::npos;
}

const std::vector<std::string>& figureNames()
{
    // Built on first use and then shared. The order is a contract: it gives the slots in Row::c
    // and Row::h and the column order of the written table, 48 names in all.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = {"x1", "x2", "x4", "x5", "x7", "x8", "x9", "x10",
                                      "z1", "z2", "z3", "z4", "z5"};
        for (int i = 1; i <= 9; ++i)
            n.push_back("b" + std::to_string(i));
        // Sits between b9 and b10, so b9 is slot 21, b9a 22 and b10 23. Slots should be found by
        // name, not worked out from the number.
        n.push_back("b9a");
        for (int i = 10; i <= 13; ++i)
            n.push_back("b" + std::to_string(i));
        for (int i = 1; i <= 9; ++i)
            n.push_back("f" + std::to_string(i));
        n.push_back("f9a");
        for (int i = 10; i <= 16; ++i)
            n.push_back("f" + std::to_string(i));
        for (int i = 1; i <= 4; ++i)
            n.push_back("j" + std::to_string(i));
        return n;
    }();
    return names;
}

std::size_t figureSlot(std::string_view name)
{
    const auto& n = figureNames();
    const auto it = std::find(n.begin(), n.end(), name);
    // An unknown name is a programming error and throws, so no wrong slot is ever returned.
    if (it == n.end())
        throw std::logic_error("比较表中没有数字 " + std::string(name));
    return static_cast<std::size_t>(it - n.begin());
}

const Decimal& Row::figure(Year year, std::string_view name) const
{
    // The reference points into the row and lasts only as long as the row does.
    return (year == Year::This ? c : h)[figureSlot(name)];
}

std::string stopLine(const fs::path& tableWithoutExtension)
{
    return model::missingFile(tableWithoutExtension) + "  无法检测";
}

namespace {

// The steps of a comparison in order, up to the first stop.
void build(Builder& b, const fs::path& thisDir, const fs::path& lastDir)
{
    const SourceList& s = b.s;
    std::string& stop = b.result.stop;
    std::vector<ListEntry> list;

    // The order within the condition matters: the presence test comes first, and whichever part
    // fails has already set `stop`.
    if (!tested(thisDir, s.thisYear.presence, stop) || !gatherList(s.thisYear, s.carried, thisDir, list, stop))
        return;
    // Must use the list now, because the same variable is refilled with last year's entries below.
    b.identities(list);
    if (!tested(lastDir, s.lastYear.presence, stop) || !gatherList(s.lastYear, s.carried, lastDir, list, stop))
        return;
    b.join(list);

    // All of this year's reads come before the later tests and last year's reads, so the stop
    // reported is the first in this order.
    for (const Read& rd : s.reads)
        if (!b.read(rd, Year::This, thisDir))
            return;
    if (!tested(thisDir, s.testedAfterReads, stop))
        return;
    for (const Read& rd : s.reads)
        if (rd.lastYear && !b.read(rd, Year::Last, lastDir))
            return;
}

}  // namespace

Comparison compare(const SourceList& s, const fs::path& thisDir, const fs::path& lastDir)
{
    Builder b{s, {}, {}, {}};
    // Rows built before an exception stay in the result, so callers have to look at `stop` before
    // trusting the figures to be complete.
    try {
        build(b, thisDir, lastDir);
    } catch (const engine::UnfitTable& e) {
        // A table it cannot read stops it as a missing one does.
        b.result.stop = model::unfitLine(e, "无法检测");
    }
    // The move is needed because `result` is a member of a local object and would otherwise be
    // copied.
    return std::move(b.result);
}

Comparison compare(const SourceList& s)
{
    return compare(s, engine::dataDir(), engine::lastYearDir());
}

fs::path comparisonTablePath()
{
    return engine::tempDir() / "c_temp";
}

void writeComparisonTable(const Comparison& comparison, const fs::path& to)
{
    // The name column takes its width from the school header definition, with 60 for a header
    // without that field.
    const int nameWidth = [] {
        for (const engine::Field& f : model::schoolHeader())
            if (f.name == "xxmc")
                return f.width;
        return 60;
    }();
    engine::Structure st;
    // Five identity columns for each year come first, then all figures of "c", then all of "h": 10
    // + 48 + 48 = 106 columns.
    for (const char* year : {"c", "h"}) {
        const std::string y(year);
        st.push_back(engine::C(y + "code", 5));
        st.push_back(engine::C(y + "name", nameWidth));
        st.push_back(engine::C(y + "xxjbz", 3));
        st.push_back(engine::C(y + "bxlx", 2));
        st.push_back(engine::C(y + "xzlb", 2));
    }
    for (const char* year : {"c", "h"})
        for (const std::string& f : figureNames())
            st.push_back(engine::N(year + f, 20, 4));

    engine::Table t = engine::Table::create(to, st);
    const std::size_t figures = figureNames().size();
    for (const Row& row : comparison.rows) {
        engine::Record r = t.appendBlank();
        // Values are written by running position, so the order of the loops below must match the
        // order in which the structure was built.
        int f = 0;
        for (const Identity* id : {&row.now, &row.last}) {
            r.setText(f++, id->code);
            r.setText(f++, id->name);
            r.setText(f++, id->sponsor);
            r.setText(f++, id->type);
            r.setText(f++, id->category);
        }
        for (std::size_t k = 0; k < figures; ++k)
            r.setNum(f++, row.c[k]);
        for (std::size_t k = 0; k < figures; ++k)
            r.setNum(f++, row.h[k]);
    }
    t.save();
}

// ---- Growth ----

Decimal Growth::countedNow() const { return now.isZero() ? Decimal(1) : now; }
// Zero counts as 1 for both years, so rate() never divides by zero: from 0 to 5 the difference is
// 5 - 1 = 4 and the rate 400.
Decimal Growth::countedLast() const { return last.isZero() ? Decimal(1) : last; }
Decimal Growth::difference() const { return countedNow() - countedLast(); }

Decimal Growth::rate(int decimals) const
{
    // Multiplies before dividing, so only the final quotient is cut to `decimals`. From 10 to 12
    // it is 2 * 100 / 10 = 20; a fall gives a negative rate when last year's figure is positive.
    return Decimal::divide(difference() * Decimal(100), countedLast(), decimals);
}

bool Growth::reaches(const Decimal& threshold) const
{
    if (threshold <= Decimal(0))
        return true;  // an absolute rate is never below a threshold of 0 or less
    // |c - h| * 100 >= threshold * |h|, all at one scale in 128 bits.
    const Decimal c = countedNow(), h = countedLast();
    // Both values are brought to the larger scale so their units compare directly: 1.5 and 2.25
    // become 150 and 225.
    const int s = std::max(c.scale(), h.scale());
    auto at = [s](const Decimal& d) {
        i128 u = d.units();
        for (int k = d.scale(); k < s; ++k)
            u *= 10;
        return u;
    };
    i128 diff = at(c) - at(h);
    if (diff < 0)
        diff = -diff;
    i128 base = at(h);
    if (base < 0)
        base = -base;
    // The threshold's units already contain its scale, so the left side is raised by the same
    // power of ten. From 10 to 12 with threshold 20.0, both sides are 2000, and the threshold
    // counts as reached. Nothing is divided, so nothing is rounded.
    i128 lhs = diff * 100;
    for (int k = 0; k < threshold.scale(); ++k)
        lhs *= 10;
    return lhs >= static_cast<i128>(threshold.units()) * base;
}

// ---- identities ----

std::string typeOf(const Identity& id)
{
    return id.type.substr(0, std::min<std::size_t>(2, id.type.size()));
}

std::string sponsorOf(const Identity& id)
{
    return id.sponsor.substr(0, std::min<std::size_t>(3, id.sponsor.size()));
}

Band sponsorBand(const Identity& id)
{
    const std::string s = sponsorOf(id);
    // Text comparison, which for three-digit codes gives the numeric order. The upper end is open,
    // so "811" falls to the local band; that one includes "965", and codes such as "970" belong to
    // no band.
    if (s >= "101" && s < "811")
        return Band::Central;
    if (s >= "811" && s <= "965")
        return Band::Local;
    if (s == "999")
        return Band::Private;
    return Band::None;
}

Counts typeIn(std::vector<std::string> types)
{
    // The list is moved into the returned predicate, which can therefore outlive the caller's
    // arguments.
    return [types = std::move(types)](const Identity& id) {
        return std::find(types.begin(), types.end(), typeOf(id)) != types.end();
    };
}

Counts bandBut(Band band, std::string notType)
{
    return [band, notType = std::move(notType)](const Identity& id) {
        // The excluded type is compared with typeOf(), which has at most two characters, so a
        // longer string would exclude nothing.
        return sponsorBand(id) == band && typeOf(id) != notType;
    };
}

std::string fixed(const Decimal& v, int width, int decimals)
{
    std::string t = v.toString(decimals);
    // Pads on the left to align numbers: "3.50" at width 6 gets two blanks. A text longer than the
    // width is returned whole, not cut.
    if (static_cast<int>(t.size()) < width)
        t.insert(0, static_cast<std::size_t>(width) - t.size(), ' ');
    return t;
}

}  // namespace qv::lastyear
