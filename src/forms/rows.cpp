/*
 * Reads one school's records of a base table into memory as rows, rewrites them and puts them
 * back, and also backs an editing grid with a buffered view of the same records. A command runs
 * schoolRows, then subtotal or merge, then replaceSchoolRows, and stores the result with a single
 * save at the end. Row::source ties a row in memory to the stored record that its other fields are
 * copied from, so records must not move before the new ones are appended. EntryBuffer holds record
 * indexes instead of rows, and gathers them again after it appends or commits. An empty school
 * code matches no record.
 */
#include "forms/rows.h"

#include "engine/text.h"
#include "model/layout.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace qv::forms {

namespace fs = std::filesystem;

namespace {

// Linear and exact: the key must already be trimmed the way the list entries are.
bool contains(const std::vector<std::string>& list, const std::string& key)
{
    return std::find(list.begin(), list.end(), key) != list.end();
}

// Compares the stored bytes in place where it can, and falls back to the record's trimmed text for
// other field types or non-ASCII codes. An empty school is refused first; otherwise it would claim
// the records whose code is blank.
bool ofSchool(const engine::Record& r, int xxdm, std::string_view school)
{
    if (school.empty() || r.deleted())
        return false;
    // The code as stored, where it is ASCII: blanks around it aside.
    const engine::Table& t = r.table();
    // A view of the record's own bytes, not a copy, bounded by the field width because stored
    // fields have no terminator.
    std::string_view code(t.rawRecord(r.index()) + t.fieldOffset(xxdm),
                          static_cast<std::size_t>(t.structure()[static_cast<std::size_t>(xxdm)].width));
    // The cast matters: where char is signed, a byte of 0x80 or more is negative and would pass
    // the test as ASCII.
    if (t.structure()[static_cast<std::size_t>(xxdm)].type == engine::FieldType::Char &&
        std::all_of(code.begin(), code.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // An all-blank code shrinks to nothing, and the empty() tests stop both loops before
        // front() or back() reads an empty view.
        while (!code.empty() && code.front() == ' ')
            code.remove_prefix(1);
        while (!code.empty() && code.back() == ' ')
            code.remove_suffix(1);
        return engine::eqExact(code, school);
    }
    return engine::eqExact(r.trimmed(xxdm), school);
}

// The records of a school among the first `count` (deleted ones skipped), in table order.
std::vector<std::size_t> recordsOf(engine::Table& table, int xxdm, std::string_view school, std::size_t count)
{
    std::vector<std::size_t> out;
    if (school.empty())
        return out;
    // The offset is the same in each record, so it is looked up once; only the prefetch below uses
    // it.
    const int at = table.fieldOffset(xxdm);
    // The bound is the caller's `count`, not the table size, so replaceSchoolRows can find the old
    // rows after new ones with the same code were appended.
    for (std::size_t i = 0; i < count; ++i) {
        // The test keeps the pointer inside the scanned records: with count 10, only records 8 and
        // 9 are fetched early. It is a speed hint and does not change the result.
        if (i + 8 < count)
            __builtin_prefetch(table.rawRecord(i + 8) + at);  // the code of a record some records ahead
        if (ofSchool(table.record(i), xxdm, school))
            out.push_back(i);
    }
    return out;
}

// Every stored byte of the text field a blank: its text trimmed is empty.
bool blankText(const engine::Record& r, int field)
{
    const engine::Table& t = r.table();
    if (t.structure()[static_cast<std::size_t>(field)].type != engine::FieldType::Char)
        return r.trimmed(field).empty();
    // Only the blank character counts here, so a field holding a tab or a zero byte is not blank.
    const char* p = t.rawRecord(r.index()) + t.fieldOffset(field);
    return std::all_of(p, p + t.structure()[static_cast<std::size_t>(field)].width, [](char c) { return c == ' '; });
}

// The row-name field of a layout: the first row column that is not the key.
std::string nameField(const model::TableLayout& layout)
{
    // A layout whose row columns are all the key gives "", which RowFields turns into -1.
    for (const model::Column& c : layout.rowColumns)
        if (c.field != rowKey(layout))
            return c.field;
    return {};
}

void stableSortOnKey(std::vector<Row>& rows)
{
    // Keys compare as text, so "10" sorts before "9" while "09" sorts before "10". Stability keeps
    // rows of equal key in their former order, which merge relies on to take its other fields from
    // the first of them.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
}

std::size_t cellIndex(const std::vector<std::string>& cellFields, const std::string& f)
{
    // The position found is used as an index into Row::cells, so the list must be the one the
    // row's cells were read with.
    auto it = std::find(cellFields.begin(), cellFields.end(), f);
    if (it == cellFields.end())
        throw engine::TableError("小计规则中的字段 " + f + " 不在表的数值列中");
    return static_cast<std::size_t>(it - cellFields.begin());
}

// Marks an entry of EntryBuffer::rows_ that has no record yet. It must be tested for before an
// entry is used as a record index.
constexpr std::size_t kPadding = static_cast<std::size_t>(-1);

}  // namespace

std::optional<engine::Table> openExisting(const model::TableLayout& layout)
{
    const fs::path path = model::tablePath(layout.name);
    // Only a missing file gives nullopt, so callers can treat it as nothing to do; a file that is
    // there goes on to open().
    if (!engine::Table::exists(path))
        return std::nullopt;
    return engine::Table::open(path, engine::OpenMode::Exclusive);
}

void setInRowSums(Row& row, const std::vector<InRowSum>& sums, const std::vector<std::string>& cellFields)
{
    // Returns a reference, so the same lookup serves for reading the terms and for writing the
    // target.
    auto cell = [&](const std::string& f) -> engine::Decimal& { return row.cells[cellIndex(cellFields, f)]; };
    // Sums run in list order, and a later one sees the targets set before it: with a=2 and b=3,
    // c=a+b gives 5, and then d=c+a gives 7. The total is complete before it is stored, so a
    // target may be one of its own terms.
    for (const InRowSum& s : sums) {
        engine::Decimal total;
        for (const std::string& t : s.terms)
            total += cell(t);
        cell(s.target) = total;
    }
}

bool isNumericField(const model::TableLayout& layout, std::string_view field)
{
    // A field the layout does not list counts as not numeric, which makes cellFields leave it out.
    for (const engine::Field& f : layout.fields)
        if (f.name == field)
            return f.type == engine::FieldType::Numeric || f.type == engine::FieldType::Float ||
                   f.type == engine::FieldType::Integer;
    return false;
}

// The order of this list defines the index of each entry in Row::cells; reading, summing and
// writing back all depend on it.
std::vector<std::string> cellFields(const model::TableLayout& layout)
{
    std::vector<std::string> out;
    for (const model::Column& c : layout.values)
        if (isNumericField(layout, c.field))
            out.push_back(c.field);
    return out;
}

SchoolHeader handedOverSchool()
{
    engine::Table t = model::openTable("xxflag1");
    // Checked first because the header is taken from record 0.
    if (t.size() == 0)
        throw engine::TableError("控制表 xxflag1 没有记录");
    engine::Record r = t.record(0);
    SchoolHeader h;
    const auto& names = model::schoolHeaderNames();
    // Position i of the header pairs with name i, the same pairing EntryBuffer::stamp uses to
    // write the values back.
    for (std::size_t i = 0; i < h.size(); ++i)
        h[i] = r.trimmed(names[i]);
    return h;
}

namespace {

// The fields a school's rows are read from and written to.
struct RowFields {
    int xxdm, key, name;  // name -1: the table has no row-name field
    std::vector<int> cells;

