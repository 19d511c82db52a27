// Base tables whose texts another writer padded with NUL bytes where we write
// blanks, this year's in data and last year's in 上年数据: every run that
// reads them writes the same bytes, log lines and messages as over the same
// tables padded with blanks.
#include "runs.h"

#include "basic/basic.h"
#include "exchange/send.h"
#include "lastyear/fulllisting.h"
#include "lastyear/module.h"
#include "lastyear/threshold.h"
#include "model/install.h"
#include "model/layout.h"
#include "model/messages.h"
#include "printing/discipline.h"
#include "printing/fillers.h"
#include "shell/control.h"
#include "spreadsheet/plain.h"
#include "synth/synth.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace qv {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace test::runs;

std::uint32_t le(const std::string& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k)
        v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
    return v;
}

// Turns every trailing blank of every field of characters of a table file
// into a NUL, as such a writer leaves it; returns the NULs written.
std::size_t padWithNuls(const fs::path& file)
{
    std::string b = test::readFile(file);
    const std::uint32_t count = le(b, 4, 4);
    const std::size_t headerLen = le(b, 8, 2), recLen = le(b, 10, 2);
    struct Text {
        std::size_t offset, width;
    };
    std::vector<Text> texts;
    std::size_t offset = 1;
    for (std::size_t at = 32; b[at] != '\x0D'; at += 32) {
        const std::size_t width = static_cast<unsigned char>(b[at + 16]);
        if (b[at + 11] == 'C')
            texts.push_back({offset, width});
        offset += width;
    }
    std::size_t nuls = 0;
    for (std::size_t i = 0; i < count; ++i)
        for (const Text& t : texts) {
            const std::size_t from = headerLen + i * recLen + t.offset;
            for (std::size_t end = from + t.width; end > from && b[end - 1] == ' '; --end, ++nuls)
                b[end - 1] = '\0';
        }
    test::writeFile(file, b);
    return nuls;
}

// The base tables of a folder (gjj11 with them).
std::vector<fs::path> baseTables(const fs::path& dir)
{
    std::vector<fs::path> out;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".dbf" && e.path().filename().string().starts_with("gjj"))
            out.push_back(e.path());
    return out;
}

struct Run {
    std::string what;
    std::function<void()> run;
};

// The synthetic national set, and the tables no longer keyed empty.
void makeNational(unsigned seed)
{
    synth::makeNational(synth::Options{30, 20, seed, {}, false});
    for (const model::TableLayout* l : model::layoutsOf(model::TableKind::Retired))
        model::createTable(*l, model::tablePath(l->name)).save();
}

