// The full listing local/sndz of format one: its lines for the printer and
// its copy into one to three plain spreadsheet files, split every 16000
// rows. No Qt inside.
#pragma once

#include "engine/table.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv::lastyear {

namespace fs = std::filesystem;

inline constexpr std::size_t kRowsPerFile = 16000;

// The three part files of a workbook name: <stem>.xls, <stem>1.xls, <stem>2.xls.
std::vector<fs::path> listingFiles(const fs::path& folder, std::string_view stem);

// One file of an export: the rows first .. first+count-1 of the listing.
struct ListingPart {
    fs::path file;
    std::size_t first = 0;
    std::size_t count = 0;
};

// The files an export of `rows` listing rows writes: the first file takes
// rows 1 to 16000, the second rows 16001 to 32000, the third all the rest.
// An empty listing gives the first file alone. A third file larger than a
// worksheet holds is refused here (XlsError naming it), before anything is
// written.
std::vector<ListingPart> listingParts(const fs::path& folder, std::string_view stem, std::size_t rows);

// The note shown before a split ("已超过16000行,超过的部分将转入[<stem>1.xls]"
// or "[<stem>1和2.xls]"); empty when the listing fits one file.
std::string splitNotice(std::string_view stem, std::size_t rows);

// Writes the parts, each a plain spreadsheet file (the field-name row, then
// its rows in record order; a number left empty as an empty cell), each file
// replaced whole.
void writeListing(engine::Table& listing, const std::vector<ListingPart>& parts);

// The listing as the printer gets it: a line of the field names, then one
// line per row, every field in a column as wide as its name and its widest
// text (a number left empty as blanks).
std::vector<std::string> listingLines(engine::Table& listing);

}  // namespace qv::lastyear
