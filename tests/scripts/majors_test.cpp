// Majors by discipline and engineering students by broad class.
#include "fixture.h"

#include "engine/paths.h"
#include "xls/reader.h"

namespace qv::scripts::test {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// (xxjbzname, x1) of every row.
Pairs counts(const fs::path& file)
{
    Pairs out;
    // at() throws when a table lacks either field, so a script that writes other columns fails the
    // test here instead of yielding blank pairs.
    for (const Cells& c : ScriptTest::rows(file))
        out.emplace_back(c.at("xxjbzname"), c.at("x1"));
    return out;
}

// Both tests read the same three small tables from a work folder handed to the script. The rows
// are picked so that distinct majors, school and major pairs, and mapped codes each give a
// different count.
class Majors : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        const fs::path w = work.path();
        auto r211 = [&](const char* code, const char* zydm, const char* x5) {
            rowAt(w / "gjj211.dbf", {code}, {{"zydm", zydm}, {"x5", x5}}, "gjj211");
        };
        r211("10001", "001", "10");        // a summary row
        // The first three digits are the category, and the six behind them are the major as the
        // results carry it: 111010101 becomes major 010101 of discipline 01.
        r211("10001", "111010101", "3");
        r211("10001", "121010101", "2");   // the same major under another category
        r211("10002", "111010101", "1");
        r211("10002", "111020201", "0");   // not in use
        r211("50001", "111030101", "5");   // another kind
        r211("10003", "111080601", "4");
        auto r212 = [&](const char* code, const char* zydm, const char* zydmdz, const char* x6) {
            rowAt(w / "gjj212.dbf", {code}, {{"zydm", zydm}, {"zydmdz", zydmdz}, {"x6", x6}}, "gjj212");
        };
        r212("10001", "2110806010", "2110806050", "5");
        r212("10001", "2110806011", "211", "2");         // differs in the seventh place; maps to nothing
        r212("10002", "2110101010", "2110806050", "1");  // maps onto the first one's mapped major
        rowAt(w / "gjj213.dbf", {"10001"}, {{"zydm", "2130101010"}}, "gjj213");  // x5 0
    }
    qv::test::TempDir work;
};

TEST_F(Majors, DistinctMajorsAndSchoolMajorPairsPerDiscipline)
{
    ASSERT_EQ(run({"p020", work.path().string()}), 0) << err.str();
    // Distinct majors. 010101 is listed three times, at two schools and under two categories, and
    // counts once; 080601 is the other, so the leading sum row says 2.
    EXPECT_EQ(counts(work / "b4.dbf"), (Pairs{{"", "2"}, {"01", "1"}, {"08", "1"}}));
    // Pairs of school and major: 10001 and 10002 both have 010101, and 10003 has 080601, hence 2 +
    // 1 = 3. The category does not split a pair, or 10001 would count twice.
    EXPECT_EQ(counts(work / "c4.dbf"), (Pairs{{"", "3"}, {"01", "2"}, {"08", "1"}}));
    EXPECT_EQ(column(work / "b4.dbf", "zydm"), (std::vector<std::string>{"", "010101", "080601"}));
    // A summed row keeps the code of the first school that went into it, which is why 10001 stands
    // in the sum row and again in the row for 01.
    EXPECT_EQ(column(work / "c4.dbf", "xxdm"), (std::vector<std::string>{"10001", "10001", "10003"}));
    EXPECT_EQ(column(work / "b4.dbf", "nz"), (std::vector<std::string>{"", "", ""}));
    // gjj212 by its own code: 080601 at one school, 010101 at another
    EXPECT_EQ(counts(work / "d4.dbf"), (Pairs{{"", "2"}, {"01", "1"}, {"08", "1"}}));
    // 10001 has two rows that agree in the six digits 080601, so they make one pair; with 10002
    // and 010101 the sum is 2.
    EXPECT_EQ(counts(work / "e4.dbf"), (Pairs{{"", "2"}, {"01", "1"}, {"08", "1"}}));
    // The one gjj213 row has no x5, so nothing of it is in use; the result tables must still be
    // written, since rows() reads them.
    EXPECT_TRUE(rows(work / "f4.dbf").empty());
    EXPECT_TRUE(rows(work / "g4.dbf").empty());
}

TEST_F(Majors, TheMappedCodeCountsInTheVariants)
{
    ASSERT_EQ(run({"p020_05", work.path().string()}), 0) << err.str();
    // Both usable rows map to 2110806050, so one major is left, and discipline 01 disappears
    // although 10002's own code lies in it.
    EXPECT_EQ(counts(work / "d4.dbf"), (Pairs{{"", "1"}, {"08", "1"}}));
    // The same mapped major at 10001 and at 10002 makes two pairs.
    EXPECT_EQ(counts(work / "e4.dbf"), (Pairs{{"", "2"}, {"08", "2"}}));
    EXPECT_EQ(column(work / "d4.dbf", "zydmdz"), (std::vector<std::string>{"", "080605"}));
    // p020_06 reads data, which holds nothing
    ASSERT_EQ(run({"p020_06", work.path().string()}), 0) << err.str();
    // The work folder still holds the filled gjj211, so an empty b4 shows that the rows were not
    // taken from there.
    EXPECT_TRUE(rows(work / "b4.dbf").empty());
}

