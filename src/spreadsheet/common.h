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

}  // namespace qv::spreadsheet
