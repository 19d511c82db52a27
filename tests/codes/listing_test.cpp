#include "fixture.h"

#include "report/report.h"
#include "support/waits.h"

#include <QProcess>

namespace qv::test {
namespace {

class ListingTest : public CodesTest {
protected:
    void SetUp() override
    {
        CodesTest::SetUp();
        addSchool("10003", "丙大学", "12", "13普通高等学校：专科院校：高等专科学校", "911北京市教育委员会");
        addSchool("10001", "甲大学", "11");
        addSchool("50002", "乙学院", "11", "41成人高等学校：职工高校", "811北京市其他部门");
    }

    static std::vector<std::string> listed() { return column("pxdm", "xxdm"); }
};

TEST_F(ListingTest, CoversTheSchoolsOfTheLevelNumberedInCodeOrder)
{
    setLevel("1", "00", "全国");
    EXPECT_EQ(codes::fillSchoolListing(model::tablePath("gjj11"), 1), 3);
    EXPECT_EQ(listed(), (std::vector<std::string>{"10001", "10003", "50002"}));
    EXPECT_EQ(column("pxdm", "xh"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_FALSE(engine::Table::exists(engine::tempDir() / "pxdm"));

    setLevel("2", "11", "北京");
    EXPECT_EQ(codes::fillSchoolListing(model::tablePath("gjj11"), 1), 2);
    EXPECT_EQ(listed(), (std::vector<std::string>{"10001", "50002"}));
    EXPECT_EQ(column("pxdm", "xh"), (std::vector<std::string>{"1", "2"}));

    setLevel("3", "11", "北京");
    shell::setControl("flag1", {{"xxdm", "10003"}});
    EXPECT_EQ(codes::fillSchoolListing(model::tablePath("gjj11"), 1), 1);
    EXPECT_EQ(listed(), std::vector<std::string>{"10003"});
    shell::setControl("flag1", {{"xxdm", "19999"}});
    EXPECT_EQ(codes::fillSchoolListing(model::tablePath("gjj11"), 1), 0);
    EXPECT_TRUE(listed().empty());
    // No current school: no school is listed, not every one.
    shell::setControl("flag1", {{"xxdm", ""}});
    EXPECT_EQ(codes::fillSchoolListing(model::tablePath("gjj11"), 1), 0);
    EXPECT_TRUE(listed().empty());

    // Any other level leaves the print table as it is.
    shell::setControl("flag1", {{"level1", "4"}});
    EXPECT_EQ(codes::fillSchoolListing(model::tablePath("gjj11"), 1), -1);
}

TEST_F(ListingTest, FormatOneCutsTheCodesOffTheTexts)
{
    setLevel("1", "00", "全国");
    progs::run("genpxxdm", std::string("\\Quenvar\\data\\gjj11"));
    EXPECT_EQ(column("pxdm", "bxlxname").front(), "普通高等学校：本科院校：大学");
    EXPECT_EQ(column("pxdm", "xzlbname").front(), "综合大学");
    EXPECT_EQ(column("pxdm", "xxjbzname"), (std::vector<std::string>{"Harnel", "北京市教育委员会", "北京市其他部门"}));
    EXPECT_EQ(column("pxdm", "provname").front(), "省11");
}

TEST_F(ListingTest, RendersEverySchoolToPdfInCodeOrder)
{
    setLevel("1", "00", "全国");
    for (int i = 0; i < 60; ++i)
        addSchool(std::to_string(60100 + i), "学校" + std::to_string(i), "13", "51民办的其他高等教育机构", "999民办");
    progs::run("genpxxdm", std::string("\\Quenvar\\data\\gjj11"));
    const auto pdf = root / "pxxjdm.pdf";
    const int pages = report::runReport("pxxjdm", report::Destination::Pdf, 0, 0, pdf);
    EXPECT_GE(pages, 2);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QString::fromStdString(pdf.string()), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(qv::test::kWaitGuardMs));
    const std::string text = p.readAllStandardOutput().toStdString();
    EXPECT_NE(text.find("学校(机构)代码表"), std::string::npos);
    std::vector<std::string> codes = column("gjj11", "xxdm");
    std::sort(codes.begin(), codes.end());
    std::size_t at = 0;
    for (const std::string& c : codes) {
        const std::size_t found = text.find(c, at);
        ASSERT_NE(found, std::string::npos) << c << " missing or out of order";
        at = found + c.size();
    }
    EXPECT_NE(text.find("普通高等学校：专科院校：高等专科学校"), std::string::npos);
}

TEST_F(ListingTest, FormatTwoListsTheContacts)
{
    setLevel("1", "00", "全国");
    {
        engine::Table t = model::openTable("gjj11");
        t.record(1).setText("yzbm", "100001");
        t.record(1).setText("tbr", "填表人甲");
        t.save();
    }
    progs::run("genpxxdm1", std::string("\\Quenvar\\data\\gjj11"));
    EXPECT_EQ(column("pxdm", "yzbm").front(), "100001");
    EXPECT_EQ(column("pxdm", "tbr").front(), "填表人甲");
    EXPECT_EQ(column("pxdm", "lxdh").front(), "010  -12345678");
    EXPECT_GE(report::runReport("pxxjdm1", report::Destination::Pdf, 0, 0, root / "p1.pdf"), 1);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QString::fromStdString((root / "p1.pdf").string()),
                                          QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(qv::test::kWaitGuardMs));
    const std::string text = p.readAllStandardOutput().toStdString();
    for (const char* shown : {"学校(机构)联系方式表", "填表人", "10001", "甲大学", "100001", "填表人甲"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown;
}

TEST_F(ListingTest, FormatTwoEmptiesThePrintTableAndTakesAnEmptyChoiceForEverySchool)
{
    addSchool("10001", "甲大学分校", "11");
    setLevel("1", "00", "全国");
    progs::run("genpxxdm", std::string("\\Quenvar\\data\\gjj11"));
    progs::run("genpxxdm1", std::string("\\Quenvar\\data\\gjj11"));
    // A shared code is listed once per row; nothing of format one is left.
    EXPECT_EQ(listed(), (std::vector<std::string>{"10001", "10001", "10003", "50002"}));
    EXPECT_EQ(column("pxdm", "xh"), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(column("pxdm", "xxmc")[1], "甲大学分校");
    for (const char* f : {"provname", "bxlxname", "xzlbname", "xxjbzname"})
        EXPECT_EQ(column("pxdm", f), std::vector<std::string>(4, "")) << f;

    const std::vector<std::tuple<std::string, std::string, std::string, std::size_t>> cases = {
        {"2", "12", "", 1}, {"2", "", "", 4}, {"3", "11", "", 4}, {"3", "11", "50002", 1},
    };
    for (const auto& [level, dist, school, rows] : cases) {
        setLevel(level, dist, "");
        shell::setControl("flag1", {{"xxdm", school}});
        progs::run("genpxxdm1", std::string("\\Quenvar\\data\\gjj11"));
        EXPECT_EQ(listed().size(), rows) << level << "/" << dist << "/" << school;
    }
}

TEST_F(ListingTest, PickListsOfTheUnitEditorsAreSortedByCode)
{
    {
        engine::Table t = model::openTable("xxjbz");
        engine::Record r = t.appendBlank();
        r.setText("xxjbz", "100");
        r.setText("xxjbzname", "某部");
        t.save();
    }
    progs::run("combtem2", std::string("\\Quenvar\\local\\xxjbz"));
    const auto codes2 = column("combtemp", "xxjbz");
    EXPECT_TRUE(std::is_sorted(codes2.begin(), codes2.end()));
    EXPECT_EQ(codes2.front(), "100");
    progs::run("combtem1", std::string("\\Quenvar\\local\\prov_cod"));
    const auto codes1 = column("combtemp", "code1");
    EXPECT_EQ(codes1.front(), "00");
    EXPECT_EQ(codes1.size(), column("prov_cod", "code1").size());
}

TEST_F(ListingTest, ViewerCopyFollowsTheProvince)
{
    EXPECT_EQ(column("gjj11", "xxdm").size(), 3u);
    auto size = [](std::size_t option, const char* prov) { return engine::Table::open(codes::viewerCopy(option, prov)).size(); };
    EXPECT_EQ(size(0, "00"), 3u);
    EXPECT_EQ(size(0, "11"), 2u);
    EXPECT_EQ(size(2, "11"), column("xxjbz", "xxjbz").size());
    EXPECT_EQ(size(5, "00"), column("dqdm", "distcode").size());
    codes::viewerCopy(5, "11");
    const auto dq = column("../temp/t1", "distcode");
    EXPECT_GT(dq.size(), 0u);
    for (const std::string& d : dq)
        EXPECT_EQ(d.substr(0, 2), "11");
}

}  // namespace
}  // namespace qv::test
