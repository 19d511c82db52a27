// The all-tables runs over the clean synthetic national data set of 600 and
// 3,000 schools, each beside its floor: every base table opened and decoded
// once, every summary table written once.
#include "floor.h"

#include "model/layout.h"
#include "model/progs.h"
#include "summary/summary.h"

#include <benchmark/benchmark.h>

namespace {

using namespace qv;

std::vector<std::filesystem::path> summaryTables()
{
    std::vector<std::filesystem::path> out;
    for (const model::TableLayout* l : model::summaryTables())
        if (engine::Table::exists(model::tablePath(l->name)))
            out.push_back(model::tablePath(l->name));
    return out;
}

void run(benchmark::State& state, const char* program)
{
    bench::NationalRoot root(bench::Figures::Clean, static_cast<int>(state.range(0)));
    summary::registerModule();
    bench::besideFloor(state, [program] { progs::run(program, true); }, summaryTables);
}

void BM_allTablesRun(benchmark::State& state) { run(state, "genzall"); }
void BM_nationalRun(benchmark::State& state) { run(state, "genzallqg"); }
BENCHMARK(BM_allTablesRun)->Arg(600)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_nationalRun)->Arg(600)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