    // Resolves names to field numbers once, so the record loops work with integers. `cells` is
    // filled in cellFields order, which makes cells[c] the table field of Row::cells[c].
    RowFields(const engine::Table& table, const model::TableLayout& layout)
        : xxdm(table.field("xxdm")), key(table.field(rowKey(layout)))
    {
        const std::string nf = nameField(layout);
        name = nf.empty() ? -1 : table.field(nf);
        for (const std::string& f : cellFields(layout))
            cells.push_back(table.field(f));
    }
};

}  // namespace

std::vector<Row> schoolRows(engine::Table& table, const model::TableLayout& layout, std::string_view school,
                            Unread unread)
{
    // The numbers are looked up in this very table, so they hold for each record read below.
    const RowFields fields(table, layout);
    const int xxdm = fields.xxdm, key = fields.key, name = fields.name;
    const std::vector<int>& cells = fields.cells;
    std::vector<Row> out;
    for (const std::size_t i : recordsOf(table, xxdm, school, table.size())) {
        engine::Record r = table.record(i);
        Row row;
        // Remembers the record so that replaceSchoolRows can copy the fields a Row does not carry.
        row.source = i;
        row.key = r.trimmed(key);
        // Trimmed on the right only, so leading blanks in a name survive a rewrite.
        row.name = name < 0 ? std::string() : engine::trimRight(r.text(name));
        for (int f : cells) {
            // In this mode an unreadable cell ends the whole read with an exception, before the
            // caller has changed anything.
            if (unread == Unread::Refused) {
                row.cells.push_back(r.num(f));
                continue;
            }
            const std::optional<engine::Decimal> v = r.tryNum(f);
            // The index is noted before the cell is added, so it is the cell's own position: an
            // unreadable third cell puts 2 in `kept` and a zero in `cells`.
            if (!v)
                row.kept.push_back(row.cells.size());
            row.cells.push_back(v.value_or(engine::Decimal()));
        }
        out.push_back(std::move(row));
    }
    return out;
}

namespace {

// A sum row's cells outside its summed ones: the kept ones from the school's
// former row of its number, the rest zero.
void restrictCells(Row& total, const SumRow& s, const std::vector<Row>& rows,
                   const std::vector<std::string>& cellFields)
{
    // An empty list means no restriction: the total keeps the sum of each cell.
    if (s.summed.empty())
        return;
    const Row* former = nullptr;
    // Looks in the rows as they were read, and the first one with the sum row's number wins.
    for (const Row& r : rows)
        if (r.key == s.key) {
            former = &r;
            break;
        }
    // Starts from zeros so that a cell in neither list ends as zero. With totals {5,6,7}, the
    // first cell summed, the second kept and a former row {1,2,3}, the result is {5,2,0}.
    std::vector<engine::Decimal> cells(total.cells.size());
    for (const std::string& f : s.summed) {
        const std::size_t c = cellIndex(cellFields, f);
        cells[c] = total.cells[c];
    }
    // Runs after the summed cells, so a field named in both lists takes the former row's value, or
    // zero when there is no former row.
    for (const std::string& f : s.kept) {
        const std::size_t c = cellIndex(cellFields, f);
        cells[c] = former ? former->cells[c] : engine::Decimal();
    }
    total.cells = std::move(cells);
}

// True when the rules build or keep any of these rows.
bool keepsAny(const SubtotalRules& rules, const std::vector<Row>& rows)
{
    // One matching row is enough. generateSubtotals asks this before it touches the table, since a
    // rewrite with nothing built or kept would remove the school's rows.
    return std::any_of(rows.begin(), rows.end(), [&](const Row& r) {
        return rules.carriesEveryRow || contains(rules.carried, r.key) || r.key == rules.added.from ||
               std::any_of(rules.sums.begin(), rules.sums.end(),
                           [&](const SumRow& s) { return contains(s.details, r.key); });
    });
}

}  // namespace

// Works in passes: sum rows, then their details, then carried rows, then added rows, then in-row
// sums, and the sort last. `out` and `summed` grow in step, so entry i of one describes entry i of
// the other.
std::vector<Row> subtotal(const std::vector<Row>& rows, const SubtotalRules& rules,
                          const std::vector<std::string>& cellFields)
{
    std::vector<Row> out;
    std::vector<bool> summed;  // in-row sums apply to this gathered row
    // Marks the input rows already put out, so a row that qualifies in several passes appears
    // once.
    std::vector<bool> taken(rows.size(), false);
    auto gather = [&](std::size_t i, bool sums) {
        taken[i] = true;
        out.push_back(rows[i]);
        summed.push_back(sums);
    };

    for (const SumRow& s : rules.sums) {
        std::optional<Row> total;
        // Reads only the input rows, so a detail that is itself a sum row contributes its stored
        // value, not the one rebuilt in this run.
        for (const Row& r : rows) {
            if (!contains(s.details, r.key))
                continue;
            if (!total) {
                // The first detail is copied whole, so the sum row's source record, and with it
                // the fields not carried in a Row, come from that detail.
                total = r;
            } else {
                // Details {1,2} and {3,4} give {4,6}.
                for (std::size_t c = 0; c < total->cells.size(); ++c)
                    total->cells[c] += r.cells[c];
            }
        }
        if (total) {
            restrictCells(*total, s, rows, cellFields);
            total->key = s.key;
            total->name = s.name;
            out.push_back(*total);
            summed.push_back(true);
        } else if (s.keepsKeyed) {
            // Nothing to total: the rows keyed under the sum row's number
            // stay, so the school never loses its key row.
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (!taken[i] && rows[i].key == s.key)
                    gather(i, false);
        }
    }
    // A detail of two sum rows adds to both totals above but is gathered once here, thanks to
    // `taken`.
    for (const SumRow& s : rules.sums)
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (!taken[i] && contains(s.details, rows[i].key))
                gather(i, true);
    // Input rows still untaken after this pass are dropped, which is how a former sum row gives
    // way to the rebuilt one when the rules do not carry it.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!taken[i] && (rules.carriesEveryRow || contains(rules.carried, rows[i].key)))
            gather(i, true);

    // The rows added where the school lacks them, copies of its row `from`.
    const AddedRows& added = rules.added;
    const auto from = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.key == added.from; });
    // The empty test keeps rules without a `from` from using a row with a blank key as the
    // template.
    if (!added.from.empty() && from != rows.end()) {
        for (const auto& [key, name] : added.rows) {
            // Looks at the output so far, including rows added by this loop, so a key listed twice
            // is added once.
            if (std::any_of(out.begin(), out.end(), [&](const Row& r) { return r.key == key; }))
                continue;
            Row r = *from;
            r.key = key;
            r.name = name;
            // Zeroes the figures but keeps their number. The copy also keeps `source`, so the
            // other fields of the new record come from the `from` row.
            r.cells.assign(r.cells.size(), engine::Decimal());
            out.push_back(std::move(r));
            summed.push_back(true);
        }
    }

    // Must come before the sort, because `summed` is matched to `out` by position and is not
    // sorted along with it.
    for (std::size_t i = 0; i < out.size(); ++i)
        if (summed[i])
            setInRowSums(out[i], rules.inRow, cellFields);
    stableSortOnKey(out);
    return out;
}

