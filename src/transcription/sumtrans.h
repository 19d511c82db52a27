// Transcription of the summary tables by education-administration unit: a
// member gglgjzNNN recounts its summary table's classification once for the
// whole country and once for every unit of prov_cod, and writes under each
// row the national line and the units' lines into local/glgjzNNN. One engine
// serves every member; a member is a declaration: its program, the
// classification it repeats (a summary builder's descriptor), how its
// national lines are named, and the tables it counts or tests beside the
// classification's own. No Qt inside.
#pragma once

#include "summary/frame.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qv::transcription {

// The provname of a national line: the row name (its first 50 bytes), or
// its first 30 bytes followed by "合计 ".
enum class NationalName { Row, RowAndTotal };

// What tells a line's unit. Stamp: provcode and provname (the unit's code
// and name; the row name on the national line). Label: bhname alone (the row
// name on the national line, the unit's name on the others), every line
// stamped with the national unit. None: every line labelled with its row
// name alone and stamped with the national unit, the lines in the order of
// their row names and a row's lines in the order of prov_cod.
enum class UnitMark { Stamp, Label, None };

struct SummaryMember {
    std::string program;  // "gglgjz221", "gglgjz12qg"
    // The classification of every pass: R, K, the sources (any number,
    // read once for all passes), the kind, the institution list (made from
    // the whole of its tables and narrowed to each unit). A registered
    // builder's (builderClassification), or a descriptor of the member's own
    // where it departs from its builder. Its table gjzNNN names the output
    // glgjzNNN, the log header and the row names (bhgjj).
    std::function<const summary::Builder&()> classification;
    NationalName name = NationalName::Row;
    // The summary table whose rows the member transcribes, where it is not
    // the classification's ("gjz332" over the classification of gjz331).
    std::string table = {};
    // A source counted from another file than its own: source table ->
    // file below the install root ("temp/gjj212_del"). Both files are tested.
    std::map<std::string, std::string, std::less<>> countedFrom = {};
    // Tables tested beside the classification's sources.
    std::vector<std::string> tested = {};
    UnitMark mark = UnitMark::Stamp;
    // The row catalogue where it is not bhgjj (bhgjj2): the records of the
    // table name the rows in stored order.
    std::string catalogue = {};
};

// The summary table of a member: its own, else its classification's.
std::string tableOf(const SummaryMember& m);

// The classification of a registered summary builder ("gengjz221").
std::function<const summary::Builder&()> builderClassification(std::string program);
// The member "ggl<table>" repeating the builder "gen<table>"; national: both
// with "qg" after the table ("gglgjz314qg" repeating "gengjz314qg").
SummaryMember builderMember(std::string_view table, bool national, NationalName name);

// The line of an input that is missing: "<path>.dbf 不存在  无法生成过录表<output>"
// (a folder in its place named as such, see model::missingFile).
std::string missingInputLine(const std::filesystem::path& path, std::string_view output);
// The refusal below the national level.
inline constexpr std::string_view kNationalOnly = "省级、学校级用户无需使用该功能";

// One run of a member with `fresh` (prov_flag): true empties the log and
// writes "glgjzNNN->数 据 汇 总 报 告" after 45 blanks; false appends. Every
// input (catalogue, sources, flag1, prov_cod, output) is tested before
// anything is written: a missing one gives its line and leaves the output.
// Below the national level the refusal line, the output as it was and no
// source read.
// Otherwise the output is replaced whole by R lines per record of prov_cod.
void transcribeSummary(const SummaryMember& m, bool fresh);

// The units of prov_cod in stored order (deleted records included): code1
// as stored and name2 trimmed.
struct Unit {
    std::string code, name;
};
std::vector<Unit> units();

// A line of a transcription table, as the engine writes it.
struct SummaryLine {
    std::string provcode, provname, bhname, bh;
    std::vector<engine::Decimal> cells;
};
// The widths in bytes that labels and names are cut to: the output's.
struct LabelWidths {
    int bhname = 60;
    int provname = 60;
};
// The lines of a member over the inputs, in the output's order, the row
// names given; `lines` receives the classification's warning lines, pass by pass.
std::vector<SummaryLine> summaryLines(const SummaryMember& m, const summary::Inputs& in, const std::vector<Unit>& units,
                                      const std::vector<summary::RowName>& rows, const LabelWidths& widths,
                                      std::vector<std::string>& lines);

// Registration: a member as a program under its name (argument prov_flag,
// true when missing), and the members declared so far.
void registerSummaryMember(SummaryMember m);
// A member that no run or window starts: a program under its name, in no
// list of members.
void registerLoneMember(SummaryMember m);
const std::vector<SummaryMember>& summaryMembers();
const SummaryMember& summaryMember(std::string_view program);  // throws progs::Missing

// The members of the summary tables 12 to 224 (and the national members of 12, 211, 212).
void registerSummaryPrograms();
// The members of the summary tables 311 to 331 (and the national members of 314, 324).
void registerSummaryPrograms311to331();
// The members of the summary tables 411 to 922.
void registerSummaryPrograms411to922();
// The members that no run or window starts: the older ones of 312 and 921,
// those of 332 and 333 beside 331, and that of the retired 92.
void registerLoneSummaryPrograms();

}  // namespace qv::transcription
