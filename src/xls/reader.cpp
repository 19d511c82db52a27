#include "xls/reader.h"

#include "engine/text.h"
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

namespace qv::xls {

using biff::get16;
using biff::get32;
namespace id = biff::id;

namespace {

// What a read may hold: a fixed room (a few sheets as long as the format
// allows) and so many times the bytes of the workbook stream. A shared
// string is copied into every cell that shows it, so a small file could
// otherwise claim any amount.
constexpr std::size_t kBaseRoom = std::size_t{16} << 20;
constexpr std::size_t kRoomPerByte = 64;

constexpr std::uint16_t kFormulaBiff4 = 0x0406;  // seen in Excel 5 files

// How a number format shows a number.
enum class Shown { Number, Date, Time, DateTime };

// The built-in formats without a FORMAT record of their own, those of the
// Chinese edition (27 to 36, 50 to 58) included.
Shown builtinShown(unsigned ifmt)
{
    if ((ifmt >= 14 && ifmt <= 17) || (ifmt >= 27 && ifmt <= 31) || ifmt == 36 || (ifmt >= 50 && ifmt <= 54) ||
        ifmt == 57 || ifmt == 58)
        return Shown::Date;
    if ((ifmt >= 18 && ifmt <= 21) || (ifmt >= 32 && ifmt <= 35) || (ifmt >= 45 && ifmt <= 47) || ifmt == 55 ||
        ifmt == 56)
        return Shown::Time;
    return ifmt == 22 ? Shown::DateTime : Shown::Number;
}

// A format code's first section: years or days make a date, hours or
// seconds a time ("m" is minutes beside them, else months). Quoted text,
// escaped characters and bracketed colours and locales say nothing.
Shown codeShown(std::string_view code)
{
    bool date = false, time = false, months = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = static_cast<char>(code[i] >= 'A' && code[i] <= 'Z' ? code[i] + 32 : code[i]);
        if (c == ';')
            break;
        if (c == '"') {
            i = code.find('"', i + 1);
            if (i == std::string_view::npos)
                break;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == '[') {
            const std::size_t close = code.find(']', i);
            if (close == std::string_view::npos)
                break;
            const std::string_view inner = code.substr(i + 1, close - i - 1);
            if (!inner.empty() && inner.find_first_not_of(inner[0]) == std::string_view::npos &&
                std::string_view("hHmMsS").find(inner[0]) != std::string_view::npos)
                time = true;  // elapsed hours, minutes or seconds
            i = close;
        } else if (c == 'y' || c == 'd') {
            date = true;
        } else if (c == 'h' || c == 's') {
            time = true;
        } else if (c == 'm') {
            months = true;
        }
    }
    if (months && !time)
        date = true;
    return date && time ? Shown::DateTime : date ? Shown::Date : time ? Shown::Time : Shown::Number;
}

// A number as a date or time shows it, in the 1900 or 1904 date system;
// nothing for a number no spreadsheet shows as a date.
std::optional<std::string> dateText(double serial, Shown how, bool from1904)
{
    const double v = from1904 ? serial + 1462 : serial;
    if (!std::isfinite(v) || serial < 0 || v >= biff::kLastSerialDay + 1)
        return std::nullopt;
    const long long seconds = std::llround(v * 86400);
    const long day = static_cast<long>(seconds / 86400);
    const long inDay = static_cast<long>(seconds % 86400);
    char date[40], time[16];
    if (day == 60) {
        std::snprintf(date, sizeof date, "1900-02-29");  // the spreadsheet's own
    } else {
        // Before day 1 (times of day alone) the first day.
        const biff::CivilDate d = biff::civilDate(day < 1 ? 1 : day < 60 ? day : day - 1);
        std::snprintf(date, sizeof date, "%04ld-%02d-%02d", d.year, d.month, d.day);
    }
    std::snprintf(time, sizeof time, "%02ld:%02ld:%02ld", inDay / 3600, inDay / 60 % 60, inDay % 60);
    switch (how) {
    case Shown::Date:
        return std::string(date);
    case Shown::Time:
        return std::string(time);
    case Shown::DateTime:
        return std::string(date) + " " + time;
    case Shown::Number:
        break;
    }
    return std::nullopt;
}

// An error value of a BOOLERR record or a formula result as spreadsheets
// show it.
std::string errorText(unsigned char code)
{
    switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    default: return "#N/A";
    }
}

