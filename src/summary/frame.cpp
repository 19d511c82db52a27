/*
 * Turns a Builder, a declared set of sources, tests, accumulator rows and write maps, into a
 * filled summary table. The entry point checks the declaration against the table layout, loads the
 * inputs, computes the figures, writes the rows and logs the findings. Computing runs in two
 * stages: an optional pass over an institution list and a classification of source records both
 * add into accumulator rows, and the write maps then sum those into output rows. Records are read
 * through Input, whose decoded columns and code parts are made on first use from const methods and
 * shared by the Rec objects over it. Lists and classifications may be kept with their first input
 * and reused by builders that name the same one, so such builders must agree in their tests.
 */
#include "summary/frame.h"

#include "engine/numcell.h"
#include "engine/paths.h"
#include "engine/text.h"
#include "model/afresh.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "model/progs.h"
#include "model/readcache.h"
#include "model/tablelist.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>

namespace qv::summary {

namespace {

// Looked up by the numeric value of F, so the order here has to follow that enumeration. A name
// moved alone would make another field's bytes answer for it.
constexpr std::array<const char*, kFieldCount> kFieldNames = {"xxdm",  "xxmc", "provcode", "provname", "bxlx",
                                                              "xzlb",  "xxjbz", "bh",     "zydm",     "zydmdz"};

bool ascii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ASCII bytes are the same in GBK and UTF-8, so such texts skip the conversion. Padding is kept;
// callers trim where they need to.
std::string utf8(std::string_view raw)
{
    return ascii(raw) ? std::string(raw) : engine::fromGbk(raw);
}

// Plain loops: far quicker than find_first_not_of on short fields, and
// every record asks.
bool allBlank(std::string_view s)
{
    for (const char c : s)
        if (c != ' ')
            return false;
    // An empty text counts as blank too, so a code of exactly three characters and one padded
    // after the third are both taken as having no major part.
    return true;
}

std::string_view trimmed(std::string_view s)
{
    return engine::trimBlanks(s);
}

// The platform's numeric value of a text: leading blanks skipped, digits up
// to the first other character.
int valueOf(std::string_view s)
{
    // For example "  12a" gives 12, while "" and "ab" give 0. A result of 0 therefore does not
    // tell a zero from a text without digits; Rec::digits is the strict reading.
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    int v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        v = v * 10 + (s[i] - '0');
    return v;
}

// The units a record of provcode `code` counts in: those of every school
// and those of its code.
class UnitsOf {
public:
    explicit UnitsOf(const std::vector<std::string>& units)
    {
        // An empty unit code stands for the whole input. With units {"", "11", "11"}, every_
        // becomes {0} and the list of "11" first becomes {1, 2}.
        for (std::size_t u = 0; u < units.size(); ++u) {
            if (units[u].empty())
                every_.push_back(u);
            else
                byCode_[units[u]].push_back(u);
        }
        // The whole-input units are merged into each code's list, so one lookup gives the full
        // answer: "11" above ends as {0, 1, 2}. Sorting gives equal sets the same sequence, which
        // classify needs to recognise two lists as one.
        for (auto& [code, list] : byCode_) {
            list.insert(list.end(), every_.begin(), every_.end());
            std::sort(list.begin(), list.end());
        }
    }
    const std::vector<std::size_t>& of(std::string_view code) const
    {
        if (byCode_.empty())
            return every_;
        // Codes are compared as they come, with no trimming here, so a unit's code must match the
        // stored field byte for byte. A code without units of its own falls back to every_; if
        // that is empty, classify skips the record.
        const auto it = byCode_.find(code);
        return it == byCode_.end() ? every_ : it->second;
    }

private:
    std::vector<std::size_t> every_;
    std::unordered_map<std::string, std::vector<std::size_t>, engine::TextHash, std::equal_to<>> byCode_;
};

std::vector<std::pair<std::string, std::function<const Builder&()>>>& registry()
{
    // Built on the first call, so registering does not depend on the order in which global objects
    // are initialised. The vector keeps the order of registration, which builderPrograms hands on.
    static std::vector<std::pair<std::string, std::function<const Builder&()>>> r;
    return r;
}

void writeOutput(const Builder& b, const std::vector<RowName>& names, const Figures& f, const Stamp& stamp)
{
    engine::Table out = model::openOutput(model::tablePath(b.table));
    const int provcode = out.field("provcode"), provname = out.field("provname");
    const int bhname = out.field("bhname"), bh = out.field("bh");
    std::vector<int> cells;  // -1: a text cell, left empty
    for (int k = 1; k <= b.cols; ++k) {
        const int c = out.field("x" + std::to_string(k));
        cells.push_back(out.structure()[static_cast<std::size_t>(c)].type == engine::FieldType::Char ? -1 : c);
    }
    // Row i of the names and of the figures describe the same output row, so both must hold b.rows
    // entries. rowNames and computeUnits size them that way.
    for (int i = 0; i < b.rows; ++i) {
        engine::Record r = out.appendBlank();
        r.setText(bhname, names[static_cast<std::size_t>(i)].bhname);
        r.setText(bh, names[static_cast<std::size_t>(i)].bh);
        for (int k = 0; k < b.cols; ++k)
            if (const int c = cells[static_cast<std::size_t>(k)]; c >= 0)
                r.setNum(c, f.rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)]);
        r.setText(provcode, stamp.code);
        r.setText(provname, stamp.name);
    }
    // Saved once, after the last row is filled, so an error while filling rows leaves this
    // function before the save.
    out.save();
}

}  // namespace

std::string headerTitle(std::string_view code)
{
    return std::string(code) + "->数 据 汇 总 报 告";
}

std::string missingLine(const fs::path& path, std::string_view table)
{
    return model::missingFile(path) + "  无法生成综表" + std::string(table);
}

std::string afreshLine(const fs::path& path, std::string_view table)
{
    return path.string() + ".dbf 是启动时新建的空表（原表文件不存在），综表" + std::string(table) + " 按空表生成";
}

// ---- Input and Rec ----

Input::Input(std::string name, std::shared_ptr<engine::Table> table) : name_(std::move(name)), table_(std::move(table))
{
    // A field the table lacks is passed over and keeps its default entry. This lets tables of
    // different shapes share one Input type.
    for (int f = 0; f < kFieldCount; ++f) {
        const int field = table_->fieldIndex(kFieldNames[static_cast<std::size_t>(f)]);
        if (field >= 0)
            fields_[static_cast<std::size_t>(f)] = {
                table_->fieldOffset(field),
                static_cast<std::size_t>(table_->structure()[static_cast<std::size_t>(field)].width)};
    }
    // A placeholder for index 0, so that x1 sits at index 1 and the cell numbers of the builders
    // can be used as they are.
    cells_.push_back(-1);
    // The scan ends at the first number missing: a table with x1, x2 and x4 has two cells here,
    // and x4 reads as zero like a cell beyond the end.
    for (int i = 1;; ++i) {
        const int f = table_->fieldIndex("x" + std::to_string(i));
        if (f < 0)
            break;
        cells_.push_back(f);
    }
    // Sized once and not resized afterwards. Pending and CellColumn hold pointers into these
    // columns, which a later resize would break.
    columns_.resize(cells_.size());
}

// Callers must have checked that i names an existing cell: decode passes over a number out of
// range without making a column, while the index here is not checked.
const Input::Column& Input::column(int i) const
{
    if (!columns_[static_cast<std::size_t>(i)].made)
        decode({i});
    return columns_[static_cast<std::size_t>(i)];
}

