// The summary builder frame: one run pattern for every builder of a summary
// table gjzNNN, driven by the builder's descriptor. No Qt inside.
//
// A builder is a Builder: its table, R and K, its sources in reading order,
// the institution kind it counts, its classification (tests that put each
// source record into accumulator rows, or write a warning line), the write
// map that sums accumulator rows into output rows, and, where it has one, a
// pass of its own over the institution list.
//
// compute() is the classification alone: a pure function of the sources in
// memory and a filter on them (every school, or the schools of one
// province), giving the R output rows and the warning lines. build() is the
// whole run: the log header, the presence of every input (a missing one
// writes a line naming it and leaves the old table), compute(), the output
// rewritten whole with its row names and the unit stamp of the level of use.
#pragma once

#include "engine/decimal.h"
#include "engine/grid.h"
#include "engine/table.h"
#include "engine/text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace qv::summary {

namespace fs = std::filesystem;
using engine::Decimal;

// The schools the national all-tables run leaves out of every institution list.
inline constexpr std::array<std::string_view, 3> kNationalExclusions = {"11413", "11415", "10425"};

// The unit stamp of the national level.
inline constexpr std::string_view kNationalCode = "00   ";
inline constexpr std::string_view kNationalName = "Harnel";

// Header of a builder's own log: 45 blanks, then "<code>->数 据 汇 总 报 告".
inline constexpr int kHeaderBlanks = 45;
std::string headerTitle(std::string_view code);
// The line of an input that is missing: "<path>.dbf 不存在  无法生成综表<table>"
// (a folder in its place named as such, see model::missingFile).
std::string missingLine(const fs::path& path, std::string_view table);
// The line of an input the start made afresh that holds no record, from
// which the table is built as from any empty table:
// "<path>.dbf 是启动时新建的空表（原表文件不存在），综表<table> 按空表生成".
std::string afreshLine(const fs::path& path, std::string_view table);

// The groups of xxjbz (sponsorOf below).
enum class Sponsor { Harnel, OtherCentral, LocalEducation, LocalOther, Private, None };

// ---- sources in memory ----

// The code fields a classification reads.
enum class F { xxdm, xxmc, provcode, provname, bxlx, xzlb, xxjbz, bh, zydm, zydmdz };
inline constexpr int kFieldCount = 10;

// A few codes, compared with a code as stored (short ones as one word).
class CodeSet {
public:
    explicit CodeSet(const std::vector<std::string>& codes);
    bool contains(std::string_view code) const;
    // A code of up to seven characters in the form key() gives it.
    bool containsKey(std::uint64_t key) const { return std::find(short_.begin(), short_.end(), key) != short_.end(); }
    static std::uint64_t key(std::string_view code);  // code of up to seven characters

private:
    std::vector<std::uint64_t> short_;  // codes of up to seven characters, packed
    std::vector<std::string> long_;
};