// Windows code page 1252 from 0x80 to 0x9F; below and above, Latin-1.
constexpr char16_t kCp1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

CellValue logicalValue(bool v)
{
    CellValue cv;
    cv.kind = CellValue::Number;
    cv.number = v ? 1 : 0;
    cv.logical = true;
    return cv;
}

class Parser {
public:
    Parser(std::string_view stream, const std::string& name)
        : stream_(stream), name_(name), room_(kBaseRoom + kRoomPerByte * stream.size())
    {
    }

    std::vector<SheetValues> run();

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw XlsError("无法读取EXCEL文件 " + name_ + "（" + what + "）");
    }
    [[noreturn]] void damaged(const std::string& what) const { fail("文件已损坏：" + what); }

    void need(const biff::Record& r, std::size_t n, const char* what) const
    {
        if (r.data.size() < n)
            damaged(what);
    }

    void spend(std::size_t bytes)
    {
        if (bytes > room_)
            damaged("单元格内容超出文件大小所能容纳的范围");
        room_ -= bytes;
    }

    std::size_t globals();
    void sheet(std::size_t from, std::size_t to, SheetValues& sv);

    // Texts: Excel 5 in the workbook's code page, Excel 97 in UTF-16 with
    // the characters of a long one running over into CONTINUE records.
    std::string text8(std::string_view bytes) const;
    std::string text16(std::size_t k, std::size_t at, bool shortLength, const char* what) const;
    std::string text8At(std::string_view data, std::size_t at, bool wideLength, const char* what) const;
    std::string cellText(std::size_t k, const char* what) const;

    void used(SheetValues& sv, std::uint16_t row, std::uint16_t col);
    void put(SheetValues& sv, std::uint16_t row, std::uint16_t col, CellValue v);
    void number(SheetValues& sv, std::uint16_t row, std::uint16_t col, std::uint16_t xf, double v);
    void error(SheetValues& sv, std::uint16_t row, std::uint16_t col, std::string text);

    std::string_view stream_;
    const std::string& name_;
    std::size_t room_;
    std::vector<biff::Record> recs_;
    bool biff8_ = true;
    unsigned codepage_ = 1252;
    bool from1904_ = false;
    std::map<std::uint16_t, Shown> formats_;
    std::vector<std::uint16_t> xfFormats_;
    std::vector<Shown> xfShown_;
    std::vector<std::string> sst_;
    std::vector<std::pair<std::uint32_t, std::string>> sheets_;  // offset of the BOF, name
};

std::string Parser::text8(std::string_view bytes) const
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(bytes);
    switch (codepage_) {
    case 936:
        return engine::fromGbk(bytes);
    case 367:   // ASCII
    case 1200:  // UTF-16, which says nothing of 8-bit texts
    case 1252: {
        std::u16string s;
        for (char c : bytes) {
            const unsigned char u = static_cast<unsigned char>(c);
            s.push_back(u >= 0x80 && u < 0xA0 ? kCp1252[u - 0x80] : u);
        }
        return biff::utf8(s);
    }
    default:
        fail("代码页 " + std::to_string(codepage_) + " 不受支持，请用电子表格程序另存为 Excel 97-2003 工作簿");
    }
}

std::string Parser::text16(std::size_t k, std::size_t at, bool shortLength, const char* what) const
{
    std::vector<std::string_view> parts{recs_[k].data.substr(std::min(at, recs_[k].data.size()))};
    for (std::size_t c = k + 1; c < recs_.size() && recs_[c].id == id::Continue; ++c)
        parts.push_back(recs_[c].data);
    biff::Parts in(parts, 0);
    biff::SstString s;
    if (!in.string(s, shortLength))
        damaged(what);
    return biff::utf8(s.chars);
}

// An Excel 5 text at `at`, after its length of 8 (or 16) bits.
std::string Parser::text8At(std::string_view data, std::size_t at, bool wideLength, const char* what) const
{
    const std::size_t head = wideLength ? 2 : 1;
    if (data.size() < at + head)
        damaged(what);
    const std::size_t n = wideLength ? get16(data, at) : static_cast<unsigned char>(data[at]);
    if (data.size() < at + head + n)
        damaged(what);
    return text8(data.substr(at + head, n));
}

std::string Parser::cellText(std::size_t k, const char* what) const
{
    const std::size_t at = recs_[k].id == id::String ? 0 : 6;
    return biff8_ ? text16(k, at, false, what) : text8At(recs_[k].data, at, true, what);
}

