// A table a run cannot fill or read is a line of the run's log that names
// its file, says what to do and counts in the footer; that table stays as it
// was, and the run goes on: every other output is written as over sound
// tables.
#include "fixture.h"

#include "engine/dbfbytes.h"
#include "fullruns/runs.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "synth/synth.h"

#include "checks/studentchecks.h"
#include "summary/builders.h"
#include "summary/frame.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// What a run left: its log as its message window shows it (two blank lines
// and the footer last), the count in that footer, and the digest of every table.
struct Outcome {
    std::vector<std::string> lines;
    int findings = -1;
    std::map<std::string, std::string> files;
};

class UnfitTable : public IntegrationTest {
protected:
    // Runs a menu command that ends in the message window `window` (the
    // full check through its window's 确定), or a program by name as an
    // operator runs it, its log then counted as that window counts it.
    Outcome run(const std::string& command, const char* window)
    {
        Outcome o;
        if (command.find(" > ") == std::string::npos) {
            progs::run(command, true);
            o.findings = shell::writeTrailer(*shell::findMessageWindow(window));
            o.lines = log();
            o.files = runs::files();
            return o;
        }
        shell::runCommand(command);
        flush();
        if (auto* check = dynamic_cast<shell::Dialog*>(windows::find("check"))) {
            EXPECT_TRUE(check->pressKey(QKeySequence(Qt::ALT | Qt::Key_Y)));
        }
        shell::MessageWindow* w = messageWindow(window);
        if (!w)
            return o;
        o.lines = w->shownLines();
        o.findings = w->findings();
        EXPECT_EQ(o.lines.back(), shell::footerLine(*shell::findMessageWindow(window), o.findings));
        EXPECT_TRUE(w->pressKey(QKeySequence(Qt::ALT | Qt::Key_X)));
        shell::closeAllDialogs();
        flush();
        o.files = runs::files();
        return o;
    }
};

// The log of a run over an unfit table against the run over sound ones: the
// same lines, but for the lines `lost` of the step that met the table, which
// stop where the line `said` stands, once; the footer counts it.
void expectLog(const Outcome& sound, const Outcome& got, const std::vector<std::string>& lost, const std::string& said)
{
    ASSERT_GE(sound.lines.size(), 4u);
    ASSERT_GE(got.lines.size(), 4u);
    const std::vector<std::string> before(sound.lines.begin(), sound.lines.end() - 3);
    const std::vector<std::string> body(got.lines.begin(), got.lines.end() - 3);
    const auto at = std::find(body.begin(), body.end(), said);
    ASSERT_NE(at, body.end()) << ::testing::PrintToString(body);
    EXPECT_EQ(std::count(body.begin(), body.end(), said), 1);
    const auto k = static_cast<std::size_t>(at - body.begin());
    // where the lost lines stand in the sound log
    std::size_t p = k;
    if (!lost.empty()) {
        const auto block = std::search(before.begin(), before.end(), lost.begin(), lost.end());
        ASSERT_NE(block, before.end()) << "the lost lines are not one block of the sound log";
        p = static_cast<std::size_t>(block - before.begin());
    }
    ASSERT_LE(p, k);
    const std::size_t kept = k - p;  // of the lost lines, those found before the table stopped the step
    ASSERT_LE(kept, lost.size());
    std::vector<std::string> want(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(p));
    want.insert(want.end(), lost.begin(), lost.begin() + static_cast<std::ptrdiff_t>(kept));
    want.push_back(said);
    want.insert(want.end(), before.begin() + static_cast<std::ptrdiff_t>(p + lost.size()), before.end());
    EXPECT_EQ(body, want);
    EXPECT_EQ(got.findings, sound.findings - static_cast<int>(lost.size() - kept) + 1);
}

