#include "model/layout.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/layout_groups.h"
#include "model/msglog.h"

#include <algorithm>
#include <unordered_map>

namespace qv::model {

using engine::C;

bool TableLayout::hasField(std::string_view f) const
{
    return std::any_of(fields.begin(), fields.end(), [&](const engine::Field& x) { return x.name == f; });
}

std::vector<CaptionCell> formCaption(const TableLayout& layout)
{
    const int rowCols = static_cast<int>(layout.rowColumns.size());
    std::vector<CaptionCell> caption = layout.caption;
    if (layout.rowHead == RowHead::Codes)
        for (CaptionCell& c : caption)
            if (c.col == 0 && c.colSpan == rowCols) {
                c.col = rowCols - 1;
                c.colSpan = 1;
            }
    if (caption.empty())
        return caption;
    const auto covered = [&](int row, int col) {
        return std::any_of(caption.begin(), caption.end(), [&](const CaptionCell& c) {
            return row >= c.row && row < c.row + c.rowSpan && col >= c.col && col < c.col + c.colSpan;
        });
    };
    std::vector<CaptionCell> empty;
    for (int col = 0; col < rowCols; ++col)
        for (int row = 0; row < layout.captionRows;) {
            if (covered(row, col)) {
                ++row;
                continue;
            }
            int end = row + 1;
            while (end < layout.captionRows && !covered(end, col))
                ++end;
            empty.push_back({row, col, end - row, 1, ""});
            row = end;
        }
    caption.insert(caption.begin(), empty.begin(), empty.end());
    return caption;
}

const engine::Structure& schoolHeader()
{
    // xxmc holds the longest school names (30 characters); xxjbzname is the
    // name part of the code table's sponsor text (its bytes 4 to 29).
    static const engine::Structure header = {
        C("xxdm", 5),  C("xxmc", 60), C("xxqhm", 6),      C("provcode", 2), C("provname", 20),
        C("bxlx", 2),  C("xzlb", 2),  C("xxjbz", 3), C("xxjbzname", 26), C("xz", 10),
    };
    return header;
}

const std::vector<std::string>& schoolHeaderNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& f : schoolHeader())
            n.push_back(f.name);
        return n;
    }();
    return names;
}

const std::vector<TableLayout>& layouts()
{
    static const std::vector<TableLayout> all = [] {
        std::vector<TableLayout> v;
        tables::addControlLayouts(v);
        tables::addComparisonLayouts(v);
        tables::addBasicLayouts(v);
        tables::addCodeLayouts(v);
        tables::addCatalogueLayouts(v);
        tables::addStudentLayouts(v);
        tables::addOtherBaseLayouts(v);
        tables::addSummaryLayouts(v);
        tables::addTranscriptionLayouts(v);
        tables::addPrintLayouts(v);
        return v;
    }();
    return all;
}

const TableLayout* findLayout(std::string_view name)
{
    static const std::unordered_map<std::string, const TableLayout*> byName = [] {
        std::unordered_map<std::string, const TableLayout*> m;
        for (const auto& l : layouts())
            m.emplace(l.name, &l);
        return m;
    }();
    const auto it = byName.find(engine::asciiLower(engine::trim(name)));
    return it == byName.end() ? nullptr : it->second;
}

const TableLayout& layout(std::string_view name)
{
    if (const TableLayout* l = findLayout(name))
        return *l;
    throw engine::TableError("未定义的表: " + std::string(name));
}

std::vector<const TableLayout*> layoutsOf(TableKind kind)
{
    std::vector<const TableLayout*> out;
    for (const auto& l : layouts())
        if (l.kind == kind)
            out.push_back(&l);
    return out;
}

fs::path tablePath(std::string_view name)
{
    const TableLayout& l = layout(name);
    return engine::root() / l.folder / l.name;
}

engine::Table createTable(const TableLayout& layout, const fs::path& path)
{
    return engine::Table::create(path, layout.fields);
}

engine::Table createTable(std::string_view name)
{
    return createTable(layout(name), tablePath(name));
}

const engine::Structure* layoutOfFile(const fs::path& file)
{
    const TableLayout* l = findLayout(engine::asciiLower(file.stem().string()));
    if (!l)
        return nullptr;
    const fs::path dir = file.parent_path().lexically_normal();
    if (dir == (engine::root() / l->folder).lexically_normal())
        return &l->fields;
    const bool base = l->kind == TableKind::Base || l->kind == TableKind::Retired;
    if (base && dir == engine::lastYearDir().lexically_normal())
        return &l->fields;
    return nullptr;
}

