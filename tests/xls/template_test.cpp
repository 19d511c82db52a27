// Header templates: made from their descriptions, filled, and filled again
// after another program re-saved them.
#include "engine/paths.h"
#include "engine/table.h"
#include "xlstest.h"
#include "model/install.h"
#include "model/layout.h"
#include "model/shipped.h"
#include "support/heads.h"
#include "support/tempdir.h"
#include "xls/biff.h"
#include "xls/cfb.h"
#include "xls/error.h"
#include "xls/reader.h"
#include "xls/template.h"
#include "xls/templates.h"
#include "xls/workbook.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

namespace {

using namespace qv;
using xlstest::xlrdCell;
namespace id = xls::biff::id;

// Holds its own copy of a record's payload, so a list of these stays valid after the stream it was
// read from is gone. The first-sheet and formatting comparisons below work on such lists.
struct Rec {
    std::uint16_t id;
    std::string data;
    // Two records are equal only when the id and every payload byte match; expectSameFormatting
    // relies on this.
    bool operator==(const Rec&) const = default;
};

// Found by GoogleTest through argument-dependent lookup, so a failed comparison prints hex instead
// of raw bytes. Only the first 24 payload bytes are shown: two records that differ later than that
// print the same text.
void PrintTo(const Rec& r, std::ostream* os)
{
    // The longest text put here is "%04X:" with a 16-bit id, five characters and the terminator.
    char b[16];
    std::snprintf(b, sizeof b, "%04X:", r.id);
    *os << b;
    // The bytes are taken as unsigned char because %02X gets an int: a signed char holding 0xFF
    // would be widened and print as FFFFFFFF.
    for (unsigned char c : r.data.substr(0, 24)) {
        std::snprintf(b, sizeof b, " %02X", c);
        *os << b;
    }
}

// Takes the "Workbook" stream out of the compound file and cuts it into records, in stream order.
// A stream that doesn't split cleanly is reported as a failure, but the records found so far are
// still returned.
std::vector<Rec> records(const std::string& fileBytes)
{
    const std::string stream = xls::cfb::readStream(fileBytes, {"Workbook"}, "test");
    std::vector<xls::biff::Record> recs;
    EXPECT_TRUE(xls::biff::splitRecords(stream, recs));
    std::vector<Rec> out;
    for (const auto& r : recs)
        out.push_back({r.id, std::string(r.data)});
    return out;
}

// The records that carry the look of the workbook: everything but cells,
// rows, strings, sizes, offsets and column records (compared by
// columnLooks). XF records beyond `xfCount` (text variants a fill adds)
// are left out.
std::vector<Rec> formatting(const std::vector<Rec>& all, std::size_t xfCount)
{
    // Continue records are dropped whichever record they belong to, since the string table's
    // continuations move with the strings.
    static const std::vector<std::uint16_t> skip = {
        id::Blank,    id::Number, id::Label,    id::Labelsst, id::Boolerr,   id::Rk,     id::Mulrk,
        id::Mulblank, id::Rstring, id::Formula, id::String,   id::Row,       id::Dimensions,
        id::Sst,      id::Continue, id::Extsst, id::Boundsheet, id::Index,   id::Dbcell, id::Colinfo};
    std::vector<Rec> out;
    // Counts XF records in stream order, so the ones left out are the last ones. With xfCount 20
    // and a filled workbook of 22 XFs, numbers 21 and 22 are dropped and the first 20 must still
    // match the template's.
    std::size_t xfs = 0;
    for (Rec r : all) {
        if (std::find(skip.begin(), skip.end(), r.id) != skip.end() || (r.id == 0 && r.data.empty()))
            continue;  // (zeros padding the stream read as empty records)
        // The counter goes up only for XF records, because && stops before ++xfs for any other id.
        if (r.id == id::Xf && ++xfs > xfCount)
            continue;
        out.push_back(r);
    }
    return out;
}

// Width and options of every column that a COLINFO record of the first
// sheet names.
std::map<int, std::pair<int, int>> columnLooks(const std::vector<Rec>& all)
{
    // Keyed by zero-based column. A later record naming the same column overwrites the earlier
    // entry.
    std::map<int, std::pair<int, int>> out;
    // The first BOF opens the workbook globals and the second the first sheet, so the third means
    // that the first sheet has ended. Columns of later sheets never get into the map.
    int bofs = 0;
    for (const Rec& r : all) {
        if (r.id == id::Bof && ++bofs > 2)
            break;
        // The furthest field read below is the 16-bit value at offset 8, so a shorter payload is
        // passed over.
        if (r.id != id::Colinfo || r.data.size() < 10)
            continue;
        // Offsets 0 and 2 hold the first and last column, both included; a record with 0 and 3
        // fills entries 0 to 3. The limit of 256 is the number of columns a BIFF8 sheet has, which
        // a last column may exceed. Width is at offset 4 and options at 8; the XF index between
        // them, at 6, is left out of the comparison.
        for (int c = xls::biff::get16(r.data, 0); c <= xls::biff::get16(r.data, 2) && c < 256; ++c)
            out[c] = {xls::biff::get16(r.data, 4), xls::biff::get16(r.data, 8)};
    }
    return out;
}

// Every column the original names keeps its look.
void expectSameColumns(const std::vector<Rec>& before, const std::vector<Rec>& after)
{
    // The check goes one way: columns that only the filled workbook names are accepted. This
    // compares looks and not records, so a fill may split one COLINFO range into several.
    const auto a = columnLooks(before), b = columnLooks(after);
    for (const auto& [c, look] : a) {
        // Stops this helper before b.at(c) could throw for a column that is gone; the calling test
        // runs on.
        ASSERT_TRUE(b.count(c)) << "column " << c;
        EXPECT_EQ(b.at(c), look) << "column " << c;
    }
}

std::size_t countOf(const std::vector<Rec>& all, std::uint16_t rid)
{
    return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](const Rec& r) { return r.id == rid; }));
}

// The formatting records of both, compared one by one (the first
// difference shown).
void expectSameFormatting(const std::vector<Rec>& before, const std::vector<Rec>& after)
{
    // The limit comes from the workbook before the fill and is used for both sides, which is what
    // lets the filled one carry extra XFs at the end.
    const std::size_t xfs = countOf(before, id::Xf);
    const auto a = formatting(before, xfs), b = formatting(after, xfs);
    // Walks the common length only; a list that is longer but otherwise equal is caught by the
    // size check after the loop.
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (!(a[i] == b[i])) {
            ADD_FAILURE() << "record " << i << " differs: " << ::testing::PrintToString(a[i]) << " / "
                          << ::testing::PrintToString(b[i]);
            // One inserted or lost record shifts all that follow, so later differences would say
            // nothing new.
            return;
        }
    EXPECT_EQ(a.size(), b.size());
}

