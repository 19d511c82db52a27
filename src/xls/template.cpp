#include "xls/template.h"

#include "engine/table.h"
#include "xls/biff.h"
#include "xls/cfb.h"
#include "xls/error.h"
#include "xls/workbook.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <unordered_map>

namespace qv::xls {

using biff::Bytes;
using biff::get16;
using biff::get32;
namespace id = biff::id;

namespace {

constexpr std::uint16_t kTextFormat = 49;  // the built-in "@"

// A record kept as it was read.
struct Raw {
    std::uint16_t id;
    std::string data;
};

// One sheet substream. A worksheet that is written is taken apart into its
// cells; the others are copied as they are.
struct SheetStream {
    std::string name;         // as its BOUNDSHEET names it
    bool worksheet = false;
    bool parsed = false;
    std::vector<Raw> before;  // up to the cell block
    std::vector<Raw> after;   // from the cell block on
    biff::Rows rows;          // parsed sheets only
    std::uint32_t readReferences = 0;  // LABELSST records as read (parsed sheets)
    std::map<std::uint16_t, bool> textColumns;  // 0-based columns set to text
    std::string raw;          // sheets not parsed: the bytes from BOF to EOF
};

// An unformatted string of a record's data at `at`: its length (16 bits, or
// 8 with `shortLength`), its flag byte, its characters.
std::string stringAt(std::string_view d, std::size_t at, bool shortLength)
{
    const std::size_t head = at + (shortLength ? 2 : 3);
    if (d.size() < head)
        return {};
    const std::size_t n = shortLength ? static_cast<unsigned char>(d[at]) : get16(d, at);
    const bool wide = d[head - 1] & 1;
    std::u16string s;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t p = head + k * (wide ? 2 : 1);
        if (p + (wide ? 2 : 1) > d.size())
            break;
        s.push_back(wide ? static_cast<char16_t>(get16(d, p)) : static_cast<unsigned char>(d[p]));
    }
    return biff::utf8(s);
}

// The sheet name of a BOUNDSHEET record's data.
std::string boundsheetName(std::string_view d)
{
    return stringAt(d, 6, true);
}

bool isCellRecord(std::uint16_t rid)
{
    switch (rid) {
    case id::Blank:
    case id::Number:
    case id::Label:
    case id::Labelsst:
    case id::Boolerr:
    case id::Rk:
    case id::Mulrk:
    case id::Mulblank:
    case id::Rstring:
    case id::Formula:
    case 0x0406:  // BIFF4 formula, seen in old files
        return true;
    default:
        return false;
    }
}

// Records that follow a formula and belong to it.
bool isFormulaFollower(std::uint16_t rid)
{
    return rid == id::String || rid == id::Shrfmla || rid == id::Array || rid == id::Table;
}

}  // namespace

struct TemplateWorkbook::Impl {
    std::string name;
    std::string bof;           // the globals' BOF data
    std::vector<Raw> globals;  // after the BOF; SST, its CONTINUEs and EXTSST left out
    std::size_t sstAt = 0;     // where the SST goes among `globals`
    std::size_t xfEnd = 0;     // index after the last XF record
    std::vector<std::size_t> boundsheets;  // indexes into `globals`
    std::vector<biff::SstString> sst;
    biff::SstIndex sstIndex;  // plain strings only
    std::uint32_t references = 0;       // the template's count, all sheets
    std::vector<std::string> xfs;                   // XF data, in order
    std::vector<std::string> addedXfs;              // text variants made here
    std::map<std::uint16_t, std::uint16_t> textXf;  // XF -> its text variant
    std::vector<SheetStream> sheets;  // one per BOUNDSHEET, in order
    std::size_t current = 0;           // the worksheet written: the first one until another is chosen
    SheetStream& main() { return sheets[current]; }
    const SheetStream& main() const { return sheets[current]; }

    [[noreturn]] void fail(const std::string& what) const
    {
        throw XlsError("模板文件 " + name + " 无法使用（" + what + "）");
    }