// A table installed with one field of its layout narrower: N(1,0).
void installNarrow(const std::string& name, const std::string& field)
{
    engine::Structure fields = model::layout(name).fields;
    for (engine::Field& f : fields)
        if (f.name == field)
            f = engine::N(field, 1);
    engine::Table t = engine::Table::create(model::tablePath(name), fields);
    t.appendBlank().setText("bhname", "上次的行");
    t.save();
}

// The line of a figure the installed table cannot take: the first record
// of the sound output whose x1 needs two digits or more.
std::string narrowLine(const std::string& name)
{
    const fs::path file = model::tablePath(name).string() + ".dbf";
    engine::Table t = engine::Table::open(file);
    for (std::size_t i = 0; i < t.size(); ++i)
        if (const engine::Decimal v = t.record(i).num("x1"); v.toString(0).size() > 1)
            return "表文件 " + file.string() + " 第 " + std::to_string(i + 1) + " 行的字段 x1 放不下数值 " +
                   v.toString() + "（宽度 1，小数 0），未写入该表；将该文件移走后再启动本系统，即重新建立表 " + name;
    ADD_FAILURE() << name << " holds no figure of two digits";
    return {};
}

// 全部数据汇总, its national variant (and the run by name) and 全部综表过录
// over an output they cannot fill: the line names it, it keeps what it held,
// and every other output is the one the run writes over sound tables.
TEST_F(UnfitTable, TheSummaryRunsAndTheTranscriptionRunSayAnOutputTheyCannotFillAndGoOn)
{
    synth::makeNational(synth::Options{40, 30, 5, {}, false});
    struct Case {
        const char* what;
        std::string command;
        const char* window;
        std::string output;                  // the table the run cannot fill
        std::function<std::string()> said;   // its line, from the outputs of the sound run
        std::function<void()> install;       // puts it in place
    };
    const auto narrow = [](const std::string& name) { return [name] { installNarrow(name, "x1"); }; };
    const fs::path gjz134 = model::tablePath("gjz134").string() + ".dbf";
    const Case cases[] = {
        {"全部数据汇总, gjz131 of a narrow x1", "数据汇总 > 全部数据汇总", "xxerr2", "gjz131",
         [] { return narrowLine("gjz131"); }, narrow("gjz131")},
        {"全部数据汇总(国家级), gjz131 of a narrow x1", "数据汇总 > 全部数据汇总(国家级)", "xxerr2", "gjz131",
         [] { return narrowLine("gjz131"); }, narrow("gjz131")},
        {"genzall, the run by name, gjz131 of a narrow x1", "genzall", "xxerr2", "gjz131",
         [] { return narrowLine("gjz131"); }, narrow("gjz131")},
        {"全部数据汇总, another table's file as gjz134", "数据汇总 > 全部数据汇总", "xxerr2", "gjz134",
         [gjz134] {
             return "表文件 " + gjz134.string() +
                    " 不是表 gjz134（字段 bhname 应在字段 bh 之后），未写入该表；将该文件移走后再启动本系统，即重新建立表 gjz134";
         },
         [gjz134] { fs::copy_file(engine::dataDir() / "gjj231.dbf", gjz134, fs::copy_options::overwrite_existing); }},
        {"全部综表过录, glgjz131 of a narrow x1", "综表过录 > 全部综表过录", "xxerr3", "glgjz131",
         [] { return narrowLine("glgjz131"); }, narrow("glgjz131")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runs::emptyOutputs();  // so that each run must write every output of its own
        const Outcome sound = run(c.command, c.window);
        const std::string said = c.said();
        runs::emptyOutputs();
        c.install();
        const fs::path file = model::tablePath(c.output).string() + ".dbf";
        const std::string unfit = readFile(file);

        const Outcome got = run(c.command, c.window);
        expectLog(sound, got, {}, said);
        // that table as it was, every other one as the sound run wrote it
        EXPECT_EQ(readFile(file), unfit);
        const std::string name = file.parent_path().filename().string() + "/" + file.filename().string();
        ASSERT_TRUE(sound.files.count(name));
        for (const auto& [table, digest] : sound.files)
            if (table != name) {
                const auto it = got.files.find(table);
                EXPECT_TRUE(it != got.files.end() && it->second == digest) << table;
            }
        model::createTable(c.output);
    }
}

// A figure another program wrote that is no number, in a record of gjj231:
// the full check says it, naming the file, the record and the field with
// every byte readable, and the checks after gjj231 still write their lines.
TEST_F(UnfitTable, TheFullCheckSaysAFigureThatIsNoNumberAndGoesOn)
{
    synth::makeNational(synth::Options{40, 30, 5, {}, true});
    const std::string command = "数据校验 > 全部数据校验";
    const Outcome sound = run(command, "xxerr1");
    // the lines of the check of gjj231 in it, and those of the checks after it
    progs::run("chkgjj231", true, true);
    const std::vector<std::string> own = [] {
        std::vector<std::string> l = log();
        l.erase(l.begin());
        return l;
    }();
    ASSERT_FALSE(own.empty());
    const auto block = std::search(sound.lines.begin(), sound.lines.end(), own.begin(), own.end());
    ASSERT_NE(block, sound.lines.end());
    ASSERT_GT(sound.lines.end() - (block + static_cast<std::ptrdiff_t>(own.size())), 10);

    const fs::path file = model::tablePath("gjj231").string() + ".dbf";
    const std::string sound231 = readFile(file);
    const int width = [&] {
        engine::Table t = engine::Table::open(file);
        return t.structure()[static_cast<std::size_t>(t.field("x1"))].width;
    }();
    const std::string pad(static_cast<std::size_t>(width - 4), ' ');
    const struct {
        std::string stored, shown;
    } figures[] = {
        {pad + "10"s + '\0' + "0", pad + "10\\x000"},
        {pad + "10a0", pad + "10a0"},
    };
    for (const auto& f : figures) {
        SCOPED_TRACE(f.shown);
        writeFile(file, sound231);
        {
            engine::Table t = engine::Table::open(file, engine::OpenMode::Exclusive);
            std::memcpy(t.recordBytes(2) + t.fieldOffset(t.field("x1")), f.stored.data(), f.stored.size());
            t.save();
        }
        const Outcome got = run(command, "xxerr1");
        const std::string school = engine::Table::open(file).record(2).trimmed("xxdm");
        expectLog(sound, got, own,
                  "表文件 " + file.string() + " 第 3 条记录（学校 " + school + "）的字段 x1 不是数值：\"" + f.shown +
                      "\"，表 gjj231 的校验未做完；请改正该表中的这一数值，或重新接收该表");
    }
}

// ---- a table a step cannot open or read ----

// A table file as another program or a lost write leaves it: `make` damages
// the file of `table`, `fault` is what the lines of the steps that meet it
// begin with, `remedy` what they end with.
struct Damage {
    const char* what;
    std::string table;
    std::function<void(const fs::path&)> make;
    std::function<std::string(const fs::path&)> fault;
    std::string remedy;
};

std::uint16_t le16At(const std::string& b, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

std::uint32_t le32At(const std::string& b, std::size_t at)
{
    return le16At(b, at) | static_cast<std::uint32_t>(le16At(b, at + 2)) << 16;
}

void patch(const fs::path& file, std::size_t at, const std::string& bytes)
{
    std::string b = readFile(file);
    b.replace(at, bytes.size(), bytes);
    writeFile(file, b);
}

// Writes `bytes` into field `field` of record `record` (from 0), the school it
// names returned.
std::string writeCell(const fs::path& file, std::size_t record, const std::string& field, const std::string& bytes)
{
    std::size_t at = 0;
    std::string school;
    {
        engine::Table t = engine::Table::open(file);
        at = le16At(readFile(file), 8) + record * static_cast<std::size_t>(t.recordLength()) + static_cast<std::size_t>(t.fieldOffset(t.field(field)));
        school = t.record(record).trimmed("xxdm");
    }
    patch(file, at, bytes);
    return school;
}

// Types field `field` of the table file `file` as `type` in its header
// alone, every record's bytes as they were: a table file another program
// may write, of another kind than its layout.
void retype(const fs::path& file, const std::string& field, char type)
{
    std::string b = readFile(file);
    bool found = false;
    for (std::size_t at = 32; at + 32 <= b.size() && b[at] != '\x0D'; at += 32) {
        std::string name = b.substr(at, 11);
        name.resize(std::min(name.find('\0'), name.size()));
        if (engine::asciiLower(name) != field)
            continue;
        b[at + 11] = type;
        b[at + 17] = 0;  // no decimals
        found = true;
    }
    ASSERT_TRUE(found) << field;
    writeFile(file, b);
}

const std::string kRestore = "请从备份恢复该文件，或重新接收该表";

// The lock of "another program" on a table: an open file description of its own.
int& otherProgramsLock()
{
    static int fd = -1;
    return fd;
}

void releaseOtherProgramsLock()
{
    if (otherProgramsLock() >= 0)
        ::close(otherProgramsLock());
    otherProgramsLock() = -1;
}

std::vector<Damage> damages()
{
    std::vector<Damage> v;
    v.push_back({"cut short", "gjj212", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 1000); },
                 [](const fs::path& f) { return "文件 " + f.string() + " 不是有效的表文件：文件被截断（记录数与文件长度不符）"; },
                 kRestore});
    v.push_back({"a header that lies about the record length", "gjj212",
                 [](const fs::path& f) { patch(f, 10, std::string("\x10\x00", 2)); },
                 [](const fs::path& f) { return "文件 " + f.string() + " 不是有效的表文件：记录长度与字段宽度之和不符"; },
                 kRestore});
    v.push_back({"a header that lies about its kind", "gjj212", [](const fs::path& f) { patch(f, 0, "Z"); },
                 [](const fs::path& f) { return "文件 " + f.string() + " 不是有效的表文件：未知的文件类型标志"; },
                 kRestore});
    v.push_back({"a header that counts a record fewer than the file holds", "gjj212",
                 [](const fs::path& f) { patch(f, 4, test::le32(le32At(readFile(f), 4) - 1)); },
                 [](const fs::path& f) {
                     const std::uint32_t held = engine::Table::open(f).size();  // before the damage: read first
                     return "文件 " + f.string() + " 的记录数与文件长度不符：文件头记有 " + std::to_string(held - 1) +
                            " 条记录，文件中有 " + std::to_string(held) + " 条";
                 },
                 kRestore});
    // held by another program: an open file description of its own, locked
    v.push_back({"locked by another program", "gjj212",
                 [](const fs::path& f) {
                     releaseOtherProgramsLock();
                     otherProgramsLock() = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
                     ASSERT_GE(otherProgramsLock(), 0);
                     ASSERT_EQ(::flock(otherProgramsLock(), LOCK_EX | LOCK_NB), 0);
                 },
                 [](const fs::path& f) { return "表文件 " + f.string() + " 正被独占使用，无法打开"; },
                 "请先退出正在使用该表的程序，再重新运行"});
    v.push_back({"a memo pointer that points nowhere", "gjj91",
                 [](const fs::path& f) { writeCell(f, 2, "x34", "abc "); },
                 [](const fs::path& f) {
                     const std::string school = engine::Table::open(f).record(2).trimmed("xxdm");
                     return "表文件 " + f.string() + " 第 3 条记录（学校 " + school + "）的字段 x34 的备注指针无效（备注文件 " +
                            (f.parent_path() / "gjj91.fpt").string() + "）";
                 },
                 kRestore});
    v.push_back({"a figure of gjj91 that is no number, read by two checks", "gjj91",
                 [](const fs::path& f) {
                     const int width = [&] {
                         engine::Table t = engine::Table::open(f);
                         return t.structure()[static_cast<std::size_t>(t.field("x12"))].width;
                     }();
                     writeCell(f, 2, "x12", std::string(static_cast<std::size_t>(width - 4), ' ') + "10a0");
                 },
                 [](const fs::path& f) {
                     engine::Table t = engine::Table::open(f);
                     const int width = t.structure()[static_cast<std::size_t>(t.field("x12"))].width;
                     return "表文件 " + f.string() + " 第 3 条记录（学校 " + t.record(2).trimmed("xxdm") +
                            "）的字段 x12 不是数值：\"" + std::string(static_cast<std::size_t>(width - 4), ' ') + "10a0\"";
                 },
                 "请改正该表中的这一数值，或重新接收该表"});
    v.push_back({"a number field typed as text", "gjj24", [](const fs::path& f) { retype(f, "x1", 'C'); },
                 [](const fs::path& f) { return "表文件 " + f.string() + " 的字段 x1 不是数值字段"; }, kRestore});
    v.push_back({"a text field typed as a number", "gjj24", [](const fs::path& f) { retype(f, "bh", 'N'); },
                 [](const fs::path& f) { return "表文件 " + f.string() + " 的字段 bh 不是字符字段"; }, kRestore});
    return v;
}