// A base table read whole (once per run within a model::ReadSession).
class Input {
public:
    Input(std::string name, std::shared_ptr<engine::Table> table);
    const std::string& name() const { return name_; }
    std::size_t size() const { return table_->size(); }
    // The stored bytes of record `rec`, for rawAt().
    const char* record(std::size_t rec) const { return table_->rawRecord(rec); }
    // A field's stored bytes (GBK, blank padded); empty when the table lacks it.
    std::string_view raw(std::size_t rec, F field) const { return rawAt(record(rec), field); }
    std::string_view rawAt(const char* record, F field) const
    {
        const Place& p = fields_[static_cast<std::size_t>(field)];
        return p.offset < 0 ? std::string_view() : std::string_view(record + p.offset, p.width);
    }
    // Cell x<i>; zero when the table has no such cell.
    Decimal x(std::size_t rec, int i) const;
    bool hasField(F field) const { return fields_[static_cast<std::size_t>(field)].offset >= 0; }
    bool deleted(std::size_t rec) const;
    // The first character of every record's xxdm (' ' when blank or when the
    // table has none), made once: builders of one kind skip the others
    // without touching their records.
    const std::vector<char>& kinds() const;
    // Every record's provcode as stored, made once: codes[of[rec]].
    struct Codes {
        std::vector<std::string_view> codes;  // distinct, in order of first use
        std::vector<std::uint32_t> of;
    };
    const Codes& provinces() const;
    // Of each record's `field`: whether it goes on beyond its first three
    // characters (not all blank there), and its first three characters as
    // CodeSet::key() gives them; and each record's bh read as a number: made
    // once for every builder that asks.
    struct CodeParts {
        std::vector<char> major;
        std::vector<std::uint32_t> category;
        void set(std::size_t rec, std::string_view code);
    };
    const CodeParts& codeParts(F field) const;
    const std::vector<int>& rowNumbers() const;
    // Each record's bh without its blanks as CodeSet::key() gives it (kLongRow
    // when it is longer than seven characters), and its sponsor group.
    static constexpr std::uint64_t kLongRow = ~std::uint64_t(0);
    const std::vector<std::uint64_t>& rowKeys() const;
    const std::vector<Sponsor>& sponsors() const;
    // Cell x<i> of every record, decoded once: value(rec) as x(rec, i) gives it.
    class CellColumn {
    public:
        // The cell did not decode: value() throws its error.
        bool bad(std::size_t rec) const { return anyBad_ && (*bad_)[rec]; }
        // Zero, and not a cell that did not decode: nothing to add.
        bool zero(std::size_t rec) const
        {
            if (bad(rec))
                return false;
            return small_ ? small_[rec] == 0 : !values_ || values_[rec].isZero();
        }
        int cell() const { return i_; }
        Decimal value(std::size_t rec) const
        {
            if (!small_ && !values_)
                return Decimal();
            if (anyBad_ && (*bad_)[rec])
                return in_->decodeAgain(rec, i_);
            return small_ ? Decimal::fromUnits(small_[rec], scale_) : values_[rec];
        }

    private:
        friend class Input;
        const Input* in_ = nullptr;
        int i_ = 0;
        const std::int32_t* small_ = nullptr;  // the units of the compact form
        int scale_ = 0;
        const Decimal* values_ = nullptr;  // none of either: the table has no x<i>
        const std::vector<bool>* bad_ = nullptr;
        bool anyBad_ = false;
    };
    CellColumn cellColumn(int i) const;
    // Results made over this table (and others beside it) kept for as long
    // as it lives: a classification that several builders share.
    std::shared_ptr<const void> kept(std::string_view key) const
    {
        const auto it = kept_.find(key);
        return it == kept_.end() ? nullptr : it->second;
    }
    void keep(std::string key, std::shared_ptr<const void> made) const { kept_[std::move(key)] = std::move(made); }
    // Decodes the cells x<i> of `cells` that are not decoded yet, in one
    // pass over the records; cellColumn() decodes its own column alone.
    void decode(const std::vector<int>& cells) const;

private:
    struct Place {
        int offset = -1;  // within the record; -1 when the table lacks the field
        std::size_t width = 0;
    };
    // The cells of x<i> decoded whole on first use; a cell that does not
    // decode is marked and decoded again when asked for, to throw its error.
    // Compact while every cell has one scale and small units (the usual
    // column), else the decimals themselves.
    struct Column {
        bool made = false;
        bool anyBad = false;
        bool compact = true;
        int scale = 0;
        std::vector<std::int32_t> small;
        std::vector<Decimal> values;
        std::vector<bool> bad;
    };
    const Column& column(int i) const;
    Decimal decodeAgain(std::size_t rec, int i) const;  // a cell that did not decode: throws its error

    std::string name_;
    std::shared_ptr<engine::Table> table_;
    std::array<Place, kFieldCount> fields_{};
    std::vector<int> cells_;  // cells_[i] = field of x<i>, -1 when missing
    mutable std::vector<Column> columns_;
    mutable std::vector<char> kinds_;
    mutable Codes provinces_;
    mutable std::array<CodeParts, kFieldCount> codeParts_;
    mutable std::array<bool, kFieldCount> codePartsMade_{};  // those not described
    mutable std::vector<int> rowNumbers_;
    mutable std::vector<std::uint64_t> rowKeys_;
    mutable std::vector<Sponsor> sponsors_;
    mutable std::map<std::string, std::shared_ptr<const void>, std::less<>> kept_;
    mutable bool described_ = false;
    // The kinds, provinces, row numbers and the parts of these codes of every
    // record, made in one pass (with the first cells decoded, when they come first).
    static constexpr std::array<F, 2> kDescribedCodes = {F::zydm, F::zydmdz};
    void describe() const;
    void startDescribing() const;
    void describeRecord(std::size_t rec, const char* data) const;
};

