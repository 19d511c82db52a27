// The cells x<i> of each source table that summary classifications add up:
// what the floors of the summary runs and of the summary transcriptions
// decode.
#pragma once

#include "floor.h"

#include "summary/frame.h"

#include <map>
#include <set>
#include <string>
#include <variant>

namespace qv::bench {

class SummaryCells {
public:
    // The cells the takes of `b` add, and x16 of its institution list's
    // tables where it carries it; `countedFrom` names a source's table file
    // where it is not its own.
    void add(const summary::Builder& b, const std::map<std::string, std::string, std::less<>>& countedFrom = {})
    {
        const auto fileOf = [&](const std::string& table) {
            const auto it = countedFrom.find(table);
            return it == countedFrom.end() ? table : fs::path(it->second).stem().string();
        };
        for (const summary::Test& t : b.tests)
            if (const summary::Take* take = std::get_if<summary::Take>(&t)) {
                std::set<std::string>& cells = cells_[fileOf(b.sources[static_cast<std::size_t>(take->source)].table)];
                for (const summary::Cell& c : take->cells)
                    cells.insert("x" + std::to_string(c.from));
                for (const summary::Cells& choice : take->choices)
                    for (const summary::Cell& c : choice)
                        cells.insert("x" + std::to_string(c.from));
            }
        if (b.list && b.list->x16)
            for (const summary::ListSource& s : b.list->sources)
                cells_[fileOf(s.table)].insert("x16");
    }
    Decodes decodes() const
    {
        return [cells = cells_](const engine::Table& t) {
            const auto it = cells.find(t.name());
            return it == cells.end() ? Decoded{} : namedNumbers(t, it->second);
        };
    }

private:
    std::map<std::string, std::set<std::string>> cells_;
};

}  // namespace qv::bench
