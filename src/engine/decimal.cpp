#include "engine/decimal.h"
#include "engine/numcell.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>


namespace qv::engine {

namespace {

using i128 = __int128;

constexpr std::int64_t kPow10[19] = {1LL,
                                     10LL,
                                     100LL,
                                     1000LL,
                                     10000LL,
                                     100000LL,
                                     1000000LL,
                                     10000000LL,
                                     100000000LL,
                                     1000000000LL,
                                     10000000000LL,
                                     100000000000LL,
                                     1000000000000LL,
                                     10000000000000LL,
                                     100000000000000LL,
                                     1000000000000000LL,
                                     10000000000000000LL,
                                     100000000000000000LL,
                                     1000000000000000000LL};

[[noreturn]] void overflow()
{
    throw std::overflow_error("数值超出范围");
}

std::int64_t narrow(i128 v)
{
    if (v > std::numeric_limits<std::int64_t>::max() || v < std::numeric_limits<std::int64_t>::min())
        overflow();
    return static_cast<std::int64_t>(v);
}

// v / 10^n rounded half away from zero.
i128 divRound(i128 v, i128 d)
{
    i128 q = v / d;
    i128 r = v % d;
    if (r < 0)
        r = -r;
    if (r * 2 >= d)
        q += v < 0 ? -1 : 1;
    return q;
}

i128 pow10(int n)
{
    i128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}



}  // namespace

Decimal Decimal::fromUnitsScaled(std::int64_t units, int scale)
{
    Decimal d;
    if (scale < 0) {
        d.units_ = narrow(static_cast<i128>(units) * pow10(-scale));
        return d;
    }
    d.units_ = narrow(divRound(units, pow10(scale - kMaxScale)));
    d.scale_ = kMaxScale;
    return d;
}

bool tryParseNumber(const char* p, int width, Decimal& out)
{
    if (parseCellFast(p, width, out))
        return true;
    int i = 0;
    int n = width;
    while (i < n && p[i] == ' ')
        ++i;
    while (n > i && (p[n - 1] == ' ' || p[n - 1] == '\0'))
        --n;
    if (i == n) {
        out = Decimal();
        return true;
    }
    bool neg = false;
    if (p[i] == '-' || p[i] == '+') {
        neg = p[i] == '-';
        ++i;
    }
    // Up to 18 characters cannot overflow: one pass, no checks.
    if (n - i <= 18 && n > i) {
        std::uint64_t u = 0;
        int dot = -1;
        for (int k = i; k < n; ++k) {
            const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(p[k])) - '0';
            if (d < 10)
                u = u * 10 + d;
            else if (p[k] == '.' && dot < 0)
                dot = k;
            else
                return false;
        }
        if (dot >= 0 && n - i == 1)
            return false;  // "." alone
        const int scale = dot >= 0 ? n - dot - 1 : 0;
        if (scale <= Decimal::kMaxScale) {
            const auto units = static_cast<std::int64_t>(u);
            out = Decimal::fromUnits(neg ? -units : units, scale);
            return true;
        }
    }
    std::int64_t units = 0;
    int scale = 0;
    int digits = 0;
    bool point = false;
    bool roundSeen = false;
    bool roundUp = false;
    for (; i < n; ++i) {
        const char c = p[i];
        if (c >= '0' && c <= '9') {
            ++digits;
            if (point) {
                if (scale == Decimal::kMaxScale) {
                    // places beyond the last kept one only decide its rounding
                    if (!roundSeen) {
                        roundSeen = true;
                        roundUp = c >= '5';
                    }
                    continue;
                }
                ++scale;
            }
            if (units > (std::numeric_limits<std::int64_t>::max() - 9) / 10)
                overflow();
            units = units * 10 + (c - '0');
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    if (roundUp)
        ++units;
    out = Decimal::fromUnits(neg ? -units : units, scale);
    return true;
}

Decimal parseNumber(const char* bytes, int width)
{
    Decimal d;
    if (!tryParseNumber(bytes, width, d))
        throw std::invalid_argument("不是数值: " + std::string(bytes, static_cast<std::size_t>(width)));
    return d;
}

Decimal Decimal::parse(std::string_view text)
{
    return parseNumber(text.data(), static_cast<int>(text.size()));
}

Decimal Decimal::rounded(int decimals) const
{
    if (decimals < 0)
        decimals = 0;
    if (decimals >= scale_)
        return *this;
    return fromUnits(narrow(divRound(units_, pow10(scale_ - decimals))), decimals);
}

double Decimal::toDouble() const
{
    return static_cast<double>(units_) / static_cast<double>(kPow10[scale_]);
}

std::int64_t Decimal::toInt() const
{
    return units_ / kPow10[scale_];
}

std::string Decimal::toString(int decimals) const
{
    if (decimals < 0)
        decimals = 0;
    i128 u;
    if (decimals >= scale_)
        u = static_cast<i128>(units_) * pow10(decimals - scale_);
    else
        u = divRound(units_, pow10(scale_ - decimals));
    const bool neg = u < 0;
    if (neg)
        u = -u;
    // digits from the right into a buffer wide enough for any 128-bit value
    char buf[64];
    char* end = buf + sizeof buf;
    char* p = end;
    int placed = 0;
    auto put = [&](auto v) {
        do {
            if (decimals > 0 && placed == decimals)
                *--p = '.';
            *--p = static_cast<char>('0' + static_cast<int>(v % 10));
            v /= 10;
            ++placed;
        } while (v > 0 || placed <= decimals);
    };
    if (u <= static_cast<i128>(std::numeric_limits<std::uint64_t>::max()))
        put(static_cast<std::uint64_t>(u));
    else
        put(static_cast<unsigned __int128>(u));
    if (neg)
        *--p = '-';
    return std::string(p, static_cast<std::size_t>(end - p));
}

std::string Decimal::toString() const
{
    int s = scale_;
    std::int64_t u = units_;
    while (s > 0 && u % 10 == 0) {
        u /= 10;
        --s;
    }
    return fromUnits(u, s).toString(s);
}

Decimal& Decimal::addScaled(const Decimal& o)
{
    if (scale_ == o.scale_)
        overflow();
    const int s = std::max(scale_, o.scale_);
    const i128 a = static_cast<i128>(units_) * kPow10[s - scale_];
    const i128 b = static_cast<i128>(o.units_) * kPow10[s - o.scale_];
    units_ = narrow(a + b);
    scale_ = s;
    return *this;
}

Decimal& Decimal::operator-=(const Decimal& o)
{
    return *this += -o;
}

Decimal operator*(const Decimal& a, const Decimal& b)
{
    i128 u = static_cast<i128>(a.units_) * b.units_;
    int s = a.scale_ + b.scale_;
    if (s > Decimal::kMaxScale) {
        u = divRound(u, pow10(s - Decimal::kMaxScale));
        s = Decimal::kMaxScale;
    }
    return Decimal::fromUnits(narrow(u), s);
}

Decimal Decimal::divide(const Decimal& a, const Decimal& b, int scale)
{
    if (b.units_ == 0)
        throw std::domain_error("除数为零");
    scale = std::clamp(scale, 0, kMaxScale);
    // a/b = (ua / 10^sa) / (ub / 10^sb); result units = ua * 10^(scale + sb - sa) / ub
    const int shift = scale + b.scale_ - a.scale_;
    i128 num = a.units_;
    i128 den = b.units_;
    if (shift >= 0)
        num *= pow10(shift);
    else
        den *= pow10(-shift);
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return fromUnits(narrow(divRound(num, den)), scale);
}

void Decimal::overflow()
{
    throw std::overflow_error("数值超出范围");
}

std::strong_ordering Decimal::compareScaled(const Decimal& a, const Decimal& b)
{
    const int s = std::max(a.scale_, b.scale_);
    const i128 x = static_cast<i128>(a.units_) * kPow10[s - a.scale_];
    const i128 y = static_cast<i128>(b.units_) * kPow10[s - b.scale_];
    return x < y ? std::strong_ordering::less : x > y ? std::strong_ordering::greater : std::strong_ordering::equal;
}

}  // namespace qv::engine