// The sources of a build by table name.
using Inputs = std::map<std::string, std::shared_ptr<const Input>, std::less<>>;

// A source record as the tests see it. Positions count from 1.
class Rec {
public:
    // `code`: the classification code where it is not the field as stored.
    Rec(const Input& in, std::size_t rec, F field, std::string_view code = {})
        : in_(&in), rec_(rec), data_(in.record(rec)), code_(code.data() ? code : in.rawAt(data_, field)),
          field_(code.data() ? -1 : static_cast<int>(field))
    {
    }
    std::string_view raw(F field) const { return in_->rawAt(data_, field); }
    std::string_view xxdm() const { return raw(F::xxdm); }
    char kind() const;  // first character of xxdm, ' ' when blank
    // The classification code of the source (zydm, zydmdz or bh) and its parts.
    std::string_view code() const { return code_; }
    std::string_view at(int from, int length) const;  // characters of the code, blank beyond its end
    std::string_view category() const { return at(1, 3); }
    // The category as CodeSet compares it, worked out once.
    std::uint64_t categoryKey() const;
    bool major() const;  // the code beyond the category is not all blank
    // Characters from..from+length-1 of the code read as a number: leading
    // blanks skipped, digits up to the first other character; 0 when none.
    int number(int from, int length) const;
    // The same characters read as a number when every one is a digit; -1 otherwise.
    int digits(int from, int length) const;
    // The numeric value of bh (leading blanks skipped, digits read).
    int rowNumber() const;
    // The sponsor group of xxjbz.
    Sponsor sponsor() const { return in_->sponsors()[rec_]; }
    // Whether bh without its blanks is `key` (CodeSet::key() of a code of up
    // to seven characters), or one of `set`.
    bool rowIs(std::uint64_t key) const;
    bool rowIn(const CodeSet& set) const;
    // The numeric value of any code field, read the same way.
    int value(F field) const;
    Decimal x(int i) const { return in_->x(rec_, i); }
    // A field as stored, UTF-8, for warning lines.
    std::string text(F field) const;
    const Input& input() const { return *in_; }

private:
    const Input* in_;
    std::size_t rec_;
    const char* data_;
    std::string_view code_;
    int field_;  // the field code_ is, as stored; -1 for a code of its own
    // Worked out on first use: the tests of a record ask again and again.
    mutable int rowNumber_ = -1;
    mutable signed char major_ = -1;
    mutable std::uint64_t category_ = kNoKey;
    static constexpr std::uint64_t kNoKey = ~std::uint64_t(0);
};


// ---- classification ----

// What a test asks of a record's classification code, where that is what
// it asks first: the category one of `categories`, and a major code (or a
// summary row, major false). Records that cannot hold are passed over
// without the test being asked.
struct CodeHint {
    CodeSet categories;
    bool major = false;
    bool admits(std::uint64_t category, bool isMajor) const
    {
        return isMajor == major && categories.containsKey(category);
    }
};

// A test of a record, with the CodeHint of what it asks where it has one.
class Pred {
public:
    Pred() = default;
    Pred(std::nullptr_t) {}  // NOLINT: no test
    template <typename Fn>
        requires(!std::is_same_v<std::decay_t<Fn>, Pred> && std::is_invocable_r_v<bool, const Fn&, const Rec&>)
    Pred(Fn fn) : test_(std::move(fn))  // NOLINT: any test converts
    {
    }
    // `test` holds only for records that `hint` admits.
    Pred(std::function<bool(const Rec&)> test, std::shared_ptr<const CodeHint> hint)
        : test_(std::move(test)), hint_(std::move(hint))
    {
    }
    bool operator()(const Rec& r) const { return test_(r); }
    explicit operator bool() const { return static_cast<bool>(test_); }
    const std::shared_ptr<const CodeHint>& hint() const { return hint_; }

private:
    std::function<bool(const Rec&)> test_;
    std::shared_ptr<const CodeHint> hint_;
};
using RowOf = std::function<int(const Rec&)>;  // accumulator row; 0: none

// Cell x<from> of the record is added into accumulator column `to`.
struct Cell {
    int from;
    int to;
};
using Cells = std::vector<Cell>;

