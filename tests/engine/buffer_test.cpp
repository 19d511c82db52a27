// Buffered editing, atomic replacement of table files, and file locks.
#include "child.h"
#include "engine/table.h"
#include "engine/text.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace qv::engine {
namespace {

using test::TempDir;

// A table as it is on disk, with its memo file, read without a lock.
Table onDisk(const fs::path& file)
{
    fs::path memo = file;
    memo.replace_extension(".fpt");
    return Table::openBytes(file.string(), test::readFile(file), fs::exists(memo) ? test::readFile(memo) : std::string());
}

Table threeRows(const TempDir& dir, OpenMode mode = OpenMode::Exclusive)
{
    Table t = Table::create(dir / "gjj24", {C("bh", 2), N("x1", 6), M("note")}, mode);
    for (int i = 1; i <= 3; ++i) {
        Record r = t.appendBlank();
        r.setText("bh", "0" + std::to_string(i));
        r.setNum("x1", Decimal(i * 10));
        r.setMemo("note", "备注" + std::to_string(i));
    }
    t.save();
    return t;
}

std::size_t entries(const fs::path& dir)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Makes every replacement of a table file fail until the end of the scope.
struct FailingReplace {
    FailingReplace()
    {
        testing::setBeforeReplace([](const fs::path& p) { throw TableError("替换 " + p.string() + " 失败"); });
    }
    ~FailingReplace() { testing::setBeforeReplace({}); }
};

TEST(EngineBuffer, PendingRowsCommitAndRevert)
{
    TempDir dir;
    Table t = threeRows(dir);
    t.setBuffering(true);
    EXPECT_TRUE(t.buffering());
    EXPECT_TRUE(t.pendingRecords().empty());
    t[1].setNum("x1", Decimal(99));
    t[2].setNum("x1", Decimal(30));  // set to what it was: not pending
    t.appendBlank().setText("bh", "04");
    t[3].setMemo("note", "新的");
    EXPECT_EQ(t.pendingRecords(), (std::vector<std::size_t>{1, 3}));
    EXPECT_EQ(onDisk(dir / "gjj24.dbf").size(), 3u);  // nothing stored yet

    t.revert();
    EXPECT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1].num("x1"), Decimal(20));
    EXPECT_TRUE(t.pendingRecords().empty());
    EXPECT_FALSE(t.modified());

    t[0].setText("bh", "05");
    t.setDeleted(2, true);
    t.appendBlank().setMemo("note", "第四");
    EXPECT_EQ(t.pendingRecords(), (std::vector<std::size_t>{0, 2, 3}));
    EXPECT_THROW(t.pack(), TableError);
    EXPECT_THROW(t.zap(), TableError);
    t.commit();
    EXPECT_TRUE(t.pendingRecords().empty());
    Table stored = onDisk(dir / "gjj24.dbf");
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0].trimmed("bh"), "05");
    EXPECT_TRUE(stored[2].deleted());
    EXPECT_EQ(stored[3].memo("note"), "第四");
    EXPECT_EQ(stored[1].memo("note"), "备注2");
    // after a commit, revert goes back to the committed state only
    t[3].setMemo("note", "又改了");
    t.revert();
    EXPECT_EQ(t[3].memo("note"), "第四");
    EXPECT_EQ(t.size(), 4u);
}

TEST(EngineBuffer, AFailedCommitStoresNothingAndKeepsTheBuffer)
{
    TempDir dir;
    Table t = threeRows(dir);
    const std::string dbf = test::readFile(dir / "gjj24.dbf");
    const std::string fpt = test::readFile(dir / "gjj24.fpt");
    t.setBuffering(true);
    t[0].setNum("x1", Decimal(1));
    t[0].setMemo("note", "改");
    t.appendBlank().setText("bh", "04");
    {
        FailingReplace fail;
        EXPECT_THROW(t.commit(), TableError);
    }
    EXPECT_EQ(test::readFile(dir / "gjj24.dbf"), dbf);
    EXPECT_EQ(test::readFile(dir / "gjj24.fpt"), fpt);
    EXPECT_EQ(entries(dir.path()), 2u);  // no temporary file left
    EXPECT_EQ(t.pendingRecords(), (std::vector<std::size_t>{0, 3}));
    EXPECT_EQ(t[0].memo("note"), "改");
    t.commit();
    Table stored = onDisk(dir / "gjj24.dbf");
    EXPECT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0].num("x1"), Decimal(1));
    EXPECT_EQ(stored[0].memo("note"), "改");
}

