#include "transcription/basetrans.h"

#include "engine/numcell.h"
#include "engine/pagepool.h"
#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "model/readcache.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace qv::transcription {

namespace {

using engine::Decimal;
using engine::FieldType;
using engine::Record;
using engine::Table;
// The memory of a session's runs, kept for the next session's.
template <typename T>
using Reused = std::vector<T, engine::pagepool::Allocator<T>>;

// The tables whose schools get a zero line under every catalogue row, in the
// order their first rows name a school.
const char* const kSchoolSources[] = {"gjj231", "gjj261", "gjj31", "gjj42"};

// The titles of the table lists, in the order of model::transcribedBaseTables().
const char* const kTitles[] = {
    "研究生分专业（领域）学生数",
    "普通本科、专科分专业学生数",
    "成人本科、专科分专业学生数",
    "网络本科、专科分专业学生数",
    "在校学生年龄情况",
    "招生、在校学生来源情况",
    "学生变动情况",
    "学生退学的主要原因",
    "在校学生中其他情况",
    "在职人员攻读博士、硕士学位分专业（领域）学生数",
    "学历文凭考试、电大注册视听生、自考助学班分学科学生数",
    "学历文凭考试、电大注册视听生、自考助学班在校（学）学生年龄情况",
    "学历文凭考试、电大注册视听生、自考助学班在校（学）学生来源情况",
    "学历文凭考试、电大注册视听生、自考助学班在校（学）学生中其他情况",
    "其他学生情况",
    "外国留学生情况",
    "教职工情况",
    "专任教师、聘请校外教师岗位分类情况",
    "专任教师、聘请校外教师学历（位）情况",
    "专任教师年龄情况",
    "分学科专任教师数",
    "专任教师变动情况",
    "研究生指导教师情况",
    "教职工中其他情况",
    "资产情况",
    "资产情况",
    "校舍情况",
};

enum class Grouping { Row, Type, Sponsor };

bool numericType(FieldType t)
{
    return t == FieldType::Numeric || t == FieldType::Float || t == FieldType::Integer ||
           t == FieldType::Currency || t == FieldType::Double;
}

// "glgjj231.dbf" of "\Quenvar\local\glgjj231.dbf".
std::string fileName(std::string_view path)
{
    const std::size_t cut = path.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// "gjj231" of "\Quenvar\data\gjj231.dbf".
std::string tableName(std::string_view path)
{
    std::string n = engine::asciiLower(fileName(path));
    if (n.size() > 4 && n.ends_with(".dbf"))
        n.resize(n.size() - 4);
    return n;
}

std::string surveyPath(std::string_view folder, std::string_view name)
{
    return "\\Quenvar\\" + std::string(folder) + "\\" + std::string(name) + ".dbf";
}

// ---- texts as stored ----
//
// Texts stay the GBK bytes of their tables. Where a record's text would be
// read and written back into a field, the bytes are copied and cut between
// characters; bytes that would not come back unchanged from a conversion are
// converted, as the text would be.

bool ascii(std::string_view s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// The text a record reads from stored bytes.
std::string utf8(std::string_view gbk)
{
    return ascii(gbk) ? std::string(gbk) : engine::fromGbk(gbk);
}

// GBK bytes into a blank text field of `width` bytes at `to`, cut between characters.
void putGbk(char* to, int width, std::string_view gbk)
{
    std::memcpy(to, gbk.data(), engine::gbkFit(gbk, width));
}

// Stored bytes into a blank text field, as setText() writes the text read from them.
void putText(char* to, int width, std::string_view gbk)
{
    if (gbk.empty())
        return;
    if (engine::gbkRoundTrips(gbk))
        putGbk(to, width, gbk);
    else
        putGbk(to, width, engine::toGbk(engine::fromGbk(gbk)));
}

// The stored bytes of field `f` of record `i`: a text field's own, another
// field's text as it would be stored.
std::string_view storedAt(Table& t, std::size_t i, int f, std::string& scratch)
{
    const engine::Field& field = t.structure()[static_cast<std::size_t>(f)];
    if (field.type == FieldType::Char)
        return {t.rawRecord(i) + t.fieldOffset(f), static_cast<std::size_t>(field.width)};
    scratch = engine::toGbk(t.record(i).text(f));
    return scratch;
}

// A text as a field of `width` bytes keeps it, trailing blanks removed (the
// key of codes: equal keys are equal codes, and they order as the padded ones).
std::string stored(std::string_view text, int width)
{
    return engine::trimRight(engine::fitWidth(text, width));
}

// The key of stored bytes, as stored() gives it for the text read from them.
std::string keyOf(std::string_view gbk, int width)
{
    if (!ascii(gbk))
        return stored(engine::fromGbk(gbk), width);
    std::string_view k = gbk.substr(0, static_cast<std::size_t>(std::max(width, 0)));
    while (!k.empty() && k.back() == ' ')
        k.remove_suffix(1);
    return std::string(k);
}

// Short codes compared in place of a call.
inline bool same(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    if (a.size() > 16)
        return a == b;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Codes of one kind numbered as first met, each by the key `keyOf` gives its
// stored bytes; ranked in the order of the keys once all are in.
class Keys {
public:
    explicit Keys(std::function<std::string(std::string_view)> keyOf) : keyOf_(std::move(keyOf)) {}

    std::uint32_t of(std::string_view bytes)
    {
        if (last_ && same(bytes, lastBytes_))
            return lastId_;
        last_ = true;
        lastBytes_.assign(bytes);
        if (bytes.size() <= 7) {
            lastId_ = packed(bytes);
            return lastId_;
        }
        auto it = byBytes_.find(bytes);
        if (it == byBytes_.end())
            it = byBytes_.emplace(std::string(bytes), number(bytes)).first;
        lastId_ = it->second;
        return lastId_;
    }
    std::uint32_t size() const { return static_cast<std::uint32_t>(keys_.size()); }
    const std::string& key(std::uint32_t id) const { return keys_[id]; }

    void rank()
    {
        std::vector<std::uint32_t> ids(keys_.size());
        std::iota(ids.begin(), ids.end(), 0u);
        std::sort(ids.begin(), ids.end(), [&](std::uint32_t a, std::uint32_t b) { return keys_[a] < keys_[b]; });
        rank_.assign(keys_.size(), 0);
        for (std::uint32_t r = 0; r < ids.size(); ++r)
            rank_[ids[r]] = r;
    }
    std::uint32_t rank(std::uint32_t id) const { return rank_[id]; }

private:
    std::uint32_t number(std::string_view bytes)
    {
        std::string key = keyOf_(bytes);
        const auto [k, fresh] = byKey_.try_emplace(key, static_cast<std::uint32_t>(keys_.size()));
        if (fresh)
            keys_.push_back(std::move(key));
        return k->second;
    }
    // Short codes in a table of their bytes and length packed in a word.
    std::uint32_t packed(std::string_view bytes)
    {
        std::uint64_t k = std::uint64_t(bytes.size()) << 56;
        std::memcpy(&k, bytes.data(), bytes.size());
        if (slots_.empty())
            slots_.assign(64, {kEmpty, 0});
        std::size_t mask = slots_.size() - 1;
        std::size_t i = static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ull) >> 40) & mask;
        while (slots_[i].first != kEmpty) {
            if (slots_[i].first == k)
                return slots_[i].second;
            i = (i + 1) & mask;
        }
        const std::uint32_t id = number(bytes);
        slots_[i] = {k, id};
        if (++filled_ * 2 > slots_.size()) {
            std::vector<std::pair<std::uint64_t, std::uint32_t>> old(slots_.size() * 2, {kEmpty, 0});
            old.swap(slots_);
            mask = slots_.size() - 1;
            for (const auto& [key, v] : old) {
                if (key == kEmpty)
                    continue;
                std::size_t j = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
                while (slots_[j].first != kEmpty)
                    j = (j + 1) & mask;
                slots_[j] = {key, v};
            }
        }
        return id;
    }

    static constexpr std::uint64_t kEmpty = UINT64_MAX;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> slots_;
    std::size_t filled_ = 0;
    std::function<std::string(std::string_view)> keyOf_;
    std::unordered_map<std::string, std::uint32_t, engine::TextHash, std::equal_to<>> byBytes_;
    std::unordered_map<std::string, std::uint32_t> byKey_;
    std::vector<std::string> keys_;
    std::vector<std::uint32_t> rank_;
    bool last_ = false;
    std::string lastBytes_;
    std::uint32_t lastId_ = 0;
};

constexpr std::uint32_t kNone = UINT32_MAX;

// A number for each pair of ids below (rows, cols), none at first.
class PairIndex {
public:
    PairIndex(std::uint32_t rows, std::uint32_t cols) : cols_(cols)
    {
        const std::uint64_t n = std::uint64_t(rows) * cols;
        if (n <= (std::uint64_t(1) << 25))
            flat_.assign(static_cast<std::size_t>(n), kNone);
        else
            sparse_ = true;
    }
    std::uint32_t find(std::uint32_t a, std::uint32_t b) const
    {
        if (!sparse_)
            return flat_[std::size_t(a) * cols_ + b];
        const auto it = map_.find(std::uint64_t(a) << 32 | b);
        return it == map_.end() ? kNone : it->second;
    }
    void set(std::uint32_t a, std::uint32_t b, std::uint32_t v)
    {
        if (!sparse_)
            flat_[std::size_t(a) * cols_ + b] = v;
        else
            map_[std::uint64_t(a) << 32 | b] = v;
    }

private:
    std::uint32_t cols_;
    bool sparse_ = false;
    std::vector<std::uint32_t> flat_;
    std::unordered_map<std::uint64_t, std::uint32_t> map_;
};

// ---- the output ----

// By position: unit code, unit name, school code, school name.
constexpr int kUnitCode = 0;
constexpr int kUnitName = 1;
constexpr int kSchoolCode = 2;
constexpr int kSchoolName = 3;

// The output's field list: head fields, the label, the row code, the rest.
// Text fields and N/F numbers are written into the record bytes; any other
// field through the record.
struct Template {
    std::string table;
    engine::Structure fields;
    std::vector<int> offsets;
    int label = -1;
    int code = -1;
    int bxlx = -1;
    int xxjbz = -1;
    std::vector<int> numIndex;  // per field: its place among the numeric fields, -1 for the others
    int numerics = 0;
    std::vector<int> texts;     // C fields
    std::vector<int> numbers;   // N and F fields
    std::vector<int> others;    // the rest
};

Template readTemplate(const Table& out)
{
    Template t;
    t.table = out.name();
    t.fields = out.structure();
    for (std::size_t i = 0; i < t.fields.size() && t.label < 0; ++i) {
        const std::string& n = t.fields[i].name;
        if (n == "bhname" || n == "zydmname" || n == "zydmname2")
            t.label = static_cast<int>(i);
    }
    if (t.label <= kSchoolName || t.label + 1 >= static_cast<int>(t.fields.size()))
        throw engine::TableError("过录表 " + t.table + " 的字段不全：缺少行名字段 bhname（zydmname2）或其前的单位、学校字段或其后的行号字段");
    t.code = t.label + 1;
    t.bxlx = out.fieldIndex("bxlx");
    t.xxjbz = out.fieldIndex("xxjbz");
    for (std::size_t i = 0; i < t.fields.size(); ++i) {
        const engine::Field& f = t.fields[i];
        const int k = static_cast<int>(i);
        t.offsets.push_back(out.fieldOffset(k));
        t.numIndex.push_back(numericType(f.type) ? t.numerics++ : -1);
        if (f.type == FieldType::Char)
            t.texts.push_back(k);
        else if (f.type == FieldType::Numeric || f.type == FieldType::Float)
            t.numbers.push_back(k);
        else
            t.others.push_back(k);
    }
    return t;
}

// A number into a blank field of `width` bytes as setNum() writes it; false
// when it does not fit.
bool putNumber(char* to, int width, int decimals, const Decimal& v)
{
    char buf[48];
    char* const end = buf + sizeof buf;
    char* p = end;
    if (v.scale() == std::max(decimals, 0) && v.units() >= 0) {
        auto u = static_cast<std::uint64_t>(v.units());
        for (int k = 0; k < decimals; ++k) {
            *--p = static_cast<char>('0' + u % 10);
            u /= 10;
        }
        if (decimals > 0)
            *--p = '.';
        do {
            *--p = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u > 0);
    } else {
        const std::string s = v.toString(decimals);
        if (s.size() > static_cast<std::size_t>(width))
            return false;
        p = end - s.size();
        std::memcpy(p, s.data(), s.size());
    }
    const auto n = static_cast<int>(end - p);
    if (n > width)
        return false;
    std::memcpy(to + (width - n), p, static_cast<std::size_t>(n));
    return true;
}

// ---- the inputs ----

struct School {
    std::string xxdm, xxmc, bxlx, xxjbz;  // stored bytes
    bool clean = true;                    // every one comes back from a conversion unchanged
};

// The schools one school source names (its rows '01', or every row of a
// per-major run), each with the header of its first row; read once per session.
struct SourceSchools {
    std::vector<std::string> seen;  // the school code, trailing blanks removed
    std::vector<School> schools;
};

std::shared_ptr<const SourceSchools> sourceSchools(const char* name, bool perMajor)
{
    const engine::fs::path path = engine::dataDir() / name;
    return model::derived<SourceSchools>(
        path, perMajor ? "transcription.schools" : "transcription.schools01", [&](std::shared_ptr<Table> t) {
            auto out = std::make_shared<SourceSchools>();
            const int xxdm = t->field("xxdm"), xxmc = t->field("xxmc"), bxlx = t->field("bxlx"),
                      xxjbz = t->field("xxjbz");
            const int bh = perMajor ? -1 : t->field("bh");
            std::unordered_set<std::string> seen;
            std::string scratch, last;
            bool any = false;
            for (std::size_t i = 0; i < t->size(); ++i) {
                if (bh >= 0) {
                    const std::string_view b = storedAt(*t, i, bh, scratch);
                    if (!(ascii(b) ? engine::eqExact(b, "01") : engine::eqExact(utf8(b), "01")))
                        continue;
                }
                // The rows of a school stand together: a code as stored before is seen.
                const std::string_view raw = storedAt(*t, i, xxdm, scratch);
                if (any && raw == last)
                    continue;
                any = true;
                last.assign(raw);
                std::string code = engine::trimRight(utf8(last));
                if (!seen.insert(code).second)
                    continue;
                out->seen.push_back(std::move(code));
                School s;
                s.xxdm = storedAt(*t, i, xxdm, scratch);
                s.xxmc = storedAt(*t, i, xxmc, scratch);
                s.bxlx = storedAt(*t, i, bxlx, scratch);
                s.xxjbz = storedAt(*t, i, xxjbz, scratch);
                s.clean = engine::gbkRoundTrips(s.xxdm) && engine::gbkRoundTrips(s.xxmc) &&
                          engine::gbkRoundTrips(s.bxlx) && engine::gbkRoundTrips(s.xxjbz);
                out->schools.push_back(std::move(s));
            }
            return out;
        });
}

// The schools of the school sources in their order, each once.
struct SchoolList {
    std::vector<std::shared_ptr<const SourceSchools>> sources;
    std::vector<const School*> schools;
};

// Made once for the runs of a session: again only when a source was read again.
std::shared_ptr<const SchoolList> schoolList(bool perMajor)
{
    static std::shared_ptr<const SchoolList> made[2];
    std::vector<std::shared_ptr<const SourceSchools>> sources;
    for (const char* name : kSchoolSources)
        sources.push_back(sourceSchools(name, perMajor));
    std::shared_ptr<const SchoolList>& last = made[perMajor ? 1 : 0];
    if (last && last->sources == sources)
        return last;
    auto list = std::make_shared<SchoolList>();
    list->sources = std::move(sources);
    std::unordered_set<std::string_view> seen;
    for (const std::shared_ptr<const SourceSchools>& source : list->sources)
        for (std::size_t i = 0; i < source->schools.size(); ++i)
            if (seen.insert(source->seen[i]).second)
                list->schools.push_back(&source->schools[i]);
    last = list;
    return list;
}

struct CatalogueRow {
    std::string code, name;  // stored bytes
    bool clean = true;
};

std::vector<CatalogueRow> catalogueRows(const std::string& catalogue, const std::string& table, bool perMajor)
{
    const std::shared_ptr<Table> t = model::sharedTable(engine::localDir() / catalogue);
    const int tabcode = t->field("tabcode");
    const int code = t->field(perMajor ? "zydm" : "bh");
    const int name = t->field(perMajor ? "zydmname" : "bhname");
    std::vector<CatalogueRow> rows;
    std::string scratch;
    for (std::size_t i = 0; i < t->size(); ++i) {
        if (engine::asciiLower(engine::trim(utf8(storedAt(*t, i, tabcode, scratch)))) != table)
            continue;
        CatalogueRow r;
        r.code = storedAt(*t, i, code, scratch);
        r.name = storedAt(*t, i, name, scratch);
        r.clean = engine::gbkRoundTrips(r.code) && engine::gbkRoundTrips(r.name);
        rows.push_back(std::move(r));
    }
    return rows;
}

// The group names of a code list: the first record of each code.
std::unordered_map<std::string, std::string> groupNames(Grouping g)
{
    std::unordered_map<std::string, std::string> names;
    if (g == Grouping::Row)
        return names;
    const bool type = g == Grouping::Type;
    const std::shared_ptr<Table> t = model::sharedTable(engine::localDir() / (type ? "bxlx" : "xxjbz"));
    const int code = t->field(type ? "bxlx" : "xxjbz");
    const int name = t->field(type ? "name1" : "xxjbzname");
    for (std::size_t i = 0; i < t->size(); ++i)
        names.try_emplace(engine::trimRight(t->record(i).text(code)), engine::trim(t->record(i).text(name)));
    return names;
}

struct Unit {
    std::string code, name;
};

// The unit of every line: the national unit, or the province of the base
// table's first stored row; nullopt (and a log line) when prov_cod lacks it.
std::optional<Unit> unitOf(const std::string& level, Table& base, const BaseRun& run, model::MessageLog& log)
{
    const int provcode = base.fieldIndex("provcode");
    const std::string source = base.size() == 0 || provcode < 0 ? std::string() : base.record(0).text(provcode);
    const std::string wanted = level == "1" ? "00" : engine::trimRight(engine::fitWidth(source, 2));
    Table units = Table::open(engine::localDir() / "prov_cod");
    const int code1 = units.field("code1"), name1 = units.field("name1");
    for (std::size_t i = 0; i < units.size(); ++i) {
        Record r = units.record(i);
        if (engine::eqExact(r.text(code1), wanted))
            return Unit{engine::trim(r.text(code1)), engine::trim(r.text(name1))};
    }
    if (engine::trim(source).empty())
        log.append(run.base + " 表中无数据，不能生成正确表!.");
    else
        log.append(std::string("请在行政辖区代码库中输入[") + (level == "1" ? "国家级" : "省级") +
                   " ]代码及相关信息方可生成正确表!.");
    return std::nullopt;
}

// ---- the listing ----

// The lines of one run. Every school and row code of the base rows, the
// school list and the catalogue is numbered; a merged line is one per school
// and row code: the base rows first (their duplicates summed, the texts of
// the first), then a zero line for every catalogue row a school of the list
// lacks. A total line per group and row code sums the group's lines and
// takes the other fields from its line of the lowest school code.
class Listing {
public:
    struct Scratch;
    // `transcription`: the school lines are written too (an overlay writes the totals alone).
    Listing(const Template& t, Table& base, Grouping g, bool perMajor, bool transcription, Scratch& scratch);

    void merge(std::shared_ptr<const SchoolList> list, std::vector<CatalogueRow> rows);
    void total(model::MessageLog& log);
    // The output records in their order: total lines before the school lines of
    // their group and row (the school lines only in a transcription), made in
    // the scratch memory; returns their number.
    std::size_t write(Table& out, const std::optional<Unit>& unit);

    struct Line {
        std::uint32_t school, code, group = 0;
        std::uint32_t record;  // the base record, kNone for a zero line
        std::uint32_t at;      // base: its first number in nums_ (a transcription); zero: its school in the list
        std::uint32_t row;     // zero: its catalogue row
        bool clean;            // every text known to come back from a conversion unchanged
    };
    struct Row {
        std::uint32_t record, school, code;
        std::uint32_t line = kNone;
    };
    struct Placed {
        std::uint32_t group, code, school;
        std::uint32_t item;
        bool total;
    };

private:
    struct Total {
        std::uint32_t group, code, lowest;
        std::string label;  // stored bytes
    };
    // Where an output field takes its value from a base record.
    struct From {
        int field = -1;
        bool bytes = false;  // a text field: its stored bytes
        int offset = 0, width = 0;
    };

    void plan();
    std::string groupKey(std::string_view bytes) const;
    // Text `f` of a merged line as stored bytes; empty for none.
    std::string_view text(const Line& l, int f, std::string& scratch) const;
    std::string_view baseText(std::uint32_t record, int f, std::string& scratch) const;
    bool clean(std::uint32_t record, std::uint32_t code);
    std::uint32_t groupOf(const Line& l, std::string& scratch);
    // Text `f` of an output line: a total line (when `total`) or a school line.
    std::string_view lineText(const Line& l, const Total* total, int f, std::string& scratch) const;
    // Writes a line into a record made from the template; the numeric field
    // that does not fit, or -1.
    int putLine(char* rec, const Line& l, const Total* total, const Decimal* nums, std::string& scratch) const;
    void putTexts(char* rec, const Line& l, const Total* total, std::string& scratch) const;
    int putNumbers(char* rec, const Decimal* nums) const;

    const Template& t_;
    Table& base_;
    Grouping g_;
    bool perMajor_;
    bool transcription_;
    std::vector<From> from_;
    // The text fields the output takes from a base record, the bytes last
    // seen in each, and last seen under each row code.
    struct Seen {
        int offset;
        std::size_t width;
        const char* last = nullptr;
        bool clean = true;
        std::vector<std::pair<const char*, bool>> byCode;
    };
    std::vector<Seen> seen_;
    // A school line of a base row: the output's text fields that hold base
    // fields of the same width in the same order, copied in runs; the rest.
    struct Run {
        int to, from;
        std::size_t width;
    };
    std::vector<Run> runs_;
    std::vector<int> rest_;
    std::vector<int> zeroTexts_;  // the text fields a zero line fills
    int major_ = -1, majorOffset_ = 0, majorWidth_ = 0;
    std::size_t baseBytes_ = 0;  // of a base row, up to the last field a school line copies

    Keys schools_, codes_, groups_;
    std::shared_ptr<const SchoolList> schoolList_;
    std::vector<const School*> list_;
    std::vector<CatalogueRow> rows_;
    Reused<Line>& lines_;
    Reused<Decimal>& nums_;  // numerics per base line
    Scratch& scratch_;
    std::vector<Total> totals_;
    std::vector<Decimal> sums_;  // numerics per total
    // The numbers a base row gives: place among the numerics, base field, its
    // place in the record and width when an N or F cell.
    struct Cell {
        int place, field, offset, width;
    };
    std::vector<Cell> cells_;
    std::size_t lineNumbers_ = 0;  // numbers of the base lines in nums_
};

// Memory the runs of a session use again, table after table, rather than
// fresh memory for each.
struct Listing::Scratch {
    Reused<Row> kept;
    Reused<std::uint32_t> totalOf;  // per line
    Reused<Line> lines;
    Reused<Decimal> nums;
    Reused<Placed> placed, by;
    engine::pagepool::Bytes records;

    // Room for `bytes` of records, their former bytes not kept.
    char* recordsOf(std::size_t bytes) { return records.room(bytes); }
};

Listing::Listing(const Template& t, Table& base, Grouping g, bool perMajor, bool transcription, Scratch& scratch)
    : t_(t), base_(base), g_(g), perMajor_(perMajor), transcription_(transcription),
      schools_([w = t.fields[kSchoolCode].width](std::string_view b) { return keyOf(b, w); }),
      codes_([w = t.fields[static_cast<std::size_t>(t.code)].width](std::string_view b) { return keyOf(b, w); }),
      groups_([this](std::string_view b) { return groupKey(b); }), lines_(scratch.lines), nums_(scratch.nums),
      scratch_(scratch)
{
    plan();
}

std::shared_ptr<Listing::Scratch> scratchMemory()
{
    if (!model::readSessionActive())
        return std::make_shared<Listing::Scratch>();
    // Kept beside the first school source, which every run reads.
    return model::derived<Listing::Scratch>(engine::dataDir() / kSchoolSources[0], "transcription.scratch",
                                            [](const std::shared_ptr<Table>&) { return std::make_shared<Listing::Scratch>(); });
}

void Listing::plan()
{
    from_.resize(t_.fields.size());
    for (std::size_t i = 0; i < t_.fields.size(); ++i) {
        if (i == kUnitCode || i == kUnitName)
            continue;
        const int src =
            base_.fieldIndex(i == kSchoolCode ? "xxdm" : i == kSchoolName ? "xxmc" : t_.fields[i].name);
        if (src < 0)
            continue;
        const engine::Field& f = base_.structure()[static_cast<std::size_t>(src)];
        // A number is read only from a number.
        if (t_.numIndex[i] >= 0 && !numericType(f.type))
            continue;
        from_[i] = {src, f.type == FieldType::Char, base_.fieldOffset(src), f.width};
        if (f.type == FieldType::Char && t_.fields[i].type == FieldType::Char)
            seen_.push_back({from_[i].offset, static_cast<std::size_t>(f.width), nullptr, true, {}});
    }
    for (const int f : t_.texts)
        if (f == t_.label || f == t_.code || f == t_.xxjbz || f == t_.bxlx || f == kSchoolName || f == kSchoolCode)
            zeroTexts_.push_back(f);
    for (const int f : t_.texts) {
        const auto i = static_cast<std::size_t>(f);
        const From& s = from_[i];
        if (f == t_.label || !s.bytes || s.width != t_.fields[i].width) {
            rest_.push_back(f);
            continue;
        }
        if (!runs_.empty() && runs_.back().to + static_cast<int>(runs_.back().width) == t_.offsets[i] &&
            runs_.back().from + static_cast<int>(runs_.back().width) == s.offset)
            runs_.back().width += static_cast<std::size_t>(s.width);
        else
            runs_.push_back({t_.offsets[i], s.offset, static_cast<std::size_t>(s.width)});
    }
    for (const From& s : from_)
        if (s.field >= 0)
            baseBytes_ = std::max(baseBytes_, static_cast<std::size_t>(s.offset + s.width));
    if (perMajor_) {
        major_ = base_.field("zydm");
        majorOffset_ = base_.fieldOffset(major_) + 3;
        majorWidth_ = base_.structure()[static_cast<std::size_t>(major_)].width - 3;
    }
}

std::string Listing::groupKey(std::string_view bytes) const
{
    // Row: the code key cut to the group's width; type and sponsor: the stored code.
    switch (g_) {
    case Grouping::Row: return engine::fitWidth(bytes, perMajor_ ? 3 : 2);
    case Grouping::Type: return t_.bxlx < 0 ? "  " : engine::fitWidth(utf8(bytes), 2);
    case Grouping::Sponsor: return t_.xxjbz < 0 ? "   " : engine::fitWidth(utf8(bytes), 3);
    }
    return {};
}

bool Listing::clean(std::uint32_t record, std::uint32_t code)
{
    // The rows of a school repeat its header, those of a row code its name: a
    // field equal to the one before, or to the last under its code, is known.
    const char* r = base_.rawRecord(record);
    bool all = true;
    for (Seen& s : seen_) {
        const char* p = r + s.offset;
        if (!s.last || std::memcmp(p, s.last, s.width) != 0) {
            if (s.byCode.size() <= code)
                s.byCode.resize(std::max<std::size_t>(codes_.size(), code + 1), {nullptr, true});
            auto& [last, known] = s.byCode[code];
            if (!last || std::memcmp(p, last, s.width) != 0) {
                last = p;
                known = engine::gbkRoundTrips({p, s.width});
            }
            s.last = p;
            s.clean = known;
        }
        all = all && s.clean;
    }
    return all;
}

std::string_view Listing::baseText(std::uint32_t record, int f, std::string& scratch) const
{
    const From& s = from_[static_cast<std::size_t>(f)];
    if (s.field < 0)
        return {};
    if (s.bytes)
        return {base_.rawRecord(record) + s.offset, static_cast<std::size_t>(s.width)};
    scratch = engine::toGbk(base_.record(record).text(s.field));
    return scratch;
}

std::string_view Listing::text(const Line& l, int f, std::string& scratch) const
{
    if (l.record != kNone)
        return baseText(l.record, f, scratch);
    // A zero line: the school's header, the catalogue's row (the later ones win).
    const School& s = *list_[l.at];
    const CatalogueRow& r = rows_[l.row];
    if (f == t_.label)
        return r.name;
    if (f == t_.code)
        return r.code;
    if (f == t_.xxjbz)
        return s.xxjbz;
    if (f == t_.bxlx)
        return s.bxlx;
    if (f == kSchoolName)
        return s.xxmc;
    if (f == kSchoolCode)
        return s.xxdm;
    return {};
}

std::uint32_t Listing::groupOf(const Line& l, std::string& scratch)
{
    switch (g_) {
    case Grouping::Row: return groups_.of(codes_.key(l.code));
    case Grouping::Type: return groups_.of(t_.bxlx < 0 ? std::string_view() : text(l, t_.bxlx, scratch));
    case Grouping::Sponsor: return groups_.of(t_.xxjbz < 0 ? std::string_view() : text(l, t_.xxjbz, scratch));
    }
    return 0;
}

void Listing::merge(std::shared_ptr<const SchoolList> list, std::vector<CatalogueRow> rows)
{
    schoolList_ = std::move(list);
    list_ = schoolList_->schools;
    rows_ = std::move(rows);
    std::string scratch;
    // The base rows (per-major tables: their summary rows only) and their codes.
    Reused<Row>& kept = scratch_.kept;
    kept.clear();
    kept.reserve(base_.size());
    const std::size_t count = base_.size();
    const int codeAt = from_[static_cast<std::size_t>(t_.code)].offset, schoolAt = from_[kSchoolCode].offset;
    for (std::size_t i = 0; i < count; ++i) {
        if (i + 8 < count) {
            // the codes of a row some rows ahead
            const char* ahead = base_.rawRecord(i + 8);
            __builtin_prefetch(ahead + schoolAt);
            __builtin_prefetch(ahead + codeAt);
            if (major_ >= 0)
                __builtin_prefetch(ahead + majorOffset_);
        }
        if (major_ >= 0) {
            const char* p = base_.rawRecord(i) + majorOffset_;
            if (!std::all_of(p, p + std::max(majorWidth_, 0), [](char c) { return c == ' ' || c == '\0'; }))
                continue;  // a major row
        }
        const auto record = static_cast<std::uint32_t>(i);
        const std::uint32_t school = schools_.of(baseText(record, kSchoolCode, scratch));
        kept.push_back({record, school, codes_.of(baseText(record, t_.code, scratch))});
    }
    std::vector<std::uint32_t> listed;
    for (const School* s : list_)
        listed.push_back(schools_.of(s->xxdm));
    std::vector<std::uint32_t> rowCodes;
    for (const CatalogueRow& r : rows_)
        rowCodes.push_back(codes_.of(r.code));
    schools_.rank();
    codes_.rank();

    cells_.clear();
    for (std::size_t f = 0; f < t_.fields.size(); ++f)
        if (t_.numIndex[f] >= 0 && from_[f].field >= 0) {
            const FieldType type = base_.structure()[static_cast<std::size_t>(from_[f].field)].type;
            const bool cell = type == FieldType::Numeric || type == FieldType::Float;
            cells_.push_back({t_.numIndex[f], from_[f].field, cell ? from_[f].offset : -1, from_[f].width});
        }

    // A line per school and row code, its numbers summed by total().
    PairIndex at(schools_.size(), codes_.size());
    lines_.clear();
    lines_.reserve(kept.size());
    lineNumbers_ = 0;
    // A transcription tests the texts of each line's row: those of the rows
    // some rows ahead are asked for.
    int textsFrom = INT32_MAX, textsTo = 0;
    if (transcription_)
        for (const Seen& t : seen_) {
            textsFrom = std::min(textsFrom, t.offset);
            textsTo = std::max(textsTo, t.offset + static_cast<int>(t.width));
        }
    for (std::size_t k = 0; k < kept.size(); ++k) {
        if (k + 8 < kept.size() && textsFrom < textsTo) {
            const char* ahead = base_.rawRecord(kept[k + 8].record);
            for (int b = textsFrom; b < textsTo; b += 64)
                __builtin_prefetch(ahead + b);
        }
        Row& r = kept[k];
        r.line = at.find(r.school, r.code);
        if (r.line != kNone)
            continue;
        r.line = static_cast<std::uint32_t>(lines_.size());
        at.set(r.school, r.code, r.line);
        lines_.push_back({r.school, r.code, 0, r.record, static_cast<std::uint32_t>(lineNumbers_), 0,
                          transcription_ && clean(r.record, r.code)});
        if (transcription_)
            lineNumbers_ += static_cast<std::size_t>(t_.numerics);
    }
    for (std::uint32_t row = 0; row < rows_.size(); ++row) {
        const std::uint32_t code = rowCodes[row];
        for (std::uint32_t i = 0; i < list_.size(); ++i) {
            if (at.find(listed[i], code) != kNone)
                continue;
            at.set(listed[i], code, static_cast<std::uint32_t>(lines_.size()));
            lines_.push_back({listed[i], code, 0, kNone, i, row, list_[i]->clean && rows_[row].clean});
        }
    }
    // The group of a line: by its row code, or by its school's type or sponsor.
    std::vector<std::uint32_t> ofCode, ofListed;
    if (g_ == Grouping::Row)
        for (std::uint32_t c = 0; c < codes_.size(); ++c)
            ofCode.push_back(groups_.of(codes_.key(c)));
    for (Line& l : lines_) {
        if (g_ == Grouping::Row) {
            l.group = ofCode[l.code];
        } else if (l.record != kNone) {
            l.group = groupOf(l, scratch);
        } else {
            if (ofListed.empty())
                ofListed.assign(list_.size(), kNone);
            std::uint32_t& group = ofListed[l.at];
            if (group == kNone)
                group = groupOf(l, scratch);
            l.group = group;
        }
    }
    groups_.rank();
}

void Listing::total(model::MessageLog& log)
{
    const auto numerics = static_cast<std::size_t>(t_.numerics);
    PairIndex at(groups_.size(), codes_.size());
    Reused<std::uint32_t>& totalOf = scratch_.totalOf;
    totalOf.resize(lines_.size());
    for (std::uint32_t i = 0; i < lines_.size(); ++i) {
        const Line& m = lines_[i];
        std::uint32_t k = at.find(m.group, m.code);
        if (k == kNone) {
            k = static_cast<std::uint32_t>(totals_.size());
            at.set(m.group, m.code, k);
            totals_.push_back({m.group, m.code, i, {}});
        } else if (schools_.rank(m.school) < schools_.rank(lines_[totals_[k].lowest].school)) {
            totals_[k].lowest = i;
        }
        totalOf[i] = k;
    }
    // The numbers of each base row into its total and, in a transcription, its line.
    sums_.assign(totals_.size() * numerics, Decimal());
    if (transcription_) {
        // A line's first row sets each of its numbers where every number has a cell.
        if (nums_.size() < lineNumbers_)
            nums_.resize(lineNumbers_);
        if (cells_.size() != numerics)
            std::fill_n(nums_.begin(), lineNumbers_, Decimal());
    }
    const auto decode = [&](std::uint32_t record, const Cell& c) {
        Decimal v;
        if (c.offset >= 0 && engine::parseCellFast(base_.rawRecord(record) + c.offset, c.width, v))
            return v;
        return base_.record(record).num(c.field);
    };
    // The cells of the rows some rows ahead asked for: they lie beyond what
    // the merge read of each row.
    int first = INT32_MAX, last = 0;
    for (const Cell& c : cells_)
        if (c.offset >= 0) {
            first = std::min(first, c.offset);
            last = std::max(last, c.offset + c.width);
        }
    constexpr std::size_t kAhead = 8;
    const Reused<Row>& kept = scratch_.kept;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        if (k + kAhead < kept.size() && first < last) {
            const char* row = base_.rawRecord(kept[k + kAhead].record);
            for (int b = first; b < last; b += 64)
                __builtin_prefetch(row + b);
            __builtin_prefetch(row + last - 1);
        }
        const Row& r = kept[k];
        Decimal* s = sums_.data() + std::size_t(totalOf[r.line]) * numerics;
        const Line& l = lines_[r.line];
        Decimal* n = transcription_ ? nums_.data() + l.at : nullptr;
        const bool first = l.record == r.record;
        for (const Cell& c : cells_) {
            const Decimal v = decode(r.record, c);
            s[c.place] += v;
            if (!n)
                continue;
            if (first)
                n[c.place] = v;
            else
                n[c.place] += v;
        }
    }
    const auto names = groupNames(g_);
    std::string scratch;
    for (Total& s : totals_) {
        const std::string row = engine::trim(utf8(text(lines_[s.lowest], t_.label, scratch)));
        std::string label;
        if (g_ == Grouping::Row) {
            label = " " + row;
        } else {
            const std::string& group = groups_.key(s.group);
            std::string name;
            if (auto n = names.find(engine::trimRight(group)); n != names.end())
                name = n->second;
            else
                log.append("错误的编码==》[" + group + " ].");
            label = "  " + name + "：" + row;
        }
        s.label = engine::toGbk(label);
    }
}

std::string_view Listing::lineText(const Line& l, const Total* total, int f, std::string& scratch) const
{
    if (!total)
        return text(l, f == t_.label ? kSchoolName : f, scratch);
    if (f == t_.label)
        return total->label;
    if (f == kSchoolCode || f == kSchoolName)
        return {};
    return text(l, f, scratch);
}

int Listing::putLine(char* rec, const Line& l, const Total* total, const Decimal* nums, std::string& scratch) const
{
    if (!total && l.clean && l.record == kNone) {
        // A school line of a zero line: the school's header, the catalogue's row.
        for (const int f : zeroTexts_) {
            const auto at = static_cast<std::size_t>(f);
            putGbk(rec + t_.offsets[at], t_.fields[at].width, lineText(l, total, f, scratch));
        }
    } else if (!total && l.clean) {
        // A school line of a base row: its texts as they stand in the row.
        const char* r = base_.rawRecord(l.record);
        for (const Run& run : runs_)
            std::memcpy(rec + run.to, r + run.from, run.width);
        for (const int f : rest_) {
            const auto at = static_cast<std::size_t>(f);
            putGbk(rec + t_.offsets[at], t_.fields[at].width, lineText(l, total, f, scratch));
        }
    } else {
        putTexts(rec, l, total, scratch);
    }
    return putNumbers(rec, nums);
}

void Listing::putTexts(char* rec, const Line& l, const Total* total, std::string& scratch) const
{
    for (const int f : t_.texts) {
        const auto at = static_cast<std::size_t>(f);
        const std::string_view bytes = lineText(l, total, f, scratch);
        if (l.clean || (total && f == t_.label))
            putGbk(rec + t_.offsets[at], t_.fields[at].width, bytes);
        else
            putText(rec + t_.offsets[at], t_.fields[at].width, bytes);
    }
}

int Listing::putNumbers(char* rec, const Decimal* nums) const
{
    if (!nums)
        return -1;
    for (const int f : t_.numbers) {
        const auto at = static_cast<std::size_t>(f);
        const Decimal& v = nums[t_.numIndex[at]];
        if (v.isZero())
            continue;  // the template's zero
        const engine::Field& field = t_.fields[at];
        char* p = rec + t_.offsets[at];
        std::memset(p, ' ', static_cast<std::size_t>(field.width));
        if (!putNumber(p, field.width, field.decimals, v))
            return f;
    }
    return -1;
}

std::size_t Listing::write(Table& out, const std::optional<Unit>& unit)
{
    Reused<Placed>& placed = scratch_.placed;
    placed.clear();
    placed.reserve(totals_.size() + (transcription_ ? lines_.size() : 0));
    for (std::uint32_t k = 0; k < totals_.size(); ++k)
        placed.push_back({groups_.rank(totals_[k].group), codes_.rank(totals_[k].code), 0, k, true});
    if (transcription_)
        for (std::uint32_t i = 0; i < lines_.size(); ++i) {
            const Line& l = lines_[i];
            placed.push_back({groups_.rank(l.group), codes_.rank(l.code), schools_.rank(l.school), i, false});
        }
    // In order of group, row code, total line first, school code: counted
    // out by school, then by the rest (each pass keeps the order of the one
    // before), where the ranks are few enough.
    const std::uint64_t buckets = std::uint64_t(groups_.size()) * codes_.size() * 2;
    if (buckets <= (std::uint64_t(1) << 22)) {
        Reused<Placed>& by = scratch_.by;
        by.resize(placed.size());
        const auto countOut = [&](std::size_t n, auto key) {
            std::vector<std::uint32_t> at(n + 1, 0);
            for (const Placed& p : placed)
                ++at[key(p) + 1];
            for (std::size_t k = 1; k <= n; ++k)
                at[k] += at[k - 1];
            for (const Placed& p : placed)
                by[at[key(p)]++] = p;
            placed.swap(by);
        };
        countOut(schools_.size(), [](const Placed& p) { return p.school; });
        const std::uint32_t codes = codes_.size();
        countOut(static_cast<std::size_t>(buckets), [codes](const Placed& p) {
            return (std::size_t(p.group) * codes + p.code) * 2 + (p.total ? 0 : 1);
        });
    } else {
        std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
            if (a.group != b.group)
                return a.group < b.group;
            if (a.code != b.code)
                return a.code < b.code;
            if (a.total != b.total)
                return a.total;
            return a.school < b.school;
        });
    }

    // Every line starts from a blank record with its numbers zero and the unit set.
    const std::size_t len = static_cast<std::size_t>(out.recordLength());
    std::string blank(out.blankRecord());
    for (const int f : t_.numbers) {
        const auto at = static_cast<std::size_t>(f);
        if (!putNumber(blank.data() + t_.offsets[at], t_.fields[at].width, t_.fields[at].decimals, Decimal()) &&
            !placed.empty())
            throw engine::widthError(out, 0, f, Decimal());
    }
    if (unit) {
        putGbk(blank.data() + t_.offsets[kUnitCode], t_.fields[kUnitCode].width, engine::toGbk(unit->code));
        putGbk(blank.data() + t_.offsets[kUnitName], t_.fields[kUnitName].width, engine::toGbk(unit->name));
    }
    const auto numerics = static_cast<std::size_t>(t_.numerics);
    char* const records = scratch_.recordsOf(placed.size() * len);
    std::string scratch;
    // The lines are read out of the order of the base rows: each line's
    // record, numbers and base row are asked for some lines ahead.
    constexpr std::size_t kAhead = 8;
    const std::size_t n = placed.size();
    const std::size_t numBytes = numerics * sizeof(Decimal);
    const auto lineOf = [&](const Placed& p) -> const Line& { return lines_[p.total ? totals_[p.item].lowest : p.item]; };
    for (std::size_t k = 0; k < n; ++k) {
        if (k + 2 * kAhead < n)
            __builtin_prefetch(&lineOf(placed[k + 2 * kAhead]));
        if (k + kAhead < n && !placed[k + kAhead].total) {
            const Line& a = lineOf(placed[k + kAhead]);
            if (a.record != kNone) {
                const char* from = reinterpret_cast<const char*>(nums_.data() + a.at);
                for (std::size_t b = 0; b < numBytes; b += 64)
                    __builtin_prefetch(from + b);
                const char* row = base_.rawRecord(a.record);
                for (std::size_t b = 0; b < baseBytes_; b += 64)
                    __builtin_prefetch(row + b);
            }
        }
        const Placed& p = placed[k];
        char* rec = records + k * len;
        std::memcpy(rec, blank.data(), len);
        const Total* total = p.total ? &totals_[p.item] : nullptr;
        const Line& l = lines_[total ? total->lowest : p.item];
        const Decimal* nums = total ? sums_.data() + std::size_t(p.item) * numerics
                              : l.record != kNone ? nums_.data() + l.at
                                                  : nullptr;
        if (const int f = putLine(rec, l, total, nums, scratch); f >= 0)
            throw engine::widthError(out, k, f, nums[t_.numIndex[static_cast<std::size_t>(f)]]);
    }
    if (t_.others.empty())
        return placed.size();
    // Fields of other types, through a record of the output made from the line's bytes.
    char* const scratchRecord = out.appendRecords(1);
    for (std::size_t k = 0; k < placed.size(); ++k) {
        const Placed& p = placed[k];
        std::memcpy(scratchRecord, records + k * len, len);
        Record r = out.record(0);
        const Total* total = p.total ? &totals_[p.item] : nullptr;
        const Line& l = lines_[total ? total->lowest : p.item];
        const Decimal* nums = total ? sums_.data() + std::size_t(p.item) * numerics
                              : l.record != kNone ? nums_.data() + l.at
                                                  : nullptr;
        for (const int f : t_.others) {
            const auto at = static_cast<std::size_t>(f);
            if (t_.numIndex[at] >= 0) {
                r.setNum(f, nums ? nums[t_.numIndex[at]] : Decimal());
                continue;
            }
            const std::string_view bytes = lineText(l, total, f, scratch);
            if (!bytes.empty())
                r.setText(f, engine::fromGbk(bytes));
        }
        std::memcpy(records + k * len, scratchRecord, len);
    }
    return placed.size();
}