std::vector<Row> merge(const std::vector<Row>& rows)
{
    std::vector<Row> sorted = rows;
    // Brings equal keys next to each other, so comparing with the last output row is enough to
    // find a duplicate.
    stableSortOnKey(sorted);
    std::vector<Row> out;
    for (const Row& r : sorted) {
        if (!out.empty() && out.back().key == r.key) {
            // Rows 02 {1}, 01 {5} and 02 {3} come out as 01 {5} and 02 {4}.
            for (std::size_t c = 0; c < r.cells.size(); ++c)
                out.back().cells[c] += r.cells[c];
        } else {
            out.push_back(r);
        }
    }
    return out;
}

void replaceSchoolRows(engine::Table& table, const model::TableLayout& layout, std::string_view school,
                       const std::vector<Row>& rows)
{
    const RowFields fields(table, layout);
    const int xxdm = fields.xxdm, key = fields.key, name = fields.name;
    const std::vector<int>& cells = fields.cells;

    // Taken before the first append: records from this index on are the new ones. They carry the
    // same school code and must not be marked deleted below.
    const std::size_t old = table.size();
    for (const Row& r : rows) {
        engine::Record dst = table.appendBlank();
        // The whole source record is copied first and then overwritten field by field; the other
        // way round, the copy would undo the new key, name and cells. The source is still in place
        // because old rows are dropped only after this loop.
        dst.assignByName(table.record(r.source));
        dst.setText(key, r.key);
        if (name >= 0)
            dst.setText(name, r.name);
        // Cells listed in `kept` are skipped, which leaves the bytes just copied from the source
        // instead of the zero that stands for them.
        for (std::size_t c = 0; c < cells.size() && c < r.cells.size(); ++c)
            if (std::find(r.kept.begin(), r.kept.end(), c) == r.kept.end())
                dst.setNum(cells[c], r.cells[c]);
        // Names the table does not have are skipped, so the other texts are still written.
        for (const auto& [f, v] : r.texts) {
            const int i = table.fieldIndex(f);
            if (i < 0)
                continue;
            if (table.structure()[static_cast<std::size_t>(i)].type == engine::FieldType::Memo)
                dst.setMemo(i, v);
            else
                dst.setText(i, v);
        }
    }
    for (const std::size_t i : recordsOf(table, xxdm, school, old))
        table.setDeleted(i, true);
    // Packing shifts the records, so indexes taken earlier, Row::source among them, no longer hold
    // after this call.
    table.pack();
}

