// The table engine's copy to and append from spreadsheet files: a plain
// spreadsheet file is one sheet whose first row holds the field names, then
// one row per record.
#pragma once

#include "engine/table.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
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

// Which rows of a file an append takes: tests read in order, each on one
// field's text (trimmed) in the new record; a row is taken when it passes
// them all and left out at the first it fails. No tests: every row.
struct RowTest {
    std::string field;
    std::function<bool(std::string_view)> passes;
};
using RowFilter = std::vector<RowTest>;

// Appends the rows of the first sheet of an .xls file (ours or another
// program's, Excel 5 or later) to `into`, each row as a new record, keeping
// those `take` takes. Returns the rows appended; the caller saves the
// table. Each cell goes into its field only as a value of the field's kind:
// numeric fields a number that fits them or a text of one, character
// fields a text or a number in its shortest form (cut to the field's
// width), memo fields the same uncut, logical fields a logical value or a
// text T, F, Y, N, .T., .F., TRUE or FALSE in either case, date fields a
// day (a spreadsheet day number, or a text YYYYMMDD or year, month and day
// apart by '-', '/' or '.'); an empty cell leaves any field blank, and so
// does a text of blanks a numeric, logical or date field. Any other cell
// (an error value, a formula whose result the file does not tell or whose
// text goes into a numeric field, a text holding a NUL, a number too wide
// for its field, ...) refuses the table when it stands in a row `take`
// takes or in a field a test of `take` reads before the row is left out:
// XlsError naming the file, sheet, row, column and field, and what to do
// about it; XlsError too when the file cannot be read. On error nothing is
// appended.
std::size_t appendFromSheet(engine::Table& into, const std::filesystem::path& file, const RowFilter& take = {},
                            Columns columns = Columns::ByPosition);

// The same over every sheet of the file, by position: a plain copy split
// over several sheets comes in whole (each sheet's field-name row is a row
// like the others, for `take` to drop). `table` names the table in the
// messages when `into` is a scratch copy of it.
std::size_t appendFromSheets(engine::Table& into, const std::filesystem::path& file, const RowFilter& take = {},
                             std::string_view table = {});

}  // namespace qv::xls
