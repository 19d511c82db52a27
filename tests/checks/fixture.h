// A temporary install root holding gjj11, the control tables and base-table
// rows written for one test, and a runner of the check programs.
#pragma once

#include "support/rows.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qv::checks::test {

using qv::test::Cells;
using qv::test::Fields;

class Root {
public:
    Root();
    ~Root();

    // A gjj11 row whose fields pass every code rule for its kind; `fields`
    // override them. Base-table rows of the school copy its header.
    void school(const std::string& code, const Fields& fields = {});
    // A row of a fixed-row base table (bhname defaults to "行<bh>"); `fields`
    // may hold text and memo fields.
    void row(const std::string& table, const std::string& code, const std::string& bh, const Cells& cells,
             const Fields& fields = {});
    // Creates a table with no rows (when missing).
    void table(const std::string& name);
    void remove(const std::string& name);  // deletes a table file

    void checked(const std::string& code);  // xxdm1.chkxxdm
    void level(const std::string& level, const std::string& dist);
    void county(const std::string& code);  // a dqdm1 row

    // Runs a program and returns the log's lines, trailing blanks removed.
    std::vector<std::string> run(const std::string& program, bool chkFlag, bool allSchools);
    std::vector<std::string> log();
    void seedLog(const std::vector<std::string>& lines);

    std::string path(const std::string& folder, const std::string& name) const;  // without extension

private:
    qv::test::TempDir dir_;
    qv::test::Schools schools_;
};

// The header line of a fresh log.
std::string header(const std::string& table);

// Compares a log with the lines expected, showing the lines from the first
// that differs (for long logs, where the plain comparison cuts its output).
::testing::AssertionResult sameLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected);

}  // namespace qv::checks::test
