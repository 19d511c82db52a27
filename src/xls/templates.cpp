/*
 * Turns short tab-separated descriptions into header workbooks and fills those workbooks from
 * table rows. A description is parsed into a TemplateDescription, combined with the table's layout
 * to place each field in a column, and serialised by buildTemplate; ensureTemplate writes the
 * result only when the file is missing. fillTableTemplate then adjusts the description with the
 * caller's options, opens the template, lets fillTemplate write the cells and saves under the
 * output path. Worksheet rows, columns and field numbers count from 1 throughout, and 0 stands for
 * "absent". If a description has cell maps, they replace row-by-row placement in both building and
 * filling.
 */
#include "xls/templates.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/shipped.h"
#include "xls/error.h"
#include "xls/template.h"
#include "xls/workbook.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace qv::xls {

namespace {

constexpr std::string_view kFolder = "templates/";
constexpr double kHeadLinePoints = 14;  // a line of a 10-point caption label
constexpr int kCodeBytes = 10;          // the widest code, a major's

std::string sourceName(std::string_view table) { return std::string(kFolder) + "bt" + std::string(table) + ".tsv"; }

// Keeps empty pieces and returns at least one element, even for an empty line, so callers may read
// element 0 unchecked. The pieces are views into `line` and live only as long as its text.
std::vector<std::string_view> split(std::string_view line, char sep)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = line.find(sep, start);
        if (at == std::string_view::npos) {
            out.push_back(line.substr(start));
            return out;
        }
        out.push_back(line.substr(start, at - start));
        start = at + 1;
    }
}

// "A" -> 1, "AB" -> 28; 0 when not a column name.
int columnNumber(std::string_view s)
{
    if (s.empty() || s.size() > 2)
        return 0;
    // Letters are digits 1 to 26 with no zero: "AB" is 1 * 26 + 2 = 28. Lower case is refused.
    int n = 0;
    for (char c : s) {
        if (c < 'A' || c > 'Z')
            return 0;
        n = n * 26 + (c - 'A' + 1);
    }
    return n <= kMaxColumns ? n : 0;
}

// First field of column A, by the kind of table: the school header (and the
// standard major name of the per-major tables) stay out.
int defaultFirstField(const model::TableLayout& l)
{
    // The number returned is the field that lands in column A: with 11, field 11 goes to A and
    // field 12 to B. A `first` line in the description overrides it.
    if (l.key == model::RowKey::Zydm)
        return 12;
    if (l.key == model::RowKey::None)
        return 1;
    return 11;
}

}  // namespace