// GoogleTest builds a new fixture for each test, so each starts from its own temporary root:
// templates or catalogues made by one test are not found by the next.
class Templates : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The root has to be set before the tree is made, since the tree is to be created inside
        // the temporary directory.
        engine::setRoot(dir.path());
        engine::ensureTree();
    }
    test::TempDir dir;
};

// The base family as the table list names it, less gjj93.
std::vector<std::string> baseFamily()
{
    // Reads the first column of the catalogue, in file order, and keeps names that start with
    // "gjj".
    std::vector<std::string> out;
    std::stringstream in{std::string(model::shippedFile("catalogues/bhgjj1.tsv"))};
    std::string line;
    // The first line holds the column headings and is thrown away.
    std::getline(in, line);
    while (std::getline(in, line)) {
        // Without a tab, find gives npos and the whole line is taken as the name.
        const std::string name = line.substr(0, line.find('\t'));
        if (name.rfind("gjj", 0) == 0 && name != "gjj93")
            out.push_back(name);
    }
    return out;
}

// Start row of each table code as the shipped catalogue has it, the reference the descriptions are
// checked against.
std::map<std::string, int> excelh()
{
    std::map<std::string, int> out;
    std::stringstream in{std::string(model::shippedFile("catalogues/excelh.tsv"))};
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        // A line "gjj231<tab>8" becomes the entry gjj231 = 8. stoi stops at the first character
        // that is not a digit, and throws when there is no number at all, which fails the test
        // that called.
        out[line.substr(0, tab)] = std::stoi(line.substr(tab + 1));
    }
    return out;
}

TEST_F(Templates, EveryBaseTableHasADescriptionAgreeingWithItsLayoutAndStartRows)
{
    const auto family = baseFamily();
    // Pins the size of the family, so a catalogue that reads short cannot let the loop below pass
    // with fewer tables.
    ASSERT_EQ(family.size(), 31u);
    const auto tables = xls::templateTables();
    const auto starts = excelh();
    for (const std::string& t : family) {
        SCOPED_TRACE(t);
        ASSERT_NE(std::find(tables.begin(), tables.end(), t), tables.end());
        const xls::TemplateDescription d = xls::templateDescription(t);
        const model::TableLayout& l = model::layout(t);
        // These two scatter their fields over fixed places and have cell maps instead of a start
        // row; the maps are checked one by one after the loop.
        if (t == "gjj11" || t == "gjj91") {
            EXPECT_FALSE(d.maps.empty());
            continue;
        }
        EXPECT_TRUE(d.maps.empty());
        ASSERT_TRUE(starts.count(t));
        EXPECT_EQ(d.startRow, starts.at(t));
        // firstField is the 1-based number of the field that goes into column A. Tables keyed by
        // major code start one field later, which keeps the standard major name out of the
        // workbook.
        EXPECT_EQ(d.firstField, l.key == model::RowKey::Zydm ? 12 : 11);
        EXPECT_EQ(d.textColumns, std::vector<int>{2});
        // The blocks follow each other without a gap: caption lines, then the column-number row,
        // then the data. For gjj231 that is a caption on rows 4 to 6, numbers on row 7 and data
        // from row 8.
        EXPECT_EQ(d.numbersRow + 1, d.startRow);
        EXPECT_EQ(d.captionRow + l.captionRows, d.numbersRow);
        EXPECT_GT(d.captionRow, d.titleRow);
        // Columns A and B hold the row name and the row code (in the
        // table's stored order), the cells follow.
        const std::string a = l.fields[static_cast<std::size_t>(d.firstField - 1)].name;
        // firstField counts from 1 and the field list from 0, so index firstField - 1 is column A
        // and index firstField is column B.
        const std::string b = l.fields[static_cast<std::size_t>(d.firstField)].name;
        if (l.key == model::RowKey::Zydm)
            EXPECT_EQ(a + " " + b, "zydmname2 zydm");
        else
            EXPECT_TRUE(a + " " + b == "bhname bh" || a + " " + b == "bh bhname") << a << " " << b;
        // It builds, and is a workbook the filler takes.
        EXPECT_NO_THROW(xls::TemplateWorkbook::fromBytes(xls::buildTemplate(d), t));
    }
    // The fixed cell maps.
    const auto g11 = xls::templateDescription("gjj11");
    // An ASSERT, because the loop below indexes all six maps.
    ASSERT_EQ(g11.maps.size(), 6u);
    const int rows11[] = {7, 11, 15, 19, 23, 27};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(g11.maps[i].row, rows11[i]);
        // Each map puts four consecutive fields into its row: fields 1 to 4 into row 7, 5 to 8
        // into row 11, and so on. The sixth starts at field 21, and its last of 0 means up to the
        // final field of the table.
        EXPECT_EQ(g11.maps[i].first, 1 + 4 * i);
        EXPECT_EQ(g11.maps[i].last, i < 5 ? 4 + 4 * i : 0);
    }
    EXPECT_EQ(g11.textColumns, (std::vector<int>{1, 2, 3, 4}));
    const auto g91 = xls::templateDescription("gjj91");
    ASSERT_EQ(g91.maps.size(), 1u);
    EXPECT_EQ(g91.maps[0].row, 6);
    EXPECT_EQ(g91.maps[0].first, 13);
    // A last of zero or less counts back from the end of the field list. Here -4 leaves out the
    // final four fields, x31 to x34, so that fields x1 to x30 are written.
    EXPECT_EQ(g91.maps[0].last, -4);
    EXPECT_TRUE(g91.textColumns.empty());
}

