// The settling of saves a crash stopped, by the sweep at start, an open and
// the next save: only what a save's record names is finished or undone; any
// other file is left where it is, and the sweep says so by name.
#include "child.h"
#include "dbfbytes.h"
#include "engine/table.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <map>

namespace qv::engine {
namespace {

using test::TempDir;

const char kMemo[] = "\xB1\xB8\xD7\xA2";  // 备注 in GBK

// gjj91 as a dBASE III table with its .dbt memo file.
void dbaseTable(const fs::path& dir)
{
    std::vector<std::uint32_t> ptr;
    test::writeFile(dir / "gjj91.dbt", test::dbtFile({kMemo, std::string(700, 'x')}, ptr));
    test::writeFile(dir / "gjj91.dbf",
                    test::dbfFile(0x83, {{"XXDM", 'C', 5}, {"NOTE", 'M', 10}},
                                  {" 10001" + test::textPointer(ptr[0]), " 10002" + test::textPointer(ptr[1])}));
}

// gjj91 as our own table, its second memo so long that a save that clears it
// rebuilds the memo file.
void foxTable(const fs::path& dir)
{
    Table t = Table::create(dir / "gjj91", {C("xxdm", 5), M("note")});
    for (const char* code : {"10001", "10002"}) {
        Record r = t.appendBlank();
        r.setText("xxdm", code);
        r.setMemo("note", code == std::string("10001") ? "备注" : std::string(300000, 'x'));
    }
    t.save();
}

// Every entry of a folder with its bytes ("<folder>" for a folder).
std::map<std::string, std::string> entries(const fs::path& dir)
{
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out[e.path().filename().string()] = e.is_directory() ? "<folder>" : test::readFile(e.path());
    return out;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

std::string firstMemo(const fs::path& dir)
{
    Table t = Table::open(dir / "gjj91");
    return t[0].memo("note");
}

// Saves gjj91 with a new first memo and no second one in a child killed at
// replacing step `at`.
void killedSave(const fs::path& dir, int at)
{
    test::Child child([&](const test::Child::Pause&) {
        testing::setReplaceStep([at](int step) {
            if (step == at)
                ::kill(::getpid(), SIGKILL);
        });
        Table t = Table::open(dir / "gjj91", OpenMode::Exclusive);
        t[0].setMemo("note", "新的备注");
        t[1].setMemo("note", "");
        t.save();
    });
    ASSERT_TRUE(child.killed());
}

TEST(EngineSweep, AFileNoSaveRecordedIsLeftWhereItIsAndSaid)
{
    struct Case {
        const char* name;
        bool folder;
        bool blocksSave;  // the name a save's switch takes
        const char* says;  // what the line says of it
    };
    const char* foreign = "不是本系统保存表时留下的，未作处理";
    // names earlier versions gave the files of a save beside gjj91, with no record
    const char* temporary = "像是本系统较早的版本保存表 gjj91 时中断留下的临时文件，表 gjj91 没有用到它，未作处理；可以删除它";
    const char* beforeSwitch = "仍是那次保存前的样子，未作处理；可以删除它";
    const char* afterSwitch = "那次保存已换上新的表 gjj91，未作处理；若表 gjj91 的备注不对，可先备份它现有的备注文件，"
                              "再把这个文件改名为 gjj91.fpt";
    const Case cases[] = {
        {".gjj91.fpt.new", false, false, afterSwitch},   {".gjj91.fpt.new", true, false, foreign},
        {".gjj91.dbf.new", false, false, beforeSwitch},  {".gjj91.dbf.Ab12Cd", false, false, temporary},
        {".GJJ91.FPT.x1Y2z3", false, false, temporary},  {".notes.dbf.backup", false, false, foreign},
        {".mytable.dbf.new", false, false, foreign},     {".gjj91.save.Ab12Cd", false, false, foreign},
        {".gjj91.save.Ab12Cd", true, false, foreign},    {".gjj91.switch", false, true, foreign},
        {".gjj91.switch", true, true, foreign},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.folder ? " (a folder)" : ""));
        TempDir dir;
        dbaseTable(dir.path());
        if (c.folder)
            fs::create_directory(dir / c.name);
        else
            test::writeFile(dir / c.name, "用户自己的文件");
        const auto before = entries(dir.path());

        const std::vector<std::string> said = sweepFolder(dir.path());
        EXPECT_EQ(entries(dir.path()), before);
        ASSERT_EQ(said.size(), 1u) << joined(said);
        EXPECT_NE(said[0].find((dir / c.name).string()), std::string::npos) << said[0];
        EXPECT_NE(said[0].find(c.says), std::string::npos) << said[0];

        // an open reads the table as it stands and changes nothing
        EXPECT_EQ(firstMemo(dir.path()), "备注");
        EXPECT_EQ(entries(dir.path()), before);

        // a save goes beside it, or refuses naming it
        try {
            Table t = Table::open(dir / "gjj91", OpenMode::Exclusive);
            t[0].setMemo("note", "新的备注");
            t.save();
            EXPECT_FALSE(c.blocksSave) << "saved over " << c.name;
        } catch (const TableError& e) {
            EXPECT_TRUE(c.blocksSave) << e.what();
            EXPECT_NE(std::string(e.what()).find((dir / c.name).string()), std::string::npos) << e.what();
        }
        if (c.blocksSave) {
            EXPECT_EQ(entries(dir.path()), before);
            continue;
        }
        EXPECT_EQ(firstMemo(dir.path()), "新的备注");
        EXPECT_EQ(entries(dir.path()).at(c.name), before.at(c.name));
    }
}

// A save stopped between making its record and writing it, where records
// cannot be made whole first, leaves it empty: it names no file, and the
// next settling removes it without a word.
TEST(EngineSweep, AnEmptyRecordNoSaveHoldsIsRemovedWithoutAWord)
{
    enum class By { Sweep, Open, Save };
    const std::pair<const char*, By> cases[] = {
        {".gjj91.save.Ab12Cd", By::Sweep}, {".gjj91.save.Ab12Cd", By::Save}, {".gjj91.switch", By::Sweep},
        {".gjj91.switch", By::Open},       {".gjj91.switch", By::Save},
    };
    for (const auto& [name, by] : cases) {
        SCOPED_TRACE(std::string(name) + " settled by " +
                     (by == By::Sweep ? "the sweep" : by == By::Open ? "an open" : "a save"));
        TempDir dir;
        dbaseTable(dir.path());
        test::writeFile(dir / name, "");
        switch (by) {
        case By::Sweep: EXPECT_EQ(sweepFolder(dir.path()), std::vector<std::string>{}); break;
        case By::Open: EXPECT_EQ(firstMemo(dir.path()), "备注"); break;
        case By::Save: {
            Table t = Table::open(dir / "gjj91", OpenMode::Exclusive);
            t[0].setMemo("note", "新的备注");
            t.save();
            break;
        }
        }
        EXPECT_FALSE(fs::exists(dir / name));
        EXPECT_EQ(sweepFolder(dir.path()), std::vector<std::string>{});
        EXPECT_EQ(firstMemo(dir.path()), by == By::Save ? "新的备注" : "备注");
    }
}

// A save that puts a new memo file in place removes the memo file its table
// read (the .dbt a dBASE III table leaves for its first .fpt, a memo file of
// another letter case) and no other: a user's file named like a memo file of
// the table stays as it is, and is said.
TEST(EngineSweep, ASaveRemovesOnlyTheMemoFileItsTableUsedAndSaysWhatItLeaves)
{
    const auto rebuilt = [](const fs::path& dir) {
        Table t = Table::open(dir / "gjj91", OpenMode::Exclusive);
        t[0].setMemo("note", "新的备注");
        t[1].setMemo("note", "");
        t.save();
    };
    const auto upperCase = [](const fs::path& dir) {
        foxTable(dir);
        fs::rename(dir / "gjj91.dbf", dir / "GJJ91.DBF");
        fs::rename(dir / "gjj91.fpt", dir / "GJJ91.FPT");
    };
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* stray;  // a user's file beside the table, or none
        const char* used;   // the memo file the save removes, or none
        std::function<void(const fs::path&)> save;
        int killedAt = -1;  // the replacing step a kill stops the save at; the sweep then settles it
    };
    const Case cases[] = {
        {"our table rebuilt, a .dbt beside", foxTable, "gjj91.dbt", nullptr, rebuilt},
        {"our table rebuilt, an upper-case .fpt beside", foxTable, "GJJ91.FPT", nullptr, rebuilt},
        {"upper-case table rebuilt", upperCase, nullptr, "GJJ91.FPT", rebuilt},
        {"dBASE III table saved", dbaseTable, nullptr, "gjj91.dbt", rebuilt},
        {"dBASE III table saved, an upper-case .fpt beside", dbaseTable, "GJJ91.FPT", "gjj91.dbt", rebuilt},
        {"dBASE III table saved, an upper-case .fpt beside, the switch stopped by a kill", dbaseTable, "GJJ91.FPT",
         "gjj91.dbt", rebuilt, 2},
        {"a memo table made over ours, a .dbt beside", foxTable, "gjj91.dbt", nullptr,
         [](const fs::path& dir) { Table::create(dir / "gjj91", {C("xxdm", 5), M("note")}); }},
        {"a table without memo made over ours, a .dbt beside", foxTable, "gjj91.dbt", "gjj91.fpt",
         [](const fs::path& dir) { Table::create(dir / "gjj91", {C("xxdm", 5)}); }},
        {"a table without memo made over a dBASE III table", dbaseTable, nullptr, "gjj91.dbt",
         [](const fs::path& dir) { Table::create(dir / "gjj91", {C("xxdm", 5)}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.make(dir.path());
        const std::string strayBytes = "用户自己的备注文件";
        if (c.stray)
            test::writeFile(dir / c.stray, strayBytes);
        ASSERT_TRUE(!c.used || fs::exists(dir / c.used));

        std::vector<std::string> said;
        const NoteHandler old = setNoteHandler([&said](const std::string& line) { said.push_back(line); });
        if (c.killedAt < 0) {
            c.save(dir.path());
        } else {
            test::Child child([&](const test::Child::Pause&) {
                testing::setReplaceStep([at = c.killedAt](int step) {
                    if (step == at)
                        ::kill(::getpid(), SIGKILL);
                });
                c.save(dir.path());
            });
            ASSERT_TRUE(child.killed());
            ASSERT_TRUE(fs::exists(dir / ".gjj91.switch")) << "the kill was not in the switch";
            said = sweepFolder(dir.path());
        }
        setNoteHandler(old);

        if (c.used)
            EXPECT_FALSE(fs::exists(dir / c.used)) << c.used;
        if (c.stray) {
            EXPECT_EQ(test::readFile(dir / c.stray), strayBytes);
            ASSERT_EQ(said.size(), 1u) << joined(said);
            EXPECT_EQ(said[0], "文件 " + (dir / c.stray).string() + " 不是表 " + (dir / "gjj91.dbf").string() +
                                   " 所用的备注文件，保存该表时未删除它");
        } else {
            EXPECT_EQ(said, std::vector<std::string>{});
        }
        Table t = Table::open(dir / "gjj91");  // opens with the memo file the save wrote
        if (t.size() > 0) {
            EXPECT_EQ(t[0].memo("note"), "新的备注");
        }
        EXPECT_EQ(sweepFolder(dir.path()), std::vector<std::string>{});
    }
}

// A user's file of the name the new memo file of a table takes (gjj91.fpt
// beside a dBASE III gjj91 and its .dbt, beside a table without memo, or
// alone) is never replaced: every save that would give the table a new memo
// file there is refused with a line naming it, and leaves the table, its memo
// file and the user's file as they were. One put there while a stopped
// switch waits is not replaced by the settling either: the switch stays
// unfinished, said, until the file is moved away.
TEST(EngineSweep, ASaveNeverReplacesAFileOfItsNewMemoFilesNameThatItsTableDidNotRead)
{
    const auto rebuilt = [](const fs::path& dir) {
        Table t = Table::open(dir / "gjj91", OpenMode::Exclusive);
        t[0].setMemo("note", "新的备注");
        t.save();
    };
    const auto plainTable = [](const fs::path& dir) { Table::create(dir / "gjj91", {C("xxdm", 5)}); };
    const Structure withMemo = {C("xxdm", 5), M("note")};
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;  // the table beside the user's file, if any
        std::function<void(const fs::path&)> save;
    };
    const Case cases[] = {
        {"a dBASE III table saved", dbaseTable, rebuilt},
        {"a dBASE III table committed while buffering", dbaseTable,
         [](const fs::path& dir) {
             Table t = Table::open(dir / "gjj91", OpenMode::Exclusive);
             t.setBuffering(true);
             t[0].setMemo("note", "新的备注");
             t.commit();
         }},
        {"a dBASE III table saved with records streamed in", dbaseTable,
         [&](const fs::path& dir) {
             fs::create_directories(dir / "in");
             {
                 Table in = Table::create(dir / "in" / "gjj91", withMemo);
                 Record r = in.appendBlank();
                 r.setText("xxdm", "10003");
                 r.setMemo("note", "新的备注");
                 in.save();
             }
             TableStream s = TableStream::open(dir / "in" / "gjj91");
             saveAppending(Table::open(dir / "gjj91", OpenMode::Exclusive), s, {{0, s.size()}},
                           [](const Record&, std::size_t, std::size_t) { return true; });
         }},
        {"a dBASE III table refilled from records of its own", dbaseTable,
         [](const fs::path& dir) {
             Table t = Table::open(dir / "gjj91", OpenMode::Exclusive);
             t[0].setMemo("note", "新的备注");
             const std::string records(t.rawRecord(0), 2 * static_cast<std::size_t>(t.recordLength()));
             saveRecords(std::move(t), records.data(), 2);
         }},
        {"a memo table made over a dBASE III table", dbaseTable,
         [&](const fs::path& dir) { Table::create(dir / "gjj91", withMemo); }},
        {"a memo table made over a table without memo", plainTable,
         [&](const fs::path& dir) { Table::create(dir / "gjj91", withMemo); }},
        {"a memo table made where there is no table", [](const fs::path&) {},
         [&](const fs::path& dir) { Table::create(dir / "gjj91", withMemo); }},
        {"a memo table copied where there is no table", [](const fs::path&) {},
         [&](const fs::path& dir) {
             fs::create_directories(dir / "in");
             Table from = Table::create(dir / "in" / "gjj91", withMemo);
             from.appendBlank().setMemo("note", "新的备注");
             from.save();
             copyTo(from, dir / "gjj91");
         }},
    };
    const std::string user = "用户自己的备注文件";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.make(dir.path());
        test::writeFile(dir / "gjj91.fpt", user);
        const auto before = entries(dir.path());
        try {
            c.save(dir.path());
            ADD_FAILURE() << "saved";
        } catch (const TableError& e) {
            EXPECT_EQ(std::string(e.what()), "文件 " + (dir / "gjj91.fpt").string() + " 不是表 " +
                                                 (dir / "gjj91.dbf").string() +
                                                 " 所用的备注文件，表的新备注文件要用这个名字；为不覆盖该文件，表未保存，"
                                                 "请先移走该文件");
        }
        fs::remove_all(dir / "in");
        EXPECT_EQ(entries(dir.path()), before);
        EXPECT_EQ(sweepFolder(dir.path()), std::vector<std::string>{});
        if (fs::exists(dir / "gjj91.dbt")) {
            EXPECT_EQ(firstMemo(dir.path()), "备注");
        }
    }

    // killed in the switch of a dBASE III table's save; then the user's file
    // is put there
    TempDir dir;
    dbaseTable(dir.path());
    killedSave(dir.path(), 2);
    ASSERT_TRUE(fs::exists(dir / ".gjj91.switch")) << "the kill was not in the switch";
    test::writeFile(dir / "gjj91.fpt", user);
    const std::string line = "文件 " + (dir / "gjj91.fpt").string() + " 不是表 " + (dir / "gjj91.dbf").string() +
                             " 所用的备注文件，表的新备注文件要用这个名字；为不覆盖该文件，表未保存，请先移走该文件";
    for (int start = 0; start < 2; ++start)
        EXPECT_EQ(sweepFolder(dir.path()), std::vector<std::string>{line});
    EXPECT_EQ(test::readFile(dir / "gjj91.fpt"), user);
    try {
        Table::open(dir / "gjj91");
        ADD_FAILURE() << "opened";
    } catch (const TableError& e) {
        EXPECT_EQ(std::string(e.what()), line);
    }
    fs::rename(dir / "gjj91.fpt", dir / "mine.fpt");
    EXPECT_EQ(sweepFolder(dir.path()), std::vector<std::string>{});
    EXPECT_EQ(firstMemo(dir.path()), "新的备注");
    EXPECT_FALSE(fs::exists(dir / "gjj91.dbt"));
    EXPECT_EQ(test::readFile(dir / "mine.fpt"), user);
}

TEST(EngineSweep, AStoppedSwitchIsLeftWhenTheOldPairWasPutBack)
{
    // killed after the new table file took the old one's place, before its
    // memo file did; then the user copies the pair back from a backup
    const std::pair<const char*, std::function<void(const fs::path&)>> cases[] = {
        {"dBASE III table with a .dbt", dbaseTable},
        {"table of ours with a .fpt", foxTable},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        TempDir dir;
        make(dir.path());
        std::map<std::string, std::string> backup = entries(dir.path());
        killedSave(dir.path(), 2);
        ASSERT_TRUE(fs::exists(dir / ".gjj91.switch")) << "the kill was not in the switch";
        for (const auto& [name, bytes] : backup)
            test::writeFile(dir / name, bytes);
        const auto before = entries(dir.path());

        for (int start = 0; start < 2; ++start) {
            const std::vector<std::string> said = sweepFolder(dir.path());
            ASSERT_EQ(said.size(), 1u) << joined(said);
            EXPECT_NE(said[0].find((dir / "gjj91.dbf").string()), std::string::npos) << said[0];
            for (const auto& [name, bytes] : backup)
                EXPECT_EQ(test::readFile(dir / name), bytes) << name;
            EXPECT_EQ(firstMemo(dir.path()), "备注");
        }
        // the record left its switching name: an open does not look at it again
        EXPECT_EQ(entries(dir.path()).size(), before.size());
        EXPECT_FALSE(fs::exists(dir / ".gjj91.switch"));

        // the next save replaces the user's pair and leaves what it does not know
        {
            Table t = Table::open(dir / "gjj91", OpenMode::Exclusive);
            t[0].setMemo("note", "再存");
            t.save();
        }
        EXPECT_EQ(firstMemo(dir.path()), "再存");
        EXPECT_EQ(sweepFolder(dir.path()).size(), 1u);
    }
}

TEST(EngineSweep, ALeftoverThatCannotBeRemovedIsSaidAndTheTableStillOpens)
{
    TempDir dir;
    const fs::path data = dir / "data";
    fs::create_directory(data);
    dbaseTable(data);
    killedSave(data, 0);
    const auto before = entries(data);
    ASSERT_GT(before.size(), 2u);
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(data, fs::perms::owner_write, fs::perm_options::remove);

    // as a user who may read the folder and not write it
    test::Child child([&](const test::Child::Pause&) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            throw std::runtime_error("setuid");
        const std::vector<std::string> said = sweepFolder(data);
        if (said.empty())
            throw std::runtime_error("nothing said");
        for (const std::string& line : said)
            if (line.find("无法删除文件 " + (data / ".gjj91.").string()) == std::string::npos)
                throw std::runtime_error(line);
        if (firstMemo(data) != "备注")
            throw std::runtime_error("the old pair does not open");
    });
    EXPECT_TRUE(child.succeeded());
    fs::permissions(data, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(entries(data), before);
    EXPECT_EQ(sweepFolder(data), std::vector<std::string>{});
    EXPECT_EQ(entries(data).size(), 2u);
}

}  // namespace
}  // namespace qv::engine
