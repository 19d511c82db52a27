// Reading every cell of .xls workbooks (BIFF5 and BIFF8, ours or another
// program's) with our own parser. The container and every record are checked
// before a value is taken from them; rows and columns stay inside the
// format's limits, and what a read holds is bounded by the bytes of the file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv::xls {

struct CellValue {
    // Error: an error value, or a formula whose result the file does not hold.
    enum Kind { Empty, Number, Text, Error } kind = Empty;
    double number = 0;  // logical cells 1 or 0; infinite or NaN where the file says so
    // UTF-8. Numbers shown as dates or times are given as "2024-05-01",
    // "18:00:00" or "2024-05-01 18:00:00"; formulas by their last result;
    // an error value as spreadsheets show it ("#DIV/0!"; a code of no
    // known value "#N/A"), a formula without its result as "".
    std::string text;
    // A formula's last result. Programs that do not calculate store an
    // empty text as the result of every formula: such a Text "" cannot be
    // told from a result that is really empty.
    bool formula = false;
    // A Number that is a logical value (a boolean cell or formula result).
    bool logical = false;
};

struct SheetValues {
    std::string name;
    int columns = 0;                           // up to the last column holding a cell
    std::vector<std::vector<CellValue>> rows;  // up to the last row holding a cell; each
                                               // up to its last cell with a value

    int rowCount() const { return static_cast<int>(rows.size()); }
    int columnCount() const { return columns; }
    // Rows and columns from 1; an empty value outside the sheet.
    const CellValue& at(int row, int col) const;
};

// Throws XlsError naming the file when it is missing, damaged, protected by
// a password or not a workbook, and when its records do not add up: a sheet
// or cell beyond 65,536 rows or 256 columns, a record cut short or pointing
// at what is not there, more than the file's bytes can hold.
std::vector<SheetValues> readWorkbook(const std::filesystem::path& file);
// The same from bytes already read (`name` names them in errors).
std::vector<SheetValues> readWorkbookBytes(std::string_view bytes, const std::string& name);
SheetValues readFirstSheet(const std::filesystem::path& file);

}  // namespace qv::xls
