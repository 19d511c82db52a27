// The check engine: one run pattern for every check program of a base table,
// driven by the table's particulars (a CheckSpec). A run reads whole tables
// into memory, walks the checked table school by school in key order, and
// appends one line per finding to the message log. No Qt inside.
//
// A table's check is a CheckSpec: its catalogues, the kinds of institution
// that must fill it, its per-row format and row rules, its row range and slot
// rule and its school-level rules; the slot array grows to what the rows and
// rules use. Rules of a common shape are data (RowRule, KindRule, ColumnRules,
// SlotRule, CrossRule); a rule of its own is a function (RowFn, SchoolFn) that
// writes through the Context.
//
// Line shapes (the prefix is the checked table's name):
//   bracket  "gjj231->学校[<xxdm>]" + text
//   rule     "gjj231->学校(<xxdm>)->" + locus + "==>" + text
//   school   "gjj231->学校(<xxdm>)->" + text
//   bare     "gjj231->学校(<xxdm>)" + text
//   stop     "<path>.dbf 不存在  无法校验", "<path>.cdx 无索引 无法校验"
// Numbers in texts: each "{}" of a template is replaced, in order, by the
// rule's left and right value rendered by num().
//
// A cross-read table that is missing writes its stop line the first time a
// rule needs it; the rules that read it are passed over and the check goes on.
#pragma once

#include "engine/decimal.h"
#include "engine/grid.h"
#include "engine/numcell.h"
#include "engine/table.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <variant>
#include <vector>

namespace qv::checks {

namespace fs = std::filesystem;
using engine::Decimal;

// ---- rendering ----

// A number right-aligned in ten characters, rounded to a whole number.
std::string num(const Decimal& v);
// Fills each "{}" of `text` with the next of `values`, rendered by num().
std::string fill(std::string_view text, std::initializer_list<Decimal> values);
// The stop lines of a missing table file and of a table without its key field;
// `path` is the table's path without extension.
std::string fileStopLine(const fs::path& path);
std::string indexStopLine(const fs::path& path);
// Header of a fresh log: 45 blanks, then "<table>->数 据 检 测 报 告".
std::string headerTitle(std::string_view table);
// The line of a one-school check run while no school is chosen.
std::string noSchoolLine(std::string_view table);
constexpr int kHeaderBlanks = 45;

// ---- tables in memory ----

// A table read whole, with an index on the concatenated stored bytes of its
// key fields (every row, deleted ones included; ties in stored order). Within
// a model::ReadSession a table and its index are made once and shared by
// every check of the run; checks only read them.
class Source {
public:
    // Opens dir/name (any letter case). When the file is missing, or lacks
    // one of `keys` (its index), returns nullptr and sets `stop` to the line.
    static std::shared_ptr<Source> open(const fs::path& dir, std::string_view name,
                                        std::vector<std::string> keys, std::string* stop);

    const std::string& name() const { return name_; }
    engine::Table& table() { return *table_; }
    std::size_t size() const { return table_->size(); }

    // Record numbers in key order.
    const std::vector<std::size_t>& order() const { return order_; }
    // Key of a record (its key fields' stored bytes run together).
    std::string keyOf(std::size_t rec) const;
    // First record in key order whose key begins with `prefix` (the prefix in
    // stored form: codes are ASCII); nullopt when none. `hint` (where given)
    // keeps the place of the find within its school's rows, tried first the
    // next time: a rule seeks the same row of one school after another.
    std::optional<std::size_t> seek(std::string_view prefix, std::size_t* hint = nullptr) const;
    // Whether a key begins with `prefix`, as seek() finds it: for look-ups
    // of many codes in a small table (a catalogue), from a set of the keys'
    // beginnings made on first use.
    bool has(std::string_view prefix) const;
    // First record whose key equals `key`, trailing blanks of both ignored.
    std::optional<std::size_t> seekExact(std::string_view key) const;

