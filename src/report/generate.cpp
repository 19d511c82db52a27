/*
 * Builds layout file text from a table's record layout and keeps the list of such layouts.
 * generateLayout takes the columns and clipped caption from gridOf, wraps the labels, sizes each
 * column from the result, checks the heading and item fields, and hands the filled ReportLayout to
 * formatLayout. An unknown field or column part raises ReportError, so no partial text is
 * returned. The list is put together afresh on each call from the printable tables, with a
 * process-wide list of additions laid over it; an addition therefore has to be made before the
 * lookup or the write that should see it.
 */
#include "report/generate.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "report/layoutfile.h"

#include <algorithm>
#include <cmath>

namespace qv::report {

namespace {

constexpr double kMmPerByte = 1.6;   // half an em of a 9 point CJK font
constexpr double kMmPerDigit = 1.8;
constexpr double kCellPad = 2.0;
constexpr double kPortraitWidth = 190;  // A4 less the margins
constexpr int kShownDigits = 8;         // digits a school's number column is made wide for
constexpr int kTotalDigits = 12;        // national totals: nine digits and two decimals
constexpr int kMaxTextBytes = 40;  // long row and major names
constexpr double kMinWidth = 8;  // mm

// The width of the longest line, not of the whole text, since a wrapped label needs only that much
// room across. Empty text goes round the loop once.
int widestLine(const std::string& text)
{
    int widest = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = text.find('\n', start);
        widest = std::max(widest, engine::gbkWidth(text.substr(start, nl == std::string::npos ? nl : nl - start)));
        if (nl == std::string::npos)
            return widest;
        start = nl + 1;
    }
}

// The first field of that name, or null when there is none. The pointer refers into `t` and lasts
// no longer than it.
const engine::Field* fieldOf(const model::TableLayout& t, const std::string& name)
{
    for (const auto& f : t.fields)
        if (f.name == name)
            return &f;
    return nullptr;
}

bool numeric(const engine::Field& f)
{
    return f.type == engine::FieldType::Numeric || f.type == engine::FieldType::Float ||
           f.type == engine::FieldType::Integer;
}

// The grid columns a layout prints (the row columns, then its part of the
// value columns) and the form's caption block clipped to them.
struct Grid {
    std::vector<model::Column> columns;
    std::vector<LayoutCaption> caption;
};

// Values and rowFields are checked against the table first, so a misspelt field throws instead of
// silently dropping a column.
Grid gridOf(const model::TableLayout& t, const std::optional<ValuePart>& part,
            const std::optional<std::vector<std::string>>& rowFields)
{
    const int rowCols = static_cast<int>(t.rowColumns.size());
    const int values = static_cast<int>(t.values.size());
    // Without a part every value column is taken. A table with no value columns then gives a count
    // of 0 and throws as well.
    ValuePart p = part.value_or(ValuePart{0, values});
    if (p.first < 0 || p.count < 1 || p.first + p.count > values)
        throw ReportError("表 " + t.name + " 没有第 " + std::to_string(p.first + 1) + " 至 " +
                          std::to_string(p.first + p.count) + " 栏");
    Grid g;
    // Row column of the table -> column of the layout, or -1.
    std::vector<int> rowAt(static_cast<std::size_t>(rowCols), -1);
    if (rowFields) {
        for (const std::string& f : *rowFields)
            if (std::none_of(t.rowColumns.begin(), t.rowColumns.end(), [&](const model::Column& c) { return c.field == f; }))
                throw ReportError("表 " + t.name + " 没有行栏目 " + f);
    }
    // Walks the table's columns rather than rowFields, which keeps the table's order whatever
    // order the caller listed them in.
    for (int c = 0; c < rowCols; ++c) {
        const model::Column& col = t.rowColumns[static_cast<std::size_t>(c)];
        if (rowFields && std::find(rowFields->begin(), rowFields->end(), col.field) == rowFields->end())
            continue;
        rowAt[static_cast<std::size_t>(c)] = static_cast<int>(g.columns.size());
        g.columns.push_back(col);
    }
    const int kept = static_cast<int>(g.columns.size());
    g.columns.insert(g.columns.end(), t.values.begin() + p.first, t.values.begin() + p.first + p.count);
    // Grid column of the table -> column of the layout, or -1.
    const auto column = [&](int c) {
        if (c < rowCols)
            return rowAt[static_cast<std::size_t>(c)];
        if (c >= rowCols + p.first && c < rowCols + p.first + p.count)
            return c - rowCols - p.first + kept;
        return -1;
    };
    // A caption cell keeps just the columns that are printed. In the same example a cell at column
    // 4 spanning 3 loses column 4 and becomes column 2 spanning 2. What remains is always adjacent
    // because the mapping leaves no gaps; a cell with nothing left is dropped.
    for (const auto& cell : model::formCaption(t)) {
        int first = -1, count = 0;
        for (int c = cell.col; c < cell.col + cell.colSpan; ++c) {
            const int to = column(c);
            if (to < 0)
                continue;
            if (first < 0)
                first = to;
            ++count;
        }
        if (first >= 0)
            g.caption.push_back({cell.row, first, cell.rowSpan, count, cell.text});
    }
    return g;
}

// Breaks `text` into lines of at most `bytes` bytes (a line break of its own
// starts a new line too).
std::string wrapLabel(const std::string& text, int bytes)
{
    std::string out, line;
    int width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The length of a UTF-8 character from its lead byte, so that a break never falls inside
        // one. The limit is counted in GBK width, not in these bytes.
        const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        const std::string ch = text.substr(i, len);
        i += len;
        if (ch == "\n") {
            out += line + "\n";
            line.clear();
            width = 0;
            continue;
        }
        const int w = engine::gbkWidth(ch);
        // The test for an empty line lets a character wider than the limit stand alone instead of
        // putting out blank lines. With a limit of 4, three Chinese characters break after the
        // second.
        if (width + w > bytes && !line.empty()) {
            out += line + "\n";
            line.clear();
            width = 0;
        }
        line += ch;
        width += w;
    }
    return out + line;
}

