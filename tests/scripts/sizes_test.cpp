// Regular institutions by size band.
#include "fixture.h"

#include "engine/paths.h"
#include "xls/reader.h"

namespace qv::scripts::test {
namespace {

// The list tables say which schools exist, and the total rows (zydm 001) of gjj212 say how large
// they are. A few schools stand in one and not in the other, so that the count of schools and the
// counts by size can differ.
class Sizes : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        for (const char* c : {"10001", "10002"})
            row("gjj231", {c, "11", "11", "360", "01"}, {{"bh", "01"}, {"x6", "7777"}});  // x6 of gjj231 is no size
        // The list of schools is gathered from several tables: this one and the 11413 of gjj31
        // count beside the two of gjj231.
        row("gjj261", {"10003", "12", "13", "911", "02"}, {{"bh", "01"}});
        row("gjj42", {"10004", "11", "21", "911", "01"}, {{"bh", "01"}});  // type 21 counts nowhere
        row("gjj31", {"11413", "11", "11", "360", "01"}, {{"bh", "01"}});
        auto total = [](const School& s, const char* x6) { row("gjj212", s, {{"zydm", "001"}, {"x6", x6}}); };
        total({"10001", "11", "11", "360", "01"}, "300");
        // 300 and 301 lie on either side of the limit between the bands y2 and y3.
        total({"10002", "11", "11", "360", "01"}, "301");
        total({"10003", "12", "13", "911", "02"}, "5001");
        total({"10005", "12", "12", "999", "02"}, "40000");  // a size without a list row
        total({"10004", "11", "21", "911", "01"}, "100");
        total({"11413", "11", "11", "360", "01"}, "50");
        row("gjj212", {"10001", "11", "11", "360", "01"}, {{"zydm", "2110806010"}, {"x6", "9"}});  // no total row
    }
};

TEST_F(Sizes, BandsPerCategoryWithTheSumRowFirst)
{
    qv::test::TempDir work;
    ASSERT_EQ(run({"p019b", work.path().string()}), 0) << err.str();
    const auto a6 = rows(work / "a6.dbf");
    ASSERT_EQ(a6.size(), 3u);
    EXPECT_EQ(column(work / "a6.dbf", "xzlb"), (std::vector<std::string>{"00", "01", "02"}));
    EXPECT_EQ(column(work / "a6.dbf", "xxdm"), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(a6[0].at("xxmc"), nameOf("10001"));
    EXPECT_EQ(a6[2].at("xxmc"), nameOf("10003"));
    // 01: 10001 (300), 10002 (301), 11413 (50); 02: 10003 (5001), 10005 (40000, not in the list)
    EXPECT_EQ(column(work / "a6.dbf", "x6"), (std::vector<std::string>{"45652", "651", "45001"}));
    // y1 counts the schools of the list, so 10005 is missing: three in 01 and one in 02.
    EXPECT_EQ(column(work / "a6.dbf", "y1"), (std::vector<std::string>{"4", "3", "1"}));
    // y2 takes sizes up to 300, here the 300 and the 50.
    EXPECT_EQ(column(work / "a6.dbf", "y2"), (std::vector<std::string>{"2", "2", "0"}));
    EXPECT_EQ(column(work / "a6.dbf", "y3"), (std::vector<std::string>{"1", "1", "0"}));
    // 5001 and 40000 share the last band. 10005 counts here though not in y1, so the bands add up
    // to 5 beside a y1 of 4.
    EXPECT_EQ(column(work / "a6.dbf", "y10"), (std::vector<std::string>{"2", "0", "2"}));
    EXPECT_FALSE(a6[0].count("y11"));
    const auto sheet = xls::readFirstSheet(work / "a6.xls");
    // The heading and the three rows of a6.
    EXPECT_EQ(sheet.rowCount(), 4);
    EXPECT_EQ(sheet.at(1, 7).text, "y1");
}

TEST_F(Sizes, VariantsBookThreeSchoolsElsewhereAndHaveMoreBands)
{
    ASSERT_EQ(run({"p021b_07"}), 0) << err.str();
    const fs::path a7 = engine::tempDir() / "a7.dbf";
    const auto lines = rows(a7);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FALSE(lines[0].count("xzlb"));
    // 11413's 50 is 10290's now; 11413 itself is not in the list
    EXPECT_EQ(column(a7, "y1"), (std::vector<std::string>{"3", "2", "1"}));
    // Still 2: the 50 counts by size under its new code, although neither code adds a school to
    // y1.
    EXPECT_EQ(column(a7, "y2"), (std::vector<std::string>{"2", "2", "0"}));
    // With bands beyond y10, 5001 stays here and 40000 moves up to y13.
    EXPECT_EQ(column(a7, "y10"), (std::vector<std::string>{"1", "0", "1"}));
    EXPECT_EQ(column(a7, "y13"), (std::vector<std::string>{"1", "0", "1"}));
    const auto sheet = xls::readFirstSheet(engine::tempDir() / "普通高等学校规模.xls");
    ASSERT_EQ(sheet.rowCount(), 4);
    EXPECT_EQ(sheet.at(1, 1).text, "y1");
    // Without the leading columns of a6 the sheet starts at y1, so column 13 is y13, read here
    // from the sum row.
    EXPECT_DOUBLE_EQ(sheet.at(2, 13).number, 1);
}

}  // namespace
}  // namespace qv::scripts::test
