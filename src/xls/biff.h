// BIFF8 records: byte helpers, the shared string table and cell blocks. Used
// by the workbook writer, the template filler and the reader.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qv::xls::biff {

namespace id {
constexpr std::uint16_t Formula = 0x0006, Eof = 0x000A, CalcCount = 0x000C, Continue = 0x003C,
                        Window1 = 0x003D, Dbcell = 0x00D7, Codepage = 0x0042, Boundsheet = 0x0085,
                        Mulrk = 0x00BD, Mulblank = 0x00BE, Mergedcells = 0x00E5, Rstring = 0x00D6,
                        Sst = 0x00FC, Labelsst = 0x00FD, Extsst = 0x00FF, Colinfo = 0x007D,
                        Dimensions = 0x0200, Blank = 0x0201, Number = 0x0203, Label = 0x0204,
                        Boolerr = 0x0205, String = 0x0207, Row = 0x0208, Index = 0x020B,
                        Array = 0x0221, Window2 = 0x023E, Rk = 0x027E, Style = 0x0293,
                        Font = 0x0031, Format = 0x041E, Xf = 0x00E0, Bof = 0x0809,
                        Shrfmla = 0x04BC, Table = 0x0236, Filepass = 0x002F, Defcolwidth = 0x0055,
                        Stdwidth = 0x0099, Datemode = 0x0022;
}

constexpr std::size_t kMaxData = 8224;

std::u16string utf16(std::string_view utf8);
std::string utf8(std::u16string_view s);

// Little-endian byte builder.
struct Bytes {
    std::string s;
    Bytes& u8(unsigned v) { s.push_back(static_cast<char>(v & 0xFF)); return *this; }
    Bytes& u16(unsigned v) { u8(v); return u8(v >> 8); }
    Bytes& u32(std::uint32_t v) { u16(v & 0xFFFF); return u16(v >> 16); }
    Bytes& f64(double v);
    // XLUnicodeString (16-bit length) or ShortXLUnicodeString (8-bit length).
    Bytes& str16(std::u16string_view v);
    Bytes& str8(std::u16string_view v);
};

std::uint16_t get16(std::string_view s, std::size_t at);
std::uint32_t get32(std::string_view s, std::size_t at);
double getF64(std::string_view s, std::size_t at);
// The number an RK value stands for (30 bits, integer or the high bits of a
// double, either perhaps divided by 100).
double rkValue(std::uint32_t rk);

// The workbook stream being built.
struct Stream {
    std::string bytes;
    void rec(std::uint16_t id, std::string_view data);
    std::size_t pos() const { return bytes.size(); }
};

// One string of the shared string table, with its formatting runs and
// phonetic block kept as raw bytes.
struct SstString {
    std::u16string chars;
    std::uint16_t runCount = 0;
    std::string runs;  // 4 bytes per run
    std::string ext;
    bool operator<(const SstString& o) const;
};

// The index of a plain string (no runs, no phonetic block) in a shared
// string table, adding it when new; texts are cut to 32767 characters.
using SstIndex = std::unordered_map<std::u16string, std::uint32_t>;
std::uint32_t intern(std::vector<SstString>& sst, SstIndex& index, std::string_view utf8);

// Writes SST (with CONTINUE records) and EXTSST.
void writeSst(Stream& out, const std::vector<SstString>& strings, std::uint32_t references);

// A record's data followed by its CONTINUE records' data, each given apart:
// the characters of a string that runs over into the next record restart
// there with a flag byte of their own. Every read is false when the bytes
// end first.
class Parts {
public:
    Parts(const std::vector<std::string_view>& parts, std::size_t at) : parts_(parts), at_(at) {}
    bool atEnd();
    // `n` bytes that may run over a record boundary with no flag byte;
    // appended to `into` unless it is null.
    bool take(std::size_t n, std::string* into);
    // An XLUnicodeString (16-bit length) with its runs and phonetic block, or
    // with `shortLength` a ShortXLUnicodeString (8-bit length).
    bool string(SstString& out, bool shortLength = false);

private:
    const std::vector<std::string_view>& parts_;
    std::size_t p_ = 0;
    std::size_t at_;
};

// Reads an SST record's data with its CONTINUE records' data. Returns false
// when the bytes are damaged.
bool readSst(const std::vector<std::string_view>& parts, std::vector<SstString>& out);

// The civil date `days` after 31 December 1899 (day numbers of the 1900 date
// system, once the 29 February 1900 that never was is taken out).
struct CivilDate {
    long year;
    int month, day;
};
CivilDate civilDate(long days);
constexpr long kLastSerialDay = 2958465;  // 31 December 9999, the last day a spreadsheet shows

// A cell of a sheet.
struct Cell {
    enum Kind { Blank, Number, Sst, Bool, Raw } kind = Blank;
    std::uint16_t xf = 15;
    double number = 0;
    std::uint32_t sst = 0;
    bool boolean = false;
    std::string raw;  // complete records (headers included), kind Raw
};

struct Row {
    std::string record;  // ROW data (16 bytes) as read; empty: a default row
    std::uint16_t height = 0;  // twips; 0: default (used when record is empty)
    std::map<std::uint16_t, Cell> cells;
};

using Rows = std::map<std::uint32_t, Row>;

// DIMENSIONS data for the rows.
std::string dimensions(const Rows& rows);

// ROW records in blocks of 32 rows, each block followed by its cells.
void writeCells(Stream& out, const Rows& rows);

// One record read from a stream.
struct Record {
    std::uint16_t id = 0;
    std::string_view data;
    std::size_t offset = 0;  // of the record header in the stream
};

// Splits a workbook stream into records; false when a record runs past the
// end (the records before it are kept).
bool splitRecords(std::string_view stream, std::vector<Record>& out);

}  // namespace qv::xls::biff
