// gjz221 to gjz223: the graduate students of gjj211 by discipline.
#include "summary/fixture.h"

#include <gtest/gtest.h>

namespace qv::summary::test {
namespace {

class ByDiscipline : public ::testing::Test {
protected:
    void SetUp() override
    {
        root.school("11001");
        root.school("11002", {{"provcode", "12"}, {"provname", "天津市"}});
        root.school("81001", {{"provcode", "12"}, {"provname", "天津市"}});
        root.school("51001");
        root.row("gjj211", "11001", "112070101", {{1, 1}, {3, 2}, {5, 3}, {9, 4}});  // doctoral, discipline 7
        root.row("gjj211", "11001", "152450000", {{1, 10}});                          // professional master's
        root.row("gjj211", "81001", "152590000", {{5, 20}});
        root.row("gjj211", "81001", "142050000", {{1, 5}});  // professional, discipline 05: out of range
        root.row("gjj211", "11002", "112410000", {{1, 6}});  // academic, discipline 41: out of range
        root.row("gjj211", "11002", "132120101", {{9, 7}});  // graduate class, discipline 12
        root.row("gjj211", "11002", "132130101", {{1, 8}});  // discipline 13: out of range
        root.row("gjj211", "11001", "141", {{1, 9}});        // the doctoral women
        root.row("gjj211", "11001", "001", {{1, 100}});
        root.row("gjj211", "11001", "002", {{1, 100}});
        root.row("gjj211", "11001", "110", {{1, 100}});
        root.row("gjj211", "11001", "112", {{1, 100}});
        root.row("gjj211", "11001", "121010101", {{1, 50}});  // a women's code with a major
        root.row("gjj211", "51001", "122010101", {{1, 3}});   // an adult institution's master's, discipline 1
    }

    Root root;
};

const Matrix kRegular = matrix(15, 16, {
    {1, 1, 11}, {1, 2, 1}, {1, 3, 10}, {1, 5, 2}, {1, 6, 2}, {1, 9, 3}, {1, 10, 3}, {1, 13, 11}, {1, 14, 4}, {1, 16, 7},
    {2, 1, 9}, {2, 2, 9},
    {9, 1, 1}, {9, 2, 1}, {9, 5, 2}, {9, 6, 2}, {9, 9, 3}, {9, 10, 3}, {9, 13, 4}, {9, 14, 4},
    {14, 13, 7}, {14, 16, 7},
    {15, 1, 10}, {15, 3, 10},
});
const Matrix kInstitutes = matrix(15, 16, {{1, 9, 20}, {1, 11, 20}, {15, 9, 20}, {15, 11, 20}});
const Matrix kAdult = matrix(15, 16, {{1, 1, 3}, {1, 3, 3}, {3, 1, 3}, {3, 3, 3}});

const std::string kOut81 = "gjj211->学校(81001)->专业(142050000)==> 超界";
const std::string kOut41 = "gjj211->学校(11002)->专业(112410000)==> 超界";
const std::string kOut13 = "gjj211->学校(11002)->专业(132130101)==> 超界";

TEST_F(ByDiscipline, EachMemberCountsItsKindAndLogsDisciplinesOutOfRange)
{
    const struct {
        const char* table;
        Matrix expected;
        std::vector<std::string> lines;
    } cases[] = {
        {"gjz221", kRegular + kInstitutes + kAdult, {kOut81, kOut41, kOut13}},
        {"gjz222", kRegular, {kOut41, kOut13}},
        {"gjz223", kInstitutes, {kOut81}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        std::vector<std::string> log{header(c.table)};
        log.insert(log.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(root.run("gen" + std::string(c.table)), log);
        EXPECT_EQ(root.figures(c.table), c.expected);
        EXPECT_EQ(root.column(c.table, "bhname")[1], "    其中:女");
    }
}

TEST_F(ByDiscipline, AnEmptySourceGivesRowsOfZeros)
{
    root.remove("gjj211");
    root.row("gjj211", "11001", "001", {{1, 5}});
    EXPECT_EQ(root.run("gengjz221"), std::vector<std::string>{header("gjz221")});
    EXPECT_EQ(root.figures("gjz221"), matrix(15, 16, {}));
}

// ---- gjz224 ----

// The four measures into the both-groups cells and those of one group.
Placed doctoral(long g, long e = 0, long s = 0, long p = 0) { return triples(1, 1, {g, e, s, p}); }
Placed master(long g, long e = 0, long s = 0, long p = 0) { return triples(1, 2, {g, e, s, p}); }

TEST(ByCategory, ProfessionalDegreesOfEveryKindByCategory)
{
    Root root;
    for (const char* code : {"11001", "51001", "81001"})
        root.school(code);
    const auto row = [&](const std::string& school, const std::string& zydm, const Cells& cells) {
        root.row("gjj211", school, zydm, cells);
    };
    row("11001", "142410100", {{1, 1}, {2, 1000}, {3, 2}, {5, 3}, {9, 4}});
    row("81001", "152590000", {{1, 10}, {3, 20}, {5, 30}, {9, 40}});
    row("11001", "153450000", {{1, 100}});
    row("11001", "144050000", {{1, 1000}});  // category 05: out of range
    row("11001", "1544A0000", {{1, 1000}});  // read as 4
    row("11001", "141", {{1, 7}});
    row("11001", "151", {{1, 70}});
    row("11001", "141010101", {{1, 999}});  // a women's code with a major
    for (const char* other : {"112010101", "140", "150", "001"})
        row("11001", other, {{1, 999}});
    row("51001", "143410000", {{1, 5}});

    // Rows: 1 the categories, 2 the women's rows, 3 to 21 the categories 41 to 59.
    const Matrix expected = at(21, 12, {1, 3}, doctoral(1, 2, 3, 4)) + at(21, 12, {1, 21}, master(10, 20, 30, 40)) +
                            at(21, 12, {1, 7}, master(100)) + at(21, 12, {2}, doctoral(7)) + at(21, 12, {2}, master(70)) +
                            at(21, 12, {1, 3}, doctoral(5));
    expectBuild(root, "gengjz224", "gjz224",
                {"gjj211->学校(11001)->专业(144050000)==> 超界", "gjj211->学校(11001)->专业(1544A0000)==> 超界"}, expected);
    EXPECT_EQ(root.column("gjz224", "bh")[20], "21");
}

}  // namespace
}  // namespace qv::summary::test