// Makes the named columns that do not exist yet, in one pass over the table. A column starts
// compact, as 32-bit units under one common scale, and changes to full decimals at the first cell
// that does not fit. Numbers out of range and repeats are dropped, so callers may pass their cell
// lists unfiltered.
void Input::decode(const std::vector<int>& cells) const
{
    // The columns not made yet, each with the place of its cell in a record.
    struct Pending {
        Column* column;
        int field;
        int offset;
        int width;
        bool quick;  // a numeric cell the quick parse may read
        // True until a readable cell has fixed the column's scale. An unreadable first cell leaves
        // the choice to the next one.
        bool first = true;
    };
    std::vector<Pending> pending;
    for (const int i : cells) {
        if (i <= 0 || i >= static_cast<int>(cells_.size()))
            continue;
        Column& c = columns_[static_cast<std::size_t>(i)];
        // A builder's tests often read the same cell. Listed twice, a column that has left the
        // compact form would get two entries per record and its positions would no longer match
        // the records.
        const bool listed = std::any_of(pending.begin(), pending.end(), [&](const Pending& p) { return p.column == &c; });
        if (c.made || listed)
            continue;
        const int field = cells_[static_cast<std::size_t>(i)];
        const engine::Field& f = table_->structure()[static_cast<std::size_t>(field)];
        const bool quick = f.type == engine::FieldType::Numeric || f.type == engine::FieldType::Float;
        pending.push_back({&c, field, table_->fieldOffset(field), f.width, quick});
    }
    if (pending.empty())
        return;
    const std::size_t n = table_->size();
    for (Pending& p : pending)
        p.column->small.resize(n);
    // One pass over the records for all the columns (and the codes, the
    // first time): each record's bytes are read once.
    const bool describing = !described_;
    if (describing)
        startDescribing();
    for (std::size_t r = 0; r < n; ++r) {
        const char* data = table_->rawRecord(r);
        if (describing)
            describeRecord(r, data);
        for (Pending& p : pending) {
            Column& c = *p.column;
            Decimal v;
            bool bad = false;
            // The quick parse declines by returning false, and the cell then goes through the
            // table's own decoding. An error is declared only if that fails as well.
            if (!p.quick || !engine::parseCellFast(data + p.offset, p.width, v)) [[unlikely]] {
                try {
                    v = table_->record(r).num(p.field);
                } catch (const engine::TableError&) {
                    // not lost: x() decodes the cell again and throws then
                    if (c.bad.empty())
                        c.bad.assign(n, false);
                    c.bad[r] = true;
                    c.anyBad = true;
                    bad = true;
                }
            }
            if (c.compact) [[likely]] {
                if (p.first && !bad) {
                    c.scale = v.scale();
                    p.first = false;
                }
                // An unreadable cell counts as fitting and is stored as zero units; its mark in
                // bad tells it from a real zero. Other cells need the column's scale and units
                // within 32 bits.
                const bool fits = bad || (v.scale() == c.scale && v.scale() >= 0 && v.scale() <= Decimal::kMaxScale &&
                                          v.units() >= std::numeric_limits<std::int32_t>::min() &&
                                          v.units() <= std::numeric_limits<std::int32_t>::max());
                if (fits) [[likely]] {
                    c.small[r] = static_cast<std::int32_t>(v.units());
                    continue;
                }
                // the column keeps its decimals themselves from here
                c.compact = false;
                // The records before r are rebuilt from their units, so that entry k stays record
                // k. With cells 12, 7 and 3.5, the third has another scale: 12 and 7 are moved
                // over, then 3.5 is appended below, as are the cells after it.
                c.values.reserve(n);
                for (std::size_t k = 0; k < r; ++k)
                    c.values.push_back(Decimal::fromUnits(c.small[k], c.scale));
                c.small = {};
            }
            c.values.push_back(v);
        }
    }
    // Marked only after the full pass, so a pass ended by an exception does not leave a
    // half-filled column that looks finished.
    for (Pending& p : pending)
        p.column->made = true;
    described_ = true;
}

// Gives a view into the column, not a copy, so the Input has to outlive it. A cell the table does
// not have gives the default view, which lets institutionList ask for cell 0 when it wants no sum.
Input::CellColumn Input::cellColumn(int i) const
{
    CellColumn v;
    v.in_ = this;
    v.i_ = i;
    if (i <= 0 || i >= static_cast<int>(cells_.size()))
        return v;
    const Column& c = column(i);
    if (c.compact)
        v.small_ = c.small.data();
    else
        v.values_ = c.values.data();
    v.scale_ = c.scale;
    v.bad_ = &c.bad;
    v.anyBad_ = c.anyBad;
    return v;
}

// The cell number is tested before the record number: a cell the table lacks is zero even for a
// record beyond the end, while an existing cell of such a record is an error.
Decimal Input::x(std::size_t rec, int i) const
{
    if (i <= 0 || i >= static_cast<int>(cells_.size()))
        return Decimal();
    if (rec >= table_->size())
        return decodeAgain(rec, i);  // throws: no such record
    return cellColumn(i).value(rec);
}

// Goes past the stored columns to the table itself, to raise the error that decode only marked.
// The cell number is not checked here; x does that first.
Decimal Input::decodeAgain(std::size_t rec, int i) const
{
    return table_->record(rec).num(cells_[static_cast<std::size_t>(i)]);
}

void Input::CodeParts::set(std::size_t rec, std::string_view code)
{
    // For "2120502" the part after the third character is "0502", so it is a major of category
    // "212"; "211" followed by blanks is a summary row of category "211".
    major[rec] = code.size() > 3 && !allBlank(code.substr(3)) ? 1 : 0;
    // The key of the first three characters is kept in 32 bits. Rec::categoryKey returns either
    // this value or the full key, so narrowing must not change the keys of codes this short.
    category[rec] = static_cast<std::uint32_t>(CodeSet::key(code.substr(0, 3)));
}

// Codes and classification codes: the parts the tests read, made for all
// records in one pass (the first over the table, which brings its bytes in).
void Input::startDescribing() const
{
    // Sizes the per-record arrays before describeRecord writes into them by index. It must run
    // once before the pass, whether that pass is the one in decode or the one in describe.
    const std::size_t n = size();
    kinds_.resize(n);
    rowNumbers_.resize(n);
    rowKeys_.resize(n);
    sponsors_.resize(n);
    provinces_.of.resize(n);
    for (const F f : kDescribedCodes) {
        CodeParts& c = codeParts_[static_cast<std::size_t>(f)];
        c.major.resize(n);
        c.category.resize(n);
    }
}