// Records of source `source` for which `when` holds go into accumulator row
// row(record), their cells added as `cells` says. Where the cells a record
// adds depend on the record, choice(record) picks them among `choices`
// (from 1; 0: the record is not taken, `when` not asked) and `cells` is unused.
struct Take {
    int source = 0;
    Pred when;
    RowOf row;
    Cells cells;
    std::function<int(const Rec&)> choice = nullptr;
    std::vector<Cells> choices = {};
};

// Records of source `source` for which `when` holds write the line text(record).
struct Warn {
    int source = 0;
    Pred when;
    std::function<std::string(const Rec&)> text;
};

// The tests of one record run in their order; one record may go into several rows.
using Test = std::variant<Take, Warn>;

// Measures side by side, a block of `width` columns each from `first`: cell
// from[i] into the block's first column (the total) and into its column `part`
// (1 ..width-1).
Cells blocks(std::initializer_list<int> from, int first, int width, int part);

// Output row i is the sum of accumulator rows first, first + step, ... <= last.
struct WriteMap {
    int first = 1;
    int last = 1;
    int step = 1;
};
// Output row i from accumulator row i, for i = 1..n.
std::vector<WriteMap> oneEach(int n);

// A source table and the field its records are classified by.
struct SourceSpec {
    SourceSpec(std::string t, F c = F::bh, std::string catalogue = {})
        : table(std::move(t)), code(c), mappedBy(std::move(catalogue))
    {
    }
    std::string table;
    F code = F::bh;
    // A college major catalogue (gxzydm): a major whose code begins with '5'
    // or '6' (a junior-college major) is classified by the catalogue's mapped
    // code of it, when the catalogue maps it; the record keeps its own code.
    std::string mappedBy;
};

// The mapped codes of a college major catalogue: its code (trimmed) ->
// zydmdz (trimmed), the first record of a code counting, deleted ones skipped.
using MajorMap = std::unordered_map<std::string, std::string, engine::TextHash, std::equal_to<>>;
MajorMap majorMap(const Input& catalogue);
// The code of a record classified by the map: category and mapped major for
// a junior-college major the map knows, else the code itself. `buffer` holds it.
std::string_view mappedCode(std::string_view code, const MajorMap& map, std::string& buffer);

// ---- the institution list ----

// A school collected from chosen rows of several base tables, once.
struct Institution {
    std::string xxdm, xxmc, provcode, provname, bxlx, xzlb, xxjbz, bh;  // stored bytes
    Decimal x16;  // summed over the school's collected rows
    char kind() const { return xxdm.empty() ? ' ' : xxdm[0]; }
};

struct ListSource {
    std::string table;
    Pred when;  // on a record classified by bh
};

struct ListSpec {
    std::vector<ListSource> sources;
    bool x16 = false;  // carry x16 (zero where the source has none)
    // Lists of one name are the same list: made once while their first
    // table is held (a read session) for every builder that reads it.
    // Empty: made for each builder.
    std::string name = {};
};

// One row per school in ascending code, each field from the school's first
// collected row in collection order; `national` leaves kNationalExclusions out.
std::vector<Institution> institutionList(const ListSpec& spec, const Inputs& in, bool national);

// ---- sponsor groups ----

// The groups of xxjbz compared as three stored characters: '360'; below '800'
// (a blank code included); '911' to '965'; '811' to '865'; '999'; none.
Sponsor sponsorOf(std::string_view xxjbz);
// A group's place in the order Harnel, other central, local education,
// local other, private: 1 to 5; 0 for none.
int band(Sponsor s);
// Below '800': Harnel and the other central departments.
bool central(Sponsor s);

// ---- the accumulator ----

// Accumulator rows of K columns, counted from 1.
class Accumulator : public engine::DecimalGrid {
public:
    Accumulator(int rows, int cols) : DecimalGrid(rows, cols, "汇总累加行列") {}
};

// ---- the builder ----

struct Figures {
    std::vector<std::vector<Decimal>> rows;  // R rows of K cells
    std::vector<std::string> lines;          // warning lines, in order
};

struct Builder;
// A pass of the builder's own over its institution list (read under the kind
// restriction), before the tests run.
using ListPass = std::function<void(const Builder&, const std::vector<Institution>&, Accumulator&,
                                    std::vector<std::string>& lines)>;

