#include "basic/basic.h"

#include "model/progs.h"

namespace qv::basic {

void registerPrograms()
{
    for (const Builder& b : builders())
        progs::add(b.program, [&b](const progs::Args&) { build(b.table); });
    progs::add("datacl", [](const progs::Args&) { schoolCount(); });
    progs::add("dataclj", [](const progs::Args&) { receivedSchoolCount(); });
}

}  // namespace qv::basic
