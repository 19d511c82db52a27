// Data management: emptying whole tables, deleting chosen rows, and the
// table files the view windows list. No Qt inside.
#pragma once

#include "exchange/exchange.h"

namespace qv::exchange {

// ---- clearing ----

enum class Clearing {
    BaseTables,      // delalli: every base table of the table list but gjj11
    BaseAndCodes,    // delall: every base table, gjj11 included
    Derived,         // delzallx: print, transcription, summary and basic-situation tables, the pick list
};

// The table files a clearing empties, in order (files that are not there
// included; emptying passes over them).
std::vector<fs::path> clearedTables(Clearing what);
std::vector<fs::path> chosenBaseTables(const std::vector<std::string>& tables);  // deltabn, in list order

// Empties each table (all rows removed at once, one atomic rewrite each).
// Returns the tables emptied.
std::size_t emptyTables(const std::vector<fs::path>& tables);

// ---- deleting ----

enum class Deletion {
    OneSchoolKeepCode,  // del1alld: the school's rows of every base table but gjj11
    OneSchool,          // del1all: the school's rows of gjj11 and every base table
    ChosenTables,       // del1tabn: the school's rows of the chosen tables
    OtherProvinces,     // delbswda: rows outside the jurisdiction, gjj11 and every base table
    OtherProvinceCodes, // delbswcd: the same in gjj11 alone
    OtherSchools,       // delbxwcd: rows of other schools than flag1.xxdm in gjj11 and gjj91
    BlankCodes,         // del1kall: rows with a blank school code, gjj11 and every base table
    OneCode,            // del1dm: the typed code's rows of gjj11
};

// Deletes the rows (marked and packed: one atomic rewrite per table) and
// returns how many went. `code` is the school of the one-school and one-code
// deletions, `tables` the chosen tables. A school, jurisdiction or own school
// that is not set deletes nothing; so does the jurisdiction '00'.
std::size_t deleteRows(Deletion what, std::string_view code = {}, const std::vector<std::string>& tables = {});

// The school to delete: xxdm1.delxxdm without its blanks.
std::string schoolToDelete();

// ---- views ----

// The names of the table files of a folder (not of its sub-folders) that
// begin with `prefix` (any letter case; empty: every table file), sorted.
std::vector<std::string> tableFiles(const fs::path& folder, std::string_view prefix);

}  // namespace qv::exchange