TemplateDescription parseTemplateDescription(std::string_view table, std::string_view text,
                                             const std::string& source)
{
    TemplateDescription d;
    d.table = std::string(table);
    // A table without a layout is no error here; it keeps the struct's own default for firstField.
    if (const model::TableLayout* l = model::findLayout(table))
        d.firstField = defaultFirstField(*l);
    int lineNo = 0;
    // Returns the error instead of throwing it, so that each use reads as a throw. It holds lineNo
    // by reference and therefore reports the line being parsed at that moment.
    auto fail = [&](const std::string& what) -> XlsError {
        return XlsError("表头模板说明 " + source + " 第 " + std::to_string(lineNo) + " 行有误：" + what);
    };
    auto number = [&](std::string_view s) {
        int v = 0;
        // The whole text must be one integer: "5 " and "+5" fail, and so does a value too large
        // for int. "-4" passes, which the last field of a `map` line needs.
        const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || p != s.data() + s.size())
            throw fail("\"" + std::string(s) + "\" 不是整数");
        return v;
    };
    auto rowNumber = [&](std::string_view s) {
        const int r = number(s);
        if (r < 1 || r > kMaxRows)
            throw fail("行号 " + std::string(s) + " 超出范围");
        return r;
    };
    auto columns = [&](std::string_view s) {
        const auto parts = split(s, ':');
        const int a = columnNumber(parts[0]);
        // "A:C" gives {1, 3} and "C" gives {3, 3}. A bad second name yields 0, which is below any
        // valid first column, so the b < a test catches it together with reversed ranges.
        const int b = parts.size() > 1 ? columnNumber(parts[1]) : a;
        if (parts.size() > 2 || a == 0 || b < a)
            throw fail("列 \"" + std::string(s) + "\" 不正确");
        return std::pair{a, b};
    };
    bool textColumnsGiven = false;
    for (std::string_view line : split(text, '\n')) {
        // Counted before blank and comment lines are skipped, so that error messages match the
        // line numbers an editor shows.
        ++lineNo;
        // Splitting at the newline leaves the carriage return of a CRLF file behind; it would
        // otherwise end up in the last field and break number parsing.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == '#')
            continue;
        const auto f = split(line, '\t');
        const std::string_view key = f[0];
        // n counts the values after the key. A trailing tab adds an empty value and is therefore
        // refused.
        auto want = [&](std::size_t n) {
            if (f.size() != n + 1)
                throw fail(std::string(key) + " 需要 " + std::to_string(n) + " 项");
        };
        if (key == "start") {
            want(1);
            d.startRow = rowNumber(f[1]);
        } else if (key == "first") {
            want(1);
            d.firstField = number(f[1]);
            if (d.firstField < 1)
                throw fail("字段序号应从 1 起");
        } else if (key == "title" || key == "caption" || key == "numbers" || key == "labels") {
            want(1);
            // The chain of conditions below picks which member is assigned. If a key is repeated,
            // the last line wins.
            const int r = rowNumber(f[1]);
            (key == "title" ? d.titleRow : key == "caption" ? d.captionRow : key == "numbers" ? d.numbersRow
                                                                                           : d.labelsRow) = r;
        } else if (key == "map") {
            want(3);
            // Only `first` is held to a minimum of 1; `last` may be 0 or negative, because it is
            // resolved later against the number of fields.
            CellMap m{rowNumber(f[1]), number(f[2]), number(f[3])};
            if (m.first < 1)
                throw fail("字段序号应从 1 起");
            d.maps.push_back(m);
        } else if (key == "textcols") {
            if (f.size() > 2)
                throw fail("textcols 至多 1 项");
            // The first `textcols` line drops the default column B, and further lines add to the
            // list. A bare `textcols` thus leaves no text column at all, which is why its value is
            // optional.
            if (!textColumnsGiven)
                d.textColumns.clear();
            textColumnsGiven = true;
            if (f.size() == 2 && !f[1].empty()) {
                const auto [a, b] = columns(f[1]);
                for (int c = a; c <= b; ++c)
                    d.textColumns.push_back(c);
            }
        } else if (key == "text") {
            want(3);
            const auto [a, b] = columns(f[2]);
            // The values come as row, columns, text. The text may be empty but cannot contain a
            // tab, since that is the separator.
            d.texts.push_back({rowNumber(f[1]), a, b, std::string(f[3])});
        } else if (key == "width") {
            want(2);
            const auto [a, b] = columns(f[1]);
            d.widths.push_back({a, b, static_cast<double>(number(f[2]))});
        } else {
            throw fail("不认识的项 \"" + std::string(key) + "\"");
        }
    }
    return d;
}

std::vector<std::string> templateTables()
{
    std::vector<std::string> out;
    for (const auto& [path, bytes] : model::shippedFiles()) {
        // 7 is the shortest file name possible after the folder: "bt", one character and ".tsv".
        if (path.rfind(kFolder, 0) != 0 || path.size() < kFolder.size() + 7)
            continue;
        const std::string file = path.substr(kFolder.size());
        if (file.rfind("bt", 0) == 0 && file.size() > 6 && file.compare(file.size() - 4, 4, ".tsv") == 0 &&
            file.find('/') == std::string::npos)
            out.push_back(file.substr(2, file.size() - 6));
    }
    // Sorting here makes the result independent of the order in which the shipped files are
    // listed.
    std::sort(out.begin(), out.end());
    return out;
}

