// gjz131 to gjz135: the students of every level of study, each member over
// its kind of institution; the second builder of gjz131.
#include "summary/builders.h"
#include "summary/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::summary::test {
namespace {

class StudentTotals : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* code : {"11001", "51001", "81001", "61001"})
            root.school(code);
        root.school("10002", {{"provcode", "12"}, {"provname", "天津市"}});
        root.school("50002", {{"provcode", "12"}, {"provname", "天津市"}});

        // 211: the major rows of the fifteen categories count; summary rows
        // and other categories do not.
        root.row("gjj211", "11001", "112070101", {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {9, 9}});
        root.row("gjj211", "11001", "110", {{1, 100}});
        root.row("gjj211", "11001", "112", {{1, 100}});
        root.row("gjj211", "11001", "115010101", {{1, 1000}});
        root.row("gjj211", "81001", "152085200", {{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}, {9, 90}});
        root.row("gjj211", "10002", "132010101", {{1, 7}});
        // 212 by its mapped code: a major without a mapping counts nowhere.
        root.row("gjj212", "11001", "2120101010", {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {12, 12}});
        root.row("gjj212", "51001", "2225901010", {{1, 2}, {6, 20}});
        root.row("gjj212", "11001", "2120101020", {{1, 500}}, {{"zydmdz", "212"}});
        root.row("gjj212", "11001", "2150101010", {{1, 900}});
        // 213 and 214.
        root.row("gjj213", "51001", "3220501010", {{1, 3}, {5, 30}, {12, 300}});
        root.row("gjj213", "10002", "3930101010", {{1, 4}});
        root.row("gjj213", "51001", "320", {{1, 800}});
        root.row("gjj214", "11001", "4520101010", {{1, 5}, {5, 55}, {6, 66}});
        root.row("gjj214", "50002", "4625901010", {{2, 6}});
        // 25: the school total only.
        root.row("gjj25", "11001", "001", {{1, 11}, {2, 12}, {3, 13}});
        root.row("gjj25", "81001", "001", {{1, 1}});
        root.row("gjj25", "11001", "111010101", {{1, 999}});
        // 261 row 01 in three rows; 27 rows 01 to 03; 28 row 01.
        root.row("gjj261", "51001", "01", {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}});
        root.row("gjj261", "61001", "02", {{1, 50}});
        root.row("gjj27", "11001", "01", {{1, 21}, {3, 23}});
        root.row("gjj27", "61001", "02", {{1, 1}, {3, 2}});
        root.row("gjj27", "50002", "03", {{1, 5}});
        root.row("gjj27", "11001", "04", {{1, 99}});
        root.row("gjj28", "11001", "01", {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
        root.row("gjj28", "81001", "02", {{1, 77}});
    }

    Root root;
};

// What each kind of institution adds, cell by cell.
const Matrix kRegular = matrix(21, 7, {
    {1, 1, 8}, {1, 2, 2}, {1, 3, 3}, {1, 4, 4}, {1, 6, 5}, {1, 7, 9},
    {2, 1, 1}, {2, 2, 2}, {2, 3, 3}, {2, 4, 4}, {2, 6, 5}, {2, 7, 9},
    {4, 1, 7},
    {5, 1, 1}, {5, 2, 2}, {5, 3, 3}, {5, 4, 4}, {5, 5, 5}, {5, 6, 6}, {5, 7, 12},
    {6, 1, 1}, {6, 2, 2}, {6, 3, 3}, {6, 4, 4}, {6, 5, 5}, {6, 6, 6}, {6, 7, 12},
    {8, 1, 4}, {10, 1, 4},
    {11, 1, 5}, {11, 5, 55}, {11, 6, 66}, {12, 1, 5}, {12, 5, 55}, {12, 6, 66},
    {14, 2, 11}, {14, 3, 12}, {14, 6, 13},
    {18, 1, 21}, {18, 6, 23},
    {21, 1, 1}, {21, 2, 2}, {21, 3, 3}, {21, 5, 4}, {21, 6, 5},
});
const Matrix kInstitutes = matrix(21, 7, {
    {1, 1, 10}, {1, 2, 20}, {1, 3, 30}, {1, 4, 40}, {1, 6, 50}, {1, 7, 90},
    {3, 1, 10}, {3, 2, 20}, {3, 3, 30}, {3, 4, 40}, {3, 6, 50}, {3, 7, 90},
    {14, 2, 1},
});
const Matrix kAdult = matrix(21, 7, {
    {5, 1, 2}, {5, 6, 20}, {7, 1, 2}, {7, 6, 20},
    {8, 1, 3}, {8, 6, 30}, {8, 7, 300}, {9, 1, 3}, {9, 6, 30}, {9, 7, 300},
    {11, 2, 6}, {13, 2, 6},
    {15, 1, 1}, {15, 3, 4}, {15, 6, 7},
    {16, 1, 2}, {16, 3, 5}, {16, 6, 8},
    {17, 1, 3}, {17, 3, 6}, {17, 6, 9},
    {20, 1, 5},
});
const Matrix kPrivate = matrix(21, 7, {{19, 1, 1}, {19, 6, 2}});

