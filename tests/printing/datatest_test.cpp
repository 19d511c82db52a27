// Printing only the tables that hold data: the test over the rows that will
// be printed and every value column, and the four windows.
#include "fixture.h"

#include "printing/datatest.h"

#include <QLabel>
#include <QPushButton>

namespace qv::test {
namespace {

class DataTest : public PrintTest {
protected:
    static void confirm(const char* window)
    {
        QWidget* w = windows::find(window);
        ASSERT_NE(w, nullptr) << window;
        alt(w, Qt::Key_Y);
    }
};

TEST_F(DataTest, TheTestLooksAtThePrintedRowsOverEveryValueColumn)
{
    struct Case {
        const char* table;
        std::vector<std::pair<std::string, PrintTest::Values>> rows;  // school, values
        bool data;
    };
    const std::vector<Case> cases = {
        {"gjz131", {}, false},
        {"gjz131", {{"", {{"bh", "01"}}}}, false},
        // Any row: the first may be zero.
        {"gjz211", {{"", {{"bh", "01"}}}, {"", {{"bh", "02"}, {"x3", "1"}}}}, true},
        {"gjz131", {{"", {{"bh", "01"}, {"x7", "-2"}}}}, true},
        // Every value column: x8 of 4121, x5 of 922, x14 of 631 count.
        {"gjz4121", {{"", {{"bh", "01"}, {"x8", "3"}}}}, true},
        {"gjz922", {{"", {{"bh", "01"}, {"x5", "3"}}}}, true},
        {"gjz631", {{"", {{"bh", "01"}, {"x14", "3"}}}}, true},
        // Base tables: the rows of the school to print only.
        {"gjj222", {{"10002", {{"bh", "01"}, {"x1", "5"}}}}, false},
        {"gjj222", {{"10002", {{"bh", "01"}}}, {"10001", {{"bh", "01"}, {"x8", "5"}}}}, true},
        {"gjj32", {{"10001", {{"bh", "01"}, {"x14", "1"}}}}, true},
    };
    for (const Case& c : cases) {
        {
            engine::Table t = model::openTable(c.table, engine::OpenMode::Exclusive);
            t.zap();
            t.save();
        }
        for (const auto& [school, values] : c.rows)
            addRow(c.table, school, values);
        const bool base = std::string(c.table).rfind("gjj", 0) == 0;
        EXPECT_EQ(printing::holdsData(c.table, base ? std::optional<std::string>("10001") : std::nullopt), c.data)
            << c.table << " " << c.rows.size();
    }
    for (const char* always : {"gjj11", "gjj91", "gjj921", "gjj922", "gjj93"})
        EXPECT_FALSE(printing::hasDataTest(always)) << always;
    EXPECT_TRUE(printing::hasDataTest("gjj231"));
}

TEST_F(DataTest, SummaryRunPrintsTheTablesHoldingDataInListOrder)
{
    addRow("gjz11", "", {{"provname", "测试单位"}});
    addRow("gjz131", "", {{"bh", "01"}, {"x1", "4"}});
    addRow("gjz922", "", {{"bh", "01"}, {"x6", "2"}});
    addRow("pgjz11", "", {{"provname", "旧封面"}});
    shell::runCommand("预览打印报表 > 综表打印 > 全部综表预览打印（只打印有数据的综表）");
    QWidget* w = windows::find("prznetabn");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("综表预览打印"));
    const QStringList labels = texts(w);
    EXPECT_EQ(labels, (QStringList{"只预览打印有数据的综表", "没有数据的综表不打印", "确定&Y", "返回&N"}));
    confirm("prznetabn");
    EXPECT_FALSE(isOpen("prznetabn"));
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(sent(), (std::vector<std::string>{"pgjz131", "pgjz922"}));
    EXPECT_EQ(report::captures()[0].destination, report::Destination::Preview);
    // 高综12 held nothing: its cover sheet was not refilled.
    EXPECT_EQ(cell("pgjz11", 0, "provname"), "旧封面");
    EXPECT_TRUE(messages.empty());