    void parse(std::string_view fileBytes);
    void parseSheet(SheetStream& sh, const std::vector<biff::Record>& recs, std::size_t from, std::size_t to);

    std::uint32_t intern(std::string_view utf8) { return biff::intern(sst, sstIndex, utf8); }

    std::uint16_t xfCount() const { return static_cast<std::uint16_t>(xfs.size() + addedXfs.size()); }
    const std::string& xfData(std::uint16_t i) const
    {
        return i < xfs.size() ? xfs[i] : addedXfs[i - xfs.size()];
    }

    std::uint16_t textVariant(std::uint16_t xf)
    {
        if (xf >= xfCount())
            xf = xfCount() > 15 ? 15 : 0;
        const std::string& d = xfData(xf);
        if (d.size() >= 4 && get16(d, 2) == kTextFormat)
            return xf;
        if (auto it = textXf.find(xf); it != textXf.end())
            return it->second;
        if (xfCount() >= 4050)
            fail("单元格格式过多");
        std::string v = d;
        v[2] = static_cast<char>(kTextFormat & 0xFF);
        v[3] = static_cast<char>(kTextFormat >> 8);
        const bool styleXf = get16(d, 4) & 0x0004;
        if (!styleXf && v.size() > 9)
            v[9] = static_cast<char>(static_cast<unsigned char>(v[9]) | 0x04);  // format differs from the style
        addedXfs.push_back(v);
        const std::uint16_t made = static_cast<std::uint16_t>(xfCount() - 1);
        textXf[xf] = made;
        return made;
    }

    // The XF of a place with no cell: the row's, else the column's, else 15.
    std::uint16_t placeXf(std::uint16_t r, std::uint16_t c) const
    {
        const SheetStream& sh = main();
        if (auto it = sh.rows.find(r); it != sh.rows.end() && it->second.record.size() >= 16) {
            const std::string& rr = it->second.record;
            if (get16(rr, 12) & 0x0080)
                return get16(rr, 14) & 0x0FFF;
        }
        for (const Raw& rec : sh.before) {
            if (rec.id == id::Colinfo && rec.data.size() >= 8 && get16(rec.data, 0) <= c &&
                c <= get16(rec.data, 2))
                return get16(rec.data, 6);
        }
        return xfCount() > 15 ? 15 : 0;
    }

    biff::Cell& place(int row, int col)
    {
        if (row < 1 || row > kMaxRows || col < 1 || col > kMaxColumns)
            fail("单元格 " + std::to_string(row) + " 行 " + std::to_string(col) + " 列超出工作表范围");
        const auto r = static_cast<std::uint16_t>(row - 1);
        const auto c = static_cast<std::uint16_t>(col - 1);
        biff::Row& rw = main().rows[r];
        auto it = rw.cells.find(c);
        std::uint16_t xf;
        if (it != rw.cells.end()) {
            xf = it->second.xf;
        } else {
            xf = placeXf(r, c);
            it = rw.cells.emplace(c, biff::Cell{}).first;
        }
        if (main().textColumns.count(c))
            xf = textVariant(xf);
        biff::Cell& cell = it->second;
        cell = {};
        cell.xf = xf;
        return cell;
    }
};

