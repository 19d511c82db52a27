// The program registry, the message seam, the message log and the installer.
#include "engine/child.h"
#include "engine/dbfbytes.h"
#include "engine/paths.h"
#include "engine/table.h"
#include "model/install.h"
#include "model/layout.h"
#include "model/messages.h"
#include "model/msglog.h"
#include "model/tablelist.h"
#include "model/progs.h"
#include "model/readcache.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>

namespace {

using namespace qv;

TEST(Programs, RunsRegisteredProgramWithItsArguments)
{
    bool all = false;
    std::string table;
    progs::add("test_prog", [&](const progs::Args& a) {
        all = progs::flagArg(a, 0, false);
        table = progs::textArg(a, 1);
    });
    progs::run("test_prog", true, std::string("gjj231"));
    EXPECT_TRUE(all);
    EXPECT_EQ(table, "gjj231");
    EXPECT_TRUE(progs::has("test_prog"));
}

TEST(Programs, UnknownNameGivesMessageNamingIt)
{
    try {
        progs::run("bchkgjj999");
        FAIL() << "no error";
    } catch (const progs::Missing& e) {
        EXPECT_NE(std::string(e.what()).find("bchkgjj999"), std::string::npos);
    }
}

TEST(Messages, HandlerSeesTextAndAnswers)
{
    std::vector<ui::Message> seen;
    auto old = ui::setMessageHandler([&](const ui::Message& m) {
        seen.push_back(m);
        return ui::Answer::No;
    });
    ui::inform("学校代码为空");
    EXPECT_EQ(ui::ask("是否删除？"), ui::Answer::No);
    ui::setMessageHandler(old);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].title, "信息窗口");
    EXPECT_EQ(seen[0].icon, ui::Icon::Information);
    EXPECT_EQ(seen[1].buttons, ui::Buttons::YesNo);
}

class RootTest : public ::testing::Test {
protected:
    void SetUp() override { engine::setRoot(dir.path()); }

    // A start's install, and what its boxes said.
    static std::vector<std::string> startSaying()
    {
        std::vector<std::string> said;
        auto old = ui::setMessageHandler([&](const ui::Message& m) {
            said.push_back(m.text);
            return ui::Answer::Ok;
        });
        EXPECT_NO_THROW(model::installShipped());
        ui::setMessageHandler(old);
        return said;
    }

    test::TempDir dir;
};

TEST_F(RootTest, LogHeaderFindingsAndCount)
{
    model::MessageLog log;
    log.start(45, "gjj231->数 据 检 测 报 告");
    log.append("gjj231->学校(10001)==>第1行错");
    log.spacer();
    log.append("gjj231->学校(10002)==>第2行错");
    log.save();

    model::MessageLog again;
    const auto lines = again.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], std::string(45, ' ') + "gjj231->数 据 检 测 报 告");
    EXPECT_EQ(again.findings(), 2);

    again.start(0, "x");
    EXPECT_EQ(again.findings(), 0);
}

