// Plain spreadsheet copies: one file <table>.xls (gl<table>.xls for a
// transcription table) per table of a family, row 1 the field names, then
// one row per record. No Qt inside; questions and notes go through the
// message seam.
#pragma once

#include "spreadsheet/common.h"

#include <optional>

namespace qv::spreadsheet {

// One of the four plain-copy windows.
struct PlainSpec {
    std::string_view window;    // "excelallj"
    Family family;
    std::vector<std::string_view> except;  // tables of the list passed over
    std::string_view title;     // the title label; empty: by the level of use
    std::string_view question;  // the overwrite question
};

const std::vector<PlainSpec>& plainSpecs();
const PlainSpec* findPlainSpec(std::string_view window);

// One table of a walk: where its rows are read and the file they go to.
struct PlainItem {
    std::string table;  // "gjj231", "glgjz131"
    fs::path source;    // data/gjj231, local/glgjz131
    std::string file;   // "gjj231.xls"
};

// The walk of the table list bhgjj1 for a window, in stored order.
std::vector<PlainItem> plainItems(const PlainSpec& spec);

// The title label of excelallj by the level of use.
std::string baseTitle(const Level& level);

// The level filter of excelallj, written into xxflag1 when the window opens
// (model::recordLevelChoice) and read back at the run: 'x' the rows of that
// school, 's' those of that jurisdiction, any other mark every row.
engine::Condition recordedLevelFilter();

struct PlainJob {
    const PlainSpec* spec = nullptr;
    fs::path folder;
    engine::Condition rows;  // empty: every row
    Trash trash;
    // Records a sheet holds with the field-name row (smaller in tests).
    int rowsPerSheet = 0;  // 0: the limit of an Excel 5 worksheet
};

struct PlainResult {
    bool cancelled = false;            // Cancel to the overwrite question
    std::vector<std::string> written;  // files written
    std::vector<std::string> kept;     // existing files the user kept
    std::vector<std::string> missing;  // tables without a table file
    std::vector<std::string> unreadable;  // the lines of the table files that could not be read
    std::vector<std::string> split;    // files written over several sheets
};

// The copy: the overwrite question when the first table's file exists
// (Yes: the walk's existing files to the trash; No: each existing file
// confirmed before it is written; Cancel: nothing), then every file. A
// table with more rows than a sheet holds is split over several sheets of
// its file, and said so; a missing table file, and one that cannot be read
// with what is wrong and what to do (transferTable), are named at the end.
// Closes with "完成！" unless cancelled.
PlainResult copyPlain(const PlainJob& job);

}  // namespace qv::spreadsheet