void TemplateWorkbook::Impl::parse(std::string_view fileBytes)
{
    const std::string stream = cfb::readStream(fileBytes, {"Workbook", "Book"}, name);
    std::vector<biff::Record> recs;
    if (!biff::splitRecords(stream, recs))
        fail("记录损坏");
    if (recs.empty() || recs[0].id != id::Bof || recs[0].data.size() < 4)
        fail("不是EXCEL工作簿");
    if (get16(recs[0].data, 0) != 0x0600)
        fail("不是 Excel 97 以上的格式，请用电子表格程序另存为 Excel 97-2003 工作簿");
    bof = std::string(recs[0].data);

    // Globals, up to their EOF.
    std::size_t i = 1;
    bool inSst = false;
    std::vector<std::string_view> sstParts;
    std::vector<std::uint32_t> sheetOffsets;
    bool anyWorksheet = false;
    for (; i < recs.size(); ++i) {
        const biff::Record& r = recs[i];
        if (r.id == id::Eof)
            break;
        if (r.id == id::Filepass)
            fail("文件有密码保护");
        if (r.id == id::Continue && inSst) {
            sstParts.push_back(r.data);
            continue;
        }
        inSst = false;
        if (r.id == id::Sst) {
            if (!sstParts.empty())
                fail("共享字符串表重复");
            inSst = true;
            sstParts.push_back(r.data);
            sstAt = globals.size();
            continue;
        }
        if (r.id == id::Extsst)
            continue;
        if (r.id == id::Xf) {
            if (r.data.size() < 20)
                fail("单元格格式记录损坏");
            xfs.emplace_back(r.data);
            xfEnd = globals.size() + 1;
        }
        if (r.id == id::Boundsheet) {
            if (r.data.size() < 8)
                fail("工作表记录损坏");
            // The first worksheet (type 0) is the one filled unless another
            // is chosen; charts and macro sheets are carried along.
            SheetStream sh;
            sh.name = boundsheetName(r.data);
            sh.worksheet = static_cast<unsigned char>(r.data[5]) == 0;
            if (sh.worksheet && !anyWorksheet) {
                current = boundsheets.size();
                anyWorksheet = true;
            }
            sheets.push_back(std::move(sh));
            boundsheets.push_back(globals.size());
            sheetOffsets.push_back(get32(r.data, 0));
        }
        globals.push_back({r.id, std::string(r.data)});
    }
    if (i >= recs.size())
        fail("工作簿全局记录不完整");
    if (sstParts.empty())
        sstAt = globals.size();
    else if (!biff::readSst(sstParts, sst))
        fail("共享字符串表损坏");
    else
        references = get32(sstParts[0], 0);
    for (std::uint32_t k = 0; k < sst.size(); ++k)
        if (sst[k].runCount == 0 && sst[k].ext.empty())
            sstIndex.try_emplace(sst[k].chars, k);
    if (!anyWorksheet)
        fail("没有工作表");
    if (xfs.size() < 16)
        fail("单元格格式不全");

    // Each worksheet from its BOF (found by its offset) to its EOF.
    for (std::size_t s = 0; s < sheetOffsets.size(); ++s) {
        auto start = std::find_if(recs.begin(), recs.end(),
                                  [&](const biff::Record& r) { return r.offset == sheetOffsets[s]; });
        if (start == recs.end() || start->id != id::Bof)
            fail("工作表位置不正确");
        const std::size_t from = static_cast<std::size_t>(start - recs.begin());
        std::size_t to = from + 1;
        int depth = 1;  // charts and other substreams inside
        for (; to < recs.size(); ++to) {
            if (recs[to].id == id::Bof)
                ++depth;
            else if (recs[to].id == id::Eof && --depth == 0)
                break;
        }
        if (to >= recs.size())
            fail("工作表记录不完整");
        SheetStream& sh = sheets[s];
        if (s == current) {
            parseSheet(sh, recs, from, to);
        } else {
            const std::size_t endByte = recs[to].offset + 4 + recs[to].data.size();
            sh.raw.assign(stream, recs[from].offset, endByte - recs[from].offset);
        }
    }
}

