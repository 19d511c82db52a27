// The header templates help/bt<table>.xls: made from a short description in
// the shipped templates/ folder and the table's layout when missing, and
// filled with a table's rows.
#pragma once

#include "engine/table.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::xls {

class TemplateWorkbook;

// A group of fields written into one row from column A (one row per school
// or unit): fields `first`..`last` from 1; `last` 0 is the last field, a
// negative `last` counts back from it (-4: the fifth from the last).
struct CellMap {
    int row = 0;
    int first = 1;
    int last = 0;
};

// What a template description says.
struct TemplateDescription {
    std::string table;          // "gjj231"
    int startRow = 8;           // first data row
    int firstField = 11;        // field written into column A (from 1)
    std::vector<CellMap> maps;  // fixed cell maps instead of rows
    std::vector<int> textColumns{2};  // columns given the text format before a fill
    int titleRow = 0;           // 0: none
    int captionRow = 0;         // the layout's caption block
    int numbersRow = 0;         // the column-number row ("甲", "乙", "1" ...)
    int labelsRow = 0;          // the value columns' headers, above a cell map
    struct Text {
        int row, col1, col2;
        std::string text;
    };
    std::vector<Text> texts;
    struct Width {
        int col1, col2;
        double characters;
    };
    std::vector<Width> widths;
};

// Tables that have a description, in name order.
std::vector<std::string> templateTables();
// The description of a table's template; XlsError naming the description
// when there is none or it is wrong.
TemplateDescription templateDescription(std::string_view table);
// Parses a description's text (`source` names it in errors).
TemplateDescription parseTemplateDescription(std::string_view table, std::string_view text,
                                             const std::string& source);

// The template workbook made from a description and the table's layout.
std::string buildTemplate(const TemplateDescription& d);

// How many columns from A of a table's template hold its row columns (the
// row names and numbers, printed beside each part of a wide sheet); 0 for
// a template written by cell maps.
int templateRowColumns(const TemplateDescription& d);

// The path of help/bt<table>.xls of the install root; the file is made from
// its description when it is missing (never over an existing one).
std::filesystem::path ensureTemplate(std::string_view table);
// The same, but nullopt (and nothing made) when the file is missing and
// there is no description to make it from.
std::optional<std::filesystem::path> findTemplate(std::string_view table);

// The worksheet row that receives a table's first row, from the start-row
// catalogue local/excelh: `bline` of the first record, in stored order,
// whose `tabcode` begins with the table's name; 8 when there is none (or no
// catalogue).
int catalogueStartRow(std::string_view table);

// Writes a table's rows into a template: first the text format on the text
// columns, then either the cell maps from the first row (blank text and 0
// when there is none) or every row from `startRow` down, fields from
// `firstField` on into columns A onwards. Every record counts, deleted ones
// included; `cond` picks them (all when empty). Fields named in `leaveOut`
// are passed over: the fields after them move one column to the left.
void fillTemplate(TemplateWorkbook& wb, const TemplateDescription& d, engine::Table& source,
                  const engine::Condition& cond = {}, const std::vector<std::string>& leaveOut = {});

// One table of a template fill: its template (made when missing) opened,
// filled from `source` (rows from the catalogue's start row; `firstField`
// 0 keeps the description's), handed to `beforeSave` (a print, say), and
// saved as `output`. The template itself is never written.
struct FillOptions {
    int firstField = 0;
    engine::Condition cond;
    std::vector<std::string> leaveOut;  // fields not written (rows only)
    std::function<void(TemplateWorkbook&)> beforeSave;
    // A template file of the caller's, opened in place of help/bt<table>.xls
    // when it is there.
    std::filesystem::path templateFile = {};
    std::vector<CellMap> maps = {};  // cell maps in place of the description's
    bool textColumns = true;         // false: no column is given the text format
};
void fillTableTemplate(std::string_view templateTable, engine::Table& source, const std::filesystem::path& output,
                       const FillOptions& options = {});

}  // namespace qv::xls
