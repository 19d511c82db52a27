// Loading base tables from plain spreadsheet files: the rows of
// <folder><table>.xls appended to data/<table>, column by column in field
// order, the field-name row and the rows of other schools or jurisdictions
// left out. Rows of a school the table already holds are added only after
// a question. No Qt inside; questions and notes go through the message seam.
#pragma once

#include "spreadsheet/common.h"
#include "xls/sheetcopy.h"

#include <optional>
#include <set>

namespace qv::spreadsheet {

// The 32 tables of the all-tables load in its order: gjj11, 211 .. 922, 93.
const std::vector<std::string>& loadTables();
// The 31 of the chosen-tables window: the same without gjj93.
std::vector<std::string> choosableLoadTables();

// Which rows of a file a load takes besides leaving out the field-name row
// (its school code reads "xxdm").
enum class LoadRows {
    LevelOfUse,    // school level the current school, province level the jurisdiction, national all
    Jurisdiction,  // school and province level the jurisdiction, national all
};
xls::RowFilter loadFilter(LoadRows rows, const Level& level);

// The file <table>.xls of a folder, found in any letter case; nullopt when
// there is none.
std::optional<fs::path> sheetFile(const fs::path& folder, std::string_view table);

// One table's rows read from its file, waiting to be appended.
struct PendingLoad {
    std::string table;
    fs::path file;
    fs::path scratch;                // temp/xls_<table>: the rows taken
    std::size_t rows = 0;
    std::set<std::string> present;   // schools of these rows the table already holds
};

// Reads the rows of `file` that `take` keeps into the scratch table.
// XlsError naming the file when it cannot be read or a cell of a row taken,
// or one the filter reads, is no value of its field.
PendingLoad readForLoad(std::string_view table, const fs::path& file, const xls::RowFilter& take);

// What to do with the rows of schools the tables already hold.
enum class Doubles { AddAll, NewSchoolsOnly, Cancel };

// Asks once when any of the tables already holds a school of its rows
// (Yes: add them all; No: only the schools not there yet; Cancel: load
// nothing); AddAll without a question when none does.
Doubles askAboutDoubles(const std::vector<PendingLoad>& pending);

// Appends the pending rows to data/<table> (with NewSchoolsOnly, those of
// the schools not there yet) and saves it; returns the rows added.
std::size_t appendPending(const PendingLoad& pending, Doubles doubles);

// The all-tables load (recxlsqb): every table of loadTables() from the
// folder, the level of use read now. The message log is emptied and gets
// the load report: each table that is missing, whose file is missing
// (gjj93.xls, which the plain copy never writes, is passed over in
// silence) or whose file cannot be read. False when the user cancelled at
// the question about schools already there: then nothing is loaded and the
// log is left as it was.
bool loadAllTables(const fs::path& folder);

// The chosen-tables load (xls1tabn) and the one-table load (xlstodbf):
// the tables in the order given, with "正在将EXCEL表装入数据库，请稍候。。。"
// and "装入完成！". A table without its file (or its table file) stops the
// walk there with a message; the tables before it are loaded.
struct ChosenLoad {
    bool cancelled = false;
    std::vector<std::string> loaded;
    std::string stoppedAt;  // the table without its file
};
ChosenLoad loadChosenTables(const std::vector<std::string>& tables, const fs::path& folder, LoadRows rows);

}  // namespace qv::spreadsheet
