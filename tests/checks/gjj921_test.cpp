// The checks of the ownership tables 921 and 922 and of the retired table 92.
#include "checks/fixture.h"

#include <gtest/gtest.h>

namespace qv::checks::test {
namespace {

TEST(Gjj921, FaultsGiveTheirLinesInOrderAndACleanSchoolNone)
{
    Root r;
    r.school("10001", {{"xxjbz", "999"}});
    const std::pair<const char*, long> clean[] = {{"100", 80}, {"101", 50}, {"102", 30}, {"300", 10}, {"400", 10}, {"401", 10}};
    for (const auto& [bh, area] : clean)
        r.row("gjj921", "10001", bh, {{2, area}}, {{"x1", std::string("证号") + bh}});

    r.school("10003", {{"xxjbz", "999"}});
    const std::pair<const char*, long> faulty[] = {{"100", 70}, {"101", 50}, {"102", 30}, {"300", 0}, {"350", 1},
                                                   {"400", 10}, {"401", 10}, {"500", 5}, {"850", 1}};
    for (const auto& [bh, area] : faulty)
        r.row("gjj921", "10003", bh, {{2, area}}, std::string(bh) == "401" ? Fields{{"provcode", "12"}} : Fields{});

    r.school("10004");  // a public university
    r.row("gjj921", "10004", "100", {});
    r.row("gjj921", "10004", "101", {});
    r.school("60001");
    for (const char* bh : {"100", "101", "102"})
        r.row("gjj921", "60001", bh, {});

    const std::string p = "gjj921->学校[10003]";
    const std::string notPrivate = "不是民办高校、独立学院，不应填报921表！", other = "民办的其他高等教育机构，不应填报921表！";
    std::vector<std::string> expected = {
        header("gjj921"),
        "gjj921->学校(10003)->编号(350)==> 超界",
        p + "的学校（机构）行政辖区码[12]与代码库中的[11]不一致，请对码进行置换",
        "gjj921->学校(10003)->编号(850)==> 超界",
        p + "学校产权占地面积小计不等于分项！",
        p + "非学校产权独立使用占地面积小计不等于分项！",
        p + "独立学院中出资方的土地面积小计不等于分项！",
        "gjj921->学校[10004]" + notPrivate,
        "gjj921->学校[10004]" + notPrivate,
    };
    for (int i = 0; i < 3; ++i) {
        expected.push_back("gjj921->学校[60001]" + notPrivate);
        expected.push_back("gjj921->学校[60001]" + other);
    }
    EXPECT_TRUE(sameLines(r.run("chkgjj921", true, true), expected));

    r.checked("10001");
    EXPECT_EQ(r.run("bchkgjj921", true, false), std::vector<std::string>{header("gjj921")});
    // Kinds 1 and 5 must fill the table, public ones included; others without rows say nothing.
    r.school("10009");
    r.school("60009");
    r.checked("10009");
    EXPECT_EQ(r.run("chkgjj921", true, false),
              (std::vector<std::string>{header("gjj921"), "gjj921->学校[10009] 不存在  无法校验"}));
    r.checked("60009");
    EXPECT_EQ(r.run("chkgjj921", true, false), std::vector<std::string>{header("gjj921")});
}

TEST(Gjj922, FloorAreasByUseAndOneLinePerGroup)
{
    Root r;
    const Cells whole = {{2, 100}, {3, 40}, {4, 30}, {5, 20}, {6, 10}};
    r.school("10001", {{"xxjbz", "999"}});
    r.row("gjj922", "10001", "100", whole);
    r.row("gjj922", "10001", "101", whole);
    r.school("10003", {{"xxjbz", "999"}});
    r.row("gjj922", "10003", "100", whole);
    r.row("gjj922", "10003", "101", {{2, 100}, {3, 40}, {4, 29}, {5, 20}, {6, 10}});
    r.row("gjj922", "10003", "200", {{2, 1}, {3, 1}});
    r.row("gjj922", "10003", "201", {{2, 1}, {3, 1}});
    r.school("60001");
    r.row("gjj922", "60001", "100", {});
    EXPECT_EQ(r.run("chkgjj922", true, true),
              (std::vector<std::string>{header("gjj922"),
                                        "gjj922->学校(10003)->编号(101)==>列2[       100]<>列3+4+5+6[        99]",
                                        "gjj922->学校[10003]学校产权建筑面积小计不等于分项！",
                                        "gjj922->学校[60001]不是民办高校、独立学院，不应填报922表！",
                                        "gjj922->学校[60001]民办的其他高等教育机构，不应填报922表！"}));
}

TEST(Gjj92, TheTotalRowAgainstTheOthers)
{
    Root r;
    r.school("10001", {{"xxjbz", "999"}});
    r.row("gjj92", "10001", "001", {{1, 100}});
    r.row("gjj92", "10001", "002", {{1, 60}}, {{"x2", "证书一"}});
    r.row("gjj92", "10001", "003", {{1, 40}});
    r.school("10003", {{"xxjbz", "999"}});
    r.row("gjj92", "10003", "000", {});
    r.row("gjj92", "10003", "001", {{1, 100}, {5, 7}});
    r.row("gjj92", "10003", "002", {{1, 60}});
    r.row("gjj92", "10003", "003", {{1, 30}});
    r.school("10004");  // a public university: the line on rows with figures only
    r.row("gjj92", "10004", "001", {{1, 5}});
    r.row("gjj92", "10004", "002", {});
    r.school("10005", {{"xxjbz", "999"}});  // no total row
    r.row("gjj92", "10005", "002", {{3, 4}});
    r.school("10006", {{"xxjbz", "999"}});  // a second total row is neither
    r.row("gjj92", "10006", "001", {{1, 5}});
    r.row("gjj92", "10006", "001", {{1, 7}});
    r.row("gjj92", "10006", "002", {{1, 5}});
    EXPECT_EQ(r.run("chkgjj92", true, true),
              (std::vector<std::string>{
                  header("gjj92"),
                  "gjj92->学校(10003)->编号(000)==> 超界",
                  "gjj92->学校[10003]的列1中总计[       100]不等于分项[        90]！",
                  "gjj92->学校[10003]的列5中总计[         7]不等于分项[         0]！",
                  "gjj92->学校[10004]不是民办高校、独立学院，不应填报92表！",
                  "gjj92->学校[10004]的列1中总计[         5]不等于分项[         0]！",
                  "gjj92->学校[10005]的列3中总计[         0]不等于分项[         4]！",
              }));
    // Every kind must fill it.
    r.school("60009");
    r.checked("60009");
    EXPECT_EQ(r.run("chkgjj92", true, false),
              (std::vector<std::string>{header("gjj92"), "gjj92->学校[60009] 不存在  无法校验"}));
}

}  // namespace
}  // namespace qv::checks::test