void Input::describeRecord(std::size_t i, const char* data) const
{
    const std::string_view xxdm = rawAt(data, F::xxdm);
    kinds_[i] = xxdm.empty() ? ' ' : xxdm[0];
    const std::string_view bh = rawAt(data, F::bh);
    rowNumbers_[i] = valueOf(bh);
    const std::string_view row = trimmed(bh);
    // Up to seven characters go into the packed key. A longer number gets the marker kLongRow, and
    // Rec::rowIn then compares its text instead.
    rowKeys_[i] = row.size() <= 7 ? CodeSet::key(row) : kLongRow;
    sponsors_[i] = sponsorOf(rawAt(data, F::xxjbz));
    const std::string_view province = rawAt(data, F::provcode);
    // a school's rows follow one another: the last code first
    std::uint32_t at = i == 0 ? 0 : provinces_.of[i - 1];
    if (provinces_.codes.empty() || !engine::sameBytes(provinces_.codes[at], province)) {
        // Province codes are numbered in the order they are first met. Records with codes 11, 11,
        // 12, 11 get the numbers 0, 0, 1, 0, so later code can look a province up once instead of
        // once per record.
        const auto it = std::find_if(provinces_.codes.begin(), provinces_.codes.end(),
                                     [&](std::string_view c) { return engine::sameBytes(c, province); });
        at = static_cast<std::uint32_t>(it - provinces_.codes.begin());
        if (it == provinces_.codes.end())
            provinces_.codes.push_back(province);
    }
    provinces_.of[i] = at;
    // A field the table lacks is passed over; its entries keep the zeros that sizing gave them and
    // so read as no major.
    for (const F f : kDescribedCodes)
        if (hasField(f))
            codeParts_[static_cast<std::size_t>(f)].set(i, rawAt(data, f));
}

// Needed when a code part is asked for before any column was decoded. Otherwise decode has already
// done this work during its own pass over the records.
void Input::describe() const
{
    if (described_)
        return;
    startDescribing();
    for (std::size_t i = 0, n = size(); i < n; ++i)
        describeRecord(i, table_->rawRecord(i));
    described_ = true;
}

const std::vector<char>& Input::kinds() const
{
    describe();
    return kinds_;
}

const Input::CodeParts& Input::codeParts(F field) const
{
    const std::size_t f = static_cast<std::size_t>(field);
    // The fields of kDescribedCodes are made together with the row numbers and kinds. Another
    // field is made alone on first request, so tables whose tests do not use it pay nothing.
    if (std::find(kDescribedCodes.begin(), kDescribedCodes.end(), field) != kDescribedCodes.end()) {
        describe();
        return codeParts_[f];
    }
    if (!codePartsMade_[f]) {
        CodeParts& c = codeParts_[f];
        const std::size_t n = size();
        c.major.resize(n);
        c.category.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            c.set(i, raw(i, field));
        codePartsMade_[f] = true;
    }
    return codeParts_[f];
}

const std::vector<int>& Input::rowNumbers() const
{
    describe();
    return rowNumbers_;
}

const std::vector<std::uint64_t>& Input::rowKeys() const
{
    describe();
    return rowKeys_;
}

const std::vector<Sponsor>& Input::sponsors() const
{
    describe();
    return sponsors_;
}

const Input::Codes& Input::provinces() const
{
    describe();
    return provinces_;
}

bool Input::deleted(std::size_t rec) const
{
    // In a dBASE record the first byte is the deletion mark, with '*' for a deleted one.
    return table_->rawRecord(rec)[0] == '*';
}

char Rec::kind() const
{
    return in_->kinds()[rec_];
}

std::string_view Rec::at(int from, int length) const
{
    const std::string_view c = code();
    // Positions count from 1, as the builders write them: at(4, 2) of "2120502" is "05". Past the
    // end the result is empty, and near the end it is shorter than asked, so callers that need the
    // full length must test it.
    const std::size_t b = static_cast<std::size_t>(from - 1);
    if (b >= c.size())
        return {};
    return c.substr(b, static_cast<std::size_t>(length));
}

bool Rec::major() const
{
    // A negative major_ means not asked yet. With a field number the answer comes from the column
    // shared by the records; without one, as for a code put together by the mapping, the record's
    // own text must be read.
    if (major_ < 0) {
        if (field_ >= 0) {
            major_ = in_->codeParts(static_cast<F>(field_)).major[rec_];
        } else {
            const std::string_view c = code();
            major_ = c.size() > 3 && !allBlank(c.substr(3)) ? 1 : 0;
        }
    }
    return major_ == 1;
}

int Rec::number(int from, int length) const
{
    // Lenient: blanks in front are skipped and a part that does not start with a digit gives 0.
    return valueOf(at(from, length));
}