std::string generateSubtotals(const FormParticulars& p, std::string_view school)
{
    const model::TableLayout& layout = p.layout();
    std::optional<engine::Table> t = openExisting(layout);
    // A missing file and an empty school both return "", the same as a finished run.
    if (!t || school.empty())
        return {};
    // Reads in the refusing mode, so a cell that is not a number stops the command before any row
    // is rewritten.
    const std::vector<Row> old = schoolRows(*t, layout, school);
    // A copy, because the names filled in below must not change the form's own rules.
    SubtotalRules rules = p.subtotals;
    // Nothing to total or keep: the rows stay rather than the school losing them all.
    if (!keepsAny(rules, old))
        return "此学校" + layout.form + "没有可以汇总的数据行，数据没有改动，未生成小计。";
    // Added rows without a name of their own are named as the catalogue names them.
    if (std::any_of(rules.added.rows.begin(), rules.added.rows.end(), [](const auto& r) { return r.second.empty(); })) {
        // The catalogue is opened only when some added row lacks a name. A name given by the rules
        // stays, since only empty ones are filled.
        const auto catalogue = catalogueRows(layout);
        for (auto& [key, name] : rules.added.rows)
            for (const auto& [k, n] : catalogue)
                if (name.empty() && k == key)
                    name = n;
    }
    replaceSchoolRows(*t, layout, school, subtotal(old, rules, cellFields(layout)));
    // The only write to disk; an exception in the steps above leaves the stored table as it was.
    t->save();
    return {};
}

