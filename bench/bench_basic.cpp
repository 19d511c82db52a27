// The basic-situation builders, the school-count report and the filled
// header template over the synthetic national data set (3,000 schools), in
// an install root of their own; the root in use before is put back after each.
#include "basic/basic.h"
#include "engine/paths.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "synth/synth.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace qv;

struct NationalRoot {
    fs::path previous;
    NationalRoot()
    {
        previous = engine::root();
        static fs::path root;
        if (root.empty()) {
            root = synth::temporaryRoot("basic");
            synth::makeNational(synth::Options{
                3000, 50, 1, {"gjj231", "gjj261", "gjj31", "gjj35", "gjj37", "gjj411", "gjj412", "gjj42"}});
            for (const char* t : {"flag1", "xxerr1", "gxjbqk", "crjbqk", "mbjbqk", "yjjbqk", "bhjbqk"})
                model::createTable(t).save();
            engine::Table flag1 = model::openTable("flag1", engine::OpenMode::Exclusive);
            flag1.appendBlank();
            flag1.save();
            engine::Table list = model::openTable("bhjbqk", engine::OpenMode::Exclusive);
            engine::Record r = list.appendBlank();
            r.setText("tabcode", "gxjbqk");
            r.setText("bh", "01");
            r.setNum("bline", 8);
            list.save();
        }
        engine::setRoot(root);
    }
    ~NationalRoot()
    {
        if (!previous.empty())
            engine::setRoot(previous);
    }
};

void setChoice(const char* choice)
{
    engine::Table flag1 = model::openTable("flag1", engine::OpenMode::Exclusive);
    flag1.record(0).setText("level3", choice);
    flag1.save();
}

void build(benchmark::State& state, const char* table, const char* choice)
{
    NationalRoot root;
    setChoice(choice);
    for (auto _ : state)
        basic::build(table);
    state.counters["rows"] = static_cast<double>(model::openTable(table).size());
}

void BM_gengxjbqk_sponsor(benchmark::State& state) { build(state, "gxjbqk", "1"); }
void BM_gengxjbqk_category(benchmark::State& state) { build(state, "gxjbqk", "3"); }
void BM_genyjjbqk_type(benchmark::State& state) { build(state, "yjjbqk", "2"); }
BENCHMARK(BM_gengxjbqk_sponsor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_gengxjbqk_category)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_genyjjbqk_type)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_datacl(benchmark::State& state)
{
    NationalRoot root;
    for (auto _ : state)
        basic::schoolCount();
    state.counters["lines"] = static_cast<double>(model::MessageLog().lines().size());
}
BENCHMARK(BM_datacl)->Unit(benchmark::kMillisecond)->Iterations(3);

// The filled header template of the regular institutions' table, every
// school a row.
void BM_excjbqkb_gx(benchmark::State& state)
{
    NationalRoot root;
    setChoice("1");
    basic::build("gxjbqk");
    const basic::SheetTable t = basic::sheetTables().at(0);
    const fs::path out = engine::tempDir() / "djbqkgx.xls";
    for (auto _ : state)
        basic::writeHeaded(t, out);
    state.counters["bytes"] = static_cast<double>(fs::file_size(out));
}
BENCHMARK(BM_excjbqkb_gx)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