// The line of an input that is missing, named as the survey names it ("data/gjj212").
std::string missingLine(const std::string& shown, const engine::fs::path& path)
{
    return shown + " " + engine::Table::absence(path) + "，不能生成正确表!.";
}

// The tables a run reads, as survey paths, that are missing.
std::vector<std::string> missingInputs(const BaseRun& run, Grouping g)
{
    std::vector<std::pair<std::string, engine::fs::path>> inputs = {
        {run.base, engine::resolve(run.base)},
        {run.output, engine::resolve(run.output)},
    };
    const std::string catalogue = run.perMajor ? "bhzydm2" : "bhgjj";
    inputs.emplace_back(surveyPath("local", catalogue), engine::localDir() / catalogue);
    for (const char* s : kSchoolSources)
        inputs.emplace_back(surveyPath("data", s), engine::dataDir() / s);
    inputs.emplace_back(surveyPath("local", "prov_cod"), engine::localDir() / "prov_cod");
    if (g != Grouping::Row) {
        const char* list = g == Grouping::Type ? "bxlx" : "xxjbz";
        inputs.emplace_back(surveyPath("local", list), engine::localDir() / list);
    }
    std::vector<std::string> missing;
    for (const auto& [shown, path] : inputs)
        if (!engine::Table::exists(path))
            missing.push_back(missingLine(shown, path));
    return missing;
}

