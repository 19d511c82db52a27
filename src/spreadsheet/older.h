// The two older spreadsheet programs, which no window runs: excel1, the
// code table of the receive folder as a plain copy in xls/gjj11.xls, and
// excel2, every summary table into the header templates kept in xls.
// They reuse the plain copy and the template fill. No Qt inside.
#pragma once

#include "spreadsheet/common.h"

namespace qv::spreadsheet {

struct OlderResult {
    bool cancelled = false;            // No or Cancel to the question
    std::vector<std::string> written;  // files written into xls
    std::vector<std::string> skipped;  // tables without template, without table file or unreadable
};

// excel1: 接收/gjj11 (every record and field in stored order) into
// xls/gjj11.xls, each column as wide as its field; an existing file is
// replaced only on Yes (the old one to the trash). A code table that is
// missing or cannot be read (transferTable) is said in a box and nothing is
// written. Clears the menu lock at its end.
OlderResult copyReceivedCodeTable(const Trash& trash);

// excel2: the summary tables of the table list into xls/d<table>.xls from
// the templates xls/bt<table>.xls (the system's own header template where
// xls has none): gjz11 as fields 3 to the last of its first row in row 7,
// the others row by row from their start row, field 4 first. When
// xls/dgjz11.xls is there, OK to the question sends the earlier outputs to
// the trash and Cancel writes nothing. A table without its template or table
// file, or one that cannot be read (transferTable), is named in a note that
// waits for a key and skipped.
OlderResult fillSummaryTemplatesInXls(const Trash& trash);

}  // namespace qv::spreadsheet