// The summary workbooks leave the row numbers out: column A, the row names,
// is headed as such, and column B, the first figures, keeps its numbers.
TEST_F(Templates, SummaryWorkbooksHeadTheRowNamesAndKeepTheFirstFiguresNumbers)
{
    int seen = 0;
    for (const model::TableLayout& l : model::layouts()) {
        if (l.kind != model::TableKind::Summary || l.name == "gjz11" || l.values.empty())
            continue;
        SCOPED_TRACE(l.name);
        const xls::TemplateDescription d = xls::templateDescription(l.name);
        engine::Table rows = engine::Table::create(dir / "temp" / l.name, l.fields);
        engine::Record r = rows.appendBlank();
        r.setText("bhname", "总计");
        // Some summary tables keep x1 as characters; the number is written, and checked further
        // down, only where the field is numeric.
        const bool figure = rows.structure()[static_cast<std::size_t>(rows.field("x1"))].type != engine::FieldType::Char;
        if (figure)
            r.setNum("x1", engine::Decimal(1234));
        rows.save();
        // ensureTemplate puts the template into this test's own tree and gives back its path; the
        // fill works on the opened copy.
        xls::TemplateWorkbook wb = xls::TemplateWorkbook::open(xls::ensureTemplate(l.name));
        xls::fillTemplate(wb, d, rows);
        const auto file = dir / ("d" + l.name + ".xls");
        wb.saveAs(file);
        const auto cells = xlstest::xlrdCells(file);
        const std::string cellA = xlrdCell(cells, d.captionRow, 1);
        // A dumped cell reads kind, value, format with tabs between them, so the value is what
        // lies between the first and the last tab: "text<tab>甲<tab>General" gives 甲.
        const std::string head = cellA.substr(cellA.find('\t') + 1, cellA.rfind('\t') - cellA.find('\t') - 1);
        EXPECT_NE(head, "编号") << cellA;
        EXPECT_NE(head, "编\n号") << cellA;
        if (figure) {
            // The 14 characters are "number", a tab, "1234.0" and a tab. What is left after them
            // is the cell's format, which must not be the text format "@", or the first figures
            // would have been treated as row codes.
            EXPECT_EQ(xlrdCell(cells, d.startRow, 2).substr(0, 14), "number\t1234.0\t") << xlrdCell(cells, d.startRow, 2);
            EXPECT_NE(xlrdCell(cells, d.startRow, 2).substr(14), "@");
        }
        ++seen;
    }
    // Pins how many tables passed the filter above, so a change of kind or an emptied value list
    // cannot quietly shrink the test.
    EXPECT_EQ(seen, 78);
}

// The merged range of a sheet that holds a cell, or the cell alone.
xls::SheetView::Merge rangeOf(const xls::SheetView& v, int row, int col)
{
    // Rows and columns count from 1 and both ends belong to the range. A cell outside all merges
    // comes back as a range of one, such as {4, 1, 4, 1}, so callers need no separate case for it.
    for (const auto& m : v.merges)
        if (row >= m.row1 && row <= m.row2 && col >= m.col1 && col <= m.col2)
            return m;
    return {row, col, row, col};
}

std::string textAt(const xls::SheetView& v, int row, int col)
{
    // A place with no cell and a cell without text both give the empty string. In a merged range
    // the text belongs to the top left cell, so callers pass that corner.
    for (const auto& c : v.cells)
        if (c.row == row && c.col == col)
            return c.text;
    return {};
}

// The template column of a field of a base table (0: out of the workbook).
int templateColumn(const model::TableLayout& l, const xls::TemplateDescription& d, const std::string& field)
{
    // The field at index f has number f + 1, and firstField lands in column 1, hence f + 2 -
    // firstField. With firstField 11, index 10 gives column 1 and index 11 column 2; index 9 and
    // lower give 0, as does a name the layout lacks.
    for (std::size_t f = 0; f < l.fields.size(); ++f)
        if (l.fields[f].name == field)
            return std::max(0, static_cast<int>(f) + 2 - d.firstField);
    return 0;
}

// Every base workbook heads its row columns as its form does, each label
// merged over all caption lines (an empty frame over the row names where the
// label stands over the row numbers alone), and every place of its caption
// block is framed on all four sides and under one merged range at most.
TEST_F(Templates, BaseWorkbooksHeadTheRowColumnsAsTheirFormsInClosedFrames)
{
    std::size_t tables = 0;
    for (const std::string& t : baseFamily()) {
        const auto expected = test::baseRowHeads().find(t);
        if (expected == test::baseRowHeads().end())
            continue;  // 11 and 91: cell maps
        SCOPED_TRACE(t);
        ++tables;
        const model::TableLayout& l = model::layout(t);
        const xls::TemplateDescription d = xls::templateDescription(t);
        // Built and viewed in memory; no template file is written.
        const xls::SheetView v = xls::TemplateWorkbook::fromBytes(xls::buildTemplate(d), t).view();
        const int lastLine = d.captionRow + l.captionRows - 1;
        for (const test::RowHead& h : expected->second) {
            const int col = templateColumn(l, d, h.field);
            if (col == 0)
                continue;  // the standard major name stays out
            SCOPED_TRACE(h.field);
            const xls::SheetView::Merge m = rangeOf(v, d.captionRow, col);
            // The label is read from the corner of its range, and the two checks after it make
            // that range run from the first caption line to the last.
            EXPECT_EQ(textAt(v, m.row1, m.col1), h.text);
            EXPECT_EQ(m.row1, d.captionRow);
            EXPECT_EQ(m.row2, lastLine);
            // A label standing alone covers just its own column. Otherwise it spans the name and
            // code columns together, and min and max are needed because tables store these two in
            // either order.
            if (h.alone) {
                EXPECT_EQ(m.col1, col);
                EXPECT_EQ(m.col2, col);
            } else {
                const int names = templateColumn(l, d, "bhname"), codes = templateColumn(l, d, "bh");
                EXPECT_EQ(m.col1, std::min(names, codes));
                EXPECT_EQ(m.col2, std::max(names, codes));
            }
        }
        std::vector<std::string> columns;
        // Row columns, figures and columns that exist only in the sheet are all checked for
        // frames.
        for (const auto* group : {&l.rowColumns, &l.values, &l.sheetColumns})
            for (const model::Column& c : *group)
                columns.push_back(c.field);
        for (const std::string& field : columns) {
            const int col = templateColumn(l, d, field);
            // A column of 0 ends the loop before its first round: such a field has no place in the
            // workbook.
            for (int row = d.captionRow; col && row <= lastLine; ++row) {
                const auto cell = std::find_if(v.cells.begin(), v.cells.end(),
                                               [&](const auto& c) { return c.row == row && c.col == col; });
                // An ASSERT, since the next check dereferences the cell. Even the covered places
                // of a merged range need a cell record of their own, because that record carries
                // the borders.
                ASSERT_NE(cell, v.cells.end()) << field << " " << row;
                EXPECT_TRUE(cell->left && cell->right && cell->top && cell->bottom) << field << " " << row;
                // Overlapping merged ranges make a sheet that spreadsheet programs report as
                // damaged, so a place may be in one range or none.
                EXPECT_LE(std::count_if(v.merges.begin(), v.merges.end(),
                                        [&](const auto& m) {
                                            return row >= m.row1 && row <= m.row2 && col >= m.col1 && col <= m.col2;
                                        }),
                          1)
                    << field << " " << row;
            }
        }
    }
    // Every expected heading was matched with a table of the family; an entry whose name the
    // catalogue doesn't have would make the counts differ.
    EXPECT_EQ(tables, test::baseRowHeads().size());
}

