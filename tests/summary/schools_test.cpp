// gjz314 and gjz324 with their national variants: the institutions of a
// list by type, nature category and sponsor, then the students of gjj212
// (gjz314) or gjj213 (gjz324).
#include "summary/fixture.h"

#include <gtest/gtest.h>

namespace qv::summary::test {
namespace {

class Schools : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto school = [&](const std::string& code, const std::string& type, const std::string& nature,
                                const std::string& sponsor) {
            root.school(code, {{"bxlx", type}, {"xzlb", nature}, {"xxjbz", sponsor}});
        };
        school("11001", "11", "01", "360");
        school("11413", "11", "01", "360");
        // 11002 and 11010: central schools of types 14 and 22 outside the
        // nature categories, counted in neither of the rows of those types.
        school("11002", "14", "13", "301");
        school("11003", "22", "05", "999");
        school("11004", "21", "02", "");
        school("11005", "13", "12", "870");
        school("11006", "14", "03", "360");
        school("11007", "12", "04", "911");
        school("11008", "11", "01", "360");
        school("11009", "21", "02", "931");
        school("11010", "22", "13", "301");
        school("51001", "41", "", "360");
        school("51002", "41", "", "800");
        school("51003", "49", "", "931");
        school("51004", "47", "", "360");
        school("51005", "46", "", "911");
        school("81001", "10", "", "360");

        const auto students = [&](const std::string& code, const std::string& bh, long x16) {
            root.row("gjj231", code, bh, {{16, x16}});
        };
        students("11001", "03", 0);
        students("11413", "01", 0);
        students("11002", "06", 0);
        students("11003", "01", 0);
        students("11004", "01", 0);
        students("11005", "01", 0);
        students("11006", "01", 0);
        students("51001", "04", 5);
        students("51002", "04", 0);
        students("51003", "05", 3);
        students("51005", "06", 9);
        students("11001", "06", 4);
        students("11413", "07", 2);
        students("11004", "06", 0);
        students("11003", "07", 1);
        students("11009", "06", 3);
        students("11010", "02", 0);
        root.row("gjj31", "11007", "01", {});
        root.row("gjj31", "51001", "01", {});
        root.row("gjj42", "11008", "02", {});
        root.row("gjj42", "51004", "01", {});
    }

    Root root;
};

// Count A and count B.
Placed institutions(long a, long b) { return {{1, a}, {2, b}}; }
// The four measures into the both-sides cells and those of one side.
Placed undergraduate(long g, long e = 0, long s = 0, long p = 0) { return triples(3, 1, {g, e, s, p}); }
Placed junior(long g, long e = 0, long s = 0, long p = 0) { return triples(3, 2, {g, e, s, p}); }

// ---- gjz314 ----

class RegularBySchool : public Schools {
protected:
    void SetUp() override
    {
        Schools::SetUp();
        const auto major = [&](const std::string& school, const std::string& zydm, const Cells& cells,
                               const Fields& fields = {}) { root.row("gjj212", school, zydm, cells, fields); };
        major("11001", "2120101010", {{1, 1}, {2, 1000}, {3, 2}, {6, 3}, {12, 4}});
        major("11413", "2220101010", {{1, 10}});
        major("11002", "2130101010", {{1, 100}});
        major("11003", "2140101010", {{3, 5}});
        major("11004", "2230101010", {{6, 7}});
        major("11005", "2120101010", {{1, 1000}});
        major("11005", "001", {{1, 1000}});
        major("11006", "2220101010", {{12, 9}});
        major("51002", "2120101010", {{1, 50}});
        major("51003", "2220101010", {{1, 60}});
        major("51004", "2120101010", {{1, 70}});
        major("81001", "2120101010", {{1, 80}});
        major("11008", "2120101010", {{12, 2}});
        major("11001", "2150101010", {{1, 999}});
        major("11001", "212", {{1, 999}});
        major("11001", "2120101020", {{1, 999}}, {{"zydmdz", "212"}});
    }
};