void TemplateWorkbook::Impl::parseSheet(SheetStream& sh, const std::vector<biff::Record>& recs, std::size_t from,
                                        std::size_t to)
{
    sh.parsed = true;
    bool cellsSeen = false;
    biff::Cell* lastFormula = nullptr;
    auto cellAt = [&](std::uint16_t r, std::uint16_t c) -> biff::Cell& {
        lastFormula = nullptr;
        return sh.rows[r].cells[c];
    };
    auto need = [&](const biff::Record& r, std::size_t n) {
        if (r.data.size() < n)
            fail("单元格记录损坏");
    };
    for (std::size_t k = from; k <= to; ++k) {
        const biff::Record& r = recs[k];
        if (r.id == id::Index || r.id == id::Dbcell)
            continue;
        if (isFormulaFollower(r.id) && lastFormula) {
            Bytes h;
            h.u16(r.id).u16(static_cast<unsigned>(r.data.size()));
            lastFormula->raw += h.s;
            lastFormula->raw.append(r.data);
            continue;
        }
        const bool cellPart = r.id == id::Dimensions || r.id == id::Row || isCellRecord(r.id);
        if (!cellPart) {
            lastFormula = nullptr;
            (cellsSeen ? sh.after : sh.before).push_back({r.id, std::string(r.data)});
            continue;
        }
        cellsSeen = true;
        if (r.id == id::Dimensions)
            continue;
        if (r.id == id::Row) {
            need(r, 16);
            sh.rows[get16(r.data, 0)].record = std::string(r.data.substr(0, 16));
            lastFormula = nullptr;
            continue;
        }
        need(r, 6);
        const std::uint16_t row = get16(r.data, 0), col = get16(r.data, 2);
        switch (r.id) {
        case id::Mulrk:
        case id::Mulblank: {
            const std::size_t unit = r.id == id::Mulrk ? 6 : 2;
            if (r.data.size() < 6 || (r.data.size() - 6) % unit != 0)
                fail("单元格记录损坏");
            const std::size_t n = (r.data.size() - 6) / unit;
            if (get16(r.data, r.data.size() - 2) != col + n - 1)
                fail("单元格记录损坏");
            for (std::size_t j = 0; j < n; ++j) {
                biff::Cell& c = cellAt(row, static_cast<std::uint16_t>(col + j));
                c = {};
                c.xf = get16(r.data, 4 + unit * j);
                if (r.id == id::Mulrk) {
                    c.kind = biff::Cell::Number;
                    c.number = biff::rkValue(get32(r.data, 6 + unit * j));
                }
            }
            break;
        }
        case id::Rk: {
            need(r, 10);
            biff::Cell& c = cellAt(row, col);
            c = {};
            c.kind = biff::Cell::Number;
            c.xf = get16(r.data, 4);
            c.number = biff::rkValue(get32(r.data, 6));
            break;
        }
        case id::Number: {
            need(r, 14);
            biff::Cell& c = cellAt(row, col);
            c = {};
            c.kind = biff::Cell::Number;
            c.xf = get16(r.data, 4);
            c.number = biff::getF64(r.data, 6);
            break;
        }
        case id::Labelsst: {
            need(r, 10);
            biff::Cell& c = cellAt(row, col);
            c = {};
            c.kind = biff::Cell::Sst;
            c.xf = get16(r.data, 4);
            c.sst = get32(r.data, 6);
            if (c.sst >= sst.size())
                fail("单元格引用的字符串不存在");
            ++sh.readReferences;
            break;
        }
        case id::Blank: {
            biff::Cell& c = cellAt(row, col);
            c = {};
            c.xf = get16(r.data, 4);
            break;
        }
        default: {
            // LABEL, RSTRING, BOOLERR, FORMULA: kept as they are.
            biff::Cell& c = cellAt(row, col);
            c = {};
            c.kind = biff::Cell::Raw;
            c.xf = get16(r.data, 4);
            Bytes h;
            h.u16(r.id).u16(static_cast<unsigned>(r.data.size()));
            c.raw = h.s + std::string(r.data);
            if (r.id == id::Formula || r.id == 0x0406)
                lastFormula = &c;
            break;
        }
        }
    }
    if (sh.after.empty() || sh.after.back().id != id::Eof) {
        // A sheet without cells: the block goes before its WINDOW2.
        auto w = std::find_if(sh.before.begin(), sh.before.end(), [](const Raw& x) { return x.id == id::Window2; });
        if (w == sh.before.end())
            w = sh.before.end() - 1;  // its EOF
        sh.after.assign(std::make_move_iterator(w), std::make_move_iterator(sh.before.end()));
        sh.before.erase(w, sh.before.end());
    }
}

