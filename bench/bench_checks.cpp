// The checks over the synthetic national data set (3,000 schools), all
// schools, fresh log.
#include "checks/checks.h"
#include "engine/paths.h"
#include "engine/table.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "model/progs.h"
#include "synth/synth.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace qv;

void national()
{
    static bool ready = false;
    if (ready)
        return;
    synth::temporaryRoot("checks");
    synth::makeNational(synth::Options{3000, 50, 1, {}, true});
    if (!engine::Table::exists(model::tablePath("flag1"))) {
        engine::Table flag1 = model::createTable("flag1");
        engine::Record r = flag1.appendBlank();
        r.setText("level1", "1");
        r.setText("dist1", "00");
        flag1.save();
    }
    if (!engine::Table::exists(model::tablePath("dqdm1"))) {
        engine::Table counties = model::createTable("dqdm1");
        counties.appendBlank().setText("distcode", "110108");
        counties.save();
    }
    checks::registerModule();
    ready = true;
}

void runCheck(benchmark::State& state, const char* program)
{
    national();
    for (auto _ : state)
        progs::run(program, true, true);
    model::MessageLog log;
    state.counters["lines"] = static_cast<double>(log.findings());
}

// The check key of an entry grid: one school, fresh log.
void BM_bchkgjj231_oneSchool(benchmark::State& state)
{
    national();
    {
        engine::Table t = engine::Table::exists(model::tablePath("xxdm1")) ? engine::Table::open(model::tablePath("xxdm1"))
                                                                           : model::createTable("xxdm1");
        if (t.size() == 0)
            t.appendBlank();
        t.record(0).setText("chkxxdm", "11500");
        t.save();
    }
    for (auto _ : state)
        progs::run("bchkgjj231", true, false);
}
BENCHMARK(BM_bchkgjj231_oneSchool)->Unit(benchmark::kMillisecond);

void BM_chkgjj11(benchmark::State& s) { runCheck(s, "chkgjj11"); }
void BM_chkgjj231(benchmark::State& s) { runCheck(s, "chkgjj231"); }
void BM_chkgjj232(benchmark::State& s) { runCheck(s, "chkgjj232"); }
void BM_chkgjj27(benchmark::State& s) { runCheck(s, "chkgjj27"); }
void BM_chkgjj28(benchmark::State& s) { runCheck(s, "chkgjj28"); }

BENCHMARK(BM_chkgjj11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_chkgjj231)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_chkgjj232)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_chkgjj27)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_chkgjj28)->Unit(benchmark::kMillisecond);

}  // namespace
