// The full check run: the check of every base table in a fixed order, one
// log, and the flag in gjj93 that records a complete run.
#include "checks/studentchecks.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "model/forms.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "model/progs.h"
#include "model/readcache.h"

#include <algorithm>

namespace qv::checks {

std::string CheckEntry::entry() const
{
    return model::formEntry(table, title);
}

const std::vector<CheckEntry>& checkList()
{
    // The survey's forms; the code table's entry names its check.
    static const std::vector<CheckEntry> list = [] {
        std::vector<CheckEntry> v;
        for (const model::SurveyForm& f : model::surveyForms())
            v.push_back({f.table, f.table == "gjj11" ? "代码校验" : f.title});
        return v;
    }();
    return list;
}

namespace {

CheckRunner& runner()
{
    static CheckRunner r;
    return r;
}

}  // namespace

void runCheck(const std::string& program, bool chkFlag, bool allSchools)
{
    if (runner())
        runner()(program, chkFlag, allSchools);
    else
        progs::run(program, chkFlag, allSchools);
}

CheckRunner setCheckRunner(CheckRunner r)
{
    std::swap(runner(), r);
    return r;
}

bool fullCheckRun(bool allSchools, std::string_view first)
{
    bool complete = true;
    for (const CheckEntry& e : checkList()) {
        const std::string program = e.table == "gjj11" ? std::string(first) : "chk" + e.table;
        if (!model::runStep(model::stepLeft(program, {false, allSchools}), [&] { runCheck(program, false, allSchools); }))
            complete = false;
    }
    return complete;
}

bool checkAllTables(std::string_view first)
{
    bool complete = false;
    {
        model::ReadSession tables;  // each table read once for every check of the run
        model::LogSession log;      // the checks share the log in memory; stored once
        model::startReport(27, "[基表数据检测报告]");
        complete = fullCheckRun(true, first);
        log.finish();
    }
    // The run is done whatever it found, a check that stopped included.
    markFullCheck();
    return complete;
}

void markFullCheck()
{
    model::markInGjj93("x2", "全部数据校验");
}

}  // namespace qv::checks
