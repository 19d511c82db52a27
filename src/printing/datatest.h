// Printing only the tables that hold data: the summary run over every summary
// table, the base run over the tables of the school to print. A table holds
// data when a row that its print would copy (every row of a summary table,
// the school's rows of a base table) has a value in one of its value columns:
// a number that is not 0, negatives included, or text that is not blank.
#pragma once

#include "report/jobs.h"
#include "report/report.h"

#include <optional>
#include <string>
#include <string_view>

namespace qv::printing {

// Whether the runs test the table; gjj11, gjj91, gjj921, gjj922 and gjj93
// are always printed, as is a table without value columns.
bool hasDataTest(std::string_view table);
// The test over data\<table>: the rows of `school` when given, else all.
bool holdsData(std::string_view table, const std::optional<std::string>& school);

// Removes from local\pgjj921 and local\pgjj922 the rows whose x1 is blank
// and whose figures (x2, of 922 x2 to x6) are all 0.
void pruneOwnershipRows(std::string_view table);

// The runs of prznetabn / prznetabnp and prjnetabn / prjnetabnp: the tables
// of the table list bhgjj1 ("gjz" tables but gjz11, or the "gjj" tables),
// all tested before the first print, then the ones holding data printed in
// the list's order. Returns the tables printed.
std::vector<std::string> printSummariesWithData(const report::Output& out, report::JobRun& run);
std::vector<std::string> printBaseTablesWithData(const report::Output& out, report::JobRun& run);

}  // namespace qv::printing
