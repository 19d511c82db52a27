/*
 * Builds a spreadsheet in memory and serialises it as a BIFF8 stream inside a compound file. The
 * sheet setters check 1-based coordinates, turn them into 0-based ones and store cells, merges and
 * sizes; no record is produced until bytes() runs. Styles and shared strings belong to the
 * workbook, so a style must first be registered with Workbook::style and its index then handed to
 * the setters. bytes() writes the workbook-wide records first and the sheets after them, then
 * fills in each sheet's position.
 */
#include "xls/workbook.h"

#include "xls/biff.h"
#include "xls/cfb.h"
#include "xls/error.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace qv::xls {

using biff::Bytes;

struct Sheet::Impl {
    // Keyed by the 0-based row. An entry may hold just a height and no cells.
    biff::Rows rows;
    std::vector<std::array<std::uint16_t, 4>> merges;  // r1, r2, c1, c2 (0-based)
    std::map<std::uint16_t, std::uint16_t> widths;      // column -> 1/256 characters
};

struct Workbook::Impl {
    std::vector<std::unique_ptr<Sheet>> sheets;
    // The default style sits at index 0 from the start, so style 0 is valid without registration.
    std::vector<Style> styles{Style{}};
    std::vector<biff::SstString> sst;
    biff::SstIndex sstIndex;
    // Counts each use of a shared string, repeats included, because the string table records total
    // uses as well as distinct strings.
    std::uint32_t references = 0;

    std::uint32_t intern(std::string_view utf8)
    {
        ++references;
        return biff::intern(sst, sstIndex, utf8);
    }
};

namespace {

// Row 1 becomes 0. The sheet's name is passed in only for the error message.
std::uint16_t checkedRow(const std::string& sheet, int row)
{
    if (row < 1 || row > kMaxRows)
        throw XlsError("工作表 " + sheet + " 的行号 " + std::to_string(row) + " 超出范围（1 至 " +
                       std::to_string(kMaxRows) + "）");
    return static_cast<std::uint16_t>(row - 1);
}

std::uint16_t checkedCol(const std::string& sheet, int col)
{
    if (col < 1 || col > kMaxColumns)
        throw XlsError("工作表 " + sheet + " 的列号 " + std::to_string(col) + " 超出范围（1 至 " +
                       std::to_string(kMaxColumns) + "）");
    return static_cast<std::uint16_t>(col - 1);
}

unsigned lineCode(Line l)
{
    switch (l) {
    case Line::None: return 0;
    case Line::Thin: return 1;
    case Line::Medium: return 2;
    case Line::Dashed: return 3;
    case Line::Dotted: return 4;
    case Line::Thick: return 5;
    case Line::Double: return 6;
    }
    return 0;
}

std::string fontRecord(const Font& f)
{
    Bytes b;
    // Font height is stored in twentieths of a point: 10 points become 200.
    b.u16(static_cast<unsigned>(std::lround(f.points * 20)));
    b.u16(f.italic ? 0x0002 : 0);
    b.u16(0x7FFF);
    b.u16(f.bold ? 700 : 400);
    b.u16(0);
    b.u8(f.underline ? 1 : 0);
    b.u8(0);    // family
    b.u8(134);  // GB2312 character set
    b.u8(0);
    b.str8(biff::utf16(f.name));
    return b.s;
}

// A cell XF (or, with `styleXf`, a style XF).
std::string xfRecord(unsigned font, unsigned format, const Style& s, bool styleXf)
{
    Bytes b;
    b.u16(font).u16(format);
    // Marks the record as a style XF or as a cell XF that has a style XF as its parent.
    b.u16(styleXf ? 0xFFF5 : 0x0001);
    unsigned h = 0;
    switch (s.halign) {
    case HAlign::General: h = 0; break;
    case HAlign::Left: h = 1; break;
    case HAlign::Center: h = 2; break;
    case HAlign::Right: h = 3; break;
    }
    const unsigned v = s.valign == VAlign::Top ? 0 : s.valign == VAlign::Center ? 1 : 2;
    // Horizontal alignment takes the low bits, wrapping is 0x08 and vertical alignment starts at
    // bit 4. Centred both ways with wrapping gives 2 + 8 + 16 = 0x1A.
    b.u8(h | (s.wrap ? 0x08 : 0) | (v << 4));
    b.u8(0);
    b.u8(0);
    b.u8(styleXf ? 0 : 0xFC);
    const unsigned l = lineCode(s.left), r = lineCode(s.right), t = lineCode(s.top), bo = lineCode(s.bottom);
    const std::uint32_t black = 8;
    // Four line codes of 4 bits each, then the left and right colours. A thin box gives
    // 0x04081111. Sides without a line keep colour 0.
    b.u32(l | (r << 4) | (t << 8) | (bo << 12) | ((l ? black : 0) << 16) | ((r ? black : 0) << 23));
    b.u32((t ? black : 0) | ((bo ? black : 0) << 7));
    b.u16(0x40 | (0x41 << 7));
    return b.s;
}

unsigned builtinFormat(const std::string& f)
{
    if (f.empty() || f == "General")
        return 0;
    if (f == "0")
        return 1;
    if (f == "0.00")
        return 2;
    if (f == "@")
        return 49;
    // Tells bytes() that the format is not built in and needs a record of its own.
    return 0xFFFF;
}

}  // namespace

