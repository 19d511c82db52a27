// The all-tables run killed as it writes its first tables: the next start
// finds nothing it calls foreign and leaves no record of a save behind.
#include "summary/fixture.h"

#include "engine/child.h"
#include "engine/paths.h"
#include "engine/table.h"
#include "model/afresh.h"
#include "model/install.h"
#include "model/messages.h"
#include "model/progs.h"
#include "summary/frame.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A start killed at any write or any replacing step of its saves, or as it
// puts a table in place, on a root in use where base tables are missing,
// never leaves a table made afresh in place unnamed, nor forgets one an
// earlier start made: the next start finds them named, or makes them and
// names them, and a builder says that it built from them. A table with a
// memo file (gjj91) left half in place is made by the next start, which
// asks nobody to move its memo file.
TEST(Killed, AStartKilledAnywhereLeavesNoTableItMadeUnnamed)
{
    enum class At { Write, Step };
    for (const At where : {At::Write, At::Step}) {
        bool finished = false;
        for (int at = 1; !finished && at < 200; ++at) {
            SCOPED_TRACE((where == At::Write ? "killed before write " : "killed at replacing step ") +
                         std::to_string(at));
            Root root;
            const ui::MessageHandler old = ui::setMessageHandler([](const ui::Message& m) { return m.defaultAnswer; });
            root.remove("gjj212");
            model::installShipped();  // an earlier start, which makes gjj212
            root.remove("gjj213");
            for (const char* ext : {".dbf", ".fpt"})
                fs::remove(root.path("data", "gjj91") + ext);
            qv::test::Child child([where, at](const qv::test::Child::Pause&) {
                int calls = 0;
                const auto kill = [&calls, at] {
                    if (++calls == at)
                        ::kill(::getpid(), SIGKILL);
                };
                if (where == At::Write)
                    engine::testing::setBeforeWrite(kill);
                else
                    engine::testing::setReplaceStep([kill](int) { kill(); });
                model::installShipped();
            });
            finished = !child.killed();
            if (finished) {
                EXPECT_TRUE(child.succeeded());
            }

            std::vector<std::string> said;
            ui::setMessageHandler([&said](const ui::Message& m) {
                said.push_back(m.text);
                return m.defaultAnswer;
            });
            model::installShipped();  // the next start
            ui::setMessageHandler(old);
            for (const std::string& s : said)
                EXPECT_EQ(s.find("备注文件"), std::string::npos) << s;
            for (const char* t : {"gjj212", "gjj213", "gjj91"})
                EXPECT_TRUE(model::madeAfresh(root.path("data", t))) << t;
            const std::string table = root.path("data", "gjj212");
            const std::vector<std::string> lines = root.run("gengjz314");
            EXPECT_EQ(std::count(lines.begin(), lines.end(),
                                 table + ".dbf 是启动时新建的空表（原表文件不存在），综表gjz314 按空表生成"),
                      1);
        }
        EXPECT_TRUE(finished);
    }
}

}  // namespace
}  // namespace qv::summary::test
