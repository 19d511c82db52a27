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

    Transcription,  // glgjzNNN, glgjjNNN: a summary by province, a base table by group
    Print,      // pgjjNNN, pgjzNNN, gjjNNNfk: a copy of the rows to print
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

// Where the label over a base form's row columns stands on its printed form
// and in its header workbook.
enum class RowHead {
    Grid,   // as over the entry grid
    Codes,  // over the row numbers (乙) alone, the row names' cell left empty
};

struct TableLayout {
    std::string name;   // file name without extension: "gjj231"
    TableKind kind = TableKind::Other;
    std::string form;   // form number: "高基231" (empty where there is none)
    std::string title;  // "学生变动情况"
    std::string folder = "data";  // "data" or "local"
    engine::Structure fields;     // the whole record, school header included

    // Row tables (base, summary, transcription and print tables).
    RowKey key = RowKey::None;
    std::string keyField;         // "bh", "zydm"; empty for OnePerSchool
    std::string catalogue;        // row catalogue: "bhgjj", "bhgjj2", "bhgjj3", "bhzydm2" ...
    std::string tabcode;          // catalogue tabcode, unpadded: "gjj231"
    int rowCount = 0;             // rows of the shipped catalogue (fixed-row tables); R of a summary
    std::vector<Column> rowColumns;  // the row-name and row-number columns of the grid
    std::vector<Column> values;      // the value columns, in grid order; K of a summary
    std::vector<CaptionCell> caption;
    int captionRows = 0;          // lines of the caption block
    RowHead rowHead = RowHead::Grid;

    // The field (from 1) that a header-template fill writes into column A;
    // 0 where the table is not written row by row.
    int sheetField = 0;
    // Fields past the grid's columns that a header workbook may carry, each
    // with the heading it stands under there.
    std::vector<Column> sheetColumns;

    // Transcription and print tables: the table whose rows they take (a
    // summary table repeating a base table row for row names it too).
    std::string source;
    // Print tables, and the result tables printed as they stand: the report
    // layouts that run over them.
    std::vector<std::string> reports;

    // "高基231  学生变动情况": form number, two blanks, title (the title
    // alone where the table has no form number).
    std::string caption2() const { return form.empty() ? title : form + "  " + title; }
    bool hasField(std::string_view f) const;
};

// The caption block as the printed forms and the header workbooks head it:
// the layout's own, its label over the row columns placed as `rowHead` says,
// and a cell without a label over each row column where none stands, so that
// every place of the block is framed.
std::vector<CaptionCell> formCaption(const TableLayout& layout);

// The ten fields that begin every row of every base table.
const engine::Structure& schoolHeader();
const std::vector<std::string>& schoolHeaderNames();

// Every layout, in a fixed order (control tables, code tables, catalogues,
// base tables and summary tables in the order of the table list, then the
// transcription and the print tables).
const std::vector<TableLayout>& layouts();
const TableLayout* findLayout(std::string_view name);  // nullptr when unknown
const TableLayout& layout(std::string_view name);      // throws engine::TableError
std::vector<const TableLayout*> layoutsOf(TableKind kind);

// Path of a table in the install root, from its layout's folder.
fs::path tablePath(std::string_view name);

// Creates an empty table file from the layout (atomically over an old one).
engine::Table createTable(const TableLayout& layout, const fs::path& path);
engine::Table createTable(std::string_view name);  // at tablePath(name)

// The fields of the table whose file `file` is (as found on disk): a file
// of a table's name in that table's folder of the install root, or a base
// table's in 上年数据 (last year's); nullptr for any other file. What the
// engine reads a table file by (engine::setLayoutLookup).
const engine::Structure* layoutOfFile(const fs::path& file);

// Opens a table of the install root by name (shared unless told otherwise).
engine::Table openTable(std::string_view name, engine::OpenMode mode = engine::OpenMode::Shared);

// An output a program writes into the table file already there (a summary,
// transcription, print or work table), opened exclusively with its records
// left unread (Emptied, as engine::Table::openEmptied, for a writer that
// replaces them all) or read (Kept). The table file is the installation's:
// its widths, decimals, kinds of number and further fields are its
// own, and the run fills it through them. It must hold the fields of the
// layout of its name in their order, each of a kind that takes what the run
// writes there (text, number, logical, date, memo), further fields standing
// anywhere among them; another table's file in its place is
// refused (TableError naming it and the field, and telling the user to move
// it away so that the next start makes the table anew), and nothing is
// written to it.
enum class OutputRecords { Emptied, Kept };
engine::Table openOutput(const fs::path& path, OutputRecords records = OutputRecords::Emptied);

// Sets a logical field of the first record of data/gjj93 to true, the
// installation's check flags (x2 the full check has been run, x3 the
// comparison with last year's data), `done` naming the run it marks
// ("全部数据校验"); nothing when the table is missing or has no record. A
// gjj93 it cannot read or write is a line of the message log that says the
// mark was not set and why (model::unfitLine), and the run goes on.
void markInGjj93(std::string_view field, std::string_view done);

// The 79 summary tables in the order of the all-tables run, 高综11 first.
const std::vector<const TableLayout*>& summaryTables();
// The same without the cover sheet: the 78 tables that are transcribed by
// province and printed whole, in that order.
std::vector<const TableLayout*> summaryTablesWithRows();
// The 27 base tables of the transcription and overlay runs, in their order.
const std::vector<const TableLayout*>& transcribedBaseTables();

// "gjz131  高等教育学校(机构)学生数(总计)": the name left-aligned in eight
// places, then the title, as the table lists of the windows show it.
std::string listEntry(const TableLayout& l);

// The transcription table (glgjzNNN, glgjjNNN), the print table (pgjjNNN,
// pgjzNNN) and the per-discipline table (gjjNNNfk) of a table; nullptr when
// it has none.
const TableLayout* transcriptionOf(std::string_view table);
const TableLayout* printTableOf(std::string_view table);
const TableLayout* disciplineTableOf(std::string_view table);

}  // namespace qv::model