// The globals up to their EOF; returns the index of that EOF.
std::size_t Parser::globals()
{
    if (!biff::splitRecords(stream_, recs_))
        damaged("记录不完整");
    if (recs_.empty())
        damaged("工作簿流为空");
    const biff::Record& bof = recs_[0];
    if (bof.id == 0x0009 || bof.id == 0x0209 || bof.id == 0x0409)  // Excel 2 to 4
        fail("不是 Excel 5 或 Excel 97 以上的格式");
    if (bof.id != id::Bof || bof.data.size() < 4)
        damaged("缺少工作簿的开始记录");
    const std::uint16_t version = get16(bof.data, 0);
    if (version != 0x0600 && version != 0x0500)
        fail("不是 Excel 5 或 Excel 97 以上的格式");
    biff8_ = version == 0x0600;
    if (get16(bof.data, 2) != 0x0005)
        fail("不是EXCEL工作簿");

    std::vector<std::string_view> sstParts;
    bool inSst = false;
    std::size_t k = 1;
    for (; k < recs_.size(); ++k) {
        const biff::Record& r = recs_[k];
        if (r.id == id::Eof)
            break;
        if (r.id == id::Continue && inSst) {
            sstParts.push_back(r.data);
            continue;
        }
        inSst = false;
        switch (r.id) {
        case id::Filepass:
            fail("文件有密码保护");
        case id::Codepage:
            need(r, 2, "代码页记录不完整");
            codepage_ = get16(r.data, 0);
            break;
        case id::Datemode:
            need(r, 2, "日期系统记录不完整");
            from1904_ = get16(r.data, 0) == 1;
            break;
        case id::Format: {
            need(r, 3, "数字格式记录不完整");
            const std::string code = biff8_ ? text16(k, 2, false, "数字格式记录不完整")
                                            : text8At(r.data, 2, false, "数字格式记录不完整");
            formats_[get16(r.data, 0)] = codeShown(code);
            break;
        }
        case id::Xf:
            need(r, 4, "单元格格式记录不完整");
            xfFormats_.push_back(get16(r.data, 2));
            break;
        case id::Boundsheet: {
            need(r, biff8_ ? 8 : 7, "工作表记录不完整");
            std::string sheetName = biff8_ ? text16(k, 6, true, "工作表记录不完整")
                                           : text8At(r.data, 6, false, "工作表记录不完整");
            sheets_.emplace_back(get32(r.data, 0), std::move(sheetName));
            break;
        }
        case id::Sst:
            if (!biff8_)
                damaged("Excel 5 工作簿中有共享字符串表");
            if (!sstParts.empty())
                damaged("共享字符串表重复");
            sstParts.push_back(r.data);
            inSst = true;
            break;
        default:
            break;
        }
    }
    if (k >= recs_.size())
        damaged("工作簿全局记录不完整");
    std::vector<biff::SstString> sst;
    if (!sstParts.empty() && !biff::readSst(sstParts, sst))
        damaged("共享字符串表损坏");
    sst_.reserve(sst.size());
    for (const biff::SstString& s : sst)
        sst_.push_back(biff::utf8(s.chars));
    for (std::uint16_t f : xfFormats_) {
        const auto it = formats_.find(f);
        xfShown_.push_back(it != formats_.end() ? it->second : builtinShown(f));
    }
    return k;
}

void Parser::used(SheetValues& sv, std::uint16_t row, std::uint16_t col)
{
    if (col >= kMaxColumns)
        damaged("工作表 " + sv.name + " 第 " + std::to_string(row + 1) + " 行的单元格在第 " +
                std::to_string(col + 1) + " 列，超出EXCEL工作表的 " + std::to_string(kMaxColumns) + " 列");
    if (row >= sv.rows.size()) {
        spend((row + 1 - sv.rows.size()) * sizeof(sv.rows[0]));
        sv.rows.resize(std::size_t{row} + 1);
    }
    sv.columns = std::max(sv.columns, col + 1);
}

void Parser::put(SheetValues& sv, std::uint16_t row, std::uint16_t col, CellValue v)
{
    used(sv, row, col);
    std::vector<CellValue>& line = sv.rows[row];
    if (col >= line.size()) {
        spend((col + 1 - line.size()) * sizeof(CellValue));
        line.resize(std::size_t{col} + 1);
    }
    spend(v.text.size());
    line[col] = std::move(v);
}

