#include "printing/jobs.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"
#include "model/layout.h"
#include "printing/discipline.h"
#include "printing/fillers.h"

#include <algorithm>

namespace qv::printing {

namespace {

std::string inData(const std::string& t) { return "\\Quenvar\\data\\" + t; }
std::string inLocal(const std::string& t) { return "\\Quenvar\\local\\" + t; }

std::string code(std::string_view table) { return engine::asciiLower(engine::trim(table)); }

bool isSummary(const std::string& t) { return t.rfind("gjz", 0) == 0; }

const model::TableLayout& printLayout(const std::string& t)
{
    const model::TableLayout* p = model::printTableOf(t);
    if (!p)
        throw engine::TableError("表 " + t + " 没有打印表");
    return *p;
}

bool lists(const model::TableLayout& p, const std::string& layout)
{
    return std::find(p.reports.begin(), p.reports.end(), layout) != p.reports.end();
}

std::string need(const model::TableLayout& p, const std::string& t, const std::string& layout, const char* what)
{
    if (!lists(p, layout))
        throw engine::TableError("表 " + t + " 没有" + what);
    return layout;
}

void empty(const std::string& printTable)
{
    engine::Table t = model::openOutput(engine::resolve(printTable));
    t.save();
}

void blankFill(const std::string& t)
{
    const std::string p = inLocal("p" + t);
    if (t == "gjj11") {
        empty(p);  // the blank form of gjj11 prints no school
    } else if (isPerMajor(t)) {
        genprepz(p, t);
    } else if (t == "gjj921" || t == "gjj922" || t == "gjz921" || t == "gjz922") {
        genpremp1(p, t);
    } else {
        genpremp(p, t);
        if (t == "gjz12")
            empty(inLocal("pgjz11"));  // the blank form prints an empty cover sheet
    }
}

}  // namespace

bool isPerMajor(std::string_view table)
{
    const std::string t = code(table);
    return t == "gjj211" || t == "gjj212" || t == "gjj213" || t == "gjj214" || t == "gjj25";
}

std::vector<std::string> layoutsOf(const Job& job)
{
    const std::string t = code(job.table);
    if (job.kind == JobKind::BlankFromRows)
        return {"ep" + t};
    const model::TableLayout& p = printLayout(t);
    switch (job.kind) {
    case JobKind::Blank:
        if (isSummary(t))
            return {lists(p, "p" + t + "k") ? "p" + t + "k" : "p" + t};
        return {lists(p, "ep" + t) ? "ep" + t : need(p, t, "ep" + t + "k", "空表打印")};
    case JobKind::BlankBatch:
        if (isSummary(t) || !lists(p, "ep" + t + "k"))
            return layoutsOf({JobKind::Blank, t});
        if (lists(p, "ep" + t + "kx"))
            return {"ep" + t + "k", "ep" + t + "kx"};
        return {"ep" + t + "k"};
    case JobKind::Continuation:
        return {need(p, t, "ep" + t + "x", "续表打印")};
    case JobKind::OneSchool: {
        std::vector<std::string> v = {need(p, t, "p" + t, "打印")};
        if (lists(p, "p" + t + "x"))
            v.push_back("p" + t + "x");
        return v;
    }
    case JobKind::ByDiscipline:
        return {need(p, t, "p" + t + "fk", "分科打印")};
    case JobKind::Whole:
        return {need(p, t, "p" + t, "打印")};
    case JobKind::Overlay:
        return {need(p, t, "glp" + t, "迭加表打印")};
    case JobKind::BlankFromRows:
        break;
    }
    return {};
}

std::string printTableOf(const Job& job) { return "local/p" + code(job.table); }

std::string jobName(const Job& job)
{
    std::vector<std::string> layouts;
    try {
        layouts = layoutsOf(job);
    } catch (const engine::TableError&) {
        return code(job.table);
    }
    std::string name;
    for (const std::string& l : layouts)
        name += (name.empty() ? "" : "、") + l;
    return name;
}

void fill(const Job& job)
{
    const std::string t = code(job.table);
    const std::string p = inLocal("p" + t);
    switch (job.kind) {
    case JobKind::Blank:
    case JobKind::BlankBatch:
        blankFill(t);
        return;
    case JobKind::BlankFromRows:
        genpremp(p, t);
        return;
    case JobKind::Continuation:
        genprep1(p);
        return;
    case JobKind::OneSchool:
        genprdax(inData(t), p);
        return;
    case JobKind::ByDiscipline:
        buildDisciplineTable(t);
        genprdax(inLocal(t + "fk"), p);
        return;
    case JobKind::Whole:
        genprdaz(inData(t), p, t == "gjz12");
        return;
    case JobKind::Overlay:
        genprdaz(inLocal("gl" + t), p, false);
        return;
    }
}

int runJob(const Job& job, const report::Output& out)
{
    const std::vector<std::string> layouts = layoutsOf(job);
    fill(job);
    return report::runReports(layouts, out);
}

void runJobs(const std::vector<Job>& jobs, const report::Output& out, report::JobRun& run)
{
    for (const Job& j : jobs)
        run.run(jobName(j), [&] { runJob(j, out); });
}

const std::vector<std::string>& baseTableList()
{
    static const std::vector<std::string> list = [] {
        std::vector<std::string> v = {"gjj11"};
        for (const std::string& t : overlayTableList())
            v.push_back(t);
        for (const char* t : {"gjj91", "gjj921", "gjj922", "gjj93"})
            v.push_back(t);
        return v;
    }();
    return list;
}

namespace {

std::vector<std::string> namesOf(const std::vector<const model::TableLayout*>& tables)
{
    std::vector<std::string> v;
    for (const model::TableLayout* t : tables)
        v.push_back(t->name);
    return v;
}

}  // namespace

const std::vector<std::string>& summaryTableList()
{
    static const std::vector<std::string> list = namesOf(model::summaryTablesWithRows());
    return list;
}

const std::vector<std::string>& overlayTableList()
{
    static const std::vector<std::string> list = namesOf(model::transcribedBaseTables());
    return list;
}

report::Output toPreview() { return report::Output{report::Destination::Preview, 0, 0, {}}; }
report::Output toPrinter() { return report::Output{report::Destination::Printer, 0, 0, {}}; }

}  // namespace qv::printing