Sheet::Sheet(Workbook* wb, std::string name) : wb_(wb), name_(std::move(name)), d_(std::make_shared<Impl>()) {}

void Sheet::setText(int row, int col, std::string_view utf8, int style)
{
    biff::Cell& c = d_->rows[checkedRow(name_, row)].cells[checkedCol(name_, col)];
    // Clears whatever the cell held before, so an earlier number or text cannot remain beside the
    // new content.
    c = {};
    // bytes() writes 15 style XFs ahead of the cell XFs, so style 0 is XF 15 and style 3 is XF 18.
    // All setters rely on this offset.
    c.xf = static_cast<std::uint16_t>(15 + style);
    // An empty text is a formatted blank: empty shared strings upset readers.
    if (utf8.empty())
        return;
    c.kind = biff::Cell::Sst;
    c.sst = wb_->d_->intern(utf8);
}

void Sheet::setNumber(int row, int col, double v, int style)
{
    biff::Cell& c = d_->rows[checkedRow(name_, row)].cells[checkedCol(name_, col)];
    c = {};
    c.kind = biff::Cell::Number;
    c.xf = static_cast<std::uint16_t>(15 + style);
    c.number = v;
}

void Sheet::setBool(int row, int col, bool v, int style)
{
    biff::Cell& c = d_->rows[checkedRow(name_, row)].cells[checkedCol(name_, col)];
    c = {};
    c.kind = biff::Cell::Bool;
    c.xf = static_cast<std::uint16_t>(15 + style);
    c.boolean = v;
}

void Sheet::setBlank(int row, int col, int style)
{
    biff::Cell& c = d_->rows[checkedRow(name_, row)].cells[checkedCol(name_, col)];
    c = {};
    c.xf = static_cast<std::uint16_t>(15 + style);
}

void Sheet::merge(int row1, int col1, int row2, int col2)
{
    // Stored as both rows, then both columns, the order the merge record wants and not that of the
    // parameters. The cells themselves are left alone.
    d_->merges.push_back({checkedRow(name_, row1), checkedRow(name_, row2), checkedCol(name_, col1),
                          checkedCol(name_, col2)});
}

void Sheet::setColumnWidth(int col, double characters)
{
    // Widths are kept in 1/256 of a character, so 8.5 becomes 2176; the clamp keeps the value
    // within 16 bits.
    d_->widths[checkedCol(name_, col)] =
        static_cast<std::uint16_t>(std::clamp(std::lround(characters * 256), 0L, 65535L));
}

void Sheet::setRowHeight(int row, double points)
{
    // Twentieths of a point: 27 becomes 540. Zero or less is raised to 1.
    d_->rows[checkedRow(name_, row)].height =
        static_cast<std::uint16_t>(std::clamp(std::lround(points * 20), 1L, 8191L));
}