TEST_F(StudentTotals, EachMemberCountsItsKind)
{
    const struct {
        const char* table;
        Matrix expected;
    } cases[] = {
        {"gjz131", kRegular + kInstitutes + kAdult + kPrivate},
        {"gjz132", kInstitutes},
        {"gjz133", kRegular},
        {"gjz134", kAdult},
        {"gjz135", kPrivate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(root.run("gen" + std::string(c.table)), std::vector<std::string>{header(c.table)});
        EXPECT_EQ(root.figures(c.table), c.expected);
        const auto names = root.column(c.table, "bhname");
        ASSERT_EQ(names.size(), 21u);
        EXPECT_EQ(names.front(), "研究生");
        EXPECT_EQ(root.column(c.table, "bh").back(), "21");
        EXPECT_EQ(root.column(c.table, "provcode"), std::vector<std::string>(21, "00"));
        EXPECT_EQ(root.column(c.table, "provname"), std::vector<std::string>(21, "Harnel"));
    }
}

TEST_F(StudentTotals, ARebuildReplacesTheWholeTable)
{
    root.run("gengjz133");
    root.remove("gjj28");
    root.row("gjj28", "11001", "01", {{1, 1000}});
    root.run("gengjz133");
    const Matrix m = root.figures("gjz133");
    ASSERT_EQ(m.size(), 21u);
    EXPECT_EQ(m[20], (std::vector<long>{1000, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(m[0], kRegular[0]);
}

// gengjz922o counts the academic degrees of 211 alone (not 152 of 81001)
// and finds no row 01 in 25, which is keyed by zydm: row 14 stays empty.
TEST_F(StudentTotals, TheSecondBuilderOf131LeavesOutTheProfessionalDegreesAndTable25)
{
    Matrix expected = kRegular + kAdult + kPrivate;
    expected[13] = std::vector<long>(7, 0);
    EXPECT_EQ(root.run("gengjz922o"), std::vector<std::string>{header("gjz131")});
    EXPECT_EQ(root.figures("gjz131"), expected);
    EXPECT_EQ(root.column("gjz131", "bhname").front(), "研究生");
    EXPECT_EQ(root.column("gjz131", "provname"), std::vector<std::string>(21, "Harnel"));
    for (const bool national : {false, true}) {
        const std::vector<std::string> run = runOrder(national);
        EXPECT_EQ(std::count(run.begin(), run.end(), "gengjz922o"), 0);
    }
}

TEST_F(StudentTotals, TheSecondBuilderOf131NamesEveryMissingInputAndKeepsTheOldTable)
{
    root.run("gengjz922o");
    const Matrix old = root.figures("gjz131");
    root.row("gjj28", "11001", "01", {{1, 1000}});
    const struct {
        const char* folder;
        const char* table;
    } removed[] = {{"data", "gjj25"}, {"data", "gjj211"}, {"local", "bhgjj"}};
    std::vector<std::string> lines = {header("gjz131")};
    for (const auto& r : removed) {
        SCOPED_TRACE(r.table);
        root.remove(r.table);
        lines.insert(std::string(r.table) == "gjj25" ? lines.end() : lines.begin() + 1,
                     missing(root, r.folder, r.table, "gjz131"));
        EXPECT_EQ(root.run("gengjz922o"), lines);
        EXPECT_EQ(root.figures("gjz131"), old);
    }
}

}  // namespace
}  // namespace qv::summary::test