// Every run over the synthetic national set in a fresh install root at
// `root` (last year's the same schools with other figures), the base tables
// of both years padded with NULs or with blanks: what each run wrote, by
// Outputs, its log's lines and the messages it showed.
std::vector<std::string> outputsOf(const fs::path& root, bool nuls)
{
    fs::remove_all(root);
    fs::create_directories(root);
    engine::setRoot(root);
    engine::ensureTree();
    model::installShipped();
    makeNational(9);
    for (const fs::path& t : baseTables(engine::dataDir()))
        for (const char* ext : {".dbf", ".fpt"})
            if (fs::path from = fs::path(t).replace_extension(ext); fs::exists(from))
                fs::rename(from, engine::lastYearDir() / from.filename());
    makeNational(5);
    synth::markNational();
    std::size_t padded = 0;
    if (nuls)
        for (const fs::path& d : {engine::dataDir(), engine::lastYearDir()})
            for (const fs::path& t : baseTables(d))
                padded += padWithNuls(t);
    EXPECT_EQ(padded > 0, nuls);

    registerPrograms();
    basic::registerPrograms();
    lastyear::registerPrograms();
    printing::registerFillers();
    printing::registerDisciplineBuilders();
    std::string school;
    {
        engine::Table codes = engine::Table::open(engine::dataDir() / "gjj11");
        school = codes.record(0).trimmed("xxdm");
    }
    shell::setControl("xxdm1", {{"xxdm", school}});

    std::vector<std::string> messages;  // of boxes and wait windows
    const ui::MessageHandler oldHandler = ui::setMessageHandler([&](const ui::Message& m) {
        messages.push_back(neutral(m.text));
        return m.defaultAnswer;
    });
    const ui::WaitHandler oldWait =
        ui::setWaitHandler([&](const std::string& text, ui::WaitEnd) { messages.push_back(neutral(text)); });
    const fs::path sheets = engine::root() / "sheets", sent = engine::root() / "sent";
    const auto trash = [](const fs::path& p) { fs::remove(p); };
    std::vector<Run> runs = {
        {"全部数据校验", [] { checks::checkAllTables(); }},
        {"全部数据汇总", [] { progs::run("genzall", true); }},
        {"全部数据汇总(国家级)", [] { progs::run("genzallqg", true); }},
        {"全部综表过录(国家级)", [] { runBar("综表过录 > 全部综表过录(国家级)"); }},
        {"全部基表过录", [] { runBar("基表过录 > 全部基表过录"); }},
        {"全部基表迭加", [] { runBar("基表迭加 > 全部基表迭加"); }},
        {"基本情况表",
         [] {
             for (const char* p : {"gengxjbqk", "gencrjbqk", "genmbjbqk", "genyjjbqk"})
                 progs::run(p);
         }},
        {"全部基表数据传送到EXCEL",
         [&] {
             spreadsheet::PlainJob job;
             job.spec = spreadsheet::findPlainSpec("excelallj");
             job.folder = sheets;
             job.trash = trash;
             spreadsheet::copyPlain(job);
         }},
        {"全部基表数据上报",
         [&] {
             exchange::SendJob job;
             job.items = exchange::sendItems(exchange::SendWalk::BaseTables);
             job.folder = sent;
             job.trash = trash;
             exchange::sendTables(job);
         }},
        {"打印表",
         [] {
             progs::run("genprdax", "\\Quenvar\\data\\gjj211"s, "\\Quenvar\\local\\pgjj211"s);
             progs::run("genprdax", "\\Quenvar\\data\\gjj11"s, "\\Quenvar\\local\\pgjj11"s);
             progs::run("genprdaz", "\\Quenvar\\data\\gjj231"s, "\\Quenvar\\local\\pgjj231"s, false);
             for (const std::string& t : printing::disciplineTables())
                 progs::run("genfkdy" + t.substr(3));
         }},
    };
    for (const lastyear::FullListing& l : lastyear::fullListings())
        runs.push_back({l.program, [&l] { progs::run(l.program); }});
    for (const lastyear::ThresholdReport& r : lastyear::thresholdReports())
        runs.push_back({r.program, [&r] { progs::run(r.program); }});
    fs::create_directories(sheets);
    fs::create_directories(sent);
    Outputs out({sheets, sent});
    std::vector<std::string> lines;
    for (const Run& r : runs) {
        messages.clear();
        {
            model::MessageLog log;  // a run's own lines alone
            log.clear();
            log.save();
        }
        out.record(r.what, r.run);
        for (const std::string& l : model::MessageLog().lines())
            lines.push_back(r.what + " log: " + neutral(l));
        for (const std::string& m : messages)
            lines.push_back(r.what + " message: " + m);
    }
    ui::setMessageHandler(oldHandler);
    ui::setWaitHandler(oldWait);

    lines.insert(lines.begin(), out.lines().begin(), out.lines().end());
    return lines;
}

TEST(NulPadding, EveryRunOverTablesPaddedWithNulsWritesWhatItWritesOverTablesPaddedWithBlanks)
{
    test::TempDir dir;  // both roots at one path, which some outputs name
    const std::vector<std::string> blanks = outputsOf(dir / "root", false);
    const std::vector<std::string> nuls = outputsOf(dir / "root", true);
    EXPECT_EQ(nuls.size(), blanks.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < std::min(nuls.size(), blanks.size()) && differ < 20; ++i)
        if (nuls[i] != blanks[i]) {
            ++differ;
            ADD_FAILURE() << "over NULs:   " << nuls[i] << "\nover blanks: " << blanks[i];
        }
}

}  // namespace
}  // namespace qv
