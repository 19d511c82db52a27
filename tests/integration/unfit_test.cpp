// A table a run cannot fill or read is a line of the run's log that names
// its file, says what to do and counts in the footer; that table stays as it
// was, and the run goes on: every other output is written as over sound
// tables.
#include "fixture.h"

#include "fullruns/runs.h"

#include "engine/paths.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "synth/synth.h"

#include <algorithm>
#include <cstring>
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
        expectLog(sound, got, own,
                  "表文件 " + file.string() + " 第 3 条记录的字段 x1 不是数值：\"" + f.shown +
                      "\"，本步未能读完该表；请改正该表中的这一数值，或重新接收该表");
    }
}

}  // namespace
}  // namespace qv::test
