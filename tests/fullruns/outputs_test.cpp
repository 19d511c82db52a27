// The national full runs over a small synthetic set write the same bytes as
// the outputs recorded in fixtures/fullruns/outputs.txt: the summary tables
// of both all-tables runs, the transcription tables of both full
// transcription runs, the logs and the flag of the full check run, over the
// clean and the faulty figures. QUENVAR_RECORD_OUTPUTS=1 records them anew.
#include "runs.h"

#include "model/install.h"
#include "synth/synth.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace qv {
namespace {

namespace fs = std::filesystem;
using namespace test::runs;

void fullRuns(Outputs& out, const std::string& set)
{
    out.record(set + " genzall", [] { progs::run("genzall", true); });
    out.record(set + " genzallqg", [] { progs::run("genzallqg", true); });
    out.record(set + " 全部综表过录", [] { runBar("综表过录 > 全部综表过录"); });
    out.record(set + " 全部综表过录(国家级)", [] { runBar("综表过录 > 全部综表过录(国家级)"); });
    out.record(set + " checkAllTables", [] { checks::checkAllTables(); });
}

std::vector<std::string> outputsOf(bool faulty)
{
    test::TempDir dir;
    engine::setRoot(dir.path());
    engine::ensureTree();
    model::installShipped();
    synth::makeNational(synth::Options{40, 30, 5, {}, faulty});
    synth::markNational();
    registerPrograms();
    Outputs out;
    fullRuns(out, faulty ? "faulty" : "clean");
    return out.lines();
}

TEST(FullRuns, WriteTheRecordedOutputs)
{
    std::vector<std::string> lines = outputsOf(false);
    const std::vector<std::string> faulty = outputsOf(true);
    lines.insert(lines.end(), faulty.begin(), faulty.end());

    const fs::path recorded = fs::path(std::getenv("QUENVAR_TEST_DATA")) / "fullruns" / "outputs.txt";
    if (const char* again = std::getenv("QUENVAR_RECORD_OUTPUTS"); again && std::string(again) == "1") {
        std::ofstream f(recorded, std::ios::binary);
        for (const std::string& l : lines)
            f << l << '\n';
        GTEST_SKIP() << "recorded " << lines.size() << " outputs";
    }
    std::vector<std::string> expected;
    std::ifstream f(recorded, std::ios::binary);
    for (std::string l; std::getline(f, l);)
        expected.push_back(l);
    ASSERT_GT(expected.size(), 600u);
    EXPECT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < std::min(lines.size(), expected.size()); ++i)
        EXPECT_EQ(lines[i], expected[i]);
}

}  // namespace
}  // namespace qv
