// The header-template fill: tables of a family written into their header
// templates help/bt<table>.xls (made from their descriptions when missing)
// and saved as d<table>.xls or dgl<table>.xls in the chosen folder. One
// engine for the four families; what differs is the family's settings
// below. No Qt inside; questions and notes go through the message seam,
// printing through the hook the window hands in.
#pragma once

#include "spreadsheet/common.h"

#include <optional>

namespace qv::xls {
class TemplateWorkbook;
}

namespace qv::spreadsheet {

// The settings of a family.
struct FillFamily {
    Family family;
    std::string_view output;        // prefix of the output files: "d" or "dgl"
    std::string_view firstAll;      // the file the all-tables question looks for
    std::string_view kind;          // 基表, 基表过录表, 综表, 综表过录表 (the questions' texts)
    std::string_view emptyChoice;   // "请选择基表！", "请选择表！"
    std::string_view chooserLabel;  // label of the one-table window's list
    std::size_t itemWidth;          // characters of an item naming its table: 6 or 7
};
const FillFamily& fillFamily(Family f);

enum class FillScope { All, AllPrinted, One };

// One of the twelve windows.
struct FillSpec {
    std::string_view window;   // "exceljbt"
    Family family;
    FillScope scope;
    std::string_view caption;  // "数据传送到EXCEL"
    std::string_view label;    // the label naming the output files
};
const std::vector<FillSpec>& fillSpecs();
const FillSpec* findFillSpec(std::string_view window);

// The refusal of a level of use by a family: base tables at school level
// only ("省级没有此功能！", "国家级没有此功能！"), their transcriptions at
// national and province level ("学校级没有此功能！", else "级别错误！"); the
// summary families refuse none. nullopt when the level may go on.
std::optional<std::string> levelRefusal(Family family, const Level& level);

// The items of a one-table window's list.
std::vector<std::string> chooserItems(Family family);

// One table of a fill.
struct FillTable {
    std::string table;        // the template's table: "gjj231" (also for its transcription)
    fs::path source;          // data/gjj231, local/glgjj231
    int firstField = 0;       // 0: the template's cell map
    std::vector<std::string> leaveOut;  // fields not written
    bool ownSchool = false;   // only the current school's rows
    std::string output;       // "dgjj231.xls", "dglgjj231.xls"
};

// The tables of a run in the family's order: base tables gjj11, the
// fixed-row tables, the per-major tables, gjj91; their transcriptions the
// fixed-row, then the per-major tables; summary tables gjz11, then the
// others; their transcriptions in the list's order. `chosen`: the table of
// a one-table window.
std::vector<FillTable> fillTables(const FillSpec& spec, const std::string& chosen = {});

// The output files OK to the overwrite question sends to the trash: of
// every table of the family's list (base families: every "gjj" table but
// gjj93; summary transcriptions: every "gjz" table but gjz11), or the
// chosen table's.
std::vector<std::string> outputsToReplace(const FillSpec& spec, const std::string& chosen = {});

struct FillJob {
    const FillSpec* spec = nullptr;
    fs::path folder;
    std::string chosen;   // one-table windows
    std::string school;   // base tables: the current school (flag1.xxdm)
    Trash trash;
    // Prints a filled workbook before it is saved (printing windows).
    std::function<void(xls::TemplateWorkbook&)> print;
};

struct FillResult {
    bool cancelled = false;
    std::vector<std::string> written;  // output files
    std::vector<std::string> skipped;  // tables without template, without table file or unreadable
};

// Steps after the window's checks: the overwrite question (OK/Cancel,
// asked when the family's first output file, or the chosen table's, is in
// the folder; OK sends the earlier outputs to the trash), then each table:
// a missing template or table file, or a table file that cannot be read
// (transferTable), is named in a note that waits for a key and the table is
// skipped; else the template is filled from the table's start row
// (local/excelh) or by its cell map, printed when asked, and saved. Closes
// with "完成！" unless cancelled.
FillResult runFill(const FillJob& job);

}  // namespace qv::spreadsheet