int Rec::digits(int from, int length) const
{
    const std::string_view s = at(from, length);
    // Strict: the part must have the full length and consist of digits. digits(4, 2) is 5 for
    // "2120502", but -1 for "212A5" and for "2120", where only one character is left.
    if (static_cast<int>(s.size()) != length || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return valueOf(s);
}

bool Rec::rowIs(std::uint64_t key) const
{
    const std::uint64_t row = in_->rowKeys()[rec_];
    // The marker stands for a text that was not packed, so it must not be compared with a key.
    // Predicates for long row numbers compare the text instead, as the free function rowIs does.
    return row == Input::kLongRow ? false : row == key;
}

bool Rec::rowIn(const CodeSet& set) const
{
    const std::uint64_t row = in_->rowKeys()[rec_];
    return row == Input::kLongRow ? set.contains(trimmed(raw(F::bh))) : set.containsKey(row);
}

int Rec::rowNumber() const
{
    // A negative value can mark "not asked yet" because valueOf reads no sign.
    if (rowNumber_ < 0)
        rowNumber_ = in_->rowNumbers()[rec_];
    return rowNumber_;
}

std::uint64_t Rec::categoryKey() const
{
    // As in major, the shared column can answer only for a code stored in a field. A mapped code
    // has its key worked out from its own first characters.
    if (category_ == kNoKey)
        category_ = field_ >= 0 ? in_->codeParts(static_cast<F>(field_)).category[rec_] : CodeSet::key(category());
    return category_;
}

std::uint64_t CodeSet::key(std::string_view s)
{
    return engine::packedCode(s);
}

CodeSet::CodeSet(const std::vector<std::string>& codes)
{
    // The seven-character limit is the same here, in contains and in describeRecord. Changing it
    // in one place would look for a code in the list that does not hold it.
    for (const std::string& c : codes) {
        if (c.size() <= 7)
            short_.push_back(key(c));
        else
            long_.push_back(c);
    }
}

bool CodeSet::contains(std::string_view code) const
{
    if (code.size() <= 7)
        return containsKey(key(code));
    return std::find(long_.begin(), long_.end(), code) != long_.end();
}

int Rec::value(F field) const
{
    return valueOf(raw(field));
}

std::string Rec::text(F field) const
{
    return utf8(raw(field));
}

Cells blocks(std::initializer_list<int> from, int first, int width, int part)
{
    // Each source cell goes to the first column of its block and to the column `part` places
    // further. blocks({1, 3}, 1, 3, 2) gives 1 to 1, 1 to 3, 3 to 4 and 3 to 6. `part` must stay
    // below `width`, or the figure lands in the next block.
    Cells c;
    for (int cell : from) {
        c.push_back({cell, first});
        c.push_back({cell, first + part});
        first += width;
    }
    return c;
}

MajorMap majorMap(const Input& catalogue)
{
    MajorMap map;
    // On duplicate codes the first undeleted row of the catalogue wins, as try_emplace leaves an
    // existing entry alone. Keys are cut to seven characters because mappedCode looks up seven.
    for (std::size_t i = 0, n = catalogue.size(); i < n; ++i)
        if (!catalogue.deleted(i))
            map.try_emplace(std::string(trimmed(catalogue.raw(i, F::zydm)).substr(0, 7)),
                            std::string(trimmed(catalogue.raw(i, F::zydmdz))));
    return map;
}

std::string_view mappedCode(std::string_view code, const MajorMap& map, std::string& buffer)
{
    // Only codes whose major part starts with 5 or 6 are mapped. Others, and those without a
    // usable entry, are returned as the same view; classify compares the data pointers to see
    // whether a mapping took place.
    if (code.size() <= 3 || (code[3] != '5' && code[3] != '6'))
        return code;
    const auto it = map.find(trimmed(code.substr(3, 7)));
    if (it == map.end() || it->second.empty())
        return code;
    // With an entry from "510101" to "050101", the code "212510101" becomes "212050101". Blanks
    // fill it up to the stored length if the new code is shorter. The result points into the
    // caller's buffer, so it holds only until the next mapping.
    buffer.assign(code.substr(0, 3));
    buffer += it->second;
    buffer.resize(std::max(code.size(), buffer.size()), ' ');
    return buffer;
}

std::vector<WriteMap> oneEach(int n)
{
    // The map for a table whose output rows are its accumulator rows: for n = 2 it is {1, 1, 1}
    // and {2, 2, 1}.
    std::vector<WriteMap> w;
    for (int i = 1; i <= n; ++i)
        w.push_back({i, i, 1});
    return w;
}

// ---- institution list ----

std::vector<Institution> institutionList(const ListSpec& spec, const Inputs& in, bool national)
{
    std::map<std::string, Institution, std::less<>> bySchool;  // ascending code
    // Inserting into a map leaves its iterators valid, so the last school can be remembered across
    // rows and also across sources.
    auto last = bySchool.end();
    for (const ListSource& s : spec.sources) {
        const Input& src = *in.at(s.table);
        const Input::CellColumn x16 = src.cellColumn(spec.x16 ? 16 : 0);  // zero where the table has none
        for (std::size_t i = 0, n = src.size(); i < n; ++i) {
            const Rec r(src, i, F::bh);
            if (s.when && !s.when(r))
                continue;
            if (national) {
                const std::string_view code = trimmed(r.xxdm());
                if (std::find(kNationalExclusions.begin(), kNationalExclusions.end(), code) != kNationalExclusions.end())
                    continue;
            }
            // a school's rows mostly follow one another: look it up once
            const std::string_view code = r.xxdm();
            if (last == bySchool.end() || !engine::sameBytes(last->first, code)) {
                auto [it, made] = bySchool.try_emplace(std::string(code));
                last = it;
                // The school is known from an earlier row: its description stays that of the first
                // accepted row, and this row adds its x16 alone. The order of the sources thus
                // decides which table describes a school. The `continue` keeps the row from being
                // added again below.
                if (!made) {
                    if (spec.x16)
                        last->second.x16 += x16.value(i);
                    continue;
                }
                Institution& school = it->second;
                school.xxdm = std::string(code);
                school.xxmc = std::string(r.raw(F::xxmc));
                school.provcode = std::string(r.raw(F::provcode));
                school.provname = std::string(r.raw(F::provname));
                school.bxlx = std::string(r.raw(F::bxlx));
                school.xzlb = std::string(r.raw(F::xzlb));
                school.xxjbz = std::string(r.raw(F::xxjbz));
                school.bh = std::string(r.raw(F::bh));
            }
            if (spec.x16)
                last->second.x16 += x16.value(i);
        }
    }
    std::vector<Institution> out;
    out.reserve(bySchool.size());
    // The map is ordered by school code, so the list comes out ascending whatever the order of the
    // sources.
    for (auto& [code, school] : bySchool)
        out.push_back(std::move(school));
    return out;
}

Sponsor sponsorOf(std::string_view xxjbz)
{
    // The three characters (blank padded) as one number in their byte order:
    // it compares as the text does.
    std::uint32_t s = 0;
    // A short text is filled with blanks, so "9" becomes "9  ", which sorts below "911" and
    // belongs to no group. A blank code sorts below "800" and falls into OtherCentral.
    for (std::size_t i = 0; i < 3; ++i)
        s = (s << 8) | static_cast<unsigned char>(i < xxjbz.size() ? xxjbz[i] : ' ');
    const auto code = [](const char (&c)[4]) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(c[0])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(c[1])) << 8 | static_cast<unsigned char>(c[2]);
    };
    // Must come before the test against "800", which would also take this code.
    if (s == code("360"))
        return Sponsor::Harnel;
    if (s < code("800"))
        return Sponsor::OtherCentral;
    if (s >= code("911") && s <= code("965"))
        return Sponsor::LocalEducation;
    if (s >= code("811") && s <= code("865"))
        return Sponsor::LocalOther;
    if (s == code("999"))
        return Sponsor::Private;
    return Sponsor::None;
}

int band(Sponsor s)
{
    // Builders add the band to a row offset, as in 17 + g for the sponsor rows 18 to 22. The
    // numbers follow the order of the Sponsor enumeration, so reordering it would move figures to
    // other rows.
    return s == Sponsor::None ? 0 : static_cast<int>(s) + 1;
}

bool central(Sponsor s)
{
    return s == Sponsor::Harnel || s == Sponsor::OtherCentral;
}

// ---- the builder ----

std::vector<std::string> inputTables(const Builder& b)
{
    std::vector<std::string> out;
    const auto add = [&](const std::string& t) {
        // Several sources or list entries may name one table. Keeping its first mention loads it
        // once and reports it once when it is missing.
        if (std::find(out.begin(), out.end(), t) == out.end())
            out.push_back(t);
    };
    for (const SourceSpec& s : b.sources) {
        add(s.table);
        if (!s.mappedBy.empty())
            add(s.mappedBy);
    }
    if (b.list)
        for (const ListSource& s : b.list->sources)
            add(s.table);
    return out;
}

Inputs loadInputs(const std::vector<std::string>& tables, std::vector<std::string>& missing)
{
    Inputs in;
    for (const std::string& t : tables) {
        // Missing tables are collected, not thrown, so the caller can report them together. It
        // must stop when there are some, because later steps look their inputs up with at(), which
        // throws for an absent name.
        if (!engine::Table::exists(model::tablePath(t))) {
            missing.push_back(t);
            continue;
        }
        in.emplace(t, readInput(t, model::tablePath(t)));
    }
    return in;
}

std::shared_ptr<const Input> readInput(const std::string& name, const fs::path& path)
{
    // The name is part of the key because the Input carries it and schoolLine prints it; one file
    // read under two names needs two objects.
    return model::derived<Input>(path, "summary.Input." + name, [&](std::shared_ptr<engine::Table> t) {
        return std::make_shared<Input>(name, std::move(t));
    });
}

Figures compute(const Builder& b, const Inputs& in, std::string_view province)
{
    // An empty province gives a single unit that takes in the records of every province code.
    return std::move(computeUnits(b, in, {std::string(province)}).front());
}

