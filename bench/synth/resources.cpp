// Land, assets and buildings of the consistent set, with the private
// colleges' ownership tables: each school's figures drawn once, so that the
// ownership groups repeat what gjj411 and gjj42 hold.
#include "synth/parts.h"

#include "model/layout.h"

#include <algorithm>

namespace qv::synth::detail {

namespace {

Cells zeros(int n)
{
    return Cells(static_cast<std::size_t>(n) + 1);
}

std::int64_t between(Rng& rng, std::int64_t from, std::int64_t to)
{
    return from + rng.below(to - from + 1);
}

// A share in per cent of a figure.
std::int64_t percent(std::int64_t v, std::int64_t p)
{
    return v * p / 100;
}

// `total` split into `parts` figures that add up to it, the first the
// largest (every other one at most 30,000: the small rooms' ceilings).
std::vector<std::int64_t> split(std::int64_t total, int parts, Rng& rng)
{
    std::vector<std::int64_t> out(static_cast<std::size_t>(parts));
    std::int64_t left = total;
    for (int k = parts - 1; k > 0; --k) {
        out[static_cast<std::size_t>(k)] = left > 0 ? rng.below(std::min<std::int64_t>(left / 2, 30000) + 1) : 0;
        left -= out[static_cast<std::size_t>(k)];
    }
    out.front() = left;
    return out;
}

// One ownership table of a private college: detail rows 'g01'.. under the
// groups it has, each head 'g00' their sum, '300' the sum of the heads '400'
// to '700'; with more than one area, x2 the sum of the others, and outside
// group 1 no staff housing (the last area, row 15 of gjj42).
struct Ownership {
    std::map<char, Cells> sums;
    std::vector<std::pair<std::string, Cells>> details;
};

Ownership ownershipOf(const Member& m, int n, Rng& rng)
{
    Ownership o;
    std::vector<char> groups = {'1'};
    if (rng.below(3) == 0)
        groups.push_back('2');
    if (m.type == "22") {
        groups.push_back('4');
        groups.push_back('5');
    } else {
        groups.push_back('6');
    }
    if (rng.below(2) == 0)
        groups.push_back('7');
    for (char g : groups) {
        Cells total = zeros(n);
        const int count = 1 + static_cast<int>(rng.below(3));
        for (int i = 1; i <= count; ++i) {
            Cells c = zeros(n);
            for (int k = n == 2 ? 2 : 3; k <= n; ++k)
                c[static_cast<std::size_t>(k)] = (n == 2 ? 1000 + rng.below(20000) : rng.below(5000)) * 10;
            if (n > 2 && g != '1')
                c[static_cast<std::size_t>(n)] = 0;
            if (n > 2)
                for (int k = 3; k <= n; ++k)
                    c[2] += c[static_cast<std::size_t>(k)];
            for (int k = 1; k <= n; ++k)
                total[static_cast<std::size_t>(k)] += c[static_cast<std::size_t>(k)];
            o.details.push_back({std::string(1, g) + "0" + std::to_string(i), c});
        }
        o.sums[g] = total;
    }
    Cells alone = zeros(n);
    for (char g : {'4', '5', '6', '7'})
        if (o.sums.count(g))
            for (int k = 1; k <= n; ++k)
                alone[static_cast<std::size_t>(k)] += o.sums[g][static_cast<std::size_t>(k)];
    o.sums['3'] = alone;
    std::sort(o.details.begin(), o.details.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return o;
}

// Group 1 (owned) and groups 2 and 3 (not owned, used alone) at a cell.
std::int64_t owned(const Ownership& o, int c)
{
    return o.sums.at('1')[static_cast<std::size_t>(c)];
}
std::int64_t alone(const Ownership& o, int c)
{
    std::int64_t v = o.sums.at('3')[static_cast<std::size_t>(c)];
    if (o.sums.count('2'))
        v += o.sums.at('2')[static_cast<std::size_t>(c)];
    return v;
}

void writeOwnership(Writer& w, const std::vector<CatalogueRow>& heads, const Member& m, const Ownership& o, int n)
{
    for (const CatalogueRow& h : heads) {
        const char g = h.key.empty() ? ' ' : h.key[0];
        const auto it = o.sums.find(g);
        w.row(m.school, {{"bh", h.key}, {"bhname", h.name}}, it == o.sums.end() ? zeros(n) : it->second);
        for (const auto& [code, cells] : o.details)
            if (code[0] == g)
                w.row(m.school, {{"bh", code}, {"bhname", h.name + "（" + code.substr(1) + "）"}, {"x1", "证" + code}},
                      cells);
    }
}

bool privateCollege(const Member& m)
{
    return m.sponsor == "999" && ((m.kind == '1' && m.type != "21") || (m.kind == '5' && m.type != "49"));
}

// gjj411 rows 01 (owned), 03 and 04 (not owned: used alone, shared) and 02
// their sum. The land of a private college is its ownership's.
std::vector<Cells> land(const Ownership* o, Rng& rng)
{
    std::vector<Cells> rows(5, zeros(12));
    for (int r : {1, 3, 4}) {
        Cells& c = rows[static_cast<std::size_t>(r)];
        c[1] = o ? (r == 1 ? owned(*o, 2) : r == 3 ? alone(*o, 2) : 0)
                 : r == 1 ? between(rng, 50000, 3000000)
                 : r == 3 ? between(rng, 10000, 500000)
                          : between(rng, 0, 100000);
        c[2] = percent(c[1], between(rng, 25, 30));
        c[3] = percent(c[1], between(rng, 10, 15));
        c[4] = r == 1 ? between(rng, 20, 300) : between(rng, 1, 50);
        c[5] = percent(c[4], between(rng, 2, 10));
        c[8] = r == 1 ? between(rng, 2000, 12000) : between(rng, 100, 2000);
        c[9] = percent(c[8], between(rng, 60, 90));
        c[10] = between(rng, 0, 3000);
        c[11] = between(rng, 500, 20000);
        if (r == 1) {
            c[6] = between(rng, 1000, 50000);
            c[7] = percent(c[6], between(rng, 10, 60));
            c[12] = between(rng, 1, 1000);
            // Teaching computers are weighed against the students of
            // gjj231, which this set does not tie them to: none.
            c[9] = 0;
        }
    }
    for (int k = 1; k <= 12; ++k)
        rows[2][static_cast<std::size_t>(k)] = rows[3][static_cast<std::size_t>(k)] + rows[4][static_cast<std::size_t>(k)];
    return rows;
}

// gjj412: fixed assets, the equipment within a fifth and a half of them.
std::vector<Cells> assets(Rng& rng)
{
    std::vector<Cells> rows(5, zeros(14));
    for (int r : {1, 3, 4}) {
        Cells& c = rows[static_cast<std::size_t>(r)];
        c[1] = r == 1 ? between(rng, 1000, 5999) : between(rng, 100, 1999);
        c[2] = percent(c[1], between(rng, 25, 45));
        c[3] = percent(c[2], between(rng, 5, 20));
        if (r == 1) {
            c[4] = percent(c[1], between(rng, 10, 40));
            c[5] = percent(c[4], between(rng, 0, 50));
            c[7] = between(rng, 0, 500);
            c[8] = between(rng, 0, 500);
            c[6] = c[7] + c[8] + between(rng, 0, 500);
            for (int k = 9; k <= 14; ++k)
                c[static_cast<std::size_t>(k)] = between(rng, 0, 900);
        }
    }
    for (int k = 1; k <= 3; ++k)
        rows[2][static_cast<std::size_t>(k)] = rows[3][static_cast<std::size_t>(k)] + rows[4][static_cast<std::size_t>(k)];
    return rows;
}

// gjj42: rows 02, 08, 09 and 15 make up 01, 03-07 make up 02, 10-14 make up
// 09; x1 owned, x7 and x8 not owned (used alone, shared) and x6 their sum,
// no staff housing not owned. A private college's areas are its ownership's.
std::vector<Cells> buildings(const Ownership* o, Rng& rng)
{
    std::vector<Cells> rows(16, zeros(8));
    const int heads[] = {2, 8, 9, 15};
    for (int col : {1, 7, 8}) {
        std::int64_t head[4];
        for (int k = 0; k < 4; ++k) {
            const bool housing = heads[k] == 15;
            if (o && col != 8)
                head[k] = col == 1 ? owned(*o, k + 3) : alone(*o, k + 3);
            else
                head[k] = col != 1 && housing ? 0 : between(rng, 1000, col == 1 ? 150000 : 40000);
        }
        for (int k = 0; k < 4; ++k)
            rows[static_cast<std::size_t>(heads[k])][static_cast<std::size_t>(col)] = head[k];
        rows[1][static_cast<std::size_t>(col)] = head[0] + head[1] + head[2] + head[3];
        const std::vector<std::int64_t> teaching = split(head[0], 5, rng), living = split(head[2], 5, rng);
        for (int k = 0; k < 5; ++k) {
            rows[static_cast<std::size_t>(3 + k)][static_cast<std::size_t>(col)] = teaching[static_cast<std::size_t>(k)];
            rows[static_cast<std::size_t>(10 + k)][static_cast<std::size_t>(col)] = living[static_cast<std::size_t>(k)];
        }
    }
    for (std::size_t r = 1; r <= 15; ++r) {  // the parts of x1 within it
        Cells& c = rows[r];
        c[2] = percent(c[1], between(rng, 0, 5));
        c[3] = percent(c[1], between(rng, 0, 10));
        c[4] = percent(c[1], between(rng, 0, 3));
        c[5] = percent(c[1], between(rng, 0, 8));
        c[6] = c[7] + c[8];
    }
    // The head rows' parts are the sums of their rows'.
    const auto sumOf = [&rows](std::size_t into, std::initializer_list<std::size_t> parts) {
        for (std::size_t col : {2, 3, 4, 5}) {
            std::int64_t v = 0;
            for (std::size_t p : parts)
                v += rows[p][col];
            rows[into][col] = v;
        }
    };
    sumOf(2, {3, 4, 5, 6, 7});
    sumOf(9, {10, 11, 12, 13, 14});
    sumOf(1, {2, 8, 9, 15});
    return rows;
}

const char* const kTables[] = {"gjj411", "gjj412", "gjj42", "gjj921", "gjj922"};

}  // namespace

bool resourceTable(const std::string& table)
{
    return std::find(std::begin(kTables), std::end(kTables), table) != std::end(kTables);
}

void writeResources(const std::vector<std::string>& tables, const std::vector<Member>& schools, Rng& rng)
{
    TableSet set(tables);
    if (set.empty())
        return;
    const int landAreas = static_cast<int>(model::layout("gjj921").values.size());
    const int floorAreas = static_cast<int>(model::layout("gjj922").values.size());
    for (const Member& m : schools) {
        if (m.kind == '8')
            continue;
        const bool ownershipTables = (m.kind == '1' || m.kind == '5') && m.sponsor == "999";
        std::optional<Ownership> landOwned, floorOwned;
        if (ownershipTables) {
            landOwned = ownershipOf(m, landAreas, rng);
            floorOwned = ownershipOf(m, floorAreas, rng);
            if (Writer* w = set.writer("gjj921"))
                writeOwnership(*w, set.rows("gjj921"), m, *landOwned, landAreas);
            if (Writer* w = set.writer("gjj922"))
                writeOwnership(*w, set.rows("gjj922"), m, *floorOwned, floorAreas);
        }
        const bool compared = privateCollege(m);
        set.write("gjj411", m.school, land(compared ? &*landOwned : nullptr, rng));
        set.write("gjj412", m.school, assets(rng));
        set.write("gjj42", m.school, buildings(compared ? &*floorOwned : nullptr, rng));
    }
    set.save();
}

}  // namespace qv::synth::detail