int Sheet::lastRow() const
{
    // Searches from the bottom and passes over rows that have only a height. Formatted blanks
    // count as cells.
    for (auto it = d_->rows.rbegin(); it != d_->rows.rend(); ++it)
        if (!it->second.cells.empty())
            return static_cast<int>(it->first) + 1;
    return 0;
}

Workbook::Workbook() : d_(std::make_unique<Impl>()) {}
Workbook::~Workbook() = default;

Sheet& Workbook::addSheet(std::string name)
{
    // Sheet names as spreadsheet programs take them: at most 31 characters,
    // none of : \ / ? * [ ].
    std::u16string n = biff::utf16(name);
    // Works on UTF-16 so that the limit of 31 counts code units, not UTF-8 bytes.
    for (char16_t& c : n)
        if (c == ':' || c == '\\' || c == '/' || c == '?' || c == '*' || c == '[' || c == ']')
            c = '_';
    if (n.size() > 31)
        n.resize(31);
    name = biff::utf8(n);
    if (name.empty())
        name = "Sheet" + std::to_string(d_->sheets.size() + 1);
    // Each sheet is allocated separately, so references returned earlier stay valid when the
    // vector grows.
    d_->sheets.push_back(std::unique_ptr<Sheet>(new Sheet(this, std::move(name))));
    return *d_->sheets.back();
}

Sheet& Workbook::sheet(std::size_t i) { return *d_->sheets.at(i); }
std::size_t Workbook::sheetCount() const { return d_->sheets.size(); }

int Workbook::style(const Style& s)
{
    // Equal styles share one index, which keeps the number of XF records down.
    auto it = std::find(d_->styles.begin(), d_->styles.end(), s);
    if (it != d_->styles.end())
        return static_cast<int>(it - d_->styles.begin());
    if (d_->styles.size() >= 4000)
        throw XlsError("工作簿的单元格格式过多");
    d_->styles.push_back(s);
    return static_cast<int>(d_->styles.size() - 1);
}

