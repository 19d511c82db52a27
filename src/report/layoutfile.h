// Report layout files: reports/<name>.qvr in the install root, plain UTF-8 text.
//
// One statement per line; blank lines and lines starting with '#' are ignored.
// Texts run to the end of the line; "\n" in a text breaks it into lines.
//
//   table  local/pgjj231          the print table read (path under the install root)
//   also   cover local/pgjz11     a second table; its first record is {cover.field}
//   title  学生变动情况             drawn centred at the top of the page
//   form   高基231                 the form number, left of the title
//   orientation landscape         or portrait (default)
//   paper  A4                     A3, A4, A5, B4, B5, Letter
//   margins 10 10 10 10           top right bottom left, millimetres
//   font 9 / titlefont 16 / headfont 9   point sizes: body, title, headings
//   rowheight 6                   body line height, millimetres (sets lines per page)
//   captionheight 6               height of one caption line, millimetres
//   zero   blank                  numeric zero printed blank (or: show)
//   titlepages all                title and headings on every page (or: first)
//   heading  LEFT | CENTRE | RIGHT    a line under the title (one part: left only,
//                                     two parts: left and right)
//   pageheader / pagefooter  LEFT | CENTRE | RIGHT   top and bottom line of every page
//   column FIELD WIDTH [left|center|right] [head=TEXT] [dec=N] [zero=blank|show]
//                                 one table column, left to right; WIDTH in mm
//                                 (all columns are shrunk together when too wide);
//                                 numbers align right, texts left, unless told;
//                                 head= fills the numbering line under the caption
//   captionrows 3                 lines of the caption block
//   caption ROW COL ROWSPAN COLSPAN [TEXT]   one label of the caption block; COL
//                                 counts the columns from 0, ROW the lines from 0;
//                                 without TEXT an empty frame
//   item LABEL | TEXT [| LINES]   a line of a record form, drawn on the first
//                                 page under the headings: a boxed label and its
//                                 text ({field} as in headings), LINES lines tall
//                                 (default 1; taller boxes wrap their text, and
//                                 what does not fit at 6 points runs on over
//                                 pages of its own after the table's)
//   itemwidth 60                  width of the label boxes, millimetres
//
// A layout needs columns, items or both; one with items only is a record form
// of the print table's first record and has one page, and one more for each
// page a long text runs on over.
// In heading, pageheader and pagefooter texts {field} is the field of the print
// table's first record (trimmed), {alias.field} that of an `also` table,
// {page} the page number and {pages} the number of pages.
// The caption block and the numbering line repeat on every page.
#pragma once

#include "report/error.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::report {

namespace fs = std::filesystem;

enum class Align { Left, Center, Right };

struct LayoutColumn {
    std::string field;
    double width = 20;                 // millimetres
    std::optional<Align> align;        // default: by field type
    std::string head;                  // text of the numbering line
    int decimals = -1;                 // -1: the field's own decimals
    std::optional<bool> zeroBlank;     // default: the layout's
};

struct LayoutCaption {
    int row = 0;
    int col = 0;
    int rowSpan = 1;
    int colSpan = 1;
    std::string text;  // '\n' separates lines
};

// A line of a record form: a label and its text ({field} placeholders).
struct LayoutItem {
    std::string label;
    std::string text;
    int lines = 1;
};

// A line of three parts: left, centred, right.
struct LayoutLine {
    std::string left, center, right;
};

struct ExtraTable {
    std::string alias;
    std::string path;  // under the install root
};

struct ReportLayout {
    std::string name;    // file name without extension
    std::string table;   // print table, "local/pgjj231"
    std::vector<ExtraTable> also;
    std::string title;
    std::string form;
    bool landscape = false;
    std::string paper = "A4";
    double marginTop = 10, marginRight = 10, marginBottom = 10, marginLeft = 10;
    double fontSize = 9;
    double titleFontSize = 16;
    double headFontSize = 9;
    double rowHeight = 6;
    double captionHeight = 6;
    bool zeroBlank = true;
    bool titleEveryPage = true;
    std::vector<LayoutLine> headings;
    std::vector<LayoutLine> pageHeader;
    std::vector<LayoutLine> pageFooter;
    std::vector<LayoutColumn> columns;
    std::vector<LayoutCaption> caption;
    int captionRows = 0;
    std::vector<LayoutItem> items;
    double itemWidth = 60;

    bool hasNumberingLine() const;
};

// Parses the text of a layout file; `source` names it in errors.
// Throws ReportError naming the file and the line.
ReportLayout parseLayout(std::string_view text, const std::string& name, const std::string& source);

// Writes a layout back as text (parseLayout(formatLayout(l)) == l).
std::string formatLayout(const ReportLayout& layout);

// reports/<name>.qvr of the install root; `name` may be given as a path
// ("\Quenvar\reports\pgjj231", "reports/pgjj231.qvr"): only its last part counts.
fs::path layoutPath(std::string_view name);
std::string layoutName(std::string_view name);

// Reads and parses reports/<name>.qvr (ReportError when missing or bad).
// A missing file of a layout made from a record layout (report/generate.h)
// is written first.
ReportLayout loadLayout(std::string_view name);

// Writes a layout file whole (a new file renamed over the old one).
void writeLayoutFile(const fs::path& path, std::string_view text);

}  // namespace qv::report
