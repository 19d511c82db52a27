// Report layouts made from a table's record layout: its row columns, value
// columns and caption block, so that the printed form and the entry grid
// share one description. They are made at run time: a layout that the print
// jobs name and reports/ lacks is written there from its record layout when
// it is first run (see loadLayout), so a file put there by hand wins.
#pragma once

#include "model/layout.h"
#include "report/layoutfile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::report {

namespace fs = std::filesystem;

// A heading field of the printed form: "学校名称：" and the field shown after
// it; "alias.field" names a field of an `also` table.
struct HeadingField {
    std::string label;
    std::string field;
};

// A part of the value columns: the first (from 0) and how many. A wide form
// prints in parts ("k" then "kx"), each with its share of the caption block.
struct ValuePart {
    int first = 0;
    int count = 0;
};

struct GenerateOptions {
    std::string reportName;     // default: "p" + table name
    std::string printTable;     // default: "local/p" + table name
    std::vector<ExtraTable> also;  // further tables read, first records only
    // Drawn under the title, left to right on one line. Default: the school
    // code and name for base tables, the unit name for summary tables.
    std::optional<std::vector<HeadingField>> heading;
    std::optional<std::string> title;  // default: the table's title
    std::optional<ValuePart> values;   // default: every value column
    bool zeroBlank = true;
    std::optional<bool> landscape;  // default: landscape when portrait is too narrow
    // The row columns printed, by field, in the table's order (default: all).
    std::optional<std::vector<std::string>> rowFields;
    // Lines of a record form over the first record, drawn above the grid;
    // without the grid the layout is a record form alone.
    std::vector<LayoutItem> items;
    double itemWidth = 60;
    bool grid = true;
    // > 0: caption labels are broken into lines of at most this many bytes
    // (a Chinese character two), and the caption lines made tall enough.
    int captionWrap = 0;
    double rowHeight = 0;  // > 0: the body line height, millimetres
};

// The layout of the table as a layout file's text. Throws ReportError naming
// the table when a column or heading field is not one of its fields.
std::string generateLayout(const model::TableLayout& table, const GenerateOptions& options = {});

// One layout made from a record layout: the table and the options.
struct GeneratedLayout {
    std::string table;  // "gjj231"
    GenerateOptions options;
    std::string name() const;  // options.reportName, else "p" + table
};

// The layouts made from record layouts: "p<name>" for every base and summary
// table with value columns and a caption block, "ep<name>" (blank form) and
// "glp<name>" (overlay) for the base tables among them, all over the print
// table "local/p<name>"; and those added.
std::vector<GeneratedLayout> generatedLayouts();
// Adds layouts (or replaces those of the same name), e.g. the blank-form and
// continuation variants of a form.
void addGeneratedLayouts(const std::vector<GeneratedLayout>& layouts);
// The text of the generated layout `name` (a name as the print jobs give it),
// or nothing when no layout of that name is generated.
std::optional<std::string> generatedLayoutText(std::string_view name);

// The tables with value columns and a caption block.
std::vector<const model::TableLayout*> printableLayouts();

// Writes <dir>/<name>.qvr for every generated layout whose file is missing
// (never over an existing one); returns the names written.
std::vector<std::string> writeMissingLayouts(const fs::path& dir);
// The same into the install root's reports/.
std::vector<std::string> installGeneratedLayouts();

}  // namespace qv::report
