// The table engine's copy to and append from spreadsheet files: a plain
// spreadsheet file is one sheet whose first row holds the field names, then
// one row per record.
#pragma once

#include "engine/table.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qv::xls {

// Rows of a plain spreadsheet file, the field-name row included: the limit
// of an Excel 5 worksheet, which the callers split their listings under.
constexpr int kPlainSheetRows = 16384;

// Writes the records of `from` matching `cond` (every record, deleted ones
// included, when empty) with the given fields (all when empty), in stored
// order, to a new workbook at `to`: row 1 the field names in lower case;
// character fields as text (trailing blanks removed, leading zeros kept),
// numeric fields as numbers (a number never written as 0, or as an empty cell
// with BlankNumbers::Empty), dates, logical and memo fields as the platform
// shows them. Returns the records written. Throws XlsError naming the file
// when more rows than kPlainSheetRows would result or the file cannot be
// written (an old file is replaced whole or not at all).
enum class BlankNumbers { Zero, Empty };
// Fitted: each column as wide as its field or its name, whichever is the
// wider, and one more, at most 60 (memo fields as 10). OfField: each column
// as many characters wide as its field is stored (decimals included).
enum class ColumnWidths { Fitted, OfField };
std::size_t copyToSheet(engine::Table& from, const std::filesystem::path& to, const engine::Condition& cond = {},
                        const std::vector<std::string>& fields = {}, BlankNumbers blanks = BlankNumbers::Zero,
                        ColumnWidths widths = ColumnWidths::Fitted);

// The sheets one workbook of plain copies is split over at the most.
constexpr int kMaxSheets = 256;

// The same without the limit of one sheet: the records are split over as
// many sheets as they need, each opening with the field-name row and
// holding at most `rowsPerSheet` rows; the first sheet is named after the
// table, the next ones "<table>_2", "<table>_3" ... Memo fields go as their
// text, so that appending the file brings them back. Throws XlsError naming
// the file when more than kMaxSheets sheets would be needed.
struct SheetsWritten {
    std::size_t records = 0;
    int sheets = 1;
};
SheetsWritten copyToSheets(engine::Table& from, const std::filesystem::path& to, const engine::Condition& cond = {},
                           const std::vector<std::string>& fields = {}, int rowsPerSheet = kPlainSheetRows);

enum class Columns {
    ByPosition,  // column 1 into the first field, 2 into the second ...; row 1 is data too
    ByName,      // row 1 names the fields; columns with other names are passed over
};

// Appends the rows of the first sheet of an .xls file (ours or another
// program's, Excel 5 or later) to `into`, each row as a new record, keeping
// those for which `cond` holds on the new record. Texts go into numeric
// fields by their value, numbers into character fields in their shortest
// form. Returns the rows appended; the caller saves the table. XlsError
// naming the file when it cannot be read, when a value does not fit its
// field and when a row `cond` takes holds a cell that is no number (a text,
// a date, a time, a formula's text) in a numeric field, or in any field an
// error value or a number that is not finite; and when any row holds a
// formula whose result the file does not tell (none, or an empty text as
// programs that do not calculate store it) (sheet, row and column named,
// and what to do about it); on error nothing is appended.
std::size_t appendFromSheet(engine::Table& into, const std::filesystem::path& file, const engine::Condition& cond = {},
                            Columns columns = Columns::ByPosition);

// The same over every sheet of the file, by position: a plain copy split
// over several sheets comes in whole (each sheet's field-name row is a row
// like the others, for `cond` to drop). `table` names the table in the
// messages when `into` is a scratch copy of it.
std::size_t appendFromSheets(engine::Table& into, const std::filesystem::path& file, const engine::Condition& cond = {},
                             std::string_view table = {});

}  // namespace qv::xls