TemplateDescription templateDescription(std::string_view table)
{
    const std::string name = engine::asciiLower(engine::trim(table));
    const std::string source = sourceName(name);
    const std::string_view text = model::shippedFile(source);
    // An empty description is treated like a missing one, so a file without content cannot yield a
    // template of pure defaults.
    if (text.empty())
        throw XlsError("没有表 " + name + " 的表头模板说明 " + source);
    return parseTemplateDescription(name, text, source);
}

// ---- making a template ----

namespace {

// The template column of each field of the layout (0: not in the workbook).
std::vector<int> fieldColumns(const model::TableLayout& l, const TemplateDescription& d)
{
    // Parallel to l.fields: the entry at index f belongs to field number f + 1.
    std::vector<int> col(l.fields.size(), 0);
    if (!d.maps.empty()) {
        const int n = static_cast<int>(l.fields.size());
        for (const CellMap& m : d.maps) {
            // With 20 fields, a `last` of 0 gives 20 and -4 gives 16. A `last` above the number of
            // fields is stopped by the f <= n test in the loop.
            const int last = m.last > 0 ? m.last : n + m.last;
            // Each map begins again at column A, so fields of different maps can share a column. A
            // field covered by two maps keeps the column of the later one.
            for (int f = m.first; f <= last && f <= n; ++f)
                col[static_cast<std::size_t>(f - 1)] = f - m.first + 1;
        }
        return col;
    }
    for (std::size_t f = 0; f < l.fields.size(); ++f)
        if (static_cast<int>(f) + 1 >= d.firstField)
            col[f] = static_cast<int>(f) + 2 - d.firstField;
    return col;
}

// Gives 0 both for a field kept out of the workbook and for a name the layout does not have, so
// callers need a single test before writing.
int columnOfField(const model::TableLayout& l, const std::vector<int>& cols, const std::string& field)
{
    for (std::size_t f = 0; f < l.fields.size(); ++f)
        if (l.fields[f].name == field)
            return cols[f];
    return 0;
}

// The grid's columns (row columns, then value columns) as template columns.
std::vector<int> gridColumns(const model::TableLayout& l, const std::vector<int>& cols)
{
    // Columns outside the workbook stay in the list as 0. Dropping them would shift the positions,
    // and caption cells address this list by position.
    std::vector<int> out;
    for (const model::Column& c : l.rowColumns)
        out.push_back(columnOfField(l, cols, c.field));
    for (const model::Column& c : l.values)
        out.push_back(columnOfField(l, cols, c.field));
    return out;
}

}  // namespace

int templateRowColumns(const TemplateDescription& d)
{
    if (!d.maps.empty())
        return 0;
    const model::TableLayout& l = model::layout(d.table);
    const std::vector<int> cols = fieldColumns(l, d);
    int last = 0;
    // Takes the rightmost row column; row fields left out of the workbook count as 0 and do not
    // affect the result.
    for (const model::Column& c : l.rowColumns)
        last = std::max(last, columnOfField(l, cols, c.field));
    return last;
}

