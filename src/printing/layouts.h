// The report layouts of the print tables: every name that the layout list of
// a print table holds (model/tables/prints.cpp), made from its table's record
// layout by the report writer's generator, with the options of its kind:
// the blank forms and their wide parts, continuation sheets, the
// per-discipline form, the overlay and transcription lines, the record forms
// of 11, 91 and 93 and the cover sheet of 高综12; and the layouts of the
// result tables printed as they stand (the basic-situation tables). A
// layout file put into reports/ by hand wins over the one made here.
#pragma once

#include "report/generate.h"

#include <vector>

namespace qv::printing {

std::vector<report::GeneratedLayout> printLayouts();
// Hands them to the generator (done at start-up by the module).
void registerLayouts();

}  // namespace qv::printing
