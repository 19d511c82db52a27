// The lines a full check run writes over the synthetic national data set,
// grouped by shape (school codes and numbers masked), most frequent first,
// each with one example: what keeps the consistent set from being clean.
//   quenvar_synth_shapes [schools] [--faulty]
#include "checks/checks.h"
#include "checks/permajor.h"
#include "checks/studentchecks.h"
#include "engine/paths.h"
#include "engine/table.h"
#include "model/install.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "synth/synth.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    using namespace qv;
    int schools = 200;
    bool faulty = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--faulty") == 0)
            faulty = true;
        else
            schools = std::atoi(argv[i]);
    }
    synth::temporaryRoot("shapes");
    model::installShipped();
    synth::makeNational(synth::Options{schools, 60, 1, {}, faulty});
    synth::markNational();
    checks::registerModule();
    checks::tables::registerPerMajorChecks();
    checks::registerStudentChecks();
    checks::checkAllTables();

    model::MessageLog log;
    std::map<std::string, std::pair<int, std::string>> shapes;
    const std::regex code(R"(\(\d{5}\)|\[\d{5}\])"), number(R"(-?\d+)"), blanks(" +");
    for (const std::string& l : log.lines()) {
        const std::size_t arrow = l.find("->");
        const std::string table = arrow == std::string::npos ? std::string() : l.substr(0, arrow);
        std::string s = std::regex_replace(l.substr(table.size()), code, "(S)");
        s = table + std::regex_replace(std::regex_replace(s, number, "N"), blanks, " ");
        auto& [count, example] = shapes[s];
        if (count++ == 0)
            example = l;
    }
    std::vector<std::pair<int, std::string>> order;
    for (const auto& [s, v] : shapes)
        order.emplace_back(v.first, s);
    std::sort(order.rbegin(), order.rend());
    std::cout << log.findings() << " findings, " << shapes.size() << " shapes\n";
    for (const auto& [count, s] : order)
        std::cout << count << "\t" << s << "\n\t" << shapes[s].second << "\n";
    return 0;
}