namespace {

// The classification of a builder's sources over every institution kind:
// the cells of each list of units (those a record's provcode counts in) and
// kind apart, the warning lines in reading order, and the first cell of each
// that did not decode. A builder of one kind takes the buckets of its kind,
// one of every kind all of them: the same sums and lines as a classification
// of its kind alone.
struct Classified {
    struct Failure {
        std::size_t source = 0, rec = 0;
        int cell = 0;
        // Orders failures as the records are read, by source and then by record. Buckets fail
        // separately, so this finds the one a straight reading would have met first.
        bool before(const Failure& o) const { return source != o.source ? source < o.source : rec < o.rec; }
    };
    struct Bucket {
        std::size_t list;
        char kind;
        std::vector<Decimal> cells;  // accumulator rows of K cells, row 1 first
        std::optional<Failure> failure;
    };
    // Keeping the bucket beside the text lets computeUnits choose the lines of a kind and unit
    // while the reading order across buckets stays as it was.
    struct Line {
        std::size_t bucket;
        std::string text;
    };
    std::vector<std::vector<std::size_t>> lists;  // the units of each list
    std::vector<Bucket> buckets;
    std::vector<Line> lines;
};

// For each source it picks the tests, decodes their cells, settles which units each province code
// counts in, and then runs the records through the tests in declared order. Sums go to buckets by
// unit list and kind, not to units, so one result can serve builders of different kinds.
std::shared_ptr<const Classified> classify(const Builder& b, const Inputs& in, const std::vector<std::string>& units)
{
    auto c = std::make_shared<Classified>();
    const UnitsOf unitsOf(units);
    // a classification of its own counts its kind alone
    const char only = b.classification.empty() ? b.kind : 0;
    // Gives equal unit lists one number, so provinces that count in the same units share buckets.
    // Without any coded unit, all provinces end in one list.
    const auto listOf = [&](const std::vector<std::size_t>& list) {
        const auto it = std::find(c->lists.begin(), c->lists.end(), list);
        if (it != c->lists.end())
            return static_cast<std::size_t>(it - c->lists.begin());
        c->lists.push_back(list);
        return c->lists.size() - 1;
    };

    for (std::size_t s = 0; s < b.sources.size(); ++s) {
        std::vector<const Test*> tests;
        for (const Test& t : b.tests) {
            const int source = std::visit([](const auto& x) { return x.source; }, t);
            if (source == static_cast<int>(s))
                tests.push_back(&t);
        }
        // A source without tests is not read, and its columns are not decoded.
        if (tests.empty())
            continue;
        const SourceSpec& spec = b.sources[s];
        const Input& src = *in.at(spec.table);
        const MajorMap majors = spec.mappedBy.empty() ? MajorMap() : majorMap(*in.at(spec.mappedBy));
        // the cells each Take adds, their columns decoded together and looked up once
        struct Add {
            Input::CellColumn from;
            int to;
        };
        std::vector<int> read;
        for (const Test* t : tests)
            if (const Take* take = std::get_if<Take>(t)) {
                for (const Cell& cell : take->cells)
                    read.push_back(cell.from);
                for (const Cells& choice : take->choices)
                    for (const Cell& cell : choice)
                        read.push_back(cell.from);
            }
        // Must come before the cellColumn calls below: these would otherwise decode each missing
        // column in a pass of its own.
        src.decode(read);
        // adds[t][choice]: the cells of test t's choice (0 where it has none)
        std::vector<std::vector<std::vector<Add>>> adds(tests.size());
        // Entry 0 holds the plain cells and entry c the c-th choice, so the number a Take's choice
        // returns can be used as index directly. A Warn keeps an empty entry.
        for (std::size_t t = 0; t < tests.size(); ++t)
            if (const Take* take = std::get_if<Take>(tests[t])) {
                adds[t].emplace_back();
                for (const Cell& cell : take->cells)
                    adds[t].back().push_back({src.cellColumn(cell.from), cell.to});
                for (const Cells& choice : take->choices) {
                    adds[t].emplace_back();
                    for (const Cell& cell : choice)
                        adds[t].back().push_back({src.cellColumn(cell.from), cell.to});
                }
            }
        // the list of units of each province code, looked up once; its
        // bucket of each kind made on first use
        const Input::Codes& provinces = src.provinces();
        std::vector<std::size_t> listOfCode;
        std::vector<char> counted;
        for (const std::string_view code : provinces.codes) {
            const std::vector<std::size_t>& to = unitsOf.of(code);
            // A province no unit wants gets list 0 as a filler. It is not used, since the record
            // loop skips such provinces before it looks at the list.
            counted.push_back(!to.empty());
            listOfCode.push_back(to.empty() ? 0 : listOf(to));
        }
        // With 21 accumulator rows of 12 columns a bucket holds 252 cells, and row 2, column 1 is
        // at index 12.
        const std::size_t cells = static_cast<std::size_t>(b.accRows) * static_cast<std::size_t>(b.cols);
        std::vector<std::array<int, 256>> bucketOf(provinces.codes.size());
        for (std::array<int, 256>& kinds : bucketOf)
            kinds.fill(-1);
        const std::vector<char>& kinds = src.kinds();
        // The tests a record's category and major part leave to be asked,
        // in their order, made once for each category met.
        std::vector<const CodeHint*> hints;
        // A hint is a condition on category and major part that the test cannot hold without. It
        // narrows the candidates but need not be the whole test, so `when` is still asked for each
        // candidate.
        for (const Test* t : tests)
            hints.push_back(std::visit([](const auto& x) { return x.when.hint().get(); }, *t));
        const bool hinted = std::any_of(hints.begin(), hints.end(), [](const CodeHint* h) { return h != nullptr; });
        std::vector<std::size_t> every(tests.size());
        for (std::size_t ti = 0; ti < tests.size(); ++ti)
            every[ti] = ti;
        // Rehashing an unordered_map does not move its values, so lastCandidates may keep pointing
        // at a list while others are added.
        std::unordered_map<std::uint64_t, std::vector<std::size_t>> candidatesOf;
        std::uint64_t lastKey = ~std::uint64_t(0);
        const std::vector<std::size_t>* lastCandidates = &every;
        std::string buffer;
        for (std::size_t i = 0, n = src.size(); i < n; ++i) {
            const std::uint32_t province = provinces.of[i];
            if (!counted[province])
                continue;
            const char kind = kinds[i];
            if (only && kind != only)
                continue;
            int& slot = bucketOf[province][static_cast<unsigned char>(kind)];
            if (slot < 0) {
                const std::size_t list = listOfCode[province];
                // The bucket may exist already from another province with the same units or from
                // an earlier source; those sums belong together.
                const auto it = std::find_if(c->buckets.begin(), c->buckets.end(), [&](const Classified::Bucket& k) {
                    return k.list == list && k.kind == kind;
                });
                slot = static_cast<int>(it - c->buckets.begin());
                if (it == c->buckets.end())
                    c->buckets.push_back({list, kind, std::vector<Decimal>(cells), {}});
            }
            // Taken after the possible push_back above, which can move the buckets and would leave
            // an earlier reference dangling.
            Classified::Bucket& into = c->buckets[static_cast<std::size_t>(slot)];
            const char* data = src.record(i);
            const std::string_view code = src.rawAt(data, spec.code);
            // a code the catalogue maps is the record's own; one it leaves is the field as stored
            const std::string_view mapped = spec.mappedBy.empty() ? code : mappedCode(code, majors, buffer);
            const Rec r(src, i, spec.code, mapped.data() == code.data() ? std::string_view() : mapped);
            const std::vector<std::size_t>* candidates = &every;
            if (hinted) {
                // a school's rows follow one another by code: the last category first
                const std::uint64_t key = r.categoryKey() << 1 | (r.major() ? 1 : 0);
                if (key != lastKey) {
                    // The candidates depend on nothing but the key, so the first record of a
                    // category settles them for the rest. They keep the declared order, and with
                    // it the order of the warning lines.
                    auto it = candidatesOf.find(key);
                    if (it == candidatesOf.end()) {
                        std::vector<std::size_t> list;
                        for (std::size_t ti = 0; ti < tests.size(); ++ti)
                            if (!hints[ti] || hints[ti]->admits(r.categoryKey(), r.major()))
                                list.push_back(ti);
                        it = candidatesOf.emplace(key, std::move(list)).first;
                    }
                    lastKey = key;
                    lastCandidates = &it->second;
                }
                candidates = lastCandidates;
            }
            for (const std::size_t ti : *candidates) {
                const Test* t = tests[ti];
                if (const Take* take = std::get_if<Take>(t)) {
                    std::size_t choice = 0;
                    if (take->choice) {
                        const int c = take->choice(r);
                        // Choices count from 1. Zero, as for a record on neither side in
                        // takeBySide, means the test does not count this record.
                        if (c <= 0 || c > static_cast<int>(take->choices.size()))
                            continue;
                        choice = static_cast<std::size_t>(c);
                    }
                    if (take->when && !take->when(r))
                        continue;
                    const int row = take->row(r);
                    // A row function returns 0 for a record that belongs in no row. Codes out of
                    // range drop out here, and a separate Warn reports them where the builder has
                    // one.
                    if (row <= 0)
                        continue;
                    // A row beyond the accumulator is an error only once there is a figure to add.
                    // Until then the pointer is parked on the first row and nothing is written
                    // through it.
                    const bool inside = row <= b.accRows;
                    Decimal* const cellsOfRow =
                        into.cells.data() + (inside ? static_cast<std::size_t>(row - 1) * b.cols : 0);
                    for (const Add& a : adds[ti][choice]) {
                        if (a.from.zero(i))  // most cells: nothing to add
                            continue;
                        // The error is noted, not thrown, because a shared classification also
                        // serves builders of other kinds whose figures do not include this record.
                        // Records are read in order, so the first one noted is the bucket's
                        // earliest.
                        if (a.from.bad(i)) [[unlikely]] {
                            // the builders of this kind throw its error
                            if (!into.failure)
                                into.failure = Classified::Failure{s, i, a.from.cell()};
                            continue;
                        }
                        if (!inside) [[unlikely]]
                            Accumulator(b.accRows, b.cols).add(row, a.to, Decimal());  // throws: no such row
                        cellsOfRow[a.to - 1] += a.from.value(i);
                    }
                } else {
                    const Warn& w = std::get<Warn>(*t);
                    if (!w.when || w.when(r))
                        c->lines.push_back({static_cast<std::size_t>(slot), w.text(r)});
                }
            }
        }
    }
    return c;
}

// What `make` gives over the inputs, kept with `first` under `key` while
// `first` lives (a read session's table) and made again when any input is
// not the one it was made over.
template <typename T>
std::shared_ptr<const T> keptWith(const Input& first, const std::string& key, const Inputs& in,
                                  const std::function<std::shared_ptr<const T>()>& make)
{
    // The inputs are held weakly. The entry is stored in one of them, and an owning pointer back
    // would form a cycle that keeps it alive for good.
    struct Kept {
        std::shared_ptr<const T> made;
        std::vector<std::weak_ptr<const Input>> inputs;
    };
    const auto same = [&](const Kept& k) {
        if (k.inputs.size() != in.size())
            return false;
        std::size_t i = 0;
        // Compares object identity in the order of the inputs. An input that is gone locks to null
        // and does not match, so the result is made again.
        for (const auto& [name, input] : in)
            if (k.inputs[i++].lock() != input)
                return false;
        return true;
    };
    // The cast is not checked, so a key must belong to one result type. The prefixes
    // "summary.classification." and "summary.list." keep the two uses apart.
    if (const auto kept = std::static_pointer_cast<const Kept>(first.kept(key)); kept && same(*kept))
        return kept->made;
    auto k = std::make_shared<Kept>();
    k->made = make();
    for (const auto& [name, input] : in)
        k->inputs.push_back(input);
    // Stored after `make` has returned, so an exception from it leaves nothing behind under the
    // key.
    first.keep(key, k);
    return k->made;
}

// The classification of a builder that shares its own with others (within
// the life of its first source, a read session's), else its own made now.
std::shared_ptr<const Classified> classified(const Builder& b, const Inputs& in, const std::vector<std::string>& units)
{
    // Sharing is by name: of the tests only their number enters the key, so builders with the same
    // classification name must declare the same tests. The kind is left out on purpose, as the
    // buckets keep kinds apart; gjz311 and gjz312 thus share one classification and take different
    // buckets.
    if (b.classification.empty() || b.sources.empty())
        return classify(b, in, units);
    // the shape of the classification beside its name: a copy given tests of its own is not taken for it
    std::string key = "summary.classification." + b.classification + '.' + std::to_string(b.tests.size()) + '.' +
                      std::to_string(b.accRows) + '.' + std::to_string(b.cols);
    for (const SourceSpec& s : b.sources)
        key += '.' + s.table + '.' + std::to_string(static_cast<int>(s.code)) + '.' + s.mappedBy;
    // A separator goes before each unit, so that one empty unit and no unit at all give different
    // keys. The units matter because the result holds their positions in its lists.
    for (const std::string& u : units)
        key += '\x1f' + u;
    return keptWith<Classified>(*in.at(b.sources.front().table), key, in,
                                [&] { return classify(b, in, units); });
}

// The institution list of a builder, shared by name with the builders that read it.
std::shared_ptr<const std::vector<Institution>> listOf(const ListSpec& spec, const Inputs& in, bool national)
{
    if (spec.name.empty() || spec.sources.empty())
        return std::make_shared<const std::vector<Institution>>(institutionList(spec, in, national));
    // The list is found by its name, so two specifications with different sources or conditions
    // need different names. The national form has a key of its own and is drawn from the plain
    // one, which is then kept as well.
    const std::string key = "summary.list." + spec.name + (national ? ".national" : "");
    return keptWith<std::vector<Institution>>(*in.at(spec.sources.front().table), key, in, [&] {
        if (!national)
            return std::make_shared<const std::vector<Institution>>(institutionList(spec, in, false));
        // the national list is the list without the schools it leaves out
        auto list = std::make_shared<std::vector<Institution>>(*listOf(spec, in, false));
        std::erase_if(*list, [](const Institution& s) {
            return std::find(kNationalExclusions.begin(), kNationalExclusions.end(), trimmed(s.xxdm)) !=
                   kNationalExclusions.end();
        });
        return std::shared_ptr<const std::vector<Institution>>(std::move(list));
    });
}

}  // namespace

