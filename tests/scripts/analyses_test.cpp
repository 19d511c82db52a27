// Analyses by province to spreadsheets.
#include "fixture.h"

#include "engine/paths.h"
#include "model/layout.h"
#include "xls/reader.h"

namespace qv::scripts::test {
namespace {

// Checks the scripts mbzx, fx13, fx13a and zs1 end to end. Each test writes small input tables,
// runs a script through run() and compares the resulting .dbf figures, then looks at the .xls made
// alongside. The first three scripts leave their output in the engine's temp directory, while zs1
// works in the directory passed to it.
class Analyses : public ScriptTest {
protected:
    static fs::path temp(const std::string& t) { return engine::tempDir() / t; }
    // The columns a1 .. a<n> of every line, "a1 a2 ...".
    static std::vector<std::string> lines(const fs::path& file, int n)
    {
        std::vector<std::string> out;
        for (const Cells& c : rows(file)) {
            // The province code leads each string, so a comparison also pins which provinces
            // appear and in what order.
            std::string s = c.at("provcode") + ":";
            for (int k = 1; k <= n; ++k)
                s += " " + c.at("a" + std::to_string(k));
            out.push_back(s);
        }
        return out;
    }
};

TEST_F(Analyses, MbzxCountsKind6AndAddsAZeroLineOnlyForAMissingProvince)
{
    row("gjj212", {"10001", "11", "11", "999"}, {{"zydm", "001"}, {"x6", "5"}});
    row("gjj212", {"10002", "11", "11", "360"}, {{"zydm", "001"}, {"x6", "7"}});  // not private
    row("gjj212", {"10001", "11", "11", "999"}, {{"zydm", "2110101010"}, {"x6", "70"}});  // not the total
    row("gjj212", {"50001", "53", "41", "999"}, {{"zydm", "001"}, {"x6", "3"}});
    row("gjj213", {"10001", "11", "11", "999"}, {{"zydm", "001"}, {"x5", "2"}});
    // x7 and x9 add up to a6 = 5, while a7 takes x7 alone, 4. The 51 row repeats the pair in a8
    // and a9; the 52 row below leaves them 0.
    row("gjj261", {"60001", "64", "51", "999"}, {{"bh", "01"}, {"x7", "4"}, {"x9", "1"}});
    row("gjj261", {"60002", "65", "52", "999"}, {{"bh", "01"}, {"x7", "2"}});
    row("gjj261", {"90001", "11", "51", "999"}, {{"bh", "01"}, {"x7", "100"}});  // the old first digit
    ASSERT_EQ(run({"mbzx"}), 0) << err.str();
    const fs::path t = temp("mbzx.dbf");
    EXPECT_EQ(lines(t, 9), (std::vector<std::string>{"00: 5 2 0 3 0 7 6 5 4", "11: 5 2 0 0 0 0 0 0 0",
                                                     "53: 0 0 0 3 0 0 0 0 0", "54: 0 0 0 0 0 0 0 0 0",
                                                     "64: 0 0 0 0 0 5 4 5 4", "65: 0 0 0 0 0 2 2 0 0"}));
    EXPECT_EQ(column(t, "provname"), (std::vector<std::string>{"合计", "省11", "省53", "西藏", "省64", "省65"}));
    const auto sheet = xls::readFirstSheet(temp("mbzx.xls"));
    // Heading plus six lines. Cells count from 1, so 54, the fourth data line, is sheet row 5.
    ASSERT_EQ(sheet.rowCount(), 7);
    EXPECT_EQ(sheet.at(1, 3).text, "a1");
    EXPECT_EQ(sheet.at(5, 2).text, "西藏");
}

TEST_F(Analyses, Fx13AndFx13aSplitTheStudentsTheirOwnWay)
{
    row("gjj212", {"10001", "11", "11", "360"}, {{"zydm", "001"}, {"x6", "10"}});
    row("gjj212", {"10002", "11", "11", "911"}, {{"zydm", "001"}, {"x6", "20"}});
    row("gjj212", {"50001", "12", "41", "999"}, {{"zydm", "001"}, {"x6", "30"}});
    // Tells the scripts apart: fx13 drops these 40, fx13a counts them in a2 and a6 only.
    row("gjj212", {"80001", "12", "10", "360"}, {{"zydm", "001"}, {"x6", "40"}});
    row("gjj213", {"10001", "11", "11", "360"}, {{"zydm", "001"}, {"x5", "1"}});
    row("gjj213", {"50001", "12", "41", "999"}, {{"zydm", "001"}, {"x5", "2"}});
    ASSERT_EQ(run({"fx13"}), 0) << err.str();
    // a1 to a4 are a5 to a8 plus a9 to a12: for province 11, 30 + 1 = 31.
    EXPECT_EQ(lines(temp("fx13.dbf"), 12),
              (std::vector<std::string>{"00: 63 31 20 32 60 30 20 30 3 1 0 2", "11: 31 31 20 0 30 30 20 0 1 1 0 0",
                                        "12: 32 0 0 32 30 0 0 30 2 0 0 2"}));
    EXPECT_TRUE(fs::exists(temp("fx13.xls")));
    ASSERT_EQ(run({"fx13a"}), 0) << err.str();
    // fx13a overwrites fx13.dbf, so the fx13 figures must be checked before this run. Here a2
    // repeats a6, as 30 + 40 = 70 for province 12, and a4 holds the gjj213 students.
    EXPECT_EQ(lines(temp("fx13.dbf"), 12),
              (std::vector<std::string>{"00: 63 100 50 3 60 100 50 30 3 3 0 0", "11: 31 30 20 1 30 30 20 0 1 1 0 0",
                                        "12: 32 70 30 2 30 70 30 30 2 2 0 0"}));
    EXPECT_TRUE(fs::exists(temp("fx13a.xls")));
}

TEST_F(Analyses, Zs1SumsBySponsorGroup)
{
    qv::test::TempDir work;
    {
        engine::Table t = engine::Table::create(work / "tj2007n.dbf",
                                                {engine::C("provcode", 2), engine::C("xxjbz", 3), engine::C("xz", 10),
                                                 engine::C("xxmc", 20), engine::N("n1", 10)});
        // Distinct powers of two, so every sum reveals exactly which rows went into it.
        for (const auto& [p, s, n] : std::vector<std::tuple<const char*, const char*, int>>{
                 {"11", "911", 2}, {"11", "360", 1}, {"12", "811", 4}, {"11", "810", 8}, {"12", "999", 16}}) {
            engine::Record r = t.appendBlank();
            r.setText("provcode", p);
            r.setText("xxjbz", s);
            r.setText("xz", "x");
            r.setNum("n1", n);
        }
        t.save();
    }
    ASSERT_EQ(run({"zs1", work.path().string()}), 0) << err.str();
    const fs::path d = work / "zs1d.dbf";
    // 31 is everything, 1 the 360 row, and 22 = 2 + 4 + 16 splits into 2 for 911 and 20 for 811
    // with 999. The 8 of 810 shows only in the total.
    EXPECT_EQ(column(d, "n1"), (std::vector<std::string>{"31", "1", "22", "2", "20"}));
    EXPECT_EQ(column(d, "xxjbz"), (std::vector<std::string>{"111", "111", "911", "911", "912"}));
    EXPECT_EQ(column(d, "xz"), (std::vector<std::string>{"", "", "", "", ""}));
    // The input table must keep its own codes; the regrouped ones belong in zs1d.dbf alone.
    EXPECT_EQ(column(work / "tj2007n.dbf", "xxjbz"), (std::vector<std::string>{"911", "360", "811", "810", "999"}));
    EXPECT_TRUE(fs::exists(work / "zs1d.xls"));
}

}  // namespace
}  // namespace qv::scripts::test
