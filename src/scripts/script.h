// The maintenance and analysis scripts: one-off programs over the tables that
// an operator runs by name from the command line (quenvar-scripts). Each is a
// plain function over tables, registered with what the help shows of it. No Qt.
#pragma once

#include "engine/table.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace qv::scripts {

namespace fs = std::filesystem;

// A run of one script: its folder arguments, the backup of what it changes
// and the lines it reports.
class Context {
public:
    Context(std::string script, std::vector<std::string> folders, fs::path backupDir, std::ostream& out);

    const std::string& script() const { return script_; }

    // The i-th folder argument, which must name an existing folder; `what`
    // says in the message what the folder is for.
    fs::path folder(std::size_t i, std::string_view what) const;
    // The i-th folder argument when given (an existing folder), else the
    // current folder.
    fs::path folderOrCurrent(std::size_t i, std::string_view what) const;
    // The i-th folder argument, made when missing.
    fs::path outputFolder(std::size_t i, std::string_view what) const;

    // Copies every table file that exists of `tables` (with its memo and
    // index files) and every other file into the backup folder, before any
    // of them is changed. A table under the install root keeps its place
    // relative to the root there; one outside it goes under "其他" with its
    // whole path. Returns the files copied.
    std::size_t backup(const std::vector<fs::path>& tables);
    const fs::path& backupDir() const { return backupDir_; }
    bool backedUp() const { return backedUp_; }

    // A line of the run's report.
    void say(std::string_view line);
    // "已写出 <file>".
    void wrote(const fs::path& file);

private:
    std::string script_;
    std::vector<std::string> folders_;
    fs::path backupDir_;
    std::ostream& out_;
    bool backedUp_ = false;
};

struct Script {
    std::string name = {};     // as the operator types it: "allt1"
    std::string title = {};    // one line of what it does
    std::string folders = {};  // the folder arguments, as the help shows them ("" for none)
    std::size_t minFolders = 0;
    std::size_t maxFolders = 0;
    bool changesData = false;  // asks for --yes and backs up what it changes
    std::function<void(Context&)> run = {};
};

void add(Script script);
const Script* find(std::string_view name);
const std::vector<Script>& all();  // in the order of registration

// Registers every script once.
void registerAll();

// The command line: quenvar-scripts NAME [--root DIR] [--backup DIR] [--yes]
// [folders...], or --help. Returns the exit status: 0 done, 1 the script
// failed or was refused, 2 a wrong command line.
int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// ---- the registration of each group ----
void addCountScripts();
void addSizeScripts();
void addMajorScripts();
void addMergeScripts();
void addRepairScripts();
void addAnalysisScripts();
void addColumnScripts();
void addFillerScripts();

}  // namespace qv::scripts
