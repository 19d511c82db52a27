// gjz12 and gjz211 to gjz213 with their national variants: the institution
// list of the graduate rows of 231 and row 01 of 261, 31 and 42.
#include "summary/fixture.h"

#include <gtest/gtest.h>

namespace qv::summary::test {
namespace {

class Institutions : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto school = [&](const std::string& code, const std::string& type, const std::string& sponsor,
                                const std::string& prov = "11") {
            root.school(code, {{"bxlx", type}, {"xxjbz", sponsor}, {"provcode", prov}});
        };
        school("10003", "13", "811", "12");
        school("10004", "14", "999", "12");
        school("11001", "11", "360");
        school("11002", "12", "911");
        school("11005", "11", "870");
        school("11413", "11", "360");
        school("10006", "22", "999");
        school("10007", "21", "360");
        school("10010", "14", "870");
        school("50008", "49", "360");
        school("51001", "41", "360");
        school("61001", "51", "999");
        school("81001", "10", "301");
        school("81002", "10", "999", "12");
        school("90009", "11", "360");

        const auto students = [&](const std::string& code, const std::string& bh, long x16) {
            root.row("gjj231", code, bh, {{16, x16}});
        };
        students("10003", "06", 7);  // not a graduate row
        students("10004", "01", 4);
        students("11001", "01", 5);
        students("11001", "04", 100);
        students("11002", "02", 3);
        students("11005", "01", 1);
        students("11413", "01", 2);
        students("10007", "01", 5);
        students("10010", "01", 3);
        students("51001", "01", 9);
        root.row("gjj31", "10003", "01", {});
        root.row("gjj31", "50008", "01", {});
        root.row("gjj31", "11002", "01", {}, {{"bxlx", "41"}});  // gjj231 comes first and decides
        root.row("gjj42", "11001", "01", {});
        root.row("gjj42", "10006", "01", {});
        root.row("gjj42", "81001", "01", {});
        root.row("gjj42", "90009", "01", {});
        root.row("gjj261", "61001", "01", {});
        root.row("gjj261", "81002", "01", {});
        root.row("gjj261", "11001", "02", {});
    }

    Root root;
};

// ---- gjz12 ----

const Matrix kCounts = matrix(10, 8, {
    {1, 1, 6}, {1, 2, 3}, {1, 3, 2}, {1, 4, 1}, {1, 5, 1}, {1, 6, 1}, {1, 8, 2},
    {2, 1, 4}, {2, 2, 2}, {2, 3, 2}, {2, 5, 1}, {2, 6, 1}, {2, 8, 1},
    {3, 1, 2}, {3, 2, 1}, {3, 4, 1}, {3, 8, 1},
    {4, 1, 6}, {4, 2, 2}, {4, 3, 2}, {4, 5, 2}, {4, 6, 1}, {4, 7, 1}, {4, 8, 2},
    {5, 1, 4}, {5, 2, 2}, {5, 3, 2}, {5, 5, 1}, {5, 6, 1}, {5, 8, 1},
    {6, 1, 1}, {6, 8, 1},
    {7, 1, 2}, {7, 5, 1}, {7, 7, 1}, {7, 8, 1},
    {8, 1, 1}, {8, 8, 1},
    {9, 1, 1}, {9, 2, 1}, {9, 3, 1},
    {10, 1, 1}, {10, 8, 1},
});
// 11413 (type 11, Harnel, with graduate students) in rows 1, 2, 4 and 5.
const Matrix kSchool11413 = matrix(10, 8, {
    {1, 1, 1}, {1, 2, 1}, {1, 3, 1}, {2, 1, 1}, {2, 2, 1}, {2, 3, 1},
    {4, 1, 1}, {4, 2, 1}, {4, 3, 1}, {5, 1, 1}, {5, 2, 1}, {5, 3, 1},
});

std::vector<std::string> countLines()
{
    const std::string sponsor10010 = "GJJ231->学校(10010)的学校举办者码==>超界";
    const std::string sponsor11005 = "GJJ231->学校(11005)的学校举办者码==>超界";
    return {header("gjz12"), sponsor10010, sponsor10010, sponsor10010, sponsor11005, sponsor11005,
            "GJJ231->学校(90009)的学校代码==>超界"};
}

TEST_F(Institutions, CountsByKindTypeAndSponsor)
{
    EXPECT_EQ(root.run("gengjz12"), countLines());
    EXPECT_EQ(root.figures("gjz12"), kCounts);
    EXPECT_EQ(root.column("gjz12", "bhname")[5], "    其中：独立学院");
}

