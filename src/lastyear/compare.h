// The comparison of this year's base tables with last year's copies in
// 上年数据: each year's institutions are gathered from chosen rows of chosen
// tables, joined on the school code into one comparison table, and chosen
// cells of both years are read into its figures. Every comparison runs this
// one engine over its own SourceList (data, no code of its own). No Qt inside.
#pragma once

#include "engine/decimal.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::lastyear {

namespace fs = std::filesystem;
using engine::Decimal;

enum class Year { This, Last };

// The first characters of the school codes a step admits ("1", "18"); an
// empty Kinds admits every code.
using Kinds = std::string;
bool admits(const Kinds& kinds, std::string_view code);

// The rows of one table that place a school on a year's institution list.
struct Gather {
    std::string table;
    std::vector<std::string> rows;  // row numbers (bh)
    Kinds kinds;
};

// One year's presence tests and institution list.
struct YearList {
    std::vector<std::string> presence;  // tables that must exist, in test order
    std::vector<Gather> gather;         // in gathering order; a school's first gathered row gives its identity
};

// A figure read: cells of the rows of one row number into figures of the
// comparison rows. Figures are named without their year letter ("x2" is cx2
// this year and hx2 last year; see figureNames()).
struct Read {
    std::string table;
    std::string row;
    Kinds thisKinds;
    Kinds lastKinds;
    std::vector<std::string> cells;    // "x1", "x16"
    std::vector<std::string> figures;  // "x1", "x2", in the order of the cells
    // Last year's cells and figures where they differ; empty: as this year's.
    std::vector<std::string> lastCells;
    std::vector<std::string> lastFigures;
    // Last year's table where it differs; empty: the same table.
    std::string lastTable = {};
    bool lastYear = true;  // false: a read of this year alone
};

// A school of one year's list: its identity and the carried cell summed over
// its gathered rows.
struct Identity {
    std::string code;      // xxdm without trailing blanks; empty when absent that year
    std::string name;      // xxmc as stored, with the trailing blanks of its field
    std::string sponsor;   // xxjbz
    std::string type;      // bxlx
    std::string category;  // xzlb
    bool present() const { return !code.empty(); }
};

struct ListEntry {
    Identity id;
    Decimal carried;
};

// Whether a school of a year's list gets a comparison row for that year.
using TakesPart = std::function<bool(const ListEntry&)>;

// What one comparison reads.
struct SourceList {
    YearList thisYear;
    YearList lastYear;
    // The cell summed over a school's gathered rows (a table without it adds
    // 0); empty: none.
    std::string carried;
    TakesPart takesPart;  // empty: every school of a list takes part
    // A read of a school without a comparison row adds a figure-only row
    // (both codes blank) when true, and drops the figures when false.
    bool readsAddRows = true;
    std::vector<Read> reads;
    // This year's tables tested after this year's reads, in order.
    std::vector<std::string> testedAfterReads;
};

// The figures of a comparison row, in the order of the comparison table.
const std::vector<std::string>& figureNames();
// The slot of a figure in Row::now / Row::last; throws std::logic_error for
// a name that is not a figure.
std::size_t figureSlot(std::string_view name);

struct Row {
    Identity now;   // ccode, cname, cxxjbz, cbxlx, cxzlb
    Identity last;  // hcode ...
    std::vector<Decimal> c;  // this year's figures by slot
    std::vector<Decimal> h;  // last year's

    bool inBoth() const { return now.present() && last.present(); }
    bool isNew() const { return now.present() && !last.present(); }
    bool closed() const { return !now.present() && last.present(); }
    bool figureOnly() const { return !now.present() && !last.present(); }

    const Decimal& figure(Year year, std::string_view name) const;
};

struct Comparison {
    // This year's schools by ascending code, then last year's alone by
    // ascending code, then figure-only rows.
    std::vector<Row> rows;
    // The stop line of the first table missing or unreadable; empty when
    // every table was read. After a stop the rows hold what was built before it.
    std::string stop;
    bool stopped() const { return !stop.empty(); }
};

// "<path>.dbf 不存在  无法检测": the stop line of a missing table file (a
// folder in its place named as such, see model::missingFile).
std::string stopLine(const fs::path& tableWithoutExtension);

// Runs a comparison over this year's tables in `thisDir` and last year's in
// `lastDir`: presence tests and list of this year, identities, presence
// tests and list of last year, the join, this year's reads, last year's
// reads. A table it cannot read (engine::UnfitTable: damaged, in use, not
// readable, without a field it reads, a figure that is no number) stops it
// as a missing one does, the stop line being the table's line
// (model::unfitLine) that names the file and what is wrong.
Comparison compare(const SourceList& sources, const fs::path& thisDir, const fs::path& lastDir);
// The same over the install root's data and 上年数据.
Comparison compare(const SourceList& sources);

// Writes the comparison table: identities of both years (c… and h…), then
// every figure of both years. Replaces the table without a question.
void writeComparisonTable(const Comparison& comparison, const fs::path& to);
// The install root's temp/c_temp.
fs::path comparisonTablePath();

// ---- judging a figure pair ----

// A figure of each year. A zero is counted as 1 on either side before the
// rate and the difference are taken; the stored figures stay as they are.
struct Growth {
    Decimal now;
    Decimal last;

    Decimal countedNow() const;
    Decimal countedLast() const;
    Decimal difference() const;           // counted this year less counted last year
    Decimal rate(int decimals) const;     // difference / counted last year x 100, rounded half away from zero
    // |rate| >= threshold, decided exactly (no rounding).
    bool reaches(const Decimal& threshold) const;
};

// ---- identities in the counts ----

std::string typeOf(const Identity& id);     // first two characters of bxlx
std::string sponsorOf(const Identity& id);  // first three characters of xxjbz

enum class Band { None, Central, Local, Private };
// 中央部委所属 from '101' up to but not including '811', 地方所属 '811' to
// '965', 民办 '999', compared as text.
Band sponsorBand(const Identity& id);

using Counts = std::function<bool(const Identity&)>;
// A school of one of the types.
Counts typeIn(std::vector<std::string> types);
// A school of the sponsor band whose type is not `notType`.
Counts bandBut(Band band, std::string notType);

// ---- texts ----

// A number right-aligned in `width` characters with `decimals` places,
// rounded half away from zero; a number wider than `width` is shown whole.
std::string fixed(const Decimal& v, int width, int decimals = 0);

}  // namespace qv::lastyear
