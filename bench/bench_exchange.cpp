// Receiving a whole province (about 100 schools, every base table and gjj11)
// into a national root of the synthetic data set (3,000 schools, 50 rows per
// school in the per-major tables): into a root that holds the province's
// schools already (each one replaced), and into one that lacks them. The
// root in use before is put back after each. Each iteration also times the
// floor of the receive, its inputs read once (every exchange file, its
// numbers decoded, and every table of ours) and its outputs written once
// (the tables of ours it replaces, the log), and the ratio of the two is
// printed.
#include "floor.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "exchange/receive.h"
#include "exchange/send.h"
#include "model/install.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "synth/synth.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace qv;

const char* const kProvince = "11";

void setFlag1(const std::string& level, const std::string& dist)
{
    engine::Table t = engine::Table::open(model::tablePath("flag1"), engine::OpenMode::Exclusive);
    if (t.size() == 0)
        t.appendBlank();
    t.record(0).setText("level1", level);
    t.record(0).setText("dist1", dist);
    t.save();
}

// The national root, the province's exchange folder (sent at province
// level), and a copy of the data folder without the province.
struct Fixture {
    fs::path root, folder, without, with;
    std::size_t schools = 0;
};

const Fixture& fixture()
{
    static Fixture f = [] {
        Fixture x;
        x.root = synth::temporaryRoot("exchange");
        synth::makeNational(synth::Options{3000, 50, 1, {}});
        model::installShipped();  // the control tables and the table list
        x.folder = x.root / "上报" / "province";
        fs::create_directories(x.folder);
        setFlag1("2", kProvince);
        exchange::recordSendLevel(exchange::readLevel());
        const std::optional<engine::Condition> rows = exchange::recordedRows();
        exchange::SendJob job;
        job.items = exchange::sendItems(exchange::SendWalk::BaseTables);
        job.folder = x.folder;
        job.rows = &*rows;
        job.notes = false;
        exchange::sendTables(job);
        {
            engine::Table t = engine::Table::open(x.folder / "gjj11");
            x.schools = t.size();
        }
        setFlag1("1", "00");
        x.with = x.root / "with";
        x.without = x.root / "without";
        fs::copy(engine::dataDir(), x.with, fs::copy_options::recursive);
        for (const std::string& t : exchange::choiceTables()) {
            engine::Table table = engine::Table::open(engine::dataDir() / t, engine::OpenMode::Exclusive);
            table.remove([](const engine::Record& r) { return r.trimmed("provcode") == kProvince; });
            table.pack();
            table.save();
        }
        fs::copy(engine::dataDir(), x.without, fs::copy_options::recursive);
        return x;
    }();
    return f;
}

void restore(const fs::path& from)
{
    fs::remove_all(engine::dataDir());
    fs::copy(from, engine::dataDir(), fs::copy_options::recursive);
}

void receiveProvince(benchmark::State& state, bool present)
{
    const fs::path previous = engine::root();
    const Fixture& f = fixture();
    engine::setRoot(f.root);
    const auto receive = [&] {
        model::LogSession log;
        exchange::mergeCodes(exchange::codeMerge("rececd_n"), f.folder, f.folder.string());
        exchange::mergeBaseTables(exchange::baseMerge("recej_n"), f.folder, f.folder.string());
        log.finish();
    };
    // The floor: the exchange files read and their numbers decoded, our
    // tables read (their numbers need no decoding) and written as the
    // receive leaves them.
    restore(present ? f.with : f.without);
    const bench::Floor floor(
        receive,
        [&](const engine::Table& t) { return t.path().parent_path() == f.folder ? bench::everyNumber(t) : bench::noCells(t); },
        true);
    bench::Sides sides;
    for (auto _ : state) {
        state.PauseTiming();
        restore(present ? f.with : f.without);
        sides.floor(floor);
        restore(present ? f.with : f.without);
        state.ResumeTiming();
        sides.run(receive);
    }
    sides.count(state, floor);
    state.counters["schools"] = static_cast<double>(f.schools);
    model::MessageLog log;
    state.counters["lines"] = static_cast<double>(log.lines().size());
    engine::setRoot(previous);
}

void BM_receiveProvinceReplacing(benchmark::State& state)
{
    receiveProvince(state, true);
}
BENCHMARK(BM_receiveProvinceReplacing)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_receiveProvinceNew(benchmark::State& state)
{
    receiveProvince(state, false);
}
BENCHMARK(BM_receiveProvinceNew)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