// The workbook of 212 carries the mapped major code and name after the
// cells (the printing window writes them there): they stand under their
// fields' names, over all caption lines, with a framed place in the
// column-number row.
TEST_F(Templates, The212WorkbookHeadsTheMappedMajorCodeAndName)
{
    const model::TableLayout& l = model::layout("gjj212");
    const xls::TemplateDescription d = xls::templateDescription("gjj212");
    const xls::SheetView v = xls::TemplateWorkbook::fromBytes(xls::buildTemplate(d), "gjj212").view();
    // Column of the last figure; both mapped columns have to lie to its right.
    const int last = templateColumn(l, d, "x12");
    for (const auto& [field, heading] : std::vector<std::pair<std::string, std::string>>{
             {"zydmdz", "专业代码对照代码"}, {"zydmnamedz", "专业代码对照名称"}}) {
        SCOPED_TRACE(field);
        const int col = templateColumn(l, d, field);
        EXPECT_GT(col, last);
        EXPECT_EQ(textAt(v, d.captionRow, col), heading);
        const xls::SheetView::Merge m = rangeOf(v, d.captionRow, col);
        EXPECT_EQ(m.col1, col);
        EXPECT_EQ(m.col2, col);
        EXPECT_EQ(m.row2, d.captionRow + l.captionRows - 1);
        // The column-number row sits below the merged heading, so its cell is looked up
        // separately. Only its frame matters here, not its text.
        const auto number = std::find_if(v.cells.begin(), v.cells.end(),
                                         [&](const auto& c) { return c.row == d.numbersRow && c.col == col; });
        ASSERT_NE(number, v.cells.end());
        EXPECT_TRUE(number->left && number->right && number->top && number->bottom);
    }
}

// The caption lines of every workbook are tall enough for the lines of the
// labels standing on them (a line of 10-point text takes 12 points).
TEST_F(Templates, CaptionLinesHoldTheirLabels)
{
    int labels = 0;
    for (const std::string& t : xls::templateTables()) {
        const model::TableLayout* l = model::findLayout(t);
        const xls::TemplateDescription d = xls::templateDescription(t);
        // Templates without a layout, and those whose description has no caption block (captionRow
        // 0), have nothing to measure.
        if (!l || !d.captionRow)
            continue;
        SCOPED_TRACE(t);
        const xls::SheetView v = xls::TemplateWorkbook::fromBytes(xls::buildTemplate(d), t).view();
        for (const auto& c : v.cells) {
            if (c.row < d.captionRow || c.row >= d.captionRow + l->captionRows || c.text.empty())
                continue;
            const xls::SheetView::Merge m = rangeOf(v, c.row, c.col);
            // A merged label may use the height of all rows it covers, so these are added up.
            double height = 0;
            for (int r = m.row1; r <= m.row2; ++r)
                height += v.rowHeight(r);
            // Counts only the line breaks written into the label; a line that wraps because its
            // column is narrow is not counted.
            const auto lines = 1 + std::count(c.text.begin(), c.text.end(), '\n');
            // The line height is 1.2 times the font size. A label of two lines in 10 points needs
            // 2 * 10 * 1.2 = 24 points.
            EXPECT_GE(height, static_cast<double>(lines) * c.points * 1.2) << c.text;
            ++labels;
        }
    }
    // Makes sure the filters above let labels through, since a loop that measures nothing would
    // pass too.
    EXPECT_GT(labels, 1000);
}

// A code stands whole on one line: every column that receives a code (a
// row code, a major code and the code it maps to, the codes of the cover
// sheets) is at least as wide as the code's field.
TEST_F(Templates, CodeColumnsAreAsWideAsTheirCodes)
{
    const std::set<std::string> codes = {"bh",   "zydm", "zydmdz", "xxdm", "jgdm", "provcode",
                                         "xxqhm", "yzbm", "bxlx",   "xzlb", "xxjbz"};
    std::set<std::string> seen;
    for (const std::string& t : xls::templateTables()) {
        SCOPED_TRACE(t);
        // The basic-situation templates btjbqk<xx> serve the tables <xx>jbqk.
        const std::string table = t.rfind("jbqk", 0) == 0 ? t.substr(4) + "jbqk" : t;
        // The file is found by the template's name but parsed under the table's, because the two
        // differ for the basic-situation templates.
        const std::string source = "templates/bt" + t + ".tsv";
        const xls::TemplateDescription d =
            xls::parseTemplateDescription(table, model::shippedFile(source), source);
        const model::TableLayout& l = model::layout(table);
        const xls::SheetView v = xls::TemplateWorkbook::fromBytes(xls::buildTemplate(d), t).view();
        const int n = static_cast<int>(l.fields.size());
        // f is the 1-based field number, the same counting that firstField and the cell maps use.
        for (int f = 1; f <= n; ++f) {
            const engine::Field& field = l.fields[static_cast<std::size_t>(f - 1)];
            if (!codes.count(field.name))
                continue;
            std::vector<int> columns;  // those the field is written into
            // Same shift as in templateColumn: with firstField 11, field 12 stands in column 2.
            if (d.maps.empty() && f >= d.firstField)
                columns.push_back(f + 1 - d.firstField);
            // Each map starts again at column A, so field first is column 1. A last of zero or
            // less is added to the field count: 46 fields and -4 end at field 42. One field may
            // lie in several maps and is then checked in each of its columns.
            for (const xls::CellMap& m : d.maps)
                if (f >= m.first && f <= (m.last > 0 ? m.last : n + m.last))
                    columns.push_back(f + 1 - m.first);
            for (const int c : columns) {
                EXPECT_GE(v.columnWidth(c), field.width) << field.name << " in column " << c;
                seen.insert(field.name);
            }
        }
    }
    // Every code in the list was met in at least one template, so a renamed field cannot drop out
    // of the check unnoticed.
    EXPECT_EQ(seen, codes);
}

