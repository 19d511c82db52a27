// Clearing and deleting remove exactly what they say, and pack; the views
// list the table files of a folder.
#include "fixture.h"

#include "exchange/manage.h"

namespace qv::test {
namespace {

class ManageTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        for (const School& s : schools) {
            addSchool(s);
            for (const char* t : {"gjj211", "gjj231", "gjj91", "gjj93"})
                addRows(t, s, 1);
        }
    }

    // Live rows and stored records of a table: after a pack they agree.
    static std::pair<std::size_t, std::size_t> stored(const fs::path& p)
    {
        engine::Table t = engine::Table::open(p);
        return {t.count([](const engine::Record& r) { return !r.deleted(); }), t.size()};
    }

    std::vector<School> schools = {
        {"10001", "甲大学", "11"}, {"10002", "乙大学", "11"}, {"50003", "丙学院", "12"}, {"", "无代码", "11"}};
};

TEST_F(ManageTest, ClearingEmptiesExactlyItsTables)
{
    for (const char* t : {"gjz11", "gjz12", "pgjj231", "glgjj231", "glgjz12", "glgjz11", "pgjz12", "gxjbqk", "combtemp"}) {
        const fs::path at = std::string(t).starts_with("gjz") ? engine::dataDir() / t : engine::localDir() / t;
        engine::Table x = engine::Table::create(at, {engine::C("xxdm", 5)});
        x.appendBlank().setText(0, "10001");
        x.save();
    }
    // the derived tables: base tables, gjj11 and glgjz11 stay
    exchange::emptyTables(exchange::clearedTables(exchange::Clearing::Derived));
    for (const char* t : {"gjz11", "gjz12"})
        EXPECT_EQ(stored(engine::dataDir() / t), std::make_pair(std::size_t(0), std::size_t(0))) << t;
    for (const char* t : {"pgjj231", "glgjj231", "glgjz12", "pgjz12", "gxjbqk", "combtemp"})
        EXPECT_EQ(stored(engine::localDir() / t).second, 0u) << t;
    EXPECT_EQ(stored(engine::localDir() / "glgjz11").second, 1u);
    EXPECT_EQ(live("gjj231"), 8u);
    EXPECT_EQ(live("gjj11"), 4u);

    // the chosen tables
    exchange::emptyTables(exchange::chosenBaseTables({"gjj231", "gjj93"}));
    EXPECT_EQ(live("gjj231"), 0u);
    EXPECT_EQ(live("gjj93"), 0u);
    EXPECT_EQ(live("gjj211"), 8u);

    // the base tables without and with the codes
    exchange::emptyTables(exchange::clearedTables(exchange::Clearing::BaseTables));
    EXPECT_EQ(live("gjj211"), 0u);
    EXPECT_EQ(live("gjj91"), 0u);
    EXPECT_EQ(live("gjj11"), 4u);
    exchange::emptyTables(exchange::clearedTables(exchange::Clearing::BaseAndCodes));
    EXPECT_EQ(live("gjj11"), 0u);
    EXPECT_EQ(stored(engine::dataDir() / "gjj11").second, 0u);
}

