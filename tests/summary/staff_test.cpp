// gjz611 to gjz614 from the staff of gjj31 and the teachers of gjj35, and
// gjz62 from the other persons of gjj31.
#include "summary/fixture.h"

#include <gtest/gtest.h>

namespace qv::summary::test {
namespace {

std::string typeLine(const std::string& table, const std::string& school, const std::string& type)
{
    return table + "->学校(" + school + ")->办学类型码 [" + type + "]==> 超界，请核实";
}
std::string natureLine(const std::string& table, const std::string& school, const std::string& nature)
{
    return table + "->学校(" + school + ")->学校性质类别码 [" + nature + "]==> 超界，请核实";
}
std::string sponsorLine(const std::string& table, const std::string& school)
{
    return table + "->学校(" + school + ")的学校举办者码==>超界";
}
std::string wrongKindLine(const std::string& table, const std::string& school)
{
    return table + "->学校(" + school + ")的数据不该填入此表==>超界";
}

std::vector<std::string> withHeader(const std::string& table, std::vector<std::string> lines)
{
    lines.insert(lines.begin(), header(table));
    return lines;
}

// Schools of the three kinds with good and bad codes. The staff of row 01 of
// a school stand in x1 of gjj31, its teachers in x1 of gjj35 (cells 1 and 3).
class Staff : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto school = [&](const std::string& code, const std::string& type, const std::string& nature,
                                const std::string& sponsor) {
            root.school(code, {{"bxlx", type}, {"xzlb", nature}, {"xxjbz", sponsor}});
        };
        school("11001", "11", "01", "360");
        school("10002", "22", "03", "999");
        school("10003", "14", "12", "911");
        school("10004", "15", "03", "360");
        school("10005", "21", "", "800");
        school("10006", "13", "0A", "");
        school("51001", "41", "", "911");
        school("50002", "49", "", "860");
        school("50003", "47", "", "999");
        school("50004", "43", "", "870");
        school("61001", "51", "", "999");
        school("60002", "41", "", "999");
        school("81001", "10", "", "360");
        school("81002", "10", "", "360");

        const auto staff = [&](const std::string& code, const std::string& bh, long x1) {
            root.row("gjj31", code, bh, {{1, x1}});
        };
        staff("11001", "01", 1);
        staff("11001", "02", 100);
        staff("10002", "01", 2);
        staff("10003", "01", 4);
        staff("10003", "02", 400);
        staff("10004", "01", 8);
        staff("10004", "02", 800);
        staff("10004", "05", 9);
        staff("10005", "01", 16);
        staff("10006", "01", 32);
        staff("51001", "01", 1);
        staff("51001", "02", 10);
        staff("50002", "01", 2);
        staff("50003", "01", 4);
        staff("50003", "02", 40);
        staff("50004", "01", 8);
        staff("61001", "01", 1);
        staff("61001", "02", 2);
        staff("61001", "03", 100);
        staff("60002", "01", 4);
        staff("81001", "01", 5);
        root.row("gjj31", "81002", "01", {{2, 8}});

        const auto teachers = [&](const std::string& code, const std::string& bh, long x1) {
            root.row("gjj35", code, bh, {{1, x1}});
        };
        teachers("11001", "01", 1000);
        teachers("10002", "01", 2000);
        teachers("10004", "01", 8000);
        teachers("10005", "01", 16000);
        teachers("51001", "01", 100);
        teachers("50003", "01", 400);
        teachers("61001", "01", 10);
        teachers("61001", "02", 20);
        teachers("60002", "01", 40);
        teachers("81001", "01", 4);
    }

    Root root;
};

TEST_F(Staff, TheKindsSideBySide)
{
    EXPECT_EQ(root.run("gengjz611"), withHeader("gjz611", {wrongKindLine("gjj31", "81001"), wrongKindLine("gjj35", "81001")}));
    EXPECT_EQ(root.figures("gjz611"), matrix(5, 14, {
                                          {1, 1, 83}, {1, 3, 27550},
                                          {2, 1, 1352}, {2, 3, 20},
                                          {3, 1, 63}, {3, 3, 27000},
                                          {4, 1, 15}, {4, 3, 500},
                                          {5, 1, 5}, {5, 3, 50},
                                      }));
}

