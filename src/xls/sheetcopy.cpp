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
// cell's place ("... 第 3 行第 4 列" + why + "，不能装入表 ..."): a text, a
// date, a time or a formula's text in a numeric column, a number too wide
// for it; in any column an error value, a formula without its result or
// with an empty text for it, a number that is not finite.
using Refusal = std::optional<std::string>;

std::string notANumber(const std::string& text)
{
    return "的内容“" + text + "”不是数值";
}

// What to do about a formula whose result the file does not tell (short:
// the load report keeps a line of 254 bytes).
constexpr const char* kSaveResults = "，请用电子表格程序打开并保存此工作簿";

// Stores a cell, or tells why it cannot go into its field and leaves the
// field as it was.
Refusal storeCell(engine::Record& rec, int field, const engine::Field& f, const CellValue& v)
{
    using engine::FieldType;
    const bool numeric = isNumeric(f.type);
    switch (v.kind) {
    case CellValue::Empty:
        return std::nullopt;
    case CellValue::Error:
        if (v.text.empty())
            return std::string("的公式没有保存计算结果") + kSaveResults;
        return numeric ? notANumber(v.text) : "的内容“" + v.text + "”是错误值";
    case CellValue::Number:
        if (!std::isfinite(v.number))
            return "的数值是无穷大或无效的数";
        break;
    case CellValue::Text:
        // an empty text, as programs that do not calculate store every
        // result, cannot be told from a result really empty
        if (v.formula && v.text.empty())
            return std::string("的公式保存的结果是空文本，可能未经计算") + kSaveResults + "（结果确为空的请删去公式）";
        if (v.formula && numeric)
            return "的公式结果是文本“" + v.text + "”，不是数值";
        break;
    }
    if (numeric) {
        engine::Decimal d;
        if (v.kind == CellValue::Number) {
            d = engine::Decimal::parse(numberText(v.number));
        } else {
            const std::string t = engine::trim(v.text);
            if (t.empty())
                return std::nullopt;
            try {
                d = engine::Decimal::parse(t);
            } catch (const std::exception&) {
                return notANumber(v.text);
            }
        }
        const std::string shown = d.toString(f.decimals);
        if (shown.size() > static_cast<std::size_t>(f.width))
            return "的数值 " + d.toString() + " 超出字段的宽度 " + std::to_string(f.width) + "（小数 " +
                   std::to_string(f.decimals) + " 位）";
        rec.setNum(field, d);
        return std::nullopt;
    }
    const std::string text = v.kind == CellValue::Number ? numberText(v.number) : v.text;
    switch (f.type) {
    case FieldType::Logical: {
        const std::string t = engine::asciiUpper(engine::trim(text));
        const bool yes = v.kind == CellValue::Number ? v.number != 0
                                                     : (t == "T" || t == ".T." || t == "TRUE" || t == "Y" ||
                                                        t == "YES" || t == "1");
        rec.setLogical(field, yes);
        break;
    }
    case FieldType::Date: {
        if (v.kind == CellValue::Number) {
            if (v.number >= 0 && v.number < biff::kLastSerialDay + 1)  // else no day a spreadsheet shows
                rec.setDate(field, serialDate(v.number));
        } else {
            std::string digits;
            for (char c : text)
                if (c >= '0' && c <= '9')
                    digits.push_back(c);
            if (digits.size() == 8)
                rec.setDate(field, digits);
        }
        break;
    }
    case FieldType::Memo:
        rec.setMemo(field, text);
        break;
    case FieldType::Char:
        rec.setText(field, text);
        break;
    default:
        break;  // read-only kinds
    }
    return std::nullopt;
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
