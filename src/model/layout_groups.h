// Each group of layouts lives in its own file under tables/.
#pragma once

#include "model/layout.h"

#include <vector>

namespace qv::model::tables {

void addControlLayouts(std::vector<TableLayout>& out);    // flag1, xxflag1, xxflag2, xxdm1, year1, ...
void addCodeLayouts(std::vector<TableLayout>& out);       // gjj11, prov_cod, prov1, xxjbz, xxjbzcode, pick lists
void addCatalogueLayouts(std::vector<TableLayout>& out);  // bhgjj*, bhzydm*, yjzydm, gxzydm, dqdm, ...
void addStudentLayouts(std::vector<TableLayout>& out);    // 211 to 214, 221, 222, 231, 232, 24, 25, 27, 28
void addOtherBaseLayouts(std::vector<TableLayout>& out);  // 261 to 264, 31 to 38, 411, 412, 42, 91, 921, 922, 93, 41, 92
void addComparisonLayouts(std::vector<TableLayout>& out); // flag2, sndz

}  // namespace qv::model::tables
