// The summary-table transcriptions by unit over the clean synthetic national
// data set: each member alone with a fresh log (as the window glz1 runs it),
// and the two full runs of the menu under one header beside their floor.
#include "floor.h"

#include "model/msglog.h"
#include "model/progs.h"
#include "model/readcache.h"
#include "shell/menu_table.h"
#include "summary/summary.h"
#include "transcription/module.h"
#include "transcription/sumtrans.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

std::vector<std::filesystem::path> transcriptionTables()
{
    std::vector<std::filesystem::path> out;
    for (const transcription::SummaryMember& m : transcription::summaryMembers())
        if (const std::filesystem::path p = model::tablePath("gl" + transcription::tableOf(m)); engine::Table::exists(p))
            if (std::find(out.begin(), out.end(), p) == out.end())
                out.push_back(p);
    return out;
}

// 全部综表过录 (0) and 全部综表过录(国家级) (1), the bar's members that are
// provided in its order, over 600 and 3,000 schools, beside the floor: every
// base table opened and decoded once, every transcription table written once.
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
    bench::besideFloor(state, fullRun, transcriptionTables);
    state.counters["members"] = run;
}
BENCHMARK(BM_summaryTranscriptionRun)
    ->ArgsProduct({{0, 1}, {600, 3000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
