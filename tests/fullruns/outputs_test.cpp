// The national full runs over a small synthetic set write the same bytes as
// the outputs recorded in fixtures/fullruns/outputs.txt: the summary tables
// of both all-tables runs, the transcription tables of both full
// transcription runs, the logs and the flag of the full check run, over the
// clean and the faulty figures. QUENVAR_RECORD_OUTPUTS=1 records them anew.
#include "checks/checks.h"
#include "checks/permajor.h"
#include "checks/studentchecks.h"
#include "engine/paths.h"
#include "engine/table.h"
#include "model/install.h"
#include "model/msglog.h"
#include "model/progs.h"
#include "model/readcache.h"
#include "shell/menu_table.h"
#include "summary/summary.h"
#include "support/tempdir.h"
#include "synth/synth.h"
#include "transcription/module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qv {
namespace {

namespace fs = std::filesystem;

std::uint64_t fnv(std::string_view bytes, std::uint64_t h = 1469598103934665603ull)
{
    for (const char c : bytes)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

std::string hex(std::uint64_t h)
{
    std::ostringstream s;
    s << std::hex << h;
    return s.str();
}

// A file's bytes, the date of a table's last update (header bytes 1-3) left out.
std::string digestOf(const fs::path& p)
{
    std::string bytes = test::readFile(p);
    if (p.extension() == ".dbf" && bytes.size() > 4)
        bytes.replace(1, 3, 3, '\0');
    return hex(fnv(bytes));
}

// The log's lines, the install root's path (in the lines of a missing table) made neutral.
std::string logDigest()
{
    const std::string root = engine::root().string();
    std::uint64_t h = fnv("");
    std::size_t count = 0;
    for (std::string l : model::MessageLog().lines()) {
        for (std::size_t at; (at = l.find(root)) != std::string::npos;)
            l.replace(at, root.size(), "<root>");
        h = fnv(l + "\n", h);
        ++count;
    }
    return std::to_string(count) + ":" + hex(h);
}

// Every table and memo file of data and local but the log, by folder/name.
std::map<std::string, std::string> files()
{
    std::map<std::string, std::string> out;
    for (const fs::path& dir : {engine::dataDir(), engine::localDir()})
        for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name.starts_with("xxerr1.") || (e.path().extension() != ".dbf" && e.path().extension() != ".fpt"))
                continue;
            out[dir.filename().string() + "/" + name] = digestOf(e.path());
        }
    return out;
}

// Empties every summary and transcription table, so that a run must write each of its own.
void emptyOutputs()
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
    // Runs `run` and records the log and every file whose bytes it changed.
    void record(const std::string& name, const std::function<void()>& run)
    {
        emptyOutputs();
        const std::map<std::string, std::string> before = files();
        run();
        lines_.push_back(name + " log " + logDigest());
        for (const auto& [file, digest] : files()) {
            const auto it = before.find(file);
            if (it == before.end() || it->second != digest)
                lines_.push_back(name + " " + file + " " + digest);
        }
    }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

void registerPrograms()
{
    summary::registerModule();
    transcription::registerPrograms();
    checks::registerModule();
    checks::tables::registerPerMajorChecks();
    checks::registerStudentChecks();
}

// A menu command's batch: its steps that are provided, under its header, as the shell runs them.
void runBar(std::string_view path)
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

void fullRuns(Outputs& out, const std::string& set)
{
    out.record(set + " genzall", [] { progs::run("genzall", true); });
    out.record(set + " genzallqg", [] { progs::run("genzallqg", true); });
    out.record(set + " 全部综表过录", [] { runBar("综表过录 > 全部综表过录"); });
    out.record(set + " 全部综表过录(国家级)", [] { runBar("综表过录 > 全部综表过录(国家级)"); });
    out.record(set + " checkAllTables", [] { checks::checkAllTables(); });
}

std::vector<std::string> outputsOf(bool faulty)
{
    test::TempDir dir;
    engine::setRoot(dir.path());
    engine::ensureTree();
    model::installShipped();
    synth::makeNational(synth::Options{40, 30, 5, {}, faulty});
    synth::markNational();
    registerPrograms();
    Outputs out;
    fullRuns(out, faulty ? "faulty" : "clean");
    return out.lines();
}

TEST(FullRuns, WriteTheRecordedOutputs)
{
    std::vector<std::string> lines = outputsOf(false);
    const std::vector<std::string> faulty = outputsOf(true);
    lines.insert(lines.end(), faulty.begin(), faulty.end());

    const fs::path recorded = fs::path(std::getenv("QUENVAR_TEST_DATA")) / "fullruns" / "outputs.txt";
    if (const char* again = std::getenv("QUENVAR_RECORD_OUTPUTS"); again && std::string(again) == "1") {
        std::ofstream f(recorded, std::ios::binary);
        for (const std::string& l : lines)
            f << l << '\n';
        GTEST_SKIP() << "recorded " << lines.size() << " outputs";
    }
    std::vector<std::string> expected;
    std::ifstream f(recorded, std::ios::binary);
    for (std::string l; std::getline(f, l);)
        expected.push_back(l);
    ASSERT_GT(expected.size(), 600u);
    EXPECT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < std::min(lines.size(), expected.size()); ++i)
        EXPECT_EQ(lines[i], expected[i]);
}

}  // namespace
}  // namespace qv