TEST_F(Templates, StartRowFromTheInstalledCatalogue)
{
    EXPECT_EQ(xls::catalogueStartRow("gjj231"), 8);  // no catalogue yet
    model::installShipped();
    {
        // The inner block ends the table's life before the lookups below read the catalogue again.
        engine::Table t = model::openTable("excelh", engine::OpenMode::Exclusive);
        engine::Record r = t.appendBlank();
        r.setText("tabcode", "gjj99x");
        r.setNum("bline", 12);
        // Row 0 is the entry of gjj211, which the check after the save confirms; its new value
        // shows that the lookup reads the installed catalogue and not the shipped one.
        t[0].setNum("bline", 9);
        t.save();
        EXPECT_EQ(t[0].trimmed("tabcode"), "gjj211");
    }
    // The name is given in capitals while the catalogue has small letters: case doesn't matter to
    // the lookup.
    EXPECT_EQ(xls::catalogueStartRow("GJJ211"), 9);
    EXPECT_EQ(xls::catalogueStartRow("gjj231"), 8);
    EXPECT_EQ(xls::catalogueStartRow("gjj99"), 12);  // the first whose code begins with the name
    EXPECT_EQ(xls::catalogueStartRow("gjj98"), 8);   // none: row 8
}

TEST_F(Templates, WrongDescriptionsAreNamed)
{
    // Among these are a start row that is no number, a caption without its row, an unknown keyword
    // and a column range that runs backwards. Each must be refused by itself.
    for (const char* text : {"start\tx\n", "caption\n", "text\t1\tA1\tx\n", "bogus\t1\n", "width\tB:A\t3\n"}) {
        try {
            xls::parseTemplateDescription("gjj231", text, "templates/btgjj231.tsv");
            // Reached only when nothing was thrown. It records the failure without leaving the
            // test, so the remaining texts are still tried.
            ADD_FAILURE() << "no error for " << text;
        } catch (const xls::XlsError& e) {
            // The message has to carry the source path given to the parser, so that a user can
            // tell which description is wrong.
            EXPECT_NE(std::string(e.what()).find("templates/btgjj231.tsv"), std::string::npos);
        }
    }
    EXPECT_THROW(xls::templateDescription("gjj999"), xls::XlsError);
}

