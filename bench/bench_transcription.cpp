// The base-table transcription and overlay over the synthetic national data
// sets (600 and 3,000 schools, 50 rows a school in the per-major tables):
// each of the 27 tables alone, and the two full runs under each grouping as
// the menu runs them (one read session, the log in memory), each iteration
// beside its floor: reading and decoding the run's inputs once and writing
// its output tables once. The counter `ratio` is the run's time over the
// floor's, both measured in the same iterations.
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

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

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

// The size of each output table as the last run left it: its number of
// records and its first record.
struct Output {
    std::size_t records = 0;
    std::string first;
};
std::map<std::string, Output> outputSizes()
{
    std::map<std::string, Output> out;
    for (const transcription::BaseTable& t : transcription::baseTables()) {
        engine::Table o = model::openTable("gl" + t.name);
        Output& size = out["gl" + t.name];
        size.records = o.size();
        size.first = o.size() ? std::string(o.rawRecord(0), static_cast<std::size_t>(o.recordLength())) : std::string();
    }
    return out;
}

// The floor of a full run: every table it reads opened and each numeric cell
// decoded once, every output table replaced by as many records.
void floorRun(const std::map<std::string, Output>& outputs)
{
    std::vector<std::string> inputs;
    for (const transcription::BaseTable& t : transcription::baseTables())
        inputs.push_back(t.name);
    for (const char* list : {"bhgjj", "bhzydm2", "prov_cod", "bxlx", "xxjbz", "flag1"})
        inputs.push_back(list);
    engine::Decimal sum;
    for (const std::string& name : inputs) {
        engine::Table t = model::openTable(name);
        std::vector<int> numeric;
        for (int k = 0; k < static_cast<int>(t.structure().size()); ++k)
            if (t.structure()[static_cast<std::size_t>(k)].type == engine::FieldType::Numeric)
                numeric.push_back(k);
        for (std::size_t i = 0, n = t.size(); i < n; ++i) {
            const engine::Record r = t.record(i);
            for (int k : numeric)
                sum += r.num(k);
        }
    }
    benchmark::DoNotOptimize(sum);
    for (const auto& [name, size] : outputs) {
        engine::Table o = engine::Table::openEmptied(model::tablePath(name));
        o.appendRecords(size.records, size.first);
        o.save();
    }
}

// Arguments: schools, grouping (1 row, 2 type, 3 sponsor).
void fullRunBesideFloor(benchmark::State& state, bool transcription)
{
    national(static_cast<int>(state.range(0)));
    const char* codes[] = {"1", "2", "3"};
    grouping(codes[state.range(1) - 1]);
    fullRun(transcription);
    const std::map<std::string, Output> outputs = outputSizes();
    double run = 0, floor = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        floorRun(outputs);
        const auto t1 = Clock::now();
        fullRun(transcription);
        const auto t2 = Clock::now();
        floor += std::chrono::duration<double>(t1 - t0).count();
        run += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    std::size_t lines = 0;
    for (const auto& [name, size] : outputs)
        lines += size.records;
    state.counters["floor_ms"] = 1000 * floor / static_cast<double>(state.iterations());
    state.counters["ratio"] = run / floor;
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
