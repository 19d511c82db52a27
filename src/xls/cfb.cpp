#include "xls/cfb.h"

#include "xls/error.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qv::xls::cfb {

namespace {

constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kEnd = 0xFFFFFFFE;
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kSector = 512;
constexpr std::size_t kMiniCutoff = 4096;
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

void put16(std::string& s, std::size_t at, std::uint16_t v)
{
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
}

void put32(std::string& s, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint16_t get16(std::string_view s, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) |
                                      (static_cast<unsigned char>(s[at + 1]) << 8));
}

std::uint32_t get32(std::string_view s, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

// One 128-byte directory entry.
void putEntry(std::string& s, std::size_t at, std::u16string_view name, std::uint8_t type,
              std::uint32_t child, std::uint32_t start, std::uint32_t size)
{
    for (std::size_t i = 0; i < name.size() && i < 31; ++i)
        put16(s, at + 2 * i, name[i]);
    put16(s, at + 64, static_cast<std::uint16_t>(name.empty() ? 0 : 2 * (name.size() + 1)));
    s[at + 66] = static_cast<char>(type);
    s[at + 67] = 1;  // black
    put32(s, at + 68, kNoStream);
    put32(s, at + 72, kNoStream);
    put32(s, at + 76, child);
    put32(s, at + 116, start);
    put32(s, at + 120, size);
}

}  // namespace

std::string write(std::string_view streamName, std::string_view stream)
{
    std::string data(stream);
    if (data.size() < kMiniCutoff)
        data.resize(kMiniCutoff, '\0');
    const std::size_t dataSectors = (data.size() + kSector - 1) / kSector;
    const std::size_t dirSectors = 1;
    std::size_t fat = 1, difat = 0;
    for (;;) {
        const std::size_t total = dataSectors + dirSectors + fat + difat;
        const std::size_t needFat = (total + 127) / 128;
        const std::size_t needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fat && needDifat == difat)
            break;
        fat = needFat;
        difat = needDifat;
    }
    const std::uint32_t dirStart = static_cast<std::uint32_t>(dataSectors);
    const std::uint32_t fatStart = dirStart + static_cast<std::uint32_t>(dirSectors);
    const std::uint32_t difatStart = fatStart + static_cast<std::uint32_t>(fat);
    const std::size_t totalSectors = difatStart + difat;

    std::vector<std::uint32_t> table(fat * 128, kFree);
    for (std::size_t i = 0; i < dataSectors; ++i)
        table[i] = i + 1 < dataSectors ? static_cast<std::uint32_t>(i + 1) : kEnd;
    table[dirStart] = kEnd;
    for (std::size_t i = 0; i < fat; ++i)
        table[fatStart + i] = kFatSect;
    for (std::size_t i = 0; i < difat; ++i)
        table[difatStart + i] = kDifSect;

    std::string out((1 + totalSectors) * kSector, '\0');
    // Header.
    std::memcpy(out.data(), kSignature, 8);
    put16(out, 24, 0x003E);
    put16(out, 26, 0x0003);
    put16(out, 28, 0xFFFE);
    put16(out, 30, 9);
    put16(out, 32, 6);
    put32(out, 44, static_cast<std::uint32_t>(fat));
    put32(out, 48, dirStart);
    put32(out, 56, kMiniCutoff);
    put32(out, 60, kEnd);
    put32(out, 64, 0);
    put32(out, 68, difat ? difatStart : kEnd);
    put32(out, 72, static_cast<std::uint32_t>(difat));
    for (std::size_t i = 0; i < 109; ++i)
        put32(out, 76 + 4 * i, i < fat ? fatStart + static_cast<std::uint32_t>(i) : kFree);

    auto sectorAt = [](std::size_t n) { return (n + 1) * kSector; };
    std::memcpy(out.data() + sectorAt(0), data.data(), data.size());

    const std::size_t dir = sectorAt(dirStart);
    putEntry(out, dir, u"Root Entry", 5, 1, kEnd, 0);
    std::u16string name;
    for (char c : streamName)
        name.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    putEntry(out, dir + 128, name, 2, kNoStream, 0, static_cast<std::uint32_t>(data.size()));
    for (int i = 2; i < 4; ++i) {
        put32(out, dir + 128 * i + 68, kNoStream);
        put32(out, dir + 128 * i + 72, kNoStream);
        put32(out, dir + 128 * i + 76, kNoStream);
    }

    for (std::size_t i = 0; i < table.size(); ++i)
        put32(out, sectorAt(fatStart) + 4 * i, table[i]);
    for (std::size_t d = 0; d < difat; ++d) {
        const std::size_t at = sectorAt(difatStart + d);
        for (std::size_t k = 0; k < 127; ++k) {
            const std::size_t f = 109 + d * 127 + k;
            put32(out, at + 4 * k, f < fat ? fatStart + static_cast<std::uint32_t>(f) : kFree);
        }
        put32(out, at + 508, d + 1 < difat ? difatStart + static_cast<std::uint32_t>(d + 1) : kEnd);
    }
    return out;
}

namespace {

class Reader {
public:
    Reader(std::string_view bytes, const std::string& file) : b_(bytes), file_(file) {}

    [[noreturn]] void fail(const std::string& what) const
    {
        throw XlsError("文件 " + file_ + " 不是有效的EXCEL文件（" + what + "）");
    }