TemplateWorkbook::TemplateWorkbook(std::unique_ptr<Impl> d) : d_(std::move(d)) {}
TemplateWorkbook::TemplateWorkbook(TemplateWorkbook&&) noexcept = default;
TemplateWorkbook& TemplateWorkbook::operator=(TemplateWorkbook&&) noexcept = default;
TemplateWorkbook::~TemplateWorkbook() = default;

TemplateWorkbook TemplateWorkbook::open(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw XlsError("模板文件 " + path.string() + " 不存在或无法打开");
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    return fromBytes(bytes, path.string());
}

TemplateWorkbook TemplateWorkbook::fromBytes(std::string_view bytes, const std::string& name)
{
    auto d = std::make_unique<Impl>();
    d->name = name;
    d->parse(bytes);
    return TemplateWorkbook(std::move(d));
}

const std::string& TemplateWorkbook::name() const { return d_->name; }

void TemplateWorkbook::setName(std::string name) { d_->name = std::move(name); }

std::vector<std::string> TemplateWorkbook::sheetNames() const
{
    std::vector<std::string> out;
    for (const SheetStream& sh : d_->sheets)
        out.push_back(sh.name);
    return out;
}

void TemplateWorkbook::selectSheet(std::string_view sheetName)
{
    Impl& d = *d_;
    auto it = std::find_if(d.sheets.begin(), d.sheets.end(), [&](const SheetStream& sh) { return sh.name == sheetName; });
    if (it == d.sheets.end())
        throw XlsError("工作簿 " + d.name + " 中没有工作表“" + std::string(sheetName) + "”");
    if (!it->worksheet)
        throw XlsError("工作簿 " + d.name + " 中的“" + std::string(sheetName) + "”不是工作表");
    if (!it->parsed) {
        // Taken apart from its own bytes; they are written from its cells from now on.
        std::vector<biff::Record> recs;
        if (!biff::splitRecords(it->raw, recs) || recs.empty() || recs.front().id != id::Bof)
            d.fail("工作表“" + std::string(sheetName) + "”记录损坏");
        SheetStream taken;
        taken.name = it->name;
        taken.worksheet = true;
        d.parseSheet(taken, recs, 0, recs.size() - 1);
        *it = std::move(taken);
    }
    d.current = static_cast<std::size_t>(it - d.sheets.begin());
}

