// Transcription tables in local: glgjzNNN, a summary table broken down by
// education-administration unit (the fields of its summary table), and
// glgjjNNN, a base table listed by group (its total lines and school lines).
#include "model/layout_groups.h"

#include <iterator>
#include <string>

namespace qv::model::tables {

namespace {

using engine::C;

constexpr int kWider = 2;         // digits of a total beyond those of the base cells
constexpr int kUnitCodeWidth = 2;  // prov_cod.code1
constexpr int kUnitNameWidth = 40; // prov_cod.name1
// A total line's label: two blanks, a school type's or a sponsor's name,
// "：" and the row name; a school line's: the school's name.
constexpr int kLabelWidth = 80;

// The base tables whose transcription and overlay the runs build, in their
// order, and those whose table is installed but never filled.
const char* const kTranscribed[] = {
    "gjj211", "gjj212", "gjj213", "gjj214", "gjj221", "gjj222", "gjj231", "gjj232", "gjj24",
    "gjj25",  "gjj261", "gjj262", "gjj263", "gjj264", "gjj27",  "gjj28",  "gjj31",  "gjj32",
    "gjj33",  "gjj34",  "gjj35",  "gjj36",  "gjj37",  "gjj38",  "gjj411", "gjj412", "gjj42",
};
const char* const kNeverFilled[] = {"gjj91", "gjj921", "gjj922"};

TableLayout summaryByUnit(const TableLayout& s)
{
    TableLayout l = s;
    l.name = "gl" + s.name;
    l.kind = s.kind == TableKind::Retired ? TableKind::Retired : TableKind::Transcription;
    l.folder = "local";
    l.source = s.name;
    // The lines of a row take their name and number from bhgjj, 921 and 922
    // too (their summary tables name their rows from bhgjj2).
    l.catalogue = "bhgjj";
    if (l.key == RowKey::Bh3)
        l.key = RowKey::Bh;
    return l;
}

// Head fields: the unit's code and name, then the school header; the
// spreadsheet fill starts at the label that follows them (13, or 14 after
// the standard major name of the per-major tables).
TableLayout baseByGroup(const TableLayout& b)
{
    TableLayout l = b;
    l.name = "gl" + b.name;
    l.kind = TableKind::Transcription;
    l.folder = "local";
    l.source = b.name;
    l.fields = {C("dwdm", kUnitCodeWidth), C("dwmc", kUnitNameWidth)};
    const std::size_t header = schoolHeader().size();
    l.fields.insert(l.fields.end(), b.fields.begin(), b.fields.begin() + static_cast<std::ptrdiff_t>(header));
    const bool majors = b.key == RowKey::Zydm;
    const std::string label = majors ? "zydmname2" : "bhname";
    // Label, then row code, whatever the base table's order; the rest in its order.
    std::vector<engine::Field> rest;
    for (std::size_t i = header; i < b.fields.size(); ++i) {
        engine::Field f = b.fields[i];
        if (f.type == engine::FieldType::Memo)
            continue;  // a total line has no text of its own
        if (f.type == engine::FieldType::Numeric || f.type == engine::FieldType::Float)
            f.width += kWider;
        if (f.name == label)
            f.width = kLabelWidth;
        rest.push_back(f);
    }
    const auto take = [&](const std::string& name) {
        for (auto it = rest.begin(); it != rest.end(); ++it)
            if (it->name == name) {
                l.fields.push_back(*it);
                rest.erase(it);
                return;
            }
        throw engine::TableError("表 " + b.name + " 没有字段 " + name);
    };
    if (majors)
        take("zydmname1");
    take(label);
    take(b.keyField.empty() ? "bh" : b.keyField);
    l.fields.insert(l.fields.end(), rest.begin(), rest.end());
    l.sheetField = majors ? 14 : 13;
    return l;
}

}  // namespace

void addTranscriptionLayouts(std::vector<TableLayout>& out)
{
    std::vector<TableLayout> add;
    for (const TableLayout& s : out)
        if ((s.kind == TableKind::Summary || s.kind == TableKind::Retired) && s.name.rfind("gjz", 0) == 0 &&
            s.name != "gjz11")
            add.push_back(summaryByUnit(s));
    // 332 and 333 have no summary table: their transcriptions, which no run
    // fills, take the lines of 331.
    for (const char* code : {"gjz332", "gjz333"}) {
        TableLayout l = summaryByUnit(made(out, "gjz331"));
        l.name = "gl" + std::string(code);
        l.kind = TableKind::Retired;
        l.tabcode = code;
        add.push_back(std::move(l));
    }
    for (const char* b : kTranscribed)
        add.push_back(baseByGroup(made(out, b)));
    for (const char* b : kNeverFilled)
        add.push_back(baseByGroup(made(out, b)));
    for (auto& l : add)
        out.push_back(std::move(l));
}

const std::vector<std::string>& transcribedBaseNames()
{
    static const std::vector<std::string> names(std::begin(kTranscribed), std::end(kTranscribed));
    return names;
}

}  // namespace qv::model::tables
