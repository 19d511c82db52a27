// A base table removed from a root in use is made again, empty, by the next
// start, which names it. Every run then takes it for the empty table it is,
// as it takes any empty table; the summary builders build from it and say
// in their log that they did. A table whose file is no longer the one the
// start made is an ordinary table.
#include "fixture.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/afresh.h"
#include "model/install.h"
#include "model/level.h"
#include "model/readcache.h"
#include "shell/control.h"
#include "shell/msgwin.h"
#include "spreadsheet/fill.h"
#include "spreadsheet/plain.h"
#include "support/rows.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <utility>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

timespec timeOf(const fs::path& file)
{
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0)
        ADD_FAILURE() << file << " is not there";
    return st.st_mtim;
}

void setTime(const fs::path& file, timespec t)
{
    const timespec times[2] = {t, t};
    if (::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        ADD_FAILURE() << "cannot set the time of " << file;
}

// Waits until a file written now has a later time than `file`: a person
// puts a file back or saves it seconds after the start, a test within the
// tick of a coarse clock.
void afterTimeOf(const fs::path& file)
{
    const timespec was = timeOf(file);
    const fs::path probe = file.parent_path() / ".clock";
    for (;;) {
        writeFile(probe, "");
        const timespec now = timeOf(probe);
        if (now.tv_sec != was.tv_sec ? now.tv_sec > was.tv_sec : now.tv_nsec > was.tv_nsec)
            break;
    }
    fs::remove(probe);
}

class Afresh : public IntegrationTest {
protected:
    void SetUp() override
    {
        IntegrationTest::SetUp();
        schools.add({{"xxdm", "11001"}, {"xxmc", "甲大学"}, {"provcode", "11"}, {"provname", "北京市"},
                     {"bxlx", "11"}, {"xzlb", "01"}, {"xxjbz", "360"}, {"xxjbzname", "教育部"}, {"xz", "4"}});
        // a research institute: no row of 212 to key
        schools.add({{"xxdm", "80001"}, {"xxmc", "乙研究所"}, {"provcode", "11"}, {"provname", "北京市"},
                     {"bxlx", "31"}, {"xzlb", "01"}, {"xxjbz", "360"}, {"xxjbzname", "教育部"}, {"xz", "4"}});
        keyGjj212();
        appendRow("gjj231", schools.row("11001", "bh", "01"), {{1, 23}});
        appendRow("gjj261", schools.row("11001", "bh", "01"), {{1, 7}});
        Fields land = schools.row("11001", "bh", "100");
        land["x1"] = "校本部";
        appendRow("gjj921", land, {{2, 3}});
        // the outputs of the summary runs, made from the keyed rows
        progs::run("genzall");
        messages.clear();
        keyed = files();
    }

    void keyGjj212()
    {
        Fields row = schools.row("11001", "zydm", "2120101010");
        row["zydmdz"] = "2120101010";
        appendRow("gjj212", row, {{1, 5}, {2, 3}});
    }

    // The start again, as at the next start of a program.
    void restart()
    {
        messages.clear();
        model::installShipped();
    }

    // Every file a run may read or write (the message log and the list of
    // the tables made afresh aside), by its path under the root.
    std::map<std::string, std::string> files() const
    {
        std::map<std::string, std::string> out;
        for (const char* dir : {"data", "local", "上年数据", "xls"})
            for (const auto& e : fs::recursive_directory_iterator(root / dir))
                if (e.is_regular_file()) {
                    const std::string name = e.path().filename().string();
                    if (name.rfind("xxerr1", 0) != 0 && name.rfind("xxnewtab", 0) != 0)
                        out[fs::relative(e.path(), root.path()).string()] = readFile(e.path());
                }
        return out;
    }

    // Puts the files back as they were, but `kept` as it is now.
    void putBack(const std::map<std::string, std::string>& was, const std::string& kept = {})
    {
        const std::map<std::string, std::string> now = files();
        for (const auto& [rel, bytes] : now)
            if (rel != kept && !was.count(rel))
                fs::remove(root / rel);
        for (const auto& [rel, bytes] : was)
            if (rel != kept && (!now.count(rel) || now.at(rel) != bytes))
                writeFile(root / rel, bytes);
    }

    fs::path pathOf(const std::string& table) const { return engine::dataDir() / table; }

    // The table's file replaced by a copy of it, as `cp` puts a file back.
    void copyBack(const std::string& table)
    {
        const fs::path file = pathOf(table).string() + ".dbf";
        const std::string bytes = readFile(file);
        afterTimeOf(file);
        fs::remove(file);
        writeFile(file, bytes);
    }

    Schools schools;
    std::map<std::string, std::string> keyed;
};

// The summary tables built from gjj212.
const std::vector<std::string> kBuilt212 = {"gjz131", "gjz132", "gjz133", "gjz134", "gjz135",
                                            "gjz311", "gjz312", "gjz313", "gjz314", "gjz315"};

// The lines a builder writes for each summary table built from a table made afresh.
std::vector<std::string> afreshLines(const fs::path& table, const std::vector<std::string>& built)
{
    std::vector<std::string> lines;
    for (const std::string& t : built)
        lines.push_back(table.string() + ".dbf 是启动时新建的空表（原表文件不存在），综表" + t + " 按空表生成");
    return lines;
}

bool speaksOfAfresh(const std::string& line)
{
    return line.find("启动时新建的空表") != std::string::npos;
}

// The lines of a log that speak of a table made afresh: of every table, or of
// the table at `table`.
std::vector<std::string> noted(const std::vector<std::string>& log, const fs::path& table = {})
{
    std::vector<std::string> out;
    for (const std::string& l : log)
        if (speaksOfAfresh(l) && l.rfind(table.string(), 0) == 0)
            out.push_back(engine::trimRight(l));
    return out;
}

// The start's box of the base tables it made afresh.
std::string afreshBox(const std::vector<fs::path>& tables)
{
    std::string s = "启动时下列基层报表的表文件不存在，已新建为空表；在重新录入、接收或装入数据以前，这些表中没有数据，"
                    "读这些表的校验、过录等程序都按空表处理，数据汇总按空表生成综表并在汇总报告中注明：";
    for (const fs::path& t : tables)
        s += "\n" + t.string() + ".dbf";
    return s;
}

// The start's box of the tables it could not make for a file in the place of
// their memo files.
std::string memoBox(const std::vector<fs::path>& memos)
{
    std::string s = "启动时下列表文件不存在，而其备注文件的位置上已有文件；为不覆盖这些文件，这些表未能建立，文件未作改动；"
                    "将这些文件移走或改名后再启动，即可建立这些表：";
    for (const fs::path& m : memos)
        s += "\n" + m.string();
    return s;
}

// What a run gave: its log, the boxes and waits it showed, the files after it.
struct Given {
    std::vector<std::string> log, said;
    std::map<std::string, std::string> files;
};

// The lines of one list that the other lacks, each marked with its side.
std::string difference(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    std::string out;
    for (const std::string& l : a)
        if (std::find(b.begin(), b.end(), l) == b.end())
            out += "\n- " + l;
    for (const std::string& l : b)
        if (std::find(a.begin(), a.end(), l) == a.end())
            out += "\n+ " + l;
    return out;
}

TEST_F(Afresh, TheStartNamesTheBaseTableItMadeAfreshOnARootInUse)
{
    fs::remove(pathOf("gjj212").string() + ".dbf");
    restart();
    EXPECT_EQ(messages, std::vector<std::string>{afreshBox({pathOf("gjj212")})});
    EXPECT_TRUE(engine::Table::exists(pathOf("gjj212")));
    EXPECT_TRUE(model::madeAfresh(pathOf("gjj212")));
    EXPECT_FALSE(model::madeAfresh(pathOf("gjj231")));

    // the next start makes nothing and says nothing; the table is still the one it made
    restart();
    EXPECT_EQ(messages, std::vector<std::string>{});
    EXPECT_TRUE(model::madeAfresh(pathOf("gjj212")));
}

// Each run that reads a base table, over the table made afresh and then over
// the same empty table made ordinary (put back by a copy): both give the
// same files, boxes and log, but for the line of each summary table built
// from the table made afresh; no run takes it for a missing table.
TEST_F(Afresh, EveryRunTakesABaseTableMadeAfreshForTheEmptyTableItIs)
{
    using namespace std::string_literals;
    const auto program = [](progs::Args run) {
        return [run] {
            model::ReadSession session;
            progs::run(std::get<std::string>(run.front()), progs::Args(run.begin() + 1, run.end()));
        };
    };
    const auto exportFill = [] {
        spreadsheet::FillJob job;
        job.spec = spreadsheet::findFillSpec("exceljbt");
        job.folder = engine::xlsDir();
        job.school = "11001";
        job.trash = shell::moveToTrash;
        spreadsheet::runFill(job);
    };
    const auto exportPlain = [] {
        model::recordLevelChoice(model::readLevel());
        spreadsheet::PlainJob job;
        job.spec = spreadsheet::findPlainSpec("excelallj");
        job.folder = engine::xlsDir();
        job.rows = spreadsheet::recordedLevelFilter();
        job.trash = shell::moveToTrash;
        spreadsheet::copyPlain(job);
    };
    const auto oneSchool = [] {
        shell::setControl("flag1", {{"level1", "3"}, {"xxdm", "80001"}});
        shell::setControl("xxdm1", {{"chkxxdm", "80001"}});
    };
    const auto lastYear = [] {
        for (const auto& e : fs::directory_iterator(engine::dataDir()))
            fs::copy_file(e.path(), engine::lastYearDir() / e.path().filename(), fs::copy_options::overwrite_existing);
    };
    struct Case {
        std::string name, table;
        std::function<void()> run;
        std::vector<std::string> built = {};  // the summary tables built from the table
        std::function<void()> before = {};    // set up before the table is removed
        bool noLine = false;                  // the log holds its header alone
    };
    const std::vector<Case> cases = {
        {"genzall", "gjj212", program({"genzall"s}), kBuilt212},
        {"genzallqg", "gjj212", program({"genzallqg"s}), kBuilt212},
        {"gengjz314", "gjj212", program({"gengjz314"s}), {"gjz314"}},
        {"genzall 921", "gjj921", program({"genzall"s}), {"gjz921"}},
        {"chkgjj212", "gjj212", program({"chkgjj212"s, true, true})},
        {"chkgjj212 one school", "gjj212", program({"chkgjj212"s, true, false}), {}, oneSchool, true},
        {"fullcheck", "gjj212", program({"fullcheck"s})},
        {"chkgjint", "gjj212", program({"chkgjint"s})},
        {"chkgjddm", "gjj921", program({"chkgjddm"s})},
        {"chkgxhis", "gjj261", program({"chkgxhis"s}), {}, lastYear},
        {"exceljbt", "gjj212", exportFill},
        {"excelallj", "gjj212", exportPlain},
        {"gglgjz311", "gjj212", program({"gglgjz311"s, false})},
        {"gglgjjal", "gjj212",
         program({"gglgjjal"s, false, "\\Quenvar\\data\\gjj212.dbf"s, "\\Quenvar\\local\\glgjj212.dbf"s, true, false})},
        {"gengxjbqk", "gjj231", program({"gengxjbqk"s})},
        {"datacl", "gjj231", program({"datacl"s})},
        {"genfkdy212", "gjj212", program({"genfkdy212"s, true})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before)
            c.before();
        const fs::path table = pathOf(c.table);
        fs::remove(table.string() + ".dbf");
        restart();
        ASSERT_TRUE(model::madeAfresh(table));
        const std::map<std::string, std::string> start = files();
        const auto give = [&] {
            messages.clear();
            waits.clear();
            seedLog({});
            c.run();
            Given g{log(), messages, files()};
            g.said.insert(g.said.end(), waits.begin(), waits.end());
            return g;
        };
        const Given afresh = give();
        putBack(start, "data/" + c.table + ".dbf");
        copyBack(c.table);
        ASSERT_FALSE(model::madeAfresh(table));
        const Given ordinary = give();

        std::vector<std::string> rest;
        for (const std::string& l : afresh.log)
            if (!speaksOfAfresh(l))
                rest.push_back(engine::trimRight(l));
        EXPECT_EQ(noted(afresh.log), afreshLines(table, c.built));
        EXPECT_TRUE(rest == ordinary.log) << difference(rest, ordinary.log);
        EXPECT_TRUE(afresh.said == ordinary.said) << difference(afresh.said, ordinary.said);
        EXPECT_TRUE(afresh.files == ordinary.files);
        for (const std::string& l : afresh.log)
            EXPECT_EQ(l.find(table.string() + ".dbf 不存在"), std::string::npos) << l;
        if (c.noLine) {
            EXPECT_EQ(afresh.log.size(), 1u) << ::testing::PrintToString(afresh.log);
        }

        putBack(keyed);
        shell::setControl("flag1", {{"level1", "1"}, {"dist1", "00"}, {"distna1", "全国"}});
        restart();
    }
}

// A table made afresh whose file is no longer the one the start made is an
// ordinary table: the builders say nothing of it, and the next start forgets it.
TEST_F(Afresh, ATablePutBackOrSavedIsAnOrdinaryTable)
{
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const fs::path table = pathOf("gjj212");
    for (const Case& c : std::vector<Case>{
             {"put back by a copy", [&] { copyBack("gjj212"); }},
             {"saved empty",
              [&] {
                  afterTimeOf(table.string() + ".dbf");
                  engine::Table t = engine::Table::open(table, engine::OpenMode::Exclusive);
                  t.zap();
                  t.save();
              }},
             {"keyed", [&] { keyGjj212(); }},
             {"replaced by a table of another letter case",
              [&] {
                  const std::string bytes = readFile(table.string() + ".dbf");
                  afterTimeOf(table.string() + ".dbf");
                  fs::remove(table.string() + ".dbf");
                  writeFile(engine::dataDir() / "GJJ212.DBF", bytes);
              }},
         }) {
        SCOPED_TRACE(c.name);
        fs::remove(table.string() + ".dbf");
        restart();
        ASSERT_TRUE(model::madeAfresh(table));
        c.change();
        EXPECT_FALSE(model::madeAfresh(table));
        progs::run("gengjz314");
        for (const std::string& l : log())
            EXPECT_EQ(l.find("启动时新建"), std::string::npos) << l;
        restart();
        EXPECT_EQ(messages, std::vector<std::string>{});
        EXPECT_FALSE(model::madeAfresh(table));
        fs::remove(engine::dataDir() / "GJJ212.DBF");
        putBack(keyed);
    }
}

// A listed table damaged after the start made it never stops a start: the
// start tells by the file's identity that it is not the one it made, and
// opens none of them. Only the runs that read it stop, as over any damaged
// table.
TEST_F(Afresh, ADamagedTableTheStartMadeNeverStopsAStart)
{
    const fs::path table = pathOf("gjj212");
    for (const bool windows : {false, true}) {
        SCOPED_TRACE(windows ? "the window program's start" : "a start");
        fs::remove(table.string() + ".dbf");
        restart();
        ASSERT_TRUE(model::madeAfresh(table));
        fs::resize_file(table.string() + ".dbf", 100);
        messages.clear();
        if (windows)
            EXPECT_TRUE(shell::startOn(root.path()));
        else
            EXPECT_NO_THROW(model::installShipped());
        EXPECT_EQ(messages, std::vector<std::string>{});
        EXPECT_FALSE(model::madeAfresh(table));
        try {
            progs::run("chkgjj212", true, true);
            ADD_FAILURE() << "a run read the damaged table";
        } catch (const engine::TableError& e) {
            EXPECT_NE(std::string(e.what()).find(table.string() + ".dbf 不是有效的表文件"), std::string::npos)
                << e.what();
        }
    }
}

// A list written before identities were kept (only tabpath) stops no start:
// a table not newer than the list is still taken for the one the start made,
// one saved since, or gone, is forgotten; the list is then kept with identities.
TEST_F(Afresh, AListWithoutIdentitiesNeitherStopsAStartNorMisleadsARun)
{
    for (const char* t : {"gjj212", "gjj213"})
        fs::remove(pathOf(t).string() + ".dbf");
    restart();
    {
        engine::Table list = engine::Table::create(engine::localDir() / "xxnewtab", {engine::C("tabpath", 60)});
        for (const char* t : {"data/gjj212", "data/gjj213", "data/gjj214", "data/gjj99"})
            list.appendBlank().setText("tabpath", t);
        list.save();
    }
    {
        engine::Table t = engine::Table::open(pathOf("gjj213"), engine::OpenMode::Exclusive);
        t.appendBlank();
        t.save();
    }
    fs::remove(pathOf("gjj214").string() + ".dbf");
    EXPECT_NO_THROW(restart());
    EXPECT_TRUE(model::madeAfresh(pathOf("gjj212")));
    EXPECT_FALSE(model::madeAfresh(pathOf("gjj213")));
    EXPECT_TRUE(model::madeAfresh(pathOf("gjj214")));  // made again by this start
    engine::Table list = engine::Table::open(engine::localDir() / "xxnewtab");
    ASSERT_TRUE(list.hasField("fileid"));
    std::vector<std::string> listed;
    for (std::size_t i = 0; i < list.size(); ++i)
        listed.push_back(list.record(i).trimmed("tabpath"));
    EXPECT_EQ(listed, (std::vector<std::string>{"data/gjj212", "data/gjj214"}));
}

// Bytes that are no table file.
const std::string kGarbage = "\x03\x7f不是表文件" + std::string(300, '\xA5');

// A hook of the engine's saves, let go at the end of a scope.
struct BeforeReplace {
    explicit BeforeReplace(std::function<void(const fs::path&)> hook)
    {
        engine::testing::setBeforeReplace(std::move(hook));
    }
    ~BeforeReplace() { engine::testing::setBeforeReplace({}); }
};

// A start that cannot store the list (the disk full as it writes it) stops,
// naming the list, before it puts a base table it made in place: the root is
// as it was, a list of an earlier start too. Once the disk is freed the next
// start makes the table and names it, in its box and in the summary's lines.
TEST_F(Afresh, AStartThatCannotStoreTheListPutsNoTableItMadeInPlace)
{
    const fs::path list = engine::localDir() / "xxnewtab.dbf";
    const std::string full = "无法写入文件 " + list.string() + "（" + engine::systemErrorText(ENOSPC) + "）";
    // Every file and folder under the root, with the bytes of each file.
    const auto tree = [&] {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(root.path()))
            out[fs::relative(e.path(), root.path()).string()] = e.is_regular_file() ? readFile(e.path()) : "/";
        return out;
    };
    const auto names = [](const std::map<std::string, std::string>& m) {
        std::vector<std::string> out;
        for (const auto& [name, bytes] : m)
            out.push_back(name);
        return out;
    };
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "a list of an earlier start" : "no list");
        if (earlier) {
            fs::remove(pathOf("gjj213").string() + ".dbf");
            restart();
            ASSERT_TRUE(model::madeAfresh(pathOf("gjj213")));
        }
        fs::remove(pathOf("gjj212").string() + ".dbf");
        const std::map<std::string, std::string> was = tree();
        {
            const BeforeReplace full_disk([&](const fs::path& file) {
                if (file == list)
                    throw engine::TableError(full);
            });
            try {
                restart();
                ADD_FAILURE() << "the start went on";
            } catch (const engine::TableError& e) {
                EXPECT_EQ(e.what(), full);
            }
        }
        EXPECT_EQ(messages, std::vector<std::string>{});
        const std::map<std::string, std::string> now = tree();
        EXPECT_EQ(names(now), names(was));
        EXPECT_TRUE(now == was);

        restart();
        EXPECT_EQ(messages, std::vector<std::string>{afreshBox({pathOf("gjj212")})});
        EXPECT_EQ(model::madeAfresh(pathOf("gjj213")), earlier);
        progs::run("genzall");
        EXPECT_EQ(noted(log(), pathOf("gjj212")), afreshLines(pathOf("gjj212"), kBuilt212));

        putBack(keyed);
        restart();
    }
}

