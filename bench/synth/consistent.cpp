// The consistent figures of the synthetic data set: a clean year.
#include "synth/parts.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"
#include "model/layout.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <variant>

namespace qv::synth::detail {

namespace {

using model::RowKey;
using model::TableLayout;

// ---- schools ----


std::string pad4(int n)
{
    // Pads to at least four digits: 7 gives "0007". A number of five digits or more comes out
    // whole, so a school code built from it grows longer instead of being cut.
    std::string s = std::to_string(n);
    return std::string(s.size() < 4 ? 4 - s.size() : 0, '0') + s;
}

bool in(std::string_view v, std::initializer_list<std::string_view> set)
{
    return std::find(set.begin(), set.end(), v) != set.end();
}

std::string typeOf(char kind, Rng& rng)
{
    switch (kind) {
    case '1': {
        // The limits are cumulative, so the shares of types 11, 12, 13, 14, 21 and 22 are 25, 35,
        // 10, 20, 3 and 7 percent. A draw of 59 is still "12", 60 is already "13".
        const std::int64_t p = rng.below(100);
        return p < 25 ? "11" : p < 60 ? "12" : p < 70 ? "13" : p < 90 ? "14" : p < 93 ? "21" : "22";
    }
    case '5': {
        const char* const adult[] = {"41", "42", "43", "44", "45", "46", "49"};
        return adult[rng.below(7)];
    }
    case '8': return "10";
    default: return "51";
    }
}

// Harnel, the province's education or other departments, private: as the
// kind and type of the school allow.
std::string sponsorOf(char kind, const std::string& type, const std::string& prov, Rng& rng)
{
    const std::string education = "9" + prov, other = "8" + prov;
    // The fixed cases come first: kind 6 and type 22 get 999 without drawing a number. Adding a
    // draw here would shift the random sequence and with it the figures made after it.
    if (kind == '6' || type == "22")
        return "999";
    if (kind == '5')
        return rng.below(5) < 3 ? education : other;
    if (kind == '8')
        return rng.below(2) == 0 ? "360" : other;
    // One in five schools of type 14 gets 999; the other four go on to the general draw below.
    if (type == "14" && rng.below(5) == 0)
        return "999";
    // Out of twenty: 0 to 2 give 360, 3 to 15 the education department, 16 to 19 the other
    // department.
    const std::int64_t p = rng.below(20);
    return p < 3 ? "360" : p < 16 ? education : other;
}

// The kind decides before the type, so the type matters for kind 1 alone. Type 11 gets the name of
// a university; kind 1 types not named here fall back to the plain word for an institute.
const char* nameOf(char kind, const std::string& type)
{
    if (kind == '5')
        return "成人高等学校";
    if (kind == '8')
        return "研究院";
    if (kind == '6')
        return "民办教育学院";
    if (type == "13")
        return "高等专科学校";
    if (type == "14")
        return "职业技术学院";
    if (type == "21")
        return "大学分校";
    return type == "11" ? "大学" : "学院";
}

// Of every twenty schools twelve regular institutions, four adult ones, two
// institutes and two other private institutions; in code order.
std::vector<Member> schoolsOf(int count, Rng& rng)
{
    const SchoolLists lists;
    // Indexed by the digit of the kind, so every kind counts its own schools from 1.
    std::array<int, 10> serial{};
    std::vector<Member> out;
    for (int i = 0; i < count; ++i) {
        // With 3,000 schools the slots give 1,800 of kind 1, 600 of kind 5, 300 of kind 8 and 300
        // of kind 6. A count that is no multiple of twenty favours the earlier slots.
        const int slot = i % 20;
        Member m;
        m.kind = slot < 12 ? '1' : slot < 16 ? '5' : slot < 18 ? '8' : '6';
        Identity id;
        const auto& prov = lists.provinces[static_cast<std::size_t>(rng.below(std::int64_t(lists.provinces.size())))];
        id.provcode = prov.first;
        id.provname = prov.second;
        // The type has to be drawn before the sponsor, which depends on it; the graduate and
        // network flags below read the type, and the graduate flag the sponsor as well.
        m.type = typeOf(m.kind, rng);
        m.sponsor = sponsorOf(m.kind, m.type, id.provcode, rng);
        // A code put together from a province need not be in the sponsor list. It is replaced
        // before the graduate flag and the identity use it, so both see the same sponsor.
        if (!lists.sponsors.count(m.sponsor))
            m.sponsor = "360";
        // The kind's digit leads the code, so equal serials of different kinds do not clash: the
        // third school of kind 5 is "50003".
        const int n = ++serial[static_cast<std::size_t>(m.kind - '0')];
        id.code = std::string(1, m.kind) + pad4(n);
        id.name = id.provname + "第" + std::to_string(n) + nameOf(m.kind, m.type);
        id.english = "Synthetic Institution " + id.code;
        id.bxlx = m.type;
        id.xxjbz = m.sponsor;
        id.nature = m.kind == '1' ? 1 + static_cast<int>(rng.below(12)) : 0;
        id.xz = "1";
        // Kind 8 has graduate students throughout; of kind 1, seven in ten of types 11 and 12 that
        // are not private. The random number is drawn last and only if the other conditions hold,
        // so reordering them changes the draws of the schools that follow.
        m.graduate = m.kind == '8' ||
                     (m.kind == '1' && in(m.type, {"11", "12"}) && m.sponsor != "999" && rng.below(10) < 7);
        m.network = m.kind == '1' && in(m.type, {"11", "12"}) && rng.below(5) == 0;
        m.school = describe(id, lists, rng);
        out.push_back(std::move(m));
    }
    // The schools were made with their kinds mixed. The codes compare as text and begin with the
    // kind, so the sorted list runs through kinds 1, 5, 6 and 8 in turn. The table writers draw
    // their figures in this order.
    std::sort(out.begin(), out.end(),
              [](const Member& a, const Member& b) { return a.school.fields.at("xxdm") < b.school.fields.at("xxdm"); });
    return out;
}

// The schools that fill a table.
bool fills(const std::string& table, const Member& m)
{
    // The writers in this file ask here before drawing, so a school left out of a table uses up no
    // random numbers. A table not named below falls to the last line and is filled by every kind
    // but 8.
    const char k = m.kind;
    if (in(table, {"gjj211", "gjj25", "gjj37"}))
        return m.graduate;
    if (table == "gjj212")
        return k == '1';
    if (table == "gjj213")
        return k == '1' || k == '5';
    if (table == "gjj214")
        return m.network;
    if (in(table, {"gjj221", "gjj222", "gjj231", "gjj232", "gjj24"}))
        return k != '6';
    if (in(table, {"gjj261", "gjj262", "gjj263", "gjj264"}))
        return k != '8';
    if (table == "gjj28")
        return k == '1' || k == '8';
    if (in(table, {"gjj921", "gjj922"}))
        return (k == '1' || k == '5') && m.sponsor == "999";  // the private colleges
    if (in(table, {"gjj27", "gjj91", "gjj93"}))
        return true;
    return k != '8';  // staff, teachers, assets, buildings
}

// The levels of study of the rows of 231 (rows 01 to 09) and of 221 (their
// rows 03, 05 ... 19): doctoral, master's, graduate class, regular
// undergraduate and junior college, adult, network. 0: a row of no level.
int levelOf(const std::string& table, int row)
{
    if (table == "gjj231")
        return row;
    if (table == "gjj221" && row >= 3 && row <= 19 && row % 2 == 1)
        return (row - 1) / 2;
    return 0;
}

bool teaches(const Member& m, int level)
{
    if (level <= 3)
        return m.graduate;
    if (level <= 5)
        return m.kind == '1';
    if (level <= 7)
        return m.kind == '1' || m.kind == '5';
    return m.network;
}

// ---- the figures of a row ----

// How the cells of a row of a table hang together.
struct Shape {
    // A pair {2, 1} means that cell 2 is drawn from 1 up to cell 1, or is zero where cell 1 is
    // zero.
    std::vector<std::pair<int, int>> capped;  // cell drawn within another
    std::vector<int> zero;                    // cells that stay zero
    // Listing a cell here keeps draw() from filling it and women() from scaling it; derive() then
    // has to set it.
    std::vector<int> derived;                 // set by derive()
    // The default does nothing, so draw() and women() can call it without asking whether a shape
    // has totals.
    std::function<void(Cells&, int nz)> derive = [](Cells&, int) {};
    // Zero years means that the row has no cells by year, which also switches off the entrants
    // rule in draw().
    int firstYear = 0, years = 0;             // the cells of the years of study
    int entrants = 0;                         // the cell of the entrants (the first year)
};

// Both ends are included; a range with `from` above `to` adds up to 0.
std::int64_t sum(const Cells& c, int from, int to)
{
    std::int64_t s = 0;
    for (int k = from; k <= to; ++k)
        s += c[static_cast<std::size_t>(k)];
    return s;
}

// In school the years of the course; the expected graduates the top year.
Shape course(std::vector<std::pair<int, int>> capped, int inSchool, int firstYear, int years, int expected,
             int entrants = 3)
{
    Shape s;
    s.capped = std::move(capped);
    s.firstYear = firstYear;
    s.years = years;
    s.entrants = entrants;
    s.derived = {inSchool};
    // An expected cell of 0 stands for a table without one, since cells count from 1.
    if (expected)
        s.derived.push_back(expected);
    // The parameters are captured by value because the function outlives this call. For gjj212
    // with nz 3 the years start at cell 7, so cell 12 copies cell 9 (7 + 3 - 1). An nz of 0 is
    // treated as 1 and copies the first year.
    s.derive = [inSchool, firstYear, years, expected](Cells& c, int nz) {
        c[static_cast<std::size_t>(inSchool)] = sum(c, firstYear, firstYear + years - 1);
        if (expected)
            c[static_cast<std::size_t>(expected)] = c[static_cast<std::size_t>(firstYear + std::max(1, nz) - 1)];
    };
    return s;
}

// Cell `total` the sum of the cells from..to.
Shape totalOf(int total, int from, int to)
{
    Shape s;
    s.derived = {total};
    s.derive = [=](Cells& c, int) { c[static_cast<std::size_t>(total)] = sum(c, from, to); };
    return s;
}

Shape capping(std::vector<std::pair<int, int>> capped)
{
    Shape s;
    s.capped = std::move(capped);
    return s;
}

Shape shapeOf(const std::string& table)
{
    if (table == "gjj211")
        return course({{2, 1}, {4, 3}}, 5, 6, 3, 9);
    // Cell 6 adds up the years in cells 7 to 11 and cell 12 takes the top year; the graduates' and
    // entrants' sub-cells 2, 4 and 5 stay within cells 1 and 3.
    if (table == "gjj212")
        return course({{2, 1}, {4, 3}, {5, 3}}, 6, 7, 5, 12);
    if (table == "gjj213")
        return course({{2, 1}, {4, 3}}, 5, 6, 6, 12);
    // No expected graduates here, and the entrants stand in cell 2 instead of the usual 3.
    if (table == "gjj25")
        return course({}, 3, 4, 3, 0, 2);
    if (table == "gjj214") {
        Shape s = capping({{2, 1}, {4, 3}, {5, 3}});
        // Cell 6 is drawn like the others and only raised where needed: 25 students with 40
        // entrants become 40. It is not listed as derived, because it would then be neither drawn
        // nor scaled and would merely repeat the entrants.
        s.derive = [](Cells& c, int) { c[6] = std::max(c[6], c[3]); };  // the entrants among the students
        return s;
    }
    if (table == "gjj221")
        return totalOf(1, 2, 16);
    if (table == "gjj222" || table == "gjj232")
        return totalOf(1, 2, 7);
    if (table == "gjj261") {
        Shape s = capping({{6, 9}});  // the entrants among the students in school
        s.zero = {1, 2, 4, 5, 7, 8};  // only the self-study students
        return s;
    }
    if (table == "gjj263") {
        Shape s;
        s.zero = {1, 2};
        return s;
    }
    if (table == "gjj27")
        return capping({{2, 1}, {4, 3}});
    if (table == "gjj28") {
        // The total covers cells 6 to 10 alone; the capped cells 1 to 4 are not part of it and can
        // be emptied later without upsetting it.
        Shape s = totalOf(5, 6, 10);
        s.capped = {{2, 1}, {4, 3}};
        return s;
    }
    if (table == "gjj231") {
        // Increases, decreases within what there was, and the balance.
        Shape s;
        s.derived = {2, 7, 16};
        s.derive = [](Cells& c, int) {
            c[2] = sum(c, 3, 6);
            const std::int64_t room = c[1] + c[2];
            std::int64_t out = sum(c, 8, 15);
            if (out > room) {
                // Scales the decreases down to what there is. With room 10 and decreases of 15 and
                // 5, the cells become 15 * 10 / 20 = 7 and 5 * 10 / 20 = 2. The division rounds
                // down, hence the new sum (9) below, which leaves cell 16 at 1 and never below
                // zero.
                for (int k = 8; k <= 15; ++k)
                    c[static_cast<std::size_t>(k)] = c[static_cast<std::size_t>(k)] * room / out;
                out = sum(c, 8, 15);
            }
            c[7] = out;
            c[16] = room - out;
        };
        return s;
    }
    if (table == "gjj31") {
        // The staff of the school proper and of its other units; the other
        // persons (x10 on) stand apart.
        Shape s;
        s.derived = {1, 2};
        s.derive = [](Cells& c, int) {
            // Cell 2 has to be set first, as cell 1 is built on it.
            c[2] = sum(c, 3, 6);
            c[1] = c[2] + sum(c, 7, 9);
        };
        return s;
    }
    if (table == "gjj91") {
        // The items within their totals; no boarders (they are counted
        // against gjj212); research units where gjj31 has research staff.
        Shape s;
        s.zero = {22, 23};
        s.derived = {26};
        // The order counts: the total 26 is made first, 24 is cut to it and 25 then to the cut 24.
        // With a total of 100, drawn values of 300 and 150 both end at 100. Cell 32 is raised to
        // cell 31 instead. The function indexes up to cell 32, so the table needs at least that
        // many.
        s.derive = [](Cells& c, int) {
            c[26] = c[27] + c[28] + c[29];
            c[24] = std::min(c[24], c[26]);
            c[25] = std::min(c[25], c[24]);
            c[30] = std::min(c[30], c[26]);
            c[32] = std::max(c[31], c[32]);
            c[12] = std::max<std::int64_t>(c[12], 1);
            c[5] = std::max<std::int64_t>(c[5], 1);  // undergraduate and college majors
            c[6] = std::max<std::int64_t>(c[6], 1);
        };
        return s;
    }
    if (table == "gjj42") {
        Shape s = capping({{2, 1}, {3, 1}, {4, 1}});
        s.derived = {6};
        s.derive = [](Cells& c, int) { c[6] = c[7] + c[8]; };
        return s;
    }
    // Tables without rules of their own have all their cells drawn freely.
    return Shape{};
}

bool listed(const std::vector<int>& v, int k)
{
    return std::find(v.begin(), v.end(), k) != v.end();
}

// A row's cells drawn from 0..max (about a quarter of them empty; those of
// `empty` always), then the capped cells within theirs and the totals derived.
Cells draw(const Shape& s, int n, int nz, std::int64_t max, Rng& rng, const std::vector<int>& empty = {})
{
    // The derive functions index their cells without checking them, so a shape whose totals lie
    // beyond the table's n cells is stopped before anything is drawn.
    for (int k : s.derived)
        if (k > n)
            throw std::logic_error("synthetic shape beyond the cells of its table");
    // Index 0 stays unused, so that cell k is the k-th value field of the layout; Writer::row()
    // relies on this.
    Cells c(static_cast<std::size_t>(n) + 1);
    for (int k = 1; k <= n; ++k) {
        if (listed(s.derived, k) || listed(s.zero, k) || listed(empty, k))
            continue;
        // Years beyond the length of the course stay zero. In gjj212 a three-year course fills
        // cells 7 to 9 and leaves 10 and 11 empty.
        if (s.years && k >= s.firstYear && k < s.firstYear + s.years && k - s.firstYear >= nz)
            continue;
        c[static_cast<std::size_t>(k)] = rng.below(4) == 0 ? 0 : rng.below(max + 1);
    }
    // Replaces the value drawn above with one within the cell it belongs to. Where the outer cell
    // has anyone, the inner one gets at least 1; where it is zero, so is the inner one, even if
    // the loop above had filled it.
    for (const auto& [k, of] : s.capped)
        if (!listed(s.zero, k) && !listed(empty, k))
            c[static_cast<std::size_t>(k)] = c[static_cast<std::size_t>(of)] > 0 ? 1 + rng.below(c[static_cast<std::size_t>(of)]) : 0;
    // The entrants are the first year's students.
    if (s.years && s.entrants)
        c[static_cast<std::size_t>(s.firstYear)] = c[static_cast<std::size_t>(s.entrants)];
    // Comes last because the totals read the first-year cell just set. For a three-year gjj212 row
    // with 40 entrants and later years of 25 and 30, cells 7 to 9 are 40, 25, 30; the total
    // becomes 95 and the expected graduates 30.
    s.derive(c, nz);
    return c;
}

// The women among a row: its drawn cells scaled, the totals derived again.
Cells women(const Shape& s, const Cells& of, int nz, Rng& rng)
{
    // One share, 300 to 599, serves the whole row. With a share per cell, a capped cell could
    // outgrow the one it lies within, and the entrants could differ from the first year.
    const std::int64_t share = 300 + rng.below(300);  // per thousand
    Cells c(of.size());
    // With a share of 450 a cell of 40 gives 18; a cell of 2 would round down to 0 and is lifted
    // to 1. Zero stays zero, so a scaled cell never exceeds its source. Derived cells are skipped
    // here, since a scaled total would miss the sum of its rounded parts.
    for (std::size_t k = 1; k < of.size(); ++k)
        if (!listed(s.derived, static_cast<int>(k)))
            c[k] = of[k] > 0 ? std::max<std::int64_t>(1, of[k] * share / 1000) : 0;
    s.derive(c, nz);
    return c;
}

// `into` must be at least as long as `c`, as its length is not checked.
void add(Cells& into, const Cells& c)
{
    for (std::size_t k = 1; k < c.size(); ++k)
        into[k] += c[k];
}

// ---- fixed-row tables ----

// A row that is the sum of others, or a row within another (women).
struct Sum {
    // With no parts the row is all zeros, which is how planOf() marks rows that are to stay empty.
    std::string row;
    std::vector<std::string> parts;
};
struct Share {
    // The row is made by women() from the row `of`, whatever the part stands for: it keeps 30 to
    // just under 60 percent of each drawn cell, and at least 1 of a cell that is not zero.
    std::string row;
    std::string of;
};
using Step = std::variant<Sum, Share>;

std::vector<std::string> rows(int from, int to, int step = 1)
{
    std::vector<std::string> out;
    for (int r = from; r <= to; r += step)
        out.push_back(pad2(r));
    return out;
}

// How the rows hang together, in the order they are derived.
std::vector<Step> planOf(const TableLayout& l, const std::vector<CatalogueRow>& cat)
{
    // A step may read rows that are drawn outside the plan or made by an earlier step;
    // writeFixed() fetches them with at(), which throws for others. A share of row 01 therefore
    // follows the sum that makes row 01.
    if (l.name == "gjj221") {
        std::vector<Step> p;
        for (int r = 4; r <= 20; r += 2)
            p.push_back(Share{pad2(r), pad2(r - 1)});
        p.push_back(Sum{"01", rows(3, 19, 2)});
        p.push_back(Sum{"02", rows(4, 20, 2)});
        return p;
    }
    if (l.name == "gjj261")
        return {Sum{"01", rows(3, 13)}, Share{"02", "01"}};
    // No diploma-exam and no television-university students.
    if (l.name == "gjj262")
        return {Sum{"01", {}}, Sum{"02", {}}, Sum{"03", {}}, Sum{"04", {}}, Share{"06", "05"}};
    if (l.name == "gjj264")
        return {Sum{"01", {}}, Sum{"02", {}}};
    // Rows 04 to 07 are drawn and the rest regroup them: 08 and 09 together, and likewise 10 to
    // 12, use each of the four once, so either group adds up to row 03.
    if (l.name == "gjj27")
        return {Sum{"03", rows(4, 7)}, Sum{"08", {"04", "05"}}, Sum{"09", {"06", "07"}},
                Sum{"10", {"04"}},     Sum{"11", {"05", "06"}}, Sum{"12", {"07"}}};
    // Two breakdowns of the drawn rows 03 to 07, rows 08 to 13 and rows 14 to 18, each use every
    // drawn row once and so add up to row 01. Rows 12, 13 and 18 have no parts and stay zero.
    if (l.name == "gjj28")
        return {Sum{"01", rows(3, 7)},     Sum{"08", {"03", "05"}}, Sum{"09", {"06"}}, Sum{"10", {"04"}},
                Sum{"11", {"07"}},         Sum{"12", {}},           Sum{"13", {}},     Sum{"14", {"03"}},
                Sum{"15", {"04"}},         Sum{"16", {"05"}},       Sum{"17", {"06", "07"}},
                Sum{"18", {}},             Share{"02", "01"}};
    if (l.name == "gjj31") {
        std::vector<Step> p = {Sum{"01", rows(3, 7)}};
        // Rows 10 to 14 are shares of rows 03 to 07, one to one. Row 08 adds them up and so has to
        // follow them, and row 09, a share of row 08, comes after that.
        for (int r = 10; r <= 14; ++r)
            p.push_back(Share{pad2(r), pad2(r - 7)});
        p.push_back(Sum{"08", rows(10, 14)});
        p.push_back(Share{"02", "01"});
        p.push_back(Share{"09", "08"});
        return p;
    }
    // Rows 08 and 15 are drawn directly; 02 and 09 have to be summed before row 01 can take them
    // in.
    if (l.name == "gjj42")
        return {Sum{"02", rows(3, 7)}, Sum{"09", rows(10, 14)}, Sum{"01", {"02", "08", "09", "15"}}};
    // Elsewhere a total row 01 adds up the other rows but those within the
    // row above them ("其中").
    std::vector<Step> p;
    // Without a first row 01 whose name marks it as a total there is no plan, and every row is
    // drawn independently.
    if (cat.empty() || cat.front().key != "01" || cat.front().name.find("计") == std::string::npos)
        return p;
    Sum total{"01", {}};
    std::string above;
    for (std::size_t i = 1; i < cat.size(); ++i) {
        // Given 01 (total), 02, 03 ("其中") and 04, row 03 becomes a share of 02 and row 01 is 02 +
        // 04, so nobody counts twice. `above` does not move on here, so several such rows in
        // succession all lie within the same row. One directly after row 01 has no row above it
        // and counts as an ordinary part.
        if (cat[i].name.find("其中") != std::string::npos && !above.empty()) {
            p.push_back(Share{cat[i].key, above});
            continue;
        }
        above = cat[i].key;
        total.parts.push_back(cat[i].key);
    }
    p.push_back(total);
    return p;
}

// For every school that fills the table, draws the rows outside the plan, clears the cells that
// must be empty, derives the planned rows, and then writes them all in catalogue order.
void writeFixed(const TableLayout& l, const std::vector<Member>& schools, Rng& rng)
{
    std::vector<CatalogueRow> cat = catalogueRows(l);
    if (l.key == RowKey::OnePerSchool)
        cat = {{"01", "总计"}};  // the school's one row is its key row
    const std::vector<Step> plan = l.key == RowKey::Bh ? planOf(l, cat) : std::vector<Step>{};
    // These rows are not drawn, since the plan would overwrite them and the draws would be wasted.
    std::set<std::string> made;  // rows the plan derives
    for (const Step& s : plan)
        made.insert(std::visit([](const auto& x) { return x.row; }, s));
    const Shape shape = shapeOf(l.name);
    Writer w(l);
    const int n = w.cells();
    for (const Member& m : schools) {
        if (!fills(l.name, m))
            continue;
        std::map<std::string, Cells> figures;
        for (const CatalogueRow& r : cat) {
            if (made.count(r.key))
                continue;
            const int level = levelOf(l.name, std::atoi(r.key.c_str()));
            figures[r.key] = level && !teaches(m, level) ? Cells(static_cast<std::size_t>(n) + 1)
                                                         : draw(shape, n, 0, 999, rng);
        }
        // Has to run between the drawing and the plan, so that sums and shares are built from the
        // cleared cells. It does not derive a row's own totals again, so it suits only cells that
        // no total of the same row includes. Missing rows and cells are passed over.
        const auto zeroCells = [&figures](const std::string& row, std::initializer_list<std::size_t> cells) {
            if (auto it = figures.find(row); it != figures.end())
                for (std::size_t k : cells)
                    if (k < it->second.size())
                        it->second[k] = 0;
        };
        if (l.name == "gjj28")  // no degrees for college and training students
            for (const char* row : {"06", "07"})
                zeroCells(row, {2});
        if (l.name == "gjj27") {
            // Row 02 at regular institutions only, never in x1, x2; row 01
            // where there are graduate students.
            zeroCells("02", m.kind == '1' ? std::initializer_list<std::size_t>{1, 2} : std::initializer_list<std::size_t>{1, 2, 3, 4});
            if (!m.graduate)
                zeroCells("01", {1, 2, 3, 4});
        }
        // Runs strictly in plan order, as later steps read rows that earlier ones put into
        // `figures`.
        for (const Step& s : plan) {
            if (const Sum* sum = std::get_if<Sum>(&s)) {
                // Totals within the parts are added like any other cell and need no new
                // derivation: the sum of the rows' totals is the total of the summed row.
                Cells c(static_cast<std::size_t>(n) + 1);
                for (const std::string& part : sum->parts)
                    add(c, figures.at(part));
                figures[sum->row] = c;
            } else {
                const Share& share = std::get<Share>(s);
                figures[share.row] = women(shape, figures.at(share.of), 0, rng);
            }
        }
        for (const CatalogueRow& r : cat) {
            std::map<std::string, std::string> text;
            // A layout that names no key field has its key written to "bh"; Writer::row() drops
            // the entry if the table has no such field.
            text[l.keyField.empty() ? "bh" : l.keyField] = r.key;
            if (!r.name.empty())
                text["bhname"] = r.name;
            if (l.name == "gjj91")
                text["x34"] = m.school.fields.at("xxmc") + "，由原两所学校合并组建，历史沿革详见学校概况。";
            // Follows the catalogue and not the plan: a derived row the catalogue does not list
            // can feed other rows but is not written.
            w.row(m.school, text, figures.at(r.key));
        }
    }
    w.save();
}

// ---- per-major tables ----

struct Major {
    std::string code, name;
};

// Keeps the order of the shipped list, which matters because writeMajors() picks majors by
// position.
std::vector<Major> pool(const std::string& list, const std::function<bool(const std::string&)>& take)
{
    std::vector<Major> out;
    for (const Row& r : shippedList(list))
        if (take(r.at("zydm")))
            out.push_back({r.at("zydm"), r.at("zydmname")});
    return out;
}

// The majors of the professional degrees ('4' or '5' leading): those of the
// shipped graduate catalogue, else (it holds the academic disciplines only)
// the categories 41 to 59, which writeProfessional() adds to the install's
// catalogue so that the checks find them.
std::vector<Major> professionalMajors()
{
    std::vector<Major> out = pool("yjzydm", [](const std::string& c) { return c[0] == '4' || c[0] == '5'; });
    if (!out.empty())
        return out;
    // Makes 19 * 5 = 95 codes of six digits, from "410100" to "590500". They begin with 4 or 5
    // like the codes looked for above.
    for (int d = 41; d <= 59; ++d)
        for (int s = 1; s <= 5; ++s)
            out.push_back({std::to_string(d) + "0" + std::to_string(s) + "00", "专业学位类别" + std::to_string(d) + "（" + std::to_string(s) + "）"});
    return out;
}

void writeProfessional(const std::vector<Major>& majors)
{
    if (majors.empty())
        return;
    const std::vector<Row> shipped = shippedList("yjzydm");
    // Checking the first code is enough: professionalMajors() returns either majors taken from the
    // catalogue or made-up ones, never a mixture. If the first is shipped, there is nothing to
    // add.
    if (std::any_of(shipped.begin(), shipped.end(), [&](const Row& r) { return r.at("zydm") == majors.front().code; }))
        return;
    const TableLayout& l = model::layout("yjzydm");
    ensureFolder(l);
    const auto path = model::tablePath("yjzydm");
    engine::Table t = engine::Table::exists(path) ? engine::Table::open(path) : model::createTable(l, path);
    for (const Major& m : majors) {
        engine::Record r = t.appendBlank();
        r.setText("zydm", m.code);
        r.setText("zydmname", m.name);
    }
    t.save();
}

// Built once per run and handed to every per-major table. The undergraduate list must not be empty
// when gjj212 has junior-college majors, because writeMajors() takes a remainder by its size.
struct Pools {
    std::vector<Major> academic = pool("yjzydm", [](const std::string&) { return true; });
    std::vector<Major> professional = professionalMajors();
    std::vector<Major> undergraduate = pool("gxzydm", [](const std::string& c) { return c[0] == '0' || c[0] == '1'; });
    std::vector<Major> junior = pool("gxzydm", [](const std::string& c) { return c[0] == '5'; });
};

// Junior-college groups of the college tables.
bool junior(const std::string& table, char group)
{
    if (table == "gjj212")
        return group == '2';
    if (table == "gjj213")
        return group == '3' || group == '6' || group == '9';
    if (table == "gjj214")
        return group == '6';
    return false;
}

// Returns a reference into `p`, so the pools have to outlive its use. `group` is the second digit
// of the category, as in junior().
const std::vector<Major>& majorsOf(const std::string& table, char group, const Pools& p)
{
    if (table == "gjj211" || table == "gjj25")
        return group == '4' || group == '5' ? p.professional : p.academic;
    return junior(table, group) ? p.junior : p.undergraduate;
}

// Cells a major row leaves empty: no degrees in junior colleges and
// graduate classes, no fresh entrants in network education.
std::vector<int> emptyOf(const std::string& table, char group)
{
    std::vector<int> out;
    if (junior(table, group) || (table == "gjj211" && group == '3'))
        out.push_back(2);
    if (table == "gjj214")
        out.push_back(4);
    return out;
}

std::string yearsOf(const std::string& table, char group)
{
    // An empty text means no length of study; writeMajors() passes it to draw() as 0 and writes it
    // to the nz field as it is.
    if (table == "gjj214")
        return "";
    // Four years fill cells 7 to 10 of gjj212 and make cell 10 the expected graduates; the other
    // courses with year cells fill three.
    if (table == "gjj212" && group == '1')
        return "4";
    return "3";
}

// The category rows a major row adds into: its kind's subtotal, its group's
// total (and in 213 the form of study), the school total.
std::vector<std::string> totalsOf(const std::string& table, const std::string& category)
{
    std::vector<std::string> out = {category, category.substr(0, 2) + "0", "001"};
    if (table == "gjj213") {
        // Groups go in threes to the first of each three: group 5 gives (5 - 1) / 3 * 3 + 1 = 4
        // and so row "340", group 9 gives row "370". A row of category "352" thus adds into "352",
        // "350", "001" and "340".
        const int g = category[1] - '0';
        out.push_back("3" + std::to_string((g - 1) / 3 * 3 + 1) + "0");
    }
    return out;
}

// Draws major rows for each school and adds them up into the category rows, so that the totals
// match the details by construction. The category rows also go into `totals`, from which
// writeChanges() takes its students, entrants and graduates.
void writeMajors(const TableLayout& l, const std::vector<Member>& schools, int majorRows, const Pools& pools, Rng& rng,
                 MajorTotals& totals)
{
    const std::vector<CatalogueRow> cat = catalogueRows(l);
    // In the three-digit keys a last digit of 0 is a subtotal and 1 the women's row, while a
    // leading 0 marks the school's totals. None of these takes majors of its own.
    std::vector<std::string> kinds;  // the categories that take majors
    for (const CatalogueRow& r : cat)
        if (r.key.size() == 3 && r.key[0] != '0' && r.key[2] >= '2')
            kinds.push_back(r.key);
    const Shape shape = shapeOf(l.name);
    const bool mapped = l.name == "gjj212";
    Writer w(l);
    const int n = w.cells();
    int school = 0;
    for (const Member& m : schools) {
        if (!fills(l.name, m))
            continue;
        // Counts only schools that fill this table, from 1; it shifts the choice of majors below.
        ++school;
        std::map<std::string, Cells> sums;
        // Every category row starts at zero, so a category without majors is still written, and
        // the at() calls below find any row the catalogue has.
        for (const CatalogueRow& r : cat)
            sums[r.key] = Cells(static_cast<std::size_t>(n) + 1);
        std::map<std::string, int> used;
        // `majorRows` includes the category rows: with 50 rows and 20 categories, up to 30 majors
        // are drawn. If the categories alone reach the number, they are written with zeros and no
        // majors follow.
        const int count = std::max(0, majorRows - static_cast<int>(cat.size()));
        struct Row {
            std::string zydm, name, zydmdz, mappedName, nz;
            Cells cells;
        };
        std::vector<Row> majors;
        for (int k = 0; k < count && !kinds.empty(); ++k) {
            // The categories take turns. A turn skipped below is not made up for, so a school can
            // end with fewer rows than asked. The loop condition keeps an empty `kinds` from
            // reaching the remainder.
            const std::string& category = kinds[static_cast<std::size_t>(k) % kinds.size()];
            if (l.name == "gjj213" && m.kind == '1' && category >= "370")
                continue;  // regular institutions take no full-time adult students
            const char group = category[1];
            const std::vector<Major>& list = majorsOf(l.name, group, pools);
            // Also catches an empty list, which would otherwise make the remainder below divide by
            // zero.
            if (used[category] >= static_cast<int>(list.size()))
                continue;  // every major of the list taken: no major twice
            // Each school starts seven places further along and then takes neighbours. In its
            // third school a category with a list of 10 starts at 21 % 10 = 1, then takes 2, 3 and
            // so on, wrapping round. As `used` stays below the list's size, no place comes up
            // twice.
            const int i = (school * 7 + used[category]++) % static_cast<int>(list.size());
            const Major& major = list[static_cast<std::size_t>(i)];
            const std::string nz = yearsOf(l.name, group);
            Row row{category + major.code, major.name, "", "", nz,
                    draw(shape, n, nz.empty() ? 0 : std::stoi(nz), 99, rng, emptyOf(l.name, group))};
            // Done before the row is added anywhere, so the totals and the women see the zero too.
            // The degrees in cell 2 are already empty through emptyOf().
            if (l.name == "gjj211" && group == '3')  // graduate classes: no graduates this year, no degrees
                row.cells[1] = 0;
            if (mapped) {
                // A junior-college major is paired with an undergraduate one by position, wrapping
                // round if that list is shorter; other majors map to themselves. The category
                // prefix stays the same either way.
                const Major& to = junior(l.name, group)
                                      ? pools.undergraduate[static_cast<std::size_t>(i) % pools.undergraduate.size()]
                                      : major;
                row.zydmdz = category + to.code;
                row.mappedName = to.name;
            }
            for (const std::string& t : totalsOf(l.name, category))
                add(sums.at(t), row.cells);
            // The women get no row per major; they exist only as sums in the group's row ending in
            // 1 and in "002".
            const Cells w = women(shape, row.cells, nz.empty() ? 0 : std::stoi(nz), rng);
            add(sums.at(category.substr(0, 2) + "1"), w);
            add(sums.at("002"), w);
            majors.push_back(std::move(row));
        }
        for (const CatalogueRow& r : cat) {
            std::map<std::string, std::string> text = {{"zydm", r.key}, {"zydmname1", r.name}, {"zydmname2", r.name}};
            if (mapped) {
                text["zydmdz"] = r.key;
                text["zydmnamedz"] = r.name;
            }
            w.row(m.school, text, sums.at(r.key));
        }
        // Keyed by table and then by school code, the way value() in changes.cpp looks cells up.
        // Schools that do not fill the table have no entry and read as zero there.
        totals[l.name][m.school.fields.at("xxdm")] = sums;
        for (const Row& r : majors) {
            std::map<std::string, std::string> text = {
                {"zydm", r.zydm}, {"zydmname1", r.name}, {"zydmname2", r.name}, {"nz", r.nz}};
            if (mapped) {
                text["zydmdz"] = r.zydmdz;
                text["zydmnamedz"] = r.mappedName;
            }
            w.row(m.school, text, r.cells);
        }
    }
    w.save();
}

// The schools that teach network students are the pilot schools of online
// education: the list the national office fills before the survey.
void writePilots(const std::vector<Member>& schools)
{
    // The list is added to if the install already has the table, and created otherwise.
    const TableLayout& l = model::layout("ycjy");
    ensureFolder(l);
    const auto path = model::tablePath("ycjy");
    engine::Table t = engine::Table::exists(path) ? engine::Table::open(path) : model::createTable(l, path);
    for (const Member& m : schools)
        if (m.network)
            t.appendBlank().setText("xxdm", m.school.fields.at("xxdm"));
    t.save();
}

}  // namespace

Writer::Writer(const TableLayout& l)
{
    ensureFolder(l);
    t_.emplace(model::createTable(l, model::tablePath(l.name)));
    // Field numbers are looked up once here, as row() runs for every record of the table.
    for (const std::string& name : model::schoolHeaderNames())
        header_.emplace_back(t_->field(name), name);
    for (std::size_t k = 0; k < l.values.size(); ++k) {
        const int f = t_->field(l.values[k].field);
        const engine::FieldType type = t_->structure()[static_cast<std::size_t>(f)].type;
        // A value field that is not numeric is kept as -1 and not left out, so that position k
        // still matches cell k + 1; row() skips it.
        cells_.push_back(type == engine::FieldType::Numeric || type == engine::FieldType::Float ? f : -1);
    }
}

void Writer::row(const School& s, const std::map<std::string, std::string>& text, const Cells& c)
{
    const auto h = header(s);
    engine::Record r = t_->appendBlank();
    for (const auto& [f, name] : header_)
        r.setText(f, h.at(name));
    for (const auto& [name, value] : text) {
        // Callers may name fields that only some layouts have, such as bhname or zydmname2; those
        // the table lacks are dropped without an error.
        if (!t_->hasField(name))
            continue;
        if (t_->structure()[static_cast<std::size_t>(t_->field(name))].type == engine::FieldType::Memo)
            r.setMemo(name, value);
        else
            r.setText(name, value);
    }
    for (std::size_t k = 0; k < cells_.size(); ++k)
        if (cells_[k] >= 0 && k + 1 < c.size())
            r.setNum(cells_[k], engine::Decimal(c[k + 1]));
}

TableSet::TableSet(const std::vector<std::string>& tables)
{
    // The catalogue rows are read once per table and kept, because write() goes through them for
    // every school.
    for (const std::string& name : tables) {
        const TableLayout& l = model::layout(name);
        writers_.emplace(name, Writer(l));
        rows_[name] = catalogueRows(l);
    }
}

Writer* TableSet::writer(const std::string& table)
{
    // Null tells the caller that the table is not in this set.
    const auto it = writers_.find(table);
    return it == writers_.end() ? nullptr : &it->second;
}

void TableSet::write(const std::string& table, const School& s, const std::vector<Cells>& figures)
{
    Writer* w = writer(table);
    // A table that was not asked for is passed over, so callers such as writeChanges() can hand in
    // all their tables whatever the options chose.
    if (!w)
        return;
    for (const CatalogueRow& r : rows_.at(table)) {
        // The row key doubles as the index: "05" takes figures[5], and figures[0] is never used. A
        // key that is not a number, or lies beyond the figures, still gets its row, but with no
        // numbers set.
        const std::size_t row = static_cast<std::size_t>(std::atoi(r.key.c_str()));
        std::map<std::string, std::string> text = {{"bh", r.key}};
        if (!r.name.empty())
            text["bhname"] = r.name;
        w->row(s, text, row >= 1 && row < figures.size() ? figures[row] : Cells());
    }
}

void TableSet::save()
{
    for (auto& [name, w] : writers_)
        w.save();
}

// All figures come from one generator seeded by the options. The order of the calls below is
// therefore part of the result: moving one, or adding a draw, changes what is made after it.
void makeConsistent(const Options& options)
{
    Rng rng(options.seed);
    const std::vector<Member> members = schoolsOf(options.schools, rng);
    std::vector<School> schools;
    for (const Member& m : members)
        schools.push_back(m.school);
    writeGjj11(schools);
    const Pools pools;
    std::vector<std::string> staff, resources, changes;
    MajorTotals totals;
    // Per-major and fixed-row tables are written at once; the other three groups are only
    // collected. That way `totals` is complete before writeChanges() reads it, wherever the
    // per-major tables stand in the list. The names are tested before the key, so a table claimed
    // by a group never reaches the general writers.
    for (const TableLayout* l : tablesOf(options)) {
        if (staffTable(l->name))
            staff.push_back(l->name);
        else if (resourceTable(l->name))
            resources.push_back(l->name);
        else if (changeTable(l->name))
            changes.push_back(l->name);
        else if (l->key == RowKey::Zydm)
            writeMajors(*l, members, std::max(0, options.majorRows), pools, rng, totals);
        else
            writeFixed(*l, members, rng);
    }
    writeStaff(staff, members, rng);
    writeResources(resources, members, rng);
    // Needs the totals of gjj211 to gjj214. If one of these was not among the chosen tables, its
    // levels count as zero students.
    writeChanges(changes, members, totals, rng);
    writePilots(members);
    // Adds the made-up professional majors to the catalogue, so that the codes used in the major
    // rows can be found there.
    writeProfessional(pools.professional);
}

}  // namespace qv::synth::detail
