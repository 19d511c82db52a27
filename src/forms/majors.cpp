/*
 * Works on the rows of per-major tables with the help of catalogues of summary codes and of
 * majors. The first three places of a code are its category and what follows is its major part,
 * and the lookup, the subtotals and the mapping all turn on that split. Subtotals are worked out
 * in memory from a school's rows; the generating step then replaces the stored rows and saves
 * once. Functions handed an open table change it in memory and leave the saving to the caller,
 * while those that open the data table themselves save it. After a grid's save the mapping runs
 * before the re-sort, so the re-sort reads rows that already carry their mapped texts.
 */
#include "forms/majors.h"

#include "engine/text.h"
#include "model/layout.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

namespace qv::forms {

namespace {

// Places 4 to 9 of a code: the major part that makes a detail row.
bool hasMajor(const std::string& code)
{
    // Guards the cut below: substr throws when it starts past the end of the string.
    if (code.size() <= 3)
        return false;
    const std::string part = code.substr(3, 6);
    return part.find_first_not_of(' ') != std::string::npos;
}

// The first three places of a code; a shorter code is its own category, so "01" stays "01".
std::string category(const std::string& code)
{
    return code.substr(0, std::min<std::size_t>(3, code.size()));
}

bool contains(const std::vector<std::string>& list, const std::string& s)
{
    return std::find(list.begin(), list.end(), s) != list.end();
}

// A row without cells counts as all zero too.
bool allZero(const Row& r)
{
    return std::all_of(r.cells.begin(), r.cells.end(), [](const engine::Decimal& d) { return d.isZero(); });
}

// A missing file gives nullopt instead of an error, so each caller decides what that means: an
// empty name for the lookup, an exception for the summary rows, false for the mapping.
std::optional<engine::Table> openCatalogue(const std::string& name)
{
    const auto path = model::tablePath(name);
    if (!engine::Table::exists(path))
        return std::nullopt;
    return engine::Table::open(path);
}

// The records of a table in a catalogue of summary codes: (code, name).
std::vector<std::pair<std::string, std::string>> tableCodes(engine::Table& cat, const std::string& table)
{
    const int tabcode = cat.field("tabcode");
    const int zydm = cat.field("zydm");
    const int name = cat.field("zydmname");
    std::vector<std::pair<std::string, std::string>> out;
    // Stored order is kept because the subtotals later pair these rows with the plan's positions
    // by index. Deleted records and blank codes are left out; a code stored twice comes out twice.
    for (std::size_t i = 0; i < cat.size(); ++i) {
        engine::Record r = cat.record(i);
        if (!r.deleted() && r.trimmed(tabcode) == table && !r.trimmed(zydm).empty())
            out.emplace_back(r.trimmed(zydm), engine::trimRight(r.text(name)));
    }
    return out;
}

}  // namespace

std::string standardName(const FormParticulars& p, std::string_view typed)
{
    const std::string code = engine::trim(typed);
    const auto& pm = p.perMajor;
    std::optional<engine::Table> summary = openCatalogue(pm.summaryCatalogue);
    if (!summary)
        return {};
    // The exact match goes first, so a summary code gives its own name before any part of it is
    // looked up as a major.
    const auto codes = tableCodes(*summary, p.table);
    for (const auto& [c, name] : codes)
        if (c == code)
            return name;
    // At least three places are needed, and one of the table's summary codes must share them;
    // otherwise the code belongs to no category of this table. The length test also keeps the
    // substr(3) further down within the string.
    if (code.size() < 3 ||
        std::none_of(codes.begin(), codes.end(), [&](const auto& c) { return c.first.substr(0, 3) == code.substr(0, 3); }))
        return {};
    std::optional<engine::Table> majors = openCatalogue(pm.majorCatalogue);
    if (!majors)
        return {};
    const auto width = static_cast<std::size_t>(pm.majorWidth);
    const std::string part = code.substr(3, width);
    const int zydm = majors->field("zydm");
    const int name = majors->field("zydmname");
    for (std::size_t i = 0; i < majors->size(); ++i) {
        engine::Record r = majors->record(i);
        // Catalogue codes are cut to the same width before comparing, and the first match in
        // stored order wins. With a majorWidth of 6, typing 421080901 looks for 080901.
        if (!r.deleted() && r.trimmed(zydm).substr(0, width) == part)
            return engine::trimRight(r.text(name));
    }
    return {};
}

std::vector<std::string> standardNames(const FormParticulars& p)
{
    std::vector<std::string> out;
    std::optional<engine::Table> summary = openCatalogue(p.perMajor.summaryCatalogue);
    // Without the summary catalogue the lookup names no major either, so the majors' names are not
    // offered alone.
    if (!summary)
        return out;  // the lookup names nothing
    for (auto& [code, name] : tableCodes(*summary, p.table))
        out.push_back(std::move(name));
    std::optional<engine::Table> majors = openCatalogue(p.perMajor.majorCatalogue);
    if (!majors)
        return out;
    const int name = majors->field("zydmname");
    for (std::size_t i = 0; i < majors->size(); ++i)
        if (engine::Record r = majors->record(i); !r.deleted())
            out.push_back(engine::trimRight(r.text(name)));
    return out;
}

std::vector<std::pair<std::string, std::string>> summaryRows(const FormParticulars& p)
{
    const model::TableLayout& layout = p.layout();
    std::optional<engine::Table> cat = openCatalogue(layout.catalogue);
    if (!cat)
        throw engine::TableError("小计行目录 " + layout.catalogue + " 不存在，" + layout.form + "无法生成小计");
    auto rows = tableCodes(*cat, p.table);
    const std::size_t need = p.perMajor.plan.positions.size();
    // Too few rows would leave positions of the plan without a code and name, so the run stops
    // here, before any table is touched.
    if (rows.size() < need)
        throw engine::TableError("小计行目录 " + layout.catalogue + " 中" + layout.form + "只有" +
                                 std::to_string(rows.size()) + "行，应有" + std::to_string(need) + "行，无法生成小计");
    // Row k belongs to plan.positions[k]; catalogue rows beyond the plan are cut off.
    rows.resize(need);
    return rows;
}

CategoryRun categorySubtotals(const std::vector<Row>& rows, const FormParticulars& p,
                              const std::vector<std::pair<std::string, std::string>>& summary)
{
    const CategoryPlan& plan = p.perMajor.plan;
    const std::vector<std::string> fields = cellFields(p.layout());
    std::set<std::string> summaryCodes;
    for (const auto& s : summary)
        summaryCodes.insert(s.first);

    CategoryRun run;
    // One running total per category, with one cell per numeric field. Slots are sized here for
    // the detail and women categories alone, so each category named in plan.positions must be in
    // one of those two lists for the summing below to stay in range.
    std::map<std::string, std::vector<engine::Decimal>> slots;
    for (const auto* list : {&plan.details, &plan.women})
        for (const std::string& c : *list)
            slots[c].assign(fields.size(), engine::Decimal());

    std::vector<Row> details;
    std::vector<Row> kept;
    std::size_t last = 0;
    for (const Row& r : rows) {
        const std::string cat = category(r.key);
        const bool major = hasMajor(r.key);
        // The same category can count differently with and without a major part: the detail list
        // applies to rows that have one, the women list to rows that have none.
        const bool collect = major ? contains(plan.details, cat) : contains(plan.women, cat);
        if (!collect) {
            // Tested after the women list, so a women row whose category is also a summary code is
            // summed and not dropped here.
            if (!major && summaryCodes.count(cat))
                continue;  // a summary row: rebuilt below
            Row k = r;
            // In-row sums are set before the zero test, so the test sees the row as it would be
            // written.
            if (major)
                setInRowSums(k, plan.inRow, fields);
            if (allZero(k))
                continue;  // no figures to keep
            run.unplaced.push_back(r.key);
            kept.push_back(std::move(k));
            continue;
        }
        // Summing works on a copy whose in-row sums are set first, so the category totals include
        // those columns as well.
        Row c = r;
        setInRowSums(c, plan.inRow, fields);
        std::vector<engine::Decimal>& slot = slots[cat];
        for (std::size_t i = 0; i < slot.size(); ++i)
            slot[i] += c.cells[i];
        // A women row lives on in its category's total alone; a detail row is also written back
        // itself.
        if (major)
            details.push_back(std::move(c));
        run.collected = true;
        // Ends as the record number of the last row summed; the summary rows take it as their
        // source, which later decides whose school header is used.
        last = r.source;
    }
    // The rows stay empty here although codes may already stand in unplaced; the caller must not
    // write this result back.
    if (!run.collected)
        return run;

    std::vector<Row> out;
    for (std::size_t k = 0; k < summary.size() && k < plan.positions.size(); ++k) {
        Row s;
        s.source = last;
        s.key = summary[k].first;
        s.name = summary[k].second;
        s.texts = {{"zydmname2", s.name}, {"nz", ""}, {"zydmdz", ""}, {"zydmnamedz", ""}};
        s.cells.assign(fields.size(), engine::Decimal());
        // Each position adds up the totals of its categories: categories holding 5 and 7 in a
        // field give 12 there. A category may serve several positions, since its slot is read and
        // not used up.
        for (const std::string& c : plan.positions[k])
            for (std::size_t i = 0; i < s.cells.size(); ++i)
                s.cells[i] += slots[c][i];
        out.push_back(std::move(s));
    }
    for (Row& d : details)
        out.push_back(std::move(d));
    // All-zero rows go; the key row stays while the school keeps any row.
    std::vector<Row> written;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (i == 0 || !allZero(out[i]))
            written.push_back(std::move(out[i]));
    for (Row& k : kept)
        written.push_back(std::move(k));
    // A lone key row without figures means nothing else was left to keep, so the school ends up
    // with no rows.
    if (written.size() == 1 && allZero(written[0]))
        written.clear();
    // Rows with equal codes keep the order they were added in: summary rows, then details, then
    // the unplaced ones.
    std::stable_sort(written.begin(), written.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
    run.rows = std::move(written);
    return run;
}

CategoryRun generateCategories(const FormParticulars& p, std::string_view school)
{
    // Comes first because it throws on a missing or short catalogue, before the data table is
    // opened.
    const auto summary = summaryRows(p);
    const model::TableLayout& layout = p.layout();
    std::optional<engine::Table> t = openExisting(layout);
    if (!t || school.empty()) {
        CategoryRun none;
        none.tableFound = false;
        return none;
    }
    CategoryRun run = categorySubtotals(schoolRows(*t, layout, school), p, summary);
    if (!run.collected)
        return run;
    // Every row carries the school header of the last row summed.
    if (!run.rows.empty()) {
        // The key row's source is the last row summed; the front row's source is the starting
        // value in case no row bears the key code. The header must be read before the rows are
        // replaced, as source numbers refer to the table as it stood.
        std::size_t from = run.rows.front().source;
        for (const Row& r : run.rows)
            if (r.key == summary.front().first)
                from = r.source;
        engine::Record h = t->record(from);
        for (Row& r : run.rows)
            for (const std::string& f : model::schoolHeaderNames())
                r.texts.emplace_back(f, h.trimmed(f));
    }
    replaceSchoolRows(*t, layout, school, run.rows);
    t->save();
    return run;
}

std::string categoryNotice(const FormParticulars& p, const CategoryRun& run, CategoryCommand command)
{
    if (!run.tableFound)
        return {};
    // Takes precedence over the unplaced codes: when nothing was summed, the table was left alone
    // and there are no kept rows to report.
    if (!run.collected)
        return command == CategoryCommand::Merge ? "此学校无分专业数据，不需要合并。"
                                                 : "此学校无分专业数据，无法生成小计。";
    if (run.unplaced.empty())
        return {};
    std::string list;
    // At most ten codes are listed, while the count in the text is the full one: 12 unplaced rows
    // show ten codes, 等 and the number 12.
    const std::size_t shown = std::min<std::size_t>(run.unplaced.size(), 10);
    for (std::size_t i = 0; i < shown; ++i)
        list += (i ? "、" : "") + run.unplaced[i];
    if (shown < run.unplaced.size())
        list += "等";
    return p.layout().form + "中有" + std::to_string(run.unplaced.size()) +
           "行的专业代码不能归入小计，已原样保留，请检查：" + list + "。";
}

void resortSchool(const FormParticulars& p, std::string_view school)
{
    std::optional<engine::Table> t = openExisting(p.layout());
    if (!t || school.empty())
        return;
    resortSchool(p, *t, school);
    t->save();
}

void resortSchool(const FormParticulars& p, engine::Table& table, std::string_view school)
{
    if (school.empty())
        return;
    const model::TableLayout& layout = p.layout();
    // A figure that is no number moves with its row as stored.
    std::vector<Row> rows = schoolRows(table, layout, school, Unread::Kept);
    // Stable, so rows sharing a code stay in their table order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
    replaceSchoolRows(table, layout, school, rows);
}

bool afterSave(const FormParticulars& p, engine::Table& table, std::string_view school)
{
    // True when the table needs no mapping; the chain then stops before mapMajorCodes. A failed
    // mapping is remembered and returned, but does not hold back the re-sort.
    const bool mapped = !p.isPerMajor() || !p.perMajor.mapsCodes || mapMajorCodes(p, table);
    resortSchool(p, table, school);
    return mapped;
}

bool mapMajorCodes(const FormParticulars& p)
{
    // Tested before the data table is opened, so a missing catalogue is reported even where there
    // is no table to map. A missing table alone counts as success.
    if (!engine::Table::exists(model::tablePath(p.perMajor.majorCatalogue)))
        return false;
    std::optional<engine::Table> t = openExisting(p.layout());
    if (!t)
        return true;
    if (!mapMajorCodes(p, *t))
        return false;
    t->save();
    return true;
}

namespace {

// GBK stores these characters as the same single bytes, so places of a code can be counted on the
// stored bytes without converting them.
bool ascii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string_view trimmedView(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

std::string_view rightTrimmedView(std::string_view s)
{
    // blanks eight at a time: names stand far inside their fields
    std::size_t n = s.size();
    // memcpy reads the eight bytes at any alignment, and as they must all be 0x20 the machine's
    // byte order does not matter. A 3-byte name in a 20-byte field goes from 20 to 12 to 4, and
    // the byte loop takes the last step to 3.
    std::uint64_t w;
    while (n >= 8 && (std::memcpy(&w, s.data() + n - 8, 8), w == 0x2020202020202020ull))
        n -= 8;
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return s.substr(0, n);
}

}  // namespace

bool mapMajorCodes(const FormParticulars& p, engine::Table& table)
{
    std::optional<engine::Table> cat = openCatalogue(p.perMajor.majorCatalogue);
    if (!cat)
        return false;
    // The first record of each code counts.
    const auto width = static_cast<std::size_t>(p.perMajor.majorWidth);
    std::unordered_map<std::string, std::pair<std::string, std::string>> mapped;
    {
        const int zydm = cat->field("zydm");
        const int dz = cat->field("zydmdz");
        const int namedz = cat->field("zydmnamedz");
        for (std::size_t i = 0; i < cat->size(); ++i) {
            engine::Record r = cat->record(i);
            // try_emplace leaves an existing entry alone, which makes the first undeleted record
            // win when cut codes coincide.
            if (!r.deleted())
                mapped.try_emplace(r.trimmed(zydm).substr(0, width), r.trimmed(dz), engine::trimRight(r.text(namedz)));
        }
    }
    engine::Table* const t = &table;
    const int zydm = t->field("zydm");
    const int name1 = t->field("zydmname1");
    const int dz = t->field("zydmdz");
    const int namedz = t->field("zydmnamedz");
    // A row whose code is ASCII is compared as stored bytes first: bytes equal
    // to the mapping's need no change; the others are compared and written as
    // texts. A row changes only where its mapping does.
    const auto& f = t->structure();
    const auto bytes = [&](const char* rec, int field) {
        return std::string_view(rec + t->fieldOffset(field), static_cast<std::size_t>(f[static_cast<std::size_t>(field)].width));
    };
    struct Stored {
        std::string dz, gbk, name;  // the mapped code, its name as stored and as text ("" when blank)
    };
    // Each mapped part with its mapping as stored; none where the mapped code is not ASCII.
    std::unordered_map<std::string, std::optional<Stored>, engine::TextHash, std::equal_to<>> stored;
    for (const auto& [part, m] : mapped) {
        std::optional<Stored>& to = stored[part];
        if (ascii(m.first)) {
            const bool blank = engine::trim(m.second).empty();
            to = Stored{m.first, blank ? std::string() : engine::toGbk(m.second), blank ? std::string() : m.second};
        }
    }
    const bool texts = f[static_cast<std::size_t>(dz)].type == engine::FieldType::Char &&
                       f[static_cast<std::size_t>(namedz)].type == engine::FieldType::Char;
    std::string mappedDz;
    for (std::size_t i = 0; i < t->size(); ++i) {
        const char* rec = t->rawRecord(i);
        const std::string_view rawCode = bytes(rec, zydm), rawDz = bytes(rec, dz), rawName1 = bytes(rec, name1),
                               rawNamedz = bytes(rec, namedz);
        if (ascii(rawCode)) {
            const std::string_view code = trimmedView(rawCode);
            const std::string_view part = code.size() > 3 ? code.substr(3, width) : std::string_view();
            // Starts from the category alone, and the mapped part is added if there is one. With a
            // majorWidth of 6 and 080901 mapped to 080900, code 421080901 becomes 421080900;
            // unmapped it becomes 421.
            mappedDz.assign(code.substr(0, std::min<std::size_t>(3, code.size())));
            const Stored* m = nullptr;
            bool known = true;
            if (!part.empty())
                if (auto it = stored.find(part); it != stored.end()) {
                    known = it->second.has_value();
                    m = known ? &*it->second : nullptr;
                }
            if (known) {
                if (m)
                    mappedDz += m->dz;
                // Without a mapping, or with a blank mapped name, the name comes from the row's
                // zydmname1. newName then looks straight into this record's bytes, so it holds
                // only while the record stays in place.
                const bool own = !m || m->gbk.empty();  // the row's own name
                const std::string_view newName = own ? rightTrimmedView(rawName1) : std::string_view(m->gbk);
                engine::Record r = t->record(i);
                // Stored bytes that come back from a conversion unchanged are
                // the same texts only where they are the same bytes.
                if (trimmedView(rawDz) != mappedDz) {
                    if (texts && ascii(rawDz))
                        r.setBytes(dz, mappedDz);
                    else if (r.trimmed(dz) != mappedDz)
                        r.setText(dz, mappedDz);
                }
                if (rightTrimmedView(rawNamedz) != newName) {
                    // Bytes are written directly only if both target fields are Char and the bytes
                    // involved survive conversion; otherwise the decision falls to a comparison of
                    // texts, so a row whose text already agrees is not rewritten.
                    if (texts && engine::gbkRoundTrips(rawNamedz) && (!own || engine::gbkRoundTrips(newName))) {
                        r.setBytes(namedz, newName);
                    } else {
                        const std::string name = own ? engine::trimRight(r.text(name1)) : m->name;
                        if (engine::trimRight(r.text(namedz)) != name)
                            r.setText(namedz, name);
                    }
                }
                continue;
            }
        }
        // Reached by rows whose code is not ASCII or whose mapped code is not. It follows the same
        // rule as above on converted texts, so a change to the mapping has to be made in both
        // branches.
        engine::Record r = t->record(i);
        const std::string code = r.trimmed(zydm);
        const std::string cat3 = category(code);
        const std::string part = code.size() > 3 ? code.substr(3, width) : std::string();
        std::string newDz = cat3;
        std::string newName;
        if (!part.empty())
            if (auto it = mapped.find(part); it != mapped.end()) {
                newDz = cat3 + it->second.first;
                newName = it->second.second;
            }
        if (engine::trim(newName).empty())
            newName = engine::trimRight(r.text(name1));
        if (r.trimmed(dz) != newDz)
            r.setText(dz, newDz);
        if (engine::trimRight(r.text(namedz)) != newName)
            r.setText(namedz, newName);
    }
    return true;
}

}  // namespace qv::forms
