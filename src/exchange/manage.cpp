#include "exchange/manage.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/layout.h"

#include <algorithm>
#include <system_error>

namespace qv::exchange {

using engine::trim;

std::vector<fs::path> clearedTables(Clearing what)
{
    std::vector<fs::path> out;
    const std::vector<std::string> base = tableWalk("gjj");
    switch (what) {
    case Clearing::BaseTables:
    case Clearing::BaseAndCodes:
        for (const std::string& t : base)
            if (what == Clearing::BaseAndCodes || t != "gjj11")
                out.push_back(engine::dataDir() / t);
        break;
    case Clearing::Derived: {
        const std::vector<std::string> summary = tableWalk("gjz");
        const fs::path local = engine::localDir();
        for (const std::string& t : base)
            if (t != "gjj93")
                out.push_back(local / ("p" + t));
        for (const std::string& t : base)
            if (t != "gjj11" && t != "gjj93")
                out.push_back(local / ("gl" + t));
        for (const std::string& t : summary)
            out.push_back(engine::dataDir() / t);
        out.push_back(engine::dataDir() / "gjz11");
        for (const std::string& t : summary)
            out.push_back(local / ("p" + t));
        for (const std::string& t : summary)
            if (t != "gjz11")
                out.push_back(local / ("gl" + t));
        if (engine::Table::exists(local / "bhjbqk")) {
            engine::Table list = engine::Table::open(local / "bhjbqk");
            const int tabcode = list.field("tabcode");
            for (std::size_t i = 0; i < list.size(); ++i) {
                const std::string name = engine::asciiLower(list.record(i).trimmed(tabcode));
                if (!list.record(i).deleted() && plainName(name))
                    out.push_back(local / name);
            }
        }
        out.push_back(local / "combtemp");
        break;
    }
    }
    return out;
}

std::vector<fs::path> chosenBaseTables(const std::vector<std::string>& tables)
{
    std::vector<fs::path> out;
    for (const std::string& t : choiceTables())
        if (std::find(tables.begin(), tables.end(), t) != tables.end())
            out.push_back(engine::dataDir() / t);
    return out;
}

std::size_t emptyTables(const std::vector<fs::path>& tables)
{
    std::size_t n = 0;
    for (const fs::path& p : tables) {
        if (!engine::Table::exists(p))
            continue;
        engine::Table t = engine::Table::open(p, engine::OpenMode::Exclusive);
        t.zap();
        t.save();
        ++n;
    }
    return n;
}

std::string schoolToDelete()
{
    engine::Table t = model::openTable("xxdm1");
    if (t.size() == 0)
        return {};
    std::string code = t.record(0).text("delxxdm");
    code.erase(std::remove(code.begin(), code.end(), ' '), code.end());
    return code;
}

std::size_t deleteRows(Deletion what, std::string_view code, const std::vector<std::string>& tables)
{
    const Level level = readLevel();
    std::vector<std::string> names;
    std::string field = "xxdm";
    std::string value;
    bool equal = true;  // rows equal to the value go; else rows that differ
    switch (what) {
    case Deletion::OneSchoolKeepCode:
    case Deletion::OneSchool:
    case Deletion::ChosenTables:
    case Deletion::OneCode:
        value = trim(code);
        if (value.empty())
            return 0;
        if (what == Deletion::OneCode) {
            names = {"gjj11"};
        } else if (what == Deletion::ChosenTables) {
            for (const fs::path& p : chosenBaseTables(tables))
                names.push_back(p.filename().string());
        } else {
            for (const std::string& t : tableWalk("gjj"))
                if (what == Deletion::OneSchool || t != "gjj11")
                    names.push_back(t);
        }
        break;
    case Deletion::OtherProvinces:
    case Deletion::OtherProvinceCodes:
        if (level.dist.empty() || level.dist == "00")
            return 0;
        field = "provcode";
        value = level.dist;
        equal = false;
        if (what == Deletion::OtherProvinceCodes)
            names = {"gjj11"};
        else
            names = tableWalk("gjj");
        break;
    case Deletion::OtherSchools:
        if (level.school.empty())
            return 0;
        value = level.school;
        equal = false;
        names = {"gjj11", "gjj91"};
        break;
    case Deletion::BlankCodes:
        equal = false;
        names = tableWalk("gjj");
        break;
    }

    std::size_t removed = 0;
    for (const std::string& name : names) {
        const fs::path p = engine::dataDir() / name;
        if (!engine::Table::exists(p))
            continue;
        engine::Table t = engine::Table::open(p, engine::OpenMode::Exclusive);
        const int f = t.field(field);
        const std::size_t before = t.size();
        t.remove([&](const engine::Record& r) {
            if (equal)
                return engine::eqExact(r.text(f), value);
            const std::string v = r.trimmed(f);
            return what == Deletion::BlankCodes ? v.empty() : v != value;
        });
        t.pack();
        removed += before - t.size();
        t.save();
    }
    return removed;
}

std::vector<std::string> tableFiles(const fs::path& folder, std::string_view prefix)
{
    std::vector<std::string> out;
    std::error_code ec;
    const std::string want = engine::asciiLower(prefix);
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        if (!e.is_regular_file(ec))
            continue;
        const std::string name = e.path().filename().string();
        const std::string lower = engine::asciiLower(name);
        if (lower.size() > 4 && lower.ends_with(".dbf") && lower.starts_with(want))
            out.push_back(name);
    }
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        return engine::asciiLower(a) < engine::asciiLower(b);
    });
    return out;
}

}  // namespace qv::exchange