    // Cell x<i> of a record (zero when the table has no such field, or when
    // x<i> is a text or memo cell: read those with text() or memo()), read
    // from its stored bytes each time: other tables' rows are read a few
    // cells at a time.
    Decimal x(std::size_t rec, int i) const
    {
        if (!numeric(i))
            return Decimal();
        const Cell& c = cells_[static_cast<std::size_t>(i)];
        Decimal v;
        if (c.quick && engine::parseCellFast(bytes(rec) + c.offset, c.width, v))
            return v;
        return table_->record(rec).num(c.field);
    }
    bool numeric(int i) const  // x<i> is a number field
    {
        return i > 0 && i < static_cast<int>(xFields_.size()) && xFields_[static_cast<std::size_t>(i)] >= 0;
    }
    int columns() const { return static_cast<int>(xFields_.size()) - 1; }  // x1..xN
    // Decodes the x cells of a record into out[0..columns()] ([0] unused,
    // text cells zero); false when one of them is not a number (read those
    // with x(), which throws).
    bool decodeInto(std::size_t rec, Decimal* out) const;
    // A field as stored (blank padded), UTF-8.
    std::string text(std::size_t rec, std::string_view field);
    std::string memo(std::size_t rec, std::string_view field);
    // A field's stored bytes (GBK), for fast comparisons of codes.
    std::string_view raw(std::size_t rec, int field) const
    {
        const Place& p = places_.at(static_cast<std::size_t>(field));
        return std::string_view(bytes(rec) + p.offset, static_cast<std::size_t>(p.width));
    }
    // A record's stored bytes (the table is not changed while it is read here).
    const char* bytes(std::size_t rec) const
    {
        if (rec >= count_) [[unlikely]]
            return table_->rawRecord(rec);  // throws naming the table
        return records_ + rec * recordLength_;
    }
    int field(std::string_view name) const;       // throws naming table and field
    int fieldIndex(std::string_view name) const;  // -1 when missing
    // Tells this Source from every other made in the process.
    std::uint64_t serial() const { return serial_; }

