// The summary-table transcriptions by unit over the clean synthetic national
// data set: each member alone with a fresh log (as the window glz1 runs it),
// and the two full runs of the menu under one header beside their floor.
#include "floor.h"
#include "summarycells.h"

#include "model/msglog.h"
#include "model/progs.h"
#include "model/readcache.h"
#include "shell/menu_table.h"
#include "summary/summary.h"
#include "transcription/module.h"
#include "transcription/sumtrans.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace qv;

void members()
{
    summary::registerModule();
    transcription::registerPrograms();
}

void BM_summaryMember(benchmark::State& state)
{
    bench::NationalRoot root(bench::Figures::Clean);
    members();
    const auto index = static_cast<std::size_t>(state.range(0));
    if (index >= transcription::summaryMembers().size()) {
        state.SkipWithError("no such member");
        return;
    }
    const transcription::SummaryMember& m = transcription::summaryMembers()[index];
    state.SetLabel(m.program);
    for (auto _ : state)
        transcription::transcribeSummary(m, true);
    state.counters["units"] = static_cast<double>(transcription::units().size());
}
BENCHMARK(BM_summaryMember)->DenseRange(0, 82)->Unit(benchmark::kMillisecond);

// 全部综表过录 (0) and 全部综表过录(国家级) (1), the bar's members that are
// provided in its order, over 600 and 3,000 schools, beside the floor: the
// tables the run reads read once and the cells its classifications add
// decoded once, every table it writes (the transcription tables, the log)
// written once.
void BM_summaryTranscriptionRun(benchmark::State& state)
{
    bench::NationalRoot root(bench::Figures::Clean, static_cast<int>(state.range(1)));
    members();
    const shell::Command* bar =
        shell::findCommand(state.range(0) == 1 ? "综表过录 > 全部综表过录(国家级)" : "综表过录 > 全部综表过录");
    int run = 0;
    const auto fullRun = [&] {
        model::ReadSession tables;
        model::LogSession log;
        model::startReport(bar->headerBlanks, bar->headerTitle);
        run = 0;
        for (const shell::Step& step : bar->steps) {
            if (!progs::has(step.name))
                continue;
            progs::run(step.name, step.args);
            ++run;
        }
        log.finish();
    };
    bench::SummaryCells cells;
    for (const shell::Step& step : bar->steps)
        for (const transcription::SummaryMember& m : transcription::summaryMembers())
            if (m.program == step.name && progs::has(step.name))
                cells.add(m.classification(), m.countedFrom);
    bench::besideFloor(state, fullRun, cells.decodes());
    state.counters["members"] = run;
}
BENCHMARK(BM_summaryTranscriptionRun)
    ->ArgsProduct({{0, 1}, {600, 3000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
