// The summary tables that repeat a fixed-row base table: row i is the sum
// of the base rows numbered i, over every school or the schools of one kind.
#include "summary/builders.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace qv::summary {

namespace {

// The buildings: cell 6 is the floor area used alone (x7), not x6.
const std::vector<int> kBuildingCells = {1, 2, 3, 4, 5, 7};

struct Spec {
    const char* table;
    const char* base;
    char kind;  // 0: every school
    int rows;   // R, also the row numbers taken
    int cols;   // K
    const std::vector<int>* cells = nullptr;  // base cell of output cell k; none: xk
};

// In the order of the all-tables run.
const Spec kSpecs[] = {
    {"gjz411", "gjj221", 0, 20, 16},   {"gjz4121", "gjj222", 0, 33, 8},   {"gjz4122", "gjj222", '1', 33, 8},
    {"gjz4123", "gjj222", '5', 33, 8}, {"gjz4211", "gjj231", 0, 9, 16},   {"gjz4212", "gjj231", '1', 9, 16},
    {"gjz4213", "gjj231", '5', 9, 16}, {"gjz422", "gjj232", 0, 9, 7},     {"gjz43", "gjj24", 0, 10, 7},
    {"gjz521", "gjj261", 0, 13, 9},    {"gjz522", "gjj262", 0, 6, 16},    {"gjz523", "gjj263", 0, 33, 3},
    {"gjz524", "gjj264", 0, 3, 6},     {"gjz531", "gjj27", 0, 12, 4},     {"gjz532", "gjj27", '1', 12, 4},
    {"gjz533", "gjj27", '5', 12, 4},   {"gjz534", "gjj27", '6', 12, 4},   {"gjz54", "gjj28", 0, 18, 10},
    {"gjz631", "gjj32", 0, 7, 14},     {"gjz632", "gjj32", '1', 7, 14},   {"gjz633", "gjj32", '5', 7, 14},
    {"gjz634", "gjj32", '6', 7, 14},   {"gjz641", "gjj33", 0, 16, 13},    {"gjz642", "gjj33", '1', 16, 13},
    {"gjz643", "gjj33", '5', 16, 13},  {"gjz644", "gjj33", '6', 16, 13},  {"gjz651", "gjj34", 0, 19, 10},
    {"gjz652", "gjj34", '1', 19, 10},  {"gjz653", "gjj34", '5', 19, 10},  {"gjz654", "gjj34", '6', 19, 10},
    {"gjz661", "gjj35", 0, 18, 6},     {"gjz662", "gjj35", '1', 18, 6},   {"gjz663", "gjj35", '5', 18, 6},
    {"gjz664", "gjj35", '6', 18, 6},   {"gjz691", "gjj37", 0, 11, 10},    {"gjz692", "gjj37", '1', 11, 10},
    {"gjz693", "gjj37", '8', 11, 10},  {"gjz721", "gjj42", 0, 15, 6, &kBuildingCells},
    {"gjz722", "gjj42", '1', 15, 6, &kBuildingCells},  {"gjz723", "gjj42", '5', 15, 6, &kBuildingCells},
    {"gjz724", "gjj42", '6', 15, 6, &kBuildingCells},  {"gjz91", "gjj91", 0, 1, 33},
};

const Spec& specOf(const std::string& table)
{
    const auto it = std::find_if(std::begin(kSpecs), std::end(kSpecs), [&](const Spec& s) { return s.table == table; });
    if (it == std::end(kSpecs))
        throw std::logic_error("没有逐行汇总的综表 " + table);
    return *it;
}

Builder make(const Member& m)
{
    const Spec& s = specOf(m.table);
    Builder b = memberBase(m, s.rows, s.cols);
    b.accRows = s.rows;
    b.sources = {{s.base, F::bh}};
    // the tables over one base table differ in their kind alone
    b.classification = std::string("rows.") + s.base + "." + std::to_string(s.rows) + "." + std::to_string(s.cols) +
                       (s.cells ? ".cells" : "");
    Cells cells;
    for (int k = 1; k <= s.cols; ++k)
        cells.push_back({s.cells ? (*s.cells)[static_cast<std::size_t>(k - 1)] : k, k});
    const int rows = s.rows;
    b.tests.push_back(Take{0, nullptr, [rows](const Rec& r) {
                               const int n = r.rowNumber();
                               return n >= 1 && n <= rows ? n : 0;
                           },
                           std::move(cells)});
    b.tests.push_back(Warn{0, [rows](const Rec& r) { return r.rowNumber() < 1 || r.rowNumber() > rows; },
                           [](const Rec& r) { return schoolLine(r, "的编号==>超界"); }});
    b.writes = oneEach(s.rows);
    return b;
}

std::vector<Member> members()
{
    std::vector<Member> out;
    for (const Spec& s : kSpecs)
        out.push_back({s.table, s.kind});
    return out;
}

}  // namespace

const Family& rowForRow()
{
    static const Family f(members(), make);
    return f;
}

}  // namespace qv::summary
