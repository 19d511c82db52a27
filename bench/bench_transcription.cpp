// The base-table transcription and overlay over the synthetic national data
// set (3,000 schools, 50 rows a school in the per-major tables): each of the
// 27 tables alone, and the two full runs under each grouping.
#include "engine/paths.h"
#include "model/install.h"
#include "model/msglog.h"
#include "shell/control.h"
#include "synth/synth.h"
#include "transcription/basetrans.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace qv;

void national()
{
    static bool ready = false;
    if (ready)
        return;
    synth::temporaryRoot("transcription");
    model::installShipped();
    synth::makeNational(synth::Options{3000, 50, 1, {}});
    ready = true;
}

void grouping(const char* code)
{
    shell::setControl("flag1", {{"level1", "1"}, {"djgllevel", code}});
}

// One table, transcribed with a fresh log, grouped by row.
void BM_gglgjjal(benchmark::State& state)
{
    national();
    grouping("1");
    const transcription::BaseTable& t = transcription::baseTables()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(t.name);
    const transcription::BaseRun run = transcription::runOf(t, true, true);
    for (auto _ : state)
        transcription::transcribeBase(run);
}
BENCHMARK(BM_gglgjjal)->DenseRange(0, 26)->Unit(benchmark::kMillisecond);

// 全部基表过录 and 全部基表迭加: the 27 tables under one header, the log kept in memory.
void fullRun(benchmark::State& state, bool transcription)
{
    national();
    const char* codes[] = {"1", "2", "3"};
    grouping(codes[state.range(0)]);
    for (auto _ : state) {
        model::LogSession session;
        model::startReport(transcription::kHeaderBlanks, transcription ? "[基表过录表生成报告]" : "[基表迭加表生成报告]");
        for (const transcription::BaseTable& t : transcription::baseTables())
            transcription::transcribeBase(transcription::runOf(t, transcription, false));
    }
    state.counters["lines"] = static_cast<double>(model::MessageLog().findings());
}
void BM_fullTranscription(benchmark::State& s) { fullRun(s, true); }
void BM_fullOverlay(benchmark::State& s) { fullRun(s, false); }
BENCHMARK(BM_fullTranscription)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fullOverlay)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
