/*
 * Fills the current install root with synthetic school data: one list of schools, then base tables
 * whose rows all hang on those schools. Catalogues shipped with the program supply the provinces,
 * counties, row keys and majors, and a school's field map carries its header values into each
 * table. The entry point checks the school count, then either hands over to makeConsistent or runs
 * the faulty path here. On that path a single generator, passed by reference, makes the schools
 * first and then the cells of each table in turn, so adding, dropping or moving a draw changes
 * what follows for the same seed. The remaining functions mark an install as national and provide
 * a throwaway root to write into.
 */
#include "synth/synth.h"
#include "synth/parts.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/shipped.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qv::synth {

namespace detail {

namespace fs = std::filesystem;
using engine::Decimal;
using engine::FieldType;
using model::RowKey;
using model::TableLayout;

namespace {

// The first line names the columns and each later line becomes a map from column name to cell.
// Text without lines gives no rows.
std::vector<Row> parseTsv(std::string_view text)
{
    std::vector<Row> rows;
    std::vector<std::vector<std::string>> lines = model::tsvLines(text);
    if (lines.empty())
        return rows;
    const std::vector<std::string>& header = lines.front();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string>& cells = lines[i];
        Row r;
        // Walks the header, not the cells, so each row has every column: a short line is filled up
        // with empty strings and cells beyond the header are dropped.
        for (std::size_t k = 0; k < header.size(); ++k)
            r[header[k]] = k < cells.size() ? cells[k] : std::string();
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace

// The rows of a shipped list: catalogues/<name>.tsv, else catalogues/<name>/*.tsv in order.
std::vector<Row> shippedList(const std::string& name)
{
    // A non-empty single file wins and the folder of parts is then not looked at.
    const std::string_view single = model::shippedFile("catalogues/" + name + ".tsv");
    if (!single.empty())
        return parseTsv(single);
    std::vector<Row> rows;
    const std::string prefix = "catalogues/" + name + "/";
    for (const auto& [path, bytes] : model::shippedFiles()) {
        // The length test comes before substr because size() - 4 would wrap around on a path
        // shorter than the suffix.
        if (path.compare(0, prefix.size(), prefix) != 0 || path.size() < 4 || path.substr(path.size() - 4) != ".tsv")
            continue;
        std::vector<Row> part = parseTsv(bytes);
        rows.insert(rows.end(), part.begin(), part.end());
    }
    // An unknown list name ends up here, with neither a single file nor a part that has rows.
    if (rows.empty())
        throw engine::TableError("没有随程序提供的目录 " + name);
    return rows;
}

// The key and name of each catalogue row belonging to this table, in catalogue order. A layout
// without a catalogue gives an empty list, while a catalogue that has no row for the table's
// tabcode throws.
std::vector<CatalogueRow> catalogueRows(const TableLayout& l)
{
    std::vector<CatalogueRow> out;
    if (l.catalogue.empty())
        return out;
    // Tables keyed by major read the zydm columns, the others the bh columns.
    const bool majors = l.key == RowKey::Zydm;
    for (const Row& r : shippedList(l.catalogue)) {
        if (engine::trim(r.at("tabcode")) != l.tabcode)
            continue;
        out.push_back({r.at(majors ? "zydm" : "bh"), r.at(majors ? "zydmname" : "bhname")});
    }
    if (out.empty())
        throw engine::TableError("目录 " + l.catalogue + " 中没有表 " + l.name + " 的行");
    return out;
}

// Indexed by nature - 1, so the order is part of the code: nature 3 gives "03" and 农业院校.
const char* const kNatures[12] = {"综合大学", "理工院校", "农业院校", "林业院校", "医药院校", "师范院校",
                                "语文院校", "财经院校", "政法院校", "体育院校", "艺术院校", "民族院校"};

// For numbers from 0 up: 7 gives "07", 12 stays "12", and three digits pass unchanged.
std::string pad2(int n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

SchoolLists::SchoolLists()
{
    for (const Row& r : shippedList("provsele")) {
        const std::string code = r.at("uprov");
        // Code "00" is left out, so no school is placed there. The first two bytes of provname are
        // cut off before it goes into school names and addresses.
        if (code != "00")
            provinces.emplace_back(code, r.at("provname").substr(2));
    }
    for (const Row& r : shippedList("bxlxcode"))
        types[r.at("bxlx")] = r.at("bxlxname");
    for (const Row& r : shippedList("xxjbzcode"))
        sponsors[r.at("xxjbz")] = r.at("xxjbzname");
    for (const Row& r : shippedList("dqdm1")) {
        const std::string& code = r.at("distcode");
        // Keeps only codes whose middle and last pairs are both nonzero: 110101 is filed under
        // "11", while 110000 and 110100 are skipped.
        if (code.size() == 6 && code.compare(2, 2, "00") != 0 && code.compare(4, 2, "00") != 0)
            counties[code.substr(0, 2)].push_back(code);
    }
}

// Turns an identity into the full field map that writeGjj11 and header read. Values are partly
// copied from the identity, partly looked up in the lists and partly drawn from rng.
School describe(const Identity& id, const SchoolLists& lists, Rng& rng)
{
    School s;
    auto& f = s.fields;
    const std::string& provcode = id.provcode;
    const std::string& provname = id.provname;
    f["xxdm"] = id.code;
    f["xxmc"] = id.name;
    f["ywmc"] = id.english;
    // A county of the province; the institution code: the kind's prefix and the province.
    const auto county = lists.counties.find(provcode);
    // Without a listed county the code is composed instead, as the province plus two padded
    // numbers, 01 to 20 and 01 to 30.
    f["xxqhm"] = county != lists.counties.end()
                     ? county->second[static_cast<std::size_t>(rng.below(std::int64_t(county->second.size())))]
                     : provcode + pad2(1 + static_cast<int>(rng.below(20))) + pad2(1 + static_cast<int>(rng.below(30)));
    f["xxdz"] = provname + "学府路" + std::to_string(1 + rng.below(999)) + "号";
    f["provcode"] = provcode;
    f["provname"] = provname;
    f["yzbm"] = provcode + std::to_string(1000 + rng.below(9000));
    f["lxdh"] = "0" + std::to_string(10 + rng.below(90)) + "-" + std::to_string(60000000 + rng.below(30000000));
    // Copies the number just stored, so it has to stay after the lxdh line.
    f["czdh"] = f["lxdh"];
    f["zydz"] = "www.s" + id.code + ".edu.cn";
    f["dzxx"] = "office@s" + id.code + ".edu.cn";
    f["tbrdzxx"] = "stat@s" + id.code + ".edu.cn";
    f["xxxz"] = "公办";
    f["tbr"] = "统计员";
    const auto type = lists.types.find(id.bxlx);
    // A type code missing from the list stands in as its own name, whereas an unknown sponsor
    // below gets an empty name.
    f["bxlxname"] = type != lists.types.end() ? type->second : id.bxlx;
    f["bxlx"] = id.bxlx;
    // Nature 0 means none and leaves both fields empty; it must not reach the array, where it
    // would index -1.
    f["xzlbname"] = id.nature ? pad2(id.nature) + kNatures[id.nature - 1] : "";
    f["xzlb"] = id.nature ? pad2(id.nature) : "";
    const auto sponsor = lists.sponsors.find(id.xxjbz);
    f["xxjbzname"] = sponsor != lists.sponsors.end() ? sponsor->second : "";
    f["xxjbz"] = id.xxjbz;
    f["xz"] = id.xz;
    // An empty code counts as kind '1'. Code 10001 in province 11 thus gives 41, 11 and six drawn
    // digits.
    const char kind = id.code.empty() ? '1' : id.code[0];
    const char* prefix = kind == '5' ? "42" : kind == '8' ? "91" : kind == '6' ? "92" : "41";
    f["jgdm"] = prefix + provcode + std::to_string(100000 + rng.below(900000));
    return s;
}

namespace {

// The faulty set's schools: codes 10001.. in order, every one of kind '1'.
std::vector<School> makeSchools(int count, Rng& rng)
{
    const SchoolLists lists;
    // Runs parallel to kindNames: one drawn index picks both the type code and the name ending.
    // Indexes 2 and 3 are also tested below for "College" and for xz "3", so reordering means
    // changing those tests too.
    const char* const kinds[] = {"11", "12", "13", "14", "21", "22"};
    const char* const kindNames[] = {"大学", "学院", "高等专科学校", "职业技术学院", "大学", "学院"};

    std::vector<School> schools;
    schools.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Identity id;
        const auto& prov = lists.provinces[static_cast<std::size_t>(rng.below(std::int64_t(lists.provinces.size())))];
        id.provcode = prov.first;
        id.provname = prov.second;
        const int kind = static_cast<int>(rng.below(6));
        id.bxlx = kinds[kind];
        id.nature = static_cast<int>(rng.below(12)) + 1;
        const std::int64_t sponsorPick = rng.below(10);
        // Of ten draws, 0 gives "360", 1 to 6 give "9" plus the province, 7 and 8 give "8" plus
        // the province, and 9 gives "999". A code that the sponsor list lacks falls back to "999"
        // as well.
        id.xxjbz = sponsorPick == 0 ? "360" : sponsorPick < 7 ? "9" + id.provcode : sponsorPick < 9 ? "8" + id.provcode : "999";
        if (!lists.sponsors.count(id.xxjbz))
            id.xxjbz = "999";
        id.code = std::to_string(10001 + i);
        id.name = id.provname + "第" + std::to_string(i + 1) + kindNames[kind];
        id.english = "Synthetic " + std::string(kind == 2 || kind == 3 ? "College" : "University") + " No. " + std::to_string(i + 1);
        id.xz = kind == 2 || kind == 3 ? "3" : "4";
        schools.push_back(describe(id, lists, rng));
    }
    return schools;
}

}  // namespace

// Creates missing parent folders too and accepts one that already exists, so it can run before
// every table.
void ensureFolder(const TableLayout& l)
{
    fs::create_directories(engine::root() / l.folder);
}

void writeGjj11(const std::vector<School>& schools)
{
    const TableLayout& l = model::layout("gjj11");
    ensureFolder(l);
    engine::Table t = model::createTable(l, model::tablePath("gjj11"));
    std::vector<std::pair<int, std::string>> columns;
    // Uses the position in the layout as the field index in the record, which relies on the
    // created table keeping the layout's field order.
    for (std::size_t k = 0; k < l.fields.size(); ++k)
        columns.emplace_back(static_cast<int>(k), l.fields[k].name);
    for (const School& s : schools) {
        engine::Record r = t.appendBlank();
        for (const auto& [k, name] : columns)
            if (auto it = s.fields.find(name); it != s.fields.end())
                r.setText(k, it->second);
    }
    t.save();
}

// The school header as the base tables carry it (the sponsor's name part only).
std::map<std::string, std::string> header(const School& s)
{
    std::map<std::string, std::string> h;
    for (const std::string& name : model::schoolHeaderNames())
        h[name] = s.fields.at(name);
    // Comes after the loop so that the shortened name replaces a full one copied there.
    h["xxjbzname"] = engine::trim(engine::gbkSubstr(s.fields.at("xxjbzname"), 4, 26));
    return h;
}

// An empty selection means all base tables. Named tables keep the order given, a name listed twice
// is written twice, and a table of another kind throws. The result points at the model's own
// layouts, not at copies.
std::vector<const TableLayout*> tablesOf(const Options& options)
{
    if (options.tables.empty())
        return model::layoutsOf(model::TableKind::Base);
    std::vector<const TableLayout*> tables;
    for (const std::string& name : options.tables) {
        const TableLayout& l = model::layout(name);
        if (l.kind != model::TableKind::Base)
            throw engine::TableError("表 " + l.name + " 不是基表");
        tables.push_back(&l);
    }
    return tables;
}

namespace {

// ---- the faulty figures: random cells, only the total rows add up ----

// A numeric field with the largest figure one cell takes, small enough that
// the total row of `rows` cells still fits the field.
struct NumberField {
    int index;
    int decimals;
    std::int64_t maxUnits;
};

// Shares the largest whole number of a field among the rows. Width 4 without decimals and 20 rows
// gives 9999 / 20 = 499, and 20 * 499 = 9980 still fits. A field too narrow for its row count gets
// 0, so its cells are all zero.
std::vector<NumberField> numberFields(const engine::Table& t, const TableLayout& l, std::size_t rows)
{
    std::vector<NumberField> out;
    for (std::size_t k = 0; k < l.fields.size(); ++k) {
        const engine::Field& f = l.fields[k];
        if (f.type != FieldType::Numeric && f.type != FieldType::Float)
            continue;
        // One place goes to the decimal point when there are decimals. The cap of 17 keeps the
        // power of ten within 64 bits.
        const int digits = std::min(17, f.decimals > 0 ? f.width - f.decimals - 1 : f.width);
        std::int64_t limit = 1;
        for (int d = 0; d < digits; ++d)
            limit *= 10;
        std::int64_t maxWhole = std::min<std::int64_t>(999, (limit - 1) / std::int64_t(std::max<std::size_t>(rows, 1)));
        std::int64_t scale = 1;
        for (int d = 0; d < f.decimals; ++d)
            scale *= 10;
        // maxUnits counts in the last decimal place: 999 with two decimals becomes 99900.
        out.push_back({t.field(f.name), f.decimals, std::max<std::int64_t>(maxWhole, 0) * scale});
    }
    return out;
}

// One school's rows of a base table: key and name of each row, and which rows
// add up into the total row.
struct PlannedRow {
    std::string key;
    std::string name;
    bool summed = false;
};

// Lays out the rows once per table; writeBaseTable repeats them for every school. totalRow is the
// index of the row that receives the sums, or -1 when there is none, and summed marks the rows
// that feed it.
std::vector<PlannedRow> planRows(const TableLayout& l, const std::vector<CatalogueRow>& cat, int majorRows,
                                 const std::vector<Row>& majors, int& totalRow)
{
    std::vector<PlannedRow> rows;
    totalRow = -1;
    switch (l.key) {
    case RowKey::Bh: {
        // '01' adds up the other rows where it is a total ("合计", "总计")
        bool total = false;
        // Settled before any row is added, since it decides whether the others are summed. If '01'
        // is not a total, it gets random figures like the rest.
        for (const CatalogueRow& c : cat)
            total = total || (c.key == "01" && c.name.find("计") != std::string::npos);
        for (const CatalogueRow& c : cat)
            rows.push_back({c.key, c.name, total && c.key != "01"});
        for (std::size_t k = 0; total && k < rows.size(); ++k)
            if (rows[k].key == "01")
                totalRow = static_cast<int>(k);
        break;
    }
    case RowKey::Bh3:
        for (const CatalogueRow& c : cat)
            rows.push_back({c.key, c.name, false});
        break;
    case RowKey::OnePerSchool:
        rows.push_back({"01", "总计", false});  // the school's one row is its key row
        break;
    // Catalogue rows come first, then made-up majors up to majorRows. Only the made-up rows feed
    // 001; the other catalogue rows get figures of their own.
    case RowKey::Zydm: {
        std::vector<std::string> groups;  // category codes of the major rows
        for (const CatalogueRow& c : cat) {
            // majorRows cuts off the catalogue rows too, but the groups are still collected from
            // the whole catalogue.
            if (static_cast<int>(rows.size()) < majorRows)
                rows.push_back({c.key, c.name, false});
            if (c.key.size() == 3 && c.key[2] == '0' && c.key != "001")
                groups.push_back(c.key);
        }
        // Keeps the divisions and remainders by groups.size() below from dividing by zero.
        if (groups.empty())
            groups.push_back("100");
        int width = 0;
        for (const auto& f : l.fields)
            if (f.name == l.keyField)
                width = f.width;
        // The group code takes three characters of the key and the major code gets what is left.
        const std::size_t majorWidth = static_cast<std::size_t>(std::max(0, width - 3));
        // Groups change fastest, then majors, which must not be empty. With 2 groups and 3 majors,
        // k = 7 gives group 1, major 0 and round 7 / 6 = 1. That round digit is appended to a code
        // shorter than majorWidth, to tell repeats apart; resize then pads with zeros or cuts.
        for (std::size_t k = 0; static_cast<int>(rows.size()) < majorRows; ++k) {
            const Row& m = majors[(k / groups.size()) % majors.size()];
            std::string code = m.at("zydm");
            if (code.size() < majorWidth)
                code += std::to_string((k / (groups.size() * majors.size())) % 10);
            code.resize(majorWidth, '0');
            rows.push_back({groups[k % groups.size()] + code, m.at("zydmname"), true});
        }
        if (!rows.empty() && rows[0].key == "001")
            totalRow = 0;
        break;
    }
    case RowKey::None:
        break;
    }
    return rows;
}

// Appends the whole plan for each school in turn and saves once at the end. Optional columns have
// a negative index and are skipped.
void writeBaseTable(const TableLayout& l, const std::vector<School>& schools, int majorRows,
                    const std::vector<Row>& majors, Rng& rng)
{
    ensureFolder(l);
    const std::vector<CatalogueRow> cat = catalogueRows(l);
    int totalRow = -1;
    const std::vector<PlannedRow> plan = planRows(l, cat, majorRows, majors, totalRow);
    engine::Table t = model::createTable(l, model::tablePath(l.name));
    // Needs the full plan size, because the limit per cell depends on how many rows may be added
    // up.
    const std::vector<NumberField> numbers = numberFields(t, l, plan.size());
    const int keyField = l.key == RowKey::OnePerSchool ? t.fieldIndex("bh")
                         : l.keyField.empty()           ? -1
                                                        : t.field(l.keyField);
    const int nameField = t.fieldIndex(l.key == RowKey::Zydm ? "zydmname1" : "bhname");
    const int nzField = t.fieldIndex("nz");
    std::vector<std::pair<int, std::string>> headerFields;
    for (const std::string& name : model::schoolHeaderNames())
        headerFields.emplace_back(t.field(name), name);

    std::vector<Decimal> sums(numbers.size());
    for (const School& s : schools) {
        const std::map<std::string, std::string> h = header(s);
        // Where this school's block starts. With 20 planned rows the third school starts at 40, so
        // its total row 0 is record 40.
        const std::size_t first = t.size();
        // Sums run per school, so they are cleared before each block.
        std::fill(sums.begin(), sums.end(), Decimal());
        for (std::size_t k = 0; k < plan.size(); ++k) {
            const PlannedRow& p = plan[k];
            engine::Record r = t.appendBlank();
            for (const auto& [f, name] : headerFields)
                r.setText(f, h.at(name));
            if (keyField >= 0)
                r.setText(keyField, p.key);
            if (nameField >= 0)
                r.setText(nameField, p.name);
            if (nzField >= 0 && p.summed)
                r.setText(nzField, s.fields.at("xz"));
            // The total row may stand ahead of the rows it adds up, so it gets only its texts here
            // and its figures after the loop.
            if (static_cast<int>(k) == totalRow)
                continue;
            for (std::size_t n = 0; n < numbers.size(); ++n) {
                const NumberField& nf = numbers[n];
                // about a third of the cells are empty, as in real returns
                const std::int64_t units = rng.below(3) == 0 ? 0 : rng.below(nf.maxUnits + 1);
                const Decimal v = Decimal::fromUnits(units, nf.decimals);
                r.setNum(nf.index, v);
                if (p.summed)
                    sums[n] += v;
            }
        }
        if (totalRow >= 0) {
            engine::Record r = t.record(first + static_cast<std::size_t>(totalRow));
            for (std::size_t n = 0; n < numbers.size(); ++n)
                r.setNum(numbers[n].index, sums[n]);
        }
    }
    t.save();
}

}  // namespace

}  // namespace detail

void makeNational(const Options& options)
{
    using namespace detail;
    // Codes count up from 10001 in the faulty set, so 89999 schools end at 99999, the last code of
    // five digits.
    if (options.schools < 0 || options.schools > 89999)
        throw engine::TableError("合成数据的学校数无效：" + std::to_string(options.schools));
    if (!options.faulty) {
        makeConsistent(options);
        return;
    }
    Rng rng(options.seed);
    const std::vector<School> schools = makeSchools(options.schools, rng);
    writeGjj11(schools);
    const std::vector<Row> majors = shippedList("yjzydm");
    // The tables share one generator, so choosing other tables or another order changes the
    // figures of those that follow. A negative majorRows counts as 0.
    for (const TableLayout* l : tablesOf(options))
        writeBaseTable(*l, schools, std::max(0, options.majorRows), majors, rng);
}

// Reuses an existing flag1 and changes only two fields of its first record, adding that record if
// the table is empty.
void markNational()
{
    const auto path = model::tablePath("flag1");
    engine::Table t = engine::Table::exists(path) ? engine::Table::open(path) : model::createTable("flag1");
    if (t.size() == 0)
        t.appendBlank();
    t.record(0).setText("level1", "1");
    t.record(0).setText("dist1", "00");
    t.save();
}

std::filesystem::path temporaryRoot(const std::string& name)
{
    namespace fs = std::filesystem;
    // Lives for the whole program, because the exit handler reads it. Each call adds a root and
    // makes it the current one; earlier roots stay on disk until exit.
    static std::vector<fs::path> roots;
    std::string tmpl = (fs::temp_directory_path() / ("quenvar-bench-" + name + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so tmpl holds the real path from here on.
    if (!::mkdtemp(tmpl.data()))
        std::abort();
    // Registered only on the first call, and after roots was constructed, so the handler runs
    // before roots is destroyed.
    if (roots.empty())
        std::atexit([] {
            for (const fs::path& r : roots) {
                std::error_code ec;
                // The error_code form keeps a failed removal from throwing inside the exit
                // handler, which would terminate the program, and lets the loop go on to the next
                // root.
                fs::remove_all(r, ec);
            }
        });
    roots.emplace_back(tmpl);
    // The root must be switched first, since ensureTree takes no path.
    engine::setRoot(tmpl);
    engine::ensureTree();
    return tmpl;
}

}  // namespace qv::synth