// The output a step's line names as left undone ("综表 gjz131 未重新生成"),
// by folder/file as runs::files() names it; empty for a check.
std::string outputLeft(const std::string& left)
{
    for (const auto& [word, folder] : {std::pair{"综表 ", "data/"}, {"过录表 ", "local/"}, {"迭加表 ", "local/"}})
        if (left.starts_with(word) && left.ends_with(" 未重新生成"))
            return folder + left.substr(std::strlen(word), left.size() - std::strlen(word) - std::strlen(" 未重新生成")) +
                   ".dbf";
    return {};
}

class DamagedTable : public UnfitTable {
protected:
    void SetUp() override
    {
        UnfitTable::SetUp();
        synth::makeNational(synth::Options{24, 20, 5, {}, true});
    }

    // Puts back the inputs of the sound set and empties every output.
    void resetInputs()
    {
        releaseOtherProgramsLock();
        for (const auto& [f, bytes] : saved_)
            writeFile(f, bytes);
        runs::emptyOutputs();
        for (const model::TableLayout* l : model::transcribedBaseTables())
            if (const model::TableLayout* gl = model::transcriptionOf(l->name))
                model::createTable(gl->name);
    }

    // The tables the cases damage or the check marks, with their memo files.
    void keepInputs()
    {
        for (const auto& table : {"gjj212", "gjj24", "gjj91", "gjj93"})
            for (const char* ext : {".dbf", ".fpt"})
                if (const fs::path f = model::tablePath(table).string() + ext; fs::exists(f))
                    saved_[f.string()] = readFile(f);
    }

