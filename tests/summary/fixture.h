// A temporary install root with the shipped catalogues and empty tables,
// schools and base-table rows written for one test, and the builders run
// over them.
#pragma once

#include "support/rows.h"
#include "support/tempdir.h"

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qv::summary::test {

using qv::test::Cells;
using qv::test::Fields;
using Matrix = std::vector<std::vector<long>>;

// The cells of a table that are not zero: row, column (from 1), value.
struct Nonzero {
    int row, col;
    long value;
};
Matrix matrix(int rows, int cols, std::initializer_list<Nonzero> cells);
// Adds the cells of `b` to `a`, cell by cell.
Matrix operator+(Matrix a, const Matrix& b);
Matrix operator-(Matrix a, const Matrix& b);
// A table of R rows and K cells with `cells` (column, value) added at each of `at`.
using Placed = std::vector<std::pair<int, long>>;
Matrix at(int rows, int cols, std::initializer_list<int> at, const Placed& cells);
// Measures in blocks of three cells from `first`: each into its block's
// first cell (the total) and into the cell `part` (1 or 2) after it.
Placed triples(int first, int part, std::initializer_list<long> measures);

class Root {
public:
    Root();  // national level, every builder registered
    ~Root();

    // A school of gjj11, its header copied into the base-table rows written
    // for it: province 11 (北京市) unless `fields` say otherwise; type,
    // sponsor and nature by its kind.
    void school(const std::string& code, const Fields& fields = {});
    // A base-table row of a school: `key` is its bh or zydm (gjj212: zydmdz
    // too, unless `fields` give it).
    void row(const std::string& table, const std::string& code, const std::string& key, const Cells& cells,
             const Fields& fields = {});
    void level(const std::string& level, const std::string& dist = "", const std::string& distName = "",
               const std::string& school = "");
    void remove(const std::string& table);  // deletes a table file
    // gxzydm replaced by these majors: (zydm, zydmdz).
    void majors(const std::vector<std::pair<std::string, std::string>>& codes);

    // Runs a program and returns the log's lines, trailing blanks removed.
    std::vector<std::string> run(const std::string& program, bool fresh = true);
    std::vector<std::string> log();
    void seedLog(const std::vector<std::string>& lines);

    // The cells x1..xK of a summary table's rows; a text cell reads 0 when
    // empty, -1 otherwise.
    Matrix figures(const std::string& table);
    // One text field of every row of a table, trailing blanks removed.
    std::vector<std::string> column(const std::string& table, const std::string& field);
    std::string path(const std::string& folder, const std::string& name) const;  // without extension

private:
    qv::test::TempDir dir_;
    qv::test::Schools schools_;
};

// Runs `program` with a fresh log and expects its header (`headerCode`,
// else the table's code), then `lines`, and `table` to hold `expected`.
void expectBuild(Root& root, const std::string& program, const std::string& table, const std::vector<std::string>& lines,
                 const Matrix& expected, const std::string& headerCode = "");

// The header line of a builder's fresh log.
std::string header(const std::string& code);
// The line of a missing table.
std::string missing(const Root& root, const std::string& folder, const std::string& table, const std::string& summary);

}  // namespace qv::summary::test
