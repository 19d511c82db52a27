// The all-tables runs over the clean synthetic national data set, beside the
// baseline of bench_fullcheck (every base table opened and decoded once).
#include "national.h"

#include "model/msglog.h"
#include "model/progs.h"
#include "summary/summary.h"

#include <benchmark/benchmark.h>

namespace {

using namespace qv;

void run(benchmark::State& state, const char* program)
{
    bench::NationalRoot root(bench::Figures::Clean);
    summary::registerModule();
    for (auto _ : state)
        progs::run(program, true);
    model::MessageLog log;
    state.counters["lines"] = static_cast<double>(log.findings());
}

void BM_allTablesRun(benchmark::State& state) { run(state, "genzall"); }
void BM_nationalRun(benchmark::State& state) { run(state, "genzallqg"); }
BENCHMARK(BM_allTablesRun)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_nationalRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