    // The printer twin: the same caption and labels, to the printer; 高综12
    // with data brings its cover along.
    addRow("gjz12", "", {{"bh", "11"}, {"x8", "1"}});
    report::setCapture(root / "out2");
    shell::runCommand("预览打印报表 > 综表打印 > 全部综表直接打印（只打印有数据的综表）");
    QWidget* p = windows::find("prznetabnp");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), QStringLiteral("综表预览打印"));
    EXPECT_EQ(texts(p), labels);  // the first window is gone by now
    confirm("prznetabnp");
    EXPECT_EQ(sent(), (std::vector<std::string>{"pgjz12", "pgjz131", "pgjz922"}));
    EXPECT_EQ(report::captures()[0].destination, report::Destination::Printer);
    EXPECT_EQ(cell("pgjz11", 0, "provname"), "测试单位");
}

TEST_F(DataTest, BaseRunPrintsTheSchoolsTablesAndPrunesTheOwnershipRows)
{
    addRow("gjj231", "10002", {{"bh", "01"}, {"x1", "3"}});   // another school's data only
    addRow("gjj221", "10001", {{"bh", "01"}, {"x16", "2"}});
    addRow("gjj921", "10001", {{"bh", "100"}, {"x2", "5"}});
    addRow("gjj921", "10001", {{"bh", "200"}});                               // goes
    addRow("gjj921", "10001", {{"bh", "300"}, {"x1", "证书123"}});            // stays
    addRow("gjj922", "10001", {{"bh", "100"}, {"x6", "1"}});                  // stays: x6 counts
    addRow("gjj922", "10001", {{"bh", "200"}});                               // goes
    const std::size_t dataRows = rows("gjj921");
    shell::runCommand("预览打印报表 > 基表打印 > 全部基表直接打印（只打印有数据的基表）");
    QWidget* w = windows::find("prjnetabnp");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("基表打印"));
    EXPECT_EQ(texts(w), (QStringList{"只打印有数据的基表", "没有数据的基表不打印", "确定&Y", "返回&N"}));
    confirm("prjnetabnp");
    EXPECT_EQ(sent(), (std::vector<std::string>{"pgjj11", "pgjj221", "pgjj91", "pgjj91x", "pgjj921", "pgjj922",
                                                "pgjj93"}));
    EXPECT_EQ(rows("pgjj921"), 2u);
    EXPECT_EQ(rows("pgjj922"), 1u);
    EXPECT_EQ(rows("gjj921"), dataRows);  // the data table as it was
    EXPECT_EQ(rows("pgjj231"), 0u);       // a skipped table's print table is not touched
    EXPECT_FALSE(model::globals().j1);
}

TEST_F(DataTest, ReturnPrintsNothing)
{
    addRow("gjz131", "", {{"bh", "01"}, {"x1", "4"}});
    addRow("pgjz131", "", {{"bh", "09"}});
    shell::runCommand("预览打印报表 > 基表打印 > 全部基表预览打印（只打印有数据的基表）");
    QWidget* w = windows::find("prjnetabn");
    ASSERT_NE(w, nullptr);
    alt(w, Qt::Key_N);
    EXPECT_FALSE(isOpen("prjnetabn"));
    EXPECT_FALSE(model::globals().j1);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(cell("pgjz131", 0, "bh"), "09");
}

// A data table that is missing is named at the end; the others print.
TEST_F(DataTest, AMissingDataTableIsNamedAndTheRunGoesOn)
{
    addRow("gjz131", "", {{"bh", "01"}, {"x1", "4"}});
    fs::remove(engine::dataDir() / "gjz132.dbf");
    report::JobRun run;
    EXPECT_EQ(printing::printSummariesWithData(printing::toPreview(), run), std::vector<std::string>{"gjz131"});
    ASSERT_EQ(run.failures().size(), 1u);
    EXPECT_EQ(run.failures()[0].job, "gjz132");
    EXPECT_TRUE(has(run.failures()[0].reason, "gjz132")) << run.failures()[0].reason;
}

}  // namespace
}  // namespace qv::test