TEST_F(Templates, MadeWhenMissingWithTheLayoutsHeading)
{
    // Capitals in the name still lead to the file in small letters.
    const auto path = xls::ensureTemplate("GJJ231");
    EXPECT_EQ(path, engine::helpDir() / "btgjj231.xls");
    ASSERT_TRUE(std::filesystem::exists(path));
    const auto cells = xlstest::xlrdCells(path);
    EXPECT_EQ(xlrdCell(cells, 1, 1), "text\t高基231  学生变动情况\tGeneral");
    // A merge line gives first row, first column, last row, last column, all counted from 1.
    EXPECT_NE(std::find(cells.begin(), cells.end(), "merge\t1\t1\t1\t18"), cells.end());  // A to R
    EXPECT_EQ(xlrdCell(cells, 4, 1), "text\t编\\n号\tGeneral");
    EXPECT_NE(std::find(cells.begin(), cells.end(), "merge\t4\t1\t6\t2"), cells.end());
    EXPECT_EQ(xlrdCell(cells, 4, 4), "text\t增 加 学 生 数\tGeneral");
    EXPECT_NE(std::find(cells.begin(), cells.end(), "merge\t4\t4\t4\t8"), cells.end());
    EXPECT_EQ(xlrdCell(cells, 7, 1), "text\t甲\tGeneral");
    // Columns A and B carry 甲 and 乙 in this row, so the numbering of the figures starts with 1 in
    // column 3.
    EXPECT_EQ(xlrdCell(cells, 7, 3), "text\t1\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 8, 2), "blank\t\t@");  // the row code column is text

    // Per-major: the standard major name stays out, column A is the school's own.
    const auto cells211 = xlstest::xlrdCells(xls::ensureTemplate("gjj211"));
    EXPECT_EQ(xlrdCell(cells211, 4, 1), "text\t专 业 名 称\\n（自主专业）\tGeneral");
    EXPECT_EQ(xlrdCell(cells211, 7, 2), "text\t乙\tGeneral");

    // An existing template is never replaced.
    test::writeFile(path, "mine");
    // "mine" is no workbook, so the unchanged bytes after this call show that the existing file
    // was kept whatever it held.
    EXPECT_EQ(xls::ensureTemplate("gjj231"), path);
    EXPECT_EQ(test::readFile(path), "mine");
}

// Makes a saved table of n rows in which the figures tell their place: xk in row i is k * 10 + i,
// so x1 is 10 in the first row and 11 in the second. A value landing in the wrong cell is then
// noticed. The first row is the total with code 01, the others have code 02.
engine::Table rowsOf231(const std::filesystem::path& p, int n)
{
    engine::Table t = engine::Table::create(p, model::layout("gjj231").fields);
    for (int i = 0; i < n; ++i) {
        engine::Record r = t.appendBlank();
        r.setText("xxdm", "10001");
        r.setText("bhname", i == 0 ? "总计" : "其中：女");
        r.setText("bh", i == 0 ? "01" : "02");
        for (int k = 1; k <= 16; ++k)
            r.setNum("x" + std::to_string(k), k * 10 + i);
    }
    t.save();
    return t;
}

TEST_F(Templates, FilledTwiceGivesTheSameBytesAndKeepsEveryFormattingRecord)
{
    const auto path = xls::ensureTemplate("gjj231");
    const std::string original = test::readFile(path);
    engine::Table rows = rowsOf231(dir / "temp" / "gjj231", 2);
    const auto d = xls::templateDescription("gjj231");
    // Opens the template from disk each time, so the second fill does not build on the first.
    auto fill = [&] {
        xls::TemplateWorkbook wb = xls::TemplateWorkbook::open(path);
        xls::fillTemplate(wb, d, rows);
        return wb.bytes();
    };
    const std::string once = fill();
    // Equal bytes mean that nothing in the output depends on the time or the run.
    EXPECT_EQ(once, fill());
    EXPECT_EQ(test::readFile(path), original);  // the template itself is never written

    const auto before = records(original), after = records(once);
    expectSameFormatting(before, after);
    expectSameColumns(before, after);
    // Rows keep their heights.
    std::map<std::uint16_t, std::uint16_t> heights;
    // A ROW record has its row number at offset 0 and its height at offset 6.
    for (const Rec& r : before)
        if (r.id == id::Row)
            heights[xls::biff::get16(r.data, 0)] = xls::biff::get16(r.data, 6);
    for (const Rec& r : after) {
        // Rows that the fill added have no height in the template to compare with and are passed
        // over.
        if (r.id == id::Row && heights.count(xls::biff::get16(r.data, 0))) {
            EXPECT_EQ(xls::biff::get16(r.data, 6), heights[xls::biff::get16(r.data, 0)]);
        }
    }

    const auto file = dir / "dgjj231.xls";
    // The filled bytes are read and saved once more before the dump, so the filler's own output is
    // also proved to be acceptable input.
    xls::TemplateWorkbook::fromBytes(once, "x").saveAs(file);
    const auto cells = xlstest::xlrdCells(file);
    EXPECT_EQ(xlrdCell(cells, 1, 1), "text\t高基231  学生变动情况\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 8, 1), "text\t总计" + std::string(56, ' ') + "\tGeneral");  // trailing blanks kept
    EXPECT_EQ(xlrdCell(cells, 8, 2), "text\t01\t@");
    EXPECT_EQ(xlrdCell(cells, 8, 3), "number\t10.0\tGeneral");
    // Figures begin in column 3, so column 18 is x16, and in the second row that is 16 * 10 + 1 =
    // 161.
    EXPECT_EQ(xlrdCell(cells, 9, 18), "number\t161.0\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 9, 2), "text\t02\t@");
    EXPECT_EQ(xlrdCell(cells, 10, 3), "blank\t\tGeneral");  // the template's place as it was
    // The project's own reader has to agree with xlrd on the same file; it counts rows and columns
    // from 1 as well.
    const xls::SheetValues v = xls::readFirstSheet(file);
    EXPECT_EQ(v.at(8, 2).text, "01");
    EXPECT_DOUBLE_EQ(v.at(9, 3).number, 11);
}

// A transcription table into the template of the table it transcribes,
// the school's rows only, from the catalogue's start row.
TEST_F(Templates, OneTableOfAFill)
{
    model::installShipped();
    {
        engine::Table t = model::openTable("excelh", engine::OpenMode::Exclusive);
        // Moves the start row from 8 to 10, so the checks below can tell the catalogue's row from
        // the description's.
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t[i].trimmed("tabcode") == "gjj231")
                t[i].setNum("bline", 10);
        t.save();
    }
    // The file is named after the transcription table but has the fields of gjj231; which template
    // is used follows from the name passed to fillTableTemplate.
    engine::Table rows = rowsOf231(dir / "local" / "glgjj231", 2);
    // Gives the second row to another school, so the condition below has a row to reject.
    rows[1].setText("xxdm", "10002");
    rows.save();
    bool printed = false;
    xls::FillOptions o;
    o.cond = [](const engine::Record& r) { return r.trimmed("xxdm") == "10001"; };
    // Called with the cells already filled and the file not yet written; the view in it must show
    // the row code at the new start row.
    o.beforeSave = [&](xls::TemplateWorkbook& wb) {
        printed = true;
        const auto v = wb.view();
        EXPECT_TRUE(std::any_of(v.cells.begin(), v.cells.end(),
                                [](const xls::SheetView::Cell& c) { return c.row == 10 && c.col == 2 && c.text == "01"; }));
    };
    const auto out = dir / "out" / "dglgjj231.xls";
    // The output directory is not part of the tree made in SetUp.
    std::filesystem::create_directories(out.parent_path());
    xls::fillTableTemplate("gjj231", rows, out, o);
    // Without this flag, a callback that was never called would let the check inside it go
    // unnoticed.
    EXPECT_TRUE(printed);
    const auto cells = xlstest::xlrdCells(out);
    EXPECT_EQ(xlrdCell(cells, 10, 2), "text\t01\t@");
    // The other school's row was not written: the place below the first row is still the
    // template's blank.
    EXPECT_EQ(xlrdCell(cells, 11, 2), "blank\t\t@");
    // This test never asked for the template, so the fill made it.
    EXPECT_TRUE(std::filesystem::exists(engine::helpDir() / "btgjj231.xls"));
}

TEST_F(Templates, NoSourceRowsLeavesTheCellsAsTheTemplateHasThem)
{
    const auto path = xls::ensureTemplate("gjj24");
    // Only created, with no row appended.
    engine::Table rows = engine::Table::create(dir / "temp" / "gjj24", model::layout("gjj24").fields);
    xls::TemplateWorkbook wb = xls::TemplateWorkbook::open(path);
    xls::fillTemplate(wb, xls::templateDescription("gjj24"), rows);
    const auto file = dir / "dgjj24.xls";
    wb.saveAs(file);
    // Values as they were; only column B has taken the text format.
    auto strip = [](std::vector<std::string> cells) {
        for (std::string& c : cells)
            if (c.rfind("merge", 0) != 0)
                c.erase(c.rfind('\t'));
        return cells;
    };
    EXPECT_EQ(strip(xlstest::xlrdCells(file)), strip(xlstest::xlrdCells(path)));
}

TEST_F(Templates, FixedCellMaps)
{
    // gjj11 without a row: blank texts and zeros in the mapped cells.
    engine::Table none = engine::Table::create(dir / "temp" / "gjj11", model::layout("gjj11").fields);
    xls::TemplateWorkbook wb = xls::TemplateWorkbook::open(xls::ensureTemplate("gjj11"));
    xls::fillTemplate(wb, xls::templateDescription("gjj11"), none);
    wb.saveAs(dir / "dgjj11.xls");
    auto cells = xlstest::xlrdCells(dir / "dgjj11.xls");
    EXPECT_EQ(xlrdCell(cells, 6, 1), "text\t学校（机构）代码\t@");
    EXPECT_EQ(xlrdCell(cells, 7, 1), "text\t     \t@");
    // The sixth map starts at field 21, so column 3 of row 27 is field 23. It is also the last
    // field, which is why column 4 has no cell and the lookup gives an empty string.
    EXPECT_EQ(xlrdCell(cells, 27, 3), "text\t" + std::string(10, ' ') + "\t@");  // jgdm
    EXPECT_EQ(xlrdCell(cells, 27, 4), "");

    // gjj91 from its first row: x1 to x30 into row 6, the rest stays out.
    engine::Table t91 = engine::Table::create(dir / "temp" / "gjj91", model::layout("gjj91").fields);
    // The second row holds 999 everywhere, so it would show at once if a row other than the first
    // were used.
    for (int k = 0; k < 2; ++k) {
        engine::Record r = t91.appendBlank();
        for (int i = 1; i <= 33; ++i)
            r.setNum("x" + std::to_string(i), k == 0 ? i : 999);
        r.setMemo("x34", "说明");
    }
    xls::TemplateWorkbook w91 = xls::TemplateWorkbook::open(xls::ensureTemplate("gjj91"));
    xls::fillTemplate(w91, xls::templateDescription("gjj91"), t91);
    w91.saveAs(dir / "dgjj91.xls");
    cells = xlstest::xlrdCells(dir / "dgjj91.xls");
    EXPECT_EQ(xlrdCell(cells, 5, 1), "text\t1.直属院(系)数\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 6, 1), "number\t1.0\tGeneral");
    // The map starts at x1 in column A and stops four fields before the end, so x30 in column 30
    // is the last one written.
    EXPECT_EQ(xlrdCell(cells, 6, 30), "number\t30.0\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 6, 31), "");
    EXPECT_EQ(xlrdCell(cells, 7, 1), "");
}

// A template as another spreadsheet program leaves it: its own fonts and
// borders, numbers as RK values, runs of blanks, a formula, a second sheet.
const char* const kForeignTemplate = R"(import sys, xlwt
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('Sheet1', cell_overwrite_ok=True)
title = xlwt.easyxf('font: name 黑体, height 320, bold on; align: horiz center')
box = xlwt.easyxf('borders: left thin, right thin, top thin, bottom thin; font: name 宋体')
ws.write_merge(0, 0, 0, 5, '高基24  在校学生中其他情况', title)
ws.write(3, 0, '编号', box)
for c in range(1, 6):
    ws.write(3, c, '项目%d' % c, box)
for r in range(7, 12):
    for c in range(0, 6):
        ws.write(r, c, None, box)
ws.write(7, 1, 1, box)
ws.write(7, 2, 2.5, box)
ws.write(12, 0, xlwt.Formula('SUM(C8:C9)'))
ws.col(0).width = 256 * 30
ws.row(0).height_mismatch = True
ws.row(0).height = 600
ws2 = wb.add_sheet('说明')
ws2.write(0, 0, '第二页')
wb.save(sys.argv[1])
)";

// The script counts rows and columns from 0 while the calls here count from 1: its ws.write(7, 1,
// ...) is the place (8, 2) below.
TEST_F(Templates, TemplateResavedByAnotherProgramStillFills)
{
    const auto path = dir / "help" / "btgjj24.xls";
    std::filesystem::create_directories(path.parent_path());
    xlstest::python(kForeignTemplate, {path.string()});
    const std::string original = test::readFile(path);

    xls::TemplateWorkbook wb = xls::TemplateWorkbook::open(path);
    // Gives the whole of column B the text format, including places that get no value afterwards,
    // such as (9, 2).
    wb.setColumnText(2);
    wb.setText(8, 1, "共产党员  ");
    wb.setText(8, 2, "01");
    // The template has 2.5 here. A zero must replace it as a number and not count as empty.
    wb.setNumber(8, 3, 0);
    wb.setNumber(9, 4, 12345);
    // Far outside the cells of the template, so both the row and the cell have to be made.
    wb.setText(20, 10, "新格");
    const auto file = dir / "dgjj24.xls";
    wb.saveAs(file);

    const auto cells = xlstest::xlrdCells(file);
    EXPECT_EQ(xlrdCell(cells, 1, 1), "text\t高基24  在校学生中其他情况\tGeneral");
    EXPECT_NE(std::find(cells.begin(), cells.end(), "merge\t1\t1\t1\t6"), cells.end());
    EXPECT_EQ(xlrdCell(cells, 8, 1), "text\t共产党员  \tGeneral");
    EXPECT_EQ(xlrdCell(cells, 8, 2), "text\t01\t@");
    EXPECT_EQ(xlrdCell(cells, 8, 3), "number\t0.0\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 9, 4), "number\t12345.0\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 9, 2), "blank\t\t@");  // the column's other places are text too
    EXPECT_EQ(xlrdCell(cells, 20, 10), "text\t新格\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 4, 3), "text\t项目2\tGeneral");

    // Prints the border styles, the title's font, a row height, a column width, the type of the
    // formula cell and the text of the second sheet on one line, so that the look of two files can
    // be compared as strings.
    const char* const looks = R"(import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(0)
x = b.xf_list[s.cell_xf_index(7, 0)]
f = b.font_list[b.xf_list[s.cell_xf_index(0, 0)].font_index]
print(x.border.left_line_style, x.border.bottom_line_style, f.name, f.bold, f.height,
      s.rowinfo_map[0].height, s.colinfo_map[0].width, s.cell_type(12, 0), b.sheet_by_index(1).cell_value(0, 0))
)";
    const std::string out = xlstest::python(looks, {file.string()});
    // The filled file and the template must give the same line.
    EXPECT_EQ(out, xlstest::python(looks, {path.string()}));
    // The length is in UTF-8 bytes, where the two characters of the font name take three each, 26
    // in all. The last number is the column width set in the script, 256 * 30 = 7680.
    EXPECT_EQ(out.substr(0, 26), "1 1 黑体 1 320 600 7680 ");
    EXPECT_EQ(out.substr(out.size() - 10), "第二页\n");

    const auto before = records(original), after = records(test::readFile(file));
    // Making column B text adds XF variants; the comparison leaves out those beyond the template's
    // own count.
    expectSameFormatting(before, after);
    expectSameColumns(before, after);
    // And our reader takes it.
    const auto sheets = xls::readWorkbook(file);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].at(8, 2).text, "01");
    EXPECT_DOUBLE_EQ(sheets[0].at(8, 2 + 1).number, 0);
}