engine::Table openTable(std::string_view name, engine::OpenMode mode)
{
    const fs::path p = tablePath(name);
    if (!engine::Table::exists(p))
        throw engine::TableError("表文件 " + (layout(name).folder + "/" + layout(name).name) + ".dbf " +
                                 engine::Table::absence(p));
    return engine::Table::open(p, mode);
}

namespace {

std::string described(const engine::Field& f)
{
    std::string s = f.name + " " + std::string(1, static_cast<char>(f.type)) + "(" + std::to_string(f.width);
    if (f.decimals > 0)
        s += "," + std::to_string(f.decimals);
    return s + ")";
}

// Refuses an output whose fields are not those of its layout.
void compareOutput(const engine::Table& t)
{
    const TableLayout& l = layout(t.name());
    const engine::Structure& have = t.structure();
    int last = -1;
    for (std::size_t k = 0; k < l.fields.size(); ++k) {
        const engine::Field want = engine::storedField(l.fields[k]);
        const int at = t.fieldIndex(want.name);
        std::string differs;
        if (at < 0)
            differs = "缺少字段 " + described(want);
        else if (const engine::Field& h = have[static_cast<std::size_t>(at)]; !engine::takesKind(h, want))
            differs = "字段 " + described(h) + " 应是 " + described(want);
        else if (at < last)
            differs = "字段 " + want.name + " 应在字段 " + engine::storedField(l.fields[k - 1]).name + " 之后";
        if (!differs.empty())
            throw engine::UnfitTable("表文件 " + t.path().string() + " 不是表 " + l.name + "（" + differs +
                                         "），未写入该表；将该文件移走后再启动本系统，即重新建立表 " + l.name,
                                     t.path());
        last = at;
    }
}

}  // namespace

engine::Table openOutput(const fs::path& path, OutputRecords records)
{
    if (records == OutputRecords::Emptied) {
        engine::Table t = engine::Table::openEmptied(path);
        compareOutput(t);
        return t;
    }
    // compared before its records are read, where a field of another kind
    // would stop it as a table read
    compareOutput(engine::Table::openEmptied(path));
    return engine::Table::open(path, engine::OpenMode::Exclusive);
}

void markInGjj93(std::string_view field, std::string_view done)
{
    const fs::path path = tablePath("gjj93");
    if (!engine::Table::exists(path))
        return;
    try {
        engine::Table t = engine::Table::open(path, engine::OpenMode::Exclusive);
        if (t.size() == 0)
            return;
        t.record(0).setLogical(field, true);
        t.save();
    } catch (const engine::UnfitTable& e) {
        // The mark not set first, then the table's line: "未写入该表", as a
        // refused write says itself.
        appendLine("未能记下已做" + std::string(done) + "：" + unfitLine(e, "未写入该表"));
    }
}

const std::vector<const TableLayout*>& summaryTables()
{
    static const std::vector<const TableLayout*> list = layoutsOf(TableKind::Summary);
    return list;
}

std::vector<const TableLayout*> summaryTablesWithRows()
{
    const auto& all = summaryTables();
    return {all.begin() + 1, all.end()};
}

const std::vector<const TableLayout*>& transcribedBaseTables()
{
    static const std::vector<const TableLayout*> list = [] {
        std::vector<const TableLayout*> v;
        for (const std::string& name : tables::transcribedBaseNames())
            v.push_back(&layout(name));
        return v;
    }();
    return list;
}

std::string listEntry(const TableLayout& l)
{
    std::string entry = l.name;
    if (entry.size() < 8)
        entry.resize(8, ' ');
    return entry + l.title;
}

const TableLayout* transcriptionOf(std::string_view table)
{
    return findLayout("gl" + engine::asciiLower(engine::trim(table)));
}

const TableLayout* printTableOf(std::string_view table)
{
    return findLayout("p" + engine::asciiLower(engine::trim(table)));
}

const TableLayout* disciplineTableOf(std::string_view table)
{
    return findLayout(engine::asciiLower(engine::trim(table)) + "fk");
}

}  // namespace qv::model
