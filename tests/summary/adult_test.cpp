// gjz321 to gjz323 (gjj213) and gjz331 (gjj214) by form and discipline: a
// junior-college major counts under the discipline of its mapped code in
// gxzydm.
#include "summary/fixture.h"

#include <gtest/gtest.h>

namespace qv::summary::test {
namespace {

// Junior-college majors mapped onto undergraduate ones (disciplines 08 and
// 05, class 0502), one without a mapped code, one mapped onto itself.
void collegeMajors(Root& root)
{
    root.majors({{"0101010", "0101010"},
                 {"5901010", "0806050"},
                 {"6601010", "0502010"},
                 {"5101010", ""},
                 {"5902010", "5902010"}});
}

// The four measures into the both-sides cells and those of one side.
Placed undergraduate(long g, long e = 0, long s = 0, long p = 0) { return triples(1, 1, {g, e, s, p}); }
Placed junior(long g, long e = 0, long s = 0, long p = 0) { return triples(1, 2, {g, e, s, p}); }

class Adult : public ::testing::Test {
protected:
    void SetUp() override
    {
        collegeMajors(root);
        for (const char* code : {"11001", "51001", "81001", "61001"})
            root.school(code);
        root.school("12001", {{"bxlx", "22"}, {"xxjbz", "999"}});
        root.school("12002", {{"bxlx", "22"}, {"xxjbz", "911"}});

        const auto row = [&](const std::string& school, const std::string& zydm, const Cells& cells) {
            root.row("gjj213", school, zydm, cells);
        };
        row("11001", "3220101010", {{1, 1}, {3, 2}, {5, 3}, {6, 1000}, {12, 4}});
        row("11001", "3325901010", {{1, 10}, {3, 20}, {5, 30}, {12, 40}});  // mapped: discipline 08
        row("11001", "3336601010", {{1, 100}});                             // mapped: class 0502
        row("11001", "3635101010", {{1, 1000}});                            // no mapped code
        row("11001", "3925902010", {{1, 2}});                               // mapped onto itself
        row("11001", "3835903011", {{1, 5000}});                            // not in the catalogue, marked
        row("11001", "3521201010", {{1, 7}});                               // discipline 12
        row("11001", "3820504011", {{5, 9}});                               // class 0504, marked
        row("11001", "321", {{1, 6}});
        row("11001", "391", {{1, 60}});
        row("11001", "320", {{1, 999}});
        row("11001", "001", {{1, 999}});
        row("11001", "3240101010", {{1, 555}});  // a category of no part
        row("11001", "3241301010", {{1, 555}});
        row("12001", "3220101010", {{3, 3}});
        row("12002", "3320101010", {{12, 8}});
        row("51001", "3525901010", {{1, 50}});
        row("81001", "3930101010", {{1, 70}});
        row("61001", "3331101010", {{3, 11}});
        row("51001", "3325903010", {{12, 1}});
    }