std::string buildTemplate(const TemplateDescription& d)
{
    const model::TableLayout& l = model::layout(d.table);
    const std::vector<int> cols = fieldColumns(l, d);
    const int lastCol = std::max(1, *std::max_element(cols.begin(), cols.end()));
    const std::vector<int> grid = gridColumns(l, cols);

    Workbook wb;
    Sheet& sh = wb.addSheet("Sheet1");
    Style titleStyle;
    titleStyle.font.points = 16;
    titleStyle.font.bold = true;
    titleStyle.halign = HAlign::Center;
    titleStyle.valign = VAlign::Center;
    // Each style is registered once and later passed to the cell setters by its index in this
    // workbook.
    const int title = wb.style(titleStyle);
    Style headStyle;
    headStyle.font.points = 10;
    headStyle.halign = HAlign::Center;
    headStyle.valign = VAlign::Center;
    headStyle.wrap = true;
    headStyle.box(Line::Thin);
    const int head = wb.style(headStyle);
    Style plain;
    plain.font.points = 10;
    const int text = wb.style(plain);
    Style cellStyle = plain;
    cellStyle.box(Line::Thin);
    const int cell = wb.style(cellStyle);
    Style textCellStyle = cellStyle;
    textCellStyle.format = "@";
    const int textCell = wb.style(textCellStyle);
    // A text column of figures (the first, where the row number stays out)
    // keeps the number format.
    auto isTextColumn = [&](int c) {
        if (std::find(d.textColumns.begin(), d.textColumns.end(), c) == d.textColumns.end())
            return false;
        // Looks up the first field placed in this column and lets its type decide. A listed column
        // that receives no field stays a text column.
        const auto at = std::find(cols.begin(), cols.end(), c);
        return at == cols.end() ||
               l.fields[static_cast<std::size_t>(at - cols.begin())].type == engine::FieldType::Char;
    };

    // Widths: from the fields, then the description's. A code (a text of up
    // to kCodeBytes: bh, zydm) takes a character a byte, so that it stands
    // whole on one line; a longer text, a name, wraps in 0.6 of its bytes.
    for (std::size_t f = 0; f < l.fields.size(); ++f) {
        if (cols[f] == 0)
            continue;
        const engine::Field& fd = l.fields[f];
        // A character field of 4 bytes gets 5, one of 10 gets 10, one of 40 gets 24 and one of 80
        // is held at 36. Other types use their field width, kept between 8 and 14.
        const double w = fd.type != engine::FieldType::Char ? std::clamp(fd.width * 1.0, 8.0, 14.0)
                         : fd.width <= kCodeBytes           ? std::max(fd.width * 1.0, 5.0)
                                                            : std::clamp(fd.width * 0.6, 5.0, 36.0);
        sh.setColumnWidth(cols[f], w);
    }
    // Runs after the field widths so that the description has the last word. Its ranges may also
    // reach columns that hold no field.
    for (const auto& w : d.widths)
        for (int c = w.col1; c <= w.col2; ++c)
            sh.setColumnWidth(c, w.characters);

    if (d.titleRow) {
        // Only the first cell carries the text; the rest of the row gets blanks in the same style
        // before the merge. A single column needs no merge.
        sh.setText(d.titleRow, 1, l.caption2(), title);
        for (int c = 2; c <= lastCol; ++c)
            sh.setBlank(d.titleRow, c, title);
        if (lastCol > 1)
            sh.merge(d.titleRow, 1, d.titleRow, lastCol);
        sh.setRowHeight(d.titleRow, 27);
    }
    for (const auto& t : d.texts) {
        sh.setText(t.row, t.col1, t.text, text);
        if (t.col2 > t.col1)
            sh.merge(t.row, t.col1, t.row, t.col2);
    }
    // The blanks must come before the labels: setBlank resets a cell, so doing it afterwards would
    // wipe out the caption texts.
    if (d.captionRow) {
        // Every place of the block gets the boxed style, so that borders
        // stand around merged labels too.
        for (int r = 0; r < l.captionRows; ++r)
            for (int g : grid)
                if (g)
                    sh.setBlank(d.captionRow + r, g, head);
        // Each caption line at least 20 points, and tall enough for its share
        // of the lines of the labels standing on it.
        std::vector<double> heights(static_cast<std::size_t>(std::max(l.captionRows, 0)), 20);
        for (const model::CaptionCell& c : model::formCaption(l)) {
            // Checked before the span is used to index `grid`, so a caption wider than the grid
            // ends in an error and not in a read past its end.
            if (c.col < 0 || c.col + c.colSpan > static_cast<int>(grid.size()))
                throw XlsError("表 " + l.name + " 的表头标签超出表格的列");
            int first = 0, last = 0;
            // Narrows the label to those of its columns that are in the workbook. A span of three
            // over grid entries 0, 1, 2 becomes first = 1, last = 2, that is A:B.
            for (int g = c.col; g < c.col + c.colSpan; ++g) {
                if (grid[static_cast<std::size_t>(g)] == 0)
                    continue;
                first = first ? std::min(first, grid[static_cast<std::size_t>(g)]) : grid[static_cast<std::size_t>(g)];
                last = std::max(last, grid[static_cast<std::size_t>(g)]);
            }
            if (first == 0)
                continue;  // a column that stays out of the workbook
            // Both rows are inclusive: with the block at row 3, a cell at caption row 1 spanning 2
            // rows covers rows 4 to 5.
            const int r1 = d.captionRow + c.row, r2 = r1 + c.rowSpan - 1;
            if (!c.text.empty())
                sh.setText(r1, first, c.text, head);
            if (r2 > r1 || last > first)
                sh.merge(r1, first, r2, last);
            // Three lines in a label one row high need 3 * 14 = 42 points. Spread over two rows
            // they ask for 21 each, just above the minimum of 20.
            const double lines = 1.0 + static_cast<double>(std::count(c.text.begin(), c.text.end(), '\n'));
            for (int r = c.row; r < c.row + c.rowSpan && r < static_cast<int>(heights.size()); ++r)
                heights[static_cast<std::size_t>(r)] =
                    std::max(heights[static_cast<std::size_t>(r)], lines * kHeadLinePoints / c.rowSpan);
        }
        // A field written past the grid's columns stands under its heading,
        // all caption lines high.
        for (const model::Column& c : l.sheetColumns) {
            const int at = columnOfField(l, cols, c.field);
            if (at == 0)
                continue;
            for (int r = 0; r < l.captionRows; ++r)
                sh.setBlank(d.captionRow + r, at, head);
            sh.setText(d.captionRow, at, c.header, head);
            if (l.captionRows > 1)
                sh.merge(d.captionRow, at, d.captionRow + l.captionRows - 1, at);
        }
        // Heights are set only now because several labels can stand on one caption row and the
        // tallest decides.
        for (std::size_t r = 0; r < heights.size(); ++r)
            sh.setRowHeight(d.captionRow + static_cast<int>(r), heights[r]);
    }
    if (d.numbersRow) {
        // Walks the same sequence as gridColumns, so g must advance for each column, including
        // those that are not written.
        std::size_t g = 0;
        for (const auto* group : {&l.rowColumns, &l.values})
            for (const model::Column& c : *group) {
                if (grid[g])
                    sh.setText(d.numbersRow, grid[g], c.header, head);
                ++g;
            }
        // These columns lie outside the grid and get just a boxed blank in this row, not their
        // header.
        for (const model::Column& c : l.sheetColumns)
            if (const int at = columnOfField(l, cols, c.field))
                sh.setBlank(d.numbersRow, at, head);
    }
    if (d.labelsRow) {
        for (const model::Column& c : l.values)
            if (const int at = columnOfField(l, cols, c.field))
                sh.setText(d.labelsRow, at, c.header, head);
        sh.setRowHeight(d.labelsRow, 54);
    }
    // The data area of a table of fixed rows: its rows boxed.
    const int dataRows = d.maps.empty() && l.key == model::RowKey::Bh ? l.rowCount : 0;
    for (int r = 0; r < dataRows; ++r)
        for (int c = 1; c <= lastCol; ++c)
            sh.setBlank(d.startRow + r, c, isTextColumn(c) ? textCell : cell);
    for (const CellMap& m : d.maps) {
        const int n = static_cast<int>(l.fields.size());
        // Resolved as in fieldColumns, so the boxed cells match the columns worked out there.
        const int last = m.last > 0 ? m.last : n + m.last;
        for (int f = m.first; f <= last && f <= n; ++f)
            sh.setBlank(m.row, f - m.first + 1, isTextColumn(f - m.first + 1) ? textCell : cell);
    }
    return wb.bytes();
}