int lineCount(const std::string& text)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

constexpr double kCaptionLineMm = 4.6;  // one line of a caption label

}  // namespace

std::string generateLayout(const model::TableLayout& t, const GenerateOptions& o)
{
    ReportLayout l;
    l.name = o.reportName.empty() ? "p" + t.name : o.reportName;
    l.table = o.printTable.empty() ? "local/p" + t.name : o.printTable;
    l.also = o.also;
    l.title = o.title.value_or(t.title);
    l.form = t.form;
    l.zeroBlank = o.zeroBlank;

    Grid grid;
    // Without the grid there are no columns and no caption: values and rowFields go unused, and
    // the page is portrait unless landscape is asked for.
    if (o.grid)
        grid = gridOf(t, o.values, o.rowFields);
    // Caption lines tall enough for the labels of most lines.
    for (auto& cell : grid.caption) {
        // Wrapping comes before the column widths are worked out, because those are measured from
        // the broken labels.
        if (o.captionWrap > 0)
            cell.text = wrapLabel(cell.text, o.captionWrap);
        // A label over several caption rows shares its height among them: three lines over two
        // rows need 3 * 4.6 / 2 = 6.9 mm a row. The tallest need sets the height for all rows.
        l.captionHeight = std::max(l.captionHeight, lineCount(cell.text) * kCaptionLineMm / cell.rowSpan);
    }
    if (o.rowHeight > 0)
        l.rowHeight = o.rowHeight;
    double total = 0;
    for (std::size_t i = 0; i < grid.columns.size(); ++i) {
        LayoutColumn c;
        c.field = grid.columns[i].field;
        c.head = grid.columns[i].header;
        const engine::Field* f = fieldOf(t, c.field);
        if (!f)
            throw ReportError("表 " + t.name + " 的栏目 " + c.field + " 不是它的字段");
        // Wide enough for its own caption labels and for its figures.
        int label = engine::gbkWidth(c.head);
        // Labels over several columns are left out, as their width is not one column's to provide.
        // Both column numbers are the layout's, after clipping.
        for (const auto& cell : grid.caption)
            if (cell.colSpan == 1 && cell.col == static_cast<int>(i))
                label = std::max(label, widestLine(cell.text));
        // For example, a numeric field of width 12 in a base table under a label of 6 bytes: the
        // label asks for 9.6 mm, the figures for min(12, 8) * 1.8 = 14.4 mm, and 16.4 mm with
        // padding rounds to 16.
        double w = label * kMmPerByte;
        if (numeric(*f))
            w = std::max(w, std::min(f->width, t.kind == model::TableKind::Base ? kShownDigits : kTotalDigits) *
                                kMmPerDigit);
        else
            w = std::max(w, std::min(f->width, kMaxTextBytes) * kMmPerByte);
        c.width = std::max(kMinWidth, std::round(w + kCellPad));
        total += c.width;
        l.columns.push_back(std::move(c));
    }
    l.landscape = o.landscape.value_or(total > kPortraitWidth);

    l.caption = grid.caption;
    l.captionRows = o.grid ? t.captionRows : 0;
    // The count is raised if a clipped cell reaches below the rows the table states, so that no
    // caption cell falls outside the block.
    for (const auto& cell : l.caption)
        l.captionRows = std::max(l.captionRows, cell.row + cell.rowSpan);

    std::vector<HeadingField> heading;
    // A heading list that is given but empty is kept as it is and prints no heading line; the
    // defaults apply only when none is given.
    if (o.heading) {
        heading = *o.heading;
    } else if (t.kind == model::TableKind::Summary) {
        heading = {{"填报单位：", "provname"}};
    } else {
        heading = {{"学校名称：", "xxmc"}, {"学校代码：", "xxdm"}};
    }
    // A plain name must be a field of the table. For "alias.field" only the alias is looked up
    // among the `also` tables; the part after the dot is not checked here.
    const auto known = [&](const std::string& field) {
        const std::size_t dot = field.find('.');
        return dot == std::string::npos
                   ? t.hasField(field)
                   : std::any_of(l.also.begin(), l.also.end(),
                                 [&](const ExtraTable& e) { return e.alias == field.substr(0, dot); });
    };
    std::vector<std::string> parts;
    for (const auto& h : heading) {
        if (!known(h.field))
            throw ReportError("表 " + t.name + " 没有表头字段 " + h.field);
        parts.push_back(h.label + "{" + h.field + "}");
    }
    for (const LayoutItem& item : o.items) {
        // Checks each {field} in the item text; page and pages are accepted without being fields.
        // An opening brace that is never closed ends the search, and the rest stays plain text.
        for (std::size_t open = item.text.find('{'); open != std::string::npos; open = item.text.find('{', open + 1)) {
            const std::size_t close = item.text.find('}', open);
            if (close == std::string::npos)
                break;
            const std::string field = item.text.substr(open + 1, close - open - 1);
            if (field != "page" && field != "pages" && !known(field))
                throw ReportError("表 " + t.name + " 没有字段 " + field);
        }
    }
    l.items = o.items;
    l.itemWidth = o.itemWidth;
    // One heading stands left, two stand left and right, and from three on those between the first
    // and last are joined in the centre. No headings, no line.
    if (parts.size() == 1)
        l.headings.push_back({parts[0], "", ""});
    else if (parts.size() == 2)
        l.headings.push_back({parts[0], "", parts[1]});
    else if (parts.size() >= 3) {
        LayoutLine line{parts[0], "", parts.back()};
        for (std::size_t i = 1; i + 1 < parts.size(); ++i)
            line.center += (i > 1 ? "    " : "") + parts[i];
        l.headings.push_back(line);
    }
    l.pageFooter.push_back({"", "第 {page} 页", ""});

    return "# " + l.name + ": " + t.caption2() + " (made from the record layout of " + t.name + ")\n" +
           formatLayout(l);
}

