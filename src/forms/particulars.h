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
    // With none of its details: the rows keyed under its number stay (a key
    // row is never lost); false: there is no such row.
    bool keepsKeyed = true;
};

// Rows a school gets when it lacks them: each a copy of the school's row
// `from` with its own number and name (the catalogue's when empty) and zero
// cells; none without that row.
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

// The class head rows of a coded-row table, rebuilt from its detail rows.
// A detail row's class is the first character of its code; a head row's code
// ends in "00".
struct HeadRowPlan {
    // Per head row, in the catalogue's order: the classes whose detail rows it sums.
    std::vector<std::string> classes = {"1", "2", "4567", "4", "5", "6", "7"};
    // The text written into `textField` of these head rows; every other head
    // row takes its catalogue name there and keeps no name of its own.
    std::vector<std::pair<std::string, std::string>> labels;
    std::string textField = "x1";
    std::string keyRow = "100";  // kept even when all its sums are zero
    // Set on every row of the school before the rebuild, and stored even
    // when the school has no detail row.
    std::vector<InRowSum> inRow = {};
};

// How the grid builds and keys a school's rows.
enum class GridKind {
    FixedRows,  // one row per catalogue record, keyed by `bh`
    PerMajor,   // free `zydm` rows padded with blank rows, code lookup, category generator
    CodedRows,  // free three-character `bh` rows padded with blank rows, the code rule, head rows
    MemoRow,    // one row '01' per school, its memo edited in a box beside the grid or alone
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
    // The window caption has one blank after the form number, not two.
    bool oneBlankCaption = false;
    // The value field whose cell alone fills the current-row boxes; empty:
    // every value cell does.
    std::string currentRowField;
    // F2 starts the calculator in the chooser too.
    bool chooserCalculator = false;
    // The chooser takes the school when a row of its list is chosen (or on
    // Enter), not when the list is left.
    bool chooserTakesOnPick = false;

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

    // Coded-row grids only.
    struct CodedRows {
        int padRows = 1000;
        // Codes accepted beyond the catalogue's: the number a code begins with lies in one of these.
        std::vector<std::pair<int, int>> ranges = {{100, 300}, {400, 799}};
        HeadRowPlan heads;  // the subtotals (F12, and F10 after the question)
    };
    CodedRows coded;

    // Memo forms only.
    struct Memo {
        std::string field;    // the memo: "x34"
        std::string label;    // "34.学校历史沿革"
        // The merge folds every row of the school into its first one, tells
        // what it merged, and leaves the window with the lock cleared.
        bool oneRow = false;
    };
    Memo memo;

    bool isPerMajor() const { return kind == GridKind::PerMajor; }
    bool isCoded() const { return kind == GridKind::CodedRows; }
    bool isMemo() const { return kind == GridKind::MemoRow; }
    // Free rows: stored rows then blank ones up to padRows(), re-sorted on save.
    bool freeRows() const { return isPerMajor() || isCoded(); }
    int padRows() const { return isPerMajor() ? perMajor.padRows : isCoded() ? coded.padRows : 0; }
    // The row key: the layout's, "bh" for the one-row tables.
    std::string keyField() const;
    const model::TableLayout& layout() const { return model::layout(table); }

    std::string chooserName() const { return table + "a"; }
    std::string gridName() const { return table + "b"; }
    std::string nextSchoolName() const { return nextSchool.empty() ? chooserName() : nextSchool; }
    std::string caption() const;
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

// The row key of a table's layout; the one-row tables are keyed by "bh" too.
std::string rowKey(const model::TableLayout& layout);

}  // namespace qv::forms