    Root root;
};

// Rows: 1 total, 2 women, 3 to 14 the forms and their kinds, 15 to 19
// disciplines 01 to 05, 20 class 0502, 21 class 0504, 22 to 27 disciplines
// 06 to 11, 28 the marked majors, 29 (gjz322) the private independent colleges.
Matrix regularSchools(int rows)
{
    return at(rows, 12, {1, 3, 4, 15}, undergraduate(1, 2, 3, 4)) + at(rows, 12, {1, 3, 4, 24}, junior(10, 20, 30, 40)) +
           at(rows, 12, {1, 3, 6, 19, 20}, junior(100)) + at(rows, 12, {1, 7, 10}, junior(1000)) +
           at(rows, 12, {1, 11, 12}, junior(2)) + at(rows, 12, {1, 11, 13, 28}, undergraduate(5000)) +
           at(rows, 12, {1, 7, 8}, undergraduate(7)) + at(rows, 12, {1, 11, 12, 19, 21, 28}, undergraduate(0, 0, 9)) +
           at(rows, 12, {2}, undergraduate(6)) + at(rows, 12, {2}, junior(60)) +
           at(rows, 12, {1, 3, 4, 15}, undergraduate(0, 3)) + at(rows, 12, {1, 3, 4, 15}, junior(0, 0, 0, 8));
}
const Matrix kAdultSchools = at(28, 12, {1, 7, 8, 24}, undergraduate(50)) + at(28, 12, {1, 3, 4}, junior(0, 0, 0, 1));
const Matrix kOthers = at(28, 12, {1, 11, 14, 15}, junior(70)) + at(28, 12, {1, 3, 6, 27}, junior(0, 11));

std::string line(const std::string& table, const std::string& school, const std::string& zydm)
{
    return table + "->学校(" + school + ")->专业代码(" + zydm + ")==> 超界，请核实";
}

TEST_F(Adult, EachMemberCountsItsKindByFormDisciplineAndMark)
{
    const std::vector<std::string> regular = {line("gjj213", "11001", "3635101010"), line("gjj213", "11001", "3925902010"),
                                              line("gjj213", "11001", "3835903011"), line("gjj213", "11001", "3521201010"),
                                              line("gjj213", "11001", "3241301010")};
    const std::string adult = line("gjj213", "51001", "3325903010");
    std::vector<std::string> all = regular;
    all.push_back(adult);
    const struct {
        const char* table;
        Matrix expected;
        std::vector<std::string> lines;
    } cases[] = {
        {"gjz321", regularSchools(28) + kAdultSchools + kOthers, all},
        {"gjz322", regularSchools(29) + at(29, 12, {29}, undergraduate(0, 3)), regular},
        {"gjz323", kAdultSchools, {adult}},
    };
    for (const auto& c : cases)
        expectBuild(root, "gen" + std::string(c.table), c.table, c.lines, c.expected);
}

TEST_F(Adult, WithoutTheCatalogueTheTableStays)
{
    root.run("gengjz321");
    const Matrix before = root.figures("gjz321");
    root.remove("gxzydm");
    root.row("gjj213", "11001", "3220101010", {{1, 1000}});
    EXPECT_EQ(root.run("gengjz321"),
              (std::vector<std::string>{header("gjz321"), missing(root, "local", "gxzydm", "gjz321")}));
    EXPECT_EQ(root.figures("gjz321"), before);
}

// ---- gjz331 ----

// Three measures.
Placed undergraduate3(long g, long e = 0, long s = 0) { return triples(1, 1, {g, e, s}); }
Placed junior3(long g, long e = 0, long s = 0) { return triples(1, 2, {g, e, s}); }

TEST(Network, EveryKindByDisciplineClassAndMark)
{
    Root root;
    collegeMajors(root);
    for (const char* code : {"11001", "51001", "81001", "61001"})
        root.school(code);
    const auto row = [&](const std::string& school, const std::string& zydm, const Cells& cells) {
        root.row("gjj214", school, zydm, cells);
    };
    row("11001", "4520101010", {{1, 1}, {3, 2}, {5, 1000}, {6, 3}});
    row("11001", "4625901010", {{1, 10}, {3, 20}, {6, 30}});  // mapped: discipline 08
    row("11001", "4626601010", {{1, 100}});                   // mapped: class 0502
    row("81001", "4521201011", {{1, 1000}});                  // discipline 12, marked
    row("61001", "4625101010", {{1, 5000}});                  // no mapped code
    row("11001", "4300101010", {{1, 7}});                     // a category of no side
    row("11001", "4311201010", {{1, 7}});
    row("11001", "451", {{1, 2}});
    row("11001", "461", {{1, 20}});
    row("51001", "4530504010", {{6, 9}});
    row("11001", "450", {{1, 999}});

    // Rows: 1 total, 2 women, 3 to 7 disciplines 01 to 05, 8 class 0502, 9
    // to 14 disciplines 06 to 11, 15 the marked majors.
    const Matrix expected = at(15, 9, {1, 3}, undergraduate3(1, 2, 3)) + at(15, 9, {1, 11}, junior3(10, 20, 30)) +
                            at(15, 9, {1, 7, 8}, junior3(100)) + at(15, 9, {15}, undergraduate3(1000)) +
                            at(15, 9, {2}, undergraduate3(2)) + at(15, 9, {2}, junior3(20)) +
                            at(15, 9, {1, 7}, undergraduate3(0, 0, 9));
    expectBuild(root, "gengjz331", "gjz331",
                {line("gjj214", "81001", "4521201011"), line("gjj214", "61001", "4625101010"),
                 line("gjj214", "11001", "4311201010")},
                expected);
    EXPECT_EQ(root.column("gjz331", "bhname")[7], "  其中:外国语言文学");
}

}  // namespace
}  // namespace qv::summary::test
