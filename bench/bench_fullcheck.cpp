// The full check run, the checks of the staff, resource and supplement tables
// one by one, and the completeness check over the synthetic national data
// sets, beside the baseline: every base table opened and decoded once.
#include "national.h"

#include "checks/checks.h"
#include "checks/permajor.h"
#include "checks/studentchecks.h"
#include "model/msglog.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace qv;
using bench::Figures;

void registerChecks()
{
    checks::registerModule();
    checks::tables::registerPerMajorChecks();
    checks::registerStudentChecks();
}

void fullCheckRun(benchmark::State& state, Figures figures)
{
    bench::NationalRoot root(figures);
    registerChecks();
    bool complete = false;
    for (auto _ : state)
        complete = checks::checkAllTables();
    model::MessageLog log;
    state.counters["lines"] = static_cast<double>(log.findings());
    state.counters["complete"] = complete ? 1 : 0;
}

void baseline(benchmark::State& state, Figures figures)
{
    bench::NationalRoot root(figures);
    for (auto _ : state)
        bench::openAndDecodeBaseTables();
}

void BM_fullCheckRun(benchmark::State& state) { fullCheckRun(state, Figures::Faulty); }
void BM_fullCheckRunClean(benchmark::State& state) { fullCheckRun(state, Figures::Clean); }
void BM_baselineFaulty(benchmark::State& state) { baseline(state, Figures::Faulty); }
void BM_baselineClean(benchmark::State& state) { baseline(state, Figures::Clean); }
BENCHMARK(BM_baselineFaulty)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_fullCheckRun)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_baselineClean)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_fullCheckRunClean)->Unit(benchmark::kMillisecond)->Iterations(3);

// One check over every school of the data set, log emptied first.
void BM_check(benchmark::State& state, const char* table)
{
    bench::NationalRoot root(Figures::Faulty);
    registerChecks();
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
    bench::NationalRoot root(Figures::Faulty);
    for (auto _ : state)
        checks::completeness();
    model::MessageLog log;
    state.counters["lines"] = static_cast<double>(log.lines().size());
}
BENCHMARK(BM_chkgjint)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