void run(const BaseRun& run, model::MessageLog& log)
{
    if (run.freshLog)
        log.start(kHeaderBlanks, fileName(run.output) + " ->迭加、过 录 表 生 成 报 告");

    const engine::fs::path flag1 = engine::localDir() / "flag1";
    if (!Table::exists(flag1)) {
        log.append(missingLine(surveyPath("local", "flag1"), flag1));
        return;
    }
    std::string level, grouping;
    {
        Table f = Table::open(flag1);
        if (f.size() > 0) {
            level = f.record(0).trimmed("level1");
            grouping = f.record(0).trimmed("djgllevel");
        }
    }
    if (level != "1" && level != "2") {
        log.append(kSchoolLevel);
        return;
    }
    Grouping g;
    if (grouping.empty() || grouping == "1")
        g = Grouping::Row;
    else if (grouping == "2")
        g = Grouping::Type;
    else if (grouping == "3")
        g = Grouping::Sponsor;
    else {
        log.append("过录、迭加的分组代码[" + grouping + " ]无效，请先选择按何种代码过录（迭加）!.");
        return;
    }
    const std::vector<std::string> missing = missingInputs(run, g);
    for (const std::string& line : missing)
        log.append(line);
    if (!missing.empty())
        return;

    Table out = model::openOutput(engine::resolve(run.output));
    const Template t = readTemplate(out);
    // The base table, the school sources and the catalogues are read once
    // for the session's runs.
    const std::shared_ptr<Table> shared = model::sharedTable(engine::resolve(run.base));
    Table& base = *shared;
    const std::string table = tableName(run.base);

    const std::shared_ptr<Listing::Scratch> scratch = scratchMemory();
    Listing listing(t, base, g, run.perMajor, run.transcription, *scratch);
    listing.merge(schoolList(run.perMajor), catalogueRows(run.perMajor ? "bhzydm2" : "bhgjj", table, run.perMajor));
    listing.total(log);
    const std::optional<Unit> unit = unitOf(level, base, run, log);
    std::size_t lines = 0;
    try {
        lines = listing.write(out, unit);
    } catch (const engine::UnfitTable& e) {
        // A total too wide for its field: the old lines stay.
        log.append(model::unfitLine(e, {}));
        return;
    }
    engine::saveRecords(std::move(out), scratch->records.data(), lines);
}

}  // namespace

