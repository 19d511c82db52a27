// What the scripts share: institution kinds and sponsor bands, the tables
// they open and write, totals in a given order, spreadsheet copies.
#pragma once

#include "engine/table.h"
#include "scripts/script.h"

#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

namespace qv::scripts {

// The kind of an institution: the first character of its code ('\0' when blank).
char kindOf(const engine::Record& r, int xxdm);

// The three-character sponsor code as stored, blank padded, for the string
// comparisons of the sponsor bands ("81 " is below "810").
std::string sponsorOf(const engine::Record& r, int xxjbz);

// The sponsor bands of the scripts: central below '810', local above it,
// local non-education above '810' and below '910', local education above
// '910'; private '999' (counted with the local ones where "with private").
bool central(std::string_view sponsor);
bool local(std::string_view sponsor);             // above '810', below '999'
bool localOrPrivate(std::string_view sponsor);    // above '810'
bool localEducation(std::string_view sponsor);    // above '910', below '999'
bool localNonEducation(std::string_view sponsor); // above '810', below '910'
bool privateSponsor(std::string_view sponsor);    // '999'

// The major part of a per-major key: characters 4 to 9.
std::string majorPart(std::string_view key);

// The table of that name in a folder (any letter case), which must be there.
engine::Table openIn(const fs::path& folder, std::string_view name,
                     engine::OpenMode mode = engine::OpenMode::Shared);
fs::path pathIn(const fs::path& folder, std::string_view name);
// The same, refused with a message naming the file when it is not there.
fs::path existingTable(const fs::path& folder, std::string_view name);

// The definitions of the named fields of a table, in the order given.
engine::Structure fieldsOf(const engine::Table& t, const std::vector<std::string>& names);

// Sorts `from` by `order` (stable) into the scratch table `sorted`, then
// totals the runs of equal `group` keys of it into `to`.
engine::Table totalInOrder(engine::Table& from, const fs::path& sorted, const fs::path& to, const engine::KeyFn& order,
                           const engine::KeyFn& group, const engine::Condition& cond = {});

// One record holding the totals of every numeric field of `from` (text
// fields from its first record), appended to `into`; nothing when `from`
// holds no record. The total passes through the scratch table `scratch`.
// Returns the record appended.
std::optional<std::size_t> appendGrandTotal(engine::Table& into, engine::Table& from, const fs::path& scratch,
                                            const engine::Condition& cond = {});

// Sets the text fields of every record.
void setAll(engine::Table& t, const std::vector<std::pair<std::string, std::string>>& values);

// Writes the plain spreadsheet copy of a table and tells it.
void writeSheet(Context& ctx, engine::Table& t, const fs::path& xls, const std::vector<std::string>& fields = {});

// The files of a table: the table file and its memo and index files, in any
// letter case (none when there is no such table); a file that is no table
// stands alone.
std::vector<fs::path> tableFiles(const fs::path& table);

// Copies a table file and its memo file whole (marked rows and all) under
// another name in the same folder, replacing a copy made before. A copy
// that fails is removed.
void copyTableAs(const fs::path& table, std::string_view newName);

// Copies file `from` to `to` over what is there, as engine::replaceFile
// writes a file: one that fails (a full disk, a file too large) leaves what
// was there, and a TableError says `failure` and why.
void copyFile(const fs::path& from, const fs::path& to, const std::string& failure);

}  // namespace qv::scripts
