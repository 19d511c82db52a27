// The print windows (registered with the window registry by name).
#pragma once

namespace qv::printwin {

void registerListWindows();    // prz1tabn, prj1tabn, prze1tab, prje1tab, przgtabn, prjgtabn, prjdtabn, prgltabn, prjNNNfy
void registerDataWindows();    // prznetabn, prznetabnp, prjnetabn, prjnetabnp
void registerNumberWindows();  // glbh, glbh1

}  // namespace qv::printwin
