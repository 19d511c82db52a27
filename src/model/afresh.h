// Base tables the start made afresh, empty, on an install root in use (one
// that held tables in data before): remembered in local/xxnewtab, so that a
// run that reads such a table takes it for the missing file it stands for,
// until the table holds records again (keyed, received, loaded).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qv::model {

namespace fs = std::filesystem;

// Whether a run that reads the table at `path` (with or without ".dbf", any
// letter case) finds it: its file is there and it is not a table the start
// made afresh that still holds no record. What every program tests of a
// table it reads before it opens it.
bool tableThere(const fs::path& path);

// How a missing-table line says the table is not there: "不存在", and for a
// table the start made afresh "不存在（启动时已新建为空表）".
std::string missingWord(const fs::path& path);
// The file of such a table as the missing-table lines name it:
// "<path>.dbf 不存在" and the note for a table made afresh.
std::string missingFile(const fs::path& path);
// The note alone: "（启动时已新建为空表）" for such a table, else nothing.
std::string afreshNote(const fs::path& path);

// For the start: `madeEmpty` (paths without extension) are the base tables it
// made empty on a root in use. They are remembered beside those remembered
// before; a remembered table that holds records, or whose file is gone, is
// forgotten. The list is stored when it changes.
void rememberMadeAfresh(const std::vector<fs::path>& madeEmpty);

}  // namespace qv::model