std::size_t mergeBranches(const FormParticulars& p, std::string_view school)
{
    const model::TableLayout& layout = p.layout();
    std::optional<engine::Table> t = openExisting(layout);
    if (!t || school.empty())
        return 0;
    const std::vector<Row> rows = schoolRows(*t, layout, school);
    // A one-row memo table keeps its first stored row with its own cells, unsummed; other tables
    // fold by key. The empty test guards front(), which needs at least one row.
    std::vector<Row> merged = p.memo.oneRow && !rows.empty() ? std::vector<Row>{rows.front()} : merge(rows);
    // Each merged row keeps the memos of the rows it folds, in stored order.
    if (const std::string& memo = p.memo.field; !memo.empty())
        for (Row& m : merged) {
            std::vector<std::string> texts;
            // Memos are read through the source indexes, so this has to happen before
            // replaceSchoolRows packs the table. Walking `rows` instead of the sorted result gives
            // the stored order.
            for (const Row& r : rows)
                if (p.memo.oneRow || r.key == m.key)
                    texts.push_back(t->record(r.source).memo(memo));
            // Handed on through Row::texts, which replaceSchoolRows writes over the memo copied
            // from the source.
            m.texts.emplace_back(memo, joinMemos(texts));
        }
    replaceSchoolRows(*t, layout, school, merged);
    t->save();
    // The number of rows before merging; 0 also stands for a missing table or an empty school.
    return rows.size();
}

std::string joinMemos(const std::vector<std::string>& texts)
{
    std::string out;
    std::vector<std::string> taken;
    for (const std::string& text : texts) {
        // Without trailing blanks and line ends; an empty text or one already taken adds nothing.
        const std::string s = text.substr(0, text.find_last_not_of(" \t\r\n") + 1);
        // For an all-blank text the search above gives npos, and npos + 1 wraps to 0, so `s` is
        // empty and is skipped here. Repeats are judged after the trailing trim: "A" and "A\r\n"
        // count as one, " A" as another.
        if (s.find_first_not_of(" \t\r\n") == std::string::npos ||
            std::find(taken.begin(), taken.end(), s) != taken.end())
            continue;
        // The separator goes only between texts: "A", "", "B", "A" joins to "A\r\nB".
        if (!out.empty())
            out += "\r\n";
        out += s;
        taken.push_back(s);
    }
    return out;
}