std::string GeneratedLayout::name() const
{
    // A given name goes through layoutName, as the name asked of generatedLayoutText does, so the
    // two compare equal.
    return options.reportName.empty() ? "p" + table : layoutName(options.reportName);
}

namespace {

// The additions, created on first use and kept until the program ends. Returned by reference
// because addGeneratedLayouts changes the list in place.
std::vector<GeneratedLayout>& added()
{
    static std::vector<GeneratedLayout> list;
    return list;
}

}  // namespace

std::vector<GeneratedLayout> generatedLayouts()
{
    std::vector<GeneratedLayout> out;
    for (const model::TableLayout* t : printableLayouts()) {
        out.push_back({t->name, {}});
        if (t->kind != model::TableKind::Base)
            continue;
        // The blank form and the overlay print read the same print table.
        for (const char* prefix : {"ep", "glp"}) {
            // printTable stays empty, so generateLayout falls back to the table's own "local/p"
            // name for both variants.
            GenerateOptions o;
            o.reportName = prefix + t->name;
            out.push_back({t->name, o});
        }
    }
    for (const GeneratedLayout& g : added()) {
        // An addition of the same name takes over the whole entry, options included, at its old
        // position; nothing is merged.
        const auto same = std::find_if(out.begin(), out.end(), [&](const GeneratedLayout& o) { return o.name() == g.name(); });
        if (same != out.end())
            *same = g;
        else
            out.push_back(g);
    }
    return out;
}