// The rows set a school's own code against its mapped code, and regular institutions against
// another kind, so that each script's choice shows in its sums. The large figures (100, 999) make
// a wrongly included row easy to recognise.
class Engineering : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        auto r = [](const char* code, const char* zydm, const char* zydmdz, const char* x1, const char* x3,
                    const char* x6) {
            row("gjj212", {code}, {{"zydm", zydm}, {"zydmdz", zydmdz}, {"x1", x1}, {"x3", x3}, {"x6", x6}});
        };
        r("10001", "2110802010", "2110802010", "10", "20", "30");
        r("10001", "2240802020", "2240802020", "1", "2", "3");  // x3 of category 224 is left out by p031_07
        r("50001", "2110803010", "2110803010", "4", "5", "6");  // another kind
        r("10002", "2110101010", "2110802050", "7", "8", "9");  // engineering by its mapped code only
        r("10002", "2110805010", "2110101010", "100", "0", "0");  // engineering by its own code only
        r("10001", "211", "211", "999", "999", "999");  // a summary row
    }
};

TEST_F(Engineering, BroadClassesOfEveryKindInTemp)
{
    ASSERT_EQ(run({"p031_07"}), 0) << err.str();
    const fs::path h4 = engine::tempDir() / "h4.dbf";
    EXPECT_EQ(column(h4, "zydmdz"), (std::vector<std::string>{"08", "0802", "0803"}));
    // 0802 is 10 + 1 + 7 by the mapped code, 0803 is the 4 of school 50001, and 08 is their sum,
    // 22.
    EXPECT_EQ(column(h4, "x1"), (std::vector<std::string>{"22", "18", "4"}));
    // Without the 2 of the category 224 row: 20 + 8 = 28 for 0802, and 28 + 5 = 33 for 08.
    EXPECT_EQ(column(h4, "x3"), (std::vector<std::string>{"33", "28", "5"}));
    // x6 does take category 224 in: 30 + 3 + 9 = 42.
    EXPECT_EQ(column(h4, "x6"), (std::vector<std::string>{"48", "42", "6"}));
    const auto h3 = rows(engine::tempDir() / "h3.dbf");
    EXPECT_EQ(h3[1].at("xxdm"), "10001");
    EXPECT_EQ(h3[0].at("xxjbzname"), "");
    const auto sheet = xls::readFirstSheet(engine::tempDir() / "普通高等教育工科分大类学生数.xls");
    // A heading row and the three rows of h4. Cells are counted from 1, so row 2 is the sum row.
    ASSERT_EQ(sheet.rowCount(), 4);
    EXPECT_EQ(sheet.at(2, 1).text, "08");
    EXPECT_DOUBLE_EQ(sheet.at(2, 3).number, 33);
}

TEST_F(Engineering, EarlierScriptsTakeRegularInstitutionsAndTheirOwnFolder)
{
    qv::test::TempDir work;
    fs::copy_file(engine::dataDir() / "gjj212.dbf", work / "gjj212.dbf");
    ASSERT_EQ(run({"p029", work.path().string()}), 0) << err.str();
    const fs::path h3 = work / "h3.dbf";
    EXPECT_EQ(column(h3, "zydm"), (std::vector<std::string>{"", "0802", "0805"}));
    // By own code and without 50001: 0802 is 10 + 1, 0805 is the 100 of 10002, together 111.
    EXPECT_EQ(column(h3, "x1"), (std::vector<std::string>{"111", "11", "100"}));
    // Unlike p031_07, this script adds the x3 of category 224: 20 + 2.
    EXPECT_EQ(column(h3, "x3"), (std::vector<std::string>{"22", "22", "0"}));
    EXPECT_FALSE(fs::exists(work / "h3.xls"));
    ASSERT_EQ(run({"p029_06", work.path().string()}), 0) << err.str();
    // Now the mapped code decides: 10002's 0805 row maps outside engineering and drops out, while
    // its 0101 row comes in as 0802, giving 10 + 1 + 7 = 18.
    EXPECT_EQ(column(h3, "zydmdz"), (std::vector<std::string>{"", "0802"}));
    EXPECT_EQ(column(h3, "x1"), (std::vector<std::string>{"18", "18"}));
    EXPECT_TRUE(fs::exists(work / "h3.xls"));
}

}  // namespace
}  // namespace qv::scripts::test