// Sheets that are not worksheets come along as they are; the first
// worksheet is the one filled.
TEST_F(Templates, FirstWorksheetIsFilledOtherSheetsCarriedAlong)
{
    const auto path = dir / "two.xls";
    xlstest::python(R"(import sys, xlwt
wb = xlwt.Workbook(encoding='utf-8')
wb.add_sheet('宏').write(0, 0, 'macro')
wb.add_sheet('表').write(0, 0, 'sheet')
wb.save(sys.argv[1])
)",
                    {path.string()});
    // Mark the first sheet a macro sheet (type 1).
    std::string stream = xls::cfb::readStream(test::readFile(path), {"Workbook"}, "x");
    std::vector<xls::biff::Record> recs;
    ASSERT_TRUE(xls::biff::splitRecords(stream, recs));
    for (const auto& r : recs)
        if (r.id == id::Boundsheet) {
            // The record starts with a 4-byte header, id and length. Its data begin with the
            // sheet's stream position (4 bytes) and its visibility (1 byte), so the sheet type is
            // the sixth data byte.
            stream[r.offset + 4 + 5] = 1;
            // Only the first sheet is to change; the second stays a worksheet.
            break;
        }
    // One byte was changed in place and the length is the same, so the stream positions kept in
    // the BOUNDSHEET records still hold.
    test::writeFile(path, xls::cfb::write("Workbook", stream));

    xls::TemplateWorkbook wb = xls::TemplateWorkbook::open(path);
    // No sheet is selected first, so this goes to the default one, which must be the second sheet
    // of the file because the first is marked as a macro sheet.
    wb.setText(2, 1, "写入");
    const auto out = dir / "out.xls";
    wb.saveAs(out);
    const std::string got = xlstest::python(R"(import sys, xlrd
b = xlrd.open_workbook(sys.argv[1])
s = b.sheet_by_name('表')
sys.stdout.buffer.write(('%s %s' % (s.cell_value(0, 0), s.cell_value(1, 0))).encode('utf-8'))
)",
                                            {out.string()});
    EXPECT_EQ(got, "sheet 写入");
    std::string back = xls::cfb::readStream(test::readFile(out), {"Workbook"}, "x");
    EXPECT_NE(back.find("macro"), std::string::npos);  // the macro sheet is still there
}

