// The threshold reports and the full listings of the comparison with last
// year's data over the synthetic national data set (3,000 schools) in both
// years, in an install root of their own; the root in use before is put back
// after each.
#include "engine/paths.h"
#include "engine/table.h"
#include "lastyear/fulllisting.h"
#include "lastyear/threshold.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "synth/synth.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace qv;

const std::vector<std::string> kTables = {"gjj231", "gjj261", "gjj31", "gjj36",
                                          "gjj37",  "gjj411", "gjj412", "gjj42"};

struct TwoYearsRoot {
    fs::path previous;
    TwoYearsRoot()
    {
        previous = engine::root();
        static fs::path root;
        if (root.empty()) {
            // Last year's tables are another draw of the same schools.
            const fs::path last = synth::temporaryRoot("lastyear-last");
            synth::makeNational(synth::Options{3000, 50, 2, kTables});
            root = synth::temporaryRoot("lastyear");
            synth::makeNational(synth::Options{3000, 50, 1, kTables});
            for (const std::string& t : kTables)
                fs::copy_file(last / "data" / (t + ".dbf"), engine::lastYearDir() / (t + ".dbf"),
                              fs::copy_options::overwrite_existing);
            engine::Table flag2 = model::createTable("flag2");
            engine::Record r = flag2.appendBlank();
            for (const engine::Field& f : flag2.structure())
                r.setNum(f.name, engine::Decimal(10));
            flag2.save();
            for (const char* t : {"gjj93", "sndz"})
                model::createTable(t).save();
        }
        engine::setRoot(root);
    }
    ~TwoYearsRoot()
    {
        if (!previous.empty())
            engine::setRoot(previous);
    }
};

void report(benchmark::State& state, const char* program)
{
    TwoYearsRoot root;
    bool reached = false;
    for (auto _ : state)
        reached = lastyear::runThresholdReport(lastyear::thresholdReport(program));
    state.counters["lines"] = static_cast<double>(model::MessageLog().lines().size());
    state.counters["reached"] = reached ? 1 : 0;
}

void BM_chkgxhis(benchmark::State& state) { report(state, "chkgxhis"); }
void BM_chkyjhis(benchmark::State& state) { report(state, "chkyjhis"); }
BENCHMARK(BM_chkgxhis)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_chkyjhis)->Unit(benchmark::kMillisecond)->Iterations(3);

// A full listing: about 25 rows per school present in both years.
void listing(benchmark::State& state, const char* program)
{
    TwoYearsRoot root;
    bool reached = false;
    for (auto _ : state)
        reached = lastyear::runFullListing(lastyear::fullListing(program));
    state.counters["rows"] = static_cast<double>(model::openTable("sndz").size());
    state.counters["reached"] = reached ? 1 : 0;
}

void BM_chkgxhis1a(benchmark::State& state) { listing(state, "chkgxhis1a"); }
BENCHMARK(BM_chkgxhis1a)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
