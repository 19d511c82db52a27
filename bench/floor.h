// A national run beside its floor, in the same benchmark: each iteration runs
// the floor (every base table opened and decoded once, the run's outputs
// written once) and then the run, both timed; the counters give the floor's
// time and the ratio of the run to it.
#pragma once

#include "national.h"

#include "engine/table.h"
#include "model/msglog.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace qv::bench {

// The tables a run wrote, held as they stand, to be written again.
class Outputs {
public:
    void add(const std::filesystem::path& path)
    {
        engine::Table t = engine::Table::open(path);
        Held h{path, t.structure(), {}};
        const engine::Structure& s = t.structure();
        for (std::size_t i = 0; i < t.size(); ++i) {
            const engine::Record r = t.record(i);
            for (int k = 0; k < static_cast<int>(s.size()); ++k) {
                if (s[static_cast<std::size_t>(k)].type == engine::FieldType::Numeric)
                    h.cells.emplace_back(r.num(k));
                else
                    h.cells.emplace_back(r.text(k));
            }
        }
        tables_.push_back(std::move(h));
    }
    // Each table emptied and written again with its records, every cell set.
    void write() const
    {
        for (const Held& h : tables_) {
            engine::Table t = engine::Table::openEmptied(h.path);
            const std::size_t n = h.structure.size();
            for (std::size_t c = 0; c < h.cells.size(); c += n) {
                engine::Record r = t.appendBlank();
                for (std::size_t k = 0; k < n; ++k) {
                    const Cell& cell = h.cells[c + k];
                    if (const engine::Decimal* d = std::get_if<engine::Decimal>(&cell))
                        r.setNum(static_cast<int>(k), *d);
                    else
                        r.setText(static_cast<int>(k), std::get<std::string>(cell));
                }
            }
            t.save();
        }
    }
    std::size_t size() const { return tables_.size(); }

private:
    using Cell = std::variant<engine::Decimal, std::string>;
    struct Held {
        std::filesystem::path path;
        engine::Structure structure;
        std::vector<Cell> cells;
    };
    std::vector<Held> tables_;
};

// Runs `run` once to learn its outputs (`outputs` names them), then in each
// iteration the floor and the run.
inline void besideFloor(benchmark::State& state, const std::function<void()>& run,
                        const std::function<std::vector<std::filesystem::path>()>& outputs)
{
    run();
    Outputs written;
    for (const std::filesystem::path& p : outputs())
        written.add(p);
    using Clock = std::chrono::steady_clock;
    Clock::duration floor{}, runs{};
    for (auto _ : state) {
        state.PauseTiming();
        Clock::time_point t = Clock::now();
        openAndDecodeBaseTables();
        written.write();
        floor += Clock::now() - t;
        state.ResumeTiming();
        t = Clock::now();
        run();
        runs += Clock::now() - t;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = std::chrono::duration<double, std::milli>(floor).count() / n;
    state.counters["ratio"] = std::chrono::duration<double>(runs).count() / std::chrono::duration<double>(floor).count();
    state.counters["outputs"] = static_cast<double>(written.size());
    state.counters["lines"] = static_cast<double>(model::MessageLog().findings());
}

}  // namespace qv::bench
