// The per-discipline tables local\gjjNNNfk of the per-major base tables 211,
// 212, 213, 214 and 25: the summary rows of the school to print as stored,
// then one row per discipline (and per class and flag of the college tables)
// summing its majors. One builder serves the five tables; they differ by the
// particulars in discipline.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::printing {

// The per-major tables with a per-discipline print: gjj211, gjj212, gjj213,
// gjj214, gjj25.
const std::vector<std::string>& disciplineTables();

// genfkdyNNN: rebuilds local\<table>fk for the school in xxdm1.xxdm. The
// table is emptied first, so a build that cannot run (the discipline
// catalogue bhzydm3 or the base table missing) leaves it empty. With
// `freshLog` the message log is emptied and given the builder's header; the
// out-of-range majors of 212 are appended to the log.
void buildDisciplineTable(std::string_view table, bool freshLog = false);

// Registers genfkdy211, genfkdy212, genfkdy213, genfkdy214 and genfkdy25.
void registerDisciplineBuilders();

}  // namespace qv::printing
