// gjz311 to gjz313 (the majors of gjj212 by their mapped code) and gjz315
// (the junior-college majors of gjj212 by their own code).
#include "summary/fixture.h"

#include <gtest/gtest.h>

namespace qv::summary::test {
namespace {

class Regular : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* code : {"11001", "51001", "81001"})
            root.school(code);
        root.school("51002", {{"xxjbz", "870"}});
        root.school("51003", {{"xxjbz", ""}});
        root.school("51004", {{"xxjbz", "911"}});
        root.school("51005", {{"xxjbz", "999"}});

        const auto major = [&](const std::string& school, const std::string& zydm, const Cells& cells,
                               const std::string& zydmdz = "") {
            root.row("gjj212", school, zydm, cells, zydmdz.empty() ? Fields{} : Fields{{"zydmdz", zydmdz}});
        };
        major("11001", "2120101010", {{1, 1}, {2, 1000}, {3, 2}, {6, 3}, {12, 4}});
        major("11001", "2225901010", {{1, 10}, {3, 20}, {6, 30}, {12, 40}}, "2220502011");  // marked, class 0502
        major("11001", "2130504010", {{1, 100}, {3, 200}, {6, 300}, {12, 400}});           // class 0504
        major("11001", "2141201011", {{1, 1000}});                                         // discipline 12, marked
        major("11001", "2235901010", {{1, 5000}}, "223");                                  // not mapped
        major("11001", "211", {{1, 7}, {3, 8}, {6, 9}, {12, 6}});
        major("11001", "221", {{1, 70}});
        major("11001", "001", {{1, 9999}});
        major("51001", "2240101010", {{1, 5}, {3, 6}, {6, 7}, {12, 8}});
        major("51002", "2220101010", {{1, 3}});
        major("51002", "221", {{1, 1}});
        major("81001", "2120101010", {{1, 50}});
        major("51001", "2301201010", {{1, 999}});  // a category of no side, discipline 12
        major("11001", "2225901020", {{1, 2}});    // mapped onto itself: discipline 59
        major("51003", "2130101010", {{6, 11}});
        major("51002", "2221201010", {{1, 4}});
        major("51001", "2236101010", {{1, 11}, {3, 12}, {6, 13}, {12, 14}}, "2230101010");
        major("81001", "2225901010", {{1, 77}}, "2220101010");
        major("51004", "2120101010", {{12, 5}});
        major("51005", "2220101010", {{3, 1}});
        major("11001", "2125901010", {{1, 33}}, "212");
    }

    Root root;
};

// The four measures into the both-sides cells and those of one side.
Placed undergraduate(long g, long e = 0, long s = 0, long p = 0) { return triples(1, 1, {g, e, s, p}); }
Placed junior(long g, long e = 0, long s = 0, long p = 0) { return triples(1, 2, {g, e, s, p}); }

// Output rows of gjz311 to gjz313: 1 total, 2 women, 3 to 8 the forms, 9 to
// 13 disciplines 01 to 05, 14 class 0502, 15 class 0504, 16 to 21 the
// disciplines 06 to 11; then gjz313's sponsor rows 22 to 28; the marked majors last.
Matrix regularSchools(int rows)
{
    const int marked = rows;
    return at(rows, 12, {1, 3, 9}, undergraduate(1, 2, 3, 4)) + at(rows, 12, {1, 6, 13, 14, marked}, junior(10, 20, 30, 40)) +
           at(rows, 12, {1, 4, 13, 15}, undergraduate(100, 200, 300, 400)) + at(rows, 12, {1, 5, marked}, undergraduate(1000)) +
           at(rows, 12, {2}, undergraduate(7, 8, 9, 6)) + at(rows, 12, {2}, junior(70)) + at(rows, 12, {1, 6}, junior(2));
}

// The adult schools' majors outside the sponsor rows.
Matrix adultSchools(int rows)
{
    return at(rows, 12, {1, 8, 9}, junior(5, 6, 7, 8)) + at(rows, 12, {1, 6, 9}, junior(3)) + at(rows, 12, {2}, junior(1)) +
           at(rows, 12, {1, 4, 9}, undergraduate(0, 0, 11)) + at(rows, 12, {1, 6}, junior(4)) +
           at(rows, 12, {1, 7, 9}, junior(11, 12, 13, 14)) + at(rows, 12, {1, 3, 9}, undergraduate(0, 0, 0, 5)) +
           at(rows, 12, {1, 6, 9}, junior(0, 1));
}

const Matrix kInstitutes = at(22, 12, {1, 3, 9}, undergraduate(50)) + at(22, 12, {1, 6, 9}, junior(77));