TEST(EngineBuffer, EveryReplacementLeavesTheOldTableWholeOnError)
{
    TempDir dir;
    {
        Table t = threeRows(dir);
        Table::create(dir / "target", {C("a", 1)});
    }
    const std::string dbf = test::readFile(dir / "gjj24.dbf");
    const std::string fpt = test::readFile(dir / "gjj24.fpt");
    const std::string target = test::readFile(dir / "target.dbf");
    const auto key = [](const Record& r) { return r.text("bh"); };
    const std::vector<std::pair<const char*, std::function<void(Table&)>>> steps = {
        {"save", [](Table& t) { t[0].setNum("x1", Decimal(5)); t.save(); }},
        {"pack", [](Table& t) { t.setDeleted(0, true); t.pack(); t.save(); }},
        {"zap", [](Table& t) { t.zap(); t.save(); }},
        {"delete, pack, append", [](Table& t) {
             t.remove([](const Record& r) { return r.trimmed("bh") == "02"; });
             t.pack();
             t.appendBlank().setText("bh", "02");
             t.save();
         }},
        {"sort over a table", [&](Table& t) { sortTo(t, dir / "target", key); }},
        {"copy over a table", [&](Table& t) { copyTo(t, dir / "TARGET"); }},
        {"total over a table", [&](Table& t) { totalTo(t, dir / "target", key); }},
        {"create over a table", [&](Table&) { Table::create(dir / "target", {C("b", 2)}); }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        Table t = Table::open(dir / "gjj24", OpenMode::Exclusive);
        {
            FailingReplace fail;
            EXPECT_THROW(step(t), TableError);
        }
        EXPECT_EQ(test::readFile(dir / "gjj24.dbf"), dbf);
        EXPECT_EQ(test::readFile(dir / "gjj24.fpt"), fpt);
        EXPECT_EQ(test::readFile(dir / "target.dbf"), target);
        EXPECT_EQ(entries(dir.path()), 3u);
    }
    // the same steps without the failure do replace
    Table t = Table::open(dir / "gjj24", OpenMode::Exclusive);
    t.setDeleted(0, true);
    t.pack();
    t.save();
    EXPECT_EQ(onDisk(dir / "gjj24.dbf").size(), 2u);
    EXPECT_EQ(entries(dir.path()), 3u);
}

TEST(EngineBuffer, TheOldTableFileStillReadsItsMemosFromTheNewMemoFile)
{
    // the memo file is replaced first: between the two replacements the old
    // table file stands beside the new memo file
    TempDir dir;
    { threeRows(dir); }
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::string oldDbf = test::readFile(dir / "gjj24.dbf");
        std::vector<std::string> oldMemos;
        {
            Table before = onDisk(dir / "gjj24.dbf");
            for (std::size_t i = 0; i < before.size(); ++i)
                oldMemos.push_back(before[i].memo("note"));
        }
        Table t = Table::open(dir / "gjj24", OpenMode::Exclusive);
        t[1].setMemo("note", "第" + std::to_string(round) + "次改的备注" + std::string(100, 'm'));
        if (round == 1)
            t.appendBlank().setMemo("note", "加的");
        if (round == 2) {
            t.setDeleted(0, true);
            t.pack();
        }
        t.save();
        if (round < 2) {
            Table mixed = Table::openBytes("gjj24.dbf", oldDbf, test::readFile(dir / "gjj24.fpt"));
            for (std::size_t i = 0; i < mixed.size(); ++i)
                EXPECT_EQ(mixed[i].memo("note"), oldMemos[i]) << i;
        } else {
            // a pack that dropped rows rebuilds the memo file without their texts
            EXPECT_EQ(test::readFile(dir / "gjj24.fpt").find(toGbk(oldMemos[0])), std::string::npos);
        }
        Table now = onDisk(dir / "gjj24.dbf");
        EXPECT_EQ(now[round == 2 ? 0 : 1].memo("note"), "第" + std::to_string(round) + "次改的备注" + std::string(100, 'm'));
    }
}

TEST(EngineLocks, ExclusiveOpenOfATableOpenElsewhereFails)
{
    TempDir dir;
    { threeRows(dir); }
    {
        Table a = Table::open(dir / "gjj24");
        Table b = Table::open(dir / "GJJ24");  // shared opens live together
        try {
            Table::open(dir / "gjj24", OpenMode::Exclusive);
            FAIL() << "opened exclusively while open";
        } catch (const TableError& e) {
            EXPECT_NE(std::string(e.what()).find("gjj24"), std::string::npos) << e.what();
        }
    }
    {
        Table x = Table::open(dir / "gjj24", OpenMode::Exclusive);
        EXPECT_THROW(Table::open(dir / "gjj24"), TableError);
        EXPECT_THROW(Table::open(dir / "gjj24", OpenMode::Exclusive), TableError);
        // a table rebuilt over it is refused while it is open
        EXPECT_THROW(Table::create(dir / "gjj24", {C("a", 1)}), TableError);
        // after its own save the lock is still held
        x[0].setNum("x1", Decimal(7));
        x.save();
        EXPECT_THROW(Table::open(dir / "gjj24"), TableError);
    }
    EXPECT_EQ(Table::open(dir / "gjj24", OpenMode::Exclusive)[0].num("x1"), Decimal(7));
}

TEST(EngineLocks, AnotherProcessHoldingTheTable)
{
    TempDir dir;
    { threeRows(dir); }
    test::Child child([&](const test::Child::Pause& pause) {
        Table t = Table::open(dir / "gjj24");
        pause();
    });
    ASSERT_TRUE(child.paused());
    EXPECT_THROW(Table::open(dir / "gjj24", OpenMode::Exclusive), TableError);
    EXPECT_NO_THROW(Table::open(dir / "gjj24"));
    child.resume();
    EXPECT_TRUE(child.succeeded());
    EXPECT_NO_THROW(Table::open(dir / "gjj24", OpenMode::Exclusive));
}

}  // namespace
}  // namespace qv::engine
