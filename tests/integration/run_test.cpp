// quenvar-run: a program run by name on an install root writes the log the
// menu's run writes; a name without a program and a root that cannot be
// used are refused with their messages.
#include "fixture.h"

#include "runner.h"

#include "basic/basic.h"

#include <sstream>

namespace qv::test {
namespace {

class RunByName : public IntegrationTest {
protected:
    int run(std::vector<std::string> args)
    {
        out.str({});
        err.str({});
        args.push_back("--root");
        args.push_back(root.path().string());
        return app::runByName(args, out, err);
    }

    static std::vector<std::string> logLines() { return model::MessageLog().lines(); }

    static void emptyLog()
    {
        model::MessageLog l;
        l.clear();
        l.save();
    }

    std::ostringstream out, err;
};

TEST_F(RunByName, ACheckWritesTheLogTheMenusRunWrites)
{
    addSchool("10001", "甲大学");
    addSchool("10002", "");  // a school without a name: a finding
    {
        engine::Table t = model::openTable("gjj11");
        t.record(1).setText("provcode", "");
        t.save();
    }
    shell::runCommand("代码管理 > 学校代码管理 > 学校代码校验");
    flush();
    ASSERT_NE(windows::find("xxerr1"), nullptr);
    shell::closeAllDialogs();
    flush();
    const std::vector<std::string> menu = logLines();
    ASSERT_GT(menu.size(), 1u);
    EXPECT_EQ(menu.front(), checkHeader("gjj11"));

    emptyLog();
    ASSERT_EQ(run({"chkgjj11", ".T.", ".t."}), 0) << err.str();
    // the same lines; the menu's message window then adds its count
    EXPECT_EQ(shell::writeTrailer(*shell::findMessageWindow("xxerr1")), 20);
    EXPECT_EQ(logLines(), menu);
    EXPECT_TRUE(err.str().empty()) << err.str();
    EXPECT_NE(out.str().find("使用级别：国家级"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("程序 chkgjj11 运行完毕"), std::string::npos);
    EXPECT_NE(out.str().find(menu[1]), std::string::npos);  // the log is shown
}

TEST_F(RunByName, TheProgramsNoMenuRunsRunByName)
{
    const std::string list = [&] {
        EXPECT_EQ(app::runByName({"--list"}, out, err), 0);
        return out.str();
    }();
    for (const char* name : {"chkgjj41", "chkgjj92", "gengjz92", "dataclj", "rececd", "recej", "recejbfg"})
        EXPECT_NE(list.find(std::string("\n") + name + "\n"), std::string::npos) << name;

    struct Case {
        std::vector<std::string> args;
        std::string header;
    };
    for (const Case& c : std::vector<Case>{
             {{"chkgjj41", ".T.", ".T."}, checkHeader("gjj41")},
             {{"chkgjj92", ".T.", ".T."}, checkHeader("gjj92")},
             {{"gengjz92", ".T."}, std::string(45, ' ') + "gjz92->数 据 汇 总 报 告"},
         }) {
        SCOPED_TRACE(c.args.front());
        emptyLog();
        ASSERT_EQ(run(c.args), 0) << err.str();
        const auto lines = logLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), c.header);
    }
    EXPECT_EQ(model::openTable("gjz92").size(), 1u);

    // dataclj counts what waits in the receive folder, as when called in the program
    addSchool("10001", "甲大学");
    {
        engine::Table t = model::openTable("gjj231");
        engine::Record r = t.appendBlank();
        r.setText("xxdm", "10001");
        r.setText("bxlx", "11");
        r.setText("bh", "01");
        t.save();
    }
    for (const char* t : {"gjj231", "gjj31", "gjj42"})
        std::filesystem::copy_file(engine::dataDir() / (std::string(t) + ".dbf"), engine::receiveDir() / (std::string(t) + ".dbf"));
    std::filesystem::copy_file(engine::dataDir() / "gjj261.dbf", engine::receiveDir() / "gjj26.dbf");
    basic::receivedSchoolCount();
    const std::vector<std::string> direct = logLines();
    emptyLog();
    ASSERT_EQ(run({"dataclj"}), 0) << err.str();
    EXPECT_EQ(logLines(), direct);
    EXPECT_NE(std::find(direct.begin(), direct.end(), " 普通高校计校数学校总数    1 所"), direct.end())
        << ::testing::PrintToString(direct);
}

TEST_F(RunByName, WrongNamesRootsAndCommandLinesAreRefused)
{
    const std::vector<std::string> before = logLines();
    EXPECT_EQ(run({"nosuch"}), 2);
    EXPECT_NE(err.str().find("程序 nosuch 尚未提供"), std::string::npos) << err.str();
    EXPECT_EQ(run({}), 2);
    EXPECT_EQ(run({"chkgjj11", "--force"}), 2);
    EXPECT_NE(err.str().find("不认识的选项 --force"), std::string::npos);
    EXPECT_EQ(app::runByName({"chkgjj11", "--root"}, out, err), 2);

    EXPECT_EQ(app::runByName({"chkgjj11", "--root", (root.path() / "none").string()}, out, err), 1);
    EXPECT_NE(err.str().find("安装目录 " + (root.path() / "none").string() + " 不存在"), std::string::npos);
    writeFile(root.path() / "afile", "x");
    EXPECT_EQ(app::runByName({"chkgjj11", "--root=" + (root.path() / "afile").string()}, out, err), 1);
    EXPECT_FALSE(std::filesystem::exists(root.path() / "none"));

    shell::setControl("flag1", {{"level1", ""}});
    EXPECT_EQ(run({"chkgjj11"}), 1);
    EXPECT_NE(err.str().find("没有设定使用级别"), std::string::npos) << err.str();
    EXPECT_EQ(logLines(), before);

    // a program that fails says so and ends with 1
    shell::setControl("flag1", {{"level1", "1"}});
    std::filesystem::remove(engine::dataDir() / "gjj11.dbf");
    writeFile(engine::dataDir() / "gjj11.dbf", "not a table");
    EXPECT_EQ(run({"chkgjj11"}), 1);
    EXPECT_NE(err.str().find("程序 chkgjj11 运行失败："), std::string::npos) << err.str();
}

}  // namespace
}  // namespace qv::test
