// The synthetic national data sets of the benchmarks (3,000 schools unless
// told, 50 rows per school in the per-major tables), each made on first use
// in an install root of its own, and the baseline a run is measured against.
#pragma once

#include "engine/paths.h"
#include "engine/table.h"
#include "model/install.h"
#include "model/layout.h"
#include "synth/synth.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>

namespace qv::bench {

enum class Figures {
    Clean,   // the consistent figures of a clean year, the shipped tables installed
    Faulty,  // the faulty variant in a bare root, as the check benches have always used it
};

inline void firstRecord(const std::string& table, const std::string& field, const std::string& value)
{
    engine::Table t = engine::Table::exists(model::tablePath(table)) ? engine::Table::open(model::tablePath(table))
                                                                     : model::createTable(table);
    if (t.size() == 0)
        t.appendBlank();
    t.record(0).setText(field, value);
    t.save();
}

// Switches to the data set's root; the guard puts the previous root back.
class NationalRoot {
public:
    explicit NationalRoot(Figures figures, int schools = 3000) : previous_(engine::root())
    {
        static std::map<std::pair<Figures, int>, std::filesystem::path> roots;
        std::filesystem::path& root = roots[{figures, schools}];
        if (root.empty()) {
            const bool clean = figures == Figures::Clean;
            root = synth::temporaryRoot((clean ? "clean-" : "faulty-") + std::to_string(schools));
            if (clean)
                model::installShipped();
            synth::makeNational(synth::Options{schools, 50, 1, {}, !clean});
            synth::markNational();
            if (!engine::Table::exists(model::tablePath("dqdm1")))
                firstRecord("dqdm1", "distcode", "110108");
        }
        engine::setRoot(root);
    }
    ~NationalRoot()
    {
        if (!previous_.empty())
            engine::setRoot(previous_);
    }

private:
    std::filesystem::path previous_;
};

// Decodes each numeric cell of a table once.
inline void decodeNumbers(engine::Table& t)
{
    std::vector<int> numeric;
    for (int k = 0; k < static_cast<int>(t.structure().size()); ++k)
        if (t.structure()[static_cast<std::size_t>(k)].type == engine::FieldType::Numeric)
            numeric.push_back(k);
    engine::Decimal sum;
    for (std::size_t i = 0, n = t.size(); i < n; ++i) {
        const engine::Record r = t.record(i);
        for (int k : numeric)
            sum += r.num(k);
    }
    benchmark::DoNotOptimize(sum);
}

// Opens every base table and decodes each numeric cell once.
inline void openAndDecodeBaseTables()
{
    for (const model::TableLayout* l : model::layoutsOf(model::TableKind::Base)) {
        engine::Table t = model::openTable(l->name);
        decodeNumbers(t);
    }
}

}  // namespace qv::bench
