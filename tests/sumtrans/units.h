// Units of prov_cod, the lines of a transcription table by unit, and the key
// test of the summary transcription: over the national data set with two
// units and schools in no unit, every member's national lines are its
// builder's rows and a unit's lines the builder over the unit's schools.
#pragma once

#include "summary/fixture.h"
#include "transcription/sumtrans.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qv::transcription::test {

using summary::test::Matrix;
using summary::test::Root;
using Lines = std::vector<std::string>;

// prov_cod replaced by these units: (code1, name2).
void setUnits(const std::vector<std::pair<std::string, std::string>>& units);

// The lines of a table whose provcode is `code`: their cells, one text field.
Matrix linesOf(Root& root, const std::string& table, const std::string& code);
Lines fieldOf(Root& root, const std::string& table, const std::string& field, const std::string& code);

// The members of the summary tables whose code begins "gjz" and one of `digits`.
std::vector<const SummaryMember*> membersOf(std::string_view digits);

// The synthetic national data set, prov_cod the national unit and the two
// provinces with the most schools (some schools lie in neither), and
// school 11413 (type 11, sponsor 360, row 01 of gjj231) in the first of
// them. Returns the two provinces, the busiest first.
std::vector<std::string> nationalDataSet(Root& root);

// The key test of `members` over that data set: each member run after its
// builder logs its header alone, its national lines are the builder's rows
// (cells, bh, bhname), it writes R lines per unit, and the schools outside
// the units count in its national lines only; then for each province,
// the builder over that province's rows gives the province's lines.
// Returns the lines of each member (program) in each province.
using UnitLines = std::map<std::string, std::map<std::string, Matrix>>;
UnitLines expectNationalLinesAreBuildersRows(Root& root, const std::vector<const SummaryMember*>& members,
                                             const std::vector<std::string>& provinces);

}  // namespace qv::transcription::test
