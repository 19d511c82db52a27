#include "checks/check.h"

#include "engine/numcell.h"
#include "engine/paths.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "model/progs.h"
#include "model/readcache.h"
#include "model/tablelist.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <unordered_map>
#include <stdexcept>
#include <utility>

namespace qv::checks {

namespace {

bool ascii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Stored GBK bytes as UTF-8 (codes are ASCII and need no conversion).
std::string utf8(std::string_view raw)
{
    return ascii(raw) ? std::string(raw) : engine::fromGbk(raw);
}

bool allBlank(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// A field of a few bytes copied without a library call: words that may
// overlap, inside the field both ends.
char* copyShort(const char* from, std::size_t n, char* to)
{
    if (n >= 8) {
        std::uint64_t w;
        for (std::size_t i = 0; i + 8 <= n; i += 8) {
            std::memcpy(&w, from + i, 8);
            std::memcpy(to + i, &w, 8);
        }
        std::memcpy(&w, from + n - 8, 8);
        std::memcpy(to + n - 8, &w, 8);
    } else if (n >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + n - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + n - 4, &b, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            to[i] = from[i];
    }
    return to + n;
}

std::string xName(int i)
{
    return "x" + std::to_string(i);
}

}  // namespace

// ---- rendering ----

std::string num(const Decimal& v)
{
    std::string s = v.rounded(0).toString(0);
    if (s == "-0")
        s = "0";
    if (s.size() < 10)
        s.insert(0, 10 - s.size(), ' ');
    return s;
}

std::string fill(std::string_view text, std::initializer_list<Decimal> values)
{
    std::string out;
    out.reserve(text.size() + 20);
    auto v = values.begin();
    std::size_t pos = 0;
    for (;;) {
        const std::size_t at = text.find("{}", pos);
        if (at == std::string_view::npos || v == values.end()) {
            out.append(text.substr(pos));
            return out;
        }
        out.append(text.substr(pos, at - pos));
        out += num(*v++);
        pos = at + 2;
    }
}

std::string fileStopLine(const fs::path& path)
{
    return model::missingFile(path) + "  无法校验";
}

std::string indexStopLine(const fs::path& path)
{
    return path.string() + ".cdx 无索引 无法校验";
}

std::string headerTitle(std::string_view table)
{
    return std::string(table) + "->数 据 检 测 报 告";
}

std::string noSchoolLine(std::string_view table)
{
    return std::string(table) + "->没有选择要校验的学校，请先选择学校代码";
}

// ---- Source ----

std::shared_ptr<Source> Source::open(const fs::path& dir, std::string_view name, std::vector<std::string> keys,
                                     std::string* stop)
{
    const fs::path base = dir / std::string(name);
    if (!engine::Table::exists(base)) {
        if (stop)
            *stop = fileStopLine(base);
        return nullptr;
    }
    std::string tag = "checks.Source";
    for (const std::string& k : keys)
        tag += " " + k;
    std::shared_ptr<Source> src = model::derived<Source>(base, tag, [&](std::shared_ptr<engine::Table> t) {
        std::vector<int> keyFields;
        for (const std::string& k : keys) {
            const int f = t->fieldIndex(k);
            if (f < 0)
                return std::shared_ptr<Source>();
            keyFields.push_back(f);
        }
        return std::make_shared<Source>(std::string(name), std::move(t), std::move(keyFields));
    });
    if (!src) {
        if (stop)
            *stop = indexStopLine(base);
        return nullptr;
    }
    return src;
}

namespace {

std::uint64_t nextSerial()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

}  // namespace

Source::Source(std::string name, std::shared_ptr<engine::Table> table, std::vector<int> keyFields)
    : name_(std::move(name)), table_(std::move(table)), serial_(nextSerial()), keyFields_(std::move(keyFields))
{
    count_ = table_->size();
    recordLength_ = static_cast<std::size_t>(table_->recordLength());
    records_ = count_ ? table_->rawRecord(0) : nullptr;
    const engine::Structure& fields = table_->structure();
    for (int f = 0; f < static_cast<int>(fields.size()); ++f)
        places_.push_back({table_->fieldOffset(f), fields[static_cast<std::size_t>(f)].width});
    xFields_.push_back(-1);
    for (int i = 1;; ++i) {
        const int f = table_->fieldIndex(xName(i));
        if (f < 0)
            break;
        const engine::FieldType t = table_->structure()[static_cast<std::size_t>(f)].type;
        const bool number = t == engine::FieldType::Numeric || t == engine::FieldType::Float ||
                            t == engine::FieldType::Integer || t == engine::FieldType::Currency;
        xFields_.push_back(number ? f : -1);
    }
    cells_.resize(xFields_.size());
    for (std::size_t i = 1; i < xFields_.size(); ++i) {
        const int f = xFields_[i];
        if (f < 0)
            continue;
        const engine::FieldType t = fields[static_cast<std::size_t>(f)].type;
        cells_[i] = {f, places_[static_cast<std::size_t>(f)].offset, places_[static_cast<std::size_t>(f)].width,
                     t == engine::FieldType::Numeric || t == engine::FieldType::Float};
    }
    cellsFrom_ = table_->recordLength();
    for (const Cell& c : cells_)
        if (c.field >= 0) {
            cellsFrom_ = std::min(cellsFrom_, c.offset);
            cellsTo_ = std::max(cellsTo_, c.offset + c.width);
        }
    const std::size_t n = count_;
    for (int f : keyFields_)
        keyWidth_ += static_cast<std::size_t>(places_[static_cast<std::size_t>(f)].width);
    firstWidth_ = keyFields_.empty() ? 0 : static_cast<std::size_t>(places_[static_cast<std::size_t>(keyFields_[0])].width);
    // The keys read once, in stored order; sorting compares them there. The
    // pass tells whether they are sorted already, and where each value of the
    // first key field begins when they are.
    std::string stored(n * keyWidth_, ' ');
    bool sorted = true, firstSorted = true;
    {
        char* out = stored.data();
        const char* prev = nullptr;
        // records are read here first: each key field's memory asked for ahead
        constexpr std::size_t kAhead = 16;
        for (std::size_t rec = 0; rec < n; ++rec) {
            if (rec + kAhead < n) {
                const char* ahead = this->bytes(rec + kAhead);
                for (int f : keyFields_) {
                    const Place& p = places_[static_cast<std::size_t>(f)];
                    __builtin_prefetch(ahead + p.offset);
                    __builtin_prefetch(ahead + p.offset + p.width - 1);
                }
            }
            const char* bytes = this->bytes(rec);
            char* key = out;
            for (int f : keyFields_) {
                const Place& p = places_[static_cast<std::size_t>(f)];
                out = copyShort(bytes + p.offset, static_cast<std::size_t>(p.width), out);
            }
            if (!prev) {
                if (firstWidth_ > 0)
                    firstKey_.push_back(rec);
            } else if (const int first = engine::compareBytes({prev, firstWidth_}, {key, firstWidth_}); first != 0) {
                firstKey_.push_back(rec);
                if (first > 0)
                    sorted = firstSorted = false;
            } else if (sorted && engine::compareBytes({prev, keyWidth_}, {key, keyWidth_}) > 0) {
                sorted = false;
            }
            prev = key;
        }
    }
    const auto keyOfRec = [&](std::size_t rec, std::size_t width) {
        return std::string_view(stored).substr(rec * keyWidth_, width);
    };
    const auto byKey = [&](std::size_t a, std::size_t b) {
        return engine::compareBytes(keyOfRec(a, keyWidth_), keyOfRec(b, keyWidth_)) < 0;
    };
    order_.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        order_[i] = i;
    // Tables are mostly stored in key order already, or in the order of their
    // first key field with each school's rows in the order of the form: then
    // each school's rows are sorted apart.
    if (!sorted) {
        const bool bySchool = firstWidth_ > 0 && keyFields_.size() > 1 && firstSorted;
        if (!bySchool) {
            std::stable_sort(order_.begin(), order_.end(), byKey);
            firstKey_.clear();
        } else {
            // a school's rows share their first key field: the rest of the
            // key is compared, ties by record number (as a stable sort
            // leaves them, without its scratch buffer per school)
            const std::size_t restWidth = keyWidth_ - firstWidth_;
            const auto restOf = [&](std::size_t rec) {
                return std::string_view(stored).substr(rec * keyWidth_ + firstWidth_, restWidth);
            };
            const auto byRest = [&](std::size_t a, std::size_t b) {
                const int c = engine::compareBytes(restOf(a), restOf(b));
                return c < 0 || (c == 0 && a < b);
            };
            firstKey_.push_back(n);
            for (std::size_t g = 0; g + 1 < firstKey_.size(); ++g) {
                const auto from = order_.begin() + static_cast<std::ptrdiff_t>(firstKey_[g]);
                const auto to = order_.begin() + static_cast<std::ptrdiff_t>(firstKey_[g + 1]);
                if (!std::is_sorted(from, to, byRest))
                    std::sort(from, to, byRest);
            }
            firstKey_.pop_back();
        }
        keys_.resize(n * keyWidth_);
        char* out = keys_.data();
        for (const std::size_t rec : order_)
            out = std::copy_n(stored.data() + rec * keyWidth_, keyWidth_, out);
    } else {
        keys_ = std::move(stored);
    }
    if (firstWidth_ > 0) {
        if (firstKey_.empty())  // sorted apart: the first values' places in key order
            for (std::size_t pos = 0; pos < n; ++pos)
                if (pos == 0 || !engine::sameBytes(keyAt(pos).substr(0, firstWidth_), keyAt(pos - 1).substr(0, firstWidth_)))
                    firstKey_.push_back(pos);
        firstKey_.push_back(n);
    }
}

std::string Source::keyOf(std::size_t rec) const
{
    std::string k;
    for (int f : keyFields_)
        k.append(raw(rec, f));
    return k;
}

namespace {

// The first of from..to-1 for which `below` is false (it holds for a prefix of the range).
template <class Below>
std::size_t firstNotBelow(std::size_t from, std::size_t to, Below below)
{
    while (from < to) {
        const std::size_t mid = from + (to - from) / 2;
        if (below(mid))
            from = mid + 1;
        else
            to = mid;
    }
    return from;
}

}  // namespace

std::optional<std::size_t> Source::seek(std::string_view prefix, std::size_t* hint) const
{
    std::size_t from = 0, to = order_.size();
    const bool grouped = firstWidth_ > 0 && prefix.size() >= firstWidth_ && firstKey_.size() > 1;
    if (grouped) {
        // every key beginning with the prefix lies in the range of its first field
        const std::string_view first = prefix.substr(0, firstWidth_);
        const auto firstAt = [&](std::size_t g) { return keyAt(firstKey_[g]).substr(0, firstWidth_); };
        const std::size_t groups = firstKey_.size() - 1;
        std::size_t g = lastFirst_;
        if (!(g < groups && engine::sameBytes(firstAt(g), first))) {
            if (g + 1 < groups && engine::sameBytes(firstAt(g + 1), first)) {
                ++g;
            } else {
                const std::size_t lo = firstNotBelow(
                    0, groups, [&](std::size_t m) { return engine::compareBytes(firstAt(m), first) < 0; });
                if (lo == groups || !engine::sameBytes(firstAt(lo), first))
                    return std::nullopt;
                g = lo;
            }
            lastFirst_ = g;
        }
        from = firstKey_[g];
        to = firstKey_[g + 1];
        if (hint) {
            // the first key of the range that begins with the prefix, as the search finds it
            const std::size_t at = from + *hint;
            if (at < to && engine::beginsWith(keyAt(at), prefix) &&
                (at == from || !engine::beginsWith(keyAt(at - 1), prefix))) {
                prefetchNext(g, at);
                return order_[at];
            }
        }
    }
    const std::size_t group = from;
    from = firstNotBelow(from, to, [&](std::size_t m) { return engine::compareBytes(keyAt(m), prefix) < 0; });
    if (from < order_.size() && engine::beginsWith(keyAt(from), prefix)) {
        if (grouped) {
            prefetchNext(lastFirst_, from);
            if (hint)
                *hint = from - group;
        }
        return order_[from];
    }
    return std::nullopt;
}

void Source::prefetchNext(std::size_t group, std::size_t pos) const
{
    // Rules seek one school after another, the same row of each: the row at
    // this place in the next school is asked for next, from memory not yet read.
    // Its record number was asked for one school before, so reading it
    // does not wait on memory; the one after it is asked for now.
    if (pos == lastPrefetched_)
        return;  // another rule's row of this school, asked for already
    lastPrefetched_ = pos;
    const std::size_t off = pos - firstKey_[group];
    if (group + 3 < firstKey_.size()) {
        const std::size_t after = firstKey_[group + 2] + off;
        if (after < firstKey_[group + 3]) {
            __builtin_prefetch(order_.data() + after);
            __builtin_prefetch(keys_.data() + after * keyWidth_);
        }
    }
    if (group + 2 >= firstKey_.size())
        return;
    const std::size_t next = firstKey_[group + 1] + off;
    if (next >= firstKey_[group + 2])
        return;
    const char* rec = bytes(order_[next]);
    for (int at = cellsFrom_; at < cellsTo_; at += 64)
        __builtin_prefetch(rec + at);
}

namespace {

std::size_t slotOf(std::uint64_t v, int bits)
{
    return static_cast<std::size_t>((v * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

}  // namespace

bool Source::Beginnings::has(std::string_view b) const
{
    if (words.empty())
        return texts.contains(b);
    const std::uint64_t v = engine::packedCode(b);
    for (std::size_t at = slotOf(v, bits);; at = (at + 1) & (words.size() - 1)) {
        if (words[at] == v)
            return true;
        if (words[at] == 0)
            return false;
    }
}

bool Source::has(std::string_view prefix) const
{
    if (prefix.size() > keyWidth_ || order_.empty())
        return false;
    if (prefix.empty())
        return true;
    for (const Beginnings& b : beginnings_)
        if (b.length == prefix.size())
            return b.has(prefix);
    Beginnings b;
    b.length = prefix.size();
    if (b.length <= 7) {
        // codes of a catalogue: a flat table of words, at most half full
        while ((std::size_t(1) << b.bits) < 2 * order_.size() + 2)
            ++b.bits;
        b.words.assign(std::size_t(1) << b.bits, 0);
        for (std::size_t pos = 0; pos < order_.size(); ++pos) {
            const std::uint64_t v = engine::packedCode(keyAt(pos).substr(0, b.length));
            std::size_t at = slotOf(v, b.bits);
            while (b.words[at] != 0 && b.words[at] != v)
                at = (at + 1) & (b.words.size() - 1);
            b.words[at] = v;
        }
    } else {
        for (std::size_t pos = 0; pos < order_.size(); ++pos)
            b.texts.insert(keyAt(pos).substr(0, b.length));
    }
    beginnings_.push_back(std::move(b));
    return beginnings_.back().has(prefix);
}

std::optional<std::size_t> Source::seekExact(std::string_view key) const
{
    std::string_view k = key;
    while (!k.empty() && k.back() == ' ')
        k.remove_suffix(1);
    const auto below = [&](std::size_t m) { return engine::compareBytes(keyAt(m), k) < 0; };
    // schools are looked up in key order: the one after the last found first
    const std::size_t guess = lastExact_ + 1;
    std::size_t pos = guess > 0 && guess < order_.size() && !below(guess) && below(guess - 1)
                          ? guess
                          : firstNotBelow(0, order_.size(), below);
    for (; pos < order_.size() && engine::beginsWith(keyAt(pos), k); ++pos) {
        const std::string_view kv = keyAt(pos);
        if (allBlank(kv.substr(k.size()))) {
            lastExact_ = pos;
            return order_[pos];
        }
        if (kv.size() > k.size() && static_cast<unsigned char>(kv[k.size()]) > ' ')
            break;
    }
    return std::nullopt;
}

bool Source::decodeInto(std::size_t rec, Decimal* out) const
{
    const char* bytes = this->bytes(rec);
    bool good = true;
    out[0] = Decimal();
    for (std::size_t i = 1; i < cells_.size(); ++i) {
        const Cell& c = cells_[i];
        if (c.field < 0) {
            out[i] = Decimal();
        } else if (!(c.quick && engine::parseCellFast(bytes + c.offset, c.width, out[i]))) {
            try {
                out[i] = table_->record(rec).num(c.field);
            } catch (const std::exception&) {
                out[i] = Decimal();
                good = false;  // read again by x(), which throws as the table does
            }
        }
    }
    return good;
}

int Source::fieldIndex(std::string_view name) const
{
    for (const auto& [n, f] : names_)
        if (engine::sameBytes(n, name))
            return f;
    const int f = table_->fieldIndex(name);
    names_.emplace_back(std::string(name), f);
    return f;
}

int Source::field(std::string_view name) const
{
    const int f = fieldIndex(name);
    return f >= 0 ? f : table_->field(name);
}

std::string Source::text(std::size_t rec, std::string_view field)
{
    return table_->record(rec).text(this->field(field));
}

std::string Source::memo(std::size_t rec, std::string_view field)
{
    return table_->record(rec).memo(this->field(field));
}


// ---- Row ----

std::string Row::bh() const
{
    return std::string(engine::trimBlanks(key_));
}

std::string Row::category() const
{
    return key_.substr(0, std::min<std::size_t>(3, key_.size()));
}

std::string Row::major() const
{
    return key_.size() > 3 ? key_.substr(3) : std::string();
}

void Row::noColumn(int i) const
{
    throw std::out_of_range("表 " + src_->name() + " 无字段 " + xName(i));
}

std::string Row::text(std::string_view field) const
{
    return src_->text(rec_, field);
}

std::string Row::trimmed(std::string_view field) const
{
    return engine::trim(src_->text(rec_, field));
}

std::string Row::memo(std::string_view field) const
{
    return src_->memo(rec_, field);
}

bool Row::blank(std::string_view field) const
{
    return allBlank(src_->raw(rec_, src_->field(field)));
}

bool Row::blank(const FieldRef& field) const
{
    const int f = field.in(*src_);
    return allBlank(src_->raw(rec_, f >= 0 ? f : src_->field(field.name())));
}

// ---- Slots ----

Slots::Slots(int cols) : cols_(std::max(0, cols)) {}

void Slots::outOfBounds(int slot, int col)
{
    throw std::out_of_range("校验槽位(" + std::to_string(slot) + "," + std::to_string(col) + ")越界");
}

Decimal Slots::sumChecked(const std::vector<int>& which, int col) const
{
    Decimal v;
    for (const int s : which)
        v += at(s, col);
    return v;
}

void Slots::grow(int slots, int cols)
{
    slots = std::max(slots, count_);
    cols = std::max(cols, cols_);
    if (slots == count_ && cols == cols_)
        return;
    std::vector<Decimal> v(static_cast<std::size_t>(slots) * static_cast<std::size_t>(cols));
    for (int s = 0; s < count_; ++s)
        for (int c = 0; c < cols_; ++c)
            v[static_cast<std::size_t>(s * cols + c)] = v_[static_cast<std::size_t>(s * cols_ + c)];
    v_ = std::move(v);
    count_ = slots;
    cols_ = cols;
}

void Slots::clear()
{
    std::fill(v_.begin(), v_.end(), Decimal());
    whole_ = true;
}

bool School::kindIn(std::string_view kinds) const
{
    return !code.empty() && code[0] != ' ' && kinds.find(code[0]) != std::string_view::npos;
}

bool School::typeIn(std::initializer_list<std::string_view> types) const
{
    const std::string t = bxlx.substr(0, std::min<std::size_t>(2, bxlx.size()));
    return std::any_of(types.begin(), types.end(), [&](std::string_view x) { return t == x; });
}

std::string School::last(std::string_view field) const
{
    if (!source || rows.empty())
        return {};
    return engine::trim(source->text(rows.back(), field));
}

// ---- sums ----

Decimal ColSum::of(const Source& src, std::size_t rec) const
{
    Decimal s = constant;
    for (const auto& [c, sign] : terms) {
        const Decimal v = src.x(rec, c);
        s += sign < 0 ? -v : v;
    }
    return s;
}

ColSum col(int c)
{
    return ColSum{{{c, 1}}};
}

ColSum figure(Decimal v)
{
    ColSum s;
    s.constant = v;
    return s;
}

ColSum cols(std::initializer_list<int> cs)
{
    ColSum s;
    for (int c : cs)
        s.terms.emplace_back(c, 1);
    return s;
}

ColSum colRange(int from, int to)
{
    ColSum s;
    for (int c = from; c <= to; ++c)
        s.terms.emplace_back(c, 1);
    return s;
}

ColSum operator+(ColSum a, const ColSum& b)
{
    a.terms.insert(a.terms.end(), b.terms.begin(), b.terms.end());
    a.constant += b.constant;
    return a;
}

ColSum operator-(ColSum a, const ColSum& b)
{
    for (const auto& [c, sign] : b.terms)
        a.terms.emplace_back(c, -sign);
    a.constant -= b.constant;
    return a;
}

Decimal SlotSum::of(const Slots& s) const
{
    Decimal v = constant;
    for (const Term& t : terms)
        v += t.sign < 0 ? -s.at(t.slot, t.col) : s.at(t.slot, t.col);
    return v;
}

SlotSum cell(int slot, int col)
{
    return SlotSum{{{slot, col, 1}}};
}

SlotSum slotsOf(int col, std::initializer_list<int> which)
{
    SlotSum s;
    for (int slot : which)
        s.terms.push_back({slot, col, 1});
    return s;
}

SlotSum slotRange(int col, int from, int to)
{
    SlotSum s;
    for (int slot = from; slot <= to; ++slot)
        s.terms.push_back({slot, col, 1});
    return s;
}

SlotSum slotFigure(Decimal v)
{
    SlotSum s;
    s.constant = v;
    return s;
}

SlotSum operator+(SlotSum a, const SlotSum& b)
{
    a.terms.insert(a.terms.end(), b.terms.begin(), b.terms.end());
    a.constant += b.constant;
    return a;
}

SlotSum operator-(SlotSum a, const SlotSum& b)
{
    for (const SlotSum::Term& t : b.terms)
        a.terms.push_back({t.slot, t.col, -t.sign});
    a.constant -= b.constant;
    return a;
}

SchoolPred nonzero(SlotSum s)
{
    return [s = std::move(s)](const School& sc) { return !s.of(sc.figures).isZero(); };
}

SchoolPred zero(SlotSum s)
{
    return [s = std::move(s)](const School& sc) { return s.of(sc.figures).isZero(); };
}

SchoolPred kindIn(std::string kinds)
{
    return [kinds = std::move(kinds)](const School& sc) { return sc.kindIn(kinds); };
}

SchoolPred all(SchoolPred a, SchoolPred b)
{
    return [a = std::move(a), b = std::move(b)](const School& sc) { return a(sc) && b(sc); };
}

SchoolPred negate(SchoolPred a)
{
    return [a = std::move(a)](const School& sc) { return !a(sc); };
}

SchoolPred lastIn(std::string field, std::vector<std::string> values)
{
    return [field = std::move(field), values = std::move(values)](const School& sc) {
        const std::string v = sc.last(field);
        return std::find(values.begin(), values.end(), v) != values.end();
    };
}

RowTest keyIs(std::string key) { return {.keys = {std::move(key)}}; }
RowTest rowKindIn(std::string kinds) { return {.anyKind = false, .kinds = std::move(kinds)}; }
RowTest rowKindNotIn(std::string kinds) { return {.notKinds = std::move(kinds)}; }
RowTest zeroAt(int column) { return {.zero = {column}}; }
RowTest nonzeroAt(int column) { return {.nonzero = {column}}; }
RowTest keyLength(std::size_t length) { return {.keyLength = length}; }
RowTest anyBelowZero(int from, int to) { return {.belowFrom = from, .belowTo = to}; }
RowTest ownTest(RowPred pred) { return {.own = std::move(pred)}; }

namespace {

// The characters of `a` that are in `b` too.
std::string common(const std::string& a, const std::string& b)
{
    std::string out;
    for (const char c : a)
        if (b.find(c) != std::string::npos && out.find(c) == std::string::npos)
            out += c;
    return out;
}

}  // namespace

RowTest both(RowTest a, RowTest b)
{
    if ((!a.keys.empty() && !b.keys.empty()) || (a.belowFrom && b.belowFrom))
        throw std::logic_error("行规则的条件不能两次检查编号或负数");
    if (a.keys.empty())
        a.keys = std::move(b.keys);
    if (!b.categories.empty()) {
        if (a.categories.empty()) {
            a.categories = std::move(b.categories);
        } else {
            std::vector<std::string> in;
            for (const std::string& c : a.categories)
                if (std::find(b.categories.begin(), b.categories.end(), c) != b.categories.end())
                    in.push_back(c);
            a.never = a.never || in.empty();
            a.categories = std::move(in);
        }
    }
    if (b.major != RowTest::Major::Any) {
        a.never = a.never || (a.major != RowTest::Major::Any && a.major != b.major);
        a.major = b.major;
    }
    if (!b.anyNz) {
        a.nz = a.anyNz ? b.nz : common(a.nz, b.nz);
        a.anyNz = false;
    }
    if (!b.anyKind) {
        a.kinds = a.anyKind ? b.kinds : common(a.kinds, b.kinds);
        a.anyKind = false;
    }
    a.notKinds += b.notKinds;
    a.zero.insert(a.zero.end(), b.zero.begin(), b.zero.end());
    a.nonzero.insert(a.nonzero.end(), b.nonzero.begin(), b.nonzero.end());
    if (b.keyLength) {
        a.never = a.never || (a.keyLength && a.keyLength != b.keyLength);
        a.keyLength = b.keyLength;
    }
    if (b.belowFrom) {
        a.belowFrom = b.belowFrom;
        a.belowTo = b.belowTo;
    }
    a.never = a.never || b.never;
    if (b.own)
        a.own = a.own ? RowPred([x = std::move(a.own), y = std::move(b.own)](const Row& r) { return x(r) && y(r); })
                      : std::move(b.own);
    return a;
}

RowTest allOf(std::vector<RowTest> tests)
{
    RowTest out;
    for (RowTest& t : tests)
        out = both(std::move(out), std::move(t));
    return out;
}

RowPred codeRanges(std::vector<std::pair<std::string, std::string>> ranges)
{
    return [ranges = std::move(ranges)](const Row& r) {
        const std::string bh = r.bh();
        return std::any_of(ranges.begin(), ranges.end(),
                           [&bh](const auto& range) { return bh >= range.first && bh <= range.second; });
    };
}

std::function<int(const Row&)> fixedRows(int n, RowNumbers numbers)
{
    const std::string top = (n < 10 ? "0" : "") + std::to_string(n);
    return [n, numbers, top](const Row& r) {
        const std::string_view bh = engine::trimBlanks(r.key());
        const bool digits = !bh.empty() && bh.size() <= 9 &&
                            std::all_of(bh.begin(), bh.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits)
            return 0;
        if (numbers == RowNumbers::TwoDigits ? bh.size() != 2 : bh < "01" || bh > std::string_view(top))
            return 0;
        int v = 0;
        for (const char c : bh)
            v = v * 10 + (c - '0');
        return v >= 1 && v <= n ? v : 0;
    };
}

std::function<int(const Row&)> categorySlots(std::vector<CategorySlot> list)
{
    // a longer code is no row's category: a word no code of three characters packs to
    constexpr std::uint64_t kNoCategory = ~std::uint64_t(0);
    // every row asks: the codes as packed words
    std::vector<std::pair<std::uint64_t, CategorySlot>> packed;
    for (CategorySlot& c : list)
        packed.emplace_back(c.code.size() <= 3 ? engine::packedCode(c.code) : kNoCategory, std::move(c));
    return [packed = std::move(packed)](const Row& r) {
        const std::uint64_t cat = engine::packedCode(std::string_view(r.key()).substr(0, 3));
        for (const auto& [code, c] : packed)
            if (code == cat)
                return r.detail() ? c.detail : c.summary;
        return 0;
    };
}

// ---- Context ----

void Context::add(std::string line)
{
    out_->push_back(std::move(line));
}

std::string Context::bracket(const std::string& code, std::string_view text) const
{
    return spec_->table + "->学校[" + code + "]" + std::string(text);
}

std::string Context::bare(const std::string& code, std::string_view text) const
{
    return spec_->table + "->学校(" + code + ")" + std::string(text);
}

std::string Context::locus(const Row& row) const
{
    return spec_->perMajor ? "专业(" + row.key() + ")" : "编号(" + row.bh() + ")";
}

std::string Context::rule(const Row& row, std::string_view text) const
{
    return ruleAt(row.code(), locus(row), text);
}

std::string Context::ruleAt(const std::string& code, std::string_view locus, std::string_view text) const
{
    return spec_->table + "->学校(" + code + ")->" + std::string(locus) + "==>" + std::string(text);
}

std::string Context::school(const std::string& code, std::string_view text, std::string_view table) const
{
    return (table.empty() ? spec_->table : std::string(table)) + "->学校(" + code + ")->" + std::string(text);
}

Source* Context::source(std::string_view table, std::string_view folder, bool silent)
{
    // rules that read one table mostly follow each other
    if (lastSource_ < sources_.size() && engine::sameBytes(sources_[lastSource_].first, table))
        return sources_[lastSource_].second.get();
    for (std::size_t i = 0; i < sources_.size(); ++i)
        if (engine::sameBytes(sources_[i].first, table)) {
            lastSource_ = i;
            return sources_[i].second.get();
        }
    std::vector<std::string> keys{"xxdm"};
    if (const model::TableLayout* l = model::findLayout(table); l && !l->keyField.empty())
        keys.push_back(l->keyField);
    const fs::path dir = folder == "local" ? engine::localDir() : engine::dataDir();
    std::string stop;
    std::shared_ptr<Source> src = Source::open(dir, table, keys, &stop);
    if (!src && !silent)
        add(stop);
    sources_.emplace_back(std::string(table), std::move(src));
    lastSource_ = sources_.size() - 1;
    return sources_.back().second.get();
}

Source& Context::catalogue(std::string_view name)
{
    for (auto& [n, src] : catalogues_)
        if (n == name)
            return *src;
    throw std::logic_error(spec_->table + " 的校验未打开目录表 " + std::string(name));
}

std::string Context::level()
{
    if (!level_) {
        const std::shared_ptr<engine::Table> t = model::sharedTable(model::tablePath("flag1"));
        level_ = t->size() > 0 ? t->record(0).trimmed("level1") : std::string();
    }
    return *level_;
}

// ---- the run ----

namespace {

// A set of byte values, one bit each.
struct ByteSet {
    std::array<std::uint64_t, 4> bits{};
    void add(char c)
    {
        const auto u = static_cast<unsigned char>(c);
        bits[u >> 6] |= std::uint64_t(1) << (u & 63);
    }
    bool has(char c) const
    {
        const auto u = static_cast<unsigned char>(c);
        return (bits[u >> 6] >> (u & 63)) & 1;
    }
};

}  // namespace

// A table's row rules made ready for a run. The categories and keys the
// rules' tests name are numbered; a row's class (its category, whether it
// carries a major code, the keys it begins with) gives the rules that can
// apply to it, listed once per class; the rest of each test is asked of the
// row with packed words.
class RowPlan {
public:
    void compile(const std::vector<RowRuleV>& rules);
    // The rules of the row's class, in their order.
    const std::vector<std::uint16_t>& candidates(const Row& row);
    // The parts of rule i's test that depend on more than the row's class.
    bool passes(std::size_t i, const Row& row) const
    {
        // the years of study tell most of the rules of a row's class apart
        const Compiled& c = rules_[i];
        if (c.byNz && !c.nz.has(row.nz()))
            return false;
        return !c.rest || passesRest(c, row);
    }
    const RowRuleV& rule(std::size_t i) const { return *rules_[i].rule; }
    // Rule i's comparison is false for the row's cells x[1..columns], found
    // with whole numbers (false when it cannot be told so: then the sums are
    // made as decimals).
    bool wholeFalse(std::size_t i, const Decimal* x, int columns) const;

private:
    struct Compiled {
        const RowRuleV* rule = nullptr;
        const RowTest* test = nullptr;
        std::uint64_t cats = 0, keys = 0;  // bits of the numbered categories and keys; 0: any
        ByteSet nz, kinds, notKinds;
        bool byNz = false;  // a test of the years of study
        bool rest = false;  // a test beyond the row's class and its years of study
        // A comparison of sums: its columns, left then right, negative where
        // subtracted, and whole constants; `whole` when it can be summed so.
        bool whole = false;
        Op op = Op::Ne;
        std::int64_t leftConstant = 0, rightConstant = 0;
        std::vector<int> terms;
        std::size_t split = 0;
        int maxColumn = 0;
    };
    std::uint64_t classOf(const Row& row);
    const std::vector<std::uint16_t>& listOf(const Row& row);  // the rules of the row's class
    static bool passesRest(const Compiled& c, const Row& row);
    std::vector<std::uint64_t> cats_;  // the categories named, packed
    std::vector<std::string> keys_;    // the keys named
    std::vector<Compiled> rules_;
    static constexpr std::uint64_t kDirect = 128;  // a category and whether a major code is given
    std::vector<std::pair<bool, std::vector<std::uint16_t>>> direct_;
    std::unordered_map<std::uint64_t, std::vector<std::uint16_t>> classes_;
    static constexpr std::size_t kFewKeys = 4;
    std::unordered_map<std::string, const std::vector<std::uint16_t>*> byKey_;  // when more keys are named
    std::uint64_t lastClass_ = ~std::uint64_t(0);
    const std::vector<std::uint16_t>* last_ = nullptr;
    std::uint64_t lastCat_ = 0;
    std::uint64_t lastCatBits_ = 0;
    bool lastCatKnown_ = false;
};

void RowPlan::compile(const std::vector<RowRuleV>& rules)
{
    const auto numbered = [](auto& list, const auto& v) {
        const auto it = std::find(list.begin(), list.end(), v);
        if (it != list.end())
            return static_cast<std::size_t>(it - list.begin());
        list.push_back(v);
        if (list.size() > 56)
            throw std::logic_error("行规则的分类或编号超过56个");
        return list.size() - 1;
    };
    for (const RowRuleV& r : rules) {
        const RowTest& t = std::holds_alternative<RowRule>(r) ? std::get<RowRule>(r).when : std::get<RowFn>(r).when;
        Compiled c;
        c.rule = &r;
        c.test = &t;
        for (const std::string& cat : t.categories)
            if (cat.size() <= 3)  // a longer code is no row's category
                c.cats |= std::uint64_t(1) << numbered(cats_, engine::packedCode(cat));
        for (const std::string& k : t.keys)
            c.keys |= std::uint64_t(1) << numbered(keys_, k);
        if (t.categories.empty())
            c.cats = ~std::uint64_t(0);
        if (t.keys.empty())
            c.keys = ~std::uint64_t(0);
        if (t.never)
            c.cats = 0;  // no class passes
        for (const char ch : t.nz)
            c.nz.add(ch);
        for (const char ch : t.kinds)
            if (ch != ' ')
                c.kinds.add(ch);
        for (const char ch : t.notKinds)
            if (ch != ' ')
                c.notKinds.add(ch);
        c.byNz = !t.anyNz;
        c.rest = !t.anyKind || !t.notKinds.empty() || !t.zero.empty() || !t.nonzero.empty() || t.keyLength ||
                 t.belowFrom || t.own;
        if (const RowRule* rr = std::get_if<RowRule>(&r)) {
            c.op = rr->op;
            c.whole = rr->left.constant.scale() == 0 && rr->right.constant.scale() == 0;
            c.leftConstant = rr->left.constant.units();
            c.rightConstant = rr->right.constant.units();
            for (const ColSum* side : {&rr->left, &rr->right}) {
                for (const auto& [col, sign] : side->terms) {
                    c.whole = c.whole && col >= 1;
                    c.maxColumn = std::max(c.maxColumn, col);
                    c.terms.push_back(sign < 0 ? -col : col);
                }
                if (side == &rr->left)
                    c.split = c.terms.size();
            }
        }
        rules_.push_back(c);
    }
    if (rules_.size() > 0xFFFF)
        throw std::logic_error("行规则过多");
}

std::uint64_t RowPlan::classOf(const Row& row)
{
    const std::uint64_t cat = engine::packedCode(std::string_view(row.key()).substr(0, 3));
    if (!lastCatKnown_ || cat != lastCat_) {
        lastCatKnown_ = true;
        lastCat_ = cat;
        const auto it = std::find(cats_.begin(), cats_.end(), cat);
        lastCatBits_ = it == cats_.end() ? 0 : std::uint64_t(1) << (it - cats_.begin());
    }
    std::uint64_t keys = 0;
    for (std::size_t k = 0; k < keys_.size(); ++k)
        if (engine::beginsWith(row.key(), keys_[k]))
            keys |= std::uint64_t(1) << k;
    const std::uint64_t catNo = lastCatBits_ ? static_cast<std::uint64_t>(__builtin_ctzll(lastCatBits_)) + 1 : 0;
    return catNo | (std::uint64_t(row.detail()) << 6) | (keys << 7);
}

const std::vector<std::uint16_t>& RowPlan::candidates(const Row& row)
{
    // a row's class is its key's: with many keys named, found once per key
    if (keys_.size() <= kFewKeys)
        return listOf(row);
    if (const auto it = byKey_.find(row.key()); it != byKey_.end())
        return *it->second;
    const std::vector<std::uint16_t>& list = listOf(row);
    byKey_.emplace(row.key(), &list);
    return list;
}

const std::vector<std::uint16_t>& RowPlan::listOf(const Row& row)
{
    const std::uint64_t cls = classOf(row);
    if (cls == lastClass_)
        return *last_;
    // classes without keys are few: numbered directly
    std::vector<std::uint16_t>* list;
    bool fresh;
    if (cls < kDirect) {
        if (direct_.empty())
            direct_.resize(kDirect);
        list = &direct_[cls].second;
        fresh = !direct_[cls].first;
        direct_[cls].first = true;
    } else {
        auto [it, added] = classes_.try_emplace(cls);
        list = &it->second;
        fresh = added;
    }
    if (fresh) {
        const std::uint64_t catBits = lastCatBits_, keyBits = cls >> 7;
        for (std::size_t i = 0; i < rules_.size(); ++i) {
            const Compiled& c = rules_[i];
            const RowTest::Major m = c.test->major;
            if (c.cats == 0 || (c.cats != ~std::uint64_t(0) && !(c.cats & catBits)))
                continue;
            if (c.keys != ~std::uint64_t(0) && !(c.keys & keyBits))
                continue;
            if ((m == RowTest::Major::Detail && !row.detail()) || (m == RowTest::Major::Summary && row.detail()))
                continue;
            list->push_back(static_cast<std::uint16_t>(i));
        }
    }
    lastClass_ = cls;
    last_ = list;
    return *list;
}

bool RowPlan::wholeFalse(std::size_t i, const Decimal* x, int columns) const
{
    const Compiled& c = rules_[i];
    if (!c.whole || c.maxColumn > columns)
        return false;
    // cells with places, or sums beyond 64 bits, are left to the decimals
    int scales = 0;
    bool over = false;
    const auto sum = [&](std::size_t from, std::size_t to, std::int64_t s) {
        for (std::size_t k = from; k < to; ++k) {
            const int t = c.terms[k];
            const Decimal& v = x[t < 0 ? -t : t];
            scales |= v.scale();
            over |= t < 0 ? __builtin_sub_overflow(s, v.units(), &s) : __builtin_add_overflow(s, v.units(), &s);
        }
        return s;
    };
    const std::int64_t l = sum(0, c.split, c.leftConstant);
    const std::int64_t r = sum(c.split, c.terms.size(), c.rightConstant);
    return scales == 0 && !over && !holds(c.op, l, r);
}

bool RowPlan::passesRest(const Compiled& c, const Row& row)
{
    const RowTest& t = *c.test;
    const char kind = row.kind();
    if (!t.anyKind && (kind == ' ' || !c.kinds.has(kind)))
        return false;
    if (kind != ' ' && c.notKinds.has(kind))
        return false;
    for (const int col : t.zero)
        if (!row.x(col).isZero())
            return false;
    for (const int col : t.nonzero)
        if (row.x(col).isZero())
            return false;
    if (t.keyLength && engine::trimBlanks(row.key()).size() != t.keyLength)
        return false;
    if (t.belowFrom) {
        bool below = false;
        const Decimal zero;
        for (int col = t.belowFrom; col <= std::min(t.belowTo, row.columns()) && !below; ++col)
            below = row.x(col) < zero;
        if (!below)
            return false;
    }
    return !t.own || t.own(row);
}

class Runner {
public:
    Runner(const CheckSpec& spec, std::vector<std::string>& out) : spec_(spec), ctx_(spec)
    {
        ctx_.out_ = &out;
    }

    void run(bool allSchools);

private:
    bool open();
    std::string_view codeAt(std::size_t pos) const
    {
        return base_->raw(base_->order()[pos], xxdm_);
    }
    void load(std::size_t rec);
    // False when the program is to end (a school missing from gjj11).
    bool checkRow(School& school, std::optional<std::size_t> codeRec);
    void header(std::size_t codeRec);
    void rowRules(RowPlan& plan);
    void schoolRules(School& school);

    const CheckSpec& spec_;
    Context ctx_;
    std::shared_ptr<Source> codes_;
    std::shared_ptr<Source> base_;
    int xxdm_ = -1, key_ = -1;
    std::array<int, 6> headerRow_{}, headerCode_{};
    std::size_t theirsRec_ = static_cast<std::size_t>(-1);  // the gjj11 record agreed_ was set for
    std::array<std::string_view, 6> agreed_{};  // stored bytes known to agree with gjj11's
    std::pair<int, std::size_t> headerSpan_{0, 0};  // where the header fields lie in a record
    std::string_view agreedSpan_;
    std::array<bool, 6> sameWidth_{};  // the header field is as wide as gjj11's
    std::string_view lastCode_;  // the stored code row_.code_ holds
    Row row_;
    std::vector<Decimal> rowCells_;
    int nz_ = -1;  // the years-of-study field, -1 when the table has none
    RowPlan rows_, afterRange_;
    std::vector<Context::CrossMemo> crossMemos_;  // each cross rule's, from one school to the next
    static constexpr std::size_t kAhead = 4;
    int recordLength_ = 0;
};

namespace {

constexpr std::array<const char*, 6> kHeaderFields = {"provcode", "provname", "bxlx", "xzlb", "xxjbz", "xxqhm"};
constexpr std::array<const char*, 6> kHeaderLabels = {
    "的学校（机构）行政辖区码[", "的学校（机构）行政辖区名称[", "的办学类型码[",
    "的性质类别码[",             "的学校举办者码[",               "的学校（机构）地址代码[",
};

}  // namespace

bool Runner::open()
{
    std::string stop;
    for (const Catalogue& c : spec_.catalogues) {
        std::shared_ptr<Source> src = Source::open(engine::localDir(), c.name, {c.keyField}, &stop);
        if (!src) {
            ctx_.add(stop);
            return false;
        }
        ctx_.catalogues_.emplace_back(c.name, std::move(src));
    }
    codes_ = Source::open(engine::dataDir(), "gjj11", {"xxdm"}, &stop);
    if (!codes_) {
        ctx_.add(stop);
        return false;
    }
    const std::string keyField = spec_.perMajor ? "zydm" : "bh";
    base_ = Source::open(engine::dataDir(), spec_.table, {"xxdm", keyField}, &stop);
    if (!base_) {
        ctx_.add(stop);
        return false;
    }
    xxdm_ = base_->field("xxdm");
    key_ = base_->field(keyField);
    int from = base_->table().recordLength(), to = 0;
    for (std::size_t i = 0; i < kHeaderFields.size(); ++i) {
        headerRow_[i] = base_->field(kHeaderFields[i]);
        headerCode_[i] = codes_->field(kHeaderFields[i]);
        const int at = base_->table().fieldOffset(headerRow_[i]);
        from = std::min(from, at);
        to = std::max(to, at + base_->table().structure()[static_cast<std::size_t>(headerRow_[i])].width);
    }
    headerSpan_ = {from, static_cast<std::size_t>(to - from)};
    // a header field as wide as gjj11's agrees when its bytes are gjj11's
    for (std::size_t i = 0; i < kHeaderFields.size(); ++i)
        sameWidth_[i] = base_->table().structure()[static_cast<std::size_t>(headerRow_[i])].width ==
                        codes_->table().structure()[static_cast<std::size_t>(headerCode_[i])].width;
    row_.src_ = base_.get();
    nz_ = base_->fieldIndex("nz");
    recordLength_ = base_->table().recordLength();
    rows_.compile(spec_.rows);
    afterRange_.compile(spec_.afterRange);
    crossMemos_.resize(spec_.school.size());
    return true;
}

void Runner::load(std::size_t rec)
{
    row_.rec_ = rec;
    // a school's rows follow each other: its code is converted once
    const std::string_view code = base_->raw(rec, xxdm_);
    if (!(lastCode_.data() && code == lastCode_)) {
        row_.code_ = utf8(code);
        lastCode_ = code;
    }
    const std::string_view key = base_->raw(rec, key_);
    if (ascii(key))
        row_.key_.assign(key);
    else
        row_.key_ = engine::fromGbk(key);
    row_.detail_ = row_.key_.size() > 3 && !allBlank(std::string_view(row_.key_).substr(3));
    if (nz_ >= 0) {
        const std::string_view nz = base_->raw(rec, nz_);
        row_.nz_ = nz.empty() ? ' ' : nz[0];
    }
    row_.cols_ = base_->columns();
    // the checked rows are read once each: decoded where they are read, not kept
    rowCells_.resize(static_cast<std::size_t>(row_.cols_) + 1);
    row_.x_ = rowCells_.data();
    if (!base_->decodeInto(rec, rowCells_.data())) {
        // a cell that is not a number: its error, as reading the row gives it
        for (int i = 1; i <= row_.cols_; ++i)
            base_->x(rec, i);
        throw std::logic_error("表 " + base_->name() + " 的数值未能读出");
    }
}

void Runner::header(std::size_t codeRec)
{
    if (codeRec != theirsRec_) {
        theirsRec_ = codeRec;
        for (std::size_t i = 0; i < kHeaderFields.size(); ++i)
            agreed_[i] = sameWidth_[i] ? codes_->raw(codeRec, headerCode_[i]) : std::string_view();
        agreedSpan_ = {};
    }
    // the bytes from the first header field to the last as a row before whose fields all agreed
    const std::string_view span(base_->bytes(row_.rec_) + headerSpan_.first, headerSpan_.second);
    if (agreedSpan_.data() && engine::sameBytes(span, agreedSpan_))
        return;
    bool agreed = true;
    for (std::size_t i = 0; i < kHeaderFields.size(); ++i) {
        const std::string_view stored = base_->raw(row_.rec_, headerRow_[i]);
        if (agreed_[i].data() && engine::sameBytes(stored, agreed_[i]))
            continue;  // as the school's row before
        const std::string_view mine = engine::trimBlanks(stored);
        const std::string_view theirs = engine::trimBlanks(codes_->raw(codeRec, headerCode_[i]));
        if (engine::eqBegins(mine, theirs)) {
            agreed_[i] = stored;
            continue;
        }
        agreed = false;
        ctx_.add(ctx_.bracket(row_.code_, std::string(kHeaderLabels[i]) + utf8(mine) + "]与代码库中的[" +
                                              utf8(theirs) + "]不一致，" + spec_.header.tails[i]));
    }
    if (agreed)
        agreedSpan_ = span;
}

bool Runner::checkRow(School& school, std::optional<std::size_t> codeRec)
{
    const Row& row = row_;
    for (const FormatRule& f : spec_.format)
        if (!f.when || f.when(row))
            ctx_.add(ctx_.bracket(row.code(), f.text(row)));

    if (!codeRec) {
        ctx_.add(ctx_.bracket(row.code(), "在代码库中不存在  无法校验"));
        return false;
    }
    header(*codeRec);
    rowRules(rows_);

    const int slot = spec_.slotOf ? spec_.slotOf(row) : 0;
    const bool inRange = spec_.accepted ? spec_.accepted(row) : slot >= 1;
    if (!inRange)
        ctx_.add(ctx_.rule(row, spec_.outOfRange));
    rowRules(afterRange_);
    if (slot >= 1)
        school.figures.addRow(slot, rowCells_.data(), row.columns());
    return true;
}

void Runner::rowRules(RowPlan& plan)
{
    const Row& row = row_;
    for (const std::uint16_t i : plan.candidates(row)) {
        if (!plan.passes(i, row))
            continue;
        const RowRuleV& r = plan.rule(i);
        if (const RowRule* rr = std::get_if<RowRule>(&r)) {
            if (plan.wholeFalse(i, row.x_, row.cols_))
                continue;
            const Decimal l = rr->left.of(row);
            const Decimal rv = rr->right.of(row);
            if (!holds(rr->op, l, rv))
                continue;
            const std::string text = fill(rr->text, {l, rv});
            switch (rr->shape) {
            case RowShape::Locus:
                ctx_.add(ctx_.rule(row, text));
                break;
            case RowShape::Bare:
                ctx_.add(ctx_.bare(row.code(), text));
                break;
            case RowShape::Bracket:
                ctx_.add(ctx_.bracket(row.code(), text));
                break;
            }
        } else {
            std::get<RowFn>(r).fn(row, ctx_);
        }
    }
}

void Context::cross(const CrossRule& rule, const School& school)
{
    CrossMemo memo;
    cross(rule, school, memo);
}

void Context::cross(const CrossRule& rule, const School& school, CrossMemo& memo)
{
    if (!memo.known) {
        memo.src = source(rule.table, rule.folder, rule.silentWhenAbsent);
        memo.hints.assign(rule.keys.size(), 0);
        memo.known = true;
    }
    Source* src = memo.src;
    if (!src && !rule.silentWhenAbsent)
        return;
    std::vector<std::size_t>& found = found_;
    found.clear();
    bool anyMissing = false;
    for (std::size_t i = 0; i < rule.keys.size(); ++i) {
        std::optional<std::size_t> rec;
        if (src) {
            key_.assign(school.code).append(rule.keys[i]);
            rec = src->seek(key_, &memo.hints[i]);
        }
        if (rec)
            found.push_back(*rec);
        else
            anyMissing = true;
    }
    if (rule.missing == Missing::Line && anyMissing) {
        add(this->school(school.code, rule.missingText));
        return;
    }
    if (rule.missing == Missing::Skip && found.empty())
        return;
    for (const CrossCmp& c : rule.cmps) {
        Decimal theirs;
        for (std::size_t rec : found)
            theirs += c.theirs.of(*src, rec);
        const Decimal mine = c.mine.of(school.figures) * c.mineTimes;
        theirs = theirs * c.theirsTimes;
        if (holds(c.op, mine, theirs))
            add(this->school(school.code, fill(c.text, {mine, theirs}), c.lineTable));
    }
}

void Runner::schoolRules(School& school)
{
    for (std::size_t i = 0; i < spec_.school.size(); ++i) {
        const SchoolRule& r = spec_.school[i];
        if (const KindRule* k = std::get_if<KindRule>(&r)) {
            if (!k->sum.of(school.figures).isZero() && !school.kindIn(k->kinds))
                ctx_.add(ctx_.school(school.code, k->text));
        } else if (const ColumnRules* cr = std::get_if<ColumnRules>(&r)) {
            for (int i = cr->first; i <= cr->last; ++i) {
                for (const ColumnRule& c : cr->rules) {
                    if (!c.columns.empty() && std::find(c.columns.begin(), c.columns.end(), i) == c.columns.end())
                        continue;
                    std::int64_t wl, wr;
                    if (school.figures.whole() && school.figures.wholeSum(c.left, i, wl) &&
                        school.figures.wholeSum(c.right, i, wr) && !holds(c.op, wl, wr))
                        continue;
                    const Decimal l = school.figures.sum(c.left, i);
                    const Decimal rv = school.figures.sum(c.right, i);
                    if (holds(c.op, l, rv))
                        ctx_.add(ctx_.school(school.code, "列号[" + std::to_string(i) + "]==>" + fill(c.text, {l, rv})));
                }
            }
        } else if (const SlotRule* sr = std::get_if<SlotRule>(&r)) {
            if (sr->when && !sr->when(school))
                continue;
            const Decimal l = sr->left.of(school.figures);
            const Decimal rv = sr->right.of(school.figures) * sr->rightTimes;
            if (holds(sr->op, l, rv))
                ctx_.add(ctx_.school(school.code, fill(sr->text, {l, rv})));
        } else if (const CrossRule* x = std::get_if<CrossRule>(&r)) {
            if (!x->when || x->when(school))
                ctx_.cross(*x, school, crossMemos_[i]);
        } else {
            std::get<SchoolFn>(r)(school, ctx_);
        }
    }
}

void Runner::run(bool allSchools)
{
    if (!open())
        return;
    const std::vector<std::size_t>& order = base_->order();
    const std::size_t n = order.size();
    std::size_t pos = 0;
    if (!allSchools) {
        const std::string chk = checkedSchool();
        if (allBlank(chk)) {
            ctx_.add(noSchoolLine(spec_.table));
            return;
        }
        const std::string chkRaw = ascii(chk) ? chk : engine::toGbk(chk);
        while (pos < n && !engine::eqBegins(codeAt(pos), chkRaw))
            ++pos;
        if (pos == n) {
            if (chk[0] != ' ' && (spec_.kinds == "*" || spec_.kinds.find(chk[0]) != std::string::npos))
                ctx_.add(ctx_.bracket(chk, " 不存在  无法校验"));
            return;
        }
    }
    const RowPred remember = spec_.remember ? spec_.remember
                             : spec_.perMajor ? RowPred([](const Row& r) {
                                   return r.key().size() <= 3 || allBlank(std::string_view(r.key()).substr(3, 6));
                               })
                                              : RowPred();
    School school{{}, {}, Slots(), base_.get(), {}};
    while (pos < n) {
        const std::string_view code = codeAt(pos);
        load(order[pos]);
        school.code = row_.code_;
        school.bxlx = engine::trim(row_.text("bxlx"));
        school.figures.clear();
        school.rows.clear();
        const std::optional<std::size_t> codeRec = codes_->seekExact(code);
        while (pos < n && engine::sameBytes(codeAt(pos), code)) {
            if (pos + kAhead < n) {
                // the rows are read once each: fetched a few rows ahead
                const char* ahead = base_->bytes(order[pos + kAhead]);
                for (int at = 0; at < recordLength_; at += 64)
                    __builtin_prefetch(ahead + at);
            }
            if (row_.rec_ != order[pos])
                load(order[pos]);
            school.rows.push_back(row_.rec_);
            if (!checkRow(school, codeRec))
                return;
            const std::size_t next = pos + 1;
            if (next < n && (!remember || remember(row_)) && engine::sameBytes(codeAt(next), code) &&
                engine::sameBytes(base_->raw(order[next], key_), base_->raw(row_.rec_, key_)))
                ctx_.add(ctx_.rule(row_, "重复录入"));
            pos = next;
        }
        schoolRules(school);
        if (!allSchools)
            break;
    }
}

std::string checkedSchool()
{
    engine::Table t = model::openTable("xxdm1");
    if (t.size() == 0)
        return std::string(5, ' ');
    return t.record(0).text("chkxxdm");
}

void appendToLog(const std::vector<std::string>& lines, bool fresh, std::string_view table)
{
    model::appendFindings(lines, fresh, kHeaderBlanks, headerTitle(table));
}

void run(const CheckSpec& spec, bool chkFlag, bool allSchools)
{
    std::vector<std::string> lines;
    try {
        Runner(spec, lines).run(allSchools);
    } catch (...) {
        appendToLog(lines, chkFlag, spec.table);
        throw;
    }
    appendToLog(lines, chkFlag, spec.table);
}

void registerCheck(std::string table, std::function<const CheckSpec&()> spec)
{
    progs::Program p = [spec](const progs::Args& args) {
        run(spec(), progs::flagArg(args, 0, true), progs::flagArg(args, 1, true));
    };
    progs::add("chk" + table, p);
    progs::add("bchk" + table, p);
}

}  // namespace qv::checks
