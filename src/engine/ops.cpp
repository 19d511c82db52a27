#include "engine/tableimpl.h"
#include "engine/text.h"

#include <algorithm>
#include <cstring>

namespace qv::engine {

namespace {

Structure pickFields(const Table& from, const std::vector<std::string>& names)
{
    if (names.empty())
        return from.structure();
    Structure out;
    for (const std::string& n : names)
        out.push_back(from.structure()[static_cast<std::size_t>(from.field(n))]);
    return out;
}

Table newTable(const fs::path& to, const Structure& fields)
{
    return TableAccess::make(newTableImpl(to, fields, OpenMode::Exclusive));
}

bool sameLayout(const Table::Impl& a, const Table::Impl& b)
{
    if (a.recLen != b.recLen || a.stored.size() != b.stored.size() || a.hasMemo || b.hasMemo)
        return false;
    for (std::size_t k = 0; k < a.stored.size(); ++k) {
        const Field& x = a.stored[k].field;
        const Field& y = b.stored[k].field;
        if (x.name != y.name || x.type != y.type || x.width != y.width || x.decimals != y.decimals ||
            a.stored[k].offset != b.stored[k].offset)
            return false;
    }
    return true;
}

// Appends the given records of `from` to `to`, field by field by name.
void appendRows(Table& to, Table& from, const std::vector<std::size_t>& rows)
{
    Table::Impl& dt = TableAccess::impl(to);
    const Table::Impl& df = TableAccess::impl(from);
    const RowCopier copier(to, from);
    if (sameLayout(dt, df) && !dt.buffering) {
        const std::size_t len = static_cast<std::size_t>(dt.recLen);
        dt.recs.reserve((dt.count + rows.size()) * len);
        dt.recs.resize((dt.count + rows.size()) * len);
        for (std::size_t r : rows) {
            char* p = dt.rec(dt.count++);
            std::memcpy(p, df.rec(r), len);
            p[0] = ' ';
            if (std::memchr(p, 0, len)) [[unlikely]] {
                // NULs, perhaps in a field of digits: field by field
                Record target = to.record(dt.count - 1);
                copier.copy(target, from.record(r));
            }
        }
        dt.modified = true;
        return;
    }
    for (std::size_t r : rows) {
        Record target = to.appendBlank();
        copier.copy(target, from.record(r));
    }
}

std::vector<std::size_t> liveRows(Table& from, const Condition& cond)
{
    std::vector<std::size_t> rows;
    const Table::Impl& d = TableAccess::impl(from);
    for (std::size_t i = 0; i < d.count; ++i) {
        if (d.rec(i)[0] == '*')
            continue;
        if (cond && !cond(from.record(i)))
            continue;
        rows.push_back(i);
    }
    return rows;
}

}  // namespace

std::optional<std::size_t> firstRow(Table& t, std::string_view field, std::string_view value)
{
    const int f = t.field(field);
    const std::string v = trim(value);
    for (std::size_t i = 0; i < t.size(); ++i)
        if (eqExact(t.record(i).trimmed(f), v))
            return i;
    return std::nullopt;
}

Table copyStructure(Table& from, const fs::path& to, const std::vector<std::string>& fields)
{
    return writeNew(newTable(to, pickFields(from, fields)));
}

Table copyTo(Table& from, const fs::path& to, const Condition& cond, const std::vector<std::string>& fields)
{
    Table t = newTable(to, pickFields(from, fields));
    appendRows(t, from, liveRows(from, cond));
    return writeNew(std::move(t));
}

std::size_t appendFrom(Table& into, Table& from, const Condition& cond)
{
    const std::vector<std::size_t> rows = liveRows(from, cond);
    appendRows(into, from, rows);
    return rows.size();
}

Table sortTo(Table& from, const fs::path& to, const KeyFn& key, const Condition& cond)
{
    const std::vector<std::size_t> rows = liveRows(from, cond);
    std::vector<std::pair<std::string, std::size_t>> keyed;
    keyed.reserve(rows.size());
    for (std::size_t r : rows)
        keyed.emplace_back(key(from.record(r)), r);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::size_t> ordered;
    ordered.reserve(keyed.size());
    for (const auto& k : keyed)
        ordered.push_back(k.second);
    Table t = newTable(to, from.structure());
    appendRows(t, from, ordered);
    return writeNew(std::move(t));
}

Table totalTo(Table& from, const fs::path& to, const KeyFn& key, const Condition& cond)
{
    Table t = newTable(to, from.structure());
    const Structure& s = t.structure();
    std::vector<int> sums;  // fields summed, same position in both tables
    for (int k = 0; k < static_cast<int>(s.size()); ++k) {
        const FieldType ty = s[static_cast<std::size_t>(k)].type;
        if (ty == FieldType::Numeric || ty == FieldType::Float || ty == FieldType::Integer)
            sums.push_back(k);
    }
    const std::vector<std::size_t> rows = liveRows(from, cond);
    const RowCopier copier(t, from);
    std::vector<Decimal> acc(sums.size());
    std::string current;
    bool open = false;
    std::size_t out = 0;
    auto flush = [&]() {
        if (!open)
            return;
        Record r = t.record(out);
        for (std::size_t k = 0; k < sums.size(); ++k)
            r.setNum(sums[k], acc[k]);
    };
    for (std::size_t i : rows) {
        Record rec = from.record(i);
        std::string k = key(rec);
        if (!open || k != current) {
            flush();
            Record target = t.appendBlank();
            copier.copy(target, rec);
            out = target.index();
            current = std::move(k);
            open = true;
            std::fill(acc.begin(), acc.end(), Decimal());
        }
        for (std::size_t f = 0; f < sums.size(); ++f)
            acc[f] += rec.num(sums[f]);
    }
    flush();
    return writeNew(std::move(t));
}

// ---- Index ----

Index::Index(Table& table, KeyFn key, Condition filter)
    : t_(&table), key_(std::move(key)), filter_(std::move(filter))
{
    rebuild();
}

void Index::rebuild()
{
    entries_.clear();
    order_.clear();
    const std::size_t n = t_->size();
    entries_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        Record r = t_->record(i);
        if (filter_ && !filter_(r))
            continue;
        entries_.emplace_back(key_(r), i);
    }
    std::stable_sort(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    order_.reserve(entries_.size());
    for (const auto& e : entries_)
        order_.push_back(e.second);
}

std::optional<std::size_t> Index::seek(std::string_view key) const
{
    const std::string k = trimRight(key);
    auto it = std::lower_bound(entries_.begin(), entries_.end(), k,
                               [](const auto& e, const std::string& v) { return e.first < v; });
    for (; it != entries_.end() && it->first.compare(0, k.size(), k) == 0; ++it) {
        if (it->first.find_first_not_of(' ', k.size()) == std::string::npos)
            return it->second;
        if (it->first.size() > k.size() && static_cast<unsigned char>(it->first[k.size()]) > ' ')
            break;  // later keys go on with a character above the blank
    }
    return std::nullopt;
}

std::optional<std::size_t> Index::seekPrefix(std::string_view prefix) const
{
    const std::string p(prefix);
    auto it = std::lower_bound(entries_.begin(), entries_.end(), p,
                               [](const auto& e, const std::string& v) { return e.first < v; });
    if (it != entries_.end() && it->first.compare(0, p.size(), p) == 0)
        return it->second;
    return std::nullopt;
}

const std::vector<std::size_t>& Index::order() const
{
    return order_;
}

}  // namespace qv::engine