void TemplateWorkbook::setColumnText(int col)
{
    if (col < 1 || col > kMaxColumns)
        d_->fail("列号 " + std::to_string(col) + " 超出范围");
    const auto c = static_cast<std::uint16_t>(col - 1);
    SheetStream& sh = d_->main();
    if (sh.textColumns.count(c))
        return;
    sh.textColumns[c] = true;
    for (auto& [r, row] : sh.rows)
        if (auto it = row.cells.find(c); it != row.cells.end() && it->second.kind != biff::Cell::Raw)
            it->second.xf = d_->textVariant(it->second.xf);
    // The column's own format, for cells typed into it later.
    for (std::size_t k = 0; k < sh.before.size(); ++k) {
        Raw& rec = sh.before[k];
        if (rec.id != id::Colinfo || rec.data.size() < 10)
            continue;
        const std::uint16_t first = get16(rec.data, 0), last = get16(rec.data, 2);
        if (c < first || c > last)
            continue;
        std::vector<Raw> parts;
        auto span = [&](std::uint16_t a, std::uint16_t b, std::uint16_t xf) {
            Raw p = rec;
            p.data[0] = static_cast<char>(a & 0xFF);
            p.data[1] = static_cast<char>(a >> 8);
            p.data[2] = static_cast<char>(b & 0xFF);
            p.data[3] = static_cast<char>(b >> 8);
            p.data[6] = static_cast<char>(xf & 0xFF);
            p.data[7] = static_cast<char>(xf >> 8);
            parts.push_back(std::move(p));
        };
        const std::uint16_t xf = get16(rec.data, 6);
        if (first < c)
            span(first, static_cast<std::uint16_t>(c - 1), xf);
        span(c, c, d_->textVariant(xf));
        if (c < last)
            span(static_cast<std::uint16_t>(c + 1), last, xf);
        sh.before.erase(sh.before.begin() + static_cast<std::ptrdiff_t>(k));
        sh.before.insert(sh.before.begin() + static_cast<std::ptrdiff_t>(k), parts.begin(), parts.end());
        return;
    }
    // No COLINFO covers it: one of the default width, placed with the others.
    std::uint16_t width = 8 * 256 + 0xB6;
    std::size_t at = 0;
    for (std::size_t k = 0; k < sh.before.size(); ++k) {
        const Raw& rec = sh.before[k];
        if (rec.id == id::Defcolwidth && rec.data.size() >= 2)
            width = static_cast<std::uint16_t>(get16(rec.data, 0) * 256 + 0xB6);
        if (rec.id == id::Defcolwidth || rec.id == id::Stdwidth ||
            (rec.id == id::Colinfo && rec.data.size() >= 2 && get16(rec.data, 0) < c))
            at = k + 1;
    }
    if (at == 0)
        at = 1;  // after the sheet's BOF
    Raw p{id::Colinfo, Bytes().u16(c).u16(c).u16(width).u16(d_->textVariant(15)).u16(0).u16(0).s};
    sh.before.insert(sh.before.begin() + static_cast<std::ptrdiff_t>(at), std::move(p));
}

void TemplateWorkbook::setText(int row, int col, std::string_view utf8)
{
    biff::Cell& c = d_->place(row, col);
    if (utf8.empty())
        return;  // a blank keeping the place's format
    c.kind = biff::Cell::Sst;
    c.sst = d_->intern(utf8);
}

void TemplateWorkbook::setNumber(int row, int col, double v)
{
    biff::Cell& c = d_->place(row, col);
    c.kind = biff::Cell::Number;
    c.number = v;
}

std::string TemplateWorkbook::bytes() const
{
    const Impl& d = *d_;
    // Reference count: every LABELSST of the sheets taken apart, and those
    // of the other sheets as the template counted them.
    std::uint32_t refs = 0;
    std::uint32_t read = 0;
    for (const SheetStream& sh : d.sheets) {
        if (!sh.parsed)
            continue;
        read += sh.readReferences;
        for (const auto& [r, row] : sh.rows)
            for (const auto& [c, cell] : row.cells)
                if (cell.kind == biff::Cell::Sst)
                    ++refs;
    }
    if (d.references > read)
        refs += d.references - read;

    biff::Stream out;
    out.rec(id::Bof, d.bof);
    std::vector<std::size_t> sheetPos;
    for (std::size_t k = 0; k <= d.globals.size(); ++k) {
        if (k == d.sstAt)
            biff::writeSst(out, d.sst, refs);
        if (k == d.xfEnd)
            for (const std::string& xf : d.addedXfs)
                out.rec(id::Xf, xf);
        if (k == d.globals.size())
            break;
        if (std::find(d.boundsheets.begin(), d.boundsheets.end(), k) != d.boundsheets.end())
            sheetPos.push_back(out.pos() + 4);
        out.rec(d.globals[k].id, d.globals[k].data);
    }
    out.rec(id::Eof, {});

    for (std::size_t s = 0; s < d.sheets.size(); ++s) {
        const std::uint32_t at = static_cast<std::uint32_t>(out.pos());
        for (int k = 0; k < 4; ++k)
            out.bytes[sheetPos[s] + k] = static_cast<char>((at >> (8 * k)) & 0xFF);
        const SheetStream& sh = d.sheets[s];
        if (!sh.parsed) {
            out.bytes += sh.raw;
            continue;
        }
        for (const Raw& r : sh.before)
            out.rec(r.id, r.data);
        out.rec(id::Dimensions, biff::dimensions(sh.rows));
        biff::writeCells(out, sh.rows);
        for (const Raw& r : sh.after)
            out.rec(r.id, r.data);
    }
    return cfb::write("Workbook", out.bytes);
}

