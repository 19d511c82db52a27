// An install root with this year's base tables in data and last year's in
// 上年数据, rows written school by school, and every message box answered
// from a queue (the default answer when the queue is empty).
#pragma once

#include "lastyear/compare.h"
#include "shell/fixture.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qv::lastyear::test {

namespace fs = std::filesystem;

using Cells = std::map<std::string, std::string>;  // field -> value ("x16" -> "120")

// The school header its rows carry.
struct School {
    School(std::string c, std::string n = {}, std::string t = "11", std::string s = "360")
        : code(std::move(c)), name(std::move(n)), type(std::move(t)), sponsor(std::move(s))
    {
    }
    std::string code;
    std::string name;  // empty: "学校" and the code
    std::string type;
    std::string sponsor;
    std::string category = "01";
};

class Years : public qv::test::ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static fs::path dir(Year y);
    // Appends a row of a base table of that year.
    static void row(Year y, const std::string& table, const School& s, const std::string& bh, const Cells& cells = {});
    static void remove(Year y, const std::string& table);
    // Sets fields of the threshold record.
    static void thresholds(const std::map<std::string, int>& values);
    static std::vector<std::string> log();
    // gjj93 with `records` records, x3 false.
    static void gjj93(int records);
    static std::vector<bool> flags93();
    // The full listing with n rows: 编号 21, 学校代码 10000 + the row's number,
    // 学校名称 "学校", 内容 an indicator, 上年 100, 增长率 -12.5.
    static void fillListing(std::size_t n);
};

// A table of one year that a program reads.
struct ProgramTable {
    const char* program;
    Year year;
    const char* table;
};

// A table file as a lost write or another program leaves it: `make` damages
// it, `fault` is what its line says is wrong, read before the damage.
struct Damage {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::function<std::string(const fs::path&)> fault;
    bool busy = false;  // in use by another program, not damaged
};
// Cut short, a header that counts a record fewer than the file holds, one
// that lies about the record length, and held by another program (until
// releaseDamage() or the end of the test).
const std::vector<Damage>& damages();
void releaseDamage();

// The stop line of a table of `year` that a comparison cannot read: its
// fault, then what to do.
std::string unreadable(const Damage& damage, const std::string& fault, Year year);

// The separator line of the reports.
std::string rule();

}  // namespace qv::lastyear::test