// Adds the institution pass and then the buckets of the builder's kind into one accumulator per
// unit, and sums the output rows from these. Figures come back in the order of `units`. It relies
// on the rules checkLayout tests, which build runs first.
std::vector<Figures> computeUnits(const Builder& b, const Inputs& in, const std::vector<std::string>& units)
{
    std::vector<Figures> f(units.size());
    std::vector<Accumulator> acc(units.size(), Accumulator(b.accRows, b.cols));

    if (b.list && b.listPass) {
        const std::shared_ptr<const std::vector<Institution>> all = listOf(*b.list, in, b.national);
        // the schools of the builder's kind, and those of each provcode
        std::vector<Institution> list;
        // The keys are views into the schools held by `all`, which must therefore live as long as
        // this map.
        std::map<std::string_view, std::vector<Institution>, std::less<>> byCode;
        // When no unit has a code, the copies by province would go unused and are not made.
        const bool narrowed = std::any_of(units.begin(), units.end(), [](const std::string& u) { return !u.empty(); });
        for (const Institution& s : *all) {
            if (b.kind && s.kind() != b.kind)
                continue;
            list.push_back(s);
            if (narrowed)
                byCode[s.provcode].push_back(s);
        }
        const std::vector<Institution> none;
        for (std::size_t u = 0; u < units.size(); ++u) {
            const auto it = units[u].empty() ? byCode.end() : byCode.find(units[u]);
            // A unit whose province has no school still gets its pass, over an empty list. Its
            // lines are added first and so stand before those of the classification.
            b.listPass(b, units[u].empty() ? list : it == byCode.end() ? none : it->second, acc[u], f[u].lines);
        }
    }

    // The buckets of the builder's kind, each added into its list's units.
    const std::shared_ptr<const Classified> c = classified(b, in, units);
    const auto taken = [&](const Classified::Bucket& bucket) { return !b.kind || bucket.kind == b.kind; };
    std::optional<Classified::Failure> failure;
    for (const Classified::Bucket& bucket : c->buckets) {
        if (!taken(bucket))
            continue;
        // Only buckets this builder takes can make it fail. Of their failures the earliest in
        // reading order is reported, whatever order the buckets were made in.
        if (bucket.failure && (!failure || bucket.failure->before(*failure)))
            failure = bucket.failure;
        // A bucket is summed once and added to each of its list's units, so a record of province
        // "11" reaches both the unit "11" and a whole-input unit without being classified twice.
        for (const std::size_t u : c->lists[bucket.list])
            for (int a = 1; a <= b.accRows; ++a)
                for (int k = 1; k <= b.cols; ++k)
                    if (const Decimal v = bucket.cells[static_cast<std::size_t>((a - 1) * b.cols + k - 1)]; !v.isZero())
                        acc[u].add(a, k, v);
    }
    if (failure)  // the cell decoded again: throws its error
        in.at(b.sources[failure->source].table)->x(failure->rec, failure->cell);
    for (const Classified::Line& line : c->lines) {
        const Classified::Bucket& bucket = c->buckets[line.bucket];
        if (taken(bucket))
            for (const std::size_t u : c->lists[bucket.list])
                f[u].lines.push_back(line.text);
    }

    for (std::size_t u = 0; u < units.size(); ++u) {
        std::vector<std::vector<Decimal>>& rows = f[u].rows;
        rows.assign(static_cast<std::size_t>(b.rows), std::vector<Decimal>(static_cast<std::size_t>(b.cols)));
        for (int i = 1; i <= b.rows; ++i) {
            const WriteMap& w = b.writes[static_cast<std::size_t>(i - 1)];
            std::vector<Decimal>& cells = rows[static_cast<std::size_t>(i - 1)];
            // An output row is the sum of a run of accumulator rows: {1, 6, 1} adds rows 1 to 6,
            // and {12, 12, 1} copies row 12. One accumulator row may feed several output rows, as
            // a total and its parts do.
            for (int a = w.first; a <= w.last; a += w.step)
                for (int k = 1; k <= b.cols; ++k)
                    cells[static_cast<std::size_t>(k - 1)] += acc[u].at(a, k);
            // Comes after the sums of the row are complete. Later rows are summed from the
            // accumulators, so a change made here does not carry into them.
            if (b.adjust)
                b.adjust(i, cells);
        }
    }
    return f;
}