void TemplateWorkbook::saveAs(const std::filesystem::path& path) const
{
    writeFileAtomic(path, bytes());
}

// ---- the view for drawing ----

double SheetView::columnWidth(int col) const
{
    return col >= 1 && col <= static_cast<int>(columnWidths.size()) && columnWidths[col - 1] >= 0
               ? columnWidths[col - 1]
               : defaultColumnWidth;
}

double SheetView::rowHeight(int row) const
{
    return row >= 1 && row <= static_cast<int>(rowHeights.size()) && rowHeights[row - 1] >= 0 ? rowHeights[row - 1]
                                                                                              : defaultRowHeight;
}

namespace {

std::string generalNumber(double v)
{
    if (std::isfinite(v) && std::fabs(v) < 1e15 && v == std::floor(v)) {
        char b[32];
        std::snprintf(b, sizeof b, "%.0f", v);
        return b;
    }
    char b[32];
    std::snprintf(b, sizeof b, "%.10g", v);
    return b;
}

// Text of a LABEL or RSTRING record's data (BIFF8: XLUnicodeString at 6).
std::string labelText(std::string_view d)
{
    return stringAt(d, 6, false);
}

}  // namespace

SheetView TemplateWorkbook::view() const
{
    const Impl& d = *d_;
    SheetView v;
    struct FontInfo {
        double points = 12;
        bool bold = false;
    };
    std::vector<FontInfo> fonts;
    for (const Raw& r : d.globals) {
        if (r.id == id::Font && r.data.size() >= 8) {
            fonts.push_back({get16(r.data, 0) / 20.0, get16(r.data, 6) >= 700});
            if (fonts.size() == 4)
                fonts.push_back(fonts.front());  // index 4 is never used
        }
    }
    const SheetStream& sh = d.main();
    for (const Raw& r : sh.before) {
        if (r.id == id::Defcolwidth && r.data.size() >= 2)
            v.defaultColumnWidth = get16(r.data, 0) + 0.71;
        if (r.id == 0x0225 && r.data.size() >= 4)  // DEFAULTROWHEIGHT
            v.defaultRowHeight = get16(r.data, 2) / 20.0;
        if (r.id == id::Colinfo && r.data.size() >= 6) {
            const int first = get16(r.data, 0), last = std::min<int>(get16(r.data, 2), kMaxColumns - 1);
            const bool hidden = get16(r.data, 8) & 1;
            if (last >= static_cast<int>(v.columnWidths.size()))
                v.columnWidths.resize(last + 1, -1);
            for (int c = first; c <= last; ++c)
                v.columnWidths[c] = hidden ? 0 : get16(r.data, 4) / 256.0;
        }
    }
    std::vector<const Raw*> all;
    for (const auto* part : {&sh.before, &sh.after})
        for (const Raw& r : *part)
            all.push_back(&r);
    for (const Raw* rp : all) {
        const Raw& r = *rp;
        if (r.id != id::Mergedcells || r.data.size() < 2)
            continue;
        const std::size_t n = get16(r.data, 0);
        for (std::size_t k = 0; k < n && 2 + 8 * k + 8 <= r.data.size(); ++k) {
            const std::size_t at = 2 + 8 * k;
            v.merges.push_back({get16(r.data, at) + 1, get16(r.data, at + 4) + 1, get16(r.data, at + 2) + 1,
                                get16(r.data, at + 6) + 1});
        }
    }
    for (const auto& [r, row] : sh.rows) {
        if (row.record.size() >= 16) {
            const std::uint16_t h = get16(row.record, 6);
            const std::uint16_t flags = get16(row.record, 12);
            if (r >= v.rowHeights.size())
                v.rowHeights.resize(r + 1, -1);
            v.rowHeights[r] = (flags & 0x0020) ? 0 : (h & 0x7FFF) / 20.0;
        } else if (row.height) {
            if (r >= v.rowHeights.size())
                v.rowHeights.resize(r + 1, -1);
            v.rowHeights[r] = row.height / 20.0;
        }
        for (const auto& [c, cell] : row.cells) {
            SheetView::Cell vc;
            vc.row = static_cast<int>(r) + 1;
            vc.col = c + 1;
            switch (cell.kind) {
            case biff::Cell::Number:
                vc.text = generalNumber(cell.number);
                vc.number = true;
                break;
            case biff::Cell::Sst:
                vc.text = cell.sst < d.sst.size() ? biff::utf8(d.sst[cell.sst].chars) : std::string();
                break;
            case biff::Cell::Bool:
                vc.text = cell.boolean ? "TRUE" : "FALSE";
                break;
            case biff::Cell::Raw: {
                const std::uint16_t rid = get16(cell.raw, 0);
                const std::string_view data = std::string_view(cell.raw).substr(4);
                if (rid == id::Label || rid == id::Rstring)
                    vc.text = labelText(data);
                else if (rid == id::Formula && data.size() >= 14 && get16(data, 12) != 0xFFFF) {
                    vc.text = generalNumber(biff::getF64(data, 6));
                    vc.number = true;
                }
                break;
            }
            case biff::Cell::Blank:
                break;
            }
            if (cell.xf < d.xfCount()) {
                const std::string& x = d.xfData(cell.xf);
                const std::uint16_t fi = get16(x, 0);
                if (fi < fonts.size()) {
                    vc.points = fonts[fi].points;
                    vc.bold = fonts[fi].bold;
                }
                const unsigned char al = static_cast<unsigned char>(x[6]);
                vc.halign = std::min(al & 0x07, 3);
                vc.wrap = al & 0x08;
                vc.valign = std::min((al >> 4) & 0x07, 2);
                const std::uint32_t b = get32(x, 10);
                vc.left = b & 0x000F;
                vc.right = b & 0x00F0;
                vc.top = b & 0x0F00;
                vc.bottom = b & 0xF000;
            }
            v.lastRow = std::max(v.lastRow, vc.row);
            v.lastColumn = std::max(v.lastColumn, vc.col);
            v.cells.push_back(std::move(vc));
        }
    }
    for (const auto& m : v.merges) {
        v.lastRow = std::max(v.lastRow, m.row2);
        v.lastColumn = std::max(v.lastColumn, m.col2);
    }
    return v;
}

// ---- records into cells ----

void writeFields(TemplateWorkbook& wb, const engine::Record& record, int row, int firstCol, int firstField,
                 int lastField)
{
    const engine::Structure& fields = record.table().structure();
    const int last = lastField > 0 ? std::min<int>(lastField, static_cast<int>(fields.size()))
                                   : static_cast<int>(fields.size());
    int col = firstCol;
    for (int f = firstField; f <= last; ++f, ++col) {
        const int i = f - 1;
        switch (fields[static_cast<std::size_t>(i)].type) {
        case engine::FieldType::Numeric:
        case engine::FieldType::Float:
        case engine::FieldType::Integer:
        case engine::FieldType::Currency:
        case engine::FieldType::Double:
            wb.setNumber(row, col, record.num(i).toDouble());
            break;
        case engine::FieldType::Memo:
            wb.setText(row, col, record.memo(i));
            break;
        case engine::FieldType::Char:
            wb.setText(row, col, record.text(i));
            break;
        default:
            wb.setText(row, col, record.display(i));
            break;
        }
    }
}

}  // namespace qv::xls
