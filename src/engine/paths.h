// The install root and the folders built from it.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qv::engine {

namespace fs = std::filesystem;

// The folder the program works in: --root DIR, else $QUENVAR_ROOT, else ~/Quenvar;
// always absolute (a relative one is taken from the current folder).
fs::path chooseRoot(const std::optional<std::string>& rootArgument);

// The root used by every path of the system; set once at start (and by tests).
void setRoot(const fs::path& root);
const fs::path& root();

fs::path dataDir();      // data: base tables, gjj11, summary tables
fs::path localDir();     // local: control tables, catalogues, print tables, message log
fs::path tempDir();      // temp
fs::path reportsDir();   // reports: report layouts
fs::path graphicsDir();  // graphics
fs::path helpDir();      // help: help pages, spreadsheet header templates
fs::path receiveDir();   // 接收
fs::path uploadDir();    // 上报
fs::path xlsDir();       // xls
fs::path lastYearDir();  // 上年数据

// Maps a path as the survey writes it ("\Quenvar\data\gjj11", "data\gjj11",
// "local/xxerr1") onto the root. Parent references are refused (TableError).
fs::path resolve(std::string_view surveyPath);

// Creates every folder of the tree that is missing; returns the ones made.
std::vector<fs::path> ensureTree();

// A root that another process holds: what() names the root.
class RootBusy : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One program per install root: the process holds the root it works on by an
// exclusive lock on the file .quenvar.lock in it (the folder is made when
// missing). The kernel drops the lock with the process however it ends, so
// the lock of a process that is gone is free. Holding the root this process
// holds already does nothing; holding another lets the earlier one go.
// Throws RootBusy when another process holds it, TableError when the lock
// file cannot be made.
void holdRoot(const fs::path& root);

}  // namespace qv::engine