TEST_F(Staff, RegularInstitutionsByTypeNatureAndSponsor)
{
    EXPECT_EQ(root.run("gengjz612"),
              withHeader("gjz612", {typeLine("gjj31", "10004", "15"), typeLine("gjj31", "10004", "15"),
                                    typeLine("gjj31", "10004", "15"), natureLine("gjj31", "10005", "  "),
                                    sponsorLine("gjj31", "10005"), natureLine("gjj31", "10006", "0A"),
                                    typeLine("gjj35", "10004", "15"), natureLine("gjj35", "10005", "  "),
                                    sponsorLine("gjj35", "10005")}));
    EXPECT_EQ(root.figures("gjz612"), matrix(26, 14, {
                                          {1, 1, 55}, {1, 3, 19000},
                                          {2, 1, 500},
                                          {3, 1, 3}, {3, 3, 3000},
                                          {4, 1, 2}, {4, 3, 2000},
                                          {5, 1, 36},
                                          {6, 1, 4},
                                          {7, 1, 16}, {7, 3, 16000},
                                          {8, 1, 1}, {8, 3, 1000},
                                          {10, 1, 10}, {10, 3, 10000},
                                          {19, 1, 4},
                                          {20, 1, 41}, {20, 3, 9000},
                                          {21, 1, 9}, {21, 3, 9000},
                                          {22, 1, 32},
                                          {23, 1, 4},
                                          {24, 1, 4},
                                          {26, 1, 2}, {26, 3, 2000},
                                      }));
}

TEST_F(Staff, AdultInstitutionsByTypeAndSponsor)
{
    EXPECT_EQ(root.run("gengjz613"),
              withHeader("gjz613", {typeLine("gjj31", "50003", "47"), typeLine("gjj31", "50003", "47"),
                                    sponsorLine("gjj31", "50004"), typeLine("gjj35", "50003", "47")}));
    EXPECT_EQ(root.figures("gjz613"), matrix(16, 14, {
                                          {1, 1, 11}, {1, 3, 100},
                                          {2, 1, 10},
                                          {3, 1, 1}, {3, 3, 100},
                                          {5, 1, 8},
                                          {9, 1, 2},
                                          {13, 1, 3}, {13, 3, 100},
                                          {14, 1, 1}, {14, 3, 100},
                                          {15, 1, 2},
                                          {16, 1, 4}, {16, 3, 400},
                                      }));
}

TEST_F(Staff, OtherPrivateInstitutionsOfTypeFiftyOne)
{
    EXPECT_EQ(root.run("gengjz614"), withHeader("gjz614", {typeLine("gjj31", "60002", "41"), typeLine("gjj35", "60002", "41")}));
    EXPECT_EQ(root.figures("gjz614"), matrix(2, 14, {{1, 1, 1}, {1, 3, 10}, {2, 1, 2}, {2, 3, 20}}));
}

TEST_F(Staff, WithoutTheTeacherTableTheOldTableStays)
{
    root.run("gengjz614");
    const Matrix before = root.figures("gjz614");
    root.remove("gjj35");
    root.row("gjj31", "61001", "01", {{1, 1000}});
    EXPECT_EQ(root.run("gengjz614"), withHeader("gjz614", {missing(root, "data", "gjj35", "gjz614")}));
    EXPECT_EQ(root.figures("gjz614"), before);
}

TEST(StaffColumns, TheCellsOfBothTablesAndTheOtherPersons)
{
    Root root;
    root.school("11001");
    root.school("51001");
    root.school("61001");
    root.school("81001");
    root.school("90001");
    Cells staff, teachers;
    for (int k = 1; k <= 13; ++k)
        staff[k] = k;
    for (int k = 1; k <= 6; ++k)
        teachers[k] = 100 + k;
    root.row("gjj31", "11001", "01", staff);
    root.row("gjj35", "11001", "01", teachers);
    root.run("gengjz611");
    const std::vector<long> cells = {1, 2, 101, 102, 103, 104, 105, 106, 4, 5, 6, 7, 8, 9};
    const Matrix m = root.figures("gjz611");
    EXPECT_EQ(m[0], cells);
    EXPECT_EQ(m[2], cells);

    // gjz62: x10 to x13 of rows 01 to 07 in the block of the school's kind.
    root.row("gjj31", "11001", "03", {{10, 5}});
    root.row("gjj31", "11001", "03", {{10, 6}});
    root.row("gjj31", "11001", "08", {{10, 100}});
    root.row("gjj31", "51001", "01", {{10, 10}, {13, 40}});
    root.row("gjj31", "61001", "07", {{12, 70}});
    root.row("gjj31", "81001", "01", {{1, 5}, {10, 99}});
    root.row("gjj31", "81001", "02", {{1, 5}});
    root.row("gjj31", "81001", "01", {{10, 99}});
    root.row("gjj31", "90001", "01", {{1, 3}});
    EXPECT_EQ(root.run("gengjz62"), withHeader("gjz62", {wrongKindLine("gjj31", "81001"), wrongKindLine("gjj31", "90001")}));
    EXPECT_EQ(root.figures("gjz62"), matrix(7, 12, {
                                         {1, 1, 10}, {1, 2, 11}, {1, 3, 12}, {1, 4, 13}, {1, 5, 10}, {1, 8, 40},
                                         {3, 1, 11},
                                         {7, 11, 70},
                                     }));
}

}  // namespace
}  // namespace qv::summary::test