std::filesystem::path ensureTemplate(std::string_view table)
{
    const std::string name = engine::asciiLower(engine::trim(table));
    const std::filesystem::path path = engine::helpDir() / ("bt" + name + ".xls");
    // An existing file is returned as it is, without reading the description, so changes made to
    // it by hand survive.
    if (std::filesystem::exists(path))
        return path;
    const std::string bytes = buildTemplate(templateDescription(name));
    // A failure to create the folder is not reported here; it is left to the write that follows.
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    writeFileAtomic(path, bytes);
    return path;
}

std::optional<std::filesystem::path> findTemplate(std::string_view table)
{
    const std::string name = engine::asciiLower(engine::trim(table));
    // A file already on disk is enough even without a description. When only the description
    // exists, ensureTemplate makes the file, and a faulty description still throws.
    if (std::filesystem::exists(engine::helpDir() / ("bt" + name + ".xls")) ||
        !model::shippedFile(sourceName(name)).empty())
        return ensureTemplate(name);
    return std::nullopt;
}

// ---- filling ----

int catalogueStartRow(std::string_view table)
{
    constexpr int kDefault = 8;
    const std::string name = engine::asciiLower(engine::trim(table));
    // An empty name must stop here, because it would count as a prefix of the very first record.
    if (name.empty() || !engine::Table::exists(model::tablePath("excelh")))
        return kDefault;
    engine::Table t = model::openTable("excelh");
    const int code = t.field("tabcode"), line = t.field("bline");
    for (std::size_t i = 0; i < t.size(); ++i) {
        engine::Record r = t.record(i);
        // A prefix test, so "gjj23" also matches a record for "gjj231". The first match settles
        // the result: if its row is out of range the default is returned and no later record is
        // tried.
        if (engine::asciiLower(r.text(code)).rfind(name, 0) == 0) {
            const auto v = r.num(line).toInt();
            return v >= 1 && v <= kMaxRows ? static_cast<int>(v) : kDefault;
        }
    }
    return kDefault;
}

