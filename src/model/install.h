// First start: the folder tree and the shipped files of the install root.
#pragma once

#include <filesystem>
#include <optional>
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
// warning (ui::warn), each by name. On a root in use (a table of data was
// there before) the tables made are then named in another, and the base
// tables made empty remembered (model/afresh.h) before they are put in
// place: a start that cannot remember them puts none of them in place and
// stops; a list of them that cannot be read is set aside, made anew and
// named in the warning of the tables made. A fresh root gets every table
// with no word. A folder where a table's file belongs, or a file where the
// memo file of a table to be made belongs, is left as it is and named in
// the warning of the tables made; the table is not made. A table made never
// replaces a file that appeared in its place while the start ran: that file
// stays. A table with a memo file that a stopped start left half in place
// (its memo file alone) is undone and made. Returns the paths made,
// relative to the root.
std::vector<std::string> installShipped();

// Makes `root` the install root of the run: holds it for this process
// (engine::holdRoot: RootBusy, before anything is touched, when another
// program works on it), sets it, creates the missing folders and shipped
// files, and gives the globals their fresh-start values. What a save leaves
// beside a table for the user (engine::setNoteHandler) is said in a box.
// What every run does first, with or without windows.
void prepareRoot(const std::filesystem::path& root);

// The install root of a run from the command line (a program or a script run
// by name): the folder of --root, else QUENVAR_ROOT, else ~/Quenvar, which
// must exist, prepared by prepareRoot. Throws with a message naming the
// root when it is not a folder, is held by another program (RootBusy) or
// cannot be prepared.
std::filesystem::path prepareCommandRoot(const std::optional<std::string>& rootArgument);

// The question before a comparison with last year: is last year's data in
// this install's folder for it (named in full)?
std::string lastYearQuestion();

}  // namespace qv::model
