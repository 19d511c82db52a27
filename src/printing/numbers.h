// Printing the transcription tables by print number, and the zero-line
// choice. The print number xxdm1.glbh1 picks a row of the summary
// transcription tables, xxdm1.glbh a row (or, in the per-major tables, a
// category) of the base transcription and overlay tables; 99 picks every line.
#pragma once

#include "report/jobs.h"
#include "report/report.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::printing {

enum class Family {
    Summary,  // glgjzNNN, number xxdm1.glbh1
    Base,     // glgjjNNN, number xxdm1.glbh
};

std::string printNumber(Family family);
// Stores the number as typed (cut to the field).
void setPrintNumber(Family family, std::string_view number);

// The lines a print number picks of the transcription table of `table`
// ("gjz131", "gjj211"): none (the table is not printed), all, or the lines of
// one row or category (`key`, matched on `bh` or on the category code of
// `zydm`). A one-digit number stands for its row ("5": row 05; in the
// per-major tables category 005).
struct Selection {
    enum Kind { None, All, Lines } kind = None;
    std::string key;         // Lines: the row code or category
    bool byCategory = false; // Lines: zydm begins with key (else bh begins with it)
};
Selection selectLines(Family family, std::string_view table, std::string_view number);

// glprglqb, glprjgqb and their preview twins: when the number fits the
// table, the print table receives the lines it picks (there may be none) and
// the layout runs; false when it fits neither case (nothing is printed and
// the print table keeps its rows).
// Several layouts run one after the other over the one fill.
bool printTranscription(Family family, std::string_view transcription, std::string_view printTable,
                        const std::vector<std::string>& layouts, std::string_view table, const report::Output& out);

// The zero-line choice "不打印数值全为零的数据": every line of the family's
// transcription tables whose value columns are all empty (zero, or blank
// text) is removed for good. Summary transcription of 91 and the base tables
// without transcription lines are left alone. A table that cannot be treated
// is kept in `run` and the others go on.
void removeZeroLines(Family family, report::JobRun& run);

void registerTranscriptionPrints();

}  // namespace qv::printing
