// Filling a header template: a workbook made by us or re-saved by another
// spreadsheet program keeps every record of its own (heading, merged cells,
// borders, fonts, widths); only the cells written, the shared strings and the
// text format of the chosen columns change. The first worksheet is the one
// written unless another is chosen by name. Rows and columns count from 1.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv::engine {
class Record;
}

namespace qv::xls {

// What the first sheet shows, for drawing it: texts as displayed, with the
// formatting that matters on paper.
struct SheetView {
    struct Cell {
        int row = 0, col = 0;  // from 1
        std::string text;
        bool number = false;
        int halign = 0;  // 0 general, 1 left, 2 centre, 3 right
        int valign = 2;  // 0 top, 1 centre, 2 bottom
        bool wrap = false;
        bool bold = false;
        double points = 12;
        bool left = false, right = false, top = false, bottom = false;  // borders
    };
    struct Merge {
        int row1, col1, row2, col2;
    };
    std::vector<Cell> cells;  // in row, then column order
    std::vector<Merge> merges;
    std::vector<double> columnWidths;  // characters, column 1 first
    std::vector<double> rowHeights;    // points, row 1 first
    double defaultColumnWidth = 8.43;
    double defaultRowHeight = 13.5;
    int lastRow = 0, lastColumn = 0;

    double columnWidth(int col) const;
    double rowHeight(int row) const;
};

class TemplateWorkbook {
public:
    // Reads a BIFF8 workbook; XlsError naming the file when it is missing,
    // damaged, protected or of another format.
    static TemplateWorkbook open(const std::filesystem::path& path);
    // The same from bytes already read (`name` names them in errors).
    static TemplateWorkbook fromBytes(std::string_view bytes, const std::string& name);

    TemplateWorkbook(TemplateWorkbook&&) noexcept;
    TemplateWorkbook& operator=(TemplateWorkbook&&) noexcept;
    ~TemplateWorkbook();

    const std::string& name() const;
    // Names the workbook after the file it becomes (messages, print-outs).
    void setName(std::string name);

    // The names of the workbook's sheets, in order.
    std::vector<std::string> sheetNames() const;
    // Makes the worksheet of that name (exactly) the one that the calls
    // below write and view; the sheets written before keep what was written
    // into them. XlsError naming the workbook and the sheet when there is
    // no worksheet of that name.
    void selectSheet(std::string_view sheetName);

    // The whole column `col` of the chosen sheet gets the text format "@":
    // its cells and whatever is written into it later.
    void setColumnText(int col);

    // One cell of the chosen sheet. Text keeps its trailing blanks; the cell
    // keeps the template's formatting of that place.
    void setText(int row, int col, std::string_view utf8);
    void setNumber(int row, int col, double v);

    SheetView view() const;  // the chosen sheet as it stands

    std::string bytes() const;  // the filled workbook
    void saveAs(const std::filesystem::path& path) const;

private:
    struct Impl;
    explicit TemplateWorkbook(std::unique_ptr<Impl> d);
    std::unique_ptr<Impl> d_;
};

// Writes fields `firstField`..`lastField` (from 1; lastField 0: the last
// field) of a record into consecutive cells of `row` from column `firstCol`:
// character fields as text with their trailing blanks, numeric fields as
// numbers, memo fields as their text, logical fields as the platform shows
// them, dates as text.
void writeFields(TemplateWorkbook& wb, const engine::Record& record, int row, int firstCol, int firstField,
                 int lastField = 0);

}  // namespace qv::xls