// gjz313's sponsor rows: 22 central, 23 Harnel, 24 other central, 25 local,
// 26 local education, 28 private.
const Matrix kSponsors = at(29, 12, {22, 23}, junior(5, 6, 7, 8)) + at(29, 12, {22, 24}, undergraduate(0, 0, 11)) +
                         at(29, 12, {22, 23}, junior(11, 12, 13, 14)) + at(29, 12, {25, 26}, undergraduate(0, 0, 0, 5)) +
                         at(29, 12, {28}, junior(0, 1));

const std::string k11001At12 = "gjj212->学校(11001)->专业代码(2141201011)==> 超界，请核实";
const std::string k11001At59 = "gjj212->学校(11001)->专业代码(2225901020)的对照专业代码(2225901020)==> 超界，请核实";
const std::string k51001 = "gjj212->学校(51001)->专业代码(2301201010)的对照专业代码(2301201010)==> 超界，请核实";
const std::string k51002 = "gjj212->学校(51002)->专业代码(2221201010)的对照专业代码(2221201010)==> 超界，请核实";
const std::string kSponsor51002 = "gjj212->学校(51002)的学校举办者码==>超界";

TEST_F(Regular, EachMemberCountsItsKindByFormDisciplineAndMark)
{
    const struct {
        const char* table;
        Matrix expected;
        std::vector<std::string> lines;
    } cases[] = {
        {"gjz311", regularSchools(22) + adultSchools(22) + kInstitutes, {k11001At12, k51001, k11001At59, k51002}},
        {"gjz312", regularSchools(22), {k11001At12, k11001At59}},
        {"gjz313", adultSchools(29) + kSponsors, {kSponsor51002, kSponsor51002, k51001, k51002, kSponsor51002}},
    };
    for (const auto& c : cases) {
        expectBuild(root, "gen" + std::string(c.table), c.table, c.lines, c.expected);
        EXPECT_EQ(root.column(c.table, "bhname")[13], "  其中:外国语言文学");
    }
}

TEST_F(Regular, BothSidesAddUpInEveryRow)
{
    for (const char* table : {"gjz311", "gjz313"}) {
        root.run("gen" + std::string(table));
        for (const std::vector<long>& r : root.figures(table))
            for (int k = 0; k < 12; k += 3)
                EXPECT_EQ(r[static_cast<std::size_t>(k)], r[static_cast<std::size_t>(k) + 1] + r[static_cast<std::size_t>(k) + 2]) << table;
    }
    // gjz313: central and local are their groups, and every sponsor in a
    // group leaves row 1 short by the school of no group.
    const Matrix m = root.figures("gjz313");
    for (std::size_t k = 0; k < 12; ++k) {
        EXPECT_EQ(m[21][k], m[22][k] + m[23][k]);
        EXPECT_EQ(m[24][k], m[25][k] + m[26][k]);
    }
    EXPECT_EQ(m[0][0] - (m[21][0] + m[24][0] + m[27][0]), 3 + 4);
}

// ---- gjz315 ----

// Both kinds in cells 1 to 4, the regular institutions in 5 to 8, the adult
// ones in 9 to 12.
Placed ofKind(int block, long g, long e = 0, long s = 0, long p = 0)
{
    const int o = 4 * block;
    return {{1, g}, {1 + o, g}, {2, e}, {2 + o, e}, {3, s}, {3 + o, s}, {4, p}, {4 + o, p}};
}

TEST_F(Regular, JuniorCollegeMajorsByTheirOwnDisciplineDigits)
{
    // Rows: 1 total, 2 women, 3 to 21 the disciplines 51 to 69.
    const Matrix expected = at(21, 12, {1, 11}, ofKind(1, 10, 20, 30, 40)) + at(21, 12, {1, 11}, ofKind(1, 5000)) +
                            at(21, 12, {2}, ofKind(1, 70)) + at(21, 12, {2}, ofKind(2, 1)) +
                            at(21, 12, {1, 11}, ofKind(1, 2)) + at(21, 12, {1, 13}, ofKind(2, 11, 12, 13, 14));
    expectBuild(root, "gengjz315", "gjz315", {}, expected);
}

TEST_F(Regular, NoJuniorCollegeRowsGiveRowsOfZeros)
{
    root.remove("gjj212");
    root.row("gjj212", "11001", "2120101010", {{1, 5}});
    root.run("gengjz315");
    EXPECT_EQ(root.figures("gjz315"), matrix(21, 12, {}));
    root.run("gengjz313");
    EXPECT_EQ(root.figures("gjz313"), matrix(29, 12, {}));
}

}  // namespace
}  // namespace qv::summary::test
