// The summary-table transcriptions by unit over the clean synthetic national
// data set: each member alone with a fresh log (as the window glz1 runs it),
// and the two full runs of the menu under one header, each source read once.
#include "national.h"

#include "model/msglog.h"
#include "model/progs.h"
#include "model/readcache.h"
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
    const transcription::SummaryMember& m =
        transcription::summaryMembers()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(m.program);
    for (auto _ : state)
        transcription::transcribeSummary(m, true);
    state.counters["units"] = static_cast<double>(transcription::units().size());
}
BENCHMARK(BM_summaryMember)->DenseRange(0, 15)->Unit(benchmark::kMillisecond);

// 全部综表过录 (0) and 全部综表过录(国家级) (1): the members provided, in the list's order.
void BM_summaryTranscriptionRun(benchmark::State& state)
{
    bench::NationalRoot root(bench::Figures::Clean);
    members();
    const bool national = state.range(0) == 1;
    int run = 0;
    for (auto _ : state) {
        model::ReadSession tables;
        model::LogSession log;
        model::startReport(45, "[综表过录表生成报告]");
        run = 0;
        for (const model::TableLayout* l : model::summaryTablesWithRows()) {
            std::string program = "ggl" + l->name;
            for (const char* v : {"gjz12", "gjz211", "gjz212", "gjz314", "gjz324"})
                if (national && l->name == v)
                    program += "qg";
            if (!progs::has(program))
                continue;
            progs::run(program, false);
            ++run;
        }
        log.finish();
    }
    state.counters["members"] = run;
    state.counters["lines"] = static_cast<double>(model::MessageLog().findings());
}
BENCHMARK(BM_summaryTranscriptionRun)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
