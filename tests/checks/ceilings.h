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

// The land and book ceilings that tables 411 and 41 share: columns 1 to 5
// of row 01, then of row 03.
inline std::vector<CeilingCase> landAndBooks(const std::string& bh)
{
    if (bh == "01")
        return {
            {"01", 1, 11000000, "[学校产权学校占地面积]为[  11000000]平方米"},
            {"01", 2, 6000000, "[学校产权绿化用地面积]为[   6000000]平方米"},
            {"01", 3, 650000, "[学校产权运动场地面积]为[    650000]平方米"},
            {"01", 4, 700, "[学校产权图书]为[       700]万册"},
            {"01", 5, 150, "[学校产权图书当年新增]为[       150]万册"},
        };
    return {
        {"03", 1, 5100000, "[非学校产权独立使用的学校占地面积]为[   5100000]平方米"},
        {"03", 2, 1000000, "[非学校产权独立使用的绿化用地面积]为[   1000000]平方米"},
        {"03", 3, 400100, "[非学校产权独立使用的运动场地面积]为[    400100]平方米"},
        {"03", 4, 16000, "[非学校产权独立使用的图书]为[     16000]万册"},
        {"03", 5, 6000, "[非学校产权独立使用的图书当年新增]为[      6000]万册"},
    };
}

// Cases one after the other.
inline std::vector<CeilingCase> join(std::initializer_list<std::vector<CeilingCase>> parts)
{
    std::vector<CeilingCase> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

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