TEST_F(Institutions, TheNationalVariantLeavesThreeSchoolsOut)
{
    EXPECT_EQ(root.run("gengjz12qg"), countLines());
    EXPECT_EQ(root.figures("gjz12"), kCounts - kSchool11413);
}

// ---- gjz211 to gjz213 ----

class BySponsor : public Institutions {
protected:
    void SetUp() override
    {
        Institutions::SetUp();
        root.school("11006", {{"xxjbz", "870"}});
        root.row("gjj211", "11001", "112070101", {{1, 1}, {3, 2}, {5, 3}, {9, 4}});
        root.row("gjj211", "11002", "123010101", {{1, 10}});
        root.row("gjj211", "10003", "134010101", {{5, 20}});
        root.row("gjj211", "11413", "152450000", {{9, 30}});
        root.row("gjj211", "10004", "112010101", {{1, 5}});  // private: a line per row with figures
        root.row("gjj211", "10004", "001", {{1, 5}});
        root.row("gjj211", "10004", "110", {});
        root.row("gjj211", "81001", "113010101", {{3, 6}});
        root.row("gjj211", "81002", "112010101", {});
        root.row("gjj211", "11001", "111", {{1, 50}});
        root.row("gjj211", "11001", "110010101", {{1, 50}});
        root.row("gjj211", "11006", "112010101", {{1, 100}});  // a sponsor of no group
    }
};

// Cells at each of the listed output rows.
Matrix at(std::initializer_list<int> rows, const Placed& cells)
{
    return test::at(28, 17, rows, cells);
}

// The institutions: Harnel in rows 1, 5, 9; other central 1, 5, 13; local
// education 1, 17, 21.
Matrix harnel(long n) { return at({1, 5, 9}, {{1, n}}); }
const Matrix kOtherCentral = at({1, 5, 13}, {{1, 1}});
const Matrix kLocalEducation = at({1, 17, 21}, {{1, 1}});
// The students: Harnel plan 2 (rows 1, 2, 5, 6, 9, 10), other central plan 3
// (1, 3, 5, 7, 13, 15), local education plan 3 (1, 3, 17, 19, 21, 23),
// local other plan 4 (1, 4, 17, 20, 25, 28).
const Matrix k11001 = at({1, 2, 5, 6, 9, 10}, {{2, 1}, {3, 1}, {6, 2}, {7, 2}, {10, 3}, {11, 3}, {14, 4}, {15, 4}});
const Matrix k11413 = at({1, 2, 5, 6, 9, 10}, {{14, 30}, {16, 30}});
const Matrix k81001 = at({1, 3, 5, 7, 13, 15}, {{6, 6}, {7, 6}});
const Matrix k11002 = at({1, 3, 17, 19, 21, 23}, {{2, 10}, {4, 10}});
const Matrix k10003 = at({1, 4, 17, 20, 25, 28}, {{10, 20}, {13, 20}});

const std::string kPrivate10004 = "gjj211->学校(10004)->与我国现行教育体制不符，请核实";
const std::string kPrivate81002 = "gjj211->学校(81002)->与我国现行教育体制不符，请核实";

TEST_F(BySponsor, EachMemberAndVariantCountsItsInstitutionsAndStudents)
{
    const Matrix regular = k11001 + k11413 + k11002 + k10003;
    const struct {
        const char* program;
        const char* table;
        Matrix expected;
        std::vector<std::string> lines;
    } cases[] = {
        {"gengjz211", "gjz211", harnel(2) + kOtherCentral + kLocalEducation + regular + k81001,
         {kPrivate81002, kPrivate10004, kPrivate10004}},
        {"gengjz212", "gjz212", harnel(2) + kLocalEducation + regular, {kPrivate10004, kPrivate10004}},
        {"gengjz213", "gjz213", kOtherCentral + k81001, {kPrivate81002}},
        {"gengjz211qg", "gjz211", harnel(1) + kOtherCentral + kLocalEducation + regular + k81001,
         {kPrivate81002, kPrivate10004, kPrivate10004}},
        {"gengjz212qg", "gjz212", harnel(1) + kLocalEducation + regular, {kPrivate10004, kPrivate10004}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        std::vector<std::string> log{header("GJZ" + std::string(c.table).substr(3))};
        log.insert(log.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(root.run(c.program), log);
        EXPECT_EQ(root.figures(c.table), c.expected);
        EXPECT_EQ(root.column(c.table, "bhname")[8], "  Harnel");
    }
}

}  // namespace
}  // namespace qv::summary::test