// Throws on the first mismatch between the declaration and the table's layout. The computing code
// indexes by these numbers without testing them again, so a new builder has to pass here before
// its figures mean anything.
void checkLayout(const Builder& b)
{
    const auto fail = [&](const std::string& what) {
        throw std::logic_error("汇总程序 " + b.program + " 与表 " + b.table + " 的格式不符：" + what);
    };
    const model::TableLayout& l = model::layout(b.table);
    const bool retiredSummary = l.kind == model::TableKind::Retired && l.name.starts_with("gjz");
    if (l.kind != model::TableKind::Summary && !retiredSummary)
        fail("不是综表");
    if (l.rowCount != b.rows)
        fail("行数 " + std::to_string(b.rows) + "，格式为 " + std::to_string(l.rowCount));
    if (static_cast<int>(l.values.size()) != b.cols)
        fail("列数 " + std::to_string(b.cols) + "，格式为 " + std::to_string(l.values.size()));
    // One write map per output row: computeUnits takes entry i - 1 for row i without a check of
    // its own.
    if (static_cast<int>(b.writes.size()) != b.rows)
        fail("写出表的行数不是 " + std::to_string(b.rows));
    // A step below 1 would keep the summing loop from ending, and a run outside the accumulator
    // has no rows to sum.
    for (const WriteMap& w : b.writes)
        if (w.first < 1 || w.last > b.accRows || w.first > w.last || w.step < 1)
            fail("写出表超出累加行");
    for (const Test& t : b.tests) {
        // classify picks tests by comparing source numbers, so a test with a wrong number would
        // not fail there but silently count nothing.
        const int source = std::visit([](const auto& x) { return x.source; }, t);
        if (source < 0 || source >= static_cast<int>(b.sources.size()))
            fail("分类引用了不存在的源表");
        if (const Take* take = std::get_if<Take>(&t)) {
            std::vector<const Cells*> all = {&take->cells};
            for (const Cells& choice : take->choices)
                all.push_back(&choice);
            // classify writes through a plain pointer into the row, so a target column beyond
            // b.cols would land in the next row's figures. The source cell has no upper limit
            // here, since a cell the table lacks reads as zero.
            for (const Cells* cells : all)
                for (const Cell& c : *cells)
                    if (c.to < 1 || c.to > b.cols || c.from < 1)
                        fail("分类的列超出范围");
        }
    }
    if (b.listPass && !b.list)
        fail("没有学校名单");
}

std::string level()
{
    const fs::path p = model::tablePath("flag1");
    // An absent or empty flag1 gives an empty level, for which unitStamp returns an empty stamp.
    if (!engine::Table::exists(p))
        return {};
    const std::shared_ptr<engine::Table> t = model::sharedTable(p);
    return t->size() > 0 ? t->record(0).trimmed("level1") : std::string();
}

Stamp unitStamp()
{
    // Level 1 takes fixed values, level 2 the district held in flag1, and level 3 the school code
    // from flag1 with its name looked up in gjj11.
    const std::string lv = level();
    if (lv == "1")
        return {std::string(kNationalCode), std::string(kNationalName)};
    if (lv != "2" && lv != "3")
        return {};
    const std::shared_ptr<engine::Table> flag1 = model::sharedTable(model::tablePath("flag1"));
    if (flag1->size() == 0)
        return {};
    const engine::Record f = flag1->record(0);
    if (lv == "2")
        return {f.trimmed("dist1"), f.trimmed("distna1")};
    // The school chosen at start, named as the institution-code table names it.
    Stamp s{f.trimmed("xxdm"), {}};
    const fs::path codes = model::tablePath("gjj11");
    // If the code is empty, the table absent or the code not found, the name stays empty and the
    // code is still returned.
    if (!s.code.empty() && engine::Table::exists(codes)) {
        const std::shared_ptr<engine::Table> t = model::sharedTable(codes);
        const int xxdm = t->field("xxdm"), xxmc = t->field("xxmc");
        for (std::size_t i = 0; i < t->size(); ++i)
            if (t->record(i).trimmed(xxdm) == s.code) {
                s.name = t->record(i).trimmed(xxmc);
                break;
            }
    }
    return s;
}

