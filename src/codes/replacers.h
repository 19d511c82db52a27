// Replacement of one school's code, name, type or sponsor: in our own data
// (repx5), in a folder of received tables (the receive-folder replacers) and
// in a code table alone; and the excess-code detection. No Qt inside.
#pragma once

#include "engine/table.h"
#include "model/tablelist.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::codes {

namespace fs = std::filesystem;

// ---- the walk shared by every replacer ----

// Fields and the values they get, by name.
using FieldValues = std::vector<std::pair<std::string, std::string>>;

// What a replacement writes into the rows of one school (xxdm equal to
// `code`, rows marked deleted included).
struct SchoolRewrite {
    std::string code;
    FieldValues codeTable;   // into gjj11
    FieldValues baseTables;  // into every base table
};

// What the walk says while it goes: a table file that is not there, and a
// file that cannot be read (damaged, not a table, lacking xxdm).
struct WalkNotices {
    std::function<void(const fs::path& file)> missing;
    std::function<void(const std::string& message)> damaged;
};

// The file of a table in a folder, and the notice of one that is missing.
using model::missingFileNotice;
using model::tableFile;

// Rewrites the school's rows in the folder's gjj11 and, when `walk`, in every
// base table the table list names. Each file is opened, rewritten and saved
// (atomically) on its own; a missing one and a damaged one are told and
// skipped, the others go on. Fields a file lacks are left out. Returns the
// rows rewritten.
std::size_t rewriteFolder(const fs::path& folder, const SchoolRewrite& w, bool walk, const WalkNotices& notices);

// ---- the replacers of a folder ----

enum class ReplacedValue { Code, Name, Type, Sponsor };

// The row of a list (bxlxcode by bxlx, xxjbzcode by xxjbz) whose code equals
// `code` exactly: its text. Empty when absent.
std::optional<std::string> listText(ReplacedValue v, std::string_view code);

// The writes of a replacement: the new value, and for type and sponsor the
// list's text (whole into gjj11; the sponsor's name part into base tables).
SchoolRewrite rewriteOf(ReplacedValue v, std::string_view code, std::string_view newValue,
                        std::string_view text = {});

// The tests of the new value against the folder's gjj11 (open): a message
// when refused; `silent` is set for a school that already holds the value.
struct NewValueTest {
    std::string message;
    bool silent = false;
    bool refused() const { return silent || !message.empty(); }
};
NewValueTest testNewValue(ReplacedValue v, engine::Table& gjj11, std::string_view code, std::string_view newValue);

// The length test of the new value ("" when it passes).
std::string lengthRefusal(ReplacedValue v, std::string_view newValue);

// ---- repx5: a new code in our own data ----

// Why the new code is refused ("" when accepted): empty old code, short new
// code, a code gjj11 holds, another institution kind, a code that rows of a
// base table already carry.
std::string codeRefusal(std::string_view oldCode, std::string_view newCode);

// Gives the school the new code in gjj11 and every base table (all read and
// changed first, then each saved), and in the control tables that remember
// the old code. A table the list names that is not there is told and skipped.
// Returns the rows rewritten.
std::size_t replaceSchoolCode(std::string_view oldCode, std::string_view newCode,
                              const std::function<void(const fs::path&)>& missing);

// ---- excess codes ----

// One of the 30 scanned tables and its key row.
struct ScannedTable {
    std::string name;
    std::string keyField;
    std::string keyValue;
};
const std::vector<ScannedTable>& scannedTables();

// chkgjddm: the report into the message log, the excess codes into
// local/gjddm. A stop removes the list of an earlier run. Returns false when
// the run stopped.
bool detectExcessCodes();

// Deletes, for every code of local/gjddm, the first row of gjj11 holding it,
// and packs. Returns the rows deleted; nullopt when there is no list.
std::optional<std::size_t> deleteExcessCodes();

// Counts of one set of distinct codes: the twelve lines of a report block,
// the first line starting with `first`.
std::vector<std::string> countBlock(const std::vector<std::pair<std::string, std::string>>& codeAndType,
                                    std::string_view first, std::string_view campusGap);

}  // namespace qv::codes
