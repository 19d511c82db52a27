#include "xls/biff.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace qv::xls::biff {

std::u16string utf16(std::string_view u)
{
    std::u16string out;
    out.reserve(u.size());
    std::size_t i = 0;
    while (i < u.size()) {
        const unsigned char c = static_cast<unsigned char>(u[i]);
        std::uint32_t cp = 0xFFFD;
        std::size_t n = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6 && i + 1 < u.size()) {
            cp = ((c & 0x1F) << 6) | (u[i + 1] & 0x3F);
            n = 2;
        } else if ((c >> 4) == 14 && i + 2 < u.size()) {
            cp = ((c & 0x0F) << 12) | ((u[i + 1] & 0x3F) << 6) | (u[i + 2] & 0x3F);
            n = 3;
        } else if ((c >> 3) == 30 && i + 3 < u.size()) {
            cp = ((c & 0x07) << 18) | ((u[i + 1] & 0x3F) << 12) | ((u[i + 2] & 0x3F) << 6) |
                 (u[i + 3] & 0x3F);
            n = 4;
        }
        i += n;
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp > 0xFFFF ? 0xFFFD : cp));
        }
    }
    return out;
}

std::string utf8(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::uint32_t cp = s[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

namespace {

bool compressible(std::u16string_view v)
{
    return std::all_of(v.begin(), v.end(), [](char16_t c) { return c < 0x100; });
}

void putChars(Bytes& b, std::u16string_view v, bool compressed)
{
    for (char16_t c : v) {
        if (compressed)
            b.u8(c);
        else
            b.u16(c);
    }
}

}  // namespace

Bytes& Bytes::f64(double v)
{
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    u32(static_cast<std::uint32_t>(u));
    return u32(static_cast<std::uint32_t>(u >> 32));
}

Bytes& Bytes::str16(std::u16string_view v)
{
    const bool c = compressible(v);
    u16(static_cast<unsigned>(v.size()));
    u8(c ? 0 : 1);
    putChars(*this, v, c);
    return *this;
}

Bytes& Bytes::str8(std::u16string_view v)
{
    if (v.size() > 255)
        v = v.substr(0, 255);
    const bool c = compressible(v);
    u8(static_cast<unsigned>(v.size()));
    u8(c ? 0 : 1);
    putChars(*this, v, c);
    return *this;
}

std::uint16_t get16(std::string_view s, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) |
                                      (static_cast<unsigned char>(s[at + 1]) << 8));
}

std::uint32_t get32(std::string_view s, std::size_t at)
{
    return get16(s, at) | (static_cast<std::uint32_t>(get16(s, at + 2)) << 16);
}

double getF64(std::string_view s, std::size_t at)
{
    const std::uint64_t u = get32(s, at) | (static_cast<std::uint64_t>(get32(s, at + 4)) << 32);
    double v;
    std::memcpy(&v, &u, 8);
    return v;
}

