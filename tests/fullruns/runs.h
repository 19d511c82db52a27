// What the tests of national runs share: digests of the files a run writes
// and of the message log, and a menu command's batch run as the shell runs it.
#pragma once

#include "checks/checks.h"
#include "checks/permajor.h"
#include "checks/studentchecks.h"
#include "engine/paths.h"
#include "engine/table.h"
#include "model/msglog.h"
#include "model/progs.h"
#include "model/readcache.h"
#include "shell/menu_table.h"
#include "summary/summary.h"
#include "support/tempdir.h"
#include "transcription/module.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::test::runs {

namespace fs = std::filesystem;

inline std::uint64_t fnv(std::string_view bytes, std::uint64_t h = 1469598103934665603ull)
{
    for (const char c : bytes)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

inline std::string hex(std::uint64_t h)
{
    std::ostringstream s;
    s << std::hex << h;
    return s.str();
}

// A file's bytes, the date of a table's last update (header bytes 1-3) left out.
inline std::string digestOf(const fs::path& p)
{
    std::string bytes = readFile(p);
    if (p.extension() == ".dbf" && bytes.size() > 4)
        bytes.replace(1, 3, 3, '\0');
    return hex(fnv(bytes));
}

// A text with the install root's path made neutral.
inline std::string neutral(std::string text)
{
    const std::string root = engine::root().string();
    for (std::size_t at; (at = text.find(root)) != std::string::npos;)
        text.replace(at, root.size(), "<root>");
    return text;
}

// The log's lines, the install root's path (in the lines of a missing table) made neutral.
inline std::string logDigest()
{
    std::uint64_t h = fnv("");
    std::size_t count = 0;
    for (const std::string& l : model::MessageLog().lines()) {
        h = fnv(neutral(l) + "\n", h);
        ++count;
    }
    return std::to_string(count) + ":" + hex(h);
}

// Every table and memo file of data and local but the log, by folder/name,
// and every file of the `others` folders.
inline std::map<std::string, std::string> files(const std::vector<fs::path>& others = {})
{
    std::map<std::string, std::string> out;
    for (const fs::path& dir : {engine::dataDir(), engine::localDir()})
        for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name.starts_with("xxerr1.") || (e.path().extension() != ".dbf" && e.path().extension() != ".fpt"))
                continue;
            out[dir.filename().string() + "/" + name] = digestOf(e.path());
        }
    for (const fs::path& dir : others)
        if (fs::is_directory(dir))
            for (const fs::directory_entry& e : fs::directory_iterator(dir))
                out[dir.filename().string() + "/" + e.path().filename().string()] = digestOf(e.path());
    return out;
}

// Empties every summary and transcription table, so that a run must write each of its own.
inline void emptyOutputs()
{
    for (const fs::path& dir : {engine::dataDir(), engine::localDir()})
        for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (e.path().extension() != ".dbf" || !(name.starts_with("gjz") || name.starts_with("glgjz")))
                continue;
            engine::Table t = engine::Table::open(e.path(), engine::OpenMode::Exclusive);
            if (t.size() == 0)
                continue;
            t.zap();
            t.save();
        }
}

class Outputs {
public:
    // `others`: folders whose every file is an output, beside data and local.
    explicit Outputs(std::vector<fs::path> others = {}) : others_(std::move(others)) {}

    // Runs `run` and records the log and every file whose bytes it changed.
    void record(const std::string& name, const std::function<void()>& run)
    {
        emptyOutputs();
        const std::map<std::string, std::string> before = files(others_);
        run();
        lines_.push_back(name + " log " + logDigest());
        for (const auto& [file, digest] : files(others_)) {
            const auto it = before.find(file);
            if (it == before.end() || it->second != digest)
                lines_.push_back(name + " " + file + " " + digest);
        }
    }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<fs::path> others_;
    std::vector<std::string> lines_;
};

inline void registerPrograms()
{
    summary::registerModule();
    transcription::registerPrograms();
    checks::registerModule();
    checks::tables::registerPerMajorChecks();
    checks::registerStudentChecks();
}

// A menu command's batch: its steps that are provided, under its header, as the shell runs them.
inline void runBar(std::string_view path)
{
    const shell::Command* bar = shell::findCommand(path);
    ASSERT_NE(bar, nullptr) << path;
    model::ReadSession tables;
    model::LogSession log;
    model::startReport(bar->headerBlanks, bar->headerTitle);
    for (const shell::Step& step : bar->steps)
        if (progs::has(step.name))
            progs::run(step.name, step.args);
    log.finish();
}

}  // namespace qv::test::runs
