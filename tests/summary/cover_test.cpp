// gjz11: the cover sheet names the unit of the level of use; gglgjz11
// builds it again.
#include "summary/fixture.h"

#include "engine/table.h"
#include "model/layout.h"

#include <gtest/gtest.h>

namespace qv::summary::test {
namespace {

class Cover : public ::testing::Test {
protected:
    void SetUp() override
    {
        root.school("11001", {{"xxmc", "北京甲大学"}});
        department("00", "Harnel", "100816", "西单大木仓胡同37号");
        department("11", "北京市教育委员会", "100031", "前门西大街109号");
    }

    // Fills the contact fields of a shipped department.
    static void department(const std::string& code, const std::string& name, const std::string& postcode,
                           const std::string& address)
    {
        engine::Table t = model::openTable("prov_cod", engine::OpenMode::Exclusive);
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t.record(i).trimmed("code1") == code) {
                t.record(i).setText("name1", name);
                t.record(i).setText("yzbm", postcode);
                t.record(i).setText("dwdz", address);
                t.record(i).setText("dwfzr", "负责人" + code);
            }
        t.save();
    }

    std::vector<std::string> row()
    {
        std::vector<std::string> out;
        for (const char* f : {"provcode", "provname", "yzbm", "dwdz", "lxdh", "dzxx", "dwfzr", "tbr"}) {
            const auto c = root.column("gjz11", f);
            EXPECT_EQ(c.size(), 1u);
            out.push_back(c.empty() ? "?" : c.front());
        }
        return out;
    }

    Root root;
};

TEST_F(Cover, EachLevelNamesItsUnit)
{
    // National: the department '00', whatever gjj231 holds.
    EXPECT_EQ(root.run("gengjz11"), std::vector<std::string>{header("gjz11")});
    EXPECT_EQ(row(), (std::vector<std::string>{"00", "Harnel", "100816", "西单大木仓胡同37号", "", "", "负责人00", ""}));

    // Province: the jurisdiction chosen at start, with gjj231 empty.
    root.level("2", "11", "北京");
    EXPECT_EQ(root.run("gengjz11"), std::vector<std::string>{header("gjz11")});
    EXPECT_EQ(row(), (std::vector<std::string>{"11", "北京市教育委员会", "100031", "前门西大街109号", "", "", "负责人11", ""}));

    // School: the school chosen at start, from the institution-code table.
    root.level("3", "11", "北京", "11001");
    EXPECT_EQ(root.run("gengjz11"), std::vector<std::string>{header("gjz11")});
    EXPECT_EQ(row(), (std::vector<std::string>{"11001", "北京甲大学", "100083", "学院路11001", "010-62001001",
                                               "11001@edu.cn", "校长11001", "填表人11001"}));
}

TEST_F(Cover, AUnitMissingFromItsCodeTableGivesABlankRowAndALine)
{
    root.level("2", "71", "台湾");
    {
        engine::Table t = model::openTable("prov_cod", engine::OpenMode::Exclusive);
        t.remove([](const engine::Record& r) { return r.trimmed("code1") == "71"; });
        t.pack();
        t.save();
    }
    EXPECT_EQ(root.run("gengjz11"),
              (std::vector<std::string>{header("gjz11"), "请在教育行政管理部门代码库中输入[台湾 ]代码及相关信息!."}));
    EXPECT_EQ(row(), std::vector<std::string>(8, ""));

    root.level("3", "11", "北京", "19999");
    EXPECT_EQ(root.run("gengjz11"), (std::vector<std::string>{header("gjz11"), "请在学校代码库中输入[19999 ]代码及相关信息!."}));
    EXPECT_EQ(row(), std::vector<std::string>(8, ""));
}

TEST_F(Cover, AMissingCodeTableIsSaidAndTheOldRowStays)
{
    root.run("gengjz11");
    root.remove("prov_cod");
    EXPECT_EQ(root.run("gengjz11"),
              (std::vector<std::string>{header("gjz11"), missing(root, "local", "prov_cod", "gjz11")}));
    EXPECT_EQ(row()[1], "Harnel");
}

// gglgjz11, outside every run, writes the row and the lines gengjz11 writes.
TEST_F(Cover, TheSecondBuilderWritesWhatTheFirstWritesAtEveryLevel)
{
    const struct {
        const char* level;
        const char* school;
    } cases[] = {{"1", ""}, {"2", ""}, {"3", "11001"}, {"3", "19999"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.level) + c.school);
        root.level(c.level, "11", "北京", c.school);
        const std::vector<std::string> log = root.run("gengjz11");
        const std::vector<std::string> built = row();
        {
            engine::Table t = model::openTable("gjz11", engine::OpenMode::Exclusive);
            t.zap();
            t.save();
        }
        EXPECT_EQ(root.run("gglgjz11"), log);
        EXPECT_EQ(row(), built);
    }
    EXPECT_EQ(root.run("gglgjz11"),
              (std::vector<std::string>{header("gjz11"), "请在学校代码库中输入[19999 ]代码及相关信息!."}));
}

TEST_F(Cover, TheSecondBuilderSaysAMissingCodeTableAndKeepsTheOldRow)
{
    root.run("gglgjz11");
    root.remove("prov_cod");
    EXPECT_EQ(root.run("gglgjz11"),
              (std::vector<std::string>{header("gjz11"), missing(root, "local", "prov_cod", "gjz11")}));
    EXPECT_EQ(row()[1], "Harnel");
}

}  // namespace
}  // namespace qv::summary::test
