// The all-tables run over the synthetic national data set: a clean year
// gives no builder a finding, the faulty variant many.
#include "summary/fixture.h"

#include "engine/table.h"
#include "model/layout.h"
#include "model/progs.h"
#include "summary/builders.h"
#include "synth/synth.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::summary::test {
namespace {

std::vector<std::string> findings(const std::vector<std::string>& log)
{
    std::vector<std::string> out;
    for (std::size_t i = 1; i < log.size(); ++i)
        if (log[i].find("尚未提供，本步未运行") == std::string::npos)
            out.push_back(log[i]);
    return out;
}

TEST(NationalRun, ACleanYearGivesTheBuildersNothingToSay)
{
    Root root;
    synth::makeNational(synth::Options{80, 40, 3, {}});
    for (const char* run : {"genzall", "genzallqg"}) {
        SCOPED_TRACE(run);
        const std::vector<std::string> log = root.run(run);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), std::string(45, ' ') + "[数据汇总报告]");
        EXPECT_EQ(findings(log), std::vector<std::string>{});
        // Every table built has figures.
        for (const char* table : {"gjz12", "gjz131", "gjz211", "gjz221", "gjz224", "gjz311", "gjz312", "gjz314",
                                  "gjz315", "gjz321", "gjz324", "gjz331", "gjz411", "gjz511", "gjz611", "gjz612",
                                  "gjz62", "gjz67", "gjz711", "gjz721", "gjz91"})
            EXPECT_GT(root.figures(table)[0][0], 0) << table;
        EXPECT_GT(root.figures("gjz921")[0][1], 0);
        EXPECT_GT(root.figures("gjz922")[0][1], 0);
    }
}

TEST(NationalRun, EveryTableFromFourOnHasItsBuilder)
{
    Root root;
    for (bool national : {false, true}) {
        const std::vector<std::string> run = runOrder(national);
        ASSERT_EQ(run.size(), 79u);
        EXPECT_EQ(run[24], "gengjz411");
        for (std::size_t i = 24; i < run.size(); ++i)
            EXPECT_TRUE(progs::has(run[i])) << run[i];
    }
}

// The second builder of gjz131 against gengjz131: its rows 1 to 3 lack the
// professional degrees of 211, its row 14 table 25 (which has no row 01);
// every other row is gengjz131's.
TEST(NationalRun, TheSecondBuilderOf131DiffersFromItsBuilderInTheProfessionalDegreesAndTable25Alone)
{
    Root root;
    synth::makeNational(synth::Options{80, 40, 3, {}});
    root.run("gengjz131");
    const Matrix builder = root.figures("gjz131");
    EXPECT_EQ(root.run("gengjz922o"), std::vector<std::string>{header("gjz131")});
    const Matrix second = root.figures("gjz131");
    ASSERT_EQ(second.size(), 21u);
    for (std::size_t i = 0; i < 21; ++i) {
        SCOPED_TRACE(i + 1);
        if (i < 3) {
            EXPECT_NE(second[i], builder[i]);
        } else if (i == 13) {
            EXPECT_NE(builder[i], std::vector<long>(7, 0));
            EXPECT_EQ(second[i], std::vector<long>(7, 0));
        } else {
            EXPECT_EQ(second[i], builder[i]);
        }
    }

    // Without the professional degrees gengjz131 gives the second builder's rows 1 to 3.
    {
        engine::Table t = model::openTable("gjj211", engine::OpenMode::Exclusive);
        t.remove([](const engine::Record& r) {
            const std::string category = r.text("zydm").substr(0, 2);
            return category == "14" || category == "15";
        });
        t.pack();
        t.save();
    }
    root.run("gengjz131");
    const Matrix academic = root.figures("gjz131");
    EXPECT_EQ(Matrix(academic.begin(), academic.begin() + 3), Matrix(second.begin(), second.begin() + 3));
}

TEST(NationalRun, TheFaultyVariantGivesFindings)
{
    Root root;
    synth::makeNational(synth::Options{80, 40, 3, {}, true});
    EXPECT_FALSE(findings(root.run("genzall")).empty());
}

}  // namespace
}  // namespace qv::summary::test