void addGeneratedLayouts(const std::vector<GeneratedLayout>& layouts)
{
    // Within one call too, the later of two layouts with the same name wins.
    for (const GeneratedLayout& g : layouts) {
        auto& list = added();
        const auto same = std::find_if(list.begin(), list.end(), [&](const GeneratedLayout& o) { return o.name() == g.name(); });
        if (same != list.end())
            *same = g;
        else
            list.push_back(g);
    }
}

std::optional<std::string> generatedLayoutText(std::string_view name)
{
    const std::string n = layoutName(name);
    // Only the matching entry is built. A name that is found can still throw from generateLayout;
    // the empty result means just that the name is unknown.
    for (const GeneratedLayout& g : generatedLayouts())
        if (g.name() == n)
            return generateLayout(model::layout(g.table), g.options);
    return std::nullopt;
}

std::vector<const model::TableLayout*> printableLayouts()
{
    std::vector<const model::TableLayout*> out;
    // Tables without value columns have to stay out: gridOf would throw for them. The pointers
    // refer to the entries of model::layouts() and are not copies.
    for (const auto& t : model::layouts())
        if ((t.kind == model::TableKind::Base || t.kind == model::TableKind::Summary) && !t.values.empty() &&
            !t.caption.empty())
            out.push_back(&t);
    return out;
}

std::vector<std::string> writeMissingLayouts(const fs::path& dir)
{
    std::vector<std::string> written;
    fs::create_directories(dir);
    for (const GeneratedLayout& g : generatedLayouts()) {
        const fs::path path = dir / (g.name() + ".qvr");
        // Tested before the text is made, so an existing file costs nothing and also keeps its
        // content when a layout of that name is added later. If one layout throws, the files
        // written before it remain.
        if (fs::exists(path))
            continue;
        writeLayoutFile(path, generateLayout(model::layout(g.table), g.options));
        written.push_back(g.name());
    }
    return written;
}

std::vector<std::string> installGeneratedLayouts()
{
    return writeMissingLayouts(engine::reportsDir());
}

}  // namespace qv::report
