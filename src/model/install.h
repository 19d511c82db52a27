// First start: the folder tree and the shipped files of the install root.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qv::model {

// Creates the folders that are missing, then every shipped table that is
// missing: control tables with their first record, catalogues from
// data/catalogues, empty base, summary, transcription and print tables, gjj11
// and the message log from their layouts; and copies the other shipped files (reports, graphics, help,
// templates) that are missing. Never writes over an existing file.
// Before that, the saves a crash stopped in data, local and 上年数据 are
// settled (engine::sweepFolder); the files the sweep leaves are said in one
// warning (ui::warn), each by name. Returns the paths made, relative to the root.
std::vector<std::string> installShipped();

// Makes `root` the install root of the run: sets it, creates the missing
// folders and shipped files, and gives the globals their fresh-start values.
// What every run does first, with or without windows.
void prepareRoot(const std::filesystem::path& root);

// The question before a comparison with last year: is last year's data in
// this install's folder for it (named in full)?
std::string lastYearQuestion();

}  // namespace qv::model