    void parseHeader()
    {
        if (b_.size() < 512 || std::memcmp(b_.data(), kSignature, 8) != 0)
            fail("缺少复合文档标志");
        const std::uint16_t shift = get16(b_, 30);
        if (shift != 9 && shift != 12)
            fail("扇区大小不正确");
        sector_ = std::size_t{1} << shift;
        const std::uint16_t miniShift = get16(b_, 32);
        if (miniShift != 6)
            fail("小扇区大小不正确");
        if (b_.size() < sector_)
            fail("文件过短");
        sectors_ = (b_.size() - sector_ + sector_ - 1) / sector_;

        const std::uint32_t fatCount = get32(b_, 44);
        dirStart_ = get32(b_, 48);
        miniCutoff_ = get32(b_, 56);
        miniFatStart_ = get32(b_, 60);
        std::uint32_t difatSect = get32(b_, 68);
        const std::uint32_t difatCount = get32(b_, 72);
        if (fatCount > sectors_ + 1)
            fail("FAT扇区数不正确");

        std::vector<std::uint32_t> fatSectors;
        for (std::size_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(get32(b_, 76 + 4 * i));
        const std::size_t per = sector_ / 4 - 1;
        for (std::uint32_t d = 0; d < difatCount && fatSectors.size() < fatCount; ++d) {
            const char* s = sector(difatSect);
            for (std::size_t k = 0; k < per && fatSectors.size() < fatCount; ++k)
                fatSectors.push_back(get32(std::string_view(s, sector_), 4 * k));
            difatSect = get32(std::string_view(s, sector_), 4 * per);
        }
        if (fatSectors.size() < fatCount)
            fail("DIFAT不完整");
        fat_.reserve(fatSectors.size() * (sector_ / 4));
        for (std::uint32_t fs : fatSectors) {
            const std::string_view s(sector(fs), sector_);
            for (std::size_t k = 0; k < sector_ / 4; ++k)
                fat_.push_back(get32(s, 4 * k));
        }
    }

    const char* sector(std::uint32_t n) const
    {
        if (n >= sectors_)
            fail("扇区号越界");
        const std::size_t at = (std::size_t{n} + 1) * sector_;
        if (at + sector_ > b_.size()) {
            // A last sector cut short: read it padded.
            if (at >= b_.size())
                fail("扇区号越界");
            padded_.assign(b_.data() + at, b_.size() - at);
            padded_.resize(sector_, '\0');
            return padded_.data();
        }
        return b_.data() + at;
    }

    std::string chain(std::uint32_t start, std::size_t limit) const
    {
        std::string out;
        std::uint32_t s = start;
        std::size_t steps = 0;
        while (s != kEnd && out.size() < limit) {
            if (s >= fat_.size() || ++steps > sectors_)
                fail("扇区链损坏");
            out.append(sector(s), sector_);
            s = fat_[s];
        }
        return out;
    }

    std::string miniChain(std::uint32_t start, std::size_t size) const
    {
        std::string out;
        std::uint32_t s = start;
        std::size_t steps = 0;
        while (s != kEnd && out.size() < size) {
            if (s >= miniFat_.size() || ++steps > miniFat_.size())
                fail("小扇区链损坏");
            const std::size_t at = std::size_t{s} * 64;
            if (at + 64 > ministream_.size())
                fail("小扇区越界");
            out.append(ministream_, at, 64);
            s = miniFat_[s];
        }
        if (out.size() < size)
            fail("流长度不正确");
        out.resize(size);
        return out;
    }

    std::string find(std::initializer_list<std::string_view> names)
    {
        const std::string dir = chain(dirStart_, fat_.size() * sector_);
        const std::size_t entries = dir.size() / 128;
        if (entries == 0)
            fail("目录为空");
        auto entryName = [&](std::size_t i) {
            std::string n;
            const std::size_t len = std::min<std::size_t>(get16(dir, i * 128 + 64), 64);
            for (std::size_t k = 0; k + 1 < len; k += 2) {
                const std::uint16_t c = get16(dir, i * 128 + k);
                if (c == 0)
                    break;
                n.push_back(c < 0x80 ? static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c) : '?');
            }
            return n;
        };
        for (std::string_view want : names) {
            std::string w(want);
            for (char& c : w)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c + 32);
            for (std::size_t i = 1; i < entries; ++i) {
                if (dir[i * 128 + 66] != 2 || entryName(i) != w)
                    continue;
                const std::uint32_t start = get32(dir, i * 128 + 116);
                const std::size_t size = get32(dir, i * 128 + 120);
                if (size > b_.size() * 2 + (1u << 20))
                    fail("流长度不正确");
                if (size < miniCutoff_) {
                    loadMini(dir);
                    return miniChain(start, size);
                }
                std::string s = chain(start, size);
                if (s.size() < size)
                    fail("流长度不正确");
                s.resize(size);
                return s;
            }
        }
        fail("找不到工作簿流");
    }

private:
    void loadMini(const std::string& dir)
    {
        if (dir[66] != 5)
            fail("根目录项不正确");
        const std::uint32_t rootStart = get32(dir, 116);
        const std::size_t rootSize = get32(dir, 120);
        ministream_ = chain(rootStart, rootSize);
        if (ministream_.size() < rootSize)
            fail("小流长度不正确");
        ministream_.resize(rootSize);
        const std::string mf = chain(miniFatStart_, fat_.size() * sector_);
        for (std::size_t k = 0; k + 4 <= mf.size(); k += 4)
            miniFat_.push_back(get32(mf, k));
    }

    std::string_view b_;
    std::string file_;
    std::size_t sector_ = 512;
    std::size_t sectors_ = 0;
    std::uint32_t dirStart_ = 0;
    std::uint32_t miniCutoff_ = 4096;
    std::uint32_t miniFatStart_ = kEnd;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> miniFat_;
    std::string ministream_;
    mutable std::string padded_;
};

}  // namespace

std::string readStream(std::string_view bytes, std::initializer_list<std::string_view> names,
                       const std::string& file)
{
    Reader r(bytes, file);
    r.parseHeader();
    return r.find(names);
}

}  // namespace qv::xls::cfb
