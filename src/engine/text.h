// Text helpers: GBK on disk, UTF-8 in memory, widths counted in GBK bytes.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qv::engine {

// Conversion between UTF-8 (memory) and GBK / code page 936 (disk).
// Characters GBK cannot hold become '?'; invalid GBK bytes become U+FFFD.
std::string toGbk(std::string_view utf8);
std::string fromGbk(std::string_view gbk);

// Whether bytes are well-formed GBK: single bytes below 0x80, or a lead
// byte 0x81-0xFE followed by a trail byte 0x40-0xFE other than 0x7F.
bool validGbk(std::string_view gbk);

// Width of a UTF-8 text in GBK bytes (a Chinese character takes two).
int gbkWidth(std::string_view utf8);

// The text padded with blanks or cut to exactly `width` GBK bytes; a cut never
// splits a double-byte character (a blank takes its place).
std::string fitWidth(std::string_view utf8, int width);

// The same on GBK bytes: padded with blanks or cut to `width` bytes, never
// inside a double-byte character.
std::string fitGbk(std::string gbk, int width);

// Bytes `start` (1-based) to start+len-1 of the GBK form, returned as UTF-8.
// A double-byte character cut by either end is dropped.
std::string gbkSubstr(std::string_view utf8, int start, int len);

// True when GBK bytes come back unchanged through fromGbk() and toGbk():
// every byte ASCII or part of a double-byte character mapped both ways. Such
// bytes can be copied and cut as they are where a text read from them would
// be written back.
bool gbkRoundTrips(std::string_view gbk);

// How many of the GBK bytes fit in `width` bytes without splitting a
// double-byte character: what fitGbk() keeps before it pads.
std::size_t gbkFit(std::string_view gbk, int width);

// Stored bytes as a message shows them: GBK text as text, and a NUL, any
// other control byte and a byte that is no GBK character as \xNN, so that a
// message neither ends at a NUL nor shows what cannot be read.
std::string readableBytes(std::string_view gbk);

std::string trimRight(std::string_view s);  // blanks only
std::string trimLeft(std::string_view s);
std::string trim(std::string_view s);

// Stored bytes cut of their blanks at both ends, and compared, in plain
// loops: readers of whole tables ask for every record, and a library call
// costs more than the few bytes of a code.
inline std::string_view trimBlanks(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ')
        ++b;
    while (e > b && s[e - 1] == ' ')
        --e;
    return s.substr(b, e - b);
}
inline bool sameBytes(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size();
    if (n != b.size())
        return false;
    if (n >= 8) {
        // eight bytes at a time, the last word overlapping the one before
        std::uint64_t x, y;
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            std::memcpy(&x, a.data() + i, 8);
            std::memcpy(&y, b.data() + i, 8);
            if (x != y)
                return false;
        }
        std::memcpy(&x, a.data() + n - 8, 8);
        std::memcpy(&y, b.data() + n - 8, 8);
        return x == y;
    }
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Byte order of short texts (keys, codes), as string_view::compare, eight
// bytes at a time without a library call.
inline int compareBytes(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= n; i += 8) {
            std::uint64_t x, y;
            std::memcpy(&x, a.data() + i, 8);
            std::memcpy(&y, b.data() + i, 8);
            if (x != y)
                return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
        }
    }
    for (; i < n; ++i)
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}
inline bool beginsWith(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && compareBytes(s.substr(0, prefix.size()), prefix) == 0;
}

// A code of up to seven bytes as one word, its length in the top byte, so
// that codes are compared as words and a shorter code is never a longer one.
inline std::uint64_t packedCode(std::string_view s)
{
    std::uint64_t k = s.size();
    for (const char c : s)
        k = (k << 8) | static_cast<unsigned char>(c);
    return k;
}

// The hash of maps and sets keyed by std::string and asked with views of
// stored bytes.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// Exact comparison: equal when equal after removing trailing blanks.
bool eqExact(std::string_view a, std::string_view b);

// The platform's default "=": a text equals a pattern when it begins with the
// whole pattern (trailing blanks of the pattern included); an empty pattern
// matches everything.
bool eqBegins(std::string_view text, std::string_view pattern);

// Upper/lower case of ASCII letters only.
std::string asciiLower(std::string_view s);
std::string asciiUpper(std::string_view s);

}  // namespace qv::engine