void fillTemplate(TemplateWorkbook& wb, const TemplateDescription& d, engine::Table& source,
                  const engine::Condition& cond, const std::vector<std::string>& leaveOut)
{
    // Field numbers refer to the source table's own structure here, not to the layout.
    const int n = static_cast<int>(source.structure().size());
    if (!d.maps.empty()) {
        for (int c : d.textColumns)
            wb.setColumnText(c);
        // The search ends at the first record that satisfies `cond`; later records play no part in
        // a cell map.
        std::optional<engine::Record> first;
        for (std::size_t i = 0; i < source.size() && !first; ++i)
            if (!cond || cond(source.record(i)))
                first = source.record(i);
        for (const CellMap& m : d.maps) {
            // With 20 fields, a `last` of 30 is cut to 20, while -4 gives 16.
            const int last = m.last > 0 ? std::min(m.last, n) : n + m.last;
            if (first) {
                writeFields(wb, *first, m.row, 1, m.first, last);
                continue;
            }
            // No record matched, so each mapped cell is overwritten with an empty value of its
            // type instead of keeping what the template held.
            for (int f = m.first; f <= last; ++f) {
                const engine::Field& fd = source.structure()[static_cast<std::size_t>(f - 1)];
                const int col = f - m.first + 1;
                switch (fd.type) {
                case engine::FieldType::Numeric:
                case engine::FieldType::Float:
                case engine::FieldType::Integer:
                case engine::FieldType::Currency:
                case engine::FieldType::Double:
                    wb.setNumber(m.row, col, 0);
                    break;
                case engine::FieldType::Char:
                    // Blank text is as long as the field is wide: a width of 6 gives six spaces.
                    wb.setText(m.row, col, std::string(static_cast<std::size_t>(fd.width), ' '));
                    break;
                default:
                    wb.setText(m.row, col, "");
                    break;
                }
            }
        }
        return;
    }
    // Runs of consecutive fields written: (first field, last field), from 1.
    std::vector<std::pair<int, int>> runs;
    // With firstField 11, 15 fields and field 13 left out, the runs are {11, 12} and {14, 15}.
    // Names are compared exactly, including case.
    for (int f = d.firstField; f <= n; ++f) {
        const std::string& name = source.structure()[static_cast<std::size_t>(f - 1)].name;
        if (std::find(leaveOut.begin(), leaveOut.end(), name) != leaveOut.end())
            continue;
        if (!runs.empty() && runs.back().second == f - 1)
            runs.back().second = f;
        else
            runs.emplace_back(f, f);
    }
    // A text column keeps the digits of its codes; one that receives a
    // field of another kind (the first figures, where no row number is
    // written) keeps its numbers.
    std::vector<int> fieldAt;  // by column, from 1
    // Flattens the runs so that a column leads back to its field: {11, 12}, {14, 15} becomes 11,
    // 12, 14, 15, and column 3 holds field 14.
    for (const auto& [first, last] : runs)
        for (int f = first; f <= last; ++f)
            fieldAt.push_back(f);
    for (int c : d.textColumns) {
        // A text column beyond the written ones has no field to judge by and gets the text format
        // regardless.
        const bool written = c >= 1 && c <= static_cast<int>(fieldAt.size());
        if (!written ||
            source.structure()[static_cast<std::size_t>(fieldAt[c - 1] - 1)].type == engine::FieldType::Char)
            wb.setColumnText(c);
    }
    int row = d.startRow;
    for (std::size_t i = 0; i < source.size(); ++i) {
        engine::Record r = source.record(i);
        if (cond && !cond(r))
            continue;
        // Each run starts where the previous one ended: a run of two fields fills A and B, and the
        // next begins at C. This closes the gap of a left-out field.
        int col = 1;
        for (const auto& [first, last] : runs) {
            writeFields(wb, r, row, col, first, last);
            col += last - first + 1;
        }
        // Advances only for records that were written, so rejected ones leave no empty rows.
        ++row;
    }
}

