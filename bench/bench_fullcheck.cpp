// The full check run, the checks of the staff, resource and supplement tables
// one by one, and the completeness check over the synthetic national data set
// (3,000 schools, 50 rows per school in the per-major tables), in an install
// root of their own; the root in use before is put back after each.
#include "checks/checks.h"
#include "checks/permajor.h"
#include "checks/studentchecks.h"
#include "engine/paths.h"
#include "engine/table.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "synth/synth.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace qv;

void firstRecord(const std::string& table, const std::string& field, const std::string& value)
{
    engine::Table t = engine::Table::exists(model::tablePath(table)) ? engine::Table::open(model::tablePath(table))
                                                                     : model::createTable(table);
    if (t.size() == 0)
        t.appendBlank();
    t.record(0).setText(field, value);
    t.save();
}

// Makes the data set on first use and switches to its root; the guard puts
// the previous root back.
struct NationalRoot {
    fs::path previous;
    NationalRoot()
    {
        previous = engine::root();
        static fs::path fullRoot;
        if (fullRoot.empty()) {
            fullRoot = synth::temporaryRoot("fullcheck");
            synth::makeNational(synth::Options{3000, 50, 1, {}});
            firstRecord("flag1", "level1", "1");
            firstRecord("flag1", "dist1", "00");
            if (!engine::Table::exists(model::tablePath("dqdm1")))
                firstRecord("dqdm1", "distcode", "110108");
            checks::registerModule();
            checks::tables::registerPerMajorChecks();
            checks::registerStudentChecks();
        }
        engine::setRoot(fullRoot);
    }
    ~NationalRoot()
    {
        if (!previous.empty())
            engine::setRoot(previous);
    }
};

void BM_fullCheckRun(benchmark::State& state)
{
    NationalRoot root;
    bool complete = false;
    for (auto _ : state)
        complete = checks::checkAllTables();
    model::MessageLog log;
    state.counters["lines"] = static_cast<double>(log.findings());
    state.counters["complete"] = complete ? 1 : 0;
}
BENCHMARK(BM_fullCheckRun)->Unit(benchmark::kMillisecond)->Iterations(3);

// One check over every school of the data set, log emptied first.
void BM_check(benchmark::State& state, const char* table)
{
    NationalRoot root;
    for (auto _ : state)
        checks::runCheck(std::string("chk") + table, true, true);
    model::MessageLog log;
    state.counters["lines"] = static_cast<double>(log.findings());
}
BENCHMARK_CAPTURE(BM_check, gjj31, "gjj31")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj32, "gjj32")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj33, "gjj33")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj34, "gjj34")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj35, "gjj35")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj36, "gjj36")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj37, "gjj37")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj38, "gjj38")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj411, "gjj411")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj412, "gjj412")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj42, "gjj42")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj91, "gjj91")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj921, "gjj921")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj922, "gjj922")->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_chkgjint(benchmark::State& state)
{
    NationalRoot root;
    for (auto _ : state)
        checks::completeness();
    model::MessageLog log;
    state.counters["lines"] = static_cast<double>(log.lines().size());
}
BENCHMARK(BM_chkgjint)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
