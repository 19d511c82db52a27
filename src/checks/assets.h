// What the checks of the resource tables share: 411, 412, the retired 41
// and the buildings table 42. Rows 01 school-owned, 02 not school-owned
// (rows 03 and 04), 03 not school-owned in independent use.
#pragma once

#include "checks/check.h"

#include <string>
#include <vector>

namespace qv::checks::assets {

// A figure that is worth a look at or above `limit` on row `bh`.
struct Ceiling {
    std::string bh;
    int column;
    long long limit;
    std::string label;
    std::string unit;
};
// "==>[<label>]为[<value>]<unit>，请核实...", one rule per ceiling in order.
std::vector<RowRuleV> ceilings(const std::vector<Ceiling>& list);
// The ceilings of `list` on row `bh`, moved to other columns: {from, to} pairs.
std::vector<Ceiling> moved(const std::vector<Ceiling>& list, const std::string& bh,
                           std::initializer_list<std::pair<int, int>> columns);

// The ceilings of table 411 (rows 01 and 03, twelve columns) and of the
// fixed assets of table 412 (rows 01 and 03, columns 1 to 3).
const std::vector<Ceiling>& landCeilings();
const std::vector<Ceiling>& fixedAssetCeilings();

// "列<a>[<xa>]< 列<b>[<xb>]": a part above its whole within the row.
RowRule below(int a, int b);

// One line for a row with a cell of x1..x<n> below zero.
RowRule negativeCells(int n);

// The equipment share of a row whose code is '01' or lower: the equipment
// (column `equipment`) above half the fixed assets (column `total`), then
// outside 20 % to 50 % of them.
RowFn equipmentShare(int total, int equipment);

// Cells whose sum marks a school that fills the land table (411, 41).
SlotSum landFilled();

// Row 02 against rows 03 and 04, for each of `columns`.
ColumnRules notOwned(std::vector<int> columns);
// "列<c> ==>行<rows>->应为零": the cells of column c in `rows` add up to nonzero.
SlotRule emptyBelow(int c, const std::vector<int>& rows);

// The green and sports shares of the land, and the sports-ground floor.
std::vector<SchoolRule> landShares();

// Online courses (column `courses` of row 01) against the online students.
CrossRule onlineCourses(int courses, const std::string& table);

// A school of kind 1 or 5 with students but `what` zero ("学校产权占地面积为零"):
// the total rows of gjj212 and gjj213, in that order.
std::vector<SchoolRule> studentsWithout(SchoolPred when, const std::string& what);

// A private college that fills the ownership tables: kind 1 (not type 21)
// or 5 (not type 49), sponsor 999, as its last row says.
SchoolPred privateCollege();

// Kind 1 or 5 and a type other than 21 and 49.
SchoolPred campusSchool();

}  // namespace qv::checks::assets