void fillTableTemplate(std::string_view templateTable, engine::Table& source, const std::filesystem::path& output,
                       const FillOptions& options)
{
    // A template of the user's own, for a table without a description,
    // is filled row by row from column A.
    const std::string name = engine::asciiLower(engine::trim(templateTable));
    TemplateDescription d;
    d.table = name;
    // Without a description the struct's defaults stay in force, changed only by the options
    // below.
    if (!model::shippedFile(sourceName(name)).empty())
        d = templateDescription(name);
    // Must come before the start row is chosen, since the presence of maps decides whether one is
    // looked up.
    if (!options.maps.empty())
        d.maps = options.maps;
    if (!options.textColumns)
        d.textColumns.clear();
    // The catalogue's row replaces the description's. Maps carry their own row numbers and need
    // none.
    if (d.maps.empty())
        d.startRow = catalogueStartRow(d.table);
    if (options.firstField > 0)
        d.firstField = options.firstField;
    // A caller's file that does not exist is no error: the search falls back to the table's own
    // template, which may be created on the way.
    const std::optional<std::filesystem::path> path =
        !options.templateFile.empty() && std::filesystem::exists(options.templateFile) ? options.templateFile
                                                                                       : findTemplate(d.table);
    if (!path)
        throw XlsError("表头模板 " + (engine::helpDir() / ("bt" + name + ".xls")).string() + " 不存在");
    TemplateWorkbook wb = TemplateWorkbook::open(*path);
    fillTemplate(wb, d, source, options.cond, options.leaveOut);
    // Set before beforeSave runs, so that the callback already finds the output path as the
    // workbook's name.
    wb.setName(output.string());
    if (options.beforeSave)
        options.beforeSave(wb);
    wb.saveAs(output);
}

}  // namespace qv::xls