void Parser::number(SheetValues& sv, std::uint16_t row, std::uint16_t col, std::uint16_t xf, double v)
{
    CellValue cv;
    const Shown how = xf < xfShown_.size() ? xfShown_[xf] : Shown::Number;
    if (std::optional<std::string> t = how == Shown::Number ? std::nullopt : dateText(v, how, from1904_)) {
        cv.kind = CellValue::Text;
        cv.text = std::move(*t);
    } else {
        cv.kind = CellValue::Number;
        cv.number = v;
    }
    put(sv, row, col, std::move(cv));
}

void Parser::error(SheetValues& sv, std::uint16_t row, std::uint16_t col, std::string text)
{
    CellValue v;
    v.kind = CellValue::Error;
    v.text = std::move(text);
    put(sv, row, col, std::move(v));
}

// The cells of one sheet substream, records from..to (its BOF and EOF);
// those of substreams inside it (charts) are passed over.
void Parser::sheet(std::size_t from, std::size_t to, SheetValues& sv)
{
    int depth = 0;
    std::optional<std::pair<std::uint16_t, std::uint16_t>> stringOf;  // formula waiting for its STRING
    const char* const broken = "单元格记录损坏";
    for (std::size_t k = from; k <= to; ++k) {
        const biff::Record& r = recs_[k];
        if (r.id == id::Bof) {
            ++depth;
            continue;
        }
        if (r.id == id::Eof) {
            --depth;
            continue;
        }
        if (depth != 1)
            continue;
        if (r.id == id::String) {
            if (stringOf) {
                CellValue v;
                v.kind = CellValue::Text;
                v.text = cellText(k, broken);
                v.formula = true;
                put(sv, stringOf->first, stringOf->second, std::move(v));
            }
            stringOf.reset();
            continue;
        }
        if (r.id == id::Dimensions) {
            need(r, biff8_ ? 14 : 10, "工作表大小记录不完整");
            const std::uint32_t rows = biff8_ ? get32(r.data, 4) : get16(r.data, 2);
            const std::uint16_t cols = get16(r.data, biff8_ ? 10 : 6);
            if (rows > static_cast<std::uint32_t>(kMaxRows) || cols > kMaxColumns)
                damaged("工作表 " + sv.name + " 声明 " + std::to_string(rows) + " 行 " + std::to_string(cols) +
                        " 列，超出EXCEL工作表的 " + std::to_string(kMaxRows) + " 行 " +
                        std::to_string(kMaxColumns) + " 列");
            continue;
        }
        switch (r.id) {
        case id::Number:
        case id::Rk:
        case id::Mulrk:
        case id::Mulblank:
        case id::Blank:
        case id::Boolerr:
        case id::Label:
        case id::Rstring:
        case id::Labelsst:
        case id::Formula:
        case kFormulaBiff4:
            break;
        default:
            continue;
        }
        need(r, 6, broken);
        stringOf.reset();
        const std::uint16_t row = get16(r.data, 0), col = get16(r.data, 2), xf = get16(r.data, 4);
        switch (r.id) {
        case id::Number:
            need(r, 14, broken);
            number(sv, row, col, xf, biff::getF64(r.data, 6));
            break;
        case id::Rk:
            need(r, 10, broken);
            number(sv, row, col, xf, biff::rkValue(get32(r.data, 6)));
            break;
        case id::Mulrk:
        case id::Mulblank: {
            // Row, first column, one XF (and RK value) per cell, last column.
            const std::size_t unit = r.id == id::Mulrk ? 6 : 2;
            const std::size_t n = r.data.size() >= 6 ? (r.data.size() - 6) / unit : 0;
            if (n == 0 || (r.data.size() - 6) % unit != 0 || get16(r.data, r.data.size() - 2) != col + n - 1)
                damaged(broken);
            used(sv, row, static_cast<std::uint16_t>(std::min<std::size_t>(col + n - 1, 0xFFFF)));
            if (r.id == id::Mulrk)
                for (std::size_t i = 0; i < n; ++i)
                    number(sv, row, static_cast<std::uint16_t>(col + i), get16(r.data, 4 + 6 * i),
                           biff::rkValue(get32(r.data, 6 + 6 * i)));
            break;
        }
        case id::Blank:
            used(sv, row, col);
            break;
        case id::Boolerr:
            need(r, 8, broken);
            if (r.data[7] == 0) {
                put(sv, row, col, logicalValue(r.data[6] != 0));
            } else {
                error(sv, row, col, errorText(static_cast<unsigned char>(r.data[6])));
            }
            break;
        case id::Label:
        case id::Rstring: {
            CellValue v;
            v.kind = CellValue::Text;
            v.text = cellText(k, broken);
            put(sv, row, col, std::move(v));
            break;
        }
        case id::Labelsst: {
            need(r, 10, broken);
            const std::uint32_t i = get32(r.data, 6);
            if (i >= sst_.size())
                damaged("单元格引用的字符串不存在");
            CellValue v;
            v.kind = CellValue::Text;
            v.text = sst_[i];
            put(sv, row, col, std::move(v));
            break;
        }
        default: {
            // A formula by its last result: a number, or a marker at 12
            // (0xFFFF) with the kind at 6: text (in the STRING record
            // after it; without one the result is not there), logical,
            // error, empty text.
            need(r, 14, broken);
            if (get16(r.data, 12) != 0xFFFF) {
                number(sv, row, col, xf, biff::getF64(r.data, 6));
            } else if (r.data[6] == 0) {
                error(sv, row, col, {});
                stringOf.emplace(row, col);
            } else if (r.data[6] == 1) {
                put(sv, row, col, logicalValue(r.data[8] != 0));
            } else if (r.data[6] == 2) {
                error(sv, row, col, errorText(static_cast<unsigned char>(r.data[8])));
            } else if (r.data[6] == 3) {
                CellValue v;
                v.kind = CellValue::Text;
                put(sv, row, col, std::move(v));
            } else {
                error(sv, row, col, {});  // a kind of result the format has not
            }
            sv.rows[row][col].formula = true;
            break;
        }
        }
    }
}

