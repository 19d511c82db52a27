// Print tables in local: pgjjNNN, pgjzNNN and pgjz11, each the copy of the
// rows to print that its report layouts run over, and the per-discipline
// tables gjjNNNfk whose rows the one-school print copies into pgjjNNN. A
// print table holds the fields of every table whose rows it takes, each as
// wide as the widest of them, so that a copy by name loses nothing.
#include "model/layout_groups.h"

#include <algorithm>
#include <string>

namespace qv::model::tables {

namespace {

// The base tables in the order of the print runs, gjj11 first, and the
// report layouts over each one's print table (blank form, continuation
// sheet, one school, by discipline, overlay or transcription).
struct BasePrint {
    const char* table;
    std::vector<std::string> reports;
};

std::vector<BasePrint> basePrints()
{
    const auto ep = [](const std::string& t) { return std::vector<std::string>{"ep" + t, "p" + t, "glp" + t}; };
    const auto epk = [](const std::string& t) { return std::vector<std::string>{"ep" + t + "k", "p" + t, "glp" + t}; };
    const auto majors = [](const std::string& t) {
        return std::vector<std::string>{"ep" + t, "ep" + t + "x", "p" + t, "p" + t + "fk", "glp" + t};
    };
    std::vector<BasePrint> v = {
        {"gjj11", {"epgjj11", "pgjj11"}},
        {"gjj211", majors("gjj211")},
        {"gjj212", majors("gjj212")},
        {"gjj213", {"epgjj213", "epgjj213k", "epgjj213kx", "epgjj213x", "pgjj213", "pgjj213fk", "glpgjj213"}},
        {"gjj214", {"epgjj214", "epgjj214k", "epgjj214x", "pgjj214", "pgjj214fk", "glpgjj214"}},
    };
    for (const char* t : {"gjj221", "gjj222", "gjj231", "gjj232", "gjj24"})
        v.push_back({t, ep(t)});
    v.push_back({"gjj25", majors("gjj25")});
    for (const char* t : {"gjj261", "gjj262", "gjj263", "gjj264", "gjj27", "gjj28", "gjj31", "gjj32"})
        v.push_back({t, epk(t)});
    for (const char* t : {"gjj33", "gjj34", "gjj35", "gjj36", "gjj37", "gjj38"})
        v.push_back({t, ep(t)});
    for (const char* t : {"gjj411", "gjj412", "gjj42"})
        v.push_back({t, epk(t)});
    v.push_back({"gjj91", {"epgjj91", "pgjj91", "pgjj91x"}});
    v.push_back({"gjj921", {"epgjj921k", "pgjj921"}});
    v.push_back({"gjj922", {"epgjj922k", "pgjj922"}});
    v.push_back({"gjj93", {"epgjj93", "pgjj93"}});
    return v;
}

std::vector<std::string> summaryReports(const std::string& t)
{
    if (t == "gjz12")
        return {"pgjz12", "pgjz12gl"};
    if (t == "gjz91")
        return {"pgjz91", "pgjz91gl", "pgjz91glx"};
    if (t == "gjz921" || t == "gjz922")
        return {"p" + t + "k", "p" + t};
    return {"p" + t};
}

bool numeric(const engine::Field& f)
{
    return f.type == engine::FieldType::Numeric || f.type == engine::FieldType::Float;
}

// The fields of `a`, widened where `b` has the same field wider, then the
// fields of `b` that `a` lacks.
engine::Structure unionOf(const engine::Structure& a, const engine::Structure& b)
{
    engine::Structure out = a;
    for (const engine::Field& f : b) {
        const auto same = std::find_if(out.begin(), out.end(), [&](const engine::Field& o) { return o.name == f.name; });
        if (same == out.end()) {
            out.push_back(f);
            continue;
        }
        if (same->type != f.type)
            throw engine::TableError("字段 " + f.name + " 在打印表的来源中类型不同");
        if (numeric(f)) {
            const int whole = std::max(same->width - same->decimals, f.width - f.decimals);
            same->decimals = std::max(same->decimals, f.decimals);
            same->width = whole + same->decimals;
        } else {
            same->width = std::max(same->width, f.width);
        }
    }
    return out;
}

TableLayout printOf(const TableLayout& t, std::string name, std::vector<std::string> reports)
{
    TableLayout l = t;
    l.name = std::move(name);
    l.kind = TableKind::Print;
    l.folder = "local";
    l.source = t.name;
    l.reports = std::move(reports);
    l.sheetField = 0;
    return l;
}

}  // namespace

void addPrintLayouts(std::vector<TableLayout>& out)
{
    std::vector<TableLayout> add;
    for (const BasePrint& p : basePrints()) {
        const TableLayout& base = made(out, p.table);
        TableLayout l = printOf(base, "p" + base.name, p.reports);
        const std::string gl = "gl" + base.name;
        const auto by = std::find_if(out.begin(), out.end(), [&](const TableLayout& o) { return o.name == gl; });
        if (by != out.end())
            l.fields = unionOf(base.fields, by->fields);
        add.push_back(std::move(l));
    }
    for (const TableLayout& s : out) {
        if (s.kind != TableKind::Summary)
            continue;
        // The cover sheet prints only with 高综12, whose layouts read it too.
        add.push_back(printOf(s, "p" + s.name, s.name == "gjz11" ? std::vector<std::string>{"pgjz12"}
                                                                   : summaryReports(s.name)));
    }
    for (const char* t : {"gjj211", "gjj212", "gjj213", "gjj214", "gjj25"}) {
        TableLayout l = printOf(made(out, t), std::string(t) + "fk", {});
        add.push_back(std::move(l));
    }
    for (auto& l : add)
        out.push_back(std::move(l));
}

}  // namespace qv::model::tables
