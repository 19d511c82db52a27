#include "checks/checks.h"
#include "checks/permajor.h"
#include "checks/studentchecks.h"
#include "checks/tables.h"
#include "model/progs.h"

namespace qv::checks {

// Each table's check: its spec in chkgjjNNN.cpp, declared in tables.h, and
// one line here.
void registerModule()
{
    registerCheck("gjj231", tables::gjj231);
    registerCheck("gjj232", tables::gjj232);
    registerCheck("gjj27", tables::gjj27);
    registerCheck("gjj28", tables::gjj28);
    registerCheck("gjj31", tables::gjj31);
    registerCheck("gjj32", tables::gjj32);
    registerCheck("gjj33", tables::gjj33);
    registerCheck("gjj34", tables::gjj34);
    registerCheck("gjj35", tables::gjj35);
    registerCheck("gjj36", tables::gjj36);
    registerCheck("gjj37", tables::gjj37);
    registerCheck("gjj38", tables::gjj38);
    registerCheck("gjj411", tables::gjj411);
    registerCheck("gjj412", tables::gjj412);
    registerCheck("gjj41", tables::gjj41);  // retired: in no run
    registerCheck("gjj42", tables::gjj42);
    registerCheck("gjj91", tables::gjj91);
    registerCheck("gjj921", tables::gjj921);
    registerCheck("gjj922", tables::gjj922);
    registerCheck("gjj92", tables::gjj92);  // retired: in no run

    const auto codes = [](bool withJgdm) {
        return [withJgdm](const progs::Args& a) {
            checkCodes(progs::flagArg(a, 0, true), progs::flagArg(a, 1, true), withJgdm);
        };
    };
    progs::add("chkgjj11", codes(true));
    progs::add("bchkgjj11", codes(true));
    progs::add("chkgjj11_nj", codes(false));

    tables::registerPerMajorChecks();
    registerStudentChecks();  // 221, 222, 24, 261 to 264, completeness, full run
}

}  // namespace qv::checks
