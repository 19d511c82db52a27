// The programs that write their output into the table file already there:
// each writes into its own output again and again, and refuses an output of
// other fields, naming it, and leaves it as it is.
#include "fixture.h"

#include "engine/paths.h"
#include "model/progs.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

TEST_F(IntegrationTest, EveryProgramThatRefillsAnOutputRefusesOneOfOtherFieldsAndLeavesItAsItIs)
{
    struct Case {
        const char* what;
        progs::Args run;
        std::string output;  // folder and name in the install root
    };
    const std::vector<Case> cases = {
        {"a summary table", {"gengjz134"s, false}, "data/gjz134"},
        {"the cover sheet", {"gengjz11"s, false}, "data/gjz11"},
        {"a summary transcription", {"gglgjz134"s, false}, "local/glgjz134"},
        {"a base transcription",
         {"gglgjjal"s, false, "\\Quenvar\\data\\gjj231.dbf"s, "\\Quenvar\\local\\glgjj231.dbf"s, true, false},
         "local/glgjj231"},
        {"a print table", {"genpremp"s, "\\Quenvar\\local\\pgjj231"s, "gjj231"s}, "local/pgjj231"},
        {"a per-discipline table", {"genfkdy211"s}, "local/gjj211fk"},
        {"a basic-situation table", {"gengxjbqk"s}, "local/gxjbqk"},
        {"the full listing of the comparison with last year", {"chkgxhis1a"s}, "local/sndz"},
    };
    const fs::path foreign = engine::dataDir() / "gjj231.dbf";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string program = std::get<std::string>(c.run.front());
        const progs::Args args(c.run.begin() + 1, c.run.end());
        const fs::path out = root.path() / (c.output + ".dbf");
        for (int pass = 0; pass < 2; ++pass)
            ASSERT_NO_THROW(progs::run(program, args)) << "run " << pass + 1;

        fs::copy_file(foreign, out, fs::copy_options::overwrite_existing);
        const std::string before = readFile(out);
        try {
            progs::run(program, args);
            ADD_FAILURE() << "written";
        } catch (const engine::TableError& e) {
            EXPECT_NE(std::string(e.what()).find("表文件 " + out.string() + " 的字段不是表 " +
                                                 fs::path(c.output).filename().string() + " 的结构（"),
                      std::string::npos)
                << e.what();
        }
        EXPECT_EQ(readFile(out), before);
    }
}

}  // namespace
}  // namespace qv::test
