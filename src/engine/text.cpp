#include "engine/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>
#include <stdexcept>

namespace qv::engine {

namespace {

bool isAscii(std::string_view s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// One converter per direction and thread; iconv_open is too slow to repeat per call.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("无法建立字符集转换 ") + from + " -> " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in`; on an invalid sequence writes `replacement` and skips
    // `skip(in)` bytes.
    template <typename Skip>
    std::string run(std::string_view in, std::string_view replacement, Skip skip)
    {
        std::string out;
        out.resize(in.size() * 2 + 8);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        std::size_t done = 0;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        while (srcLeft > 0) {
            char* dst = out.data() + done;
            std::size_t dstLeft = out.size() - done;
            const std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            done = out.size() - dstLeft;
            if (r != static_cast<std::size_t>(-1))
                break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ or EINVAL (truncated sequence at the end)
            out.resize(done);
            out += replacement;
            done = out.size();
            out.resize(done + srcLeft * 2 + 8);
            const std::size_t n = std::min(srcLeft, skip(std::string_view(src, srcLeft)));
            src += n;
            srcLeft -= n;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(done);
        return out;
    }

private:
    iconv_t cd_;
};

std::size_t utf8Length(std::string_view s)
{
    const unsigned char c = static_cast<unsigned char>(s[0]);
    std::size_t n = c < 0x80 ? 1 : c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF8 ? 4 : 1;
    if (n > s.size())
        return s.size();
    for (std::size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return i;
    return n;
}

// Length of the GBK character starting at s[i] (1 or 2).
inline int gbkCharLength(std::string_view s, std::size_t i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < s.size())
        return 2;
    return 1;
}

// The GBK bytes of each character of the basic plane, asked of iconv once
// per character and thread: 0 not asked yet, kUnmapped none, a value below
// 0x100 one byte, else two (lead byte high).
constexpr std::uint16_t kUnmapped = 0xFFFF;

class GbkCache {
public:
    // Converts well-formed text of the basic plane; false (nothing
    // converted) on anything else, which the caller leaves to iconv.
    bool convert(std::string_view utf8, Converter& conv, std::string& out)
    {
        out.clear();
        out.reserve(utf8.size());
        for (std::size_t i = 0; i < utf8.size();) {
            const unsigned char c = static_cast<unsigned char>(utf8[i]);
            if (c < 0x80) {
                out.push_back(static_cast<char>(c));
                ++i;
                continue;
            }
            std::uint32_t cp = 0;
            std::size_t n = 0;
            if (c >= 0xC2 && c < 0xE0) {
                cp = c & 0x1F;
                n = 2;
            } else if (c >= 0xE0 && c < 0xF0) {
                cp = c & 0x0F;
                n = 3;
            } else {
                return false;
            }
            if (i + n > utf8.size())
                return false;
            for (std::size_t k = 1; k < n; ++k) {
                const unsigned char t = static_cast<unsigned char>(utf8[i + k]);
                if ((t & 0xC0) != 0x80)
                    return false;
                cp = (cp << 6) | (t & 0x3F);
            }
            if ((n == 3 && cp < 0x800) || (cp >= 0xD800 && cp <= 0xDFFF))
                return false;
            std::uint16_t& g = table_[cp];
            if (g == 0)
                g = ask(utf8.substr(i, n), conv);
            if (g == kUnmapped)
                out.push_back('?');
            else if (g < 0x100)
                out.push_back(static_cast<char>(g));
            else {
                out.push_back(static_cast<char>(g >> 8));
                out.push_back(static_cast<char>(g & 0xFF));
            }
            i += n;
        }
        return true;
    }

private:
    static std::uint16_t ask(std::string_view ch, Converter& conv)
    {
        const std::string g = conv.run(ch, std::string_view("\0", 1), utf8Length);
        if (g.size() == 1 && g[0] != '\0')
            return static_cast<unsigned char>(g[0]);
        if (g.size() == 2)
            return static_cast<std::uint16_t>(static_cast<unsigned char>(g[0]) << 8 | static_cast<unsigned char>(g[1]));
        return kUnmapped;
    }

    std::vector<std::uint16_t> table_ = std::vector<std::uint16_t>(0x10000, 0);
};

}  // namespace

std::string toGbk(std::string_view utf8)
{
    if (isAscii(utf8))
        return std::string(utf8);
    thread_local Converter conv("GBK", "UTF-8");
    thread_local GbkCache cache;
    std::string out;
    if (cache.convert(utf8, conv, out))
        return out;
    return conv.run(utf8, "?", utf8Length);
}

std::string fromGbk(std::string_view gbk)
{
    if (isAscii(gbk))
        return std::string(gbk);
    thread_local Converter conv("UTF-8", "GBK");
    return conv.run(gbk, "\xEF\xBF\xBD", [](std::string_view) { return std::size_t(1); });
}

bool validGbk(std::string_view g)
{
    for (std::size_t i = 0; i < g.size(); ++i) {
        const auto c = static_cast<unsigned char>(g[i]);
        if (c < 0x80)
            continue;
        if (c == 0x80 || c == 0xFF || i + 1 >= g.size())
            return false;
        const auto t = static_cast<unsigned char>(g[++i]);
        if (t < 0x40 || t == 0x7F || t == 0xFF)
            return false;
    }
    return true;
}

int gbkWidth(std::string_view utf8)
{
    if (isAscii(utf8))
        return static_cast<int>(utf8.size());
    return static_cast<int>(toGbk(utf8).size());
}

std::string fitGbk(std::string g, int width)
{
    if (width <= 0)
        return {};
    g.resize(gbkFit(g, width));
    g.resize(static_cast<std::size_t>(width), ' ');
    return g;
}

bool gbkRoundTrips(std::string_view gbk)
{
    // Per double-byte character, asked once per thread: 0 not yet, 1 yes, 2 no.
    thread_local std::vector<unsigned char> pairs(126 * 256, 0);
    const std::size_t n = gbk.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(gbk[i]);
        if (c < 0x80) {
            // single bytes eight at a time
            std::uint64_t w;
            while (i + 8 <= n && (std::memcpy(&w, gbk.data() + i, 8), (w & 0x8080808080808080ull) == 0))
                i += 8;
            if (i < n && static_cast<unsigned char>(gbk[i]) < 0x80)
                ++i;
            continue;
        }
        if (c < 0x81 || c > 0xFE || i + 1 == n)
            return false;
        unsigned char& known = pairs[static_cast<std::size_t>(c - 0x81) * 256 + static_cast<unsigned char>(gbk[i + 1])];
        if (known == 0) {
            const std::string_view pair = gbk.substr(i, 2);
            known = toGbk(fromGbk(pair)) == pair ? 1 : 2;
        }
        if (known != 1)
            return false;
        i += 2;
    }
    return true;
}

std::size_t gbkFit(std::string_view gbk, int width)
{
    if (width <= 0)
        return 0;
    const std::size_t w = static_cast<std::size_t>(width);
    if (gbk.size() <= w)
        return gbk.size();
    std::size_t i = 0;
    while (i < gbk.size()) {
        const std::size_t n = static_cast<std::size_t>(gbkCharLength(gbk, i));
        if (i + n > w)
            break;
        i += n;
    }
    return i;
}

std::string fitWidth(std::string_view utf8, int width)
{
    return fromGbk(fitGbk(toGbk(utf8), width));
}

std::string gbkSubstr(std::string_view utf8, int start, int len)
{
    if (len <= 0)
        return {};
    const std::string g = toGbk(utf8);
    const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
    const std::size_t to = from + static_cast<std::size_t>(len);
    std::string out;
    std::size_t i = 0;
    while (i < g.size() && i < to) {
        const std::size_t n = static_cast<std::size_t>(gbkCharLength(g, i));
        if (i >= from && i + n <= to)
            out.append(g, i, n);
        i += n;
    }
    return fromGbk(out);
}

std::string readableBytes(std::string_view g)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    const auto hex = [&](unsigned char c) {
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 0x0F];
    };
    for (std::size_t i = 0; i < g.size(); ++i) {
        const auto c = static_cast<unsigned char>(g[i]);
        if (c < 0x20 || c == 0x7F) {
            hex(c);
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const std::string_view pair = g.substr(i, 2); pair.size() == 2 && validGbk(pair) &&
                                                                   fromGbk(pair) != "\xEF\xBF\xBD") {
            out += fromGbk(pair);
            ++i;
        } else {
            hex(c);  // the byte after it is read on its own
        }
    }
    return out;
}

std::string trimRight(std::string_view s)
{
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return std::string(s.substr(0, n));
}

std::string trimLeft(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    return std::string(s.substr(i));
}

std::string trim(std::string_view s)
{
    std::size_t i = 0;
    std::size_t n = s.size();
    while (i < n && s[i] == ' ')
        ++i;
    while (n > i && s[n - 1] == ' ')
        --n;
    return std::string(s.substr(i, n - i));
}

bool eqExact(std::string_view a, std::string_view b)
{
    while (!a.empty() && a.back() == ' ')
        a.remove_suffix(1);
    while (!b.empty() && b.back() == ' ')
        b.remove_suffix(1);
    return a == b;
}

bool eqBegins(std::string_view text, std::string_view pattern)
{
    return text.substr(0, pattern.size()) == pattern;
}

std::string asciiLower(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

std::string asciiUpper(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return r;
}

}  // namespace qv::engine
