// Registration of the comparison with last year's data: the threshold
// reports chkgxhis, chkcrhis, chkyjhis and chkmbhis, the threshold windows
// flag2gx, flag2cr, flag2mb and flag2yj, and the full-listing windows sndz
// and sndzcr with their export windows excelsndzgx and excelsndzcr.
#pragma once

namespace qv::lastyear {

void registerModule();     // programs and windows
void registerPrograms();   // the programs alone (no windows)
void registerWindows();           // the two below
void registerThresholdWindows();
void registerListingWindows();

}  // namespace qv::lastyear
