// A folder where a table belongs, ours in data or an incoming one in the
// exchange folder (any letter case): every receive names it as a folder, not
// as a file that is not there, and leaves the folder as it is.
#include "fixture.h"

#include "exchange/receive.h"

#include <functional>

namespace qv::test {
namespace {

class FolderTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        folder = root / "in";
        setLevel("1", "00", "全国");
        addSchool(school);
        for (const std::string& t : exchange::appendOrder())
            if (t != "gjj11")
                incoming(folder, t, {school});
        engine::Table codes = engine::Table::create(folder / "gjj11", model::layout("gjj11").fields);
        engine::Record r = codes.appendBlank();
        r.setText("xxdm", school.code);
        r.setText("xxmc", school.name);
        r.setText("provcode", school.prov);
        r.setText("xxjbz", school.xxjbz);
        codes.save();
    }

    const School school{"10001", "甲大学"};
    fs::path folder;
};

TEST_F(FolderTest, EveryReceiveNamesAFolderWhereATableBelongs)
{
    const fs::path data = engine::dataDir();
    const auto recej = [this] { exchange::mergeBaseTables(exchange::baseMerge("recej_n"), folder, folder.string()); };
    const auto rececd = [this] { exchange::mergeCodes(exchange::codeMerge("rececd_n"), folder, folder.string()); };
    const auto recwtj = [this] { exchange::appendTables(exchange::appendReceive("recwtj"), folder, folder.string()); };
    const std::string said = "是文件夹，不是表文件";
    struct Case {
        const char* what;
        fs::path file;    // the table file whose place a folder takes
        fs::path placed;  // the folder, in the letter case it is made in
        std::function<void()> receive;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"recej_n, ours", data / "gjj231.dbf", data / "gjj231.dbf", recej,
         (data / "gjj231.dbf").string() + " " + said + "  无法接收"},
        {"recej_n, an incoming one", folder / "gjj24.dbf", folder / "GJJ24.DBF", recej,
         "??[" + (folder / "gjj24.dbf").string() + "] " + said + "  无法接收??"},
        {"rececd_n, ours", data / "gjj11.dbf", data / "gjj11.dbf", rececd,
         (data / "gjj11.dbf").string() + "--->" + said + "，无法接收！"},
        {"rececd_n, the incoming one", folder / "gjj11.dbf", folder / "gjj11.dbf", rececd,
         (folder / "gjj11.dbf").string() + "--->" + said + "，无法接收！"},
        {"recwtj, ours", data / "gjj231.dbf", data / "gjj231.dbf", recwtj,
         (data / "gjj231.dbf").string() + " " + said + "  无法接收"},
        {"recwtj, an incoming one", folder / "gjj24.dbf", folder / "GJJ24.DBF", recwtj,
         "??[" + (folder / "gjj24.dbf").string() + "] " + said + "  无法接收??"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = readFile(c.file);
        fs::remove(c.file);
        fs::create_directory(c.placed);
        writeFile(c.placed / "用户的文件.txt", "用户的");
        clearLog();
        c.receive();
        EXPECT_TRUE(logHas(c.line)) << ::testing::PrintToString(log());
        EXPECT_EQ(readFile(c.placed / "用户的文件.txt"), "用户的");
        fs::remove_all(c.placed);
        writeFile(c.file, bytes);
    }
}

}  // namespace
}  // namespace qv::test