// Within a session every log sees the same lines and the file is stored once,
// at its end; a session left by an error stores what was found so far.
TEST_F(RootTest, LogSessionStoresOnceAtItsEnd)
{
    model::startReport(0, "head");
    const auto lines = [] { return engine::Table::open(engine::localDir() / "xxerr1").size(); };
    {
        model::LogSession session;
        model::appendLine("a");
        model::MessageLog second;
        EXPECT_EQ(second.lines().size(), 2u);
        second.append("b");
        second.save();
        EXPECT_EQ(lines(), 1u);  // nothing stored yet
        session.finish();
        EXPECT_EQ(lines(), 3u);
    }
    try {
        model::LogSession session;
        model::appendLine("c");
        throw std::runtime_error("step failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(lines(), 4u);
    model::appendLine("d");  // no session: stored at once
    EXPECT_EQ(lines(), 5u);
}

TEST_F(RootTest, LongLineIsCutAtFieldWidth)
{
    model::MessageLog log;
    log.clear();
    log.append(std::string(300, 'a'));
    EXPECT_EQ(log.lines().at(0).size(), static_cast<std::size_t>(model::MessageLog::kWidth));
}

// A step stopped by a table it cannot read: the line says what is wrong with
// the file, what became of the step and what to do, by the kind of fault and
// of table; the run goes on.
TEST_F(RootTest, AStepStoppedByATableItCannotReadIsALineOfItsFaultItsStepAndTheRemedy)
{
    using Fault = engine::UnfitTable::Fault;
    const std::filesystem::path base = engine::dataDir() / "gjj212.dbf";
    const std::filesystem::path summary = engine::dataDir() / "gjz131.dbf";
    const std::string restore = "请从备份恢复该文件，或重新接收该表";
    struct Case {
        std::function<void()> fail;
        std::string left, line;
    };
    const std::vector<Case> cases = {
        {[&] { throw engine::UnfitTable("文件 " + base.string() + " 不是有效的表文件：文件被截断", base, Fault::Damaged); },
         "综表 gjz131 未重新生成",
         "文件 " + base.string() + " 不是有效的表文件：文件被截断，综表 gjz131 未重新生成；" + restore},
        {[&] { throw engine::UnfitTable("表文件 " + base.string() + " 不存在", base, Fault::Missing); },
         "表 gjj212 的校验未做完", "表文件 " + base.string() + " 不存在，表 gjj212 的校验未做完；" + restore},
        {[&] { throw engine::UnfitTable("文件 " + summary.string() + " 不是有效的表文件：文件太短", summary, Fault::Damaged); },
         "综表 gjz131 未重新生成",
         "文件 " + summary.string() + " 不是有效的表文件：文件太短，综表 gjz131 未重新生成；将该文件移走后再启动本系统，即重新建立表 gjz131"},
        {[&] { throw engine::UnfitTable("表文件 " + base.string() + " 正被独占使用，无法打开", base, Fault::Busy); },
         "过录表 glgjj212 未重新生成",
         "表文件 " + base.string() + " 正被独占使用，无法打开，过录表 glgjj212 未重新生成；请先退出正在使用该表的程序，再重新运行"},
        {[&] { throw engine::UnfitTable("无法打开表文件 " + base.string() + "（没有访问权限）", base, Fault::Denied); },
         "迭加表 glgjj212 未重新生成",
         "无法打开表文件 " + base.string() + "（没有访问权限），迭加表 glgjj212 未重新生成；请更改该文件的权限，使本系统能读取它，再重新运行"},
        {[&] { throw engine::NumberError("gjj212", base, "x1", " 第 3 条记录（学校 10003）的字段 x1 不是数值：\"  1a\""); },
         "",
         "表文件 " + base.string() + " 第 3 条记录（学校 10003）的字段 x1 不是数值：\"  1a\"，本步未能读完该表；请改正该表中的这一数值，或重新接收该表"},
        {[&] { throw engine::CellError("gjj91", engine::dataDir() / "gjj91.dbf", "x34", " 第 2 条记录的字段 x34 的备注指针无效", Fault::Damaged); },
         "综表 gjz91 未重新生成",
         "表文件 " + (engine::dataDir() / "gjj91.dbf").string() + " 第 2 条记录的字段 x34 的备注指针无效，综表 gjz91 未重新生成；" + restore},
        {[&] { throw engine::UnfitTable("表文件 x 不是表 gjz134（缺少字段 bh），未写入该表；将该文件移走后再启动本系统，即重新建立表 gjz134", summary); },
         "综表 gjz134 未重新生成",
         "表文件 x 不是表 gjz134（缺少字段 bh），未写入该表；将该文件移走后再启动本系统，即重新建立表 gjz134"},
        {[&] { throw progs::Missing("程序 gengjz131 尚未提供"); }, "综表 gjz131 未重新生成", "程序 gengjz131 尚未提供，本步未运行"},
    };
    model::startReport(0, "head");
    std::vector<std::string> want{"head"};
    for (const Case& c : cases) {
        EXPECT_FALSE(model::runStep(c.left, c.fail));
        want.push_back(c.line);
    }
    EXPECT_TRUE(model::runStep("综表 gjz131 未重新生成", [] {}));
    EXPECT_EQ(model::MessageLog().lines(), want);
    // anything else ends the run
    EXPECT_THROW(model::runStep("", [] { throw engine::TableError("无法写入文件 x（磁盘空间不足）"); }), engine::TableError);
}

TEST(Programs, WhatAStepLeavesIsToldByItsProgram)
{
    const std::vector<std::pair<std::pair<std::string, progs::Args>, std::string>> cases = {
        {{"gengjz131", {false}}, "综表 gjz131 未重新生成"},
        {{"gengjz12qg", {false}}, "综表 gjz12 未重新生成"},
        {{"gglgjz211qg", {false}}, "过录表 glgjz211 未重新生成"},
        {{"gglgjz131", {false}}, "过录表 glgjz131 未重新生成"},
        {{"gglgjjal", {false, std::string("data/gjj212.dbf"), std::string("local/glgjj212.dbf"), true, true}},
         "过录表 glgjj212 未重新生成"},
        {{"gglgjjal", {false, std::string("\\Quenvar\\data\\gjj24.dbf"), std::string("\\Quenvar\\local\\glgjj24.dbf"), false, false}},
         "迭加表 glgjj24 未重新生成"},
        {{"chkgjj31", {false, true}}, "表 gjj31 的校验未做完"},
        {{"chkgjj11_nj", {false, true}}, "表 gjj11 的校验未做完"},
        {{"bchkgjj231", {true, false}}, "表 gjj231 的校验未做完"},
        {{"gengjz921a", {}}, "程序 gengjz921a 未运行完"},
        {{"chkgjint", {}}, "程序 chkgjint 未运行完"},
    };
    for (const auto& [step, left] : cases)
        EXPECT_EQ(model::stepLeft(step.first, step.second), left) << step.first;
}

std::string bytesOf(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(RootTest, InstallMakesTreeAndTablesOnceAndNeverOverwrites)
{
    const auto made = model::installShipped();
    EXPECT_FALSE(made.empty());
    for (const char* folder : {"data", "local", "temp", "reports", "graphics", "help", "接收", "上报", "xls", "上年数据"})
        EXPECT_TRUE(std::filesystem::is_directory(dir.path() / folder)) << folder;

    // Every table layout the installer owns is now a table file that opens.
    for (const auto& l : model::layouts()) {
        if (l.kind == model::TableKind::Other)
            continue;
        const auto p = dir.path() / l.folder / l.name;
        ASSERT_TRUE(engine::Table::exists(p)) << l.name;
        engine::Table t = engine::Table::open(p);
        EXPECT_EQ(t.structure().size(), l.fields.size()) << l.name;
        if (l.kind == model::TableKind::Control) {
            EXPECT_EQ(t.size(), 1u) << l.name << " holds one record";
        }
    }

    // A second start changes nothing, and a user's table is never replaced.
    const auto log = dir.path() / "local" / "xxerr1.dbf";
    {
        model::MessageLog l;
        l.start(0, "我的记录");
        l.save();
    }
    const std::string before = bytesOf(log);
    EXPECT_TRUE(model::installShipped().empty());
    EXPECT_EQ(bytesOf(log), before);
}

// An output is the installation's table: every table the installer makes,
// and every table made from a layout, opens; so does one of other widths,
// decimals and kinds of number, with further fields anywhere. Another
// table's file in its place (a field missing or of another kind, the fields
// in another order) is refused naming the file and the field, telling the
// user how the table is made anew, and the file stays as it was.
TEST_F(RootTest, AnOutputOpensWhileItHoldsTheFieldsOfItsLayoutInTheirOrderAndKinds)
{
    model::installShipped();
    for (const auto& l : model::layouts()) {
        SCOPED_TRACE(l.name);
        const auto installed = dir.path() / l.folder / l.name;
        if (engine::Table::exists(installed)) {
            EXPECT_NO_THROW(model::openOutput(installed));
        }
        const auto made = dir.path() / "temp" / l.name;
        model::createTable(l, made);
        EXPECT_NO_THROW(model::openOutput(made, model::OutputRecords::Kept));
    }

    const auto gjz134 = dir.path() / "data" / "gjz134";
    const engine::Structure ours = model::layout("gjz134").fields;
    const auto edited = [&](const std::function<void(engine::Structure&)>& edit) {
        engine::Structure s = ours;
        edit(s);
        return s;
    };
    const auto at = [&](const char* name) {
        return static_cast<std::size_t>(std::find_if(ours.begin(), ours.end(), [&](const engine::Field& f) { return f.name == name; }) -
                                        ours.begin());
    };
    const auto write = [&](const engine::Structure& fields) {
        engine::Table t = engine::Table::create(gjz134, fields);
        t.appendBlank();
        t.save();
    };
    const std::pair<const char*, engine::Structure> taken[] = {
        {"a narrower name", edited([&](engine::Structure& s) { s[at("provname")].width = 50; })},
        {"a wider number", edited([&](engine::Structure& s) { s[at("x1")].width = 14; })},
        {"a number with decimals", edited([&](engine::Structure& s) { s[at("x3")].decimals = 2; })},
        {"a float", edited([&](engine::Structure& s) { s[at("x3")].type = engine::FieldType::Float; })},
        {"a four-byte integer", edited([&](engine::Structure& s) { s[at("x2")] = engine::I("x2"); })},
        {"a further field at the end", edited([&](engine::Structure& s) { s.push_back(engine::C("note", 8)); })},
        {"a further field among them",
         edited([&](engine::Structure& s) { s.insert(s.begin() + static_cast<long>(at("x1")), engine::N("xs", 6)); })},
    };
    for (const auto& [what, fields] : taken) {
        SCOPED_TRACE(what);
        write(fields);
        EXPECT_NO_THROW(model::openOutput(gjz134).save());
    }

    struct Case {
        const char* what;
        engine::Structure fields;
        std::string differs;
    };
    const std::vector<Case> refused = {
        {"the fields of gjj231", model::layout("gjj231").fields, "字段 bhname 应在字段 bh 之后"},
        {"the fields of gjj11", model::layout("gjj11").fields, "缺少字段 bh C(2)"},
        {"a field of another name", edited([&](engine::Structure& s) { s[at("x3")].name = "y3"; }), "缺少字段 x3 N(12)"},
        {"a number kept as text", edited([&](engine::Structure& s) { s[at("x3")] = engine::C("x3", 12); }),
         "字段 x3 C(12) 应是 x3 N(12)"},
        {"a text kept as a number", edited([&](engine::Structure& s) { s[at("bh")] = engine::N("bh", 2); }),
         "字段 bh N(2) 应是 bh C(2)"},
        {"a field less", edited([&](engine::Structure& s) { s.pop_back(); }), "缺少字段 x7 N(12)"},
        {"two fields in another order", edited([&](engine::Structure& s) { std::swap(s[at("x3")], s[at("x4")]); }),
         "字段 x4 应在字段 x3 之后"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        write(c.fields);
        const std::string before = bytesOf(dir.path() / "data" / "gjz134.dbf");
        for (const auto records : {model::OutputRecords::Emptied, model::OutputRecords::Kept}) {
            try {
                engine::Table out = model::openOutput(gjz134, records);
                out.save();
                ADD_FAILURE() << "opened";
            } catch (const engine::TableError& e) {
                EXPECT_EQ(std::string(e.what()), "表文件 " + (dir.path() / "data" / "gjz134.dbf").string() +
                                                     " 不是表 gjz134（" + c.differs +
                                                     "），未写入该表；将该文件移走后再启动本系统，即重新建立表 gjz134");
            }
            EXPECT_EQ(bytesOf(dir.path() / "data" / "gjz134.dbf"), before);
        }
    }
}

// A start beside hidden files that only look like a save's leftovers: a
// user's, or one put in place by hand.
TEST_F(RootTest, AStartLeavesTheFilesNoSaveRecordedAndSaysSo)
{
    namespace fs = std::filesystem;
    model::installShipped();
    std::vector<std::uint32_t> ptr;
    const std::string dbt = test::dbtFile({"\xB1\xB8\xD7\xA2", std::string(600, 'x')}, ptr);  // 备注
    const std::string dbf = test::dbfFile(0x83, {{"XXDM", 'C', 5}, {"NOTE", 'M', 10}},
                                          {" 10001" + test::textPointer(ptr[0]), " 10002" + test::textPointer(ptr[1])});
    const char* strays[] = {".gjj91.fpt.new", ".notes.dbf.backup", ".mytable.dbf.new"};
    std::vector<fs::path> folders;
    for (const char* folder : {"data", "local", "上年数据"}) {
        const fs::path d = dir.path() / folder;
        folders.push_back(d);
        for (const char* table : {"gjj91", "gjj93"}) {
            test::writeFile(d / (std::string(table) + ".dbf"), dbf);
            test::writeFile(d / (std::string(table) + ".dbt"), dbt);
        }
        for (const char* stray : strays)
            test::writeFile(d / stray, "用户的文件");
        fs::create_directory(d / ".gjj93.fpt.new");
    }
    std::map<fs::path, std::string> before;
    for (const fs::path& d : folders)
        for (const auto& e : fs::directory_iterator(d))
            before[e.path()] = e.is_directory() ? "<folder>" : bytesOf(e.path());

    const std::vector<std::string> said = startSaying();

    std::map<fs::path, std::string> after;
    for (const fs::path& d : folders)
        for (const auto& e : fs::directory_iterator(d))
            after[e.path()] = e.is_directory() ? "<folder>" : bytesOf(e.path());
    EXPECT_EQ(after, before);
    ASSERT_EQ(said.size(), 1u);
    for (const fs::path& d : folders) {
        for (const char* stray : strays)
            EXPECT_NE(said[0].find((d / stray).string()), std::string::npos) << (d / stray) << "\n" << said[0];
        EXPECT_NE(said[0].find((d / ".gjj93.fpt.new").string()), std::string::npos) << said[0];
        engine::Table t = engine::Table::open(d / "gjj91");
        EXPECT_EQ(t[0].memo("note"), "备注");
    }
}

// What a reader that needs a table says of it: the error's text.
std::string errorOf(const std::function<void()>& read)
{
    try {
        read();
    } catch (const engine::TableError& e) {
        return e.what();
    }
    return "read";
}

// A folder where a shipped table or its memo file belongs: every start names
// it as such and goes on, leaving the folder as it is and nothing in temp;
// the table is not made, and a run that misses it, and every reader of the
// model that needs it (the level of use read at start among them), names the
// folder.
TEST_F(RootTest, AFolderWhereAShippedTableBelongsIsNamedAndLeftAndTheStartGoesOn)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* table;   // folder/name
        const char* folder;  // the file whose place the folder takes
    };
    model::installShipped();
    for (const Case& c : std::vector<Case>{
             {"data/gjz134", "data/gjz134.dbf"},  // a summary table
             {"data/gjj212", "data/gjj212.dbf"},  // a base table
             {"data/gjj91", "data/gjj91.fpt"},    // the memo file of a base table
             {"local/bhgjj", "local/bhgjj.dbf"},  // a catalogue filled with shipped rows
             {"local/flag1", "local/flag1.dbf"},  // the level of use
             {"local/bhgjj1", "local/bhgjj1.dbf"},  // the table list
         }) {
        SCOPED_TRACE(c.folder);
        const fs::path table = dir.path() / c.table;
        for (const char* ext : {".dbf", ".fpt"})
            fs::remove(table.string() + ext);
        const fs::path folder = dir.path() / c.folder;
        fs::create_directory(folder);
        test::writeFile(folder / "用户的文件.txt", "用户的");
        for (int start = 0; start < 2; ++start) {
            EXPECT_EQ(startSaying(), std::vector<std::string>{"启动时下列表文件的位置上是文件夹，这些表未能建立，文件夹未作改动；"
                                                              "将这些文件夹移走或改名后再启动，即可建立这些表：\n" +
                                                              folder.string()});
            EXPECT_TRUE(fs::is_directory(folder));
            EXPECT_EQ(test::readFile(folder / "用户的文件.txt"), "用户的");
            EXPECT_FALSE(engine::Table::exists(table));
            EXPECT_TRUE(fs::is_empty(engine::tempDir()));
        }
        // the line of a run that misses the table
        EXPECT_EQ(model::missingFile(table), folder.extension() == ".dbf" ? folder.string() + " 是文件夹，不是表文件"
                                                                          : table.string() + ".dbf 不存在");
        const std::string words = folder.extension() == ".dbf" ? " 是文件夹，不是表文件" : " 不存在";
        EXPECT_EQ(errorOf([&] { model::openTable(table.filename().string()); }),
                  "表文件 " + std::string(c.table) + ".dbf" + words);
        EXPECT_EQ(errorOf([&] { model::sharedTable(table); }), "表文件 " + table.string() + words);
        EXPECT_EQ(errorOf([&] { engine::Table::open(table); }), "表文件 " + table.string() + ".dbf" + words);
        if (table.filename() == "bhgjj1")
            EXPECT_EQ(errorOf([] { model::tableList("gjj"); }), "表文件 " + folder.string() + words);
        fs::remove_all(folder);
        model::installShipped();
        EXPECT_TRUE(engine::Table::exists(table));
    }
}

// A file where the memo file of a missing table belongs (a memo file left
// when its table file went): the start does not make the table over it,
// names the file and goes on; once the file is moved away the table is made.
TEST_F(RootTest, AFileWhereAMissingTablesMemoFileBelongsIsKeptAndNamed)
{
    namespace fs = std::filesystem;
    model::installShipped();
    const fs::path table = dir.path() / "data" / "gjj91";
    fs::remove(table.string() + ".dbf");
    const fs::path memo = table.string() + ".fpt";
    test::writeFile(memo, "用户的备注");
    for (int start = 0; start < 2; ++start) {
        EXPECT_EQ(startSaying(), std::vector<std::string>{"启动时下列表文件不存在，而其备注文件的位置上已有文件；为不覆盖这些文件，"
                                                          "这些表未能建立，文件未作改动；将这些文件移走或改名后再启动，即可建立这些表：\n" +
                                                          memo.string()});
        EXPECT_EQ(test::readFile(memo), "用户的备注");
        EXPECT_FALSE(engine::Table::exists(table));
        EXPECT_TRUE(fs::is_empty(engine::tempDir()));
    }
    fs::rename(memo, dir.path() / "gjj91.fpt.用户");
    model::installShipped();
    EXPECT_TRUE(engine::Table::exists(table));
    EXPECT_EQ(test::readFile(dir.path() / "gjj91.fpt.用户"), "用户的备注");
}

// A table whose fill or save fails stops the start with its error, and leaves
// nothing in temp; the next start makes it.
TEST_F(RootTest, AnInstallThatFailsLeavesNothingInTemp)
{
    namespace fs = std::filesystem;
    auto old = ui::setMessageHandler([](const ui::Message&) { return ui::Answer::Ok; });
    for (const int failing : {1, 2, 30, 80}) {
        SCOPED_TRACE(failing);
        test::TempDir at;
        engine::setRoot(at.path());
        int saves = 0;
        fs::path failed;
        engine::testing::setBeforeReplace([&](const fs::path& p) {
            if (p.parent_path() == engine::tempDir() && ++saves == failing) {
                failed = p;
                throw engine::TableError("磁盘已满");
            }
        });
        EXPECT_THROW(model::installShipped(), engine::TableError);
        engine::testing::setBeforeReplace({});
        ASSERT_FALSE(failed.empty());
        EXPECT_TRUE(fs::is_empty(engine::tempDir()));
        const std::string name = failed.stem().string().substr(std::string("install-").size());
        const model::TableLayout& l = model::layout(name);
        EXPECT_FALSE(engine::Table::exists(at.path() / l.folder / l.name));
        model::installShipped();
        EXPECT_TRUE(engine::Table::exists(at.path() / l.folder / l.name));
        EXPECT_TRUE(fs::is_empty(engine::tempDir()));
    }
    ui::setMessageHandler(old);
    engine::setRoot(dir.path());
}

// Another program cuts a table the session holds: the run reads on what it
// read, and ends by no signal.
TEST_F(RootTest, ATableOfAReadSessionCutByAnotherProgramKeepsWhatWasRead)
{
    const std::filesystem::path file = dir.path() / "gjj212.dbf";
    {
        engine::Table t = engine::Table::create(file, {engine::C("xxdm", 5), engine::C("xxmc", 60)});
        for (int i = 0; i < 20000; ++i)
            t.appendBlank().setText("xxdm", std::to_string(10000 + i));
        t.save();
    }
    test::Child child([&](const test::Child::Pause&) {
        model::ReadSession session;
        const std::shared_ptr<engine::Table> t = model::sharedTable(file);
        std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
        for (std::size_t i = 0; i < t->size(); ++i)
            if (t->record(i).text("xxdm") != std::to_string(10000 + i))
                throw std::runtime_error("record " + std::to_string(i));
    });
    EXPECT_TRUE(child.succeeded()) << "status " << child.wait();
}

}  // namespace
