// The school-count reports against a hand count of the fixture's schools.
#include "fixture.h"

#include "shell/msgwin.h"

namespace qv::test {
namespace {

class SchoolCount : public BasicTest {
protected:
    void SetUp() override
    {
        BasicTest::SetUp();
        addSchools();
        // Sponsor 810 is in no band; a school only in rows 08 and 09 of
        // gjj231, or of kind 9, counts nowhere; the first source gives the type.
        row("gjj31", {"10020", "午大学", "11", "11", "01", "810"}, "01", {});
        row("gjj231", {"10021", "未大学", "11", "11", "01", "360"}, "08", {});
        row("gjj231", {"10021", "未大学", "11", "11", "01", "360"}, "09", {});
        row("gjj31", {"90001", "申机构", "11", "11", "01", "360"}, "01", {});
        row("gjj231", {"10022", "酉学院", "11", "13", "01", "999"}, "01", {});
        row("gjj31", {"10022", "酉学院", "11", "11", "01", "999"}, "01", {});
        // Present through row 06 of gjj231 alone.
        row("gjj231", {"50010", "戌学院", "11", "44", "", "911"}, "06", {});
    }

    static std::string line(int blanks, const std::string& label, const char* count)
    {
        return std::string(static_cast<std::size_t>(blanks), ' ') + label + " " + count + " 所";
    }
};

// Schools counted: regular A, B, C, D, F, 10020, 10022 (E is of type 21);
// adult G, H, 50010 (I is of type 49); research K; other private J (M's
// sponsor is not 999).
TEST_F(SchoolCount, TheLinesMatchAHandCount)
{
    basic::schoolCount();
    const std::vector<std::string> expected = {
        std::string(30, ' ') + "数 据 查 漏 报 告",
        "",
        line(1, "普通高校计校数学校总数", "   7"),
        line(3, "普通高校中本科院校数", "   4"),  // A, B, F, 10020
        line(7, "其中：独立学院校数", "   1"),    // F
        line(3, "普通高校中专科院校数", "   3"),  // C, D, 10022
        line(3, "普通高校中高职院校数", "   1"),  // D
        line(3, "普通高校中部委院校数", "   2"),  // A, B
        line(3, "普通高校中地方院校数", "   2"),  // C, D
        line(3, "普通高校中民办高校数", "   2"),  // F, 10022
        "",
        line(1, "成人高校计校数学校总数", "   3"),
        line(3, "成人高校中部委院校数", "   1"),
        line(3, "成人高校中地方院校数", "   2"),
        line(3, "成人高校中民办学校数", "   0"),
        line(3, "成人高校中职工高校学校数", "   1"),
        line(3, "成人高校中农民高校学校数", "   0"),
        line(3, "成人高校中管干学院学校数", "   0"),
        line(3, "成人高校中教育学院学校数", "   1"),
        line(3, "成人高校中独函学院学校数", "   0"),
        line(3, "成人高校中广播电大学校数", "   1"),
        "",
        line(1, "科研机构总数", "   1"),
        line(3, "科研机构中部委所属机构数", "   1"),
        line(3, "科研机构中地方所属机构数", "   0"),
        line(3, "科研机构中民办机构数", "   0"),
        "",
        line(1, "民办的其他高等教育机构总数", "   1"),
    };
    EXPECT_EQ(logLines(), expected);
    EXPECT_EQ(model::MessageLog().table().size(), 28u);
}

TEST_F(SchoolCount, EmptySourcesCountZeroAndAMissingGjj231LeavesTheTitle)
{
    for (const char* t : {"gjj231", "gjj261", "gjj31", "gjj42"}) {
        engine::Table x = model::openTable(t, engine::OpenMode::Exclusive);
        x.zap();
        x.save();
    }
    basic::schoolCount();
    auto lines = logLines();
    ASSERT_EQ(lines.size(), 28u);
    EXPECT_EQ(lines[2], line(1, "普通高校计校数学校总数", "   0"));
    EXPECT_EQ(lines[27], line(1, "民办的其他高等教育机构总数", "   0"));

    // Another source missing: its stop line instead of counts over a part.
    std::filesystem::remove(engine::dataDir() / "gjj42.dbf");
    basic::schoolCount();
    lines = logLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], (engine::dataDir() / "gjj42").string() + ".dbf 不存在  无法检测");

    std::filesystem::remove(engine::dataDir() / "gjj231.dbf");
    basic::schoolCount();
    EXPECT_EQ(logLines(), (std::vector<std::string>{std::string(30, ' ') + "数 据 查 漏 报 告", ""}));
}

TEST_F(SchoolCount, TheReceiveFolderFormCountsByItsOwnRules)
{
    const fs::path in = engine::receiveDir();
    for (const char* t : {"gjj231", "gjj31", "gjj42"})
        fs::copy_file(engine::dataDir() / (std::string(t) + ".dbf"), in / (std::string(t) + ".dbf"));
    fs::copy_file(engine::dataDir() / "gjj261.dbf", in / "GJJ26.DBF");
    basic::receivedSchoolCount();
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 29u);
    EXPECT_EQ(lines[2], line(1, "普通高校计校数学校总数", "   7"));
    EXPECT_EQ(lines[3], line(3, "普通高校中本科院校数", "   3"));  // 11 and 12 only
    EXPECT_EQ(lines[4], line(3, "普通高校中专科院校数", "   2"));  // 13 only
    EXPECT_EQ(lines[5], line(3, "普通高校中高职院校数", "   0"));  // category 13
    EXPECT_EQ(lines[10], line(1, "成人高校计校数学校总数", "   2"));  // rows 06 and 07 do not count
    EXPECT_EQ(lines[26], line(1, "民办的其他高等教育机构总数", "   1"));
    EXPECT_EQ(lines[27], line(3, "民办的其他高等教育机构中学历文凭考试机构", "   1"));
    EXPECT_EQ(lines[28], line(3, "民办的其他高等教育机构中非学历文凭考试机构", "   0"));
}

TEST_F(SchoolCount, TheMenuBarShowsTheReportWithoutFooter)
{
    shell::runCommand("数据校验 > 查数据库中的校数");
    flush();
    auto* w = dynamic_cast<shell::MessageWindow*>(windows::find("xxerr9"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->shownLines().size(), 28u);
    EXPECT_EQ(w->shownLines()[2], line(1, "普通高校计校数学校总数", "   7"));
    EXPECT_TRUE(model::globals().j1);
}

}  // namespace
}  // namespace qv::test
