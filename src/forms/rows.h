// A school's rows of a base table: the buffered rows of the grid,
// subtotal generation and branch-campus merge. No Qt here.
#pragma once

#include "engine/decimal.h"
#include "engine/table.h"
#include "forms/particulars.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::forms {

// The ten school-header values d1..d10, in the order of model::schoolHeaderNames().
using SchoolHeader = std::array<std::string, 10>;

// The school header of the hand-over record xxflag1.
SchoolHeader handedOverSchool();

// One row of a school as the rewrites see it: the stored record its other
// fields come from, its row number and name, and its value cells in the
// layout's column order.
struct Row {
    std::size_t source = 0;
    std::string key;
    std::string name;
    std::vector<engine::Decimal> cells;
    std::vector<std::pair<std::string, std::string>> texts;  // other text fields written over the source's
    // Cells whose stored bytes are no number of their field, read as 0 by
    // a reader that keeps them (Unread::Kept): replaceSchoolRows leaves
    // their bytes as the source stores them.
    std::vector<std::size_t> kept = {};
};

// What schoolRows does with a cell that holds no number of its field:
// refuses it (engine::NumberError), or keeps its bytes for a rewrite that
// sums nothing (a resort).
enum class Unread { Refused, Kept };

// Sets each in-row sum of a row; `cellFields` names the row's cells in order.
void setInRowSums(Row& row, const std::vector<InRowSum>& sums, const std::vector<std::string>& cellFields);

// True when the layout's field holds numbers (a value column may hold text).
bool isNumericField(const model::TableLayout& layout, std::string_view field);

// The numeric value fields of a layout, in column order: the cells the
// rewrites sum.
std::vector<std::string> cellFields(const model::TableLayout& layout);

// The school's rows (xxdm equal to `school`, deleted ones skipped) in table order.
std::vector<Row> schoolRows(engine::Table& table, const model::TableLayout& layout, std::string_view school,
                            Unread unread = Unread::Refused);

// Subtotal generation over rows in memory: sum rows rebuilt from their detail
// rows, detail and carried rows kept, missing rows added, in-row sums set,
// everything sorted on the row number (stable). A sum row none of whose
// details exists keeps the rows keyed under its number as they were, so a
// school never loses its key row.
std::vector<Row> subtotal(const std::vector<Row>& rows, const SubtotalRules& rules,
                          const std::vector<std::string>& cellFields);

// Branch-campus merge: one row per distinct row number, in row-number order,
// cells summed, the other fields from the first row of that number.
std::vector<Row> merge(const std::vector<Row>& rows);

// Replaces the school's rows in the table (in memory; the caller saves):
// the new rows are appended after every other row, the old ones dropped.
void replaceSchoolRows(engine::Table& table, const model::TableLayout& layout, std::string_view school,
                       const std::vector<Row>& rows);

// The two commands over the stored table, in one atomic rewrite each; a
// missing table file changes nothing. The subtotals change nothing either
// when the school has no row that a sum row totals or that is carried, and
// return why; otherwise they return "".
std::string generateSubtotals(const FormParticulars& p, std::string_view school);
// Returns how many rows the school had. A table with a memo keeps the memos
// of the rows each merged row folds (joined in stored order); a one-row memo
// table folds every row into the school's first one.
std::size_t mergeBranches(const FormParticulars& p, std::string_view school);

// Memo texts joined line by line in their order; empty ones and repeats add nothing.
std::string joinMemos(const std::vector<std::string>& texts);

// Deletes every row of any school whose key is blank and packs the table.
void purgeBlankKeys(const model::TableLayout& layout);
void purgeBlankKeys(engine::Table& table, const model::TableLayout& layout);  // in memory; the caller saves

// The catalogue names of a table's rows: (row number, name) in catalogue order.
std::vector<std::pair<std::string, std::string>> catalogueRows(const model::TableLayout& layout);
// The name of the one row '01' of a memo form, made without a catalogue.
inline constexpr std::string_view kMemoRowName = "总计";

// Opens a table of the install root for exclusive use; nullopt when its file is missing.
std::optional<engine::Table> openExisting(const model::TableLayout& layout);

// The grid's buffered view of one school's rows.
class EntryBuffer {
public:
    // Opens the base table with buffering, creates the school's rows from the
    // catalogue when it has none (unsaved), else restamps their header. A
    // one-row table gets its row '01'. A per-major or coded-row table gets no
    // catalogue rows: its rows are padded with blank rows that exist only
    // here until something is keyed into them.
    EntryBuffer(const FormParticulars& p, SchoolHeader school);
    ~EntryBuffer();

    const FormParticulars& particulars() const { return p_; }
    const model::TableLayout& layout() const { return layout_; }
    const SchoolHeader& school() const { return school_; }
    bool isOpen() const { return table_.has_value(); }
    engine::Table& table();

    // The rows shown: the school's rows in table order, then the padding.
    int size() const { return static_cast<int>(rows_.size()); }
    // The record of a row, nullopt for a padding row.
    std::optional<std::size_t> recordAt(int position) const;
    // The record of a row, appending it (with the school header) for a padding row.
    std::size_t materialise(int position);
    // True when the school had no rows and the catalogue none for the table.
    bool catalogueEmpty() const { return catalogueEmpty_; }
    // The catalogue name of the row number at a position (1-based), "" when none.
    std::string catalogueName(int position) const;
    // The catalogue's rows of the table: (row code, name) in stored order.
    const std::vector<std::pair<std::string, std::string>>& catalogue() const { return catalogue_; }

    // The save step: drops the school's blank-key rows and commits. A failed
    // commit leaves every edit in the buffer and rethrows.
    void save();
    // The leave step: reverts, closes the table, purges blank keys of every school.
    void leave();
    // The save step, `rewrite` run on the table and the blank keys of every
    // school purged, stored in one write, and the table closed: a save and
    // leave step with what follows them, the table read and written once.
    // `rewrite` gets the records at the places the buffer holds them, the
    // school's rows of a blank key marked deleted. A failed write stores
    // nothing, keeps every edit in the buffer and rethrows.
    void saveAndLeave(const std::function<void(engine::Table&)>& rewrite);

private:
    void collect();
    void stamp(engine::Record& r);

    const FormParticulars& p_;
    const model::TableLayout& layout_;
    SchoolHeader school_;
    std::optional<engine::Table> table_;
    std::vector<std::size_t> rows_;
    std::vector<std::pair<std::string, std::string>> catalogue_;
    bool catalogueEmpty_ = false;
};

}  // namespace qv::forms
