// Base tables the start made afresh, empty, on an install root in use (one
// that held tables in data before): remembered in local/xxnewtab with the
// mark of the file the start made (engine::FileMark: size, modification
// time, digest), which a copy of the root keeps, so that a summary builder
// reading such a table while it holds no record can say that its output was
// built from it. Every run takes such a table for the empty table it is; a
// table whose file is no longer the one the start made (put back, received,
// loaded, saved) is an ordinary table.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qv::model {

namespace fs = std::filesystem;

// Whether the table at `path` (with or without ".dbf", any letter case) is
// a base table the start made afresh and its file is still the one it made,
// or a copy of it (false when the list cannot be read).
bool madeAfresh(const fs::path& path);

// A base table the start makes afresh: its place (without extension), and
// its table file as made, not yet in place. Renamed into place, the file
// keeps its mark.
struct MadeTable {
    fs::path path, file;
};

// For the start, before it puts `made` in place: they are remembered beside
// those remembered before, so that none of them is ever in place unnamed; a
// remembered table whose file is gone (a start stopped before it put the
// table in place) or is no longer the one the start made is forgotten, told
// by the file's mark (its bytes read only when its size and time agree):
// the start opens none of them as a table. A table kept is remembered with
// the mark its file bears now; so is one of a list of an earlier version
// whose file has exactly the identity (inode, size, time) recorded, and one
// of a list without identities whose file is not newer than the list. The
// list is stored when it changes.
//
// A list that cannot be read (no table file, damaged, without its fields, a
// folder in its place) is set aside beside itself under a name no file has
// (xxnewtab.bad.dbf, xxnewtab.bad2.dbf, ...), its memo file with it, and
// made anew; what is returned says so, for the start's box (empty when
// there is nothing to say). Throws when the list cannot be stored, a list
// set aside put back: the start then puts none of `made` in place.
std::string rememberMadeAfresh(const std::vector<MadeTable>& made);

}  // namespace qv::model
