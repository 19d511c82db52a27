// gjz511 and gjz512: the in-service students of gjj25 by discipline and by
// professional-degree category, doctoral and master's side by side.
#include "summary/fixture.h"

#include <gtest/gtest.h>

namespace qv::summary::test {
namespace {

std::string outOfRange(const std::string& zydm)
{
    return "gjj25->学校(11001)->专业(" + zydm + ")==> 超界";
}

TEST(InServiceDegrees, ByDisciplineAndByCategory)
{
    Root root;
    root.school("11001");
    root.school("51001");
    const auto row = [&](const std::string& code, const std::string& zydm, const Cells& cells) {
        root.row("gjj25", code, zydm, cells);
    };
    row("11001", "001", {{1, 55555}});
    row("11001", "510", {{1, 55555}});
    row("11001", "511", {{1, 1}, {2, 2}, {3, 3}});
    row("11001", "551", {{1, 10}, {2, 20}, {3, 30}});
    row("11001", "521010101", {{1, 55555}});  // a women's code with a major
    row("11001", "512", {{1, 55555}});        // the subtotal of the majors
    row("11001", "512070101", {{1, 100}, {2, 200}, {3, 300}, {4, 55555}});
    row("11001", "522010101", {{1, 4}});
    row("11001", "542410100", {{2, 5}});
    row("11001", "542400100", {{1, 55555}});
    row("11001", "552450100", {{3, 6}});
    row("11001", "512130101", {{1, 55555}});
    row("11001", "512450100", {{1, 55555}});
    row("51001", "552590100", {{1, 7}});

    EXPECT_EQ(root.run("gengjz511"), (std::vector<std::string>{header("gjz511"), outOfRange("542400100"),
                                                              outOfRange("512130101"), outOfRange("512450100")}));
    EXPECT_EQ(root.figures("gjz511"), matrix(15, 9, {
                                          {1, 1, 111}, {1, 2, 100}, {1, 3, 11}, {1, 4, 205}, {1, 5, 205},
                                          {1, 7, 306}, {1, 8, 300}, {1, 9, 6},
                                          {2, 1, 11}, {2, 2, 1}, {2, 3, 10}, {2, 4, 22}, {2, 5, 2}, {2, 6, 20},
                                          {2, 7, 33}, {2, 8, 3}, {2, 9, 30},
                                          {3, 1, 4}, {3, 3, 4},
                                          {9, 1, 100}, {9, 2, 100}, {9, 4, 200}, {9, 5, 200}, {9, 7, 300}, {9, 8, 300},
                                          {15, 1, 7}, {15, 3, 7}, {15, 4, 5}, {15, 5, 5}, {15, 7, 6}, {15, 9, 6},
                                      }));

    EXPECT_EQ(root.run("gengjz512"), (std::vector<std::string>{header("gjz512"), outOfRange("542400100")}));
    EXPECT_EQ(root.figures("gjz512"), matrix(21, 9, {
                                          {1, 1, 7}, {1, 3, 7}, {1, 4, 5}, {1, 5, 5}, {1, 7, 6}, {1, 9, 6},
                                          {2, 1, 10}, {2, 3, 10}, {2, 4, 20}, {2, 6, 20}, {2, 7, 30}, {2, 9, 30},
                                          {3, 4, 5}, {3, 5, 5},
                                          {7, 7, 6}, {7, 9, 6},
                                          {21, 1, 7}, {21, 3, 7},
                                      }));
}

}  // namespace
}  // namespace qv::summary::test