// Sheets chosen by name are written where they stand; the strings the
// sheets share and the sheets not chosen stay as they were.
TEST_F(Templates, SheetsChosenByNameAreWritten)
{
    const auto path = dir / "named.xls";
    xlstest::python(R"(import sys, xlwt
wb = xlwt.Workbook(encoding='utf-8')
for name in ('封面', '合计本年', '地方九五分'):
    s = wb.add_sheet(name)
    s.write(0, 0, '共用')
    s.write(0, 1, name)
    s.write(5, 5, 7)
wb.save(sys.argv[1])
)",
                    {path.string()});
    xls::TemplateWorkbook wb = xls::TemplateWorkbook::open(path);
    EXPECT_EQ(wb.sheetNames(), (std::vector<std::string>{"封面", "合计本年", "地方九五分"}));
    // Later writes go to this sheet until another is selected. The sheets are visited out of their
    // order in the file on purpose: the third, the second, then the third again.
    wb.selectSheet("地方九五分");
    wb.setNumber(2, 2, 12.5);
    // Replaces a cell whose old text is also the sheet's name; the expected output below shows the
    // name itself unchanged.
    wb.setText(1, 2, "改写");
    wb.selectSheet("合计本年");
    // The same text as a string already shared by all three sheets; their own cells must keep it.
    wb.setText(3, 1, "共用");
    wb.selectSheet("地方九五分");  // chosen again: what was written stays
    wb.setNumber(4, 1, 3);
    try {
        wb.selectSheet("部委本年分");
        // FAIL leaves the whole test, so nothing is saved when the unknown name is accepted.
        FAIL() << "no error";
    } catch (const xls::XlsError& e) {
        // The message names both the sheet asked for and the file searched.
        EXPECT_NE(std::string(e.what()).find("部委本年分"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos);
    }
    const auto out = dir / "named-out.xls";
    wb.saveAs(out);
    const std::string got = xlstest::python(R"(import sys, xlrd
b = xlrd.open_workbook(sys.argv[1])
for s in b.sheets():
    cells = []
    for r in range(s.nrows):
        for c in range(s.ncols):
            v = s.cell_value(r, c)
            if v != '':
                cells.append('%d,%d=%s' % (r + 1, c + 1, v))
    sys.stdout.buffer.write((s.name + ' ' + ' '.join(cells) + '\n').encode('utf-8'))
)",
                                            {out.string()});
    // The script prints only cells that have a value, with rows and columns raised to count from
    // 1. The first sheet was never selected and shows just what it was made with.
    EXPECT_EQ(got,
              "封面 1,1=共用 1,2=封面 6,6=7.0\n"
              "合计本年 1,1=共用 1,2=合计本年 3,1=共用 6,6=7.0\n"
              "地方九五分 1,1=共用 1,2=改写 2,2=12.5 4,1=3.0 6,6=7.0\n");
    const auto sheets = xls::readWorkbook(out);
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[2].at(1, 2).text, "改写");
    EXPECT_EQ(sheets[0].at(1, 2).text, "封面");
}

TEST_F(Templates, OtherFormatsAndMissingFilesAreNamed)
{
    const auto missing = dir / "help" / "btgjj99.xls";
    try {
        xls::TemplateWorkbook::open(missing);
        FAIL() << "no error";
    } catch (const xls::XlsError& e) {
        EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos);
    }
    // An Excel 5 workbook: BOF version 0x0500.
    xls::Workbook wb;
    wb.addSheet("s").setText(1, 1, "x");
    std::string stream = xls::cfb::readStream(wb.bytes(), {"Workbook"}, "x");
    // Bytes 0 to 3 are the header of the BOF record and bytes 4 and 5 its version, low byte first.
    // Setting byte 5 turns 0x0600 into 0x0500.
    stream[5] = 0x05;
    const auto old = dir / "old.xls";
    // Excel 5 keeps its workbook in a stream called "Book", where Excel 97 uses "Workbook", so the
    // name is changed along with the version.
    test::writeFile(old, xls::cfb::write("Book", stream));
    try {
        xls::TemplateWorkbook::open(old);
        FAIL() << "no error";
    } catch (const xls::XlsError& e) {
        EXPECT_NE(std::string(e.what()).find(old.string()), std::string::npos);
        // Besides the path, the message has to tell the user which format is expected.
        EXPECT_NE(std::string(e.what()).find("Excel 97"), std::string::npos);
    }
}

}  // namespace
