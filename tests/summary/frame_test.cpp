// The builder frame: the log, missing inputs, row names, the unit stamp,
// the classification over one province, every builder against its layout.
#include "summary/fixture.h"

#include "engine/table.h"
#include "model/layout.h"
#include "model/readcache.h"
#include "summary/frame.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

namespace qv::summary::test {
namespace {

class Frame : public ::testing::Test {
protected:
    void SetUp() override
    {
        root.school("11001");
        root.school("12001", {{"provcode", "12"}, {"provname", "天津市"}});
        root.school("81001", {{"provcode", "12"}, {"provname", "天津市"}});
        root.row("gjj211", "11001", "112070101", {{1, 1}});
        root.row("gjj211", "12001", "112070101", {{1, 2}});
        root.row("gjj211", "81001", "112070101", {{1, 4}});
        root.row("gjj211", "12001", "112990101", {{1, 8}});  // out of range
    }

    Root root;
};

const std::string kOut = "gjj211->学校(12001)->专业(112990101)==> 超界";

TEST_F(Frame, WithoutAFreshLogTheLinesAreAppended)
{
    root.seedLog({"  [数据汇总报告]", "an earlier line"});
    EXPECT_EQ(root.run("gengjz221", false), (std::vector<std::string>{"  [数据汇总报告]", "an earlier line", kOut}));
    EXPECT_EQ(root.figures("gjz221")[0][0], 7);
}

TEST_F(Frame, AMissingInputIsSaidAndTheOldTableStays)
{
    root.level("2", "11", "北京");
    root.run("gengjz131");
    const Matrix before = root.figures("gjz131");
    root.remove("gjj27");
    root.remove("gjj28");
    root.row("gjj211", "11001", "122010101", {{1, 1000}});
    EXPECT_EQ(root.run("gengjz131"), (std::vector<std::string>{header("gjz131"), missing(root, "data", "gjj27", "gjz131"),
                                                              missing(root, "data", "gjj28", "gjz131")}));
    EXPECT_EQ(root.figures("gjz131"), before);
    EXPECT_EQ(root.column("gjz131", "provcode"), std::vector<std::string>(21, "11"));

    root.remove("bhgjj");
    EXPECT_EQ(root.run("gengjz221"), (std::vector<std::string>{header("gjz221"), missing(root, "local", "bhgjj", "gjz221")}));
    root.remove("gjz221");
    EXPECT_EQ(root.run("gengjz221", false).back(), missing(root, "data", "gjz221", "gjz221"));
}

TEST_F(Frame, RowNamesComeFromTheCatalogueByNumber)
{
    {
        engine::Table t = model::openTable("bhgjj", engine::OpenMode::Exclusive);
        t.remove([](const engine::Record& r) { return r.trimmed("tabcode") == "gjz221" && r.trimmed("bh") == "03"; });
        t.pack();
        engine::Record r = t.appendBlank();
        r.setText("tabcode", "gjz221");
        r.setText("bh", " 2");
        r.setText("bhname", "女生");
        t.save();
    }
    root.run("gengjz221");
    const auto names = root.column("gjz221", "bhname");
    const auto numbers = root.column("gjz221", "bh");
    ASSERT_EQ(names.size(), 15u);
    EXPECT_EQ(names[1], "女生");
    EXPECT_EQ(numbers[1], " 2");
    EXPECT_EQ(names[2], "");
    EXPECT_EQ(numbers[2], "");
    EXPECT_EQ(root.figures("gjz221")[2], std::vector<long>(16, 0));
}

TEST_F(Frame, TheStampIsTheUnitOfTheLevelOfUse)
{
    root.remove("gjj211");
    root.row("gjj211", "81001", "001", {});  // the first record, of another kind, in another province
    const struct {
        const char* level;
        const char* school;
        std::string code, name;
    } cases[] = {
        {"1", "", "00", "Harnel"},
        {"2", "", "11", "北京"},
        {"3", "11001", "11001", "学校11001"},
        {"4", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        root.level(c.level, "11", "北京", c.school);
        root.run("gengjz222");
        EXPECT_EQ(root.column("gjz222", "provcode"), std::vector<std::string>(15, c.code));
        EXPECT_EQ(root.column("gjz222", "provname"), std::vector<std::string>(15, c.name));
    }
    // An empty first source changes nothing.
    {
        engine::Table t = model::openTable("gjj211", engine::OpenMode::Exclusive);
        t.zap();
        t.save();
    }
    root.level("2", "12", "天津");
    root.run("gengjz131");
    EXPECT_EQ(root.column("gjz131", "provname"), std::vector<std::string>(21, "天津"));
}

TEST_F(Frame, TheClassificationOverOneProvince)
{
    const Builder& b = builderOf("gengjz221");
    std::vector<std::string> missing;
    const Inputs in = loadInputs(inputTables(b), missing);
    ASSERT_TRUE(missing.empty());
    const Figures all = compute(b, in);
    const Figures beijing = compute(b, in, "11");
    const Figures tianjin = compute(b, in, "12");
    EXPECT_EQ(all.rows[0][0], engine::Decimal(7));
    EXPECT_EQ(beijing.rows[0][0], engine::Decimal(1));
    EXPECT_EQ(tianjin.rows[0][0], engine::Decimal(6));
    EXPECT_EQ(all.lines, std::vector<std::string>{kOut});
    EXPECT_TRUE(beijing.lines.empty());
    EXPECT_EQ(tianjin.lines, std::vector<std::string>{kOut});
    // The same inputs give the same figures again.
    EXPECT_EQ(compute(b, in, "12").rows, tianjin.rows);
}

TEST_F(Frame, KindMembersSharingOneClassificationGiveWhatEachGivesAlone)
{
    root.row("gjj211", "81001", "113990101", {{3, 16}});  // out of range, of kind '8'
    const std::vector<std::string> units = {"", "12", "11", "99"};
    const std::vector<std::string> programs = {"gengjz221", "gengjz222", "gengjz223"};
    std::vector<std::vector<Figures>> alone;
    for (const std::string& p : programs) {
        std::vector<std::string> missing;
        alone.push_back(computeUnits(builderOf(p), loadInputs(inputTables(builderOf(p)), missing), units));
    }
    // In one read session the members read the same inputs and share their classification.
    model::ReadSession tables;
    for (std::size_t i = programs.size(); i-- > 0;) {
        SCOPED_TRACE(programs[i]);
        std::vector<std::string> missing;
        const std::vector<Figures> shared =
            computeUnits(builderOf(programs[i]), loadInputs(inputTables(builderOf(programs[i])), missing), units);
        ASSERT_EQ(shared.size(), units.size());
        for (std::size_t u = 0; u < units.size(); ++u) {
            EXPECT_EQ(shared[u].rows, alone[i][u].rows) << units[u];
            EXPECT_EQ(shared[u].lines, alone[i][u].lines) << units[u];
        }
    }
    EXPECT_EQ(alone[0][0].lines.size(), 2u);  // both kinds' lines in the member of every kind
    EXPECT_EQ(alone[1][0].lines, std::vector<std::string>{kOut});
    EXPECT_EQ(alone[2][1].lines.size(), 1u);
    EXPECT_EQ(alone[2][1].rows[0][0], engine::Decimal(4));
}

TEST_F(Frame, ASourceLetGoIsReadAgainByTheNextBuilder)
{
    model::ReadSession tables;
    const fs::path path = model::tablePath("gjj211");
    const std::shared_ptr<const Input> first = readInput("gjj211", path);
    EXPECT_EQ(readInput("gjj211", path), first);  // held for the session
    model::release(path);
    const std::shared_ptr<const Input> again = readInput("gjj211", path);
    EXPECT_NE(again, first);
    EXPECT_EQ(again->size(), first->size());
    EXPECT_EQ(root.run("gengjz221").back(), kOut);
}

TEST_F(Frame, EveryBuilderFitsItsLayout)
{
    const std::vector<std::string> programs = builderPrograms();
    EXPECT_GE(programs.size(), 15u);
    for (const std::string& p : programs) {
        SCOPED_TRACE(p);
        EXPECT_NO_THROW(checkLayout(builderOf(p)));
    }
    Builder wrong = builderOf("gengjz131");
    wrong.rows = 20;
    EXPECT_THROW(checkLayout(wrong), std::logic_error);
}

TEST_F(Frame, ASumTooWideForItsCellIsAnErrorNamingTheTable)
{
    root.run("gengjz133");
    const Matrix before = root.figures("gjz133");
    {
        // An installed table whose first cell takes three digits.
        engine::Structure fields = model::layout("gjz133").fields;
        for (engine::Field& f : fields)
            if (f.name == "x1")
                f.width = 3;
        engine::Table t = engine::Table::create(model::tablePath("gjz133"), fields);
        t.save();
    }
    root.row("gjj28", "11001", "01", {{1, 600}});
    root.row("gjj28", "11001", "01", {{1, 600}});
    try {
        root.run("gengjz133");
        FAIL() << "no error";
    } catch (const engine::TableError& e) {
        EXPECT_NE(std::string(e.what()).find("gjz133"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(root.figures("gjz133").empty());  // the table as it was before the run
    EXPECT_EQ(before.size(), 21u);
}

// Overwrites cell `field` of the first record of school `xxdm` with bytes that are no number.
void spoilCell(const std::string& table, const std::string& xxdm, const std::string& field)
{
    const fs::path path = model::tablePath(table).string() + ".dbf";
    std::size_t rec = 0, offset = 0, recordLength = 0;
    {
        engine::Table t = engine::Table::open(path);
        while (rec < t.size() && t.record(rec).trimmed("xxdm") != xxdm)
            ++rec;
        ASSERT_LT(rec, t.size());
        offset = static_cast<std::size_t>(t.fieldOffset(t.field(field)));
        recordLength = static_cast<std::size_t>(t.recordLength());
    }
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char header[2];
    f.seekg(8);
    f.read(reinterpret_cast<char*>(header), 2);
    f.seekp(static_cast<std::streamoff>(header[0] + header[1] * 256 + rec * recordLength + offset));
    f.write("ab", 2);
    ASSERT_TRUE(f.good());
}

TEST_F(Frame, ACellThatIsNoNumberIsAnErrorOnlyWhereATestTakesIt)
{
    spoilCell("gjj211", "81001", "x1");
    model::ReadSession tables;  // the builders share the decoded source
    EXPECT_NO_THROW(root.run("gengjz222"));  // kind '1': the school of kind '8' is not taken
    EXPECT_EQ(root.figures("gjz222")[0][0], 3);
    try {
        root.run("gengjz223");
        FAIL() << "no error";
    } catch (const engine::TableError& e) {
        EXPECT_NE(std::string(e.what()).find("x1"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace qv::summary::test
