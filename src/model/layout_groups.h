// Each group of layouts lives in its own file under tables/.
#pragma once

#include "model/layout.h"

#include <string>
#include <string_view>
#include <vector>

namespace qv::model::tables {

void addControlLayouts(std::vector<TableLayout>& out);    // flag1, xxflag1, xxflag2, xxdm1, year1, ...
void addCodeLayouts(std::vector<TableLayout>& out);       // gjj11, prov_cod, prov1, xxjbz, xxjbzcode, pick lists
void addCatalogueLayouts(std::vector<TableLayout>& out);  // bhgjj*, bhzydm*, yjzydm, gxzydm, dqdm, ...
void addStudentLayouts(std::vector<TableLayout>& out);    // 211 to 214, 221, 222, 231, 232, 24, 25, 27, 28
void addOtherBaseLayouts(std::vector<TableLayout>& out);  // 261 to 264, 31 to 38, 411, 412, 42, 91, 921, 922, 93, 41, 92
void addComparisonLayouts(std::vector<TableLayout>& out); // flag2, sndz
void addBasicLayouts(std::vector<TableLayout>& out);      // gxjbqk, crjbqk, mbjbqk, yjjbqk
// The summary tables gjz11 to gjz922 (and the retired gjz92); reads the base
// layouts already in `out`.
void addSummaryLayouts(std::vector<TableLayout>& out);
// glgjzNNN of every summary table, glgjjNNN of the base tables; made from the
// layouts already in `out`.
void addTranscriptionLayouts(std::vector<TableLayout>& out);
// The 27 base tables of the transcription and overlay runs, in their order.
const std::vector<std::string>& transcribedBaseNames();
// pgjjNNN, pgjzNNN, pgjz11 and gjjNNNfk, from the layouts already in `out`.
void addPrintLayouts(std::vector<TableLayout>& out);

// The layout named `name` among those made so far (they are made in order).
const TableLayout& made(const std::vector<TableLayout>& out, std::string_view name);

}  // namespace qv::model::tables
