// gjz921 and gjz922 by ownership group, gengjz921a, and the retired gjz92.
#include "summary/builders.h"
#include "summary/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::summary::test {
namespace {

class Ownership : public ::testing::Test {
protected:
    void SetUp() override
    {
        root.school("10002", {{"xxjbz", "999"}, {"bxlx", "22"}});
        root.school("60001");
        const auto land = [&](const std::string& code, const std::string& bh, long area) {
            root.row("gjj921", code, bh, {{2, area}}, {{"x1", "证" + bh}});
        };
        land("10002", "100", 1000);  // head rows never count
        land("10002", "101", 1);
        land("10002", "102", 2);
        land("10002", "201", 4);
        land("10002", "301", 8);
        land("10002", "401", 16);
        land("10002", "501", 32);
        land("10002", "601", 64);
        land("10002", "701", 128);
        land("10002", "801", 256);
        land("10002", "", 512);
        land("10002", "400", 999);
        land("60001", "101", 1024);
    }

    Root root;
};

const Matrix kLand = matrix(7, 2, {{1, 2, 1027}, {2, 2, 4}, {3, 2, 240}, {4, 2, 16}, {5, 2, 32}, {6, 2, 64}, {7, 2, 128}});

TEST_F(Ownership, LandByTheGroupOfItsCode)
{
    EXPECT_EQ(root.run("gengjz921"), std::vector<std::string>{header("gjz921")});
    EXPECT_EQ(root.figures("gjz921"), kLand);
    EXPECT_EQ(root.column("gjz921", "x1"), std::vector<std::string>(7, ""));
    EXPECT_EQ(root.column("gjz921", "bh"), (std::vector<std::string>{"100", "200", "300", "400", "500", "600", "700"}));
    EXPECT_EQ(root.column("gjz921", "bhname").front(), "学校产权（有国有土地使用证）");

    // The second builder: the same figures, the rows named by number from bhgjj.
    EXPECT_EQ(root.run("gengjz921a"), std::vector<std::string>{header("gjz921")});
    EXPECT_EQ(root.figures("gjz921"), kLand);
    EXPECT_EQ(root.column("gjz921", "bh"), (std::vector<std::string>{"01", "02", "03", "04", "05", "06", "07"}));
    const std::vector<std::string> run = runOrder(false);
    EXPECT_EQ(std::count(run.begin(), run.end(), "gengjz921a"), 0);
}

TEST_F(Ownership, FloorAreaCellByCell)
{
    root.row("gjj922", "10002", "101", {{2, 10}, {3, 1}, {4, 2}, {5, 3}, {6, 4}}, {{"x1", "房产证"}});
    root.row("gjj922", "10002", "702", {{2, 20}, {6, 20}});
    root.row("gjj922", "10002", "700", {{2, 5555}});
    EXPECT_EQ(root.run("gengjz922"), std::vector<std::string>{header("gjz922")});
    EXPECT_EQ(root.figures("gjz922"), matrix(7, 6, {{1, 2, 10}, {1, 3, 1}, {1, 4, 2}, {1, 5, 3}, {1, 6, 4},
                                                    {3, 2, 20}, {3, 6, 20}, {7, 2, 20}, {7, 6, 20}}));
}

TEST_F(Ownership, TheRetiredSummaryOfTheDetailRows)
{
    root.row("gjj92", "10002", "001", {{1, 1000}});
    root.row("gjj92", "10002", "002", {{1, 1}, {3, 3}, {13, 13}}, {{"x2", "证号"}});
    root.row("gjj92", "60001", "010", {{1, 10}, {5, 5}});
    root.row("gjj92", "10002", "", {{1, 1000}});
    root.row("gjj92", "10002", "000", {{1, 1000}});
    EXPECT_EQ(root.run("gengjz92"), std::vector<std::string>{header("gjz92")});
    EXPECT_EQ(root.figures("gjz92"), matrix(1, 14, {{1, 1, 11}, {1, 3, 3}, {1, 5, 5}, {1, 13, 13}}));
    EXPECT_EQ(root.column("gjz92", "bhname"), std::vector<std::string>{"  总  计"});
    const std::vector<std::string> run = runOrder(false);
    EXPECT_EQ(std::count(run.begin(), run.end(), "gengjz92"), 0);
}

}  // namespace
}  // namespace qv::summary::test
