// Record layouts of every table the system keeps, and the particulars of each
// table that several subsystems share (rows, value columns, caption block).
#pragma once

#include "engine/table.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv::model {

namespace fs = std::filesystem;

enum class TableKind {
    Base,       // gjjNNN, one table per base report form
    Retired,    // base tables no longer keyed (gjj41, gjj92)
    Codes,      // gjj11 and the other code tables
    Control,    // one-record hand-over tables in local
    Catalogue,  // shipped read-only catalogues in local
    PickList,   // combtemp and its kin, rebuilt before a chooser opens
    Log,        // the message log
    Summary,    // gjzNNN
    Result,     // findings tables that programs refill in local (the full listing sndz)
    Other,
};

// How a base table's rows are keyed.
enum class RowKey {
    None,         // not a row table
    Bh,           // fixed rows, two-character `bh`, '01' the total row
    Zydm,         // per-major rows keyed by `zydm`, '001' the school total
    Bh3,          // three-character `bh` (921, 922), '100' the key row
    OnePerSchool, // one row per school (91, 93)
};

// A grid column: the field it shows and its header ("甲", "乙", "1" ...).
struct Column {
    std::string field;
    std::string header;
};

// One label of the caption block drawn above the grid and on printed forms.
// `col` counts the grid's columns from 0 (the row-name column), `row` the
// caption lines from 0 (top); spans are at least 1. Line breaks in `text`
// separate the lines of a label read top to bottom.
struct CaptionCell {
    int row = 0;
    int col = 0;
    int rowSpan = 1;
    int colSpan = 1;
    std::string text;
};

struct TableLayout {
    std::string name;   // file name without extension: "gjj231"
    TableKind kind = TableKind::Other;
    std::string form;   // form number: "高基231" (empty where there is none)
    std::string title;  // "学生变动情况"
    std::string folder = "data";  // "data" or "local"
    engine::Structure fields;     // the whole record, school header included

    // Base tables only.
    RowKey key = RowKey::None;
    std::string keyField;         // "bh", "zydm"; empty for OnePerSchool
    std::string catalogue;        // row catalogue: "bhgjj", "bhgjj2", "bhgjj3", "bhzydm2" ...
    std::string tabcode;          // catalogue tabcode, unpadded: "gjj231"
    int rowCount = 0;             // rows of the shipped catalogue (fixed-row tables)
    std::vector<Column> rowColumns;  // the row-name and row-number columns of the grid
    std::vector<Column> values;      // the value columns, in grid order
    std::vector<CaptionCell> caption;
    int captionRows = 0;          // lines of the caption block

    // "高基231  学生变动情况": form number, two blanks, title.
    std::string caption2() const { return form + "  " + title; }
    bool hasField(std::string_view f) const;
};

// The ten fields that begin every row of every base table.
const engine::Structure& schoolHeader();
const std::vector<std::string>& schoolHeaderNames();

// Every layout, in a fixed order (control tables, code tables, catalogues,
// base tables in the order of the table list).
const std::vector<TableLayout>& layouts();
const TableLayout* findLayout(std::string_view name);  // nullptr when unknown
const TableLayout& layout(std::string_view name);      // throws engine::TableError
std::vector<const TableLayout*> layoutsOf(TableKind kind);

// Path of a table in the install root, from its layout's folder.
fs::path tablePath(std::string_view name);

// Creates an empty table file from the layout (atomically over an old one).
engine::Table createTable(const TableLayout& layout, const fs::path& path);
engine::Table createTable(std::string_view name);  // at tablePath(name)

// Opens a table of the install root by name (shared unless told otherwise).
engine::Table openTable(std::string_view name, engine::OpenMode mode = engine::OpenMode::Shared);

// Sets a logical field of the first record of data/gjj93 to true, the
// installation's check flags (x2 the full check has been run, x3 the
// comparison with last year's data); nothing when the table is missing or
// has no record.
void markInGjj93(std::string_view field);

}  // namespace qv::model
