// The full check run over the synthetic national data sets of 600 and 3,000
// schools beside its floor, the checks of the staff, resource and supplement
// tables one by one, and the completeness check.
#include "floor.h"

#include "checks/checks.h"
#include "checks/permajor.h"
#include "checks/studentchecks.h"
#include "model/msglog.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using namespace qv;
using bench::Figures;

void registerChecks()
{
    checks::registerModule();
    checks::tables::registerPerMajorChecks();
    checks::registerStudentChecks();
}

// The full check run beside its floor: the tables it reads read once and
// each of their numeric cells decoded once, the log written once.
void fullCheckRun(benchmark::State& state, Figures figures)
{
    bench::NationalRoot root(figures, static_cast<int>(state.range(0)));
    registerChecks();
    bool complete = false;
    bench::besideFloor(state, [&] { complete = checks::checkAllTables(); });
    state.counters["complete"] = complete ? 1 : 0;
}

void BM_fullCheckRun(benchmark::State& state) { fullCheckRun(state, Figures::Faulty); }
void BM_fullCheckRunClean(benchmark::State& state) { fullCheckRun(state, Figures::Clean); }
BENCHMARK(BM_fullCheckRun)->Arg(600)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_fullCheckRunClean)->Arg(600)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Resident memory in MB: the peak since the last reset, or now.
double residentMb(const char* what)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(what))
            return std::stod(line.substr(std::string_view(what).size())) / 1024.0;
    return 0;
}

// The faulty full check run at 12,000 schools once: its peak resident memory
// beside the size of its input files.
void BM_fullCheckRunMemory(benchmark::State& state)
{
    bench::NationalRoot root(Figures::Faulty, static_cast<int>(state.range(0)));
    registerChecks();
    double inputs = 0;
    for (const std::filesystem::path& dir : {engine::dataDir(), engine::localDir()})
        for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(dir))
            if (e.is_regular_file() && !e.path().filename().string().starts_with("xxerr"))
                inputs += static_cast<double>(e.file_size());
    inputs /= 1024.0 * 1024.0;
    double before = 0, peak = 0;
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from now
        before = residentMb("VmRSS:");
        checks::checkAllTables();
        peak = residentMb("VmHWM:");
    }
    state.counters["inputs_MB"] = inputs;
    state.counters["before_MB"] = before;
    state.counters["peak_MB"] = peak;
    state.counters["peak_per_input"] = (peak - before) / inputs;
}
BENCHMARK(BM_fullCheckRunMemory)->Arg(12000)->Unit(benchmark::kMillisecond)->Iterations(1);

// One check over every school of the data set, log emptied first.
void BM_check(benchmark::State& state, const char* table)
{
    bench::NationalRoot root(Figures::Faulty);
    registerChecks();
    for (auto _ : state)
        checks::runCheck(std::string("chk") + table, true, true);
    model::MessageLog log;
    state.counters["lines"] = static_cast<double>(log.findings());
}
BENCHMARK_CAPTURE(BM_check, gjj31, "gjj31")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj32, "gjj32")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj33, "gjj33")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj34, "gjj34")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj35, "gjj35")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj36, "gjj36")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj37, "gjj37")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj38, "gjj38")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj411, "gjj411")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj412, "gjj412")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj42, "gjj42")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj91, "gjj91")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj921, "gjj921")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_check, gjj922, "gjj922")->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_chkgjint(benchmark::State& state)
{
    bench::NationalRoot root(Figures::Faulty);
    for (auto _ : state)
        checks::completeness();
    model::MessageLog log;
    state.counters["lines"] = static_cast<double>(log.lines().size());
}
BENCHMARK(BM_chkgjint)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
