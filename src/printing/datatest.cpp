#include "printing/datatest.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/tablelist.h"
#include "printing/fillers.h"
#include "printing/jobs.h"

#include <algorithm>

namespace qv::printing {

namespace {

std::string code(std::string_view table) { return engine::asciiLower(engine::trim(table)); }

bool hasValue(const engine::Record& r, int field, engine::FieldType type)
{
    if (type == engine::FieldType::Char)
        return !engine::trim(r.text(field)).empty();
    if (type == engine::FieldType::Memo)
        return !engine::trim(r.memo(field)).empty();
    return !r.num(field).isZero();
}

// Tests every table (a table whose test fails is kept in `run` and not
// printed), then prints those holding data.
std::vector<std::string> runWithData(const std::vector<std::string>& tables, const std::optional<std::string>& school,
                                     const report::Output& out, report::JobRun& run)
{
    std::vector<std::string> toPrint;
    for (const std::string& t : tables) {
        bool data = true;
        if (hasDataTest(t) && !run.run(t, [&] { data = holdsData(t, school); }))
            continue;
        if (data)
            toPrint.push_back(t);
    }
    std::vector<std::string> printed;
    for (const std::string& t : toPrint) {
        const Job job{school ? JobKind::OneSchool : JobKind::Whole, t};
        const bool ok = run.run(jobName(job), [&] {
            const std::vector<std::string> layouts = layoutsOf(job);
            fill(job);
            if (t == "gjj921" || t == "gjj922")
                pruneOwnershipRows(t);
            report::runReports(layouts, out);
        });
        if (ok)
            printed.push_back(t);
    }
    return printed;
}

}  // namespace

bool hasDataTest(std::string_view table)
{
    const std::string t = code(table);
    if (t == "gjj11" || t == "gjj91" || t == "gjj921" || t == "gjj922" || t == "gjj93")
        return false;
    const model::TableLayout* l = model::findLayout(t);
    return l && !l->values.empty();
}

bool holdsData(std::string_view table, const std::optional<std::string>& school)
{
    const model::TableLayout& l = model::layout(code(table));
    engine::Table t = model::openTable(l.name);
    std::vector<std::pair<int, engine::FieldType>> columns;
    for (const model::Column& c : l.values) {
        const int f = t.field(c.field);
        columns.push_back({f, t.structure()[static_cast<std::size_t>(f)].type});
    }
    const int xxdm = school ? t.field("xxdm") : -1;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const engine::Record r = t.record(i);
        if (r.deleted() || (school && r.trimmed(xxdm) != *school))
            continue;
        if (std::any_of(columns.begin(), columns.end(), [&](const auto& c) { return hasValue(r, c.first, c.second); }))
            return true;
    }
    return false;
}

void pruneOwnershipRows(std::string_view table)
{
    const std::string t = code(table);
    const int last = t == "gjj921" ? 2 : 6;
    engine::Table p = engine::Table::open(engine::localDir() / ("p" + t), engine::OpenMode::Exclusive);
    const int x1 = p.field("x1");
    std::vector<int> figures;
    for (int i = 2; i <= last; ++i)
        figures.push_back(p.field("x" + std::to_string(i)));
    p.remove([&](const engine::Record& r) {
        return engine::trim(r.text(x1)).empty() &&
               std::all_of(figures.begin(), figures.end(), [&](int f) { return r.num(f).isZero(); });
    });
    p.pack();
    p.save();
}

std::vector<std::string> printSummariesWithData(const report::Output& out, report::JobRun& run)
{
    std::vector<std::string> tables;
    for (const std::string& t : model::tableList("gjz"))
        if (t != "gjz11")
            tables.push_back(t);
    return runWithData(tables, std::nullopt, out, run);
}

std::vector<std::string> printBaseTablesWithData(const report::Output& out, report::JobRun& run)
{
    const std::string school = schoolToPrint();
    return runWithData(model::tableList("gjj"), school, out, run);
}

}  // namespace qv::printing