// A list that cannot be read stops no start: the start names it, sets it
// aside beside itself under a name no file has (its memo file with it), and
// makes it anew with the tables it made, which are named as ever.
TEST_F(Afresh, AListThatCannotBeReadIsSetAsideAndMadeAnew)
{
    const fs::path local = engine::localDir();
    struct Case {
        const char* name;
        std::function<void()> make;          // what stands in the list's place
        std::string why;                     // said of it, among the engine's words
        std::string file = "xxnewtab.dbf";   // the list's file as the start finds it
        std::string aside = "xxnewtab.bad";  // where it is set aside, without extension
        bool memo = false;                   // with a memo file beside it
        std::vector<std::string> others = {};  // files of earlier set-asides, left as they are
    };
    const std::vector<Case> cases = {
        {"random bytes", [&] { writeFile(local / "xxnewtab.dbf", kGarbage); }, "不是有效的表文件"},
        {"random bytes under upper-case names", [&] { writeFile(local / "XXNEWTAB.DBF", kGarbage); },
         "不是有效的表文件", "XXNEWTAB.DBF"},
        {"a damaged header",
         [&] {
             {
                 engine::Table t = engine::Table::create(local / "xxnewtab", {engine::C("tabpath", 60)});
                 t.appendBlank().setText("tabpath", "data/gjj213");
                 t.save();
             }
             fs::resize_file(local / "xxnewtab.dbf", 40);
         },
         "不是有效的表文件"},
        {"a table without the field of the paths",
         [&] { engine::Table::create(local / "xxnewtab", {engine::C("xxdm", 5)}).save(); }, "tabpath"},
        {"a folder", [&] { writeFile(local / "xxnewtab.dbf" / "a.txt", "note"); }, "是文件夹"},
        {"random bytes with a memo file",
         [&] {
             writeFile(local / "xxnewtab.dbf", kGarbage);
             writeFile(local / "xxnewtab.fpt", "memo");
         },
         "不是有效的表文件", "xxnewtab.dbf", "xxnewtab.bad", true},
        {"names taken by earlier set-asides",
         [&] {
             writeFile(local / "xxnewtab.dbf", kGarbage);
             writeFile(local / "xxnewtab.bad.dbf", "one");
             writeFile(local / "xxnewtab.bad2.fpt", "two");
         },
         "不是有效的表文件", "xxnewtab.dbf", "xxnewtab.bad3", false, {"xxnewtab.bad.dbf", "xxnewtab.bad2.fpt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(pathOf("gjj212").string() + ".dbf");
        c.make();
        const fs::path file = local / c.file, aside = local / (c.aside + ".dbf");
        const std::map<std::string, std::string> others = [&] {
            std::map<std::string, std::string> out;
            for (const std::string& o : c.others)
                out[o] = readFile(local / o);
            return out;
        }();
        const bool folder = fs::is_directory(file);
        const std::string bytes = folder ? readFile(file / "a.txt") : readFile(file);
        EXPECT_NO_THROW(restart());

        ASSERT_EQ(messages.size(), 1u);
        const std::string head = afreshBox({pathOf("gjj212")}) + "\n\n启动时记录新建空表的文件 " + file.string() + " 无法读取（";
        std::string tail = "），已改名为 " + aside.string();
        if (c.memo)
            tail += "，其备注文件改名为 " + (local / (c.aside + ".fpt")).string();
        tail += " 留存，并重新建立该文件；该文件所记此前启动时新建的空表，汇总时不再注明。";
        const std::string& said = messages[0];
        ASSERT_GT(said.size(), head.size() + tail.size()) << said;
        EXPECT_EQ(said.substr(0, head.size()), head) << said;
        EXPECT_EQ(said.substr(said.size() - tail.size()), tail) << said;
        EXPECT_NE(said.find(c.why, head.size()), std::string::npos) << said;

        // set aside as it was, the files there before left as they are
        EXPECT_EQ(folder ? readFile(aside / "a.txt") : readFile(aside), bytes);
        if (c.memo) {
            EXPECT_EQ(readFile(local / (c.aside + ".fpt")), "memo");
            EXPECT_FALSE(fs::exists(local / "xxnewtab.fpt"));
        }
        for (const auto& [o, was] : others)
            EXPECT_EQ(readFile(local / o), was) << o;
        if (c.file != "xxnewtab.dbf") {
            EXPECT_FALSE(fs::exists(file));
        }
        // made anew: the table made is named, and the next start says nothing
        EXPECT_TRUE(engine::Table::open(local / "xxnewtab").hasField("fileid"));
        EXPECT_TRUE(model::madeAfresh(pathOf("gjj212")));
        progs::run("genzall");
        EXPECT_EQ(noted(log()), afreshLines(pathOf("gjj212"), kBuilt212));
        restart();
        EXPECT_EQ(messages, std::vector<std::string>{});

        fs::remove_all(aside);
        fs::remove(local / (c.aside + ".fpt"));
        for (const std::string& o : c.others)
            fs::remove(local / o);
        fs::remove(local / "xxnewtab.dbf");
        putBack(keyed);
        restart();
    }
}

// A table the start makes never replaces a file that appeared in its place
// while the start ran (a person copying his table into data): that file
// stays, an ordinary table, and the start says nothing of the table; a memo
// file alone is said as one in the place of a missing table's.
TEST_F(Afresh, ATableMadeAfreshNeverReplacesAFileThatAppearedMeanwhile)
{
    const std::string gjj231 = readFile(pathOf("gjj231").string() + ".dbf");
    struct Case {
        const char* name;
        std::string table;
        std::vector<std::pair<std::string, std::string>> appearing;  // file name in data, bytes
        std::vector<std::string> said;
    };
    const std::string memo = pathOf("gjj91").string() + ".fpt";
    const std::vector<Case> cases = {
        {"a table file", "gjj231", {{"gjj231.dbf", gjj231}}, {}},
        {"a table file under an upper-case name", "gjj231", {{"GJJ231.DBF", gjj231}}, {}},
        {"a table and its memo file", "gjj91", {{"gjj91.fpt", "his memo"}, {"gjj91.dbf", "his table"}}, {}},
        {"a memo file alone",
         "gjj91",
         {{"gjj91.fpt", "his memo"}},
         {memoBox({memo})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* ext : {".dbf", ".fpt"})
            fs::remove(pathOf(c.table).string() + ext);
        {
            // the files appear as the start writes its first table
            bool copied = false;
            engine::testing::setBeforeWrite([&] {
                if (std::exchange(copied, true))
                    return;
                for (const auto& [name, bytes] : c.appearing)
                    writeFile(engine::dataDir() / name, bytes);
            });
            restart();
            engine::testing::setBeforeWrite({});
            ASSERT_TRUE(copied);
        }
        EXPECT_EQ(messages, c.said);
        for (const auto& [name, bytes] : c.appearing)
            EXPECT_EQ(readFile(engine::dataDir() / name), bytes) << name;
        for (const char* ext : {".dbf", ".fpt"}) {
            const fs::path made = pathOf(c.table).string() + ext;
            const bool appeared = std::any_of(c.appearing.begin(), c.appearing.end(),
                                              [&](const auto& a) { return a.first == made.filename().string(); });
            EXPECT_EQ(fs::exists(made), appeared) << made;
        }
        EXPECT_FALSE(model::madeAfresh(pathOf(c.table)));

        for (const auto& [name, bytes] : c.appearing)
            fs::remove(engine::dataDir() / name);
        putBack(keyed);
        restart();
    }
}

// A copy of the root: every file another (another inode), with the time the
// copy gives it; then what became of one file on the copy since.
struct Copy {
    const char* name;
    std::function<timespec(timespec)> time;
    std::function<void(const fs::path&)> since = {};
    bool keeps = true;  // the copy keeps the marks of the tables made afresh
};

timespec sameTime(timespec t) { return t; }

// The times cut to a clock of `tick` nanoseconds.
std::function<timespec(timespec)> cutTo(long tick)
{
    return [tick](timespec t) { return timespec{t.tv_sec, t.tv_nsec - t.tv_nsec % tick}; };
}

const std::vector<Copy> kCopies = {
    {"cp -a, or a disk mounted again: the times to the nanosecond", sameTime},
    {"NTFS, SMB: the times to 100 ns", cutTo(100)},
    {"SMB: the times to the microsecond", cutTo(1'000)},
    {"exFAT: the times to 10 ms", cutTo(10'000'000)},
    {"tar: the times to the second", cutTo(1'000'000'000)},
    {"FAT: the times to the even second below", [](timespec t) { return timespec{t.tv_sec - t.tv_sec % 2, 0}; }},
    {"FAT: the times to the even second above",
     [](timespec t) { return timespec{t.tv_sec % 2 != 0 ? t.tv_sec + 1 : t.tv_sec + (t.tv_nsec != 0 ? 2 : 0), 0}; }},
    {"a file put back with other bytes of the same size at the same time", sameTime,
     [](const fs::path& file) {
         const timespec t = timeOf(file);
         std::string bytes = readFile(file);
         bytes[16] ^= 1;  // reserved in the header of a table and of a memo file
         writeFile(file, bytes);
         setTime(file, t);
     },
     false},
    {"a file put back with its bytes, seconds later", sameTime,
     [](const fs::path& file) {
         const timespec t = timeOf(file);
         setTime(file, {t.tv_sec + 5, t.tv_nsec});
     },
     false},
    {"a file put back with its bytes, within the second", sameTime,
     [](const fs::path& file) {
         // an odd nanosecond: the time of no coarser clock
         const timespec t = timeOf(file);
         const long odd = t.tv_nsec % 2 == 0 ? t.tv_nsec + 1 : t.tv_nsec < 999'999'999 ? t.tv_nsec + 2 : t.tv_nsec - 2;
         setTime(file, {t.tv_sec, odd});
     },
     false},
};

// The root copied into `to` as `copy` makes it, and taken for the root.
void copyRoot(const fs::path& from, const fs::path& to, const Copy& copy)
{
    fs::copy(from, to, fs::copy_options::recursive);
    for (const auto& e : fs::recursive_directory_iterator(to))
        if (fs::is_regular_file(fs::symlink_status(e.path())))
            setTime(e.path(), copy.time(timeOf(from / fs::relative(e.path(), to))));
    engine::setRoot(to);
}

// The root given back to the test at the end of a scope.
struct RootBack {
    fs::path root;
    ~RootBack() { engine::setRoot(root); }
};

// A copy of the root that keeps the files and their times keeps the marks of
// the tables made afresh: the builders say that they built from them, and so
// they do after every later start on the copy. A table saved since, or put
// back with other bytes or at another time, is an ordinary table.
TEST_F(Afresh, ACopyOfTheRootKeepsTheTablesMadeAfresh)
{
    fs::remove(pathOf("gjj212").string() + ".dbf");
    restart();
    ASSERT_TRUE(model::madeAfresh(pathOf("gjj212")));
    std::vector<Copy> copies = kCopies;
    copies.push_back({"the table saved since", sameTime,
                      [](const fs::path& file) {
                          afterTimeOf(file);
                          engine::Table t = engine::Table::open(file.parent_path() / file.stem(), engine::OpenMode::Exclusive);
                          t.zap();
                          t.save();
                      },
                      false});
    for (const Copy& c : copies) {
        SCOPED_TRACE(c.name);
        TempDir copy;
        const RootBack back{root.path()};
        copyRoot(root.path(), copy.path(), c);
        const fs::path table = pathOf("gjj212");
        ASSERT_NE(engine::fileId(table.string() + ".dbf")->ino,
                  engine::fileId(root / "data" / "gjj212.dbf")->ino);
        if (c.since)
            c.since(table.string() + ".dbf");
        const std::vector<std::string> lines =
            c.keeps ? afreshLines(table, kBuilt212) : std::vector<std::string>{};
        for (int starts = 0; starts < 3; ++starts) {
            SCOPED_TRACE(std::to_string(starts) + " starts on the copy");
            if (starts > 0) {
                restart();
                EXPECT_EQ(messages, std::vector<std::string>{});
            }
            EXPECT_EQ(model::madeAfresh(table), c.keeps);
            progs::run("genzall");
            EXPECT_EQ(noted(log()), lines);
        }
    }
}

// A start stopped as it put a table with a memo file (gjj91) in place left
// its memo file alone in data: the next start, on a copy of the root that
// keeps the files and their times, removes it and makes the table, asking
// nobody to move it. A memo file put back since with other bytes or at
// another time is left as it is, and the start says so.
TEST_F(Afresh, ACopyOfTheRootStillUndoesATableAStoppedStartLeftHalfInPlace)
{
    const fs::path table = pathOf("gjj91").string() + ".dbf", memo = pathOf("gjj91").string() + ".fpt";
    for (const fs::path& f : {table, memo})
        fs::remove(f);
    engine::testing::setReplaceStep([&](int) {
        if (fs::exists(memo) && !fs::exists(table))
            throw std::runtime_error("stopped");
    });
    EXPECT_THROW(restart(), std::runtime_error);
    engine::testing::setReplaceStep({});
    ASSERT_TRUE(fs::exists(memo));
    ASSERT_FALSE(fs::exists(table));
    for (const Copy& c : kCopies) {
        SCOPED_TRACE(c.name);
        TempDir copy;
        const RootBack back{root.path()};
        copyRoot(root.path(), copy.path(), c);
        const fs::path gjj91 = pathOf("gjj91"), memoCopy = gjj91.string() + ".fpt";
        if (c.since)
            c.since(memoCopy);
        const std::string bytes = readFile(memoCopy);
        restart();
        if (c.keeps) {
            EXPECT_EQ(messages, std::vector<std::string>{afreshBox({gjj91})});
            EXPECT_TRUE(engine::Table::exists(gjj91));
            EXPECT_TRUE(model::madeAfresh(gjj91));
        } else {
            EXPECT_EQ(messages, std::vector<std::string>{memoBox({memoCopy})});
            EXPECT_EQ(readFile(memoCopy), bytes);
            EXPECT_FALSE(fs::exists(gjj91.string() + ".dbf"));
        }
    }
}

// A list of an earlier version records each table by its file's identity
// (inode, size, time): a table whose file has exactly that identity is still
// the one the start made, and the next start records it by its mark, which a
// copy of the root keeps; one whose file is another since is forgotten.
TEST_F(Afresh, AListOfAnEarlierVersionIsReadAndRecordedAnew)
{
    for (const char* t : {"gjj212", "gjj213"})
        fs::remove(pathOf(t).string() + ".dbf");
    restart();
    {
        engine::Table list = engine::Table::create(engine::localDir() / "xxnewtab", model::layout("xxnewtab").fields);
        for (const char* t : {"gjj212", "gjj213"}) {
            engine::Record r = list.appendBlank();
            r.setText("tabpath", std::string("data/") + t);
            r.setText("fileid", engine::fileIdText(*engine::fileId(pathOf(t).string() + ".dbf")));
        }
        list.save();
    }
    copyBack("gjj213");
    EXPECT_TRUE(model::madeAfresh(pathOf("gjj212")));
    EXPECT_FALSE(model::madeAfresh(pathOf("gjj213")));

    restart();
    EXPECT_EQ(messages, std::vector<std::string>{});
    {
        engine::Table list = engine::Table::open(engine::localDir() / "xxnewtab");
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list.record(0).trimmed("tabpath"), "data/gjj212");
        EXPECT_EQ(list.record(0).trimmed("fileid"),
                  engine::fileMarkText(*engine::fileMark(pathOf("gjj212").string() + ".dbf")));
    }
    TempDir copy;
    const RootBack back{root.path()};
    copyRoot(root.path(), copy.path(), kCopies.front());
    EXPECT_TRUE(model::madeAfresh(pathOf("gjj212")));
    progs::run("genzall");
    EXPECT_EQ(noted(log()), afreshLines(pathOf("gjj212"), kBuilt212));
}

// A fresh root gets every table with no word, and remembers none.
TEST_F(Afresh, AFreshRootGetsEveryTableWithNoWord)
{
    TempDir fresh;
    engine::setRoot(fresh.path());
    model::installShipped();
    EXPECT_EQ(messages, std::vector<std::string>{});
    EXPECT_FALSE(model::madeAfresh(engine::dataDir() / "gjj212"));
    EXPECT_FALSE(engine::Table::exists(engine::localDir() / "xxnewtab"));
    engine::setRoot(root.path());
}

}  // namespace
}  // namespace qv::test
