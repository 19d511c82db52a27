#include "lastyear/fulllisting.h"
#include "lastyear/module.h"
#include "lastyear/threshold.h"
#include "model/progs.h"

namespace qv::lastyear {

void registerPrograms()
{
    for (const ThresholdReport& r : thresholdReports())
        progs::add(r.program, [&r](const progs::Args&) { runThresholdReport(r); });
    for (const FullListing& l : fullListings())
        progs::add(l.program, [&l](const progs::Args&) { runFullListing(l); });
}

}  // namespace qv::lastyear
