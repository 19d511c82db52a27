// The summary builders: one program gengjzNNN per summary table (and
// gengjzNNNqg for the national variants), the all-tables runs genzall and
// genzallqg, and the window genz1 that rebuilds one chosen table.
#pragma once

namespace qv::summary {

// Registers the builders and the runs in the program registry.
void registerModule();

}  // namespace qv::summary

namespace qv::summarywin {

// Registers the window genz1.
void registerModule();

}  // namespace qv::summarywin
