// The checks of the student tables 221, 222, 24 and 261 to 264, the
// completeness check and the full check run, beside the engine they run on.
#pragma once

#include "model/forms.h"

#include "checks/check.h"

#include <string>
#include <string_view>
#include <vector>

namespace qv::checks {

// ---- what these checks add to the engine ----

// A television university: an adult institution (code beginning with 5)
// whose row carries school type 46.
bool televisionUniversity(const Row& row);

// A cell as the lines name it: "(<r>,<c>)".
std::string at(int r, int c);

// The cells of slot `slot` from column `from` to column `to`, added.
SlotSum rowOf(int slot, int from, int to);

namespace tables {

const CheckSpec& gjj221();
const CheckSpec& gjj222();
const CheckSpec& gjj24();
const CheckSpec& gjj261();
const CheckSpec& gjj262();
const CheckSpec& gjj263();
const CheckSpec& gjj264();

}  // namespace tables

// ---- the completeness check ----

// chkgjint: the presence of schools across 28 base tables, written into a
// fresh log.
void completeness();

// ---- the full check run ----

// One entry of the list of checkable tables: the table and its title.
struct CheckEntry {
    std::string table;  // "gjj24"
    std::string title;  // "在校学生中其他情况"
    // The entry as the lists show it: the code padded to eight, then the title.
    std::string entry() const;
};
// The 31 base tables with a check, in the order of the full check run.
const std::vector<CheckEntry>& checkList();
using model::entryTable;

// Runs one check program by name through the program registry (or the
// runner installed in its place); an unknown name throws progs::Missing.
void runCheck(const std::string& program, bool chkFlag, bool allSchools);
using CheckRunner = std::function<void(const std::string& program, bool chkFlag, bool allSchools)>;
// Installs the runner of runCheck() and returns the previous one; an empty
// runner restores the registry.
CheckRunner setCheckRunner(CheckRunner runner);

// Runs the check of every table of the list with (false, allSchools), the
// first one being `first` (chkgjj11 or chkgjj11_nj). A check that is not
// built yet, or one that meets a table it cannot read, leaves its line in
// the log (model::runStep) and the run goes on with the next check. True
// when every check of the list ran to its end.
bool fullCheckRun(bool allSchools, std::string_view first = "chkgjj11");

// The run of the check windows: a fresh log headed by 27 blanks and
// "[基表数据检测报告]", the full check run over every school, then the flag
// gjj93.x2 set, whatever the run found. Returns whether every check of the
// list ran to its end.
bool checkAllTables(std::string_view first = "chkgjj11");

// Sets x2 of the first stored record of gjj93; nothing when the table is
// missing or empty, a line of the log when it cannot be read or written.
void markFullCheck();

// Registers the checks above, chkgjint and "fullcheck" (arguments: flag,
// first program). Called by the checks' module registration.
void registerStudentChecks();

}  // namespace qv::checks