struct Builder {
    std::string table;   // "gjz131"
    std::string header;  // the code in the log header, where it differs ("GJZ211")
    std::string program; // "gengjz131"; "gengjz12qg" for a national variant
    int rows = 0;        // R
    int cols = 0;        // K
    char kind = 0;       // a family member's kind digit; 0: every institution
    std::vector<SourceSpec> sources;
    std::vector<Test> tests;
    int accRows = 0;
    std::vector<WriteMap> writes;  // R entries
    std::optional<ListSpec> list;
    ListPass listPass;
    bool national = false;  // the national variant: kNationalExclusions left out of the list
    // Cells of an output row changed after the write map (row from 1).
    std::function<void(int row, std::vector<Decimal>& cells)> adjust;
    // The row catalogue, where not the layout's; its rows are placed by number.
    std::string catalogue;
    // Builders that name one classification here have the same sources,
    // tests, accumulator rows and columns, and differ only in their kind and
    // in what they count and write of their own: their sources are
    // classified once for all of them while the sources are held (a read
    // session), every kind apart. Empty: a classification of its own.
    std::string classification;
};

// The tables a build needs, in the order tested: the sources (each followed
// by its major catalogue), then the tables of the institution list. Each is
// in its layout's folder (the base tables in data, the catalogues in local).
std::vector<std::string> inputTables(const Builder& b);
// Reads the inputs; those missing are named in `missing` and left out.
Inputs loadInputs(const std::vector<std::string>& tables, std::vector<std::string>& missing);
// One input named `name` read from the table file at `path` (once per read session).
std::shared_ptr<const Input> readInput(const std::string& name, const fs::path& path);

// The classification over the inputs, for every school (empty province) or
// for the schools whose provcode is `province`. The institution list is made
// from the whole of its tables and narrowed by the provcode of its lines.
Figures compute(const Builder& b, const Inputs& in, std::string_view province = {});
// The same for several units in one reading of the sources: units[u] is a
// provcode as stored, or empty for every school; figures and lines per unit.
std::vector<Figures> computeUnits(const Builder& b, const Inputs& in, const std::vector<std::string>& units);

// Throws std::logic_error when R, K or the write map do not fit the table's
// layout (a summary table, or the retired summary gjz92). Text cells of the
// output are written empty.
void checkLayout(const Builder& b);

// The frame's run with `fresh` (prov_flag): true empties the log and writes
// the builder's header first; false only appends.
void build(const Builder& b, bool fresh);

// ---- pieces the frame and the builders of their own share ----

struct Stamp {
    std::string code;
    std::string name;
};
// The unit of the level of use: national '00' and the national name, the
// province chosen at start, at school level the school chosen at start.
Stamp unitStamp();
std::string level();  // flag1.level1, trimmed

// Row names and numbers from the table's row catalogue: position n (1..R)
// takes the record whose bh reads as n (the last one); rows-in-order
// catalogues (bhgjj2) fill positions in stored order.
struct RowName {
    std::string bhname, bh;
};
std::vector<RowName> rowNames(const std::string& table, const std::string& catalogue, int rows, bool inOrder);

// Appends lines to the log (after the header when fresh) and stores it.
void writeLog(bool fresh, std::string_view headerCode, const std::vector<std::string>& lines);

// ---- tests of the common shapes ----

bool oneOf(std::string_view code, std::initializer_list<std::string_view> codes);
// The category is one of `codes` and the record carries a major code.
Pred majorIn(std::vector<std::string> codes);
// The category is one of `codes` and the code beyond it is blank.
Pred summaryIn(std::vector<std::string> codes);
// The row number bh, trimmed, is `bh` (one of `bhs`).
Pred rowIs(std::string bh);
Pred rowIn(std::vector<std::string> bhs);
Pred both(Pred a, Pred b);
RowOf row(int n);

// Stored bytes as text (UTF-8), for warning lines.
std::string asText(std::string_view raw);
// A warning line "<table>->学校(<xxdm>)" + text(record).
std::string schoolLine(const Rec& r, std::string_view text);

// ---- registration ----

// Registers a builder under its program name; the descriptor is made on
// first use and checked against its layout. Argument: prov_flag (true when
// missing).
void registerBuilder(std::string program, std::function<const Builder&()> builder);
// The registered builders' program names, in registration order, and their descriptors.
std::vector<std::string> builderPrograms();
const Builder& builderOf(std::string_view program);  // throws progs::Missing
bool hasBuilder(std::string_view program);

}  // namespace qv::summary
