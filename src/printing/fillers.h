// The six print-table fillers. Each empties a print table and refills it
// with exactly the rows to print: blank rows from a row catalogue, empty
// rows, the rows of the school to print, or every row of a table. Paths are
// given as the survey writes them ("\Quenvar\local\pgjj221", with or without
// ".dbf"); a missing print or source table is an engine::TableError naming
// it, and the print table is left as it was. A missing catalogue leaves the
// print table empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::printing {

// The blank rows of a fixed-row base table or a summary table from bhgjj:
// `bhname` and `bh` of every catalogue row of `table`.
void genpremp(std::string_view printTable, std::string_view table);
// The blank rows of a per-major table from bhzydm1 (`zydmname` into
// `zydmname2`, `zydm`), then 14 empty rows.
void genprepz(std::string_view printTable, std::string_view table);
// The blank rows of 921 or 922 (base or summary) from bhgjj3.
void genpremp1(std::string_view printTable, std::string_view table);
// 21 empty rows: the continuation sheet of a per-major form.
void genprep1(std::string_view printTable);
// Every row of `source` whose school code equals xxdm1.xxdm, in stored order.
void genprdax(std::string_view source, std::string_view printTable);
// Every row of `source`; with `cover`, first the cover sheet: the tables
// named like them but ending in "11" (data\gjz11 into local\pgjz11).
void genprdaz(std::string_view source, std::string_view printTable, bool cover);

// The school to print: xxdm1.xxdm, trimmed.
std::string schoolToPrint();

// The rows of a catalogue that belong to a table: trimmed `tabcode` equal to
// it and the row key not blank, in stored order ({key, name} pairs). Nothing
// when the catalogue is missing (`found` false then).
struct CatalogueRow {
    std::string key;
    std::string name;
};
std::vector<CatalogueRow> catalogueRows(std::string_view catalogue, std::string_view table,
                                        std::string_view keyField, std::string_view nameField,
                                        bool* found = nullptr);

// Registers the fillers under their names.
void registerFillers();

}  // namespace qv::printing