double rkValue(std::uint32_t rk)
{
    double v;
    if (rk & 0x02) {
        v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return (rk & 0x01) ? v / 100 : v;
}

void Stream::rec(std::uint16_t id, std::string_view data)
{
    Bytes h;
    h.u16(id).u16(static_cast<unsigned>(data.size()));
    bytes += h.s;
    bytes.append(data);
}

bool SstString::operator<(const SstString& o) const
{
    return std::tie(chars, runCount, runs, ext) < std::tie(o.chars, o.runCount, o.runs, o.ext);
}

void writeSst(Stream& out, const std::vector<SstString>& strings, std::uint32_t references)
{
    const std::size_t bucket = std::max<std::size_t>(8, strings.size() / 128 + 1);
    Bytes ext;
    ext.u16(static_cast<unsigned>(bucket));

    std::uint16_t recId = id::Sst;
    Bytes cur;
    cur.u32(references).u32(static_cast<std::uint32_t>(strings.size()));
    auto flush = [&] {
        out.rec(recId, cur.s);
        recId = id::Continue;
        cur.s.clear();
    };
    auto room = [&] { return kMaxData - cur.s.size(); };
    auto raw = [&](std::string_view bytes) {
        while (!bytes.empty()) {
            if (room() == 0)
                flush();
            const std::size_t n = std::min(room(), bytes.size());
            cur.s.append(bytes.substr(0, n));
            bytes.remove_prefix(n);
        }
    };

    for (std::size_t i = 0; i < strings.size(); ++i) {
        const SstString& st = strings[i];
        const bool comp = compressible(st.chars);
        const std::size_t head = 3 + (st.runCount ? 2 : 0) + (st.ext.empty() ? 0 : 4);
        const std::size_t unit = comp ? 1 : 2;
        if (room() < head + (st.chars.empty() ? 0 : unit))
            flush();
        if (i % bucket == 0) {
            const std::size_t at = out.pos() + 4 + cur.s.size();
            ext.u32(static_cast<std::uint32_t>(at)).u16(static_cast<unsigned>(4 + cur.s.size())).u16(0);
        }
        std::uint8_t flags = comp ? 0 : 1;
        if (st.runCount)
            flags |= 0x08;
        if (!st.ext.empty())
            flags |= 0x04;
        cur.u16(static_cast<unsigned>(st.chars.size())).u8(flags);
        if (st.runCount)
            cur.u16(st.runCount);
        if (!st.ext.empty())
            cur.u32(static_cast<std::uint32_t>(st.ext.size()));
        std::u16string_view rest = st.chars;
        while (!rest.empty()) {
            if (room() < unit) {
                flush();
                cur.u8(comp ? 0 : 1);
            }
            const std::size_t n = std::min(rest.size(), room() / unit);
            putChars(cur, rest.substr(0, n), comp);
            rest.remove_prefix(n);
        }
        raw(st.runs);
        raw(st.ext);
    }
    flush();
    out.rec(id::Extsst, ext.s);
}

std::uint32_t intern(std::vector<SstString>& sst, SstIndex& index, std::string_view utf8)
{
    std::u16string s = utf16(utf8);
    if (s.size() > 32767)
        s.resize(32767);
    auto [it, fresh] = index.try_emplace(s, static_cast<std::uint32_t>(sst.size()));
    if (fresh) {
        SstString st;
        st.chars = std::move(s);
        sst.push_back(std::move(st));
    }
    return it->second;
}

bool Parts::atEnd()
{
    while (p_ < parts_.size() && at_ >= parts_[p_].size()) {
        ++p_;
        at_ = 0;
    }
    return p_ >= parts_.size();
}

bool Parts::take(std::size_t n, std::string* into)
{
    while (n > 0) {
        if (atEnd())
            return false;
        const std::size_t k = std::min(n, parts_[p_].size() - at_);
        if (into)
            into->append(parts_[p_].substr(at_, k));
        at_ += k;
        n -= k;
    }
    return true;
}

bool Parts::string(SstString& st, bool shortLength)
{
    std::string h;
    if (!take(shortLength ? 2 : 3, &h))
        return false;
    const std::size_t cch = shortLength ? static_cast<unsigned char>(h[0]) : get16(h, 0);
    const std::uint8_t flags = static_cast<std::uint8_t>(h.back());
    std::size_t cbExt = 0;
    if (flags & 0x08) {
        std::string r;
        if (!take(2, &r))
            return false;
        st.runCount = get16(r, 0);
    }
    if (flags & 0x04) {
        std::string r;
        if (!take(4, &r))
            return false;
        cbExt = get32(r, 0);
    }
    bool wide = flags & 0x01;
    st.chars.reserve(cch);
    while (st.chars.size() < cch) {
        if (at_ >= parts_[p_].size()) {
            ++p_;
            at_ = 0;
            if (p_ >= parts_.size() || parts_[p_].empty())
                return false;
            wide = parts_[p_][0] & 0x01;
            at_ = 1;
            continue;
        }
        if (wide) {
            if (at_ + 2 > parts_[p_].size())
                return false;
            st.chars.push_back(static_cast<char16_t>(get16(parts_[p_], at_)));
            at_ += 2;
        } else {
            st.chars.push_back(static_cast<unsigned char>(parts_[p_][at_]));
            at_ += 1;
        }
    }
    return take(std::size_t{st.runCount} * 4, &st.runs) && take(cbExt, &st.ext);
}

bool readSst(const std::vector<std::string_view>& parts, std::vector<SstString>& out)
{
    if (parts.empty() || parts[0].size() < 8)
        return false;
    const std::uint32_t unique = get32(parts[0], 4);
    Parts in(parts, 8);
    for (std::uint32_t i = 0; i < unique; ++i) {
        if (in.atEnd())
            break;  // fewer strings than announced
        SstString st;
        if (!in.string(st))
            return false;
        out.push_back(std::move(st));
    }
    return true;
}

CivilDate civilDate(long days)
{
    // By the Julian day number of the date.
    const long a = days + 2415020 + 32044;
    const long b = (4 * a + 3) / 146097;
    const long c = a - 146097 * b / 4;
    const long d = (4 * c + 3) / 1461;
    const long e = c - 1461 * d / 4;
    const long m = (5 * e + 2) / 153;
    return {100 * b + d - 4800 + m / 10, static_cast<int>(m + 3 - 12 * (m / 10)),
            static_cast<int>(e - (153 * m + 2) / 5 + 1)};
}

std::string dimensions(const Rows& rows)
{
    std::uint32_t r0 = 0, r1 = 0;
    std::uint16_t c0 = 0xFFFF, c1 = 0;
    bool any = false;
    for (const auto& [r, row] : rows) {
        if (row.cells.empty())
            continue;
        if (!any)
            r0 = r;
        any = true;
        r1 = r + 1;
        c0 = std::min(c0, row.cells.begin()->first);
        c1 = std::max<std::uint16_t>(c1, static_cast<std::uint16_t>(row.cells.rbegin()->first + 1));
    }
    if (!any)
        c0 = 0;
    Bytes b;
    b.u32(r0).u32(r1).u16(c0).u16(c1).u16(0);
    return b.s;
}

namespace {

std::string rowRecord(std::uint32_t r, const Row& row)
{
    std::string d = row.record;
    if (d.size() < 16) {
        Bytes b;
        const bool custom = row.height != 0;
        b.u16(r).u16(0).u16(0).u16(custom ? row.height : 0x00FF).u16(0).u16(0);
        b.u16(0x0100 | (custom ? 0x0040 : 0)).u16(0x000F);
        d = b.s;
    }
    if (!row.cells.empty()) {
        Bytes c;
        c.u16(row.cells.begin()->first).u16(row.cells.rbegin()->first + 1u);
        d.replace(2, 4, c.s);
    }
    d.resize(16);
    return d;
}

}  // namespace

void writeCells(Stream& out, const Rows& rows)
{
    auto it = rows.begin();
    while (it != rows.end()) {
        const std::uint32_t blockEnd = (it->first / 32 + 1) * 32;
        auto end = it;
        while (end != rows.end() && end->first < blockEnd)
            ++end;
        for (auto r = it; r != end; ++r)
            out.rec(id::Row, rowRecord(r->first, r->second));
        for (auto r = it; r != end; ++r) {
            for (const auto& [col, cell] : r->second.cells) {
                Bytes b;
                if (cell.kind == Cell::Raw) {
                    out.bytes += cell.raw;
                    continue;
                }
                b.u16(r->first).u16(col).u16(cell.xf);
                switch (cell.kind) {
                case Cell::Blank:
                    out.rec(id::Blank, b.s);
                    break;
                case Cell::Number:
                    b.f64(cell.number);
                    out.rec(id::Number, b.s);
                    break;
                case Cell::Sst:
                    b.u32(cell.sst);
                    out.rec(id::Labelsst, b.s);
                    break;
                case Cell::Bool:
                    b.u8(cell.boolean ? 1 : 0).u8(0);
                    out.rec(id::Boolerr, b.s);
                    break;
                case Cell::Raw:
                    break;
                }
            }
        }
        it = end;
    }
}

bool splitRecords(std::string_view stream, std::vector<Record>& out)
{
    std::size_t at = 0;
    while (at + 4 <= stream.size()) {
        const std::uint16_t rid = get16(stream, at);
        const std::size_t len = get16(stream, at + 2);
        if (at + 4 + len > stream.size())
            return false;
        out.push_back({rid, stream.substr(at + 4, len), at});
        at += 4 + len;
    }
    return true;
}

}  // namespace qv::xls::biff