TEST_F(ManageTest, EachDeletionRemovesExactlyItsRowsAndPacks)
{
    struct Case {
        const char* what;
        exchange::Deletion deletion;
        std::string level, dist, school, code;
        std::vector<std::string> tables;
        std::map<std::string, std::set<std::string>> left;  // codes left per table
    };
    const std::set<std::string> all = {"10001", "10002", "50003", ""};
    const std::vector<Case> cases = {
        {"one school, code kept", exchange::Deletion::OneSchoolKeepCode, "1", "00", "", "10001", {},
         {{"gjj11", all}, {"gjj231", {"10002", "50003", ""}}, {"gjj91", {"10002", "50003", ""}}}},
        {"one school", exchange::Deletion::OneSchool, "1", "00", "", "10001", {},
         {{"gjj11", {"10002", "50003", ""}}, {"gjj231", {"10002", "50003", ""}}}},
        {"a code's first digits", exchange::Deletion::OneSchool, "1", "00", "", "1000", {},
         {{"gjj11", all}, {"gjj231", all}}},
        {"no school", exchange::Deletion::OneSchool, "1", "00", "", "", {}, {{"gjj11", all}, {"gjj231", all}}},
        {"chosen tables", exchange::Deletion::ChosenTables, "1", "00", "", "10002", {"gjj231", "gjj11"},
         {{"gjj11", {"10001", "50003", ""}}, {"gjj231", {"10001", "50003", ""}}, {"gjj211", all}}},
        {"other provinces", exchange::Deletion::OtherProvinces, "2", "11", "", "", {},
         {{"gjj11", {"10001", "10002", ""}}, {"gjj93", {"10001", "10002", ""}}}},
        {"the whole country", exchange::Deletion::OtherProvinces, "1", "00", "", "", {}, {{"gjj11", all}}},
        {"other provinces' codes", exchange::Deletion::OtherProvinceCodes, "2", "12", "", "", {},
         {{"gjj11", {"50003"}}, {"gjj231", all}}},
        {"other schools", exchange::Deletion::OtherSchools, "3", "11", "10002", "", {},
         {{"gjj11", {"10002"}}, {"gjj91", {"10002"}}, {"gjj231", all}}},
        {"blank codes", exchange::Deletion::BlankCodes, "1", "00", "", "", {},
         {{"gjj11", {"10001", "10002", "50003"}}, {"gjj231", {"10001", "10002", "50003"}}}},
        {"one code", exchange::Deletion::OneCode, "1", "00", "", "50003", {},
         {{"gjj11", {"10001", "10002", ""}}, {"gjj231", all}}},
    };
    const fs::path saved = root / "saved";
    for (const char* t : {"gjj11", "gjj211", "gjj231", "gjj91", "gjj93"})
        copyTable(t, saved);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (const char* t : {"gjj11", "gjj211", "gjj231", "gjj91", "gjj93"})
            for (const char* ext : {".dbf", ".fpt"})
                if (fs::exists(saved / (std::string(t) + ext)))
                    fs::copy_file(saved / (std::string(t) + ext), engine::dataDir() / (std::string(t) + ext),
                                  fs::copy_options::overwrite_existing);
        setLevel(k.level, k.dist, "", k.school);
        exchange::deleteRows(k.deletion, k.code, k.tables);
        for (const auto& [table, left] : k.left) {
            EXPECT_EQ(codes(table), left) << table;
            const auto [rows, records] = stored(engine::dataDir() / table);
            EXPECT_EQ(rows, records) << table;
        }
    }
}

TEST_F(ManageTest, TheSchoolToDeleteIsTheLastOnePickedWithoutBlanks)
{
    shell::setControl("xxdm1", {{"delxxdm", " 1000"}});
    EXPECT_EQ(exchange::schoolToDelete(), "1000");
}

TEST_F(ManageTest, AViewListsTheTableFilesOfItsFolderInNameOrder)
{
    const fs::path f = root / "view";
    fs::create_directories(f / "gjj999.dbf");  // a folder, not a file
    for (const char* n : {"gjz12.dbf", "GJJ231.DBF", "gjj11.dbf", "gjj11.fpt", "gjjx.txt", "abc.dbf"})
        writeFile(f / n, "x");
    EXPECT_EQ(exchange::tableFiles(f, "gjj"), (std::vector<std::string>{"gjj11.dbf", "GJJ231.DBF"}));
    EXPECT_EQ(exchange::tableFiles(f, ""), (std::vector<std::string>{"abc.dbf", "gjj11.dbf", "GJJ231.DBF", "gjz12.dbf"}));
    EXPECT_TRUE(exchange::tableFiles(root / "none", "").empty());
}

}  // namespace
}  // namespace qv::test
