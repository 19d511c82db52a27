// Tables read once per run. While a ReadSession lives, every reader that
// asks for a table file through sharedTable() gets the same copy, read whole
// the first time (and again when the file has changed on disk since), and
// what readers build over it (an index, a decoded view) can be kept beside
// it with derived(). Without a session each call reads the file anew.
//
// A run of many programs that read the same base tables (the full check
// run, the all-tables summary run) opens one session around them. Readers
// must not change a shared table; a program that writes a table of the run
// opens it through the engine as usual, after the session has released it
// (a shared table keeps its shared lock until the session ends).
#pragma once

#include "engine/table.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qv::model {

namespace fs = std::filesystem;

class ReadSession {
public:
    ReadSession();
    ~ReadSession();
    ReadSession(const ReadSession&) = delete;
    ReadSession& operator=(const ReadSession&) = delete;
};

bool readSessionActive();

// The table file at `path` (any letter case, with or without ".dbf"), opened
// shared. Throws engine::TableError when it is missing.
std::shared_ptr<engine::Table> sharedTable(const fs::path& path);

// Lets the session's copy of the table at `path` go, with what was made
// from it, for a run that reads it no more (a later reader reads it again).
// Nothing when no session is open or the table was not read.
void release(const fs::path& path);

// Something made from the table at `path` by `make`, kept with the table for
// the session under `tag` (made again when the table is read again).
std::shared_ptr<void> derivedFrom(const fs::path& path, std::string_view tag,
                                  const std::function<std::shared_ptr<void>(std::shared_ptr<engine::Table>)>& make);

template <typename T>
std::shared_ptr<T> derived(const fs::path& path, std::string_view tag,
                           const std::function<std::shared_ptr<T>(std::shared_ptr<engine::Table>)>& make)
{
    return std::static_pointer_cast<T>(derivedFrom(
        path, tag, [&](std::shared_ptr<engine::Table> t) -> std::shared_ptr<void> { return make(std::move(t)); }));
}

}  // namespace qv::model
