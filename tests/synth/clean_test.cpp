// The full check run over a small synthetic set: the consistent figures give
// none but the one finding of a clean year, the faulty ones plenty.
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
#include <string>
#include <string_view>
#include <vector>

namespace qv {
namespace {

// The one finding a clean year gives: adult colleges own fixed assets but
// have no regular or graduate students to weigh them against.
bool expected(const std::string& line)
{
    const std::string_view l(line), tail(")->请核实固定资产总值");
    return l.starts_with("gjj412->学校(5") && l.ends_with(tail) && l.size() == std::string_view("gjj412->学校(50001").size() + tail.size();
}

// The finding lines of a full check run over 30 schools, by table.
std::map<std::string, std::vector<std::string>> findingsOf(bool faulty)
{
    test::TempDir dir;
    engine::setRoot(dir.path());
    engine::ensureTree();
    model::installShipped();
    synth::makeNational(synth::Options{30, 60, 7, {}, faulty});
    synth::markNational();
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

TEST(CleanSet, FullCheckRunFindsNothingButTheAdultCollegesAssets)
{
    int expectedLines = 0;
    for (const auto& [table, lines] : findingsOf(false))
        for (const std::string& l : lines) {
            if (expected(l))
                ++expectedLines;
            else
                ADD_FAILURE() << l;
        }
    EXPECT_GT(expectedLines, 0);
}

TEST(CleanSet, FaultyVariantGivesFindingsInEveryFamily)
{
    const auto found = findingsOf(true);
    for (const char* table : {"gjj211", "gjj212", "gjj221", "gjj231", "gjj24", "gjj261", "gjj31", "gjj33", "gjj411", "gjj42", "gjj91"})
        EXPECT_TRUE(found.count(table)) << table;
}

}  // namespace
}  // namespace qv