    Source(std::string name, std::shared_ptr<engine::Table> table, std::vector<int> keyFields);

private:
    std::string name_;
    std::shared_ptr<engine::Table> table_;
    std::uint64_t serial_;
    std::vector<int> keyFields_;
    struct Place {
        int offset, width;
    };
    const char* records_ = nullptr;
    std::size_t count_ = 0, recordLength_ = 0;
    std::vector<Place> places_;  // of every field, looked up once
    std::vector<int> xFields_;  // xFields_[i] = field of x<i>, -1 when missing or not a number
    struct Cell {
        int field = -1, offset = 0, width = 0;
        bool quick = false;  // the common N or F cell, parsed in place
    };
    std::vector<Cell> cells_;  // how each x cell is read
    mutable std::vector<std::pair<std::string, int>> names_;  // fields looked up by name so far
    // The keys in key order, each keyWidth_ bytes, run together.
    std::size_t keyWidth_ = 0;
    std::string keys_;
    std::string_view keyAt(std::size_t pos) const { return std::string_view(keys_).substr(pos * keyWidth_, keyWidth_); }
    // Where each value of the first key field begins in key order, and the
    // end; rules seek one school's rows after another, so the value last
    // found is tried first.
    std::size_t firstWidth_ = 0;
    std::vector<std::size_t> firstKey_;
    mutable std::size_t lastFirst_ = 0;
    mutable std::size_t lastExact_ = 0;  // where seekExact() last found its key
    // The keys' beginnings of one length, for has().
    struct Beginnings {
        std::size_t length = 0;
        int bits = 1;
        std::vector<std::uint64_t> words;  // up to seven bytes: packed, open addressing
        std::unordered_set<std::string_view> texts;  // longer
        bool has(std::string_view b) const;
    };
    mutable std::vector<Beginnings> beginnings_;
    void prefetchNext(std::size_t group, std::size_t pos) const;
    mutable std::size_t lastPrefetched_ = static_cast<std::size_t>(-1);
    int cellsFrom_ = 0, cellsTo_ = 0;  // where the x cells lie in a record
    std::vector<std::size_t> order_;
};

// A field named once in a rule and looked up once per table it is read from
// (rules run row after row, so no name is compared per row).
class FieldRef {
public:
    FieldRef(std::string name) : name_(std::move(name)) {}  // NOLINT: a rule names its field
    FieldRef(const char* name) : name_(name) {}             // NOLINT
    const std::string& name() const { return name_; }
    int in(const Source& s) const  // -1 when the table has no such field
    {
        if (serial_ != s.serial()) [[unlikely]] {
            index_ = s.fieldIndex(name_);
            serial_ = s.serial();
        }
        return index_;
    }

private:
    std::string name_;
    mutable std::uint64_t serial_ = 0;  // of the Source last looked up
    mutable int index_ = -1;
};

// ---- the checked table ----

// The row being checked.
class Row {
public:
    const std::string& code() const { return code_; }  // xxdm as stored
    const std::string& key() const { return key_; }    // bh or zydm as stored
    std::string bh() const;                             // the key without blanks
    char kind() const { return code_.empty() ? ' ' : code_[0]; }
    // Per-major tables: the category code (places 1-3 of the key), the major
    // part (places 4 to the end), and whether the row carries a major code
    // (its major part not all blank).
    std::string category() const;
    std::string major() const;
    bool detail() const { return detail_; }
    // The years of study as stored (one character); a blank when the table has none.
    char nz() const { return nz_; }
    int columns() const { return cols_; }
    const Decimal& x(int i) const  // x1..xN (a text cell reads zero)
    {
        if (i <= 0 || i > cols_) [[unlikely]]
            noColumn(i);
        return x_[static_cast<std::size_t>(i)];
    }
    std::string text(std::string_view field) const;  // as stored, UTF-8
    std::string trimmed(std::string_view field) const;
    std::string memo(std::string_view field) const;
    bool blank(std::string_view field) const;        // empty or blanks only
    bool blank(const FieldRef& field) const;
    // A field's stored bytes (GBK, blank padded); empty when the table has none.
    std::string_view stored(const FieldRef& field) const
    {
        const int f = field.in(*src_);
        return f < 0 ? std::string_view() : src_->raw(rec_, f);
    }
    std::size_t record() const { return rec_; }
    Source& source() const { return *src_; }

private:
    friend class Runner;
    [[noreturn]] void noColumn(int i) const;
    Source* src_ = nullptr;
    std::size_t rec_ = 0;
    std::string code_, key_;
    const Decimal* x_ = nullptr;  // x_[0] unused
    int cols_ = 0;
    bool detail_ = false;
    char nz_ = ' ';
};

// The per-school matrix into which rows add their cells; 1-based. It grows
// to the highest slot and column added, so no rule can overrun it; a cell
// nothing was added to reads zero.
class Slots {
public:
    explicit Slots(int cols = 0);
    Decimal at(int slot, int col) const
    {
        if (slot < 1 || col < 1) [[unlikely]]
            outOfBounds(slot, col);
        if (slot > count_ || col > cols_)
            return Decimal();
        return v_[static_cast<std::size_t>((slot - 1) * cols_ + (col - 1))];
    }
    void add(int slot, int col, const Decimal& v)
    {
        if (slot < 1 || col < 1) [[unlikely]]
            outOfBounds(slot, col);
        if (slot > count_ || col > cols_) [[unlikely]]
            grow(slot, col);
        v_[static_cast<std::size_t>((slot - 1) * cols_ + (col - 1))] += v;
        whole_ = whole_ && v.scale() == 0;
    }
    // Adds cells[1..n] to the slot's columns 1..n.
    void addRow(int slot, const Decimal* cells, int n)
    {
        if (n < 1)
            return;
        if (slot < 1) [[unlikely]]
            outOfBounds(slot, 1);
        if (slot > count_ || n > cols_) [[unlikely]]
            grow(slot, n);
        Decimal* to = v_.data() + static_cast<std::size_t>(slot - 1) * static_cast<std::size_t>(cols_);
        int scales = 0;
        for (int c = 1; c <= n; ++c) {
            to[c - 1] += cells[c];
            scales |= cells[c].scale();
        }
        whole_ = whole_ && scales == 0;
    }
    // The sum of column `col` over the slots `which`.
    Decimal sum(const std::vector<int>& which, int col) const
    {
        Decimal v;
        if (col < 1) [[unlikely]]
            outOfBounds(1, col);
        if (col > cols_)
            return sumChecked(which, col);
        const Decimal* c = v_.data() + (col - 1);
        for (const int s : which) {
            if (s < 1 || s > count_) [[unlikely]]
                v += at(s, col);
            else
                v += c[static_cast<std::size_t>(s - 1) * static_cast<std::size_t>(cols_)];
        }
        return v;
    }
    // Every figure is a whole number (of scale 0).
    bool whole() const { return whole_; }
    // As sum() in 64-bit units, when the figures are whole; false where the
    // sum is to be made as decimals (a slot or column out of bounds, overflow).
    bool wholeSum(const std::vector<int>& which, int col, std::int64_t& out) const
    {
        if (col < 1 || col > cols_)
            return false;
        std::int64_t v = 0;
        const Decimal* c = v_.data() + (col - 1);
        for (const int s : which) {
            if (s < 1) [[unlikely]]
                return false;
            if (s <= count_ &&
                __builtin_add_overflow(v, c[static_cast<std::size_t>(s - 1) * static_cast<std::size_t>(cols_)].units(), &v))
                return false;
        }
        out = v;
        return true;
    }
    void clear();
    int count() const { return count_; }
    int cols() const { return cols_; }

private:
    [[noreturn]] static void outOfBounds(int slot, int col);
    Decimal sumChecked(const std::vector<int>& which, int col) const;
    void grow(int slots, int cols);
    int count_ = 0, cols_ = 0;
    std::vector<Decimal> v_;
    bool whole_ = true;
};

// The school being checked, as the school-level rules see it.
struct School {
    std::string code;  // xxdm of its first row, as stored
    std::string bxlx;  // bxlx of its first row, trimmed
    Slots figures;  // its rows' cells, added up by slot
    Source* source = nullptr;       // the checked table
    std::vector<std::size_t> rows;  // the school's records, in key order
    char kind() const { return code.empty() ? ' ' : code[0]; }
    bool kindIn(std::string_view kinds) const;
    bool typeIn(std::initializer_list<std::string_view> types) const;  // bxlx's first two characters
    // A field of the school's last row, trimmed (UTF-8).
    std::string last(std::string_view field) const;
};

// ---- sums ----

// Sum of cells of a row: terms (column, sign), plus a constant.
struct ColSum {
    std::vector<std::pair<int, int>> terms;
    Decimal constant = {};
    Decimal of(const Row& r) const
    {
        Decimal s = constant;
        for (const auto& [c, sign] : terms)
            s += sign < 0 ? -r.x(c) : r.x(c);
        return s;
    }
    Decimal of(const Source& s, std::size_t rec) const;
};
ColSum col(int c);
ColSum figure(Decimal v);                     // a constant: a ceiling, a floor
ColSum cols(std::initializer_list<int> cs);   // every one added
ColSum colRange(int from, int to);            // from..to added
ColSum operator+(ColSum a, const ColSum& b);
ColSum operator-(ColSum a, const ColSum& b);

// Sum of slot cells: terms (slot, column, sign), plus a constant. An empty
// sum is zero.
struct SlotSum {
    struct Term {
        int slot, col, sign;
    };
    std::vector<Term> terms;
    Decimal constant = {};
    Decimal of(const Slots& s) const;
};
SlotSum cell(int slot, int col);
SlotSum slotsOf(int col, std::initializer_list<int> which);  // those slots of one column
SlotSum slotRange(int col, int from, int to);
SlotSum slotFigure(Decimal v);  // a constant
SlotSum operator+(SlotSum a, const SlotSum& b);
SlotSum operator-(SlotSum a, const SlotSum& b);

// When a rule writes its line, for left value l and right value r.
enum class Op {
    Ne,           // l <> r
    Lt,           // l < r
    Gt,           // l > r
    Ge,           // l >= r (a ceiling reached)
    Eq,           // l = r
    NonzeroZero,  // l not 0 and r = 0
    Always,       // whenever the rule is reached
};
inline bool zeroOf(const Decimal& v) { return v.isZero(); }
inline bool zeroOf(std::int64_t v) { return v == 0; }
// For decimals, and for the 64-bit sums of whole figures.
template <class Number>
[[gnu::always_inline]] inline bool holds(Op op, const Number& l, const Number& r)
{
    switch (op) {
    case Op::Ne:
        return l != r;
    case Op::Lt:
        return l < r;
    case Op::Gt:
        return l > r;
    case Op::Ge:
        return l >= r;
    case Op::Eq:
        return l == r;
    case Op::NonzeroZero:
        return !zeroOf(l) && zeroOf(r);
    case Op::Always:
        return true;
    }
    return false;
}

// ---- rules ----

using RowPred = std::function<bool(const Row&)>;
using SchoolPred = std::function<bool(const School&)>;

// Predicates the rules' `when` is built from.
SchoolPred nonzero(SlotSum s);               // the sum is not zero
SchoolPred zero(SlotSum s);                  // the sum is zero
SchoolPred kindIn(std::string kinds);        // the school's kind is one of
SchoolPred all(SchoolPred a, SchoolPred b);  // both
SchoolPred negate(SchoolPred a);
// The trimmed field of the school's last row is one of `values`.
SchoolPred lastIn(std::string field, std::vector<std::string> values);
// The trimmed row key lies, as text, within one of the ranges (both ends included).
RowPred codeRanges(std::vector<std::pair<std::string, std::string>> ranges);

// What a row must be for a row rule to apply: every part given holds. The
// tests are data, so a run sorts a table's rules once by the row key and
// category they ask for, and a row asks only the rules that can apply to it.
struct RowTest {
    enum class Major : char { Any, Detail, Summary };
    std::vector<std::string> keys = {};      // the row key begins with one of (text rule)
    std::vector<std::string> categories = {};  // places 1-3 of the key are one of
    Major major = Major::Any;             // a row with a major code, or one without
    bool anyNz = true;                    // else: the years of study (as stored) is one of `nz`
    std::string nz = {};
    bool anyKind = true;                  // else: the school code begins with one of `kinds`
    std::string kinds = {};
    std::string notKinds = {};              // the school code begins with none of these
    std::vector<int> zero = {}, nonzero = {};    // these cells are zero, these are not
    std::size_t keyLength = 0;            // the key, trimmed, is this long (0: any)
    int belowFrom = 0, belowTo = 0;       // one of x<from>..x<to> is below zero (0: no test)
    bool never = false;                   // parts that exclude each other
    RowPred own = {};                     // a table's own test, asked last
};

RowTest keyIs(std::string key);            // the row key equals `key` (text rule)
RowTest rowKindIn(std::string kinds);      // the row's school code begins with one of
RowTest rowKindNotIn(std::string kinds);   // ... with none of
RowTest zeroAt(int column);                // x<column> is zero
RowTest nonzeroAt(int column);             // x<column> is not zero
RowTest keyLength(std::size_t length);     // the key, trimmed, is this long
RowTest anyBelowZero(int from, int to);    // one of x<from>..x<to> is below zero
RowTest ownTest(RowPred pred);             // a test of the table's own
RowTest both(RowTest a, RowTest b);
RowTest allOf(std::vector<RowTest> tests);

class Context;

// Bracket-shaped rule on a row, before the header comparison.
struct FormatRule {
    RowPred when;
    std::function<std::string(const Row&)> text;  // after "<table>->学校[<xxdm>]"
};

// How a row rule's line begins: the rule shape with the row's locus, the
// bare shape (the text follows "学校(<xxdm>)") or the bracket shape.
enum class RowShape { Locus, Bare, Bracket };

// Comparison inside a row: left op right gives, in the rule shape,
// prefix + locus + "==>" + fill(text, {left, right}).
struct RowRule {
    RowTest when;  // empty: every row
    ColSum left;
    Op op = Op::Ne;
    ColSum right;
    std::string text;
    RowShape shape = RowShape::Locus;
};
// A row rule of its own: `fn` writes through the Context, for the rows that
// pass `when`.
struct RowFn {
    RowTest when;
    std::function<void(const Row&, Context&)> fn;
    RowFn(RowTest w, std::function<void(const Row&, Context&)> f) : when(std::move(w)), fn(std::move(f)) {}
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&, const Row&, Context&>>>
    RowFn(F f) : fn(std::move(f))  // NOLINT: a rule of every row
    {
    }
};
using RowRuleV = std::variant<RowRule, RowFn>;

// The kind rule: `sum` not zero and the school's kind none of `kinds`.
struct KindRule {
    SlotSum sum;
    std::string kinds;
    std::string text;  // school shape
};

// For column i = first..last, each rule in turn (all rules of a column before
// the next column): left slots' sum op right slots' sum gives
// prefix + "列号[<i>]==>" + fill(text, {left, right}). A rule with its own
// `columns` runs on those columns only.
struct ColumnRule {
    std::vector<int> left;
    Op op = Op::Ne;
    std::vector<int> right;
    std::string text;
    std::vector<int> columns = {};  // empty: every column of the rules
};
struct ColumnRules {
    int first = 1, last = 1;
    std::vector<ColumnRule> rules;
};

// School-shaped comparison of slot sums: prefix + fill(text, {left, right}).
// The right side is `right` times `rightTimes` (a share such as 0.4), compared
// exactly and printed rounded.
struct SlotRule {
    SchoolPred when;  // empty: every school
    SlotSum left;
    Op op = Op::Ne;
    SlotSum right;
    std::string text;
    Decimal rightTimes = 1;
};

// A comparison of the school's slots with rows of another table: `mine` times
// mineTimes op (theirs summed over the rows found) times theirsTimes.
struct CrossCmp {
    SlotSum mine;
    Op op = Op::Ne;
    ColSum theirs;
    std::string text = {};       // school shape; "{}" gives mine, then theirs
    std::string lineTable = {};  // a line written under another table's name; empty: the checked table
    Decimal mineTimes = 1;
    Decimal theirsTimes = 1;
};

// What a cross-table rule does with a key not found in the other table.
enum class Missing {
    Zero,  // the row counts as zero; the comparisons run
    Skip,  // when no key is found: no line and no comparison
    Line,  // the missing line, and no comparison
};

// Looks the school's rows up in another table (by the school code followed by
// each key, the first row in key order beginning with it; an empty key finds
// the school's first row), then runs its comparisons. A missing table writes
// its stop line once per run, and its rules are passed over.
// Context::cross() runs one from a rule of its own.
struct CrossRule {
    SchoolPred when;  // empty: every school
    std::string table;
    std::vector<std::string> keys;
    Missing missing = Missing::Zero;
    std::string missingText = {};  // school shape, for Missing::Line
    std::vector<CrossCmp> cmps = {};
    std::string folder = "data";  // the other table's folder: "data" or "local"
    bool silentWhenAbsent = false;  // a missing table counts as holding no row, with no stop line
};

using SchoolFn = std::function<void(School&, Context&)>;
using SchoolRule = std::variant<KindRule, ColumnRules, SlotRule, CrossRule, SchoolFn>;

// The six header comparisons' closing words, in the order compared
// (provcode, provname, bxlx, xzlb, xxjbz, xxqhm).
struct HeaderTexts {
    std::array<std::string, 6> tails = {
        "请对该码进行置换", "请进行置换", "请对该校的办学类型码进行置换",
        "请对该校的性质类别码进行置换", "请对该校的学校举办者码进行置换", "请置换学校地址代码",
    };
};

// A catalogue in local opened before gjj11, indexed on its key field.
struct Catalogue {
    std::string name;
    std::string keyField;
};

struct CheckSpec {
    std::string table;      // "gjj231"
    bool perMajor = false;  // rows keyed by zydm (loci 专业(...)) rather than bh (编号(...))
    std::vector<Catalogue> catalogues;
    std::string kinds;      // kinds that must fill the table: "158"; "*": every kind
    HeaderTexts header;
    std::vector<FormatRule> format;
    std::vector<RowRuleV> rows;
    // The row range: without `accepted`, a row is in range when slotOf gives
    // it a slot; with it, `accepted` says so and slotOf only places the row
    // (0: it adds to no slot).
    RowPred accepted;
    std::function<int(const Row&)> slotOf;  // 0: no slot
    std::string outOfRange;                 // text after the locus's "==>": " 超界"
    std::vector<RowRuleV> afterRange;       // row rules after the row range
    // Rows the repeated-key rule remembers; empty: every row of a fixed-row
    // table, the rows of a per-major table whose places 4-9 are blank.
    RowPred remember;
    std::vector<SchoolRule> school;
};

// How a fixed-row table accepts a row number for its slot.
enum class RowNumbers {
    TwoDigits,  // one of "01".."NN"
    TextRange,  // any number lying from "01" to "NN" in text order ("1" too)
};

// Slot rule of the fixed-row tables: an accepted row number 1..NN goes to its
// value's slot.
std::function<int(const Row&)> fixedRows(int n, RowNumbers numbers = RowNumbers::TwoDigits);

// Slot rule of the per-major tables: a row of a listed category goes to the
// category's summary slot when it has no major code, else to its detail slot
// (0: that kind of row has no slot); other categories have none.
struct CategorySlot {
    std::string code;  // "212"
    int summary = 0;
    int detail = 0;
};
std::function<int(const Row&)> categorySlots(std::vector<CategorySlot> list);

// ---- the run ----

// What rules write through, and the tables they read.
class Context {
public:
    const CheckSpec& spec() const { return *spec_; }

