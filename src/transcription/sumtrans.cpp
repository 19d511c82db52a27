#include "transcription/sumtrans.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/progs.h"
#include "model/readcache.h"
#include "model/tablelist.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace qv::transcription {

namespace {

namespace fs = std::filesystem;
using engine::Decimal;
using summary::Builder;

constexpr std::string_view kNationalUnit = "00";
constexpr std::string_view kCatalogue = "bhgjj";
// Bytes of the row name a national line keeps in provname.
constexpr int kRowNameBytes = 50;
constexpr int kTotalNameBytes = 30;
// Bytes of the unit name a unit line keeps in provname.
constexpr int kUnitNameBytes = 6;

std::vector<SummaryMember>& registry()
{
    static std::vector<SummaryMember> r;
    return r;
}

std::string outputOf(const SummaryMember& m)
{
    return "gl" + tableOf(m);
}

std::string catalogueOf(const SummaryMember& m)
{
    return m.catalogue.empty() ? std::string(kCatalogue) : m.catalogue;
}

fs::path countedPath(const SummaryMember& m, const std::string& table)
{
    const auto it = m.countedFrom.find(table);
    return it == m.countedFrom.end() ? model::tablePath(table) : engine::root() / it->second;
}

// The sources of a run: table -> file.
using Sources = std::vector<std::pair<std::string, fs::path>>;

// The files of a run's inputs tested, none read: the line of every missing
// one in `lines`; the classification's sources returned.
Sources testInputs(const SummaryMember& m, const Builder& b, std::vector<std::string>& lines)
{
    const std::string output = outputOf(m);
    const auto test = [&](const fs::path& path) {
        const bool there = engine::Table::exists(path);
        if (!there)
            lines.push_back(missingInputLine(path, output));
        return there;
    };
    test(engine::localDir() / catalogueOf(m));
    Sources sources;
    for (const std::string& t : summary::inputTables(b)) {
        const fs::path path = countedPath(m, t);
        if (test(path))
            sources.emplace_back(t, path);
    }
    std::vector<std::string> tested;
    for (const auto& [table, file] : m.countedFrom)
        tested.push_back(table);
    tested.insert(tested.end(), m.tested.begin(), m.tested.end());
    for (const std::string& t : tested)
        test(model::tablePath(t));
    test(model::tablePath("flag1"));
    test(model::tablePath("prov_cod"));
    test(model::tablePath(output));
    return sources;
}

summary::Inputs readInputs(const Sources& sources)
{
    summary::Inputs in;
    for (const auto& [table, path] : sources)
        in.emplace(table, summary::readInput(table, path));
    return in;
}

std::string nationalName(const std::string& row, NationalName rule)
{
    if (rule == NationalName::RowAndTotal)
        return engine::trimRight(engine::gbkSubstr(row, 1, kTotalNameBytes)) + "合计 ";
    return engine::trimRight(engine::gbkSubstr(row, 1, kRowNameBytes));
}

// The output table's fields that the lines go to.
struct Output {
    int provcode, provname, bhname, bh;
    std::vector<int> cells;  // -1: a text cell, left empty
    LabelWidths widths;
};

Output fieldsOf(const engine::Table& t, const Builder& b)
{
    Output o{t.field("provcode"), t.field("provname"), t.field("bhname"), t.field("bh"), {}, {}};
    const engine::Structure& s = t.structure();
    o.widths = {s[static_cast<std::size_t>(o.bhname)].width, s[static_cast<std::size_t>(o.provname)].width};
    for (int k = 1; k <= b.cols; ++k) {
        const int c = t.field("x" + std::to_string(k));
        o.cells.push_back(s[static_cast<std::size_t>(c)].type == engine::FieldType::Char ? -1 : c);
    }
    return o;
}

}  // namespace

std::string tableOf(const SummaryMember& m)
{
    return m.table.empty() ? m.classification().table : m.table;
}

std::function<const Builder&()> builderClassification(std::string program)
{
    return [program = std::move(program)]() -> const Builder& { return summary::builderOf(program); };
}

SummaryMember builderMember(std::string_view table, bool national, NationalName name)
{
    const std::string suffix = std::string(table) + (national ? "qg" : "");
    return {"ggl" + suffix, builderClassification("gen" + suffix), name};
}

std::string missingInputLine(const fs::path& path, std::string_view output)
{
    return model::missingFile(path) + "  无法生成过录表" + std::string(output);
}

std::vector<Unit> units()
{
    const std::shared_ptr<engine::Table> t = model::sharedTable(model::tablePath("prov_cod"));
    const int code1 = t->field("code1"), name2 = t->field("name2");
    std::vector<Unit> out;
    out.reserve(t->size());
    for (std::size_t i = 0; i < t->size(); ++i) {
        const engine::Record r = t->record(i);
        out.push_back({r.text(code1), engine::trim(r.text(name2))});
    }
    return out;
}

