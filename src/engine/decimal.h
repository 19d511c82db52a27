// Exact decimal numbers for N and F fields: a scaled 64-bit integer.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::engine {

class Decimal {
public:
    static constexpr int kMaxScale = 9;

    constexpr Decimal() = default;
    constexpr Decimal(std::int64_t whole) : units_(whole) {}  // NOLINT: implicit by design
    static Decimal fromUnits(std::int64_t units, int scale)
    {
        if (scale < 0 || scale > kMaxScale)
            return fromUnitsScaled(units, scale);
        Decimal d;
        d.units_ = units;
        d.scale_ = scale;
        return d;
    }

    // Parses "  -12.50", "7", "" (zero), ".5". Throws std::invalid_argument on
    // anything else (asterisks included).
    static Decimal parse(std::string_view text);

    std::int64_t units() const { return units_; }
    int scale() const { return scale_; }
    bool isZero() const { return units_ == 0; }

    // Rounded half away from zero to `decimals` places.
    Decimal rounded(int decimals) const;
    double toDouble() const;
    std::int64_t toInt() const;  // truncated toward zero

    // "12.50" with exactly `decimals` places (rounded); no padding.
    std::string toString(int decimals) const;
    // Shortest exact form: "12.5", "7", "-0.25".
    std::string toString() const;

    Decimal operator-() const
    {
        if (units_ == INT64_MIN) [[unlikely]]
            overflow();
        Decimal d;
        d.units_ = -units_;
        d.scale_ = scale_;
        return d;
    }
    Decimal& operator+=(const Decimal& o)
    {
        std::int64_t r;
        if (scale_ != o.scale_ || __builtin_add_overflow(units_, o.units_, &r)) [[unlikely]]
            return addScaled(o);
        units_ = r;
        return *this;
    }
    Decimal& operator-=(const Decimal& o);
    friend Decimal operator+(Decimal a, const Decimal& b) { return a += b; }
    friend Decimal operator-(Decimal a, const Decimal& b) { return a -= b; }
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    // Division rounded to `scale` places (half away from zero). Throws on zero.
    static Decimal divide(const Decimal& a, const Decimal& b, int scale);

    // Numbers of one scale, the common case, are compared inline.
    friend bool operator==(const Decimal& a, const Decimal& b)
    {
        if (a.scale_ == b.scale_) [[likely]]
            return a.units_ == b.units_;
        return compareScaled(a, b) == 0;
    }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b)
    {
        if (a.scale_ == b.scale_) [[likely]]
            return a.units_ <=> b.units_;
        return compareScaled(a, b);
    }

private:
    static std::strong_ordering compareScaled(const Decimal& a, const Decimal& b);
    [[noreturn]] static void overflow();
    static Decimal fromUnitsScaled(std::int64_t units, int scale);
    Decimal& addScaled(const Decimal& o);  // different scales, or overflow

    std::int64_t units_ = 0;
    int scale_ = 0;
};

// Fast parse of a raw numeric cell ("   12.50", blanks give zero) without
// allocating; false on anything else. Arithmetic overflow throws
// std::overflow_error.
bool tryParseNumber(const char* bytes, int width, Decimal& out);
// As tryParseNumber, throwing std::invalid_argument on a bad cell.
Decimal parseNumber(const char* bytes, int width);

}  // namespace qv::engine