// Output rows: 1 total, 2 regular institutions, 3 types 11, 12, 22, 4 of
// which 22, 5 types 13, 14, 6 of which 14, 7 type 21, 8 to 19 the nature
// categories, 20 central, 21 Harnel, 22 other central, 23 local, 24 local
// education, 25 local other, 26 private, 27 adult institutions.
Matrix table314(std::initializer_list<int> rows, const Placed& cells) { return at(27, 14, rows, cells); }

const Matrix k314Institutions =
    table314({3}, institutions(5, 3)) + table314({5}, institutions(3, 2)) + table314({7}, institutions(2, 1)) +
    table314({8}, institutions(2, 2)) + table314({10, 11, 12, 19}, institutions(1, 0)) + table314({10}, institutions(0, 1)) +
    table314({1, 2, 20, 21}, institutions(3, 3)) + table314({1, 2, 20, 22}, institutions(2, 2)) +
    table314({1, 2, 23, 24}, institutions(1, 0)) + table314({1, 2, 26}, institutions(1, 0)) +
    table314({1, 27}, institutions(1, 1)) + table314({6}, institutions(1, 1)) + table314({4}, institutions(1, 0));
// 11413: types 11, 12, 22, nature category 01, Harnel.
const Matrix k314School11413 = table314({1, 2, 3, 8, 20, 21}, institutions(1, 1));
const Matrix k314Students =
    table314({1, 2, 3, 8, 20, 21}, undergraduate(1, 2, 3, 4)) + table314({1, 2, 3, 8, 20, 21}, junior(10)) +
    table314({1, 2, 5, 6, 20, 22}, undergraduate(100)) + table314({1, 2, 3, 4, 12, 26}, undergraduate(0, 5)) +
    table314({1, 2, 7, 9, 20, 22}, junior(0, 0, 7)) + table314({5, 19}, undergraduate(1000)) +
    table314({1, 2, 5, 6, 10, 20, 21}, junior(0, 0, 0, 9)) + table314({1, 27}, undergraduate(50)) +
    table314({1, 27}, junior(60)) + table314({1, 2, 3, 8, 20, 21}, undergraduate(0, 0, 0, 2));

const std::vector<std::string> k314Lines = {
    "gjj212->学校(11002)->学校性质类别码 [13]==> 超界，请核实", "gjj212->学校(11005)的学校举办者码==>超界",
    "gjj212->学校(11005)的学校举办者码==>超界", "gjj212->学校(51004)->办学类型码 [47]==> 超界，请核实",
    "gjj212->学校(81001)->办学类型码 [10]==> 超界，请核实"};

TEST_F(RegularBySchool, InstitutionsAndStudentsByTypeNatureAndSponsor)
{
    const struct {
        const char* program;
        Matrix expected;
    } cases[] = {
        {"gengjz314", k314Institutions + k314Students},
        {"gengjz314qg", k314Institutions - k314School11413 + k314Students},
    };
    for (const auto& c : cases) {
        expectBuild(root, c.program, "gjz314", k314Lines, c.expected);
        // The central ones never exceed the institutions counted.
        for (const std::vector<long>& r : root.figures("gjz314"))
            EXPECT_LE(r[1], r[0]);
    }
    EXPECT_EQ(root.column("gjz314", "bhname")[26], "成人高等学校");
}

TEST_F(RegularBySchool, TheStudentsOfGjj212EvenWithoutATableOfDeletedRows)
{
    EXPECT_FALSE(std::filesystem::exists(root.path("temp", "gjj212_del") + ".dbf"));
    root.run("gengjz314");
    EXPECT_EQ(root.figures("gjz314")[26][2], 50 + 60);
    root.remove("gjj42");
    EXPECT_EQ(root.run("gengjz314"), (std::vector<std::string>{header("gjz314"), missing(root, "data", "gjj42", "gjz314")}));
}

