// The per-major entry grid's rows: opening a school of 1,000 rows of table
// 211 with its header restamp and padding, and the save, leave and re-sort
// of the 保存 key, over a table of 20 such schools; the save of one school's
// 212 grid at national level beside its floor.
#include "floor.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "forms/majors.h"
#include "forms/particulars.h"
#include "forms/rows.h"
#include "model/install.h"
#include "model/layout.h"
#include "synth/synth.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace qv;

constexpr const char* kSchool = "10010";

forms::SchoolHeader school()
{
    static forms::SchoolHeader header = [] {
        synth::temporaryRoot("forms");
        synth::makeNational(synth::Options{20, 1000, 1, {"gjj211"}});
        forms::SchoolHeader h;
        engine::Table t = model::openTable("gjj11");
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (t.record(i).trimmed("xxdm") != kSchool)
                continue;
            const auto& names = model::schoolHeaderNames();
            for (std::size_t f = 0; f < names.size(); ++f)
                h[f] = t.record(i).trimmed(names[f]);
        }
        // A header that differs from the rows', so that every opening restamps them.
        h[1] += "（新）";
        return h;
    }();
    return header;
}

void BM_openSchool211(benchmark::State& state)
{
    const forms::SchoolHeader h = school();
    const forms::FormParticulars& p = forms::particulars("gjj211");
    for (auto _ : state) {
        forms::EntryBuffer buffer(p, h);
        benchmark::DoNotOptimize(buffer.size());
    }
}
BENCHMARK(BM_openSchool211)->Unit(benchmark::kMillisecond);

// 保存: the save step over a changed cell, the leave step and the re-sort.
void BM_saveSchool211(benchmark::State& state)
{
    const forms::SchoolHeader h = school();
    const forms::FormParticulars& p = forms::particulars("gjj211");
    long n = 0;
    for (auto _ : state) {
        forms::EntryBuffer buffer(p, h);
        engine::Record r = buffer.table().record(buffer.materialise(0));
        r.setNum("x1", engine::Decimal(++n));
        buffer.save();
        buffer.leave();
        forms::resortSchool(p, kSchool);
    }
}
BENCHMARK(BM_saveSchool211)->Unit(benchmark::kMillisecond);

// One school's 212 grid saved at national level over the synthetic set of
// 600 or 3,000 schools (50 rows a school): the grid opened, a cell keyed, the
// save (the rows stored, blank keys purged, the major codes mapped, the
// school re-sorted). Beside the floor of the tables it reads read once and
// of the table written once, both timed in the same iterations; the counter
// `ratio` is the save's time over the floor's. Argument 1: the save as one
// rewrite (1) or as its steps each over the stored table (0).
struct National212 {
    std::filesystem::path root;
    forms::SchoolHeader header;
};

const National212& national212(int schools)
{
    static std::map<int, National212> sets;
    National212& set = sets[schools];
    if (set.root.empty()) {
        set.root = synth::temporaryRoot("forms212-" + std::to_string(schools));
        model::installShipped();
        synth::makeNational(synth::Options{schools, 50, 1, {"gjj212"}});
        synth::markNational();
        engine::Table t = model::openTable("gjj212");
        const auto& names = model::schoolHeaderNames();
        for (std::size_t f = 0; f < names.size(); ++f)
            set.header[f] = t.size() ? t.record(t.size() / 2).trimmed(names[f]) : std::string();
    }
    engine::setRoot(set.root);
    return set;
}

void BM_saveSchool212(benchmark::State& state)
{
    const National212& set = national212(static_cast<int>(state.range(0)));
    const bool oneWrite = state.range(1) == 1;
    const forms::FormParticulars& p = forms::particulars("gjj212");
    const std::string school = set.header[0];
    long n = 0;
    const auto save = [&] {
        forms::EntryBuffer buffer(p, set.header);
        buffer.table().record(buffer.materialise(0)).setNum("x1", engine::Decimal(++n));
        if (oneWrite) {
            buffer.saveAndLeave([&](engine::Table& t) { forms::afterSave(p, t, school); });
        } else {
            buffer.save();
            buffer.leave();
            forms::mapMajorCodes(p);
            forms::resortSchool(p, school);
        }
    };
    // The floor: the tables the save reads read once (the one school's
    // cells need no decoding), the table written once.
    const bench::Floor floor(save, bench::noCells, true);
    bench::Sides sides;
    for (auto _ : state) {
        sides.floor(floor);
        state.SetIterationTime(sides.run(save));
    }
    sides.count(state, floor);
    state.counters["rows"] = static_cast<double>(model::openTable("gjj212").size());
}
BENCHMARK(BM_saveSchool212)
    ->ArgsProduct({{600, 3000}, {0, 1}})
    ->ArgNames({"schools", "oneWrite"})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
