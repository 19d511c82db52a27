// Writing spreadsheet files: a 16,000-row, 30-column sheet, directly and as
// the copy of a table.
#include "engine/paths.h"
#include "engine/table.h"
#include "xls/reader.h"
#include "xls/sheetcopy.h"
#include "xls/workbook.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kRows = 16000;
constexpr int kColumns = 30;

// Ten text columns (codes with leading zeros, Chinese names), twenty numbers.
void BM_WriteSheet(benchmark::State& state)
{
    for (auto _ : state) {
        qv::xls::Workbook wb;
        qv::xls::Sheet& s = wb.addSheet("gjj211");
        for (int c = 1; c <= kColumns; ++c)
            s.setText(1, c, "x" + std::to_string(c));
        for (int r = 2; r <= kRows + 1; ++r) {
            for (int c = 1; c <= 10; ++c)
                s.setText(r, c, c % 2 ? "0" + std::to_string(10000 + r % 977) : "北京大学" + std::to_string(r % 53));
            for (int c = 11; c <= kColumns; ++c)
                s.setNumber(r, c, r * 0.5 + c);
        }
        const std::string bytes = wb.bytes();
        benchmark::DoNotOptimize(bytes.data());
        state.counters["bytes"] = static_cast<double>(bytes.size());
    }
    state.counters["cells/s"] =
        benchmark::Counter(static_cast<double>(kRows) * kColumns, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WriteSheet)->Unit(benchmark::kMillisecond);

// The engine's copy of a table to a spreadsheet file, file written.
void BM_CopyTableToSheet(benchmark::State& state)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quenvar-bench-xls";
    std::filesystem::create_directories(dir);
    qv::engine::Structure fields;
    for (int c = 1; c <= 10; ++c)
        fields.push_back(qv::engine::C("c" + std::to_string(c), 20));
    for (int c = 11; c <= kColumns; ++c)
        fields.push_back(qv::engine::N("x" + std::to_string(c), 10, c % 3 == 0 ? 2 : 0));
    qv::engine::Table t = qv::engine::Table::create(dir / "bench", fields);
    for (int r = 0; r < kRows; ++r) {
        qv::engine::Record rec = t.appendBlank();
        for (int c = 0; c < 10; ++c)
            rec.setText(c, c % 2 ? "0" + std::to_string(10000 + r % 977) : "北京大学" + std::to_string(r % 53));
        for (int c = 10; c < kColumns; ++c)
            rec.setNum(c, r + c);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::xls::copyToSheet(t, dir / "bench.xls"));
    state.counters["cells/s"] =
        benchmark::Counter(static_cast<double>(kRows) * kColumns, benchmark::Counter::kIsIterationInvariantRate);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_CopyTableToSheet)->Unit(benchmark::kMillisecond);

// Reading such a sheet back.
void BM_ReadSheet(benchmark::State& state)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quenvar-bench-xls-read";
    std::filesystem::create_directories(dir);
    qv::xls::Workbook wb;
    qv::xls::Sheet& s = wb.addSheet("s");
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c) {
            if (c <= 10)
                s.setText(r, c, "0" + std::to_string(10000 + r % 977));
            else
                s.setNumber(r, c, r + c);
        }
    const auto file = dir / "read.xls";
    wb.save(file);
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::xls::readFirstSheet(file).rowCount());
    state.counters["cells/s"] =
        benchmark::Counter(static_cast<double>(kRows) * kColumns, benchmark::Counter::kIsIterationInvariantRate);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_ReadSheet)->Unit(benchmark::kMillisecond);

}  // namespace