std::string Workbook::bytes() const
{
    biff::Stream out;
    Bytes bof;
    bof.u16(0x0600).u16(0x0005).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x00000006);
    out.rec(biff::id::Bof, bof.s);
    out.rec(biff::id::Codepage, Bytes().u16(1200).s);
    out.rec(biff::id::Window1,
            Bytes().u16(0).u16(0).u16(0x4000).u16(0x2000).u16(0x0038).u16(0).u16(0).u16(1).u16(600).s);
    out.rec(biff::id::Datemode, Bytes().u16(0).s);

    // Fonts: four of the default font (index 4 does not exist), then the others.
    std::vector<Font> fonts{Font{}};
    std::vector<unsigned> fontOf(d_->styles.size(), 0);
    for (std::size_t i = 0; i < d_->styles.size(); ++i) {
        const Font& f = d_->styles[i].font;
        auto it = std::find(fonts.begin(), fonts.end(), f);
        // Taken before push_back, which invalidates the iterator; for a new font k is already its
        // future position.
        std::size_t k = it - fonts.begin();
        if (it == fonts.end())
            fonts.push_back(f);
        // Skips the nonexistent index 4: the second distinct font has k = 1 and is numbered 5.
        fontOf[i] = k == 0 ? 0 : static_cast<unsigned>(k + 4);
    }
    for (int i = 0; i < 4; ++i)
        out.rec(biff::id::Font, fontRecord(fonts[0]));
    for (std::size_t k = 1; k < fonts.size(); ++k)
        out.rec(biff::id::Font, fontRecord(fonts[k]));

    std::vector<std::string> custom;
    std::vector<unsigned> formatOf(d_->styles.size(), 0);
    for (std::size_t i = 0; i < d_->styles.size(); ++i) {
        const std::string& f = d_->styles[i].format;
        unsigned code = builtinFormat(f);
        if (code == 0xFFFF) {
            auto it = std::find(custom.begin(), custom.end(), f);
            // Custom formats are numbered from 164 in order of first use, so the third gets 166.
            // The records below must follow the same order.
            code = 164 + static_cast<unsigned>(it - custom.begin());
            if (it == custom.end())
                custom.push_back(f);
        }
        formatOf[i] = code;
    }
    for (std::size_t k = 0; k < custom.size(); ++k)
        out.rec(biff::id::Format, Bytes().u16(static_cast<unsigned>(164 + k)).str16(biff::utf16(custom[k])).s);

    for (int i = 0; i < 15; ++i)
        out.rec(biff::id::Xf, xfRecord(0, 0, Style{}, true));
    for (std::size_t i = 0; i < d_->styles.size(); ++i)
        out.rec(biff::id::Xf, xfRecord(fontOf[i], formatOf[i], d_->styles[i], false));
    out.rec(biff::id::Style, Bytes().u16(0x8000).u8(0).u8(0xFF).s);

    std::vector<std::size_t> sheetPos;
    for (const auto& s : d_->sheets) {
        // The 4 skips the record's id and length and so points at the position field, which is
        // written as 0 for now.
        sheetPos.push_back(out.pos() + 4);
        out.rec(biff::id::Boundsheet, Bytes().u32(0).u8(0).u8(0).str8(biff::utf16(s->name_)).s);
    }
    biff::writeSst(out, d_->sst, d_->references);
    out.rec(biff::id::Eof, {});

    for (std::size_t i = 0; i < d_->sheets.size(); ++i) {
        const Sheet::Impl& sh = *d_->sheets[i]->d_;
        // The sheet's start is known only here; its four bytes go, lowest first, into the field
        // reserved above.
        const std::uint32_t at = static_cast<std::uint32_t>(out.pos());
        for (int k = 0; k < 4; ++k)
            out.bytes[sheetPos[i] + k] = static_cast<char>((at >> (8 * k)) & 0xFF);
        Bytes sb;
        sb.u16(0x0600).u16(0x0010).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x00000006);
        out.rec(biff::id::Bof, sb.s);
        out.rec(biff::id::Defcolwidth, Bytes().u16(8).s);
        for (const auto& [col, w] : sh.widths)
            out.rec(biff::id::Colinfo, Bytes().u16(col).u16(col).u16(w).u16(15).u16(0).u16(0).s);
        out.rec(biff::id::Dimensions, biff::dimensions(sh.rows));
        biff::writeCells(out, sh.rows);
        // The first sheet's flags differ by the bit that marks it as selected.
        out.rec(biff::id::Window2,
                Bytes().u16(i == 0 ? 0x06B6 : 0x04B6).u16(0).u16(0).u16(0x40).u16(0).u16(0).u16(0).u32(0).s);
        // A range takes 8 bytes, so 1026 of them plus the count make 8210, within the 8224 bytes a
        // record may hold. 2000 merges are split into 1026 and 974.
        for (std::size_t m = 0; m < sh.merges.size(); m += 1026) {
            const std::size_t n = std::min<std::size_t>(1026, sh.merges.size() - m);
            Bytes mb;
            mb.u16(static_cast<unsigned>(n));
            for (std::size_t k = m; k < m + n; ++k)
                mb.u16(sh.merges[k][0]).u16(sh.merges[k][1]).u16(sh.merges[k][2]).u16(sh.merges[k][3]);
            out.rec(biff::id::Mergedcells, mb.s);
        }
        out.rec(biff::id::Eof, {});
    }
    return cfb::write("Workbook", out.bytes);
}

void Workbook::save(const fs::path& path) const
{
    writeFileAtomic(path, bytes());
}

void writeFileAtomic(const fs::path& path, std::string_view bytes)
{
    // Failures of the table engine are rethrown as XlsError, so callers have one error type to
    // handle.
    try {
        engine::replaceFile(path, bytes);
    } catch (const engine::TableError& e) {
        throw XlsError(e.what());
    }
}

}  // namespace qv::xls
