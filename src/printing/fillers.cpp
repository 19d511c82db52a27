#include "printing/fillers.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/progs.h"

#include <functional>

namespace qv::printing {

namespace {

constexpr int kMajorBlankRows = 14;   // after the catalogue rows of a per-major form
constexpr int kContinuationRows = 21; // a continuation sheet

engine::Table openPath(std::string_view surveyPath, engine::OpenMode mode = engine::OpenMode::Shared)
{
    return engine::Table::open(engine::resolve(surveyPath), mode);
}

// Empties the print table and fills it; written once, whole.
void refill(std::string_view printTable, const std::function<void(engine::Table&)>& fill)
{
    engine::Table p = model::openOutput(engine::resolve(printTable));
    fill(p);
    p.save();
}

void appendEmpty(engine::Table& p, int rows)
{
    for (int i = 0; i < rows; ++i)
        p.appendBlank();
}

// Blank rows from a catalogue: the key and the name of each of the table's rows.
void blankRows(std::string_view printTable, std::string_view table, std::string_view catalogue,
               std::string_view keyField, std::string_view nameField, std::string_view nameInto, int emptyAfter)
{
    refill(printTable, [&](engine::Table& p) {
        bool found = false;
        const auto rows = catalogueRows(catalogue, table, keyField, nameField, &found);
        if (!found)
            return;
        for (const CatalogueRow& r : rows) {
            const int key = p.field(keyField), name = p.field(nameInto);
            engine::Record rec = p.appendBlank();
            rec.setText(name, r.name);
            rec.setText(key, r.key);
        }
        appendEmpty(p, emptyAfter);
    });
}

// "\Quenvar\data\gjz12.dbf" -> "\Quenvar\data\gjz11".
std::string coverOf(std::string_view path)
{
    std::string p(engine::trim(path));
    if (p.size() > 4 && engine::asciiLower(p.substr(p.size() - 4)) == ".dbf")
        p.resize(p.size() - 4);
    if (p.size() >= 2)
        p.replace(p.size() - 2, 2, "11");
    return p;
}

}  // namespace

std::vector<CatalogueRow> catalogueRows(std::string_view catalogue, std::string_view table, std::string_view keyField,
                                        std::string_view nameField, bool* found)
{
    std::vector<CatalogueRow> out;
    const std::filesystem::path path = model::tablePath(catalogue);
    if (found)
        *found = engine::Table::exists(path);
    if (!engine::Table::exists(path))
        return out;
    engine::Table c = engine::Table::open(path);
    const int tab = c.field("tabcode"), key = c.field(keyField), name = c.field(nameField);
    const std::string code = engine::asciiLower(engine::trim(table));
    for (std::size_t i = 0; i < c.size(); ++i) {
        const engine::Record r = c.record(i);
        if (r.deleted() || engine::asciiLower(r.trimmed(tab)) != code || r.trimmed(key).empty())
            continue;
        out.push_back({r.text(key), r.text(name)});
    }
    return out;
}

std::string schoolToPrint()
{
    engine::Table t = model::openTable("xxdm1");
    if (t.size() == 0)
        throw engine::TableError("控制表 xxdm1 没有记录");
    return t.record(0).trimmed("xxdm");
}

void genpremp(std::string_view printTable, std::string_view table)
{
    blankRows(printTable, table, "bhgjj", "bh", "bhname", "bhname", 0);
}

void genprepz(std::string_view printTable, std::string_view table)
{
    blankRows(printTable, table, "bhzydm1", "zydm", "zydmname", "zydmname2", kMajorBlankRows);
}

void genpremp1(std::string_view printTable, std::string_view table)
{
    blankRows(printTable, table, "bhgjj3", "bh", "bhname", "bhname", 0);
}

void genprep1(std::string_view printTable)
{
    refill(printTable, [](engine::Table& p) { appendEmpty(p, kContinuationRows); });
}

void genprdax(std::string_view source, std::string_view printTable)
{
    const std::string school = schoolToPrint();
    engine::Table s = openPath(source);
    const int xxdm = s.field("xxdm");
    refill(printTable, [&](engine::Table& p) {
        engine::appendFrom(p, s, [&](const engine::Record& r) { return r.trimmed(xxdm) == school; });
    });
}

void genprdaz(std::string_view source, std::string_view printTable, bool cover)
{
    if (cover) {
        engine::Table c = openPath(coverOf(source));
        refill(coverOf(printTable), [&](engine::Table& p) { engine::appendFrom(p, c); });
    }
    engine::Table s = openPath(source);
    refill(printTable, [&](engine::Table& p) { engine::appendFrom(p, s); });
}

void registerFillers()
{
    using progs::Args;
    using progs::textArg;
    progs::add("genpremp", [](const Args& a) { genpremp(textArg(a, 0), textArg(a, 1)); });
    progs::add("genprepz", [](const Args& a) { genprepz(textArg(a, 0), textArg(a, 1)); });
    progs::add("genpremp1", [](const Args& a) { genpremp1(textArg(a, 0), textArg(a, 1)); });
    progs::add("genprep1", [](const Args& a) { genprep1(textArg(a, 0)); });
    progs::add("genprdax", [](const Args& a) { genprdax(textArg(a, 0), textArg(a, 1)); });
    progs::add("genprdaz", [](const Args& a) { genprdaz(textArg(a, 0), textArg(a, 1), progs::flagArg(a, 2, false)); });
}

}  // namespace qv::printing
