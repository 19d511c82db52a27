// The six fillers: blank rows from the row catalogues, empty rows, the school
// to print, whole tables with the cover sheet; what a missing catalogue or
// table does.
#include "fixture.h"

#include "printing/fillers.h"

namespace qv::test {
namespace {

class FillerTest : public PrintTest {};

TEST_F(FillerTest, BlankRowsComeFromTheirCatalogueInStoredOrder)
{
    // Stale rows of an earlier print go.
    addRow("pgjj231", "10009", {{"bhname", "旧行"}});
    printing::genpremp("\\Quenvar\\local\\pgjj231.dbf", "gjj231");
    ASSERT_EQ(rows("pgjj231"), 9u);
    EXPECT_EQ(cell("pgjj231", 0, "bh"), "01");
    EXPECT_EQ(cell("pgjj231", 0, "bhname"), "博士研究生");
    EXPECT_EQ(cell("pgjj231", 8, "bh"), "09");
    EXPECT_EQ(cell("pgjj231", 0, "xxdm"), "");
    EXPECT_EQ(cell("pgjj231", 0, "x1"), "0");

    // Per-major: the catalogue's rows, the name in the own-name column, then 14 empty rows.
    printing::genprepz("\\Quenvar\\local\\pgjj214", "gjj214");
    ASSERT_EQ(rows("pgjj214"), 9u + 14);
    EXPECT_EQ(cell("pgjj214", 0, "zydm"), "001");
    EXPECT_EQ(cell("pgjj214", 0, "zydmname2"), "总  计");
    EXPECT_EQ(cell("pgjj214", 0, "zydmname1"), "");
    EXPECT_EQ(cell("pgjj214", 8, "zydm"), "462");
    for (std::size_t i = 9; i < 23; ++i)
        EXPECT_EQ(cell("pgjj214", i, "zydm"), "") << i;

    // 921 and 922, base and summary: the three-character rows of bhgjj3.
    printing::genpremp1("\\Quenvar\\local\\pgjz921", "gjz921");
    ASSERT_EQ(rows("pgjz921"), 7u);
    EXPECT_EQ(cell("pgjz921", 0, "bh"), "100");
    EXPECT_EQ(cell("pgjz921", 0, "bhname"), "学校产权（有国有土地使用证）");

    // The continuation sheet: 21 empty rows.
    printing::genprep1("\\Quenvar\\local\\pgjj211");
    EXPECT_EQ(rows("pgjj211"), 21u);
}

TEST_F(FillerTest, WithoutTheCatalogueThePrintTableStaysEmpty)
{
    addRow("pgjj231", "10001", {{"bhname", "旧行"}});
    addRow("pgjj211", "10001", {{"zydm", "001"}});
    fs::remove(engine::localDir() / "bhgjj.dbf");
    fs::remove(engine::localDir() / "bhzydm1.dbf");
    printing::genpremp("\\Quenvar\\local\\pgjj231", "gjj231");
    printing::genprepz("\\Quenvar\\local\\pgjj211", "gjj211");
    EXPECT_EQ(rows("pgjj231"), 0u);
    EXPECT_EQ(rows("pgjj211"), 0u);  // no empty rows either
}

TEST_F(FillerTest, OneSchoolTakesTheRowsOfTheSchoolToPrint)
{
    addRow("gjj231", "10001", {{"bh", "01"}, {"x1", "11"}});
    addRow("gjj231", "10002", {{"bh", "01"}, {"x1", "22"}});
    addRow("gjj231", "10001", {{"bh", "02"}, {"x1", "12"}});
    addRow("gjj231", "", {{"bh", "01"}, {"x1", "99"}});
    printing::genprdax("\\Quenvar\\data\\gjj231", "\\Quenvar\\local\\pgjj231");
    ASSERT_EQ(rows("pgjj231"), 2u);
    EXPECT_EQ(cell("pgjj231", 0, "x1"), "11");
    EXPECT_EQ(cell("pgjj231", 1, "x1"), "12");
    EXPECT_EQ(cell("pgjj231", 1, "xxmc"), "甲大学");

    // A code that no row carries: an empty print table.
    shell::setControl("xxdm1", {{"xxdm", "10009"}});
    printing::genprdax("\\Quenvar\\data\\gjj231", "\\Quenvar\\local\\pgjj231");
    EXPECT_EQ(rows("pgjj231"), 0u);
    // A blank school to print takes only the rows whose code is blank.
    shell::setControl("xxdm1", {{"xxdm", ""}});
    printing::genprdax("\\Quenvar\\data\\gjj231", "\\Quenvar\\local\\pgjj231");
    ASSERT_EQ(rows("pgjj231"), 1u);
    EXPECT_EQ(cell("pgjj231", 0, "x1"), "99");
}

TEST_F(FillerTest, WholeTableWithTheCoverSheetFirst)
{
    addRow("gjz11", "", {{"provname", "教育部"}});
    addRow("gjz12", "", {{"bh", "01"}, {"x1", "5"}});
    addRow("gjz12", "", {{"bh", "02"}, {"x1", "6"}});
    printing::genprdaz("\\Quenvar\\data\\gjz12.dbf", "\\Quenvar\\local\\pgjz12.dbf", true);
    EXPECT_EQ(rows("pgjz12"), 2u);
    ASSERT_EQ(rows("pgjz11"), 1u);
    EXPECT_EQ(cell("pgjz11", 0, "provname"), "教育部");
    // Without the flag the cover is left as it is.
    {
        engine::Table c = model::openTable("gjz11", engine::OpenMode::Exclusive);
        c.record(0).setText("provname", "北京市教育委员会");
        c.save();
    }
    printing::genprdaz("\\Quenvar\\data\\gjz12", "\\Quenvar\\local\\pgjz12", false);
    EXPECT_EQ(cell("pgjz11", 0, "provname"), "教育部");
    printing::genprdaz("\\Quenvar\\data\\gjz12", "\\Quenvar\\local\\pgjz12", true);
    EXPECT_EQ(cell("pgjz11", 0, "provname"), "北京市教育委员会");
}

// A missing source or print table names the table; the print table keeps
// its rows when the source is missing.
TEST_F(FillerTest, MissingTablesAreErrorsNamingThem)
{
    addRow("pgjj231", "10001", {{"bh", "01"}});
    fs::remove(engine::dataDir() / "gjj231.dbf");
    try {
        printing::genprdax("\\Quenvar\\data\\gjj231", "\\Quenvar\\local\\pgjj231");
        FAIL() << "no error";
    } catch (const engine::TableError& e) {
        EXPECT_TRUE(has(e.what(), "gjj231")) << e.what();
    }
    EXPECT_EQ(rows("pgjj231"), 1u);
    fs::remove(engine::localDir() / "pgjj24.dbf");
    EXPECT_THROW(printing::genpremp("\\Quenvar\\local\\pgjj24", "gjj24"), engine::TableError);
}

TEST_F(FillerTest, RegisteredUnderTheirNames)
{
    progs::run("genpremp", {std::string("\\Quenvar\\local\\pgjz131"), std::string("gjz131")});
    EXPECT_GT(rows("pgjz131"), 0u);
    progs::run("genprep1", {std::string("\\Quenvar\\local\\pgjj25")});
    EXPECT_EQ(rows("pgjj25"), 21u);
    for (const char* name : {"genpremp", "genprepz", "genpremp1", "genprep1", "genprdax", "genprdaz", "genfkdy211",
                             "genfkdy212", "genfkdy213", "genfkdy214", "genfkdy25", "glprglqb", "glprglal", "glprjgqb",
                             "glprjgtb"})
        EXPECT_TRUE(progs::has(name)) << name;
}

}  // namespace
}  // namespace qv::test
