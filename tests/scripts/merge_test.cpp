// Merge of province folders.
#include "fixture.h"

#include "engine/paths.h"
#include "model/layout.h"

namespace qv::scripts::test {
namespace {

// Two province folders under source hold three gjj231 rows and one gjj11 row between them. The
// tests merge these into data or into a folder of their own and count what arrived.
class Merge : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // '00' is the province list's first record: never read
        rowAt(source / "00" / "gjj231.dbf", {"99999", "00"}, {{"bh", "01"}}, "gjj231");
        rowAt(source / "11" / "gjj11.dbf", {"10001", "11"}, {}, "gjj11");
        rowAt(source / "11" / "gjj231.dbf", {"10001", "11"}, {{"bh", "01"}, {"x1", "5"}}, "gjj231");
        rowAt(source / "11" / "gjj231.dbf", {"10001", "11"}, {{"bh", "02"}, {"x1", "6"}}, "gjj231");
        // The school's own province is 11 while the folder is 12; the merge goes by folder, so the
        // row is expected in the result all the same.
        rowAt(source / "12" / "gjj231.dbf", {"10003", "11"}, {{"bh", "01"}}, "gjj231");  // another province's school
    }
    const fs::path data() const { return engine::dataDir(); }
    qv::test::TempDir source;
};

TEST_F(Merge, AppendsEveryProvinceFolderAfterABackup)
{
    // A school that no source folder holds, so the merge may go ahead and must keep this row.
    row("gjj231", {"10009", "13"}, {{"bh", "01"}});
    ASSERT_EQ(runYes({"app", source.path().string()}), 0) << err.str();
    EXPECT_EQ(column(data() / "gjj231.dbf", "xxdm"), (std::vector<std::string>{"10009", "10001", "10001", "10003"}));
    // The old row stays first, then folder 11 in its stored order, then folder 12. Rows made
    // without an x1 read as 0.
    EXPECT_EQ(column(data() / "gjj231.dbf", "x1"), (std::vector<std::string>{"0", "5", "6", "0"}));
    EXPECT_EQ(column(data() / "gjj11.dbf", "xxdm"), (std::vector<std::string>{"10001"}));
    EXPECT_NE(out.str().find("没有表"), std::string::npos);  // the tables a folder lacks are told
    const auto b = backups();
    ASSERT_EQ(b.size(), 1u);
    // The backup shows the state before the merge: just the row that was there.
    EXPECT_EQ(column(b[0] / "data" / "gjj231.dbf", "xxdm"), (std::vector<std::string>{"10009"}));
    EXPECT_TRUE(fs::exists(b[0] / "data" / "gjj11.dbf"));
    EXPECT_NE(out.str().find(b[0].string()), std::string::npos);
}

TEST_F(Merge, App2LeavesTheCodeTable)
{
    ASSERT_EQ(runYes({"app2", source.path().string()}), 0) << err.str();
    EXPECT_TRUE(rows(data() / "gjj11.dbf").empty());
    EXPECT_EQ(rows(data() / "gjj231.dbf").size(), 3u);
    // A table that app2 does not write is not backed up either.
    EXPECT_FALSE(fs::exists(backups()[0] / "data" / "gjj11.dbf"));
}

TEST_F(Merge, RefusesATargetThatHoldsAProvincesSchools)
{
    // bh 09 matches no source row, so the refusal rests on the school being there and not on a
    // repeated row.
    row("gjj231", {"10003", "11"}, {{"bh", "09"}});
    EXPECT_EQ(runYes({"app", source.path().string()}), 1);
    EXPECT_NE(err.str().find("10003"), std::string::npos);
    EXPECT_NE(err.str().find("未合并"), std::string::npos);
    EXPECT_EQ(column(data() / "gjj231.dbf", "xxdm"), (std::vector<std::string>{"10003"}));
    // gjj11 has no clash of its own, yet it stays empty too: one clash stops the whole merge and
    // not just the table concerned.
    EXPECT_TRUE(rows(data() / "gjj11.dbf").empty());
    EXPECT_TRUE(backups().empty());  // refused before anything is touched
    // a second run onto what the first merged is refused likewise
    {
        // The inner block ends the exclusive open before the next run needs the table. zap()
        // empties it, which removes the clash.
        engine::Table t = engine::Table::open(data() / "gjj231.dbf", engine::OpenMode::Exclusive);
        t.zap();
        t.save();
    }
    ASSERT_EQ(runYes({"app", source.path().string()}), 0) << err.str();
    EXPECT_EQ(runYes({"app", source.path().string()}), 1);
    // Still the three rows of the first merge; a second append would have made six.
    EXPECT_EQ(rows(data() / "gjj231.dbf").size(), 3u);
}

TEST_F(Merge, RefusedWithoutYes)
{
    EXPECT_EQ(run({"app", source.path().string()}), 1);
    EXPECT_NE(err.str().find("--yes"), std::string::npos);
    EXPECT_TRUE(rows(data() / "gjj231.dbf").empty());
    EXPECT_TRUE(backups().empty());
}

TEST_F(Merge, App1MergesIntoAFolderHoldingItsLists)
{
    qv::test::TempDir target;
    // The target gets its own copies of these two lists, as app1 works from the folder it is
    // given.
    for (const char* t : {"prov", "bhgjj1"})
        fs::copy_file(engine::localDir() / (std::string(t) + ".dbf"), target / (std::string(t) + ".dbf"));
    model::createTable(model::layout("gjj11"), target / "gjj11.dbf").save();
    model::createTable(model::layout("gjj231"), target / "gjj231.dbf").save();
    // the other listed tables are missing from the target
    EXPECT_EQ(runYes({"app1", target.path().string(), source.path().string()}), 1);
    EXPECT_NE(err.str().find("不存在"), std::string::npos);
    // Fills in the remaining base tables, empty, and leaves the two made above as they are.
    for (const auto& l : model::layoutsOf(model::TableKind::Base))
        if (!fs::exists(target / (l->name + ".dbf")))
            model::createTable(*l, target / (l->name + ".dbf")).save();
    ASSERT_EQ(runYes({"app1", target.path().string(), source.path().string()}), 0) << err.str();
    // Three and no more also shows that the failed attempt before had appended nothing.
    EXPECT_EQ(rows(target / "gjj231.dbf").size(), 3u);
    EXPECT_EQ(rows(target / "gjj11.dbf").size(), 1u);
    // The install root's own tables are not the target here and must stay empty.
    EXPECT_TRUE(rows(data() / "gjj231.dbf").empty());
}

}  // namespace
}  // namespace qv::scripts::test
