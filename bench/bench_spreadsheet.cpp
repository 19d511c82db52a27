// The spreadsheet export and load over a national root: the header-template
// fill of the whole family of summary tables and of their transcriptions
// (every summary row with its national line and 31 unit lines), the plain
// copy of the summary tables, and the plain copy and the load of every base
// table of the synthetic data set (300 schools, 50 rows per school in the
// per-major tables).
#include "engine/paths.h"
#include "engine/table.h"
#include "model/install.h"
#include "model/layout.h"
#include "model/messages.h"
#include "spreadsheet/fill.h"
#include "spreadsheet/load.h"
#include "spreadsheet/plain.h"
#include "synth/synth.h"
#include "xls/templates.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace qv;

constexpr int kUnits = 32;  // the national line and 31 provinces

void setFlag1(const std::string& level)
{
    engine::Table t = engine::Table::open(model::tablePath("flag1"), engine::OpenMode::Exclusive);
    if (t.size() == 0)
        t.appendBlank();
    t.record(0).setText("level1", level);
    t.record(0).setText("dist1", "00");
    t.save();
}

// `lines` lines of every row of a summary table's layout into `path`.
void fillSummary(const model::TableLayout& l, const fs::path& path, int unitsPerRow)
{
    engine::Table t = engine::Table::open(path, engine::OpenMode::Exclusive);
    const int rows = std::max(1, l.rowCount);
    for (int r = 0; r < rows; ++r)
        for (int u = 0; u < unitsPerRow; ++u) {
            engine::Record rec = t.appendBlank();
            for (std::size_t f = 0; f < l.fields.size(); ++f) {
                const engine::Field& fd = l.fields[f];
                const int i = static_cast<int>(f);
                if (fd.type == engine::FieldType::Char)
                    rec.setText(i, fd.name == "bh" ? std::to_string(10 + r % 90) : "单位" + std::to_string(u));
                else if (fd.type == engine::FieldType::Numeric)
                    rec.setNum(i, engine::Decimal((r * 7 + u * 3 + i) % 9973));
            }
        }
    t.save();
}

struct Fixture {
    fs::path root;
};

const Fixture& fixture()
{
    static Fixture f = [] {
        Fixture x;
        x.root = synth::temporaryRoot("spreadsheet");
        synth::makeNational(synth::Options{300, 50, 1, {}});
        model::installShipped();
        setFlag1("1");
        ui::setMessageHandler([](const ui::Message& m) {
            return m.buttons == ui::Buttons::Ok ? ui::Answer::Ok : m.buttons == ui::Buttons::OkCancel ? ui::Answer::Ok
                                                                                                    : ui::Answer::Yes;
        });
        ui::setWaitHandler([](const std::string&, ui::WaitEnd) {});
        for (const model::TableLayout* l : model::summaryTables()) {
            fillSummary(*l, model::tablePath(l->name), 1);
            if (const model::TableLayout* gl = model::transcriptionOf(l->name))
                fillSummary(*gl, model::tablePath(gl->name), kUnits);
            xls::ensureTemplate(l->name);  // made once, as on first use
        }
        return x;
    }();
    return f;
}

fs::path emptyFolder(const std::string& name)
{
    const fs::path dir = engine::root() / "xls" / name;
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir;
}

void fill(benchmark::State& state, const char* window)
{
    fixture();
    std::size_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        spreadsheet::FillJob job;
        job.spec = spreadsheet::findFillSpec(window);
        job.folder = emptyFolder(window);
        job.trash = [](const fs::path& p) { fs::remove(p); };
        state.ResumeTiming();
        written = spreadsheet::runFill(job).written.size();
    }
    state.counters["workbooks"] = static_cast<double>(written);
}

void BM_FillSummaryFamily(benchmark::State& state) { fill(state, "excelzbt"); }
BENCHMARK(BM_FillSummaryFamily)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FillSummaryTranscriptionFamily(benchmark::State& state) { fill(state, "excelzgb"); }
BENCHMARK(BM_FillSummaryTranscriptionFamily)->Unit(benchmark::kMillisecond)->Iterations(3);

void plain(benchmark::State& state, const char* window)
{
    fixture();
    std::size_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        spreadsheet::PlainJob job;
        job.spec = spreadsheet::findPlainSpec(window);
        job.folder = emptyFolder(window);
        job.trash = [](const fs::path& p) { fs::remove(p); };
        state.ResumeTiming();
        written = spreadsheet::copyPlain(job).written.size();
    }
    state.counters["files"] = static_cast<double>(written);
}

void BM_PlainCopySummaryFamily(benchmark::State& state) { plain(state, "excelallz"); }
BENCHMARK(BM_PlainCopySummaryFamily)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainCopyBaseTablesNational(benchmark::State& state) { plain(state, "excelallj"); }
BENCHMARK(BM_PlainCopyBaseTablesNational)->Unit(benchmark::kMillisecond)->Iterations(3);

// The load of every base table into emptied tables (the data folder put back after).
void BM_LoadBaseTablesNational(benchmark::State& state)
{
    fixture();
    const fs::path files = emptyFolder("load");
    {
        spreadsheet::PlainJob job;
        job.spec = spreadsheet::findPlainSpec("excelallj");
        job.folder = files;
        spreadsheet::copyPlain(job);
    }
    const fs::path saved = engine::root() / "data-saved";
    std::error_code ec;
    fs::remove_all(saved, ec);
    fs::copy(engine::dataDir(), saved, fs::copy_options::recursive);
    std::size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rows = 0;
        for (const std::string& t : spreadsheet::choosableLoadTables()) {
            engine::Table table = engine::Table::open(engine::dataDir() / t, engine::OpenMode::Exclusive);
            table.zap();
            table.save();
        }
        state.ResumeTiming();
        spreadsheet::loadAllTables(files);
        state.PauseTiming();
        for (const std::string& t : spreadsheet::choosableLoadTables())
            rows += engine::Table::open(engine::dataDir() / t).size();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
    fs::remove_all(engine::dataDir(), ec);
    fs::rename(saved, engine::dataDir(), ec);
}
BENCHMARK(BM_LoadBaseTablesNational)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
