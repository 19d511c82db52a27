// The full check run, its flag in gjj93, and the institution-code check
// without the code rules as its first program.
#include "checks/students.h"

#include "engine/table.h"
#include "model/layout.h"
#include "model/progs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace qv::checks::test {
namespace {

void gjj93(int records)
{
    engine::Table t = model::createTable("gjj93");
    for (int i = 0; i < records; ++i)
        t.appendBlank();
    t.save();
}

std::vector<bool> flags93()
{
    engine::Table t = model::openTable("gjj93");
    std::vector<bool> out;
    for (std::size_t i = 0; i < t.size(); ++i)
        out.push_back(t.record(i).logical("x2"));
    return out;
}

// Runs the checks through a recorder; the names in `missing` are not built.
struct Recorder {
    std::vector<std::string> ran;
    explicit Recorder(std::vector<std::string> missing = {})
    {
        setCheckRunner([this, missing](const std::string& name, bool chkFlag, bool allSchools) {
            if (std::find(missing.begin(), missing.end(), name) != missing.end())
                throw progs::Missing("程序 " + name + " 尚未提供");
            ran.push_back(name + (chkFlag ? " T" : " F") + (allSchools ? "T" : "F"));
        });
    }
    ~Recorder() { setCheckRunner({}); }
};

TEST(FullCheckRun, EveryTableInOrderWithTheChosenFirstProgram)
{
    StudentRoot r;
    Recorder rec;
    progs::run("fullcheck", false, std::string("chkgjj11_nj"));
    ASSERT_EQ(rec.ran.size(), 31u);
    EXPECT_EQ(rec.ran.front(), "chkgjj11_nj FF");
    EXPECT_EQ(rec.ran[5], "chkgjj221 FF");
    EXPECT_EQ(rec.ran[9], "chkgjj24 FF");
    EXPECT_EQ(rec.ran[14], "chkgjj264 FF");
    EXPECT_EQ(rec.ran.back(), "chkgjj922 FF");
    EXPECT_EQ(std::count(rec.ran.begin(), rec.ran.end(), "chkgjj93 FF"), 0);
}

TEST(FullCheckRun, ChecksNotBuiltAreSaidAndTheRunIsMarkedAllTheSame)
{
    StudentRoot r;
    gjj93(2);
    {
        Recorder rec({"chkgjj31"});
        EXPECT_FALSE(checkAllTables());
        EXPECT_EQ(rec.ran.size(), 30u);
    }
    EXPECT_EQ(r.log(), (std::vector<std::string>{std::string(27, ' ') + "[基表数据检测报告]",
                                                 "程序 chkgjj31 尚未提供，本步未运行"}));
    EXPECT_EQ(flags93(), (std::vector<bool>{true, false}));

    Recorder rec;
    EXPECT_TRUE(checkAllTables());
    EXPECT_EQ(flags93(), (std::vector<bool>{true, false}));
}

TEST(FullCheckRun, TheChecksAppendBelowTheRunsHeader)
{
    StudentRoot r;
    r.school("10001");
    r.row("gjj24", "10001", "01", {});
    r.row("gjj222", "10001", "33", {});
    r.row("gjj31", "10001", "01", {});
    for (const CheckEntry& e : checkList())
        r.table(e.table);
    gjj93(1);
    // Every check of the list is built: the run goes through all 31 and marks the data.
    EXPECT_TRUE(checkAllTables());
    const std::vector<std::string> log = r.log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), std::string(27, ' ') + "[基表数据检测报告]");
    EXPECT_EQ(std::count(log.begin(), log.end(), header("gjj24")), 0);
    EXPECT_NE(std::find(log.begin(), log.end(), "gjj24->学校(10001)->学生中无共产党员，请核实！[         0]"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "gjj31->学校(10001)->无离退休人员[         0]，请核实！"), log.end());
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& l) { return l.find("尚未提供") != std::string::npos; }));
    EXPECT_EQ(flags93(), std::vector<bool>{true});
    gjj93(0);
    checkAllTables();
    EXPECT_TRUE(flags93().empty());

    std::filesystem::remove(model::tablePath("gjj93").string() + ".dbf");
    EXPECT_NO_THROW(markFullCheck());
}

TEST(FullCheckRun, EntriesAndTheirTableCodes)
{
    EXPECT_EQ(checkList().size(), 31u);
    EXPECT_EQ(checkList()[9].entry(), "gjj24   在校学生中其他情况");
    EXPECT_EQ(entryTable("gjj24   在校学生中其他情况"), "gjj24");
    EXPECT_EQ(entryTable("gjj411  资产情况"), "gjj411");
}

TEST(CodesWithoutInstitutionCodes, InTheRunAndAtSchoolLevel)
{
    StudentRoot r;
    r.county("110108");
    r.school("10001", {{"jgdm", ""}});
    r.school("50001", {{"jgdm", "4111000001"}});
    r.school("10002", {{"jgdm", "123"}, {"xxqhm", "   "}});
    EXPECT_EQ(r.run("chkgjj11_nj", true, true),
              (std::vector<std::string>{header("gjj11"),
                                        "gjj11->单位(10002)->学校（机构）地址代码==> 非正规编码"}));
    // At school level only the school of xxdm1 is validated, although flag is true.
    r.level("3", "11");
    r.checked("10002");
    r.seedLog({"head"});
    EXPECT_EQ(r.run("chkgjj11_nj", false, true),
              (std::vector<std::string>{"head", "gjj11->单位(10002)->学校（机构）地址代码==> 非正规编码"}));
}

}  // namespace
}  // namespace qv::checks::test
