#include "xls/sheetcopy.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "xls/biff.h"
#include "xls/error.h"
#include "xls/reader.h"
#include "xls/workbook.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

namespace qv::xls {

namespace {

bool isNumeric(engine::FieldType t)
{
    switch (t) {
    case engine::FieldType::Numeric:
    case engine::FieldType::Float:
    case engine::FieldType::Integer:
    case engine::FieldType::Currency:
    case engine::FieldType::Double:
        return true;
    default:
        return false;
    }
}

// A number as text in its shortest exact-looking form: 1001, 12.5.
std::string numberText(double v)
{
    char b[40];
    if (std::fabs(v) < 1e15 && v == std::floor(v)) {
        std::snprintf(b, sizeof b, "%.0f", v);
        return b;
    }
    for (int p = 1; p <= 17; ++p) {
        std::snprintf(b, sizeof b, "%.*g", p, v);
        if (std::strtod(b, nullptr) == v)
            break;
    }
    return b;
}

// The civil date of a spreadsheet day number (1900 system): "YYYYMMDD".
std::string serialDate(double serial)
{
    long days = static_cast<long>(std::floor(serial));
    if (days >= 60)
        --days;  // the 29 February 1900 that never was
    const biff::CivilDate d = biff::civilDate(days);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04ld%02d%02d", d.year, d.month, d.day);
    return buf;
}

// Why a cell cannot go into its field, as the message says it after the
// cell's place ("... 第 3 行第 4 列" + why + "，不能装入表 ...").
using Refusal = std::optional<std::string>;

std::string quoted(const std::string& text)
{
    return "“" + text + "”";
}

// What to do about a formula whose result the file does not tell (short:
// the load report keeps a line of 254 bytes).
constexpr const char* kSaveResults = "，请用电子表格程序打开并保存此工作簿";

// The day of a date text, "YYYYMMDD": eight digits, or year, month and day
// apart by one of '-', '/', '.' ("2024-05-01", as our copies write dates
// and the reader gives numbers shown as dates; "2024/5/1"), a time
// 00:00:00 after it allowed. Nothing for any other text or a day no
// calendar has.
std::optional<std::string> dayOfText(std::string_view t)
{
    constexpr std::string_view midnight = " 00:00:00";
    if (t.size() > midnight.size() && t.substr(t.size() - midnight.size()) == midnight)
        t.remove_suffix(midnight.size());
    const auto digits = [](std::string_view d) {
        return !d.empty() && std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const auto number = [](std::string_view d) { return std::stoi(std::string(d)); };
    int y = 0, m = 0, d = 0;
    if (t.size() == 8 && digits(t)) {
        y = number(t.substr(0, 4));
        m = number(t.substr(4, 2));
        d = number(t.substr(6, 2));
    } else {
        const std::size_t a = t.find_first_of("-/.");
        if (a != 4)
            return std::nullopt;
        const std::size_t b = t.find(t[a], a + 1);
        if (b == std::string_view::npos)
            return std::nullopt;
        const std::string_view ys = t.substr(0, a), ms = t.substr(a + 1, b - a - 1), ds = t.substr(b + 1);
        if (!digits(ys) || !digits(ms) || !digits(ds) || ms.size() > 2 || ds.size() > 2)
            return std::nullopt;
        y = number(ys);
        m = number(ms);
        d = number(ds);
    }
    static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] || (m == 2 && d == 29 && !leap))
        return std::nullopt;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return std::string(buf);
}

// A number for a numeric field: by its shortest text `shortest`, or written
// out to the field's decimals where that has an exponent; nothing when
// neither is a decimal the engine holds.
std::optional<engine::Decimal> decimalOf(const std::string& shortest, double v, int decimals)
{
    try {
        return engine::Decimal::parse(shortest);
    } catch (const std::exception&) {
        // written out
    }
    char full[400];  // the largest double has 309 digits
    std::snprintf(full, sizeof full, "%.*f", std::clamp(decimals, 0, 15), v);
    try {
        return engine::Decimal::parse(full);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Stores a cell that holds a value of its field's kind, or tells why it is
// none and leaves the field as it was. The one place that decides what
// each kind of field takes of each kind of cell.
Refusal storeCell(engine::Record& rec, int field, const engine::Field& f, const CellValue& v)
{
    using engine::FieldType;
    const bool numeric = isNumeric(f.type);
    // Cells no field takes.
    switch (v.kind) {
    case CellValue::Empty:
        return std::nullopt;
    case CellValue::Error:
        if (v.text.empty())
            return std::string("的公式没有保存计算结果") + kSaveResults;
        return "的内容" + quoted(v.text) + (numeric ? "不是数值" : "是错误值");
    case CellValue::Number:
        if (!std::isfinite(v.number))
            return "的数值是无穷大或无效的数";
        if (v.logical && f.type != FieldType::Logical)
            return "的内容是逻辑值" + quoted(v.number != 0 ? "TRUE" : "FALSE");
        break;
    case CellValue::Text:
        // an empty text, as programs that do not calculate store every
        // result, cannot be told from a result really empty
        if (v.formula && v.text.empty())
            return std::string("的公式保存的结果是空文本，可能未经计算") + kSaveResults + "（结果确为空的请删去公式）";
        if (v.text.find('\0') != std::string::npos)
            return "的内容含有编码为 0 的空字符";
        if (v.formula && numeric)
            return "的公式结果是文本" + quoted(v.text) + "，不是数值";
        break;
    }
    const bool number = v.kind == CellValue::Number;
    const std::string text = number ? numberText(v.number) : v.text;
    const std::string trimmed = engine::trim(text);
    if (numeric) {
        std::optional<engine::Decimal> d;
        if (number) {
            d = decimalOf(text, v.number, f.decimals);
        } else {
            if (trimmed.empty())
                return std::nullopt;
            try {
                d = engine::Decimal::parse(trimmed);
            } catch (const std::exception&) {
                return "的内容" + quoted(v.text) + "不是数值";
            }
        }
        if (!d || d->toString(f.decimals).size() > static_cast<std::size_t>(f.width))
            return "的数值 " + (d ? d->toString() : text) + " 超出字段的宽度 " + std::to_string(f.width) + "（小数 " +
                   std::to_string(f.decimals) + " 位）";
        rec.setNum(field, *d);
        return std::nullopt;
    }
    switch (f.type) {
    case FieldType::Logical: {
        if (number && v.logical) {
            rec.setLogical(field, v.number != 0);
            return std::nullopt;
        }
        if (!number && trimmed.empty())
            return std::nullopt;
        const std::optional<bool> yes = number ? std::nullopt : engine::logicalOfText(trimmed);
        if (!yes)
            return "的内容" + quoted(text) + "不是逻辑值";
        rec.setLogical(field, *yes);
        return std::nullopt;
    }
    case FieldType::Date: {
        std::optional<std::string> day;
        if (number) {
            if (v.number >= 0 && v.number < biff::kLastSerialDay + 1)  // else no day a spreadsheet shows
                day = serialDate(v.number);
        } else {
            if (trimmed.empty())
                return std::nullopt;
            day = dayOfText(trimmed);
        }
        if (!day)
            return "的内容" + quoted(text) + "不是日期";
        rec.setDate(field, *day);
        return std::nullopt;
    }
    case FieldType::Memo:
        rec.setMemo(field, text);
        return std::nullopt;
    case FieldType::Char:
        rec.setText(field, text);  // cut to the width: a header workbook's titles stand in the school code
        return std::nullopt;
    default:
        return std::string("的内容不能装入此类字段");  // read-only kinds
    }
}

}  // namespace

namespace {

// The records of `from` that `cond` picks, in stored order.
std::vector<std::size_t> pickedRecords(engine::Table& from, const engine::Condition& cond)
{
    std::vector<std::size_t> picked;
    for (std::size_t i = 0; i < from.size(); ++i)
        if (!cond || cond(from.record(i)))
            picked.push_back(i);
    return picked;
}

// The field indexes of `fields` (every field when empty).
std::vector<int> copiedFields(engine::Table& from, const std::filesystem::path& to,
                              const std::vector<std::string>& fields)
{
    std::vector<int> cols;
    if (fields.empty()) {
        for (std::size_t i = 0; i < from.structure().size(); ++i)
            cols.push_back(static_cast<int>(i));
        return cols;
    }
    for (const std::string& n : fields) {
        const int i = from.fieldIndex(engine::asciiLower(engine::trim(n)));
        if (i < 0)
            throw XlsError("表 " + from.name() + " 没有字段 " + n + "，无法写入EXCEL文件 " + to.string());
        cols.push_back(i);
    }
    return cols;
}

// Writes `picked` into sheets of at most `rowsPerSheet` rows, each opening
// with the field-name row.
int writePlainSheets(engine::Table& from, const std::filesystem::path& to, const std::vector<int>& cols,
                     const std::vector<std::size_t>& picked, int rowsPerSheet, bool memoText, BlankNumbers blanks,
                     ColumnWidths widths)
{
    const engine::Structure& st = from.structure();
    const std::size_t perSheet = static_cast<std::size_t>(std::max(2, rowsPerSheet) - 1);
    const std::size_t sheets = std::max<std::size_t>(1, (picked.size() + perSheet - 1) / perSheet);
    Workbook wb;
    Style textStyle;
    textStyle.format = "@";
    const int text = wb.style(textStyle);
    for (std::size_t s = 0; s < sheets; ++s) {
        Sheet& sh = wb.addSheet(s == 0 ? from.name() : from.name() + "_" + std::to_string(s + 1));
        for (std::size_t c = 0; c < cols.size(); ++c) {
            const engine::Field& f = st[static_cast<std::size_t>(cols[c])];
            const int col = static_cast<int>(c) + 1;
            sh.setText(1, col, f.name);
            if (widths == ColumnWidths::OfField) {
                sh.setColumnWidth(col, f.width);
            } else {
                const int width =
                    std::max<int>(static_cast<int>(f.name.size()), f.type == engine::FieldType::Memo ? 10 : f.width);
                sh.setColumnWidth(col, std::min(width + 1, 60));
            }
        }
        int row = 2;
        const std::size_t end = std::min(picked.size(), (s + 1) * perSheet);
        for (std::size_t k = s * perSheet; k < end; ++k) {
            engine::Record r = from.record(picked[k]);
            for (std::size_t c = 0; c < cols.size(); ++c) {
                const int f = cols[c];
                const int col = static_cast<int>(c) + 1;
                const engine::FieldType t = st[static_cast<std::size_t>(f)].type;
                if (isNumeric(t)) {
                    if (blanks == BlankNumbers::Zero || !r.blank(f))
                        sh.setNumber(row, col, r.num(f).toDouble());
                } else if (t == engine::FieldType::Char)
                    sh.setText(row, col, engine::trimRight(r.text(f)), text);
                else if (t == engine::FieldType::Memo && memoText)
                    sh.setText(row, col, r.memo(f));
                else
                    sh.setText(row, col, r.display(f));
            }
            ++row;
        }
    }
    wb.save(to);
    return static_cast<int>(sheets);
}

}  // namespace

std::size_t copyToSheet(engine::Table& from, const std::filesystem::path& to, const engine::Condition& cond,
                        const std::vector<std::string>& fields, BlankNumbers blanks, ColumnWidths widths)
{
    const std::vector<int> cols = copiedFields(from, to, fields);
    const std::vector<std::size_t> picked = pickedRecords(from, cond);
    if (picked.size() + 1 > static_cast<std::size_t>(kPlainSheetRows))
        throw XlsError("表 " + from.name() + " 的 " + std::to_string(picked.size()) + " 条记录超过EXCEL工作表的 " +
                       std::to_string(kPlainSheetRows - 1) + " 行，无法写入EXCEL文件 " + to.string());
    writePlainSheets(from, to, cols, picked, kPlainSheetRows, false, blanks, widths);
    return picked.size();
}

SheetsWritten copyToSheets(engine::Table& from, const std::filesystem::path& to, const engine::Condition& cond,
                           const std::vector<std::string>& fields, int rowsPerSheet)
{
    const std::vector<int> cols = copiedFields(from, to, fields);
    const std::vector<std::size_t> picked = pickedRecords(from, cond);
    const std::size_t perSheet = static_cast<std::size_t>(std::max(2, rowsPerSheet) - 1);
    if (picked.size() > perSheet * static_cast<std::size_t>(kMaxSheets))
        throw XlsError("表 " + from.name() + " 的 " + std::to_string(picked.size()) + " 条记录超过一个EXCEL文件的 " +
                       std::to_string(kMaxSheets) + " 个工作表所能容纳的行数，无法写入EXCEL文件 " + to.string());
    const int sheets =
        writePlainSheets(from, to, cols, picked, rowsPerSheet, true, BlankNumbers::Zero, ColumnWidths::Fitted);
    return {picked.size(), sheets};
}

namespace {

std::size_t appendSheets(engine::Table& into, const std::filesystem::path& file, const std::vector<SheetValues>& sheets,
                         const RowFilter& take, Columns columns, std::string_view table)
{
    const std::string shownName = table.empty() ? into.name() : std::string(table);
    const engine::Structure& st = into.structure();
    std::vector<int> tested;  // the field each test of `take` reads, -1 for none
    for (const RowTest& t : take)
        tested.push_back(into.fieldIndex(t.field));

    // The rows go through a scratch table of the same structure, so that a
    // value that does not fit leaves the target as it was.
    std::error_code ec;
    std::filesystem::create_directories(engine::tempDir(), ec);
    const std::filesystem::path scratchPath = engine::tempDir() / ("xlsload_" + into.name());
    struct Cleanup {
        std::filesystem::path p;
        ~Cleanup()
        {
            std::error_code e;
            std::filesystem::remove(p.string() + ".dbf", e);
            std::filesystem::remove(p.string() + ".fpt", e);
        }
    } cleanup{scratchPath};
    engine::Table scratch = engine::copyStructure(into, scratchPath);
    std::size_t kept = 0;
    for (const SheetValues& sheet : sheets) {
        // Sheet column (from 1) -> field.
        std::vector<std::pair<int, int>> map;
        int firstRow = 1;
        if (columns == Columns::ByName) {
            firstRow = 2;
            for (int c = 1; c <= sheet.columnCount(); ++c) {
                const CellValue& v = sheet.at(1, c);
                if (v.kind != CellValue::Text)
                    continue;
                const int f = into.fieldIndex(engine::asciiLower(engine::trim(v.text)));
                if (f >= 0)
                    map.emplace_back(c, f);
            }
        } else {
            for (int c = 1; c <= sheet.columnCount() && c <= static_cast<int>(st.size()); ++c)
                map.emplace_back(c, c - 1);
        }

        const std::string where = "EXCEL文件 " + file.string() + " 的工作表 " + sheet.name + " 第 ";
        // Each field's cell that cannot go into it: its column and why.
        std::vector<std::optional<std::pair<int, std::string>>> refused(st.size());
        for (int r = firstRow; r <= sheet.rowCount(); ++r) {
            engine::Record rec = scratch.appendBlank();
            std::fill(refused.begin(), refused.end(), std::nullopt);
            int firstRefused = -1;  // the field of the first such cell in column order
            for (const auto& [c, f] : map) {
                try {
                    if (Refusal why = storeCell(rec, f, st[static_cast<std::size_t>(f)], sheet.at(r, c))) {
                        if (!refused[static_cast<std::size_t>(f)])
                            refused[static_cast<std::size_t>(f)].emplace(c, std::move(*why));
                        if (firstRefused < 0)
                            firstRefused = f;
                    }
                } catch (const std::exception& e) {
                    throw XlsError(where + std::to_string(r) + " 行第 " + std::to_string(c) + " 列的值不能装入表 " +
                                   shownName + " 的字段 " + st[static_cast<std::size_t>(f)].name + "：" + e.what());
                }
            }
            // A cell that cannot go into its field refuses the table in a
            // row taken, and in a field a test reads before the row is left
            // out: what the row is cannot be told without it.
            bool taken = true;
            int refuses = -1;
            for (std::size_t k = 0; k < take.size() && taken && refuses < 0; ++k) {
                const int f = tested[k];
                if (f >= 0 && refused[static_cast<std::size_t>(f)])
                    refuses = f;
                else
                    taken = take[k].passes(f >= 0 ? rec.trimmed(f) : std::string());
            }
            if (taken && refuses < 0)
                refuses = firstRefused;
            if (refuses >= 0) {
                const auto& [c, why] = *refused[static_cast<std::size_t>(refuses)];
                const engine::Field& f = st[static_cast<std::size_t>(refuses)];
                throw XlsError(where + std::to_string(r) + " 行第 " + std::to_string(c) + " 列" + why + "，不能装入表 " +
                               shownName + (isNumeric(f.type) ? " 的数值字段 " : " 的字段 ") + f.name + "，此表未装入");
            }
            if (!taken) {
                scratch.setDeleted(rec.index(), true);
                continue;
            }
            ++kept;
        }
    }
    engine::appendFrom(into, scratch);
    return kept;
}

}  // namespace

std::size_t appendFromSheet(engine::Table& into, const std::filesystem::path& file, const RowFilter& take,
                            Columns columns)
{
    try {
        std::vector<SheetValues> first;
        first.push_back(readFirstSheet(file));
        return appendSheets(into, file, first, take, columns, {});
    } catch (const std::bad_alloc&) {
        throw XlsError("内存不足，无法读入EXCEL文件 " + file.string());
    }
}

std::size_t appendFromSheets(engine::Table& into, const std::filesystem::path& file, const RowFilter& take,
                             std::string_view table)
{
    try {
        const std::vector<SheetValues> sheets = readWorkbook(file);
        if (sheets.empty())
            throw XlsError("EXCEL文件 " + file.string() + " 中没有工作表");
        return appendSheets(into, file, sheets, take, Columns::ByPosition, table);
    } catch (const std::bad_alloc&) {
        throw XlsError("内存不足，无法读入EXCEL文件 " + file.string());
    }
}

}  // namespace qv::xls
