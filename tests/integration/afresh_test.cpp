// A base table removed from a root in use is made again, empty, by the next
// start, which names it; the runs that read it take it for the missing file
// it stands for, and leave their outputs as they were, until it holds records
// again.
#include "fixture.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/afresh.h"
#include "model/install.h"
#include "model/readcache.h"
#include "support/rows.h"

#include <filesystem>
#include <map>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

class Afresh : public IntegrationTest {
protected:
    void SetUp() override
    {
        IntegrationTest::SetUp();
        schools.add({{"xxdm", "11001"}, {"xxmc", "甲大学"}, {"provcode", "11"}, {"provname", "北京市"},
                     {"bxlx", "11"}, {"xzlb", "01"}, {"xxjbz", "360"}, {"xxjbzname", "教育部"}, {"xz", "4"}});
        keyGjj212();
        appendRow("gjj231", schools.row("11001", "bh", "01"), {{1, 23}});
        // the outputs of the runs below, made from the keyed rows
        for (const progs::Args& run : runs())
            progs::run(std::get<std::string>(run.front()), progs::Args(run.begin() + 1, run.end()));
        messages.clear();
    }

    void keyGjj212()
    {
        Fields row = schools.row("11001", "zydm", "2120101010");
        row["zydmdz"] = "2120101010";
        appendRow("gjj212", row, {{1, 5}, {2, 3}});
    }

    // Each program that reads gjj212, with its arguments, and the end of its
    // missing-table line; `named`: how the line names the table, when not by
    // its path.
    struct Reader {
        progs::Args run;
        std::string lineEnd;
        std::string named = {};
    };
    static std::vector<Reader> readers()
    {
        using namespace std::string_literals;
        return {
            {{"genzall"s}, "  无法生成综表gjz311"},
            {{"gengjz314"s}, "  无法生成综表gjz314"},
            {{"chkgjj212"s, true, true}, "  无法校验"},
            {{"chkgjint"s}, "  无法检测"},
            {{"gglgjz311"s, false}, "  无法生成过录表glgjz311"},
            {{"gglgjjal"s, false, "\\Quenvar\\data\\gjj212.dbf"s, "\\Quenvar\\local\\glgjj212.dbf"s, true, false},
             "，不能生成正确表!.",
             "\\Quenvar\\data\\gjj212.dbf"},
        };
    }
    static std::vector<progs::Args> runs()
    {
        std::vector<progs::Args> out;
        for (const Reader& r : readers())
            out.push_back(r.run);
        return out;
    }

    // The start again, as at the next start of a program.
    void restart()
    {
        messages.clear();
        model::installShipped();
    }

    // Every table file of data and local but the message log, by name.
    std::map<std::string, std::string> tables() const
    {
        std::map<std::string, std::string> out;
        for (const fs::path& dir : {engine::dataDir(), engine::localDir()})
            for (const auto& e : fs::directory_iterator(dir))
                if (e.path().filename().string().rfind("xxerr1", 0) != 0)
                    out[fs::relative(e.path(), root.path()).string()] = readFile(e.path());
        return out;
    }

    fs::path gjj212() const { return engine::dataDir() / "gjj212"; }

    Schools schools;
};

TEST_F(Afresh, TheStartNamesTheBaseTableItMadeAfreshOnARootInUse)
{
    fs::remove(gjj212().string() + ".dbf");
    restart();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "启动时下列基层报表的表文件不存在，已新建为空表；在重新录入、接收或装入数据以前，读这些表的"
                           "汇总、校验、过录等程序都按表文件不存在处理：\n" +
                               gjj212().string() + ".dbf");
    EXPECT_TRUE(engine::Table::exists(gjj212()));
    EXPECT_FALSE(model::tableThere(gjj212()));

    // the next start makes nothing and says nothing; the table is still the one it made
    restart();
    EXPECT_EQ(messages, std::vector<std::string>{});
    EXPECT_FALSE(model::tableThere(gjj212()));
}

TEST_F(Afresh, TheRunsThatReadABaseTableMadeAfreshLeaveTheirOutputsAndSaySo)
{
    fs::remove(gjj212().string() + ".dbf");
    restart();
    const std::map<std::string, std::string> before = tables();
    for (const Reader& r : readers()) {
        const std::string& name = std::get<std::string>(r.run.front());
        SCOPED_TRACE(name);
        {
            model::ReadSession session;
            progs::run(name, progs::Args(r.run.begin() + 1, r.run.end()));
        }
        const std::string line =
            (r.named.empty() ? gjj212().string() + ".dbf" : r.named) + " 不存在（启动时已新建为空表）" + r.lineEnd;
        const std::vector<std::string> lines = log();
        const bool said = std::any_of(lines.begin(), lines.end(),
                                      [&](const std::string& l) { return engine::trimRight(l) == line; });
        EXPECT_TRUE(said) << line << "\n" << ::testing::PrintToString(lines);
        EXPECT_EQ(tables(), before);
    }
}

TEST_F(Afresh, ABaseTableMadeAfreshIsATableLikeAnyOtherOnceItHoldsRecords)
{
    const std::map<std::string, std::string> built = tables();
    fs::remove(gjj212().string() + ".dbf");
    restart();
    keyGjj212();
    EXPECT_TRUE(model::tableThere(gjj212()));
    progs::run("gengjz314");
    const std::vector<std::string> lines = log();
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.find("不存在") != std::string::npos; }))
        << ::testing::PrintToString(lines);
    EXPECT_EQ(tables().at("data/gjz314.dbf"), built.at("data/gjz314.dbf"));

    // the next start forgets it: emptied again it is an empty table, no missing one
    restart();
    EXPECT_EQ(messages, std::vector<std::string>{});
    {
        engine::Table t = engine::Table::open(gjj212(), engine::OpenMode::Exclusive);
        t.zap();
        t.save();
    }
    EXPECT_TRUE(model::tableThere(gjj212()));
    EXPECT_EQ(model::missingWord(gjj212()), "不存在");
}

// A fresh root gets every table with no word, and remembers none.
TEST_F(Afresh, AFreshRootGetsEveryTableWithNoWord)
{
    TempDir fresh;
    engine::setRoot(fresh.path());
    model::installShipped();
    EXPECT_EQ(messages, std::vector<std::string>{});
    EXPECT_TRUE(model::tableThere(engine::dataDir() / "gjj212"));
    EXPECT_FALSE(engine::Table::exists(engine::localDir() / "xxnewtab"));
    engine::setRoot(root.path());
}

}  // namespace
}  // namespace qv::test
