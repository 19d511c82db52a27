// The command line of quenvar-scripts.
#include "fixture.h"

#include "engine/paths.h"
#include "model/install.h"
#include "scripts/script.h"

#include <algorithm>

namespace qv::scripts::test {
namespace {

using Command = ScriptTest;

TEST_F(Command, HelpListsEveryScriptByItsName)
{
    ASSERT_EQ(runCommand({"--help"}, out, err), 0);
    const std::string help = out.str();
    for (const char* name : {"zt", "datazt3mb", "p19a", "p019a_06", "p021b_07", "p020_06", "p031_07", "app1", "allt1",
                             "gjj_43", "rep9to6", "addmemo", "delezs09", "mbzx", "fx13a", "zs1", "p101", "jhcdk",
                             "p102"})
        EXPECT_NE(help.find("  " + std::string(name) + " "), std::string::npos) << name;
    EXPECT_NE(help.find("allt1      * "), std::string::npos);
    EXPECT_NE(help.find("mbzx         "), std::string::npos);
    EXPECT_EQ(all().size(), 40u);
}

TEST_F(Command, WrongCommandLinesAreRefused)
{
    EXPECT_EQ(run({"nosuch"}), 2);
    EXPECT_NE(err.str().find("nosuch"), std::string::npos);
    EXPECT_EQ(run({"app"}), 2);  // the folder is required
    EXPECT_EQ(run({"mbzx", "x"}), 2);  // takes none
    EXPECT_EQ(run({"mbzx", "--force"}), 2);
    EXPECT_EQ(runCommand({}, out, err), 2);
    EXPECT_EQ(runCommand({"mbzx", "--root", (root / "none").string()}, out, err), 1);
    EXPECT_EQ(run({"p019b", (root / "none").string()}), 1);  // a folder that is not there
    EXPECT_NE(err.str().find("不存在"), std::string::npos);
}

// A script on a folder the program never started on finds the tree and the
// shipped tables that a start or a program run by name installs.
TEST_F(Command, ARootNeverStartedIsPreparedAsAStartPreparesIt)
{
    qv::test::TempDir fresh, started;
    ASSERT_EQ(runCommand({"allt1", "--yes", "--root", fresh.path().string()}, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("gjj93：标记删除 0 行"), std::string::npos) << out.str();
    model::prepareRoot(started.path());
    const auto tables = [](const fs::path& root) {
        std::vector<std::string> names;
        for (const char* dir : {"data", "local", "reports", "help"})
            for (const auto& e : fs::directory_iterator(root / dir))
                names.push_back(fs::relative(e.path(), root).string());
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(tables(fresh.path()), tables(started.path()));
}

TEST_F(Command, ChangingScriptsAskForYesAndBackUpWhereTold)
{
    row("gjj11", {"10001", "15"});
    EXPECT_EQ(run({"dele11wy"}), 1);
    EXPECT_NE(err.str().find("--yes"), std::string::npos);
    qv::test::TempDir elsewhere;
    ASSERT_EQ(runYes({"dele11wy", "--backup", elsewhere.path().string()}), 0) << err.str();
    EXPECT_TRUE(backups().empty());
    std::vector<fs::path> made;
    for (const auto& e : fs::directory_iterator(elsewhere.path()))
        made.push_back(e.path());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(made[0].filename().string().starts_with("dele11wy-"));
    EXPECT_EQ(column(made[0] / "data" / "gjj11.dbf", "xz"), (std::vector<std::string>{"xz10001"}));
    EXPECT_NE(out.str().find(made[0].string()), std::string::npos);
    // a failed run tells where its backup is
    engine::Table t = engine::Table::open(engine::dataDir() / "gjj11.dbf", engine::OpenMode::Exclusive);
    EXPECT_EQ(runYes({"dele11wy"}), 1);
    EXPECT_NE(err.str().find("备份"), std::string::npos);
}

}  // namespace
}  // namespace qv::scripts::test