// ---- gjz324 ----

class AdultBySchool : public Schools {
protected:
    void SetUp() override
    {
        Schools::SetUp();
        const auto major = [&](const std::string& school, const std::string& zydm, const Cells& cells) {
            root.row("gjj213", school, zydm, cells);
        };
        major("11001", "3220101010", {{1, 1}, {3, 2}, {5, 3}, {6, 1000}, {12, 4}});
        major("11413", "3320101010", {{1, 10}});
        major("11003", "3820101010", {{3, 5}});
        major("11009", "3920101010", {{5, 7}});
        major("11005", "3220101010", {{1, 1000}});
        major("11005", "320", {{1, 1000}});
        major("51001", "3520101010", {{12, 9}});
        major("51002", "3620101010", {{1, 50}});
        major("51003", "3320101010", {{1, 60}});
        major("51004", "3220101010", {{1, 70}});
        major("51004", "001", {{1, 70}});
        major("81001", "3220101010", {{1, 80}});
        major("51005", "3240101010", {{1, 90}});
        major("11001", "322", {{1, 999}});
    }
};

// Output rows: 1 total; 2 to 9 the regular institutions (2 all, 3 central,
// 4 Harnel, 5 other central, 6 local, 7 local education, 8 local other, 9
// private); 10 to 17 the adult institutions alike; 18 to 24 the adult types
// 41 to 46 and 49.
Matrix table324(std::initializer_list<int> rows, const Placed& cells) { return at(24, 14, rows, cells); }

const Matrix k324Institutions = table324({1, 2, 3, 4}, institutions(2, 2)) + table324({1, 2, 9}, institutions(1, 0)) +
                                table324({1, 10, 11, 12}, institutions(1, 1)) + table324({18}, institutions(2, 1)) +
                                table324({1, 10, 14, 15, 23}, institutions(1, 0));
const Matrix k324School11413 = table324({1, 2, 3, 4}, institutions(1, 1));
const Matrix k324Students =
    table324({1, 2, 3, 4}, undergraduate(1, 2, 3, 4)) + table324({1, 2, 3, 4}, junior(10)) +
    table324({1, 2, 9}, undergraduate(0, 5)) + table324({1, 2, 6, 7}, junior(0, 0, 7)) +
    table324({1, 10, 11, 12, 18}, undergraduate(0, 0, 0, 9)) + table324({18}, junior(50)) +
    table324({1, 10, 14, 15, 24}, junior(60)) + table324({1, 10, 11, 12}, undergraduate(70));

const std::vector<std::string> k324Lines = {
    "gjj213->学校(11005)的学校举办者码==>超界", "gjj213->学校(11005)的学校举办者码==>超界",
    "gjj213->学校(51002)的学校举办者码==>超界", "gjj213->学校(51004)->办学类型码 [47]==> 超界，请核实",
    "gjj213->学校(51004)->办学类型码 [47]==> 超界，请核实"};

TEST_F(AdultBySchool, InstitutionsAndStudentsBySponsorAndType)
{
    const struct {
        const char* program;
        Matrix expected;
    } cases[] = {
        {"gengjz324", k324Institutions + k324Students},
        {"gengjz324qg", k324Institutions - k324School11413 + k324Students},
    };
    for (const auto& c : cases)
        expectBuild(root, c.program, "gjz324", k324Lines, c.expected);
    EXPECT_EQ(root.column("gjz324", "bhname")[23], "  其他机构");
}

TEST_F(AdultBySchool, AnEmptyStudentTableLeavesTheInstitutions)
{
    root.remove("gjj213");
    root.row("gjj213", "11001", "001", {{1, 5}});
    EXPECT_EQ(root.run("gengjz324"), std::vector<std::string>{header("gjz324")});
    EXPECT_EQ(root.figures("gjz324"), k324Institutions);
}

}  // namespace
}  // namespace qv::summary::test
