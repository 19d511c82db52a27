// The maintenance and analysis scripts over the synthetic national data set
// (3,000 schools, 200 rows per school in the per-major tables), run through
// their command line in an install root of their own; the root in use
// before is put back after each.
#include "engine/paths.h"
#include "scripts/script.h"
#include "synth/synth.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace qv;

struct NationalRoot {
    fs::path previous;
    fs::path root;
    NationalRoot()
    {
        previous = engine::root();
        static fs::path made;
        if (made.empty()) {
            made = synth::temporaryRoot("scripts");
            synth::makeNational(synth::Options{3000, 200, 1, {}});
        }
        root = made;
        engine::setRoot(made);
    }
    ~NationalRoot()
    {
        if (!previous.empty())
            engine::setRoot(previous);
    }
};

// `working`: the script takes its working folder (the root's temp).
void script(benchmark::State& state, const std::string& name, bool working = false)
{
    NationalRoot national;
    std::vector<std::string> args = {name, "--root", national.root.string()};
    if (working)
        args.push_back((national.root / "temp").string());
    int status = 0;
    for (auto _ : state) {
        std::ostringstream out, err;
        status = scripts::runCommand(args, out, err);
        if (status != 0)
            state.SkipWithError(err.str().c_str());
    }
    state.counters["status"] = status;
}

void BM_ScriptDatazt3(benchmark::State& state) { script(state, "datazt3"); }
void BM_ScriptP019b(benchmark::State& state) { script(state, "p019b", true); }
void BM_ScriptP020(benchmark::State& state) { script(state, "p020_06", true); }
void BM_ScriptFx13(benchmark::State& state) { script(state, "fx13"); }
BENCHMARK(BM_ScriptDatazt3)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScriptP019b)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScriptP020)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScriptFx13)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