std::vector<RowName> rowNames(const std::string& table, const std::string& catalogue, int rows, bool inOrder)
{
    // Sized at once, so an output row the catalogue does not mention keeps empty names instead of
    // shifting those after it.
    std::vector<RowName> names(static_cast<std::size_t>(rows));
    const std::shared_ptr<engine::Table> t = model::sharedTable(engine::localDir() / catalogue);
    const int tabcode = t->field("tabcode"), bh = t->field("bh"), bhname = t->field("bhname");
    const int width = t->structure()[static_cast<std::size_t>(bh)].width;
    int next = 1;
    for (std::size_t i = 0; i < t->size(); ++i) {
        const char* rec = t->rawRecord(i);
        const std::string_view code(rec + t->fieldOffset(tabcode), 7);
        if (trimmed(code) != table)
            continue;
        const std::string_view number(rec + t->fieldOffset(bh), static_cast<std::size_t>(width));
        if (allBlank(number))
            continue;
        // With row numbers 01 and 03 in the catalogue, counting in order puts them in rows 1 and
        // 2, and reading the number puts them in rows 1 and 3. Rows with a blank number were
        // skipped above and do not advance the count.
        const int n = inOrder ? next++ : valueOf(number);
        if (n < 1 || n > rows)
            continue;
        const engine::Record r = t->record(i);
        // Only trailing blanks are cut, so blanks at the start of a name stay. If two catalogue
        // rows give the same number, the later one stands.
        names[static_cast<std::size_t>(n - 1)] = {engine::trimRight(r.text(bhname)), engine::trimRight(r.text(bh))};
    }
    return names;
}

void writeLog(bool fresh, std::string_view headerCode, const std::vector<std::string>& lines)
{
    model::appendFindings(lines, fresh, kHeaderBlanks, headerTitle(headerCode));
}

void build(const Builder& b, bool fresh)
{
    // Comes first, so a faulty declaration throws before a file is read or a log line written.
    checkLayout(b);
    const model::TableLayout& l = model::layout(b.table);
    const std::string& headerCode = b.header.empty() ? b.table : b.header;

    std::vector<std::string> lines;
    const std::string& catalogueName = b.catalogue.empty() ? l.catalogue : b.catalogue;
    const fs::path catalogue = engine::localDir() / catalogueName;
    if (!engine::Table::exists(catalogue))
        lines.push_back(missingLine(catalogue, b.table));
    std::vector<std::string> missing;
    const std::vector<std::string> tables = inputTables(b);
    const Inputs in = loadInputs(tables, missing);
    for (const std::string& t : missing)
        lines.push_back(missingLine(model::tablePath(t), b.table));
    const fs::path output = model::tablePath(b.table);
    if (!engine::Table::exists(output))
        lines.push_back(missingLine(output, b.table));
    // The catalogue, the inputs and the output have all been tested by now, so one run names
    // everything that is missing. Returning here leaves the output table as it was.
    if (!lines.empty()) {
        writeLog(fresh, headerCode, lines);
        return;
    }

    // A base table the start made afresh is read as the empty table it is;
    // the output built from it says so.
    for (const std::string& t : tables)
        if (in.at(t)->size() == 0 && model::madeAfresh(model::tablePath(t)))
            lines.push_back(afreshLine(model::tablePath(t), b.table));

    Figures f;
    // Puts the notes on the inputs before the lines of the figures. It adds to `lines`, so it may
    // run once per build; the two calls below lie on separate paths.
    const auto log = [&] {
        lines.insert(lines.end(), f.lines.begin(), f.lines.end());
        writeLog(fresh, headerCode, lines);
    };
    try {
        // Counting in order applies only to the layout's own catalogue; a catalogue the builder
        // names itself is read by its row numbers.
        const bool inOrder = b.catalogue.empty() && l.key == model::RowKey::Bh3;
        const std::vector<RowName> names = rowNames(b.table, catalogueName, b.rows, inOrder);
        f = compute(b, in);
        writeOutput(b, names, f, unitStamp());
    } catch (...) {
        // The findings gathered so far are logged before the error goes on. If computing failed,
        // `f` is still empty and only the notes on the inputs appear; if writing failed, the
        // warnings are there too.
        log();
        throw;
    }
    log();
}

bool oneOf(std::string_view code, std::initializer_list<std::string_view> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

namespace {

Pred categoryIn(const std::vector<std::string>& codes, bool major)
{
    // The predicate and its hint share one object, so the narrowing in classify cannot disagree
    // with the test itself. The flag tells majors, such as "2120502", from summary rows, such as
    // "211".
    auto hint = std::make_shared<const CodeHint>(CodeHint{CodeSet(codes), major});
    return Pred([hint](const Rec& r) { return hint->admits(r.categoryKey(), r.major()); }, hint);
}

}  // namespace

Pred majorIn(std::vector<std::string> codes)
{
    return categoryIn(codes, true);
}

Pred summaryIn(std::vector<std::string> codes)
{
    return categoryIn(codes, false);
}

Pred rowIs(std::string bh)
{
    if (bh.size() > 7)
        return [bh = std::move(bh)](const Rec& r) { return engine::sameBytes(trimmed(r.raw(F::bh)), bh); };
    // The key is packed once, when the predicate is made, so testing a record is a comparison of
    // two integers.
    return [key = CodeSet::key(bh)](const Rec& r) { return r.rowIs(key); };
}

Pred rowIn(std::vector<std::string> bhs)
{
    return [set = CodeSet(bhs)](const Rec& r) { return r.rowIn(set); };
}

Pred both(Pred a, Pred b)
{
    // Read before the two are moved into the lambda. Either hint alone may be used, because a
    // record it rules out fails the pair; the other condition is still tested by the lambda.
    // Neither predicate may be empty, which is why takeBySide tests `when` first.
    std::shared_ptr<const CodeHint> hint = a.hint() ? a.hint() : b.hint();  // both must hold
    return Pred([a = std::move(a), b = std::move(b)](const Rec& r) { return a(r) && b(r); }, std::move(hint));
}

RowOf row(int n)
{
    return [n](const Rec&) { return n; };
}

std::string asText(std::string_view raw)
{
    return utf8(raw);
}

std::string schoolLine(const Rec& r, std::string_view text)
{
    return r.input().name() + "->学校(" + r.text(F::xxdm) + ")" + std::string(text);
}

void registerBuilder(std::string program, std::function<const Builder&()> builder)
{
    auto& r = registry();
    const auto same = [&](const auto& e) { return e.first == program; };
    // Registering a program again replaces the earlier entry and puts it last in the order.
    r.erase(std::remove_if(r.begin(), r.end(), same), r.end());
    r.emplace_back(program, builder);
    // The builder is asked for when the program runs, not when it is registered, so its tables are
    // declared on first use.
    progs::add(program, [builder](const progs::Args& a) { build(builder(), progs::flagArg(a, 0, true)); });
}

std::vector<std::string> builderPrograms()
{
    std::vector<std::string> out;
    for (const auto& [name, make] : registry())
        out.push_back(name);
    return out;
}

bool hasBuilder(std::string_view program)
{
    const auto& r = registry();
    return std::any_of(r.begin(), r.end(), [&](const auto& e) { return e.first == program; });
}

const Builder& builderOf(std::string_view program)
{
    for (const auto& [name, make] : registry())
        if (name == program)
            return make();
    throw progs::Missing("程序 " + std::string(program) + " 尚未提供");
}

}  // namespace qv::summary
