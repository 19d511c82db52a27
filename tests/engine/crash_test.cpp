// Saves stopped by a crash at each point of their replacing phase: the table
// then opens as it was before or as it was saved, never a mix, and the next
// save sweeps what the crash left.
#include "child.h"
#include "dbfbytes.h"
#include "engine/table.h"
#include "engine/text.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <functional>

namespace qv::engine {
namespace {

using test::TempDir;

// The fields of a table, then each record with every field as text.
std::vector<std::string> contents(Table& t)
{
    std::vector<std::string> out(1);
    for (const Field& f : t.structure())
        out[0] += f.name + " ";
    for (std::size_t i = 0; i < t.size(); ++i) {
        Record r = t[i];
        std::string row = r.deleted() ? "*" : " ";
        for (int f = 0; f < static_cast<int>(t.structure().size()); ++f)
            row += "|" + r.text(f);
        out.push_back(row);
    }
    return out;
}

std::vector<std::string> opened(const fs::path& dir, const std::string& table)
{
    Table t = Table::open(dir / table);
    return contents(t);
}

// The table as another installation reads it: the table file and the memo
// file its type names, nothing else.
std::vector<std::string> asOthersRead(const fs::path& dir, const std::string& table)
{
    const std::optional<fs::path> file = Table::find(dir, table);
    if (!file) {
        ADD_FAILURE() << "no table file " << table;
        return {};
    }
    const std::string dbf = test::readFile(*file);
    const std::string memoName = table + (static_cast<unsigned char>(dbf[0]) == 0x83 ? ".dbt" : ".fpt");
    std::string memo;
    int memos = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (asciiLower(e.path().filename().string()) == memoName) {
            memo = test::readFile(e.path());
            ++memos;
        }
    EXPECT_LE(memos, 1) << "memo files of " << table << " in two letter cases";
    Table t = Table::openBytes(file->string(), dbf, memo);
    return contents(t);
}

int hiddenFiles(const fs::path& dir)
{
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        n += e.path().filename().string()[0] == '.';
    return n;
}

// Where a kill stops a save: at a replacing step (from 0), or before one of
// its writes (from 1).
enum class At { Step, Write };

// Runs `save` in a child process that is killed at step or write `at`.
// Returns false when the save finished before it.
bool killedAt(At where, int at, const std::function<void()>& save)
{
    test::Child child([&](const test::Child::Pause&) {
        int writes = 0;
        if (where == At::Step)
            testing::setReplaceStep([at](int step) {
                if (step == at)
                    ::kill(::getpid(), SIGKILL);
            });
        else
            testing::setBeforeWrite([&writes, at] {
                if (++writes == at)
                    ::kill(::getpid(), SIGKILL);
            });
        save();
    });
    if (child.killed())
        return true;
    EXPECT_TRUE(child.succeeded()) << "the save failed in the child";
    return false;
}

Structure memoTable() { return {C("xxdm", 5), N("x1", 6), M("note")}; }

// A memo table of `n` records with memos of `size` bytes.
void memoRows(const fs::path& path, int n, std::size_t size)
{
    Table t = Table::create(path, memoTable());
    for (int i = 0; i < n; ++i) {
        Record r = t.appendBlank();
        r.setText("xxdm", std::to_string(10001 + i));
        r.setNum("x1", Decimal(n - i));
        r.setMemo("note", "第" + std::to_string(i) + "条" + std::string(size, static_cast<char>('a' + i)));
    }
    t.save();
}

// The same table under upper-case names.
void toUpperCase(const fs::path& dir, const std::string& stem)
{
    for (const char* ext : {".dbf", ".fpt"})
        fs::rename(dir / (stem + ext), dir / asciiUpper(stem + ext));
}

struct Scenario {
    const char* what;
    std::string table;  // the table looked at
    std::function<void(const fs::path&)> prepare;
    std::function<void(const fs::path&)> save;
    int minSteps;  // replacing steps the save goes through at least
};

// A memo table "source" and a memo table "target" of `targetRows` records.
std::function<void(const fs::path&)> sourceAndTarget(int targetRows)
{
    return [targetRows](const fs::path& d) {
        memoRows(d / "source", 3, 50);
        memoRows(d / "target", targetRows, 300);
    };
}

// Writes "target" from "source".
std::function<void(const fs::path&)> fromSource(std::function<void(Table&, const fs::path&)> op)
{
    return [op](const fs::path& d) {
        Table from = Table::open(d / "source");
        op(from, d / "target");
    };
}

// Opens table `stem` exclusively, changes it and saves it.
std::function<void(const fs::path&)> edited(std::string stem, std::function<void(Table&)> change)
{
    return [stem, change](const fs::path& d) {
        Table t = Table::open(d / stem, OpenMode::Exclusive);
        change(t);
        t.save();
    };
}

const std::vector<Scenario>& scenarios()
{
    static const std::vector<Scenario> list = {
        {"memo file rebuilt", "gjj93",
         [](const fs::path& d) { memoRows(d / "gjj93", 4, 80000); },
         edited("gjj93",
                [](Table& t) {
                    for (std::size_t i = 0; i < 3; ++i)
                        t[i].setMemo("note", "短" + std::to_string(i));
                }),
         4},
        {"memo file of upper-case names rebuilt", "gjj93",
         [](const fs::path& d) {
             memoRows(d / "gjj93", 4, 80000);
             toUpperCase(d, "gjj93");
         },
         edited("gjj93",
                [](Table& t) {
                    t.setDeleted(0, true);
                    t.pack();
                    t[0].setMemo("note", "");
                    t[1].setMemo("note", "改");
                }),
         5},
        {"memo file kept", "gjj93",
         [](const fs::path& d) { memoRows(d / "gjj93", 3, 100); },
         edited("gjj93",
                [](Table& t) {
                    t[1].setMemo("note", "改过的备注");
                    t.appendBlank().setMemo("note", "加的");
                }),
         2},
        {"dBASE III table with a .dbt saved", "notes",
         [](const fs::path& d) {
             std::vector<std::uint32_t> ptr;
             const std::string dbt = test::dbtFile({"\xB1\xB8\xD7\xA2", std::string(700, 'x')}, ptr);
             test::writeFile(d / "NOTES.DBT", dbt);
             test::writeFile(d / "NOTES.DBF",
                             test::dbfFile(0x83, {{"XXDM", 'C', 5}, {"NOTE", 'M', 10}},
                                           {" 10001" + test::textPointer(ptr[0]), " 10002" + test::textPointer(ptr[1])}));
         },
         edited("notes", [](Table& t) { t[0].setMemo("note", "新的备注"); }),
         5},
        {"create over a memo table of upper-case names", "target",
         [](const fs::path& d) {
             memoRows(d / "target", 3, 300);
             toUpperCase(d, "target");
         },
         [](const fs::path& d) { Table::create(d / "target", {C("b", 2), M("m")}); },
         6},
        {"copy over a memo table", "target", sourceAndTarget(5),
         fromSource([](Table& from, const fs::path& to) {
             copyTo(from, to, [](const Record& r) { return r.index() != 1; });
         }),
         4},
        {"sort over a memo table", "target", sourceAndTarget(2),
         fromSource([](Table& from, const fs::path& to) {
             sortTo(from, to, [](const Record& r) { return r.text("x1"); });
         }),
         4},
        {"total over a memo table", "target", sourceAndTarget(2),
         fromSource([](Table& from, const fs::path& to) {
             totalTo(from, to, [](const Record&) { return std::string("all"); });
         }),
         4},
        {"table without memo over a memo table", "target", sourceAndTarget(2),
         fromSource([](Table& from, const fs::path& to) { copyTo(from, to, {}, {"xxdm", "x1"}); }),
         2},
        {"rows streamed in behind a memo table's own", "target", sourceAndTarget(4),
         [](const fs::path& d) {
             TableStream from = TableStream::open(d / "source", 1);
             Table t = Table::open(d / "target", OpenMode::Exclusive);
             t.setDeleted(0, true);
             t.pack();
             saveAppending(std::move(t), from, {Span{0, from.size()}},
                           [](const Record& r, std::size_t, std::size_t) { return r.text("xxdm") != "10002"; });
         },
         4},
    };
    return list;
}

// The table of a scenario before its save and after it, the save run whole.
std::pair<std::vector<std::string>, std::vector<std::string>> beforeAndAfter(const Scenario& s)
{
    TempDir dir;
    s.prepare(dir.path());
    std::vector<std::string> before = opened(dir.path(), s.table);
    s.save(dir.path());
    EXPECT_EQ(hiddenFiles(dir.path()), 0);
    return {before, opened(dir.path(), s.table)};
}

TEST(EngineCrash, AKillAtEveryReplacingStepLeavesTheOldTableOrTheNew)
{
    for (const Scenario& s : scenarios()) {
        SCOPED_TRACE(s.what);
        const auto [before, after] = beforeAndAfter(s);
        ASSERT_NE(before, after);
        bool sawNew = false;
        int at = 0;
        for (;; ++at) {
            SCOPED_TRACE("killed at step " + std::to_string(at));
            TempDir dir;
            s.prepare(dir.path());
            if (!killedAt(At::Step, at, [&] { s.save(dir.path()); }))
                break;
            const std::vector<std::string> now = opened(dir.path(), s.table);
            EXPECT_TRUE(now == before || now == after);
            if (sawNew) {
                EXPECT_EQ(now, after) << "old again after the switch";
            }
            sawNew = sawNew || now == after;
            // after that open, other installations read the same
            EXPECT_EQ(asOthersRead(dir.path(), s.table), now);
            // the next save sweeps what the crash left
            if (at == 0) {
                EXPECT_GT(hiddenFiles(dir.path()), 0) << "the crash left no temporary file";
            }
            {
                Table t = Table::open(dir / s.table, OpenMode::Exclusive);
                t.appendBlank();
                t.save();
            }
            EXPECT_EQ(hiddenFiles(dir.path()), 0);
            Table again = Table::open(dir / s.table);
            EXPECT_EQ(again.size(), now.size());  // one row more than the records
        }
        EXPECT_TRUE(sawNew);
        EXPECT_GE(at, s.minSteps);
    }
}

TEST(EngineCrash, TheSweepAtStartRemovesWhatAKillLeftAndSettlesAStoppedSwitch)
{
    for (const Scenario& s : scenarios()) {
        SCOPED_TRACE(s.what);
        for (int at : {0, 1, 2}) {
            SCOPED_TRACE("killed at step " + std::to_string(at));
            TempDir dir;
            s.prepare(dir.path());
            if (!killedAt(At::Step, at, [&] { s.save(dir.path()); }))
                break;
            sweepFolder(dir.path());
            EXPECT_EQ(hiddenFiles(dir.path()), 0);
            opened(dir.path(), s.table);  // opens
        }
    }
}

// Killed before any of its writes, a save leaves nothing the sweep at start
// calls foreign, and no empty record: what it made is settled without a word.
TEST(EngineCrash, AKillBeforeAnyWriteOfASaveLeavesNothingTheSweepCallsForeign)
{
    for (const Scenario& s : scenarios()) {
        SCOPED_TRACE(s.what);
        const auto [before, after] = beforeAndAfter(s);
        int at = 1;
        for (;; ++at) {
            SCOPED_TRACE("killed before write " + std::to_string(at));
            TempDir dir;
            s.prepare(dir.path());
            if (!killedAt(At::Write, at, [&] { s.save(dir.path()); }))
                break;
            EXPECT_EQ(sweepFolder(dir.path()), std::vector<std::string>{});
            EXPECT_EQ(hiddenFiles(dir.path()), 0);
            const std::vector<std::string> now = opened(dir.path(), s.table);
            EXPECT_TRUE(now == before || now == after);
        }
        EXPECT_GT(at, 3);
    }
}

TEST(EngineCrash, TheSweepLeavesTheFilesOfASaveStillBeingWritten)
{
    TempDir dir;
    memoRows(dir / "gjj93", 3, 100);
    test::Child child([&](const test::Child::Pause& pause) {
        Table t = Table::open(dir / "gjj93");
        t[0].setMemo("note", "子进程的备注");
        // the new files are written; another save runs while they wait
        testing::setBeforeReplace([&](const fs::path&) { pause(); });
        t.save();
    });
    // its record, the new table file and the new memo file
    ASSERT_TRUE(child.paused());
    EXPECT_EQ(hiddenFiles(dir.path()), 3);
    {
        Table t = Table::open(dir / "gjj93");
        t[1].setMemo("note", "父进程的备注");
        t.save();
    }
    EXPECT_EQ(hiddenFiles(dir.path()), 3);
    EXPECT_EQ(sweepFolder(dir.path()), std::vector<std::string>{});
    EXPECT_EQ(hiddenFiles(dir.path()), 3);
    child.resume();
    EXPECT_TRUE(child.succeeded()) << "the waiting save failed";
    EXPECT_EQ(hiddenFiles(dir.path()), 0);
    // the later save wins whole
    Table t = Table::open(dir / "gjj93");
    EXPECT_EQ(t[0].memo("note"), "子进程的备注");
    EXPECT_EQ(t[1].memo("note"), "第1条" + std::string(100, 'b'));
}

}  // namespace
}  // namespace qv::engine
