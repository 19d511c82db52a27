// The base-table transcription and overlay over the synthetic national data
// sets (600 and 3,000 schools, 50 rows a school in the per-major tables):
// each of the 27 tables alone, and the two full runs under each grouping as
// the menu runs them (one read session, the log in memory), each iteration
// beside its floor: reading the run's inputs and decoding the cells it sums
// once, writing its output tables and log once. The counter `ratio` is the
// run's time over the floor's, both measured in the same iterations.
#include "floor.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "model/install.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "model/readcache.h"
#include "shell/control.h"
#include "synth/synth.h"
#include "transcription/basetrans.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace {

using namespace qv;

void national(int schools)
{
    static std::map<int, std::filesystem::path> roots;
    std::filesystem::path& root = roots[schools];
    if (root.empty()) {
        root = synth::temporaryRoot("transcription-" + std::to_string(schools));
        model::installShipped();
        synth::makeNational(synth::Options{schools, 50, 1, {}});
    }
    engine::setRoot(root);
}

void grouping(const char* code)
{
    shell::setControl("flag1", {{"level1", "1"}, {"djgllevel", code}});
}

// One table, transcribed with a fresh log, grouped by row.
void BM_gglgjjal(benchmark::State& state)
{
    national(3000);
    grouping("1");
    const transcription::BaseTable& t = transcription::baseTables()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(t.name);
    const transcription::BaseRun run = transcription::runOf(t, true, true);
    for (auto _ : state)
        transcription::transcribeBase(run);
}
BENCHMARK(BM_gglgjjal)->DenseRange(0, 26)->Unit(benchmark::kMillisecond);

// 全部基表过录 or 全部基表迭加: the 27 tables under one header.
void fullRun(bool transcription)
{
    model::ReadSession tables;
    model::LogSession log;
    model::startReport(transcription::kHeaderBlanks, transcription ? "[基表过录表生成报告]" : "[基表迭加表生成报告]");
    for (const transcription::BaseTable& t : transcription::baseTables())
        transcription::transcribeBase(transcription::runOf(t, transcription, false));
    log.finish();
}

// What a full run decodes of a table it reads: of a base table the cells
// its transcription table has by name, in every record or, in a per-major
// table, in the summary rows (no major code after the category).
bench::Decoded decoded(const engine::Table& t)
{
    for (const transcription::BaseTable& b : transcription::baseTables()) {
        if (b.name != t.name())
            continue;
        const engine::Table out = engine::Table::open(engine::localDir() / ("gl" + b.name));
        std::set<std::string> names;
        for (const engine::Field& f : out.structure())
            names.insert(f.name);
        bench::Decoded d = bench::namedNumbers(t, names);
        if (b.perMajor)
            d.rows = [zydm = t.field("zydm")](const engine::Record& r) {
                const std::string_view code = r.bytes(zydm);
                return code.find_first_not_of(std::string_view(" \0", 2), 3) == std::string_view::npos;
            };
        return d;
    }
    return {};
}

// Arguments: schools, grouping (1 row, 2 type, 3 sponsor).
void fullRunBesideFloor(benchmark::State& state, bool transcription)
{
    national(static_cast<int>(state.range(0)));
    const char* codes[] = {"1", "2", "3"};
    grouping(codes[state.range(1) - 1]);
    const auto run = [transcription] { fullRun(transcription); };
    const bench::Floor floor(run, decoded);
    bench::Sides sides;
    for (auto _ : state) {
        sides.floor(floor);
        state.SetIterationTime(sides.run(run));
    }
    std::size_t lines = 0;
    for (const transcription::BaseTable& t : transcription::baseTables())
        lines += engine::Table::open(engine::localDir() / ("gl" + t.name)).size();
    sides.count(state, floor);
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["findings"] = static_cast<double>(model::MessageLog().findings());
}
void BM_fullTranscription(benchmark::State& s) { fullRunBesideFloor(s, true); }
void BM_fullOverlay(benchmark::State& s) { fullRunBesideFloor(s, false); }
BENCHMARK(BM_fullTranscription)
    ->ArgsProduct({{600, 3000}, {1, 2, 3}})
    ->ArgNames({"schools", "grouping"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fullOverlay)
    ->ArgsProduct({{600, 3000}, {1}})
    ->ArgNames({"schools", "grouping"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
