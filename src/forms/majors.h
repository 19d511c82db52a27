// The per-major tables: the code lookup, the category subtotals, the re-sort
// of a school's rows and the mapped major codes of table 212. No Qt here.
#pragma once

#include "forms/particulars.h"
#include "forms/rows.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::forms {

// The standard name of a typed code (trimmed): a summary code of the table
// names itself; a code whose category is the table's names its major, places
// 4 on of the code; anything else, or a missing catalogue, gives "".
std::string standardName(const FormParticulars& p, std::string_view code);

// Every standard name the code lookup can give: the names of the table's
// summary codes and of every major in the catalogue (none of a catalogue
// that is missing).
std::vector<std::string> standardNames(const FormParticulars& p);

// The summary rows of a table in bhzydm2: (code, name) in stored order.
std::vector<std::pair<std::string, std::string>> summaryRows(const FormParticulars& p);

// The outcome of the category subtotals over one school's rows.
struct CategoryRun {
    std::vector<Row> rows;              // the school's new rows, in code order
    std::vector<std::string> unplaced;  // codes of rows kept as they were, in table order
    bool collected = false;             // the school had a detail row or a women row
    bool tableFound = true;             // false: no table file (or no school), nothing done
};

// In memory: detail rows (a detail category and a major part) and women rows
// (a women category, no major part) are summed into the summary rows; earlier
// summary rows are rebuilt; every other row that holds a figure is kept as it
// was and named in `unplaced`. All-zero rows are dropped, except that the
// first summary row (the key row) stays whenever any other row stays.
CategoryRun categorySubtotals(const std::vector<Row>& rows, const FormParticulars& p,
                              const std::vector<std::pair<std::string, std::string>>& summary);

// Runs the category subtotals on the stored table in one atomic rewrite. A
// missing or short bhzydm2 throws (nothing changed); a missing table file
// changes nothing; a school without detail and women rows keeps its rows.
CategoryRun generateCategories(const FormParticulars& p, std::string_view school);

// The command that runs the category subtotals of a per-major grid.
enum class CategoryCommand { Generate, Merge };

// What the grid tells after a run: the no-data text of the command, the rows
// that were kept unplaced, or "".
std::string categoryNotice(const FormParticulars& p, const CategoryRun& run, CategoryCommand command);

// Moves the school's rows to the end of the table in ascending code order;
// a figure that is no number keeps its stored bytes.
void resortSchool(const FormParticulars& p, std::string_view school);
void resortSchool(const FormParticulars& p, engine::Table& table, std::string_view school);

// Rewrites the mapped code and name of every row of the table from gxzydm.
// Returns false, changing nothing, when gxzydm is missing.
bool mapMajorCodes(const FormParticulars& p);
// The same on a table in memory (the caller saves).
bool mapMajorCodes(const FormParticulars& p, engine::Table& table);

// What the save of a per-major grid does to the stored table after its rows
// are stored: the mapped codes where the table maps them, then the school's
// rows re-sorted (in memory; the caller saves). False when the mapping's
// catalogue is missing (the rows are re-sorted all the same).
bool afterSave(const FormParticulars& p, engine::Table& table, std::string_view school);

}  // namespace qv::forms