std::vector<SheetValues> Parser::run()
{
    const std::size_t globalsEnd = globals();

    // Each sheet from the BOF at its offset to its EOF; the sheets follow
    // the globals and one another without overlapping.
    struct Span {
        std::size_t from = 0, to = 0;
    };
    std::vector<Span> spans(sheets_.size());
    std::vector<std::size_t> order(sheets_.size());
    for (std::size_t s = 0; s < sheets_.size(); ++s) {
        order[s] = s;
        const auto it = std::lower_bound(recs_.begin(), recs_.end(), sheets_[s].first,
                                         [](const biff::Record& r, std::uint32_t at) { return r.offset < at; });
        if (it == recs_.end() || it->offset != sheets_[s].first || it->id != id::Bof)
            damaged("工作表 " + sheets_[s].second + " 的位置不正确");
        Span& sp = spans[s];
        sp.from = static_cast<std::size_t>(it - recs_.begin());
        int depth = 0;
        for (sp.to = sp.from; sp.to < recs_.size(); ++sp.to) {
            if (recs_[sp.to].id == id::Bof)
                ++depth;
            else if (recs_[sp.to].id == id::Eof && --depth == 0)
                break;
        }
        if (sp.to >= recs_.size())
            damaged("工作表 " + sheets_[s].second + " 的记录不完整");
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return spans[a].from < spans[b].from; });
    std::size_t after = globalsEnd;
    for (std::size_t s : order) {
        if (spans[s].from <= after)
            damaged("工作表 " + sheets_[s].second + " 的位置不正确");
        after = spans[s].to;
    }

    std::vector<SheetValues> out(sheets_.size());
    for (std::size_t s = 0; s < sheets_.size(); ++s) {
        out[s].name = sheets_[s].second;
        sheet(spans[s].from, spans[s].to, out[s]);
    }
    return out;
}

}  // namespace

const CellValue& SheetValues::at(int row, int col) const
{
    static const CellValue empty;
    if (row < 1 || row > rowCount() || col < 1 || col > static_cast<int>(rows[row - 1].size()))
        return empty;
    return rows[row - 1][col - 1];
}

std::vector<SheetValues> readWorkbookBytes(std::string_view bytes, const std::string& name)
{
    const std::string stream = cfb::readStream(bytes, {"Workbook", "Book"}, name);
    return Parser(stream, name).run();
}

std::vector<SheetValues> readWorkbook(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw XlsError("EXCEL文件 " + file.string() + " 不存在或无法打开");
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    return readWorkbookBytes(bytes, file.string());
}

SheetValues readFirstSheet(const std::filesystem::path& file)
{
    std::vector<SheetValues> all = readWorkbook(file);
    if (all.empty())
        throw XlsError("EXCEL文件 " + file.string() + " 中没有工作表");
    return std::move(all.front());
}

}  // namespace qv::xls
