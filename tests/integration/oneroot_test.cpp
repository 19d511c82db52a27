// One program per install root: the window program, a program run by name
// and a script started on a root that another process holds are refused
// with a message naming the root and leave it as it was; once that process
// is gone the root is theirs.
#include "fixture.h"

#include "engine/child.h"
#include "runner.h"
#include "scripts/script.h"

#include <map>
#include <memory>
#include <sstream>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::uintmax_t> files(const fs::path& root)
{
    std::map<std::string, std::uintmax_t> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        out[fs::relative(e.path(), root).string()] = e.is_regular_file() ? e.file_size() : 0;
    return out;
}

using OneProgramPerRoot = IntegrationTest;

TEST_F(OneProgramPerRoot, EveryStartOnARootAnotherProcessHoldsIsRefused)
{
    TempDir busy;
    auto holder = std::make_unique<Child>([&](const Child::Pause& pause) {
        engine::holdRoot(busy.path());
        pause();
    });
    ASSERT_TRUE(holder->paused());
    const auto before = files(busy.path());
    const std::string refusal = "安装目录 " + busy.path().string() + " 正由另一个 Quenvar 程序使用";

    // the window program: a warning box, and it ends
    EXPECT_FALSE(shell::startOn(busy.path()));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].icon, ui::Icon::Warning);
    EXPECT_NE(asked[0].text.find(refusal), std::string::npos) << asked[0].text;
    // a program run by name and a script: the same line on the terminal
    std::ostringstream out, err;
    EXPECT_EQ(app::runByName({"chkgjj11", "--root", busy.path().string()}, out, err), 1);
    EXPECT_NE(err.str().find(refusal), std::string::npos) << err.str();
    err.str({});
    EXPECT_EQ(scripts::runCommand({"datazt", "--root", busy.path().string()}, out, err), 1);
    EXPECT_NE(err.str().find(refusal), std::string::npos) << err.str();
    EXPECT_EQ(files(busy.path()), before);
    EXPECT_EQ(engine::root(), root.path());

    // gone: the lock it left is taken over
    holder.reset();
    err.str({});
    EXPECT_EQ(app::runByName({"chkgjj11", "--root", busy.path().string()}, out, err), 0) << err.str();
    EXPECT_TRUE(shell::startOn(root.path()));
}

}  // namespace
}  // namespace qv::test