    void add(std::string line);
    // The line shapes, for the checked table (or `table` where given).
    std::string bracket(const std::string& code, std::string_view text) const;
    std::string rule(const Row& row, std::string_view text) const;  // locus of the row
    std::string ruleAt(const std::string& code, std::string_view locus, std::string_view text) const;
    std::string school(const std::string& code, std::string_view text, std::string_view table = {}) const;
    std::string bare(const std::string& code, std::string_view text) const;
    std::string locus(const Row& row) const;  // "编号(<bh>)" or "专业(<zydm>)"

    // Another table, loaded once per run; nullptr when it is missing (its stop
    // line is written the first time, unless `silent`).
    Source* source(std::string_view table, std::string_view folder = "data", bool silent = false);
    // Runs a cross rule for the school (its `when` is not tested).
    void cross(const CrossRule& rule, const School& school);
    // A catalogue of the CheckSpec, opened at the start.
    Source& catalogue(std::string_view name);
    // flag1.level1, read once.
    std::string level();

private:
    friend class Runner;
    explicit Context(const CheckSpec& spec) : spec_(&spec) {}
    const CheckSpec* spec_;
    std::vector<std::string>* out_ = nullptr;
    std::vector<std::pair<std::string, std::shared_ptr<Source>>> sources_;
    std::size_t lastSource_ = 0;  // where the last table looked up lies in sources_
    std::vector<std::pair<std::string, std::shared_ptr<Source>>> catalogues_;
    std::optional<std::string> level_;
    // What a cross rule keeps from one school to the next: its other table,
    // once looked up, and where each of its keys was last found.
    struct CrossMemo {
        bool known = false;
        Source* src = nullptr;
        std::vector<std::size_t> hints;
    };
    void cross(const CrossRule& rule, const School& school, CrossMemo& memo);
    std::vector<std::size_t> found_;  // a cross rule's rows, kept for the next school
    std::string key_;                 // a cross rule's look-up
};

// Runs a check. chkFlag: empty the log and write the header first;
// allSchools: every school with rows, else the school of xxdm1.chkxxdm.
void run(const CheckSpec& spec, bool chkFlag, bool allSchools);

// Registers a check under "chk<table>" and "bchk<table>"; its CheckSpec is built
// on first use. Arguments: chk_flag, flag (both default true).
void registerCheck(std::string table, std::function<const CheckSpec&()> spec);

// Reads xxdm1.chkxxdm as stored (blank when the table has no record).
std::string checkedSchool();

// Appends lines to the message log and stores it.
void appendToLog(const std::vector<std::string>& lines, bool fresh, std::string_view table);

}  // namespace qv::checks