void purgeBlankKeys(const model::TableLayout& layout)
{
    std::optional<engine::Table> t = openExisting(layout);
    if (!t)
        return;
    purgeBlankKeys(*t, layout);
    t->save();
}

void purgeBlankKeys(engine::Table& table, const model::TableLayout& layout)
{
    const int key = table.field(rowKey(layout));
    // Looks at the records of all schools, with the same blank test for each; those already marked
    // deleted are not matched again.
    table.remove([key](const engine::Record& r) { return !r.deleted() && blankText(r, key); });
    table.pack();
}

std::vector<std::pair<std::string, std::string>> catalogueRows(const model::TableLayout& layout)
{
    engine::Table cat = model::openTable(layout.catalogue);
    const int tabcode = cat.field("tabcode");
    const int bh = cat.field("bh");
    const int name = cat.field("bhname");
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t i = 0; i < cat.size(); ++i) {
        engine::Record r = cat.record(i);
        // Only records with the layout's tabcode belong to this table. Names lose trailing blanks
        // only, as in schoolRows.
        if (!r.deleted() && r.trimmed(tabcode) == layout.tabcode)
            out.emplace_back(r.trimmed(bh), engine::trimRight(r.text(name)));
    }
    return out;
}

// ---- the entry buffer ----

EntryBuffer::EntryBuffer(const FormParticulars& p, SchoolHeader school)
    : p_(p), layout_(p.layout()), school_(std::move(school))
{
    // The coded rows name their codes from the catalogue; without it the codes stand unnamed.
    if (p_.kind == GridKind::FixedRows ||
        (p_.isCoded() && engine::Table::exists(model::tablePath(layout_.catalogue))))
        catalogue_ = catalogueRows(layout_);
    table_.emplace(model::openTable(layout_.name));
    // Switched on before any row is made, so the rows created below stay unsaved until a save step
    // and can still be reverted.
    table_->setBuffering(true);
    collect();
    // Without a school there is nothing to show, and no record may be created under an empty code.
    if (school_[0].empty())
        return;
    if (rows_.empty() && p_.isMemo()) {
        engine::Record r = table_->appendBlank();
        stamp(r);
        r.setText(rowKey(layout_), "01");
        r.setText("bhname", kMemoRowName);
        // The list was gathered before the append. The new record is found now because stamp() has
        // written the school's code into it.
        collect();
    } else if (rows_.empty() && !p_.freeRows()) {
        catalogueEmpty_ = catalogue_.empty();
        const int key = table_->field(layout_.keyField);
        const int name = table_->field("bhname");
        // Positions count from 1, and names are looked up by row number, not by list position; a
        // number the catalogue lacks gets an empty name.
        for (std::size_t i = 1; i <= catalogue_.size(); ++i) {
            engine::Record r = table_->appendBlank();
            stamp(r);
            const std::string bh = rowNumber(static_cast<int>(i));
            r.setText(key, bh);
            r.setText(name, catalogueName(static_cast<int>(i)));
        }
        collect();
    } else {
        for (std::size_t i : rows_) {
            // Padding has no record to stamp; materialise() stamps it when it gets one.
            if (i == kPadding)
                continue;
            engine::Record r = table_->record(i);
            stamp(r);
        }
    }
}

void EntryBuffer::stamp(engine::Record& r)
{
    const auto& names = model::schoolHeaderNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int f = table_->field(names[i]);
        // Writes only what differs, so a record whose header is already right is not touched.
        if (r.trimmed(f) != school_[i])
            r.setText(f, school_[i]);
    }
}

std::optional<std::size_t> EntryBuffer::recordAt(int position) const
{
    // at() throws for a position outside the list, and a negative one becomes a huge index and
    // throws as well.
    const std::size_t i = rows_.at(static_cast<std::size_t>(position));
    return i == kPadding ? std::nullopt : std::optional<std::size_t>(i);
}

