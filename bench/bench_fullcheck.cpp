// The full check run and the completeness check over the synthetic national
// data sets, beside the baseline: every base table opened and decoded once.
#include "national.h"

#include "checks/checks.h"
#include "checks/permajor.h"
#include "checks/studentchecks.h"
#include "model/msglog.h"

#include <benchmark/benchmark.h>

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
