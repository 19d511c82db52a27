// The all-tables runs over the clean synthetic national data set of 600 and
// 3,000 schools, each beside its floor: the tables the run reads read once
// and the cells its builders add decoded once, every table it writes (the
// summary tables, the log) written once.
#include "floor.h"
#include "summarycells.h"

#include "model/progs.h"
#include "summary/builders.h"
#include "summary/summary.h"

#include <benchmark/benchmark.h>

namespace {

using namespace qv;

void run(benchmark::State& state, const char* program, bool national)
{
    bench::NationalRoot root(bench::Figures::Clean, static_cast<int>(state.range(0)));
    summary::registerModule();
    bench::SummaryCells cells;
    for (const std::string& p : summary::runOrder(national))
        if (summary::hasBuilder(p))
            cells.add(summary::builderOf(p));
    bench::besideFloor(state, [program] { progs::run(program, true); }, cells.decodes());
}

void BM_allTablesRun(benchmark::State& state) { run(state, "genzall", false); }
void BM_nationalRun(benchmark::State& state) { run(state, "genzallqg", true); }
BENCHMARK(BM_allTablesRun)->Arg(600)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_nationalRun)->Arg(600)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