std::size_t EntryBuffer::materialise(int position)
{
    // A reference into rows_, so the new record's index replaces the padding mark and a second
    // call returns the same record.
    std::size_t& slot = rows_.at(static_cast<std::size_t>(position));
    if (slot == kPadding) {
        engine::Record r = table().appendBlank();
        stamp(r);
        slot = r.index();
    }
    return slot;
}

EntryBuffer::~EntryBuffer() = default;

engine::Table& EntryBuffer::table()
{
    // Once saveAndLeave() or leave() has closed the table, a late call gets an exception instead
    // of an empty optional.
    if (!table_)
        throw engine::TableError("表 " + layout_.name + " 已关闭");
    return *table_;
}

void EntryBuffer::collect()
{
    rows_ = recordsOf(*table_, table_->field("xxdm"), school_[0], table_->size());
    const auto pad = static_cast<std::size_t>(p_.padRows());
    // Only ever lengthens: 3 rows with a pad of 5 get two padding entries, while 7 rows stay 7.
    if (p_.freeRows() && !school_[0].empty() && rows_.size() < pad)
        rows_.resize(pad, kPadding);
}

std::string EntryBuffer::catalogueName(int position) const
{
    const std::string bh = rowNumber(position);
    for (const auto& [k, name] : catalogue_)
        if (k == bh)
            return name;
    return {};
}

void EntryBuffer::save()
{
    engine::Table& t = table();
    const int key = t.field(rowKey(layout_));
    // Padding is tested first because it is not a usable record index. Only this school's rows are
    // considered here, unlike in purgeBlankKeys.
    for (std::size_t i : rows_)
        if (i != kPadding && engine::trim(t.record(i).text(key)).empty())
            t.setDeleted(i, true);
    // If this throws, collect() does not run, and rows_ still matches the records in the buffer.
    t.commit();
    collect();
}

void EntryBuffer::saveAndLeave(const std::function<void(engine::Table&)>& rewrite)
{
    engine::Table& t = table();
    const std::size_t len = static_cast<std::size_t>(t.recordLength());
    // The edits the grid holds, for a write that fails: the rest is stored.
    std::vector<std::pair<std::size_t, std::string>> edits;
    // Copies the bytes, since the table object is discarded on failure. It comes before the
    // deletion marks below, so the restored rows are as the user left them.
    for (std::size_t i : t.pendingRecords())
        edits.emplace_back(i, std::string(t.rawRecord(i), len));
    // Taken before the rewrite can append or remove records; it includes rows the grid added but
    // never stored.
    const std::size_t count = t.size();
    const int key = t.field(rowKey(layout_));
    for (std::size_t i : rows_)
        if (i != kPadding && engine::trim(t.record(i).text(key)).empty())
            t.setDeleted(i, true);
    try {
        t.setBuffering(false);
        // The rewrite sees the records where the grid has them: a record a
        // refusal names is the grid's.
        rewrite(t);
        // Comes after the rewrite because packing moves records, and the rewrite counts on the
        // grid's positions.
        purgeBlankKeys(t, layout_);
        t.save();
    } catch (...) {
        // Nothing stored: the stored table again, the grid's edits held apart on it.
        table_.reset();
        // From here on `t` no longer refers to a live table; the recovery uses only `edits`,
        // `count` and `len`.
        table_.emplace(model::openTable(layout_.name));
        engine::Table& back = *table_;
        back.setBuffering(true);
        // Unsaved new rows are not in the stored file. If the grid had 12 records and the file has
        // 10, two are appended so that each saved index exists again.
        if (count > back.size())
            back.appendRecords(count - back.size());
        for (const auto& [i, bytes] : edits)
            std::memcpy(back.recordBytes(i), bytes.data(), len);
        // rows_ was not changed, so its indexes fit the restored table and the grid can carry on.
        throw;
    }
    table_.reset();
    rows_.clear();
}

void EntryBuffer::leave()
{
    if (table_) {
        // Reverting comes before buffering is switched off, so the pending edits are discarded
        // first.
        table_->revert();
        table_->setBuffering(false);
        table_.reset();
    }
    rows_.clear();
    // The table has to be closed by now, because this call opens the same file for exclusive use.
    purgeBlankKeys(layout_);
}

}  // namespace qv::forms
