// The per-discipline tables: the school's summary rows, then the discipline,
// class and flag rows summing its majors.
#include "fixture.h"

#include "engine/text.h"
#include "model/msglog.h"
#include "printing/discipline.h"

namespace qv::test {
namespace {

class DisciplineTest : public PrintTest {
protected:
    // The value of x1 on the discipline row named `name` of local\<table>fk.
    static std::string sum(const std::string& table, const std::string& name, const std::string& field = "x1")
    {
        engine::Table t = model::openTable(table + "fk");
        for (std::size_t i = 0; i < t.size(); ++i)
            if (engine::trim(t.record(i).text("zydmname2")) == name)
                return t.record(i).num(field).toString(0);
        return "none";
    }
    static std::vector<std::string> codes(const std::string& table)
    {
        engine::Table t = model::openTable(table + "fk");
        std::vector<std::string> v;
        for (std::size_t i = 0; i < t.size(); ++i)
            v.push_back(t.record(i).trimmed("zydm"));
        return v;
    }
    static void summaryRow(const std::string& table, const std::string& school = "10001")
    {
        addRow(table, school, {{"zydm", "001"}, {"zydmname2", "总  计"}, {"x1", "999"}, {"provcode", "11"}});
    }
    static std::vector<std::string> log() { return model::MessageLog().lines(); }
};

TEST_F(DisciplineTest, GraduateMajorsCountByCategoryAndDiscipline)
{
    summaryRow("gjj211");
    addRow("gjj211", "10001", {{"zydm", "002"}, {"x1", "400"}});
    addRow("gjj211", "10001", {{"zydm", "112050101"}, {"x1", "1"}, {"x9", "9"}});   // row 5
    addRow("gjj211", "10001", {{"zydm", "142050101"}, {"x1", "2"}});                 // counts nowhere
    addRow("gjj211", "10001", {{"zydm", "152450101"}, {"x1", "4"}});                 // row 17
    addRow("gjj211", "10001", {{"zydm", "113050102"}, {"x1", "8"}});                 // row 5
    addRow("gjj211", "10001", {{"zydm", "1120A0101"}, {"x1", "16"}});                // 0A: nowhere
    addRow("gjj211", "10002", {{"zydm", "112050101"}, {"x1", "32"}});                // another school
    printing::buildDisciplineTable("gjj211");
    const std::vector<std::string> c = codes("gjj211");
    ASSERT_EQ(c.size(), 2u + 31);
    EXPECT_EQ(c[0], "001");  // summary rows first, as stored
    EXPECT_EQ(c[1], "002");
    EXPECT_EQ(c[2], "01");
    EXPECT_EQ(c[6], "05");
    EXPECT_EQ(sum("gjj211", "文学"), "9");
    EXPECT_EQ(sum("gjj211", "文学", "x9"), "9");
    EXPECT_EQ(cell("gjj211fk", 2 + 16, "x1"), "4");  // discipline row 17: category 45
    EXPECT_EQ(sum("gjj211", "总  计"), "999");
    // Every row carries the header of the first; the discipline rows no address code.
    EXPECT_EQ(cell("gjj211fk", 20, "xxdm"), "10001");
    EXPECT_EQ(cell("gjj211fk", 20, "provcode"), "11");
    EXPECT_EQ(cell("gjj211fk", 20, "zydmname1"), cell("gjj211fk", 20, "zydmname2"));

    // Another school next: only its rows remain.
    summaryRow("gjj211", "10002");
    shell::setControl("xxdm1", {{"xxdm", "10002"}});
    printing::buildDisciplineTable("gjj211");
    EXPECT_EQ(sum("gjj211", "文学"), "32");
    EXPECT_EQ(codes("gjj211").size(), 1u + 31);
}

TEST_F(DisciplineTest, CollegeMajorsAddToDisciplineClassAndFlagRows)
{
    summaryRow("gjj213");
    addRow("gjj213", "10001", {{"zydm", "3220502010"}, {"x1", "1"}});  // discipline 05 and class 0502
    addRow("gjj213", "10001", {{"zydm", "3230504011"}, {"x1", "2"}});  // 05, 0504 and the flag
    addRow("gjj213", "10001", {{"zydm", "3320801010"}, {"x1", "4"}});  // 08
    addRow("gjj213", "10001", {{"zydm", "3120801010"}, {"x1", "8"}});  // category 312: nowhere
    addRow("gjj213", "10001", {{"zydm", "3221201011"}, {"x1", "16"}});  // 12: no discipline, but the flag
    printing::buildDisciplineTable("gjj213");
    const std::vector<std::string> c = codes("gjj213");
    ASSERT_EQ(c.size(), 1u + 14);
    EXPECT_EQ((std::vector<std::string>(c.begin() + 1, c.begin() + 9)),
              (std::vector<std::string>{"01", "02", "03", "04", "05", "0502", "0504", "06"}));
    EXPECT_EQ(c.back(), "1");
    EXPECT_EQ(cell("gjj213fk", 1 + 4, "x1"), "3");   // 05
    EXPECT_EQ(cell("gjj213fk", 1 + 5, "x1"), "1");   // 0502
    EXPECT_EQ(cell("gjj213fk", 1 + 6, "x1"), "2");   // 0504
    EXPECT_EQ(cell("gjj213fk", 1 + 9, "x1"), "4");   // 08 is row 10
    EXPECT_EQ(cell("gjj213fk", 1 + 13, "x1"), "18"); // the flag

    // 214: no class 0504 row, 13 rows.
    summaryRow("gjj214");
    addRow("gjj214", "10001", {{"zydm", "4520502010"}, {"x1", "5"}});
    printing::buildDisciplineTable("gjj214");
    ASSERT_EQ(codes("gjj214").size(), 1u + 13);
    EXPECT_EQ(codes("gjj214")[7], "06");
    EXPECT_EQ(cell("gjj214fk", 1 + 5, "x1"), "5");
}

TEST_F(DisciplineTest, Table212ReadsTheMappedCodeAndReportsOutOfRange)
{
    model::startReport(0, "报告");
    summaryRow("gjj212");
    addRow("gjj212", "10001", {{"zydm", "2130806050"}, {"zydmdz", "2130806051"}, {"x1", "1"}});  // 08 and flag
    addRow("gjj212", "10001", {{"zydm", "2220101010"}, {"zydmdz", "2220101010"}, {"x1", "2"}});  // 222 counts
    addRow("gjj212", "10001", {{"zydm", "2230101010"}, {"zydmdz", "2230101010"}, {"x1", "4"}});  // 223 does not
    addRow("gjj212", "10001", {{"zydm", "2121201011"}, {"zydmdz", "2121201011"}, {"x1", "8"}});  // 12: flag, warned
    addRow("gjj212", "10001", {{"zydm", "2231201010"}, {"zydmdz", "2231201010"}, {"x1", "16"}}); // 223, 12: warned
    addRow("gjj212", "10001", {{"zydm", "2120801010"}, {"zydmdz", "212"}, {"x1", "32"}});        // unmapped: nowhere
    printing::buildDisciplineTable("gjj212");
    EXPECT_EQ(sum("gjj212", "工学"), "1");
    EXPECT_EQ(sum("gjj212", "哲学"), "2");
    EXPECT_EQ(sum("gjj212", "其中:标记专业"), "9");
    EXPECT_EQ(log(), (std::vector<std::string>{
                         "报告",
                         "gjj212->学校(10001)->专业代码(2121201011)==> 超界，请核实",
                         "gjj212->学校(10001)->专业代码(2231201010)的对照专业代码(2231201010)==> 超界，请核实",
                     }));

    // With the flag the log is started afresh by the builder.
    printing::buildDisciplineTable("gjj212", true);
    EXPECT_EQ(log().front(), std::string(45, ' ') + "gjj212->生成分科数据");
    EXPECT_EQ(log().size(), 3u);
}

TEST_F(DisciplineTest, ShortCatalogueAndMissingTables)
{
    summaryRow("gjj25");
    addRow("gjj25", "10001", {{"zydm", "552450101"}, {"x1", "7"}});  // discipline 45: row 17
    // A catalogue of two rows for 25: the rest blank, with their sums.
    {
        engine::Table c = model::openTable("bhzydm3", engine::OpenMode::Exclusive);
        c.remove([n = 0](const engine::Record& r) mutable {
            return engine::trim(r.text("tabcode")) == "gjj25" && ++n > 2;
        });
        c.pack();
        c.save();
    }
    printing::buildDisciplineTable("gjj25");
    ASSERT_EQ(codes("gjj25").size(), 1u + 31);
    EXPECT_EQ(cell("gjj25fk", 1 + 16, "zydm"), "");
    EXPECT_EQ(cell("gjj25fk", 1 + 16, "x1"), "7");

    // A school without summary rows: rows with a blank header, none printed.
    addRow("gjj213", "10001", {{"zydm", "3220502010"}, {"x1", "1"}});
    printing::fill({printing::JobKind::ByDiscipline, "gjj213"});
    EXPECT_EQ(rows("gjj213fk"), 14u);
    EXPECT_EQ(cell("gjj213fk", 4, "x1"), "1");
    EXPECT_EQ(cell("gjj213fk", 4, "xxdm"), "");
    EXPECT_EQ(rows("pgjj213"), 0u);

    // Without the catalogue or the base table the table is left empty.
    fs::remove(engine::localDir() / "bhzydm3.dbf");
    printing::buildDisciplineTable("gjj25");
    EXPECT_EQ(rows("gjj25fk"), 0u);
}

TEST_F(DisciplineTest, AFailedBuildNeverPrintsTheLastResult)
{
    summaryRow("gjj214");
    printing::fill({printing::JobKind::ByDiscipline, "gjj214"});
    EXPECT_EQ(rows("pgjj214"), 1u + 13);
    fs::remove(engine::dataDir() / "gjj214.dbf");
    printing::fill({printing::JobKind::ByDiscipline, "gjj214"});
    EXPECT_EQ(rows("gjj214fk"), 0u);
    EXPECT_EQ(rows("pgjj214"), 0u);
}

}  // namespace
}  // namespace qv::test
