// Install roots for the script tests: base-table rows made to order, the
// command line run with the root, and the rows of what the scripts wrote.
#pragma once

#include "engine/table.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qv::scripts::test {

namespace fs = std::filesystem;

using Cells = std::map<std::string, std::string>;  // field -> value, numbers as text

struct School {
    std::string code;
    std::string prov = "11";
    std::string type = "11";     // bxlx
    std::string sponsor = "360"; // xxjbz
    std::string category = "01"; // xzlb
};

class ScriptTest : public ::testing::Test {
public:
    void SetUp() override;

    // Runs quenvar-scripts with --root of the test's root in front of the arguments.
    int run(std::vector<std::string> args);
    int runYes(std::vector<std::string> args);  // with --yes

    // A row of a table at `file` (made from the layout of `layoutName`
    // when missing): the school header, then the cells.
    static void rowAt(const fs::path& file, const School& s, const Cells& cells = {},
                      const std::string& layoutName = {});
    // The same in data/<table>.
    static void row(const std::string& table, const School& s, const Cells& cells = {});

    // Every record of a table as texts: trimmed texts, numbers in their
    // shortest form, one map per record.
    static std::vector<Cells> rows(const fs::path& file);
    // One field of every record.
    static std::vector<std::string> column(const fs::path& file, const std::string& field);
    // The backup folders the scripts made under temp/备份.
    static std::vector<fs::path> backups();

    qv::test::TempDir root;
    std::ostringstream out, err;
};

// "学校" and the code: the name every row of the fixture carries.
std::string nameOf(const std::string& code);

}  // namespace qv::scripts::test
