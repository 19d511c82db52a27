// Registration of the transcriptions: the base-table engine gglgjjal, the
// grouping window djgllevl and the single-table windows glj1 and djj1; the
// summary-table members gglgjzNNN and their window glz1.
#pragma once

namespace qv::transcription {

void registerModule();       // programs and windows
void registerPrograms();     // the programs alone (no windows)
void registerBaseWindows();  // djgllevl, glj1, djj1
void registerSummaryWindows();  // glz1

}  // namespace qv::transcription
