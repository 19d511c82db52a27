// The ceilings of the resource tables: a figure at its ceiling gives its
// line, one below gives none.
#pragma once

#include "checks/fixture.h"

#include <string>
#include <vector>

namespace qv::checks::test {

struct CeilingCase {
    const char* bh;
    int column;
    long limit;
    const char* text;  // "[学校产权图书]为[       700]万册"
};

// One school per case and side (codes 10101 on, kind 1): the row `bh` with
// the cell at its ceiling, then one below it. Returns the ceiling lines of
// the log, the school's prefix cut off.
inline std::vector<std::string> ceilingLines(const std::string& table, const std::vector<CeilingCase>& cases)
{
    Root r;
    int code = 10101;
    for (const CeilingCase& c : cases)
        for (long v : {c.limit, c.limit - 1}) {
            const std::string school = std::to_string(code++);
            r.school(school);
            r.row(table, school, c.bh, {{c.column, v}});
        }
    std::vector<std::string> out;
    for (const std::string& l : r.run("chk" + table, true, true))
        if (l.find("]为[") != std::string::npos)
            out.push_back(l.substr(l.find("==>")));
    return out;
}

// The lines expected: each case's text once, at its ceiling.
inline std::vector<std::string> ceilingTexts(const std::vector<CeilingCase>& cases)
{
    std::vector<std::string> out;
    for (const CeilingCase& c : cases)
        out.push_back(std::string("==>") + c.text + "，请核实...");
    return out;
}

}  // namespace qv::checks::test
