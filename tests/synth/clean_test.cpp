// The full check run over a small synthetic set: the consistent figures give
// no findings in the tables they keep consistent, the faulty ones give some.
#include "checks/checks.h"
#include "checks/permajor.h"
#include "checks/studentchecks.h"
#include "engine/paths.h"
#include "engine/table.h"
#include "model/install.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "support/tempdir.h"
#include "synth/synth.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace qv {
namespace {

// The student tables, whose figures the set does not yet tie to each other
// (the per-major tables, ages, sources, changes and the other students).
const std::set<std::string> kNotYetConsistent = {
    "gjj211", "gjj212", "gjj213", "gjj214", "gjj221", "gjj222", "gjj231", "gjj232", "gjj24",
    "gjj25",  "gjj261", "gjj262", "gjj263", "gjj264", "gjj27",  "gjj28",
};

// The finding lines of a full check run over 30 schools, by table.
std::map<std::string, std::vector<std::string>> findingsOf(bool faulty)
{
    test::TempDir dir;
    engine::setRoot(dir.path());
    engine::ensureTree();
    model::installShipped();
    synth::makeNational(synth::Options{30, 60, 7, {}, faulty});
    engine::Table flag = model::openTable("flag1");
    if (flag.size() == 0)
        flag.appendBlank();
    flag.record(0).setText("level1", "1");
    flag.record(0).setText("dist1", "00");
    flag.save();
    checks::registerModule();
    checks::tables::registerPerMajorChecks();
    checks::registerStudentChecks();
    EXPECT_TRUE(checks::checkAllTables());

    std::map<std::string, std::vector<std::string>> out;
    model::MessageLog log;
    for (const std::string& l : log.lines()) {
        const std::size_t arrow = l.find("->");
        if (arrow != std::string::npos && l.compare(0, 3, "gjj") == 0)
            out[l.substr(0, arrow)].push_back(l);
    }
    return out;
}

TEST(CleanSet, FullCheckRunFindsNothingInTheConsistentTables)
{
    const auto found = findingsOf(false);
    for (const auto& [table, lines] : found)
        if (!kNotYetConsistent.count(table))
            ADD_FAILURE() << table << ": " << lines.size() << " findings, the first: " << lines.front();
}

TEST(CleanSet, FaultyVariantGivesFindingsInThoseTables)
{
    const auto found = findingsOf(true);
    int inConsistent = 0;
    for (const auto& [table, lines] : found)
        if (!kNotYetConsistent.count(table))
            inConsistent += static_cast<int>(lines.size());
    EXPECT_GT(inConsistent, 100);
    for (const char* table : {"gjj31", "gjj33", "gjj411", "gjj42"})
        EXPECT_TRUE(found.count(table)) << table;
}

}  // namespace
}  // namespace qv
