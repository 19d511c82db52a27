// The form-only particulars of each base table's entry form pair: window
// names, chain neighbours, read-only cells, check program, subtotal rules.
// The table's rows, columns and caption block stand in its layout.
#pragma once

#include "model/layout.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::forms {

// A row rebuilt from the column sums of its detail rows.
struct SumRow {
    std::string key;                   // row number of the sum row: "01"
    std::string name;                  // text written into its row name
    std::vector<std::string> details;  // row numbers it totals
    // The cells it totals; empty: every value cell. Of the other cells those
    // in `kept` come from the school's former row of this number (zero when
    // it has none) and the rest are zero.
    std::vector<std::string> summed = {};
    std::vector<std::string> kept = {};
};

// Rows a school gets when it lacks them: each a copy of the school's row
// `from` with its own number and name and zero cells; none without that row.
struct AddedRows {
    std::string from;                                       // "02"
    std::vector<std::pair<std::string, std::string>> rows;  // row number, name
};

// A cell set, in every row that stays, to the sum of other cells of the row.
struct InRowSum {
    std::string target;              // "x2"
    std::vector<std::string> terms;  // "x3", "x4" ...
};

// Subtotal generation: sum rows are rebuilt, detail and carried rows kept,
// missing rows added, in-row sums recomputed; every other row of the school
// is dropped unless every row is carried.
struct SubtotalRules {
    std::vector<SumRow> sums;
    std::vector<std::string> carried;
    bool carriesEveryRow = false;
    AddedRows added;
    std::vector<InRowSum> inRow;
};

// The category subtotals of a per-major table. The k-th summary row takes
// its code and name from the k-th record of the table in bhzydm2 and sums
// the slots of the categories positions[k-1] names.
struct CategoryPlan {
    std::vector<std::string> details;                 // categories of detail rows (with a major)
    std::vector<std::string> women;                   // categories of women rows (no major)
    std::vector<std::vector<std::string>> positions;  // per summary row: the categories it sums
    std::vector<InRowSum> inRow;                      // set on every collected row
};

// Value cells that refuse input: the cells of `fields` (every value column
// when empty) in the rows numbered `rows` (every row when empty). A lock goes
// by the row's own number, not by its place in the grid.
struct LockedCells {
    std::vector<std::string> rows;    // "02"
    std::vector<std::string> fields;  // "x1"
};

// A command of the grid as a table has it where it differs from the pair:
// its stored caption (hot key after \<, function key after |) and tooltip.
// An empty caption: the table's grid lacks the command.
struct CommandText {
    std::string command;  // the button's name: "subtotal", "merge" ...
    std::string caption;  // "生成小计\<U|F11"
    std::string tooltip;
};

// How the grid builds and keys a school's rows.
enum class GridKind {
    FixedRows,  // one row per catalogue record, keyed by `bh`
    PerMajor,   // free `zydm` rows padded with blank rows, code lookup, category generator
};

struct FormParticulars {
    std::string table;  // layout name: "gjj231"
    GridKind kind = GridKind::FixedRows;

    // Chain neighbours opened by F5, F6, F12 and F4 (window names).
    std::string previous;
    std::string next;
    std::string first = "gjj211a";
    std::string nextSchool;  // empty: the table's own chooser
    bool noMergeTooltip = false;

    std::vector<LockedCells> locked;
    SubtotalRules subtotals;
    // The grid keeps its row columns in view while it is scrolled sideways.
    bool splitGrid = false;
    std::vector<CommandText> commands;

    // Per-major grids only.
    struct PerMajor {
        int padRows = 1000;            // rows offered in all: stored rows, then blank ones
        std::string openingWait;       // wait text shown at opening
        std::string summaryCatalogue;  // lookup names of the summary codes: "bhzydm2", "bhzydm"
        std::string majorCatalogue;    // names of the majors: "yjzydm", "gxzydm"
        int majorWidth = 6;            // places of the major part after the category code
        bool fillsOwnName = true;      // the lookup fills a blank own name
        bool mapsCodes = false;        // the mapped major code and name after every save
        CategoryPlan plan;             // the category subtotals (F10 after the question, F12)
    };
    PerMajor perMajor;

    bool isPerMajor() const { return kind == GridKind::PerMajor; }
    const model::TableLayout& layout() const { return model::layout(table); }

    std::string chooserName() const { return table + "a"; }
    std::string gridName() const { return table + "b"; }
    std::string nextSchoolName() const { return nextSchool.empty() ? chooserName() : nextSchool; }
    std::string caption() const { return layout().caption2(); }
    std::string browseTitle() const { return "浏览" + layout().form; }
    std::string checkProgram() const { return "bchk" + table; }
    std::string mergeTooltip() const;  // empty: the button has none
    std::string lastValueField() const;  // Enter there moves to the next row
    bool isLocked(std::string_view key, std::string_view field) const;
    // The caption and tooltip of a command: the table's own where it sets
    // them, else the pair's; nullopt when the table's grid lacks it.
    std::optional<CommandText> command(CommandText pair) const;
};

// Every table with an entry form pair, in chain order.
const std::vector<FormParticulars>& allParticulars();
const FormParticulars* findParticulars(std::string_view table);  // nullptr when none
const FormParticulars& particulars(std::string_view table);      // throws engine::TableError

// Two-character row number of a position counted from 1: "01" .. "09", "10" ...
std::string rowNumber(int position);

}  // namespace qv::forms
