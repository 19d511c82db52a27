// Print jobs: one fill of a print table followed by the report layout or
// layouts of its kind, to the preview, the printer, a page of the printer or
// a PDF file. The resolver names the layouts of a job; the table lists are
// the ones the runs walk and the print windows offer.
#pragma once

#include "report/jobs.h"
#include "report/report.h"

#include <string>
#include <string_view>
#include <vector>

namespace qv::printing {

enum class JobKind {
    Blank,         // blank form, as the table's single bar prints it
    BlankBatch,    // blank form within the run over all blank forms
    BlankFromRows, // blank form filled from bhgjj for every table, layout "ep" + table
    Continuation,  // continuation sheet of a per-major form
    OneSchool,     // the rows of the school to print
    ByDiscipline,  // the school's per-major table by discipline
    Whole,         // every row of a summary table (the cover sheet with 高综12)
    Overlay,       // every line of a base transcription or overlay table
};

struct Job {
    JobKind kind = JobKind::Blank;
    std::string table;  // "gjj231", "gjz131"
};

// The layouts a job runs, in order, over one fill. Throws engine::TableError
// when the table has no such print.
std::vector<std::string> layoutsOf(const Job& job);
// The print table a job fills ("local/pgjj231").
std::string printTableOf(const Job& job);
// The job as failures name it: its layouts ("epgjj213k、epgjj213kx").
std::string jobName(const Job& job);

// Fills the print table of the job (per-discipline: builds the table first).
void fill(const Job& job);
// Fills and runs its layouts; returns the pages sent.
int runJob(const Job& job, const report::Output& out);
// Runs the jobs in order; one that fails is kept in `run` and the rest go on.
void runJobs(const std::vector<Job>& jobs, const report::Output& out, report::JobRun& run);

// ---- the table lists ----

// The 32 base tables, gjj11 first, in the order of the print runs.
const std::vector<std::string>& baseTableList();
// The 78 summary tables (all but the cover sheet gjz11).
const std::vector<std::string>& summaryTableList();
// The 27 base tables with transcription and overlay tables.
const std::vector<std::string>& overlayTableList();
// The per-major tables 211, 212, 213, 214 and 25.
bool isPerMajor(std::string_view table);

// Output helpers.
report::Output toPreview();
report::Output toPrinter();

}  // namespace qv::printing
