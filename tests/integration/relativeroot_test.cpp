// A root given relative to the folder a program starts in, by --root or by
// QUENVAR_ROOT: the window program, a program run by name and a script each
// work on that folder's root by its whole path.
#include "fixture.h"

#include "runner.h"
#include "scripts/script.h"
#include "support/tempdir.h"

#include <optional>
#include <sstream>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

using RelativeRoot = IntegrationTest;

TEST_F(RelativeRoot, EveryStartTakesItWholeFromTheFolderItStartsIn)
{
    TempDir place;
    fs::create_directories(place / "roots" / "r");
    enum class Start { Window, ByName, Script };
    enum class Given { Argument, Variable };
    struct Way {
        Given given;
        std::string spelled;
    };
    for (Start s : {Start::Window, Start::ByName, Start::Script})
        for (const Way& w : {Way{Given::Argument, "roots/r"}, Way{Given::Variable, "roots/r"},
                             Way{Given::Argument, "./roots/r/"}, Way{Given::Variable, "roots/./r"}}) {
            const Given g = w.given;
            const char* program = s == Start::Window ? "quenvar" : s == Start::ByName ? "quenvar-run" : "quenvar-scripts";
            SCOPED_TRACE(std::string(program) + (g == Given::Argument ? " --root " : " QUENVAR_ROOT=") + w.spelled);
            {
                StartFolder start(place.path());
                const fs::path whole = fs::current_path() / "roots" / "r";
                std::vector<std::string> rootArgs;
                if (g == Given::Argument) {
                    start.unset("QUENVAR_ROOT");
                    rootArgs = {"--root", w.spelled};
                } else {
                    start.set("QUENVAR_ROOT", w.spelled);
                }
                const auto command = [&](const char* name) {
                    std::vector<std::string> v = {name};
                    v.insert(v.end(), rootArgs.begin(), rootArgs.end());
                    return v;
                };
                std::ostringstream out, err;
                switch (s) {
                case Start::Window:
                    ASSERT_TRUE(shell::startOn(engine::chooseRoot(
                        g == Given::Argument ? std::optional<std::string>(w.spelled) : std::nullopt)));
                    break;
                case Start::ByName:
                    ASSERT_EQ(app::runByName(command("dataclj"), out, err), 0) << err.str();
                    EXPECT_NE(out.str().find("安装目录 " + whole.string() + "，"), std::string::npos) << out.str();
                    break;
                case Start::Script:
                    ASSERT_EQ(scripts::runCommand(command("datazt"), out, err), 0) << err.str();
                    break;
                }
                EXPECT_EQ(engine::root(), whole);
                EXPECT_EQ(engine::tempDir(), whole / "temp");
                EXPECT_EQ(engine::resolve("\\Quenvar\\data\\gjj11"), whole / "data" / "gjj11");
            }
            // The test's own root again, from the folder the test started in.
            ASSERT_TRUE(shell::startOn(root.path()));
        }
}

}  // namespace
}  // namespace qv::test
