// Registration of the comparison with last year's data: the threshold
// reports chkgxhis, chkcrhis, chkyjhis and chkmbhis, the full listings
// chkgxhis1a, chkgxhis1a1, chkcrhis1a and chkmbhis1, the threshold windows
// flag2gx, flag2cr, flag2mb and flag2yj, and the full-listing windows sndz,
// sndzcr and sndzmb with their export windows excelsndzgx, excelsndzcr and
// excelsndzmb.
#pragma once

namespace qv::lastyear {

void registerModule();     // programs and windows
void registerPrograms();   // the programs alone (no windows)
void registerWindows();           // the two below
void registerThresholdWindows();
void registerListingWindows();

}  // namespace qv::lastyear
