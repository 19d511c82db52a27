// The builders' descriptors, beside the frame that runs them. Each file
// makes its tables' Builders once; module.cpp registers them.
#pragma once

#include "summary/frame.h"

#include <string>
#include <string_view>
#include <vector>

namespace qv::summary {

// A member of a builder family: its table, its kind digit (0: every
// institution), and whether it is the table's national variant.
struct Member {
    std::string table;
    char kind = 0;
    bool national = false;
    std::string program() const { return "gen" + table + (national ? "qg" : ""); }
};

// The descriptors of a family of builders, made together on first use.
class Family {
public:
    Family(std::vector<Member> members, std::function<Builder(const Member&)> make);
    const std::vector<Member>& members() const { return members_; }
    const Builder& operator()(std::string_view program) const;  // throws std::logic_error

private:
    std::vector<Member> members_;
    std::function<Builder(const Member&)> make_;
    mutable std::vector<Builder> made_;
};

// gjz131 to gjz135: students of every level of study.
const Family& studentTotals();
// gengjz922o: gjz131 again, without the professional degrees of 211 and
// with row 01 of 25; in no run.
const Builder& secondStudentTotals();
// gjz221 to gjz223: graduate students by discipline.
const Family& graduatesByDiscipline();
// gjz211 to gjz213 and the national variants of 211 and 212: graduate
// students by sponsor and plan.
const Family& graduatesBySponsor();
// gjz12 and its national variant: institution counts.
const Family& institutionCounts();
// gjz224: professional-degree graduate students by category.
const Family& graduatesByCategory();
// gjz311 to gjz313: regular students of gjj212 by form and discipline.
const Family& regularByDiscipline();
// gjz315: regular junior-college students by discipline.
const Family& juniorByDiscipline();
// gjz321 to gjz323: adult students of gjj213 by form and discipline.
const Family& adultByDiscipline();
// gjz331: network students of gjj214 by discipline.
const Family& networkByDiscipline();
// gjz331's rows over the groups 2 and 3 of gjj214 (majors 422, 423 and 432,
// women 421 and 431) in place of 5 and 6: what the transcription of 332 counts.
const Builder& networkOfGroups2And3();
// gjz314, gjz324 and their national variants: institutions and students by
// school type, nature category and sponsor.
const Family& collegeInstitutions();

// ---- the college per-major tables ----

// The side of a row: a major row of an undergraduate or a junior-college
// category; summary rows and other categories have none.
enum class Side { None, Undergraduate, Junior };
struct SideOf {
    CodeSet undergraduate, junior;
    std::vector<std::string> categories;  // of both sides
    Side operator()(const Rec& r) const;
};
SideOf sides(std::vector<std::string> undergraduate, std::vector<std::string> junior);
// The sides of gjj212 (212 to 214, 222 to 224) and of gjj213 (its twelve
// major categories: groups 2, 5, 8 undergraduate, 3, 6, 9 junior college).
const SideOf& regularSides();
const SideOf& adultSides();
// A test per side: records that have a side and for which `when` holds (no
// `when`: every such record) go into row(record), with the side's cells.
void takeBySide(Builder& b, int source, const SideOf& side, const Pred& when, const RowOf& row,
                const Cells& undergraduate, const Cells& junior);
// The line of a school whose sponsor is in no group: "<table>->学校(<xxdm>)的学校举办者码==>超界".
std::string sponsorLine(const Rec& r);

// The tables 4x to 9x.
// The row-for-row summaries: row i of gjz411 ... gjz91 sums the base rows numbered i.
const Family& rowForRow();
// gjz611 to gjz614: staff and full-time teachers by kind, type, nature and sponsor.
const Family& staffSummaries();
// gjz62: the other persons beside the staff, by kind.
const Family& otherStaff();
// gjz67, gjz68, gjz711, gjz712: chosen base rows over the filling kinds, then per kind.
const Family& kindBlocks();
// gjz511 and gjz512: the in-service students working for a degree.
const Family& inServiceDegrees();
// gjz921, gjz922 and gjz92: ownership of the private colleges.
const Family& ownership();
// gengjz921a: gjz921 again, its rows named from bhgjj by number; in no run.
const Builder& landByNumber();
// The kinds that fill the staff, teacher and asset tables, in their order:
// '1' 0, '5' 1, '6' 2; -1 for any other.
int fillingKind(char kind);

// The institution list of gjz12 and gjz211 to gjz213: graduate rows 01 to 03
// of gjj231 (carrying x16), row 01 of gjj261, gjj31 and gjj42.
ListSpec graduateInstitutions();

// The base of a member's descriptor: its table, program, kind and variant.
Builder memberBase(const Member& m, int rows, int cols);

// gengjz11: the cover sheet, a program of its own on the frame's pieces.
void coverSheet(bool fresh);

// The summary tables that have a national variant of their builder.
extern const std::vector<std::string> kNationalVariants;

// The builders of the all-tables run (national: the national run), in the
// order of the list of summary tables.
std::vector<std::string> runOrder(bool national);

// The all-tables run: with `fresh` a new log headed by 45 blanks and
// "[数据汇总报告]"; every builder of runOrder() with false, the tables read
// once for the run; a builder not provided yet, or one that meets a table it
// cannot fill or read, leaves its line (model::runStep) and the run goes on.
void runAll(bool national, bool fresh);

}  // namespace qv::summary
