// Base-table transcription and overlay: the engine gglgjjal lists one base
// table by group (row number, school type or sponsor) into its table
// local/glgjjNNN. A transcription writes a total line per group and row with
// one line per school under it; an overlay writes the total lines alone.
// One engine serves every table: they differ by the engine's parameters,
// their row catalogue and the output table's own field list. No Qt inside.
#pragma once

#include "model/forms.h"

#include "model/progs.h"

#include <string>
#include <string_view>
#include <vector>

namespace qv::transcription {

// The parameters of one run, in the survey's form.
struct BaseRun {
    bool freshLog = true;       // empty the log and write the engine's header
    std::string base;           // "\Quenvar\data\gjj231.dbf"
    std::string output;         // "\Quenvar\local\glgjj231.dbf"
    bool transcription = true;  // false: overlay (total lines only)
    bool perMajor = false;      // summary rows only, catalogue bhzydm2, row code zydm
};

// One run of the engine. Findings go to the message log; the output table is
// replaced only when every table the run reads is there and the level of use
// and the grouping allow it.
void transcribeBase(const BaseRun& run);

// The 27 base tables of the full runs and of the single-table windows, in
// their order.
struct BaseTable {
    std::string name;   // "gjj231"
    std::string title;  // the form's title as the table lists show it
    bool perMajor = false;
};
const std::vector<BaseTable>& baseTables();

// "gjj24   在校学生中其他情况": the name left-aligned in eight places, then the title.
std::string listEntry(const BaseTable& t);
using model::entryTable;

// The run of one table as the full runs and the windows make it.
BaseRun runOf(const BaseTable& t, bool transcription, bool freshLog);

// Registers gglgjjal (prov_flag, jb_name, zb_name, gly, glzy).
void registerBasePrograms();

// Texts of the log.
inline constexpr int kHeaderBlanks = 45;
inline constexpr std::string_view kSchoolLevel = "学校级用户无需使用该功能";

}  // namespace qv::transcription
