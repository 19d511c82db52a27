// Table and memo files assembled byte by byte, independently of the engine,
// as other writers lay them out.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::test {

inline std::string le16(unsigned v)
{
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
inline std::string le32(std::uint32_t v)
{
    return le16(v & 0xFFFF) + le16(v >> 16);
}
inline std::string be32(std::uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 8) & 0xFF),
            static_cast<char>(v & 0xFF)};
}
inline std::string be16(unsigned v)
{
    return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
}

struct FieldSpec {
    std::string name;  // as stored (upper case)
    char type;
    int width;
    int decimals = 0;
    unsigned char flags = 0;
};

// A table file: `records` are whole raw records (deleted flag first). Without
// `terminated` the field descriptors fill the header, with no 0x0D behind them.
inline std::string dbfFile(unsigned char version, const std::vector<FieldSpec>& fields,
                           const std::vector<std::string>& records, unsigned char codePage = 0,
                           unsigned char tableFlags = 0, bool terminated = true)
{
    const bool backlink = version == 0x30 || version == 0x31 || version == 0x32;
    const unsigned headerLen =
        32 + 32 * static_cast<unsigned>(fields.size()) + (terminated ? 1 : 0) + (backlink ? 263 : 0);
    unsigned recLen = 1;
    for (const FieldSpec& f : fields)
        recLen += static_cast<unsigned>(f.width);
    std::string out;
    out += static_cast<char>(version);
    out += "\x7D\x03\x0F";  // last update 2025-03-15
    out += le32(static_cast<std::uint32_t>(records.size()));
    out += le16(headerLen);
    out += le16(recLen);
    out += std::string(16, '\0');
    out += static_cast<char>(tableFlags);
    out += static_cast<char>(codePage);
    out += std::string(2, '\0');
    unsigned offset = 1;
    for (const FieldSpec& f : fields) {
        std::string d = f.name;
        d.resize(11, '\0');
        d += f.type;
        d += backlink ? le32(offset) : std::string(4, '\0');
        d += static_cast<char>(f.width);
        d += static_cast<char>(f.decimals);
        d += static_cast<char>(f.flags);
        d += std::string(13, '\0');
        out += d;
        offset += static_cast<unsigned>(f.width);
    }
    if (terminated)
        out += '\x0D';
    if (backlink)
        out += std::string(263, '\0');
    for (const std::string& r : records) {
        if (r.size() != recLen)
            throw std::logic_error("fixture record of " + std::to_string(r.size()) + " bytes, not " + std::to_string(recLen));
        out += r;
    }
    out += '\x1A';
    return out;
}

// A .fpt memo file with the given block size; `pointers` receives each memo's block.
inline std::string fptFile(unsigned blockSize, const std::vector<std::string>& memos, std::vector<std::uint32_t>& pointers)
{
    std::string out(512, '\0');
    for (const std::string& m : memos) {
        while (out.size() % blockSize)
            out += '\0';
        pointers.push_back(static_cast<std::uint32_t>(out.size() / blockSize));
        out += be32(1) + be32(static_cast<std::uint32_t>(m.size())) + m;
    }
    while (out.size() % blockSize)
        out += '\0';
    const std::string head = be32(static_cast<std::uint32_t>(out.size() / blockSize)) + std::string(2, '\0') + be16(blockSize);
    out.replace(0, head.size(), head);
    return out;
}

// A dBASE III .dbt memo file: 512-byte blocks, texts ended by two 0x1A.
inline std::string dbtFile(const std::vector<std::string>& memos, std::vector<std::uint32_t>& pointers)
{
    std::string out(512, '\0');
    for (const std::string& m : memos) {
        pointers.push_back(static_cast<std::uint32_t>(out.size() / 512));
        out += m + "\x1A\x1A";
        out.resize((out.size() + 511) / 512 * 512, '\0');
    }
    out.replace(0, 4, le32(static_cast<std::uint32_t>(out.size() / 512)));
    return out;
}

// A memo pointer of a dBASE III / FoxPro 2 record: ten digits, right-aligned.
inline std::string textPointer(std::uint32_t block)
{
    std::string s = block ? std::to_string(block) : std::string();
    return std::string(10 - s.size(), ' ') + s;
}

}  // namespace qv::test