    void TearDown() override
    {
        releaseOtherProgramsLock();
        UnfitTable::TearDown();
    }

    std::map<std::string, std::string> saved_;
};

// The lines a run over sound tables writes, by the check that writes them: each
// check run alone.
std::map<std::string, std::vector<std::string>> linesOfEachCheck()
{
    std::map<std::string, std::vector<std::string>> out;
    for (const checks::CheckEntry& e : checks::checkList()) {
        progs::run("chk" + e.table, true, true);
        std::vector<std::string> l = model::MessageLog().lines();
        l.erase(l.begin());
        out[e.table] = l;
    }
    return out;
}

// Every run that reads base tables, over a table it cannot open or read: each
// step that meets it is one line (its fault, what the step left, what to do)
// counted in the footer, and the run goes on. Every output of a step that
// has no such line is what the run writes over sound tables, every other
// output is left as it was, and the full check writes every line of the
// checks that read no such table and is marked done.
TEST_F(DamagedTable, EveryRunSaysEachStepThatMeetsAnUnreadableTableAndGoesOn)
{
    keepInputs();
    struct Run {
        std::string command;
        const char* window;
    };
    const Run summary{"数据汇总 > 全部数据汇总", "xxerr2"}, national{"数据汇总 > 全部数据汇总(国家级)", "xxerr2"},
        byName{"genzall", "xxerr2"}, base{"基表过录 > 全部基表过录", "xxerr3"}, overlay{"基表迭加 > 全部基表迭加", "xxerr6"},
        transcription{"综表过录 > 全部综表过录", "xxerr3"}, check{"数据校验 > 全部数据校验", "xxerr1"};
    const std::vector<Run> every{summary, national, byName, base, overlay, transcription, check};
    // The runs each damage meets: every run the first, two or three the others.
    const std::map<std::string, std::vector<Run>> runsOf = {
        {"cut short", every},
        {"a header that lies about the record length", {summary, base}},
        {"a header that lies about its kind", {byName, transcription}},
        {"a header that counts a record fewer than the file holds", {national, overlay, check}},
        {"locked by another program", {national, base, check}},
        {"a memo pointer that points nowhere", {check, summary}},
        {"a figure of gjj91 that is no number, read by two checks", {check, byName}},
        {"a number field typed as text", {summary, national, base, overlay, check}},
        {"a text field typed as a number", {byName, base, overlay, check}},
    };
    resetInputs();
    std::map<std::string, Outcome> sounds;
    for (const Run& r : every) {
        resetInputs();
        sounds[r.command] = run(r.command, r.window);
    }
    resetInputs();
    const std::map<std::string, std::vector<std::string>> ownLines = linesOfEachCheck();

    for (const Damage& d : damages()) {
        for (const Run& r : runsOf.at(d.what)) {
            SCOPED_TRACE(std::string(d.what) + ", " + r.command);
            resetInputs();
            const std::map<std::string, std::string> before = runs::files();
            const fs::path file = model::tablePath(d.table).string() + ".dbf";
            const std::string fault = d.fault(file);
            d.make(file);
            const std::string damaged = readFile(file);
            if (r.window == std::string("xxerr1")) {
                engine::Table t = model::openTable("gjj93", engine::OpenMode::Exclusive);
                ASSERT_GT(t.size(), 0u);
                t.record(0).setLogical("x2", false);
                t.save();
            }
            messages.clear();

            const Outcome got = run(r.command, r.window);
            ASSERT_GE(got.lines.size(), 4u) << "no message window";
            EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
            EXPECT_EQ(readFile(file), damaged);
            // the lines of the steps that met the table
            std::vector<std::string> body(got.lines.begin() + 1, got.lines.end() - 3);
            std::set<std::string> lefts;
            std::vector<std::string> others;
            for (const std::string& l : body) {
                if (!l.starts_with(fault)) {
                    others.push_back(l);
                    continue;
                }
                const std::string prefix = fault + "，", suffix = "；" + d.remedy;
                ASSERT_TRUE(l.starts_with(prefix) && l.ends_with(suffix)) << l;
                EXPECT_TRUE(lefts.insert(l.substr(prefix.size(), l.size() - prefix.size() - suffix.size())).second) << l;
            }
            ASSERT_FALSE(lefts.empty());
            EXPECT_EQ(got.findings, static_cast<int>(body.size()));
            const Outcome& sound = sounds.at(r.command);
            if (r.window == std::string("xxerr1")) {
                // Check by check: the lines of a check that met the table up
                // to its line, those of every other check whole.
                std::size_t at = 0;
                for (const checks::CheckEntry& e : checks::checkList()) {
                    const std::vector<std::string>& own = ownLines.at(e.table);
                    const std::string left = "表 " + e.table + " 的校验未做完";
                    if (!lefts.count(left)) {
                        ASSERT_LE(at + own.size(), body.size()) << e.table;
                        EXPECT_EQ(std::vector<std::string>(body.begin() + static_cast<std::ptrdiff_t>(at),
                                                           body.begin() + static_cast<std::ptrdiff_t>(at + own.size())),
                                  own)
                            << e.table;
                        at += own.size();
                        continue;
                    }
                    for (std::size_t k = 0; k < own.size() && at < body.size() && body[at] == own[k]; ++k)
                        ++at;
                    ASSERT_LT(at, body.size()) << e.table;
                    EXPECT_EQ(body[at], fault + "，" + left + "；" + d.remedy);
                    ++at;
                }
                EXPECT_EQ(at, body.size());
                EXPECT_TRUE(model::openTable("gjj93").record(0).logical("x2"));
                continue;
            }
            // the other lines are the sound run's
            EXPECT_EQ(others, std::vector<std::string>(sound.lines.begin() + 1, sound.lines.end() - 3));
            std::set<std::string> left;
            for (const std::string& l : lefts) {
                const std::string o = outputLeft(l);
                ASSERT_FALSE(o.empty()) << l;
                left.insert(o);
            }
            // the builders of a summary run that read the table, and no others
            if (r.window == std::string("xxerr2")) {
                std::set<std::string> readers;
                for (const std::string& p : summary::runOrder(r.command.find("国家级") != std::string::npos))
                    if (summary::hasBuilder(p)) {
                        const std::vector<std::string> in = summary::inputTables(summary::builderOf(p));
                        if (std::find(in.begin(), in.end(), d.table) != in.end())
                            readers.insert("data/" + summary::builderOf(p).table + ".dbf");
                    }
                EXPECT_EQ(left, readers);
            }
            const std::string name = "data/" + d.table + ".dbf";
            for (const auto& [f, digest] : sound.files) {
                if (f == name || f.ends_with(".fpt"))
                    continue;
                const auto it = got.files.find(f);
                ASSERT_NE(it, got.files.end()) << f;
                EXPECT_EQ(it->second, left.count(f) ? before.at(f) : digest) << f;
            }
        }
    }
}

