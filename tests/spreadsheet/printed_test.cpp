// The header workbooks of the printing windows on paper: every one of them,
// filled as a national run fills its table, passes the layout check of the
// printed forms.
#include "spreadsheet/fill.h"
#include "spreadsheet/fixture.h"

#include "engine/text.h"
#include "shell/msgwin.h"
#include "support/pdftext.h"
#include "support/rows.h"
#include "xls/desktop.h"
#include "xls/template.h"
#include "xls/templates.h"
#include "xls/workbook.h"

#include <map>
#include <set>

namespace qv::spreadsheet::test {
namespace {

class Printed : public SheetTest {};

// The rows of a table as a national run fills it: the rows its catalogue
// names, under their names (a per-major table also three majors, their
// codes as wide as the field), else one row; the other fields of national
// size (test::nationalText, test::nationalFigure).
void fillNational(const fs::path& path, const std::string& school, int digits)
{
    engine::Table t = engine::Table::open(path, engine::OpenMode::Exclusive);
    t.zap();
    const model::TableLayout& l = model::layout(t.name());
    const std::string nameField = l.key == model::RowKey::Zydm ? "zydmname2" : "bhname";
    std::vector<std::pair<std::string, std::string>> rows;  // key, name
    if (!l.catalogue.empty()) {
        engine::Table c = model::openTable(l.catalogue);
        const bool byZydm = c.fieldIndex("zydm") >= 0;
        for (std::size_t i = 0; i < c.size(); ++i) {
            const engine::Record r = c.record(i);
            if (r.trimmed("tabcode") == l.tabcode)
                rows.emplace_back(r.trimmed(byZydm ? "zydm" : "bh"),
                                  engine::trimRight(r.text(byZydm ? "zydmname" : "bhname")));
        }
    }
    if (l.key == model::RowKey::Zydm) {
        const int width = t.structure()[static_cast<std::size_t>(t.field("zydm"))].width;
        for (int n = 0; n < 3; ++n)
            rows.emplace_back(std::string(static_cast<std::size_t>(width), '7'), "");
    }
    if (rows.empty())
        rows.emplace_back("", "");
    for (const auto& [key, name] : rows) {
        engine::Record r = t.appendBlank();
        qv::test::fillRecord(
            r,
            [&](const engine::Field& field) {
                return field.name == "xxdm"                      ? school
                       : field.name == l.keyField && !key.empty() ? key
                       : field.name == nameField && !name.empty() ? name
                                                                  : qv::test::nationalText(field);
            },
            [digits](const engine::Field& field) { return qv::test::nationalFigure(field, digits); });
    }
    t.save();
}

// The columns of a filled workbook d<table>.xls that hold a figure or a
// text in its rows and have no label over them in its heading (the lines
// between the title and the first row written).
std::vector<std::string> headlessColumns(const xls::TemplateWorkbook& wb)
{
    const std::string table = fs::path(wb.name()).stem().string().substr(1);
    const xls::TemplateDescription d = xls::templateDescription(table);
    int first = d.maps.empty() ? xls::catalogueStartRow(table) : xls::kMaxRows;
    for (const xls::CellMap& m : d.maps)
        first = std::min(first, m.row);
    const xls::SheetView v = wb.view();
    std::set<int> written, headed;
    for (const xls::SheetView::Cell& c : v.cells) {
        const bool shown = c.number || !engine::trim(c.text).empty();
        if (shown && c.row >= first) {
            written.insert(c.col);
        } else if (shown && c.row > d.titleRow) {
            int last = c.col;
            for (const xls::SheetView::Merge& m : v.merges)
                if (m.row1 == c.row && m.col1 == c.col)
                    last = m.col2;
            for (int col = c.col; col <= last; ++col)
                headed.insert(col);
        }
    }
    std::vector<std::string> out;
    for (int col : written)
        if (!headed.count(col))
            out.push_back(fs::path(wb.name()).filename().string() + " 第 " + std::to_string(col) + " 列没有标题");
    return out;
}

// Texts over texts, texts off the page or cut by their cell, texts under
// 6 points, a column printed without a heading: none, in every workbook
// that the printing windows of the base and the summary tables print.
TEST_F(Printed, EveryWorkbookOfThePrintingWindowsReadsCleanly)
{
    std::vector<std::string> printed, faults;
    std::size_t tables = 0;
    for (const char* window : {"excljbtp", "exclzbtp"}) {
        const FillSpec& spec = *findFillSpec(window);
        const bool base = spec.family == Family::Base;
        setLevel(base ? "3" : "1", base ? "11" : "00", base ? "北京" : "全国", base ? "10002" : "");
        const std::vector<FillTable> list = fillTables(spec);
        tables += list.size();
        for (const FillTable& t : list)
            fillNational(t.source, "10002", base ? 8 : 9);
        FillJob job;
        job.spec = &spec;
        job.folder = folder / window;
        fs::create_directories(job.folder);
        job.school = "10002";
        job.trash = shell::moveToTrash;
        job.print = [&](xls::TemplateWorkbook& wb) {
            printed.push_back(fs::path(wb.name()).filename().string());
            for (const std::string& f : xls::printFaults(wb, 6))
                faults.push_back(f);
            for (const std::string& f : headlessColumns(wb))
                faults.push_back(f);
        };
        EXPECT_TRUE(runFill(job).skipped.empty()) << window;
    }
    EXPECT_EQ(printed.size(), tables);
    EXPECT_GE(tables, 110u);
    std::string shown;
    for (std::size_t i = 0; i < faults.size() && i < 40; ++i)
        shown += faults[i] + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << shown;
}

// The numbers ("甲", "乙" ...) that a table's template writes over its row
// columns; none for a template written by cell maps.
std::vector<std::string> rowColumnNumbers(const std::string& table)
{
    const xls::TemplateDescription d = xls::templateDescription(table);
    std::vector<std::string> out;
    if (!d.maps.empty())
        return out;
    const model::TableLayout& l = model::layout(table);
    for (const model::Column& c : l.rowColumns)
        for (std::size_t f = 0; f < l.fields.size(); ++f)
            if (l.fields[f].name == c.field && static_cast<int>(f) + 1 >= d.firstField && !c.header.empty())
                out.push_back(c.header);
    return out;
}

// Every page of every workbook that the printing windows print, of the
// school's base tables and of the summary tables, with their rows and
// without any, stands beside the row columns of its table: a sheet too wide
// for its page repeats them beside each part of its figures.
TEST_F(Printed, EveryPartOfEveryWorkbookPrintStandsBesideItsRowColumns)
{
    std::vector<std::string> faults;
    int workbooks = 0, parted = 0;
    for (const bool withRows : {true, false})
        for (const char* window : {"excljbtp", "exclzbtp"}) {
            const FillSpec& spec = *findFillSpec(window);
            const bool base = spec.family == Family::Base;
            setLevel(base ? "3" : "1", base ? "11" : "00", base ? "北京" : "全国", base ? "10002" : "");
            for (const FillTable& t : fillTables(spec)) {
                if (withRows) {
                    fillNational(t.source, "10002", base ? 8 : 9);
                } else {
                    engine::Table table = engine::Table::open(t.source, engine::OpenMode::Exclusive);
                    table.zap();
                    table.save();
                }
            }
            FillJob job;
            job.spec = &spec;
            job.folder = folder / (std::string(window) + (withRows ? "" : "-空"));
            fs::create_directories(job.folder);
            job.school = "10002";
            job.trash = shell::moveToTrash;
            job.print = [&](xls::TemplateWorkbook& wb) {
                const std::string stem = fs::path(wb.name()).stem().string();
                const fs::path pdf = job.folder / (stem + ".pdf");
                const int pages = xls::printWorkbook(wb, 1, 0, pdf);
                std::map<int, std::set<std::string>> words;
                for (const qv::test::PdfWord& w : qv::test::pdfWords(pdf))
                    words[w.page].insert(w.text);
                for (int page = 1; page <= pages; ++page)
                    for (const std::string& number : rowColumnNumbers(stem.substr(1)))
                        if (!words[page].count(number))
                            faults.push_back(pdf.filename().string() + (withRows ? "" : "（无数据）") + " 第 " +
                                             std::to_string(page) + " 页没有“" + number + "”栏");
                ++workbooks;
                if (!withRows && pages > 1)
                    ++parted;
            };
            EXPECT_TRUE(runFill(job).skipped.empty()) << window;
        }
    EXPECT_GE(workbooks, 220);
    EXPECT_GT(parted, 0);  // wide sheets without rows print in parts too
    std::string shown;
    for (std::size_t i = 0; i < faults.size() && i < 40; ++i)
        shown += faults[i] + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << shown;
}

}  // namespace
}  // namespace qv::spreadsheet::test
