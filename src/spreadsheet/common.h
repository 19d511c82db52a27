// What the spreadsheet export and load programs share: the level of use, the
// four table families, the choosers' catalogues and the file operations the
// windows hand in. No Qt inside.
#pragma once

#include "engine/table.h"
#include "model/level.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::spreadsheet {

namespace fs = std::filesystem;

using model::Level;
using model::readLevel;

// The four families of tables written to spreadsheets.
enum class Family {
    Base,                   // gjjNNN in data (gjj11 with them)
    BaseTranscription,      // glgjjNNN in local
    Summary,                // gjzNNN in data
    SummaryTranscription,   // glgjzNNN in local
};

bool isTranscription(Family f);
// The table list's prefix of a family: "gjj" or "gjz".
std::string_view prefixOf(Family f);

// Per-major base tables, by the name as the table list holds it: its first
// six characters gjj211 .. gjj214, or its first five gjj25.
bool perMajor(std::string_view table);

// Moves a file to the desktop's trash; throws naming the file when it cannot.
using Trash = std::function<void(const fs::path&)>;

// The choosers' items: the table name left-aligned in eight places, then
// its title. The base tables' 31 (gjj11 .. gjj922) and the summary tables' 79.
const std::vector<std::string>& baseCatalogue();
std::vector<std::string> summaryCatalogue();
// The table an item names: its first `width` characters without blanks.
std::string itemTable(std::string_view item, std::size_t width);

// The school code of a row without surrounding blanks ("" when the table
// has no xxdm).
std::string schoolOf(const engine::Record& r);

// What became of one table of a transfer into a spreadsheet file.
struct TableTransfer {
    enum class Outcome { Written, Missing, Unfit };
    Outcome outcome = Outcome::Written;
    std::string line;  // why not: what is wrong and, for Unfit, what to do
    bool written() const { return outcome == Outcome::Written; }
};

// One table of a transfer: the table file `source` opened and handed to
// `write`, which writes its workbook `output` (or keeps the one there, as the
// user says). A missing table file is Missing ("<file>.dbf 不存在，无法传送。").
// A table file the transfer cannot read (engine::UnfitTable: cut short, a
// header that lies, held by another program, one this user may not read, a
// field of another kind) is Unfit, its line that of model::unfitLine: what
// is wrong with the file, that the table was not transferred and its
// workbook not made (`printed`: nor printed), what to do. No workbook is
// then written, as every workbook is written whole once it is filled; the
// transfer goes on with its next table. Other errors pass on.
TableTransfer transferTable(const fs::path& source, const fs::path& output, bool printed,
                            const std::function<void(engine::Table&)>& write);

}  // namespace qv::spreadsheet
