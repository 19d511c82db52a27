// What the student-table checks add to the engine, and their registration.
#include "checks/studentchecks.h"

#include "engine/text.h"
#include "model/progs.h"

namespace qv::checks {

bool televisionUniversity(const Row& row)
{
    return row.kind() == '5' && engine::trim(row.text("bxlx")) == "46";
}

std::string at(int r, int c)
{
    return "(" + std::to_string(r) + "," + std::to_string(c) + ")";
}

SlotSum rowOf(int slot, int from, int to)
{
    SlotSum s;
    for (int c = from; c <= to; ++c)
        s = s + cell(slot, c);
    return s;
}

void registerStudentChecks()
{
    registerCheck("gjj221", tables::gjj221);
    registerCheck("gjj222", tables::gjj222);
    registerCheck("gjj24", tables::gjj24);
    registerCheck("gjj261", tables::gjj261);
    registerCheck("gjj262", tables::gjj262);
    registerCheck("gjj263", tables::gjj263);
    registerCheck("gjj264", tables::gjj264);
    progs::add("chkgjint", [](const progs::Args&) { completeness(); });
    progs::add("fullcheck", [](const progs::Args& a) {
        fullCheckRun(progs::flagArg(a, 0, true), progs::textArg(a, 1, "chkgjj11"));
    });
}

}  // namespace qv::checks