// The full check over a gjj93 it cannot mark (damaged, in use, read-only):
// every check writes its lines, a last line names gjj93 and says the mark
// was not set, and the report window opens, counting it; no box, and gjj93
// stays as it was.
TEST_F(DamagedTable, TheFullCheckOverAGjj93ItCannotMarkSaysSoAndShowsItsReport)
{
    keepInputs();
    const std::string command = "数据校验 > 全部数据校验";
    const fs::path file = model::tablePath("gjj93").string() + ".dbf";
    const auto unmark = [] {
        engine::Table t = model::openTable("gjj93", engine::OpenMode::Exclusive);
        ASSERT_GT(t.size(), 0u);
        t.record(0).setLogical("x2", false);
        t.save();
    };
    resetInputs();
    unmark();
    const Outcome sound = run(command, "xxerr1");
    ASSERT_TRUE(model::openTable("gjj93").record(0).logical("x2"));

    const std::string mark = "未能记下已做全部数据校验：", left = "，未写入该表；";
    struct Case {
        std::string what;
        std::function<void()> make;
        std::function<std::string()> line;  // read before the damage
    };
    const std::vector<Damage> kinds = damages();
    std::vector<Case> cases;
    for (const Damage& d : kinds)
        if (d.table == "gjj212")
            cases.push_back({d.what, [&d, file] { d.make(file); }, [&d, file, mark, left] {
                                 const std::string fault = d.remedy == kRestore
                                                               ? d.fault(file)
                                                               : "表文件 " + file.string() + " 正被使用，无法独占打开";
                                 return mark + fault + left + d.remedy;
                             }});
    cases.push_back({"read-only", [file] { fs::permissions(file, static_cast<fs::perms>(0444)); }, [file, mark] {
                         return mark + "表文件 " + file.string() +
                                " 是只读的，未写入该表；要写入该表，请先给该文件加上写权限（取消只读），再重做这一步";
                     }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetInputs();
        fs::permissions(file, static_cast<fs::perms>(0644));
        unmark();
        const std::string line = c.line();
        c.make();
        const std::string damaged = readFile(file);
        messages.clear();

        const Outcome got = run(command, "xxerr1");
        ASSERT_GE(got.lines.size(), 4u) << "no report window";
        EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
        std::vector<std::string> want(sound.lines.begin(), sound.lines.end() - 3);
        want.push_back(line);
        EXPECT_EQ(std::vector<std::string>(got.lines.begin(), got.lines.end() - 3), want);
        EXPECT_EQ(got.findings, sound.findings + 1);
        releaseOtherProgramsLock();
        EXPECT_EQ(readFile(file), damaged);
    }
    fs::permissions(file, static_cast<fs::perms>(0644));
}

// The readers of the root's tables besides the runs above, over a table
// file that holds a field of another kind than its layout's: the receive
// over the local table it writes into, the full listing and the threshold
// comparison over this year's table and last year's. Each refuses it,
// naming the file and the field, and leaves it as it was.
TEST_F(UnfitTable, TheReceiveAndTheComparisonsWithLastYearRefuseAFieldOfAnotherKind)
{
    synth::makeNational(synth::Options{24, 20, 5, {}, false});
    // last year's tables and a folder to receive: copies of this year's
    const fs::path in = engine::receiveDir() / "in";
    fs::create_directories(in);
    std::map<fs::path, std::string> sound;
    for (const auto& e : fs::directory_iterator(engine::dataDir())) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with("gjj") || name.starts_with("gjj11."))
            continue;
        for (const fs::path& to : {engine::lastYearDir(), in})
            fs::copy_file(e.path(), to / name);
        sound[e.path()] = readFile(e.path());
        sound[engine::lastYearDir() / name] = sound[e.path()];
    }
    struct Case {
        const char* what;
        fs::path file;
        std::string field;
        char type;
        std::string kind;  // what the field is not
        std::string program;
        progs::Args args;
    };
    const fs::path now = engine::dataDir(), last = engine::lastYearDir();
    const progs::Args folder{in.string() + "/"};
    const Case cases[] = {
        {"the receive, its local table", now / "gjj24.dbf", "x1", 'C', "数值字段", "recej_n", folder},
        {"the receive, its local table", now / "gjj231.dbf", "bh", 'N', "字符字段", "recej_n", folder},
        {"the full listing, this year's table", now / "gjj231.dbf", "bh", 'N', "字符字段", "chkgxhis1a", {}},
        {"the full listing, last year's table", last / "gjj231.dbf", "bh", 'N', "字符字段", "chkgxhis1a", {}},
        {"the threshold comparison, this year's table", now / "gjj231.dbf", "bh", 'N', "字符字段", "chkgxhis", {}},
        {"the threshold comparison, last year's table", last / "gjj231.dbf", "bh", 'N', "字符字段", "chkgxhis", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + c.field);
        for (const auto& [f, bytes] : sound)
            writeFile(f, bytes);
        retype(c.file, c.field, c.type);
        const std::string unfit = readFile(c.file);
        messages.clear();
        // what the run says: its error, its boxes and its log
        std::vector<std::string> said;
        try {
            progs::run(c.program, c.args);
        } catch (const std::exception& e) {
            said.push_back(e.what());
        }
        said.insert(said.end(), messages.begin(), messages.end());
        for (const std::string& l : log())
            said.push_back(l);
        // the full listing stops in its own result table
        if (c.program == std::string("chkgxhis1a")) {
            engine::Table sndz = model::openTable("sndz");
            for (std::size_t i = 0; i < sndz.size(); ++i)
                said.push_back(sndz.record(i).text("内容"));
        }
        const std::string fault = "表文件 " + c.file.string() + " 的字段 " + c.field + " 不是" + c.kind;
        const auto names = [&](const std::string& l) { return l.find(fault) != std::string::npos; };
        EXPECT_TRUE(std::any_of(said.begin(), said.end(), names))
            << fault << "\n" << ::testing::PrintToString(said);
        EXPECT_EQ(readFile(c.file), unfit);
    }
}

}  // namespace
}  // namespace qv::test
