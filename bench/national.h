// The synthetic national data sets of the benchmarks (3,000 schools unless
// told, 50 rows per school in the per-major tables), each made on first use
// in an install root of its own.
#pragma once

#include "engine/paths.h"
#include "engine/table.h"
#include "model/install.h"
#include "model/layout.h"
#include "synth/synth.h"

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

}  // namespace qv::bench
