#include "lastyear/module.h"

namespace qv::lastyear {

void registerModule()
{
    registerPrograms();
    registerWindows();
}

void registerWindows()
{
    registerThresholdWindows();
    registerListingWindows();
}

}  // namespace qv::lastyear