void transcribeBase(const BaseRun& r)
{
    model::MessageLog log;
    try {
        run(r, log);
    } catch (...) {
        log.save();
        throw;
    }
    log.save();
}

const std::vector<BaseTable>& baseTables()
{
    static const std::vector<BaseTable> list = [] {
        std::vector<BaseTable> v;
        const auto& layouts = model::transcribedBaseTables();
        for (std::size_t i = 0; i < layouts.size() && i < std::size(kTitles); ++i)
            v.push_back({layouts[i]->name, kTitles[i], layouts[i]->key == model::RowKey::Zydm});
        return v;
    }();
    return list;
}

std::string listEntry(const BaseTable& t)
{
    return model::formEntry(t.name, t.title);
}

BaseRun runOf(const BaseTable& t, bool transcription, bool freshLog)
{
    return {freshLog, surveyPath("data", t.name), surveyPath("local", "gl" + t.name), transcription, t.perMajor};
}

void registerBasePrograms()
{
    progs::add("gglgjjal", [](const progs::Args& a) {
        transcribeBase({progs::flagArg(a, 0, true), progs::textArg(a, 1), progs::textArg(a, 2),
                        progs::flagArg(a, 3, true), progs::flagArg(a, 4, false)});
    });
}

}  // namespace qv::transcription
