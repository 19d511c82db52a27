// Base tables the start made afresh, empty, on an install root in use (one
// that held tables in data before): remembered in local/xxnewtab with the
// identity of the file the start made (inode, size, modification time), so
// that a summary builder reading such a table while it holds no record can
// say that its output was built from it. Every run takes such a table for
// the empty table it is; a table whose file is no longer the one the start
// made (put back, received, loaded, saved) is an ordinary table.
#pragma once

#include <filesystem>
#include <vector>

namespace qv::model {

namespace fs = std::filesystem;

// Whether the table at `path` (with or without ".dbf", any letter case) is
// a base table the start made afresh and its file is still the one it made.
bool madeAfresh(const fs::path& path);

// For the start: `made` (paths without extension) are the base tables it
// made empty on a root in use. They are remembered beside those remembered
// before; a remembered table whose file is gone or is no longer the one the
// start made is forgotten, told by the file's identity alone: the start opens
// none of them. An entry of a list without identities is kept, with the
// identity its file has now, when that file is not newer than the list. The
// list is stored when it changes.
void rememberMadeAfresh(const std::vector<fs::path>& made);

}  // namespace qv::model
