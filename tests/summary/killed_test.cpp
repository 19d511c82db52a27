// The all-tables run killed as it writes its first tables: the next start
// finds nothing it calls foreign and leaves no record of a save behind.
#include "summary/fixture.h"

#include "engine/child.h"
#include "engine/paths.h"
#include "engine/table.h"
#include "model/install.h"
#include "model/messages.h"
#include "model/progs.h"
#include "summary/frame.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qv::summary::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> hiddenFiles()
{
    std::vector<std::string> out;
    for (const fs::path& dir : {engine::dataDir(), engine::localDir()})
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string()[0] == '.')
                out.push_back(e.path().string());
    return out;
}

TEST(Killed, TheAllTablesRunKilledAtOneOfItsFirstWritesLeavesNothingTheNextStartCallsForeign)
{
    for (const int at : {1, 2, 3}) {
        SCOPED_TRACE("killed before write " + std::to_string(at));
        Root root;
        root.school("11001");
        root.row("gjj211", "11001", "112070101", {{1, 1}});
        qv::test::Child child([at](const qv::test::Child::Pause&) {
            int writes = 0;
            engine::testing::setBeforeWrite([&writes, at] {
                if (++writes == at)
                    ::kill(::getpid(), SIGKILL);
            });
            progs::run("genzall");
        });
        ASSERT_TRUE(child.killed());

        std::vector<std::string> said;
        const ui::MessageHandler old = ui::setMessageHandler([&said](const ui::Message& m) {
            said.push_back(m.text);
            return m.defaultAnswer;
        });
        model::installShipped();  // the next start
        ui::setMessageHandler(old);
        EXPECT_EQ(said, std::vector<std::string>{});
        EXPECT_EQ(hiddenFiles(), std::vector<std::string>{});
        EXPECT_EQ(root.run("genzall").front(), std::string(kHeaderBlanks, ' ') + "[数据汇总报告]");
        EXPECT_EQ(root.figures("gjz221")[0][0], 1);
    }
}

}  // namespace
}  // namespace qv::summary::test
