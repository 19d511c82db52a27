// gjz67, gjz68, gjz711 and gjz712: chosen rows of the base table over the
// kinds '1', '5' and '6' together, then for each kind apart.
#include "summary/fixture.h"

#include <gtest/gtest.h>

namespace qv::summary::test {
namespace {

class KindBlocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* code : {"11001", "51001", "61001", "81001"})
            root.school(code);
    }

    Root root;
};

TEST_F(KindBlocks, TeacherChangesAndOtherSituations)
{
    root.row("gjj36", "11001", "01", {{1, 1}, {14, 14}});
    root.row("gjj36", "11001", "02", {{1, 2}});
    root.row("gjj36", "11001", "03", {{1, 1000}});
    root.row("gjj36", "51001", "01", {{1, 10}});
    root.row("gjj36", "61001", "02", {{2, 20}});
    root.row("gjj36", "81001", "01", {{1, 500}});
    EXPECT_EQ(root.run("gengjz67"), std::vector<std::string>{header("gjz67")});
    EXPECT_EQ(root.figures("gjz67"), matrix(8, 14, {
                                         {1, 1, 11}, {1, 14, 14}, {2, 1, 2}, {2, 2, 20},
                                         {3, 1, 1}, {3, 14, 14}, {4, 1, 2},
                                         {5, 1, 10},
                                         {8, 2, 20},
                                     }));

    root.row("gjj38", "11001", "04", {{6, 6}});
    root.row("gjj38", "61001", "05", {{1, 99}});
    root.row("gjj38", "51001", "03", {{1, 3}});
    root.row("gjj38", "61001", "01", {{1, 1}});
    root.row("gjj38", "81001", "01", {{1, 500}});
    EXPECT_EQ(root.run("gengjz68"), std::vector<std::string>{header("gjz68")});
    EXPECT_EQ(root.figures("gjz68"), matrix(16, 6, {
                                         {1, 1, 1}, {3, 1, 3}, {4, 6, 6},
                                         {8, 6, 6},
                                         {11, 1, 3},
                                         {13, 1, 1},
                                     }));
}

TEST_F(KindBlocks, AssetsOwnedAndUsedAlone)
{
    root.row("gjj411", "11001", "01", {{1, 1}, {12, 12}});
    root.row("gjj411", "11001", "02", {{1, 1000}});
    root.row("gjj411", "11001", "03", {{2, 3}});
    root.row("gjj411", "11001", "04", {{1, 1000}});
    root.row("gjj411", "11001", "1", {{3, 4}});
    root.row("gjj411", "51001", "01", {{1, 5}});
    root.row("gjj411", "61001", "03", {{5, 7}});
    root.row("gjj411", "81001", "01", {{1, 900}});
    EXPECT_EQ(root.run("gengjz711"), std::vector<std::string>{header("gjz711")});
    EXPECT_EQ(root.figures("gjz711"), matrix(8, 12, {
                                          {1, 1, 6}, {1, 3, 4}, {1, 12, 12}, {2, 2, 3}, {2, 5, 7},
                                          {3, 1, 1}, {3, 3, 4}, {3, 12, 12}, {4, 2, 3},
                                          {5, 1, 5},
                                          {8, 5, 7},
                                      }));

    root.row("gjj412", "61001", "01", {{14, 14}});
    root.row("gjj412", "61001", "03", {{1, 1}});
    root.run("gengjz712");
    EXPECT_EQ(root.figures("gjz712"), matrix(8, 14, {{1, 14, 14}, {2, 1, 1}, {7, 14, 14}, {8, 1, 1}}));
    EXPECT_EQ(root.column("gjz712", "bh"), (std::vector<std::string>{"01", "02", "03", "04", "05", "06", "07", "08"}));
}

}  // namespace
}  // namespace qv::summary::test