std::vector<SummaryLine> summaryLines(const SummaryMember& m, const summary::Inputs& in, const std::vector<Unit>& units,
                                      const std::vector<summary::RowName>& rows, const LabelWidths& widths,
                                      std::vector<std::string>& lines)
{
    const Builder& b = m.classification();
    std::vector<std::string> codes;
    codes.reserve(units.size());
    for (const Unit& u : units)
        codes.push_back(u.code == kNationalUnit ? std::string() : u.code);
    std::vector<summary::Figures> figures = summary::computeUnits(b, in, codes);
    for (summary::Figures& f : figures)
        lines.insert(lines.end(), std::make_move_iterator(f.lines.begin()), std::make_move_iterator(f.lines.end()));

    // Each line keyed by its row, its unit's code and its label (in stored
    // bytes, as wide as the label field and the key before it); in that
    // order, a row's national line first.
    struct Keyed {
        int row;
        std::size_t unit;
        const std::string* label;  // GBK
    };
    const int labelWidth = widths.bhname + 4;
    std::vector<std::string> unitLabels;
    for (const Unit& u : units)
        unitLabels.push_back(engine::fitGbk(engine::toGbk(" " + u.name), labelWidth));
    std::vector<std::string> rowLabels;
    for (int i = 0; i < b.rows; ++i)
        rowLabels.push_back(engine::fitGbk(engine::toGbk(rows[static_cast<std::size_t>(i)].bhname), labelWidth));
    std::vector<Keyed> keyed;
    keyed.reserve(units.size() * static_cast<std::size_t>(b.rows));
    for (std::size_t u = 0; u < units.size(); ++u)
        for (int i = 0; i < b.rows; ++i)
            keyed.push_back({i, u, codes[u].empty() ? &rowLabels[static_cast<std::size_t>(i)] : &unitLabels[u]});
    // Lines named by their rows alone are ordered by the names, a row's in
    // the order of the passes.
    const bool byRowName = m.mark == UnitMark::None;
    if (byRowName)
        for (Keyed& k : keyed)
            k.label = &rowLabels[static_cast<std::size_t>(k.row)];
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& c) {
        if (byRowName)
            return *a.label < *c.label;
        if (a.row != c.row)
            return a.row < c.row;
        if (const int d = units[a.unit].code.compare(units[c.unit].code); d != 0)
            return d < 0;
        return *a.label < *c.label;
    });

    // The names of a line come from its row (the national line, or the row
    // name alone) or from its unit: each made once.
    const auto bhnameOf = [&](const std::string& label) {
        return engine::trimRight(engine::fromGbk(engine::fitGbk(label, widths.bhname)));
    };
    const auto provnameOf = [&](std::string name) {
        if (m.mark != UnitMark::Stamp)  // every line stamped with the national unit
            name = summary::kNationalName;
        return engine::trimRight(engine::fitWidth(name, widths.provname));
    };
    std::vector<std::string> rowBhname, rowProvname, unitBhname, unitProvname;
    for (int i = 0; i < b.rows; ++i) {
        rowBhname.push_back(bhnameOf(rowLabels[static_cast<std::size_t>(i)]));
        rowProvname.push_back(provnameOf(nationalName(rows[static_cast<std::size_t>(i)].bhname, m.name)));
    }
    for (std::size_t u = 0; u < units.size(); ++u) {
        unitBhname.push_back(bhnameOf(unitLabels[u]));
        unitProvname.push_back(provnameOf(engine::trimRight(engine::gbkSubstr(units[u].name, 1, kUnitNameBytes))));
    }

    std::vector<SummaryLine> out;
    out.reserve(keyed.size());
    for (const Keyed& k : keyed) {
        const bool national = codes[k.unit].empty();
        const std::size_t row = static_cast<std::size_t>(k.row);
        SummaryLine l;
        l.provcode = m.mark != UnitMark::Stamp ? std::string(kNationalUnit) : units[k.unit].code;
        l.bhname = national || byRowName ? rowBhname[row] : unitBhname[k.unit];
        l.provname = national ? rowProvname[row] : unitProvname[k.unit];
        l.bh = rows[row].bh;
        l.cells = std::move(figures[k.unit].rows[row]);
        out.push_back(std::move(l));
    }
    return out;
}

void transcribeSummary(const SummaryMember& m, bool fresh)
{
    const Builder& b = m.classification();
    const std::string output = outputOf(m);
    std::vector<std::string> lines;
    const Sources sources = testInputs(m, b, lines);
    if (!lines.empty()) {
        summary::writeLog(fresh, output, lines);
        return;
    }
    if (summary::level() != "1") {
        summary::writeLog(fresh, output, {std::string(kNationalOnly)});
        return;
    }
    const summary::Inputs in = readInputs(sources);
    try {
        engine::Table out = model::openOutput(model::tablePath(output));
        const Output o = fieldsOf(out, b);
        const std::vector<summary::RowName> rows =
            summary::rowNames(tableOf(m), catalogueOf(m), b.rows, !m.catalogue.empty());
        const std::vector<SummaryLine> made = summaryLines(m, in, units(), rows, o.widths, lines);
        for (const SummaryLine& l : made) {
            engine::Record r = out.appendBlank();
            r.setText(o.provcode, l.provcode);
            r.setText(o.provname, l.provname);
            r.setText(o.bhname, l.bhname);
            r.setText(o.bh, l.bh);
            for (std::size_t k = 0; k < o.cells.size(); ++k)
                if (o.cells[k] >= 0)
                    r.setNum(o.cells[k], l.cells[k]);
        }
        out.save();
    } catch (...) {
        summary::writeLog(fresh, output, lines);
        throw;
    }
    summary::writeLog(fresh, output, lines);
}

void registerSummaryMember(SummaryMember m)
{
    auto& r = registry();
    const std::string program = m.program;
    std::erase_if(r, [&](const SummaryMember& e) { return e.program == program; });
    r.push_back(std::move(m));
    progs::add(program, [program](const progs::Args& a) {
        transcribeSummary(summaryMember(program), progs::flagArg(a, 0, true));
    });
}

void registerLoneMember(SummaryMember m)
{
    const std::string program = m.program;
    progs::add(program, [m = std::move(m)](const progs::Args& a) { transcribeSummary(m, progs::flagArg(a, 0, true)); });
}

const std::vector<SummaryMember>& summaryMembers()
{
    return registry();
}

const SummaryMember& summaryMember(std::string_view program)
{
    for (const SummaryMember& m : registry())
        if (m.program == program)
            return m;
    throw progs::Missing(progs::missingText(program));
}

}  // namespace qv::transcription
