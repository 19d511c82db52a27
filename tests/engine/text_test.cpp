// GBK texts, the two comparisons and exact decimals.
#include "engine/decimal.h"
#include "engine/text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qv::engine {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

TEST(EngineText, GbkWidthAndConversion)
{
    EXPECT_EQ(gbkWidth("abc"), 3);
    EXPECT_EQ(gbkWidth("北京大学"), 8);
    EXPECT_EQ(gbkWidth("a北b"), 4);
    EXPECT_EQ(toGbk("北京"), "\xB1\xB1\xBE\xA9");
    EXPECT_EQ(fromGbk("\xB1\xB1\xBE\xA9"), "北京");
    EXPECT_EQ(fromGbk(toGbk("（全角）：；")), "（全角）：；");
    // what GBK cannot hold, and bytes that are not GBK
    EXPECT_EQ(toGbk("a😀b"), "a?b");
    EXPECT_EQ(fromGbk("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
}

// The characters converted once are converted the same again, beside the
// ones GBK lacks, a one-byte GBK character and broken UTF-8.
TEST(EngineText, RepeatedConversionsAgree)
{
    const struct {
        std::string text, gbk;
    } cases[] = {
        {"学校(10001)->专业(112070101)==> 超界", "\xD1\xA7\xD0\xA3(10001)->\xD7\xA8\xD2\xB5(112070101)==> \xB3\xAC\xBD\xE7"},
        {"€", "\x80"},
        {"a\xE2\x82", "a?"},               // cut short
        {"\xC3\x28x", "?(x"},                 // a bad continuation byte
        {"한국", "??"},                      // not in GBK
        {"北😀京", "\xB1\xB1?\xBE\xA9"},
    };
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases)
            EXPECT_EQ(toGbk(c.text), c.gbk) << c.text << " round " << round;
}

TEST(EngineText, ByteSubstringDropsCutCharacters)
{
    // "1211普通高等学校" in GBK: four digits, then two bytes per character
    const std::string s = "1211普通高等学校";
    struct Case {
        int start, len;
        const char* want;
    } cases[] = {
        {1, 2, "12"},     {3, 2, "11"},   {5, 4, "普通"}, {6, 4, "通"},  // byte 6 is the second half of 普
        {5, 3, "普"},     {1, 100, "1211普通高等学校"},  {17, 5, ""},   {5, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gbkSubstr(s, c.start, c.len), c.want) << c.start << "," << c.len;
    // places 4 to 29 of a sponsor text: the name after a three-digit code
    EXPECT_EQ(gbkSubstr("911北京市教育部门", 4, 26), "北京市教育部门");
}

// Stored bytes a writer may copy as they are, and where a cut of them falls.
TEST(EngineText, GbkBytesThatComeBackUnchangedAndTheirCut)
{
    const std::string beijing = toGbk("北京");
    EXPECT_TRUE(gbkRoundTrips(""));
    EXPECT_TRUE(gbkRoundTrips("ab 12"));
    EXPECT_TRUE(gbkRoundTrips(toGbk("北京大学（全角）：；") + "  "));
    for (const std::string& bad : {"a\xFF"s, "\xB1"s, "\xB1 "s, "\x81\x30"s, "x\x80"s})
        EXPECT_FALSE(gbkRoundTrips(bad)) << bad;
    // Long runs of single bytes before, between and after the characters.
    for (std::size_t k = 0; k < 20; ++k) {
        const std::string run(k, 'a');
        EXPECT_TRUE(gbkRoundTrips(run + beijing + run + beijing + run)) << k;
        EXPECT_FALSE(gbkRoundTrips(run + "\xB1")) << k;
        EXPECT_FALSE(gbkRoundTrips(run + beijing + run + "\x81\x30" + run)) << k;
    }
    // Whatever the answer, a yes means the conversion gives the bytes back.
    for (const std::string& g : {beijing, "a\xB1\xB1\xFF"s, "\xA2\xA0\xD2\xBB"s, "\xFE\xFE"s, toGbk("€")})
        if (gbkRoundTrips(g)) {
            EXPECT_EQ(toGbk(fromGbk(g)), g);
        }

    EXPECT_EQ(gbkFit("abc", 2), 2u);
    EXPECT_EQ(gbkFit("abc", 5), 3u);
    EXPECT_EQ(gbkFit(beijing, 3), 2u);
    EXPECT_EQ(gbkFit(beijing, 4), 4u);
    EXPECT_EQ(gbkFit("a" + beijing, 2), 1u);
    EXPECT_EQ(gbkFit(beijing, 0), 0u);
    EXPECT_EQ(gbkFit(beijing, -1), 0u);
    for (const std::string& g : {"a" + beijing + "b", beijing + beijing, "\xB1 x"s})
        for (int w = 0; w <= 8; ++w) {
            const std::size_t n = gbkFit(g, w);
            EXPECT_EQ(fitGbk(g, w), g.substr(0, n) + std::string(static_cast<std::size_t>(w) - n, ' ')) << w;
        }
}

// Stored bytes in a message: text as text, every byte that is no character
// to read as \xNN, so that nothing after a NUL is lost.
TEST(EngineText, StoredBytesAreShownReadable)
{
    const struct {
        std::string stored, shown;
    } cases[] = {
        {"      10"s + '\0' + "0", "      10\\x000"},
        {"10a0", "10a0"},
        {toGbk("北京") + " 1", "北京 1"},
        {"\t\r\n\x1B\x7F", "\\x09\\x0D\\x0A\\x1B\\x7F"},
        {"a\xFF" + toGbk("甲"), "a\\xFF甲"},
        {"\x81\x30", "\\x810"},  // a lead byte before a byte that ends no character
        {"1\xB1", "1\\xB1"},       // a lead byte at the end
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readableBytes(c.stored), c.shown) << c.shown;
}

TEST(EngineText, TrimsAndCase)
{
    EXPECT_EQ(trim("  a b  "), "a b");
    EXPECT_EQ(trimLeft("  a "), "a ");
    EXPECT_EQ(trimRight("  a "), "  a");
    EXPECT_EQ(trim("    "), "");
    EXPECT_EQ(asciiLower("GJJ231.DBF北"), "gjj231.dbf北");
    EXPECT_EQ(asciiUpper("xxdm"), "XXDM");
}

TEST(EngineText, ExactAndBeginsWithComparisons)
{
    struct Case {
        const char* text;
        const char* pattern;
        bool exact, begins;
    } cases[] = {
        {"001", "001", true, true},
        {"001   ", "001", true, true},     // trailing blanks do not count in exact
        {"0011", "001", false, true},      // "=" is "begins with"
        {"00", "001", false, false},
        {"北京大学", "北京", false, true},
        {"abc", "", false, true},          // an empty pattern matches everything
        {"", "", true, true},
        {"   ", "", true, true},
        {"ab", "ab ", true, false},        // the pattern's own blanks must be there
        {"ab c", "ab ", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eqExact(c.text, c.pattern), c.exact) << '"' << c.text << "\" \"" << c.pattern << '"';
        EXPECT_EQ(eqBegins(c.text, c.pattern), c.begins) << '"' << c.text << "\" \"" << c.pattern << '"';
    }
}

// The word-at-a-time comparisons of keys agree with string_view's, whatever
// the length and wherever the first difference (high bytes unsigned).
TEST(EngineText, ByteComparisonsAgreeWithPlainOnes)
{
    const auto sign = [](int c) { return (c > 0) - (c < 0); };
    for (std::size_t n = 0; n <= 40; ++n) {
        std::string a;
        for (std::size_t i = 0; i < n; ++i)
            a += static_cast<char>('0' + i % 10);
        std::vector<std::string> others = {a, a + "0", a.substr(0, n / 2)};
        for (std::size_t at = 0; at < n; ++at)
            for (const char c : {'\x01', '5', '\xB1'}) {
                std::string b = a;
                b[at] = c;
                others.push_back(b);
            }
        for (const std::string& b : others) {
            const std::string_view x = a, y = b;
            EXPECT_EQ(sameBytes(x, y), x == y) << n << " [" << b << "]";
            EXPECT_EQ(sign(compareBytes(x, y)), sign(x.compare(y))) << n << " [" << b << "]";
            EXPECT_EQ(sign(compareBytes(y, x)), sign(y.compare(x))) << n << " [" << b << "]";
            EXPECT_EQ(beginsWith(x, y), x.starts_with(y)) << n << " [" << b << "]";
        }
    }
}

TEST(EngineDecimal, SumsOfCellsWithDecimalsCompareEqual)
{
    Decimal sum;
    for (int i = 0; i < 10; ++i)
        sum += parseNumber("       0.1", 10);
    EXPECT_EQ(sum, Decimal(1));
    EXPECT_EQ(sum.toString(), "1");
    EXPECT_EQ(Decimal::parse("0.1") + Decimal::parse("0.2"), Decimal::parse("0.3"));
    EXPECT_EQ(Decimal::parse("1.10"), Decimal::parse("1.1"));
    EXPECT_LT(Decimal::parse("-0.01"), Decimal());
    EXPECT_EQ(Decimal::parse("2.5") - Decimal::parse("0.75"), Decimal::parse("1.75"));
    EXPECT_EQ(Decimal::parse("1.5") * Decimal::parse("-0.2"), Decimal::parse("-0.3"));
    EXPECT_EQ(Decimal::divide(Decimal(2), Decimal(3), 2), Decimal::parse("0.67"));
    EXPECT_EQ(Decimal::divide(Decimal(-1), Decimal(8), 2), Decimal::parse("-0.13"));
    EXPECT_THROW(Decimal::divide(Decimal(1), Decimal(0), 2), std::domain_error);
}

TEST(EngineDecimal, RoundingAndPrinting)
{
    EXPECT_EQ(Decimal::parse("2.345").toString(2), "2.35");
    EXPECT_EQ(Decimal::parse("-2.345").toString(2), "-2.35");
    EXPECT_EQ(Decimal::parse("2.344").toString(2), "2.34");
    EXPECT_EQ(Decimal::parse("0.5").toString(0), "1");
    EXPECT_EQ(Decimal::parse("-0.05").toString(1), "-0.1");
    EXPECT_EQ(Decimal::parse("-0.04").toString(1), "0.0");
    EXPECT_EQ(Decimal(7).toString(3), "7.000");
    EXPECT_EQ(Decimal::parse("-0.250").toString(), "-0.25");
    EXPECT_EQ(Decimal::parse("12.5").toInt(), 12);
    EXPECT_EQ(Decimal::parse("-12.5").toInt(), -12);
    EXPECT_DOUBLE_EQ(Decimal::parse("12.5").toDouble(), 12.5);
}

// The cell parse: every shape a numeric cell takes, through both the quick
// path (8 to 16 bytes) and the general one.
TEST(EngineDecimal, NumericCellsOfEveryWidth)
{
    struct Case {
        std::string_view cell;
        const char* value;  // nullptr: not a number
    } cases[] = {
        {""sv, "0"},
        {"          "sv, "0"},
        {"         7"sv, "7"},
        {"1234567890"sv, "1234567890"},
        {"      12.5"sv, "12.5"},
        {"     -12.5"sv, "-12.5"},
        {"     +12.5"sv, "12.5"},
        {"        .5"sv, "0.5"},
        {"       -.5"sv, "-0.5"},
        {"       12."sv, "12"},
        {"12        "sv, "12"},
        {"  12      "sv, "12"},
        {"0000000012"sv, "12"},
        {"12\0\0\0\0\0\0\0\0"sv, "12"},
        {"   1234.56"sv, "1234.56"},
        {"1.23456789"sv, "1.23456789"},
        {"0.1234567891"sv, "0.123456789"},     // places beyond nine round the last
        {"0.1234567895"sv, "0.12345679"},
        {"9999999999999999"sv, "9999999999999999"},
        {"  -999999999999999"sv, "-999999999999999"},
        {"123456789012345678"sv, "123456789012345678"},
        {"     1 2"sv, nullptr},
        {"**********"sv, nullptr},
        {"       1-2"sv, nullptr},
        {"        --"sv, nullptr},
        {"         ."sv, nullptr},
        {"         -"sv, nullptr},
        {"    1.2.3"sv, nullptr},
        {"      12a"sv, nullptr},
        {"\0\0\0\0\0\0\0\0\0" "1"sv, nullptr},
        {"   12 .5"sv, nullptr},
        {"1e5     "sv, nullptr},
    };
    for (const Case& c : cases) {
        // the cell alone, and inside a longer buffer as in a record
        const std::string cell(c.cell);
        for (const std::string& buf : {cell, "99999999" + cell + "99999999"}) {
            const char* p = buf.data() + (buf.size() > cell.size() ? 8 : 0);
            Decimal d;
            const bool ok = tryParseNumber(p, static_cast<int>(cell.size()), d);
            if (c.value) {
                EXPECT_TRUE(ok) << '"' << cell << '"';
                EXPECT_EQ(d, Decimal::parse(c.value)) << '"' << cell << "\" -> " << d.toString();
            } else {
                EXPECT_FALSE(ok) << '"' << cell << "\" -> " << d.toString();
            }
        }
    }
    EXPECT_THROW(Decimal::parse("x"), std::invalid_argument);
    EXPECT_THROW(Decimal::parse("99999999999999999999"), std::overflow_error);
}

// A plain reading of a numeric cell, to check the quick paths against.
bool referenceParse(const std::string& cell, Decimal& out)
{
    std::size_t b = 0, e = cell.size();
    while (b < e && cell[b] == ' ')
        ++b;
    while (e > b && (cell[e - 1] == ' ' || cell[e - 1] == '\0'))
        --e;
    if (b == e) {
        out = Decimal();
        return true;
    }
    bool neg = false;
    if (cell[b] == '-' || cell[b] == '+')
        neg = cell[b++] == '-';
    std::int64_t units = 0;
    int scale = 0, digits = 0;
    bool point = false;
    for (std::size_t i = b; i < e; ++i) {
        if (cell[i] >= '0' && cell[i] <= '9') {
            units = units * 10 + (cell[i] - '0');
            scale += point;
            ++digits;
        } else if (cell[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    out = Decimal::fromUnits(neg ? -units : units, scale);
    return true;
}

TEST(EngineDecimal, QuickCellParseAgreesWithAPlainReading)
{
    std::uint64_t seed = 12345;
    auto next = [&](int n) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(n));
    };
    const char noise[] = {' ', '.', '-', '+', 'x', '\0', '*', '5'};
    for (int round = 0; round < 200000; ++round) {
        const int width = 1 + next(18);
        // blanks, a sign, digits, a point and digits, blanks; now and then a stray byte
        std::string cell(static_cast<std::size_t>(next(width + 1)), ' ');
        if (next(4) == 0)
            cell += next(2) ? '-' : '+';
        const int whole = next(10), places = next(10);
        for (int i = 0; i < whole; ++i)
            cell += static_cast<char>('0' + next(10));
        if (next(3) == 0) {
            cell += '.';
            for (int i = 0; i < std::min(places, 9); ++i)
                cell += static_cast<char>('0' + next(10));
        }
        cell.resize(static_cast<std::size_t>(width), next(5) == 0 ? '\0' : ' ');
        if (next(6) == 0)
            cell[static_cast<std::size_t>(next(width))] = noise[next(8)];
        Decimal want, got;
        const bool ok = referenceParse(cell, want);
        const std::string padded = "9999999999999999" + cell + "9999999999999999";
        ASSERT_EQ(tryParseNumber(padded.data() + 16, width, got), ok) << '"' << cell << '"';
        if (ok) {
            ASSERT_EQ(got, want) << '"' << cell << "\" " << got.toString() << " " << want.toString();
        }
    }
}

}  // namespace
}  // namespace qv::engine
