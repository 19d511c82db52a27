// The full listings of format one: one frame that writes a comparison into
// the listing local/sndz (count rows, then sections of change, consistency
// and indicator rows), driven by one FullListing per institution kind. No Qt
// inside.
#pragma once

#include "engine/table.h"
#include "lastyear/compare.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::lastyear {

// A count row: the records whose identity of a year passes `counts` and
// whose code of that year begins with one of `kinds` (empty: any code).
struct CountRow {
    std::string label;
    Counts counts;
    Kinds kinds;
};

// A section: one pass over the comparison rows, one listing row per school
// that qualifies. `kinds` restricts the school code (this year's; last
// year's in Closed).
struct ListingSection {
    enum class Kind { New, Closed, TypeChanged, CategoryChanged, SponsorChanged, Consistency, Indicator };
    Kind kind = Kind::New;
    std::string label;
    Kinds kinds;
    // Consistency: this year's `figure` less this year's `less` (when named)
    // against last year's `against`, listed where they differ. Indicator:
    // `figure` of both years, listed for every school in both years.
    std::string figure;
    std::string less;
    std::string against;
    bool twoDecimals = false;  // two-decimal text, else whole-number text
    bool sharesNumber = false; // carries the 编号 of the section before it
};

struct FullListing {
    std::string program;  // "chkgxhis1a"
    SourceList sources;
    // Adds to what the run before it left instead of emptying the listing;
    // nothing after a listing that holds a stop row.
    bool appends = false;
    std::vector<CountRow> counts;  // 编号 1 to n
    int firstSection = 1;          // 编号 of the first section, each further one the next number
    std::vector<ListingSection> sections;

    int lastSection() const;
};

// The listings: chkgxhis1a, chkgxhis1a1 (online rows of the regular
// listing), chkcrhis1a, chkmbhis1, and the older chkgxhis1 and chkcrhis1.
const std::vector<FullListing>& fullListings();
const FullListing& fullListing(std::string_view program);  // throws progs::Missing

// A row of the listing; what a kind of row leaves empty stays unset.
struct ListingRow {
    std::optional<int> number;
    std::string code;
    std::string name;
    std::string content;
    std::string last;
    std::string now;
    std::optional<Decimal> difference;
    std::optional<Decimal> rate;
};

// The rows of a listing over a built comparison: the stop row alone after a
// stop, else the count rows and the sections in order.
std::vector<ListingRow> listingRows(const FullListing& listing, const Comparison& comparison);

// Runs a listing: the comparison over data and 上年数据, the comparison
// table temp/c_temp, and its rows written into local/sndz (emptied first
// unless the listing appends). True when it reached its end.
bool runFullListing(const FullListing& listing);

// Whether a row of local/sndz is a stop row (no 编号, no school).
bool isStopRow(const engine::Record& row);

}  // namespace qv::lastyear
