// What the exchange and data-management programs share: the exchange folder
// and its files, the table lists they walk, the key rows, the level of use
// and its filters. No Qt inside.
#pragma once

#include "engine/table.h"
#include "engine/text.h"
#include "model/level.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qv::exchange {

namespace fs = std::filesystem;

// ---- the exchange folder and its files ----

// The folder a window's text names: the text without surrounding blanks. A
// text beginning "A:\" or "A:/" (either case) names the removable medium
// standing for drive A: and the folders below it; with no medium it names
// nothing. Other texts are taken as they are.
std::optional<fs::path> folderOf(std::string_view text, const std::optional<fs::path>& medium);

// True when the folder is the removable medium or lies on it.
bool onMedium(const fs::path& folder, const std::optional<fs::path>& medium);

// True when the two paths name the same existing folder.
bool sameFolder(const fs::path& a, const fs::path& b);

// The exchange file `<name>.dbf` of a folder: the file found there in any
// letter case, else folder/<name>.dbf.
fs::path exchangeFile(const fs::path& folder, std::string_view name);

// The bytes of a table file and of its memo file (none counts nothing).
std::uintmax_t tableBytes(const fs::path& table);

// ---- table lists ----

// The table list bhgjj1: the tables whose tabcode begins with `prefix` and
// whose bh is '01', in stored order (names that are not plain are passed over).
std::vector<std::string> tableWalk(std::string_view prefix);

// The 32 base tables of the choice lists: gjj11, then the base tables with
// gjj25 after gjj24.
const std::vector<std::string>& choiceTables();
bool isBaseTable(std::string_view name);  // one of the 32

// Letters and digits only: a name that stays inside the folder it is joined to.
bool plainName(std::string_view name);

// ---- key rows ----

// The row that marks a school's presence in a base table: zydm '001' in the
// per-major tables, bh '100' in 921 and 922, bh '01' in the others.
struct KeyRow {
    std::string field;
    std::string value;
};
KeyRow keyRowOf(std::string_view table);

// ---- the level of use ----

using model::Level;
using model::readLevel;

// The label of a send window: "学校级上报：上报" + school + ending, "省级上报：上报"
// + jurisdiction + ending, or at national level `national`.
std::string sendLabel(const Level& l, std::string_view ending, std::string_view national);

// The level filter of a receive for one row: at school level the own school
// (none when not set), at province level the jurisdiction, at national level
// every row; a blank code never.
class LevelFilter {
public:
    LevelFilter(const Level& level, const engine::Table& t);
    bool operator()(const engine::Record& r) const;

private:
    char level_;
    std::string value_;
    int xxdm_;
    int provcode_;
};

// ---- report lines ----

// A count right-aligned in ten places.
std::string n10(std::size_t n);

// A text of an incoming row for a line of a report: the NUL bytes a row
// still holds where they make no value (see engine::nulsIn) shown as blanks.
std::string readable(std::string text);

// The text of a field as stored, blanks kept (UTF-8), readable.
std::string stored(const engine::Record& r, int field);

// A code field of a row without surrounding blanks (xxdm, a key field); a
// NUL byte reads as a blank, so that a code of NULs alone is no code.
std::string codeOf(const engine::Record& r, int xxdm);
// The same as stored, when it is plain ASCII in a character field (codes
// are); nullopt otherwise (then read it with codeOf).
std::optional<std::string_view> asciiCodeOf(const engine::Record& r, int xxdm);
// Whether the code field is `value`, without a copy of it.
bool codeIs(const engine::Record& r, int xxdm, std::string_view value);

// A set of codes asked with views of stored bytes.
using CodeSet = std::unordered_set<std::string, engine::TextHash, std::equal_to<>>;
// Whether the row's code field is in `codes`.
bool codeIn(const engine::Record& r, int xxdm, const CodeSet& codes);

// The three-character sponsor code of a row as stored, for the string
// comparisons of the sponsor bands ("81 " is below "810").
std::string sponsorOf(const engine::Record& r, int xxjbz);

}  // namespace qv::exchange
