#include "xls/desktop.h"

#include "engine/text.h"
#include "report/grid.h"
#include "xls/error.h"
#include "xls/template.h"
#include "xls/templates.h"
#include "xls/workbook.h"

#include <algorithm>
#include <optional>

namespace qv::xls {

namespace {

// Column widths in characters of the default font, as a spreadsheet
// program measures them; row heights are points.
constexpr double kPointsPerCharacter = 5.6;

// The description of the table a workbook is filled from, read from its
// name (its template bt<table>.xls, or a filled d<table>.xls, dgl<table>.xls);
// none for a workbook of another name.
std::optional<TemplateDescription> describedTable(const TemplateWorkbook& wb)
{
    const std::string stem = engine::asciiLower(std::filesystem::path(wb.name()).stem().string());
    const std::vector<std::string> tables = templateTables();
    for (const std::string prefix : {"bt", "dgl", "d"}) {
        const std::string table = stem.substr(std::min(prefix.size(), stem.size()));
        if (stem.rfind(prefix, 0) == 0 && std::binary_search(tables.begin(), tables.end(), table))
            return templateDescription(table);
    }
    return std::nullopt;
}

// The rows above the first that the filler writes into a table's template:
// its heading.
int headingRows(const TemplateDescription& d)
{
    int first = d.maps.empty() ? catalogueStartRow(d.table) : kMaxRows;
    for (const CellMap& m : d.maps)
        first = std::min(first, m.row);
    return first - 1;
}

// The first sheet as the report writer prints it.
report::Grid gridOf(const TemplateWorkbook& wb)
{
    const SheetView v = wb.view();
    report::Grid g;
    g.title = std::filesystem::path(wb.name()).stem().string();
    if (const std::optional<TemplateDescription> d = describedTable(wb)) {
        g.headingRows = headingRows(*d);
        g.rowColumns = templateRowColumns(*d);
    }
    for (int c = 1; c <= v.lastColumn; ++c)
        g.columnWidths.push_back(v.columnWidth(c) * kPointsPerCharacter);
    for (int r = 1; r <= v.lastRow; ++r)
        g.rowHeights.push_back(v.rowHeight(r));
    for (const SheetView::Cell& cell : v.cells) {
        report::GridCell c;
        c.row = cell.row - 1;
        c.col = cell.col - 1;
        for (const SheetView::Merge& m : v.merges)
            if (m.row1 == cell.row && m.col1 == cell.col) {
                c.rowSpan = m.row2 - m.row1 + 1;
                c.colSpan = m.col2 - m.col1 + 1;
            }
        c.text = cell.text;
        c.figure = cell.number;
        switch (cell.halign) {
        case 1: c.align = report::Align::Left; break;
        case 2: c.align = report::Align::Center; break;
        case 3: c.align = report::Align::Right; break;
        default: c.align = cell.number ? report::Align::Right : report::Align::Left; break;
        }
        c.valign = cell.valign == 0   ? report::VAlign::Top
                   : cell.valign == 1 ? report::VAlign::Center
                                      : report::VAlign::Bottom;
        c.bold = cell.bold;
        c.points = cell.points;
        c.left = cell.left;
        c.right = cell.right;
        c.top = cell.top;
        c.bottom = cell.bottom;
        g.cells.push_back(std::move(c));
    }
    return g;
}

}  // namespace

int printWorkbook(const std::filesystem::path& workbook, int fromPage, int toPage, const std::filesystem::path& pdf)
{
    return printWorkbook(TemplateWorkbook::open(workbook), fromPage, toPage, pdf);
}

int printWorkbook(const TemplateWorkbook& wb, int fromPage, int toPage, const std::filesystem::path& pdf)
{
    report::Output out;
    out.destination = !pdf.empty()                  ? report::Destination::Pdf
                      : fromPage <= 1 && toPage <= 0 ? report::Destination::Printer
                                                     : report::Destination::PrinterRange;
    out.fromPage = std::max(1, fromPage);
    out.toPage = std::max(0, toPage);
    out.pdf = pdf;
    try {
        return report::printGrid(gridOf(wb), out);
    } catch (const report::ReportError& e) {
        throw XlsError("无法打印EXCEL文件 " + wb.name() + "：" + e.what());
    }
}

std::vector<std::string> printFaults(const TemplateWorkbook& wb, double minPoints)
{
    return report::gridFaults(gridOf(wb), minPoints);
}

}  // namespace qv::xls
