// Transcription prints by print number and the zero-line choice.
#include "fixture.h"

#include "printing/numbers.h"

#include <QRadioButton>
#include <QLineEdit>

namespace qv::test {
namespace {

using printing::Family;
using printing::Selection;

class NumberTest : public PrintTest {
protected:
    // A national line and a province line of each row of a summary transcription.
    static void summaryLines(const std::string& table, int rowCount)
    {
        for (int r = 1; r <= rowCount; ++r) {
            const std::string bh = (r < 10 ? "0" : "") + std::to_string(r);
            addRow("gl" + table, "", {{"provcode", "00"}, {"bhname", "行" + bh}, {"bh", bh}, {"x1", std::to_string(r)}});
            addRow("gl" + table, "", {{"provcode", "11"}, {"bhname", " 北京"}, {"bh", bh}, {"x1", "0"}});
        }
    }
    static std::string kindOf(const Selection& s)
    {
        switch (s.kind) {
        case Selection::None: return "none";
        case Selection::All: return "all";
        case Selection::Lines: return (s.byCategory ? "category " : "row ") + s.key;
        }
        return "";
    }
};

TEST_F(NumberTest, APrintNumberPicksARowACategoryOrAll)
{
    struct Case {
        Family family;
        const char* table;
        const char* number;
        const char* picks;
    };
    const std::vector<Case> cases = {
        {Family::Summary, "gjz131", "05", "row 05"},
        {Family::Summary, "gjz12", "10", "row 10"},
        {Family::Summary, "gjz12", "11", "none"},    // 10 rows
        {Family::Summary, "gjz12", "99", "all"},
        {Family::Summary, "gjz12", "", "none"},
        {Family::Summary, "gjz12", "1", "row 01"},   // one digit: its row, not 10 to 19
        {Family::Summary, "gjz12", "00", "none"},
        {Family::Base, "gjj231", "05", "row 05"},
        {Family::Base, "gjj231", "10", "none"},      // 9 rows
        {Family::Base, "gjj231", "995", "all"},
        {Family::Base, "gjj231", "001", "none"},
        {Family::Base, "gjj211", "001", "category 001"},
        {Family::Base, "gjj214", "462", "category 462"},
        {Family::Base, "gjj214", "463", "none"},
        {Family::Base, "gjj212", "05", "category 05"},  // no category begins with 05
        {Family::Base, "gjj213", "99", "all"},
        {Family::Base, "gjj211", "1", "category 001"},
        {Family::Base, "gjj25", "552", "category 552"}, // 25 by category as well
        {Family::Base, "gjj25", "05", "category 05"},
        {Family::Base, "gjj25", "99", "all"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kindOf(printing::selectLines(c.family, c.table, c.number)), c.picks)
            << c.table << " '" << c.number << "'";
    // Without the row catalogue the fixed-row tables print nothing; the
    // per-major tables do not need it.
    fs::remove(engine::localDir() / "bhgjj.dbf");
    EXPECT_EQ(kindOf(printing::selectLines(Family::Summary, "gjz131", "99")), "none");
    EXPECT_EQ(kindOf(printing::selectLines(Family::Base, "gjj231", "99")), "none");
    EXPECT_EQ(kindOf(printing::selectLines(Family::Base, "gjj211", "99")), "all");
}

TEST_F(NumberTest, AllSummaryTranscriptionsPrintOneRowOfEveryTableThatHasIt)
{
    summaryLines("gjz12", 11);
    summaryLines("gjz91", 1);
    summaryLines("gjz523", 3);
    printing::setPrintNumber(Family::Summary, "02");
    shell::runCommand("预览打印报表 > 综表过录表打印 > 全部综表过录表打印");
    flush();
    const std::vector<std::string> printed = sent();
    EXPECT_EQ(printed.front(), "pgjz12gl");
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "pgjz91gl"), 0);  // 91 has one row
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "pgjz523"), 1);
    EXPECT_TRUE(has(sentText(0), "行02 02 2")) << sentText(0);
    EXPECT_TRUE(has(sentText(0), "北京 02")) << sentText(0);
    EXPECT_FALSE(has(sentText(0), "行01")) << sentText(0);
    EXPECT_TRUE(messages.empty());

    // 99: every table whole, 91 twice with one fill each.
    report::setCapture(root / "out2");
    printing::setPrintNumber(Family::Summary, "99");
    shell::runCommand("预览打印报表 > 综表过录表打印 > 全部综表过录表打印");
    flush();
    const std::vector<std::string> all = sent();
    EXPECT_EQ(all.size(), 79u);
    const auto at = std::find(all.begin(), all.end(), "pgjz91gl");
    ASSERT_NE(at, all.end());
    EXPECT_EQ(*(at + 1), "pgjz91glx");
    EXPECT_EQ(rows("pgjz12"), 22u);
}

TEST_F(NumberTest, BaseTranscriptionsByRowOrCategory)
{
    addRow("glgjj211", "", {{"zydmname2", "  大学：总计"}, {"zydm", "001"}, {"x1", "5"}});
    addRow("glgjj211", "", {{"zydmname2", "  大学：博士"}, {"zydm", "110"}, {"x1", "6"}});
    addRow("glgjj231", "", {{"bhname", "  大学：硕士研究生"}, {"bh", "02"}, {"x1", "7"}});
    addRow("glgjj231", "", {{"bhname", "甲大学"}, {"bh", "02"}, {"x1", "7"}});
    addRow("glgjj231", "", {{"bhname", "  大学：博士研究生"}, {"bh", "01"}, {"x1", "8"}});
    addRow("pgjj24", "", {{"bhname", "旧行"}});
    printing::setPrintNumber(Family::Base, "001");
    shell::runCommand("预览打印报表 > 基表过录表打印 > 全部基表过录表打印");
    flush();
    EXPECT_EQ(sent(), (std::vector<std::string>{"glpgjj211", "glpgjj212", "glpgjj213", "glpgjj214", "glpgjj25"}));
    EXPECT_EQ(rows("pgjj211"), 1u);
    EXPECT_EQ(cell("pgjj24", 0, "bhname"), "旧行");  // not printed: untouched

    report::setCapture(root / "out2");
    printing::setPrintNumber(Family::Base, "02");
    shell::runCommand("预览打印报表 > 基表过录表打印 > 全部基表过录表打印");
    flush();
    const std::vector<std::string> printed = sent();
    EXPECT_EQ(printed.size(), 27u) << ::testing::PrintToString(printed);
    EXPECT_EQ(rows("pgjj231"), 2u);
    EXPECT_EQ(rows("pgjj211"), 0u);  // no category begins with 02
}

TEST_F(NumberTest, TheNumberWindowStoresTheNumberAndRemovesTheZeroLines)
{
    summaryLines("gjz131", 2);
    addRow("glgjz922", "", {{"bh", "01"}, {"x6", "1"}});  // x6 counts
    addRow("glgjz922", "", {{"bh", "02"}});
    addRow("glgjz91", "", {{"bh", "01"}});                // 91 keeps its zero lines
    printing::setPrintNumber(Family::Summary, "03");
    shell::runCommand("预览打印报表 > 综表过录表打印 > 过录表打印编号设定与零值选择");
    QWidget* w = windows::find("glbh1");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("综表过录表打印编号设定与零值选择"));
    auto* number = child<QLineEdit>(w, "number");
    EXPECT_EQ(number->text(), QStringLiteral("03"));
    const auto keep = w->findChildren<QRadioButton*>();
    ASSERT_EQ(keep.size(), 2);
    EXPECT_TRUE(keep[0]->isChecked());
    EXPECT_EQ(keep[0]->text().remove('&'), QStringLiteral("不打印数值全为零的数据"));
    number->setFocus();
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("01"));
    alt(w, Qt::Key_Y);
    EXPECT_FALSE(isOpen("glbh1"));
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(printing::printNumber(Family::Summary), "01");
    EXPECT_NE(std::find(waits.begin(), waits.end(), "正在进行综表过录表删零,请稍候..."), waits.end());
    EXPECT_EQ(rows("glgjz131"), 2u);  // the province lines of 0 gone
    EXPECT_EQ(rows("glgjz922"), 1u);
    EXPECT_EQ(rows("glgjz91"), 1u);

    // The second option removes nothing; the number is stored all the same.
    addRow("glgjz131", "", {{"bh", "01"}});
    shell::runCommand("预览打印报表 > 综表过录表打印 > 过录表打印编号设定与零值选择");
    w = windows::find("glbh1");
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->findChildren<QRadioButton*>()[1], Qt::LeftButton);
    number = child<QLineEdit>(w, "number");
    number->setFocus();
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("99"));
    alt(w, Qt::Key_Y);
    EXPECT_EQ(printing::printNumber(Family::Summary), "99");
    EXPECT_EQ(rows("glgjz131"), 3u);
}

TEST_F(NumberTest, BaseZeroLinesGoFromTheTranscribedTablesOnly)
{
    addRow("glgjj231", "", {{"bh", "01"}});
    addRow("glgjj231", "", {{"bh", "02"}, {"x16", "1"}});
    addRow("glgjj921", "", {{"bh", "100"}});
    report::JobRun run;
    printing::removeZeroLines(Family::Base, run);
    EXPECT_FALSE(run.failed());
    EXPECT_EQ(rows("glgjj231"), 1u);
    EXPECT_EQ(rows("glgjj921"), 1u);
    // A missing table is named; the others are treated.
    fs::remove(engine::localDir() / "glgjj24.dbf");
    addRow("glgjj232", "", {{"bh", "01"}});
    printing::removeZeroLines(Family::Base, run);
    ASSERT_EQ(run.failures().size(), 1u);
    EXPECT_EQ(run.failures()[0].job, "glgjj24");
    EXPECT_EQ(rows("glgjj232"), 0u);
}

TEST_F(NumberTest, ChosenTranscriptionsStopWhereTheNumberDoesNotFit)
{
    summaryLines("gjz131", 7);
    summaryLines("gjz524", 3);
    printing::setPrintNumber(Family::Summary, "05");
    shell::runCommand("预览打印报表 > 综表过录表打印 > 综表过录表选定表打印");
    QWidget* w = windows::find("przgtabn");
    ASSERT_NE(w, nullptr);
    pick(w, {"gjz131", "gjz524"});
    alt(w, Qt::Key_Y);
    EXPECT_EQ(sent(), std::vector<std::string>{"pgjz131"});
    EXPECT_TRUE(isOpen("przgtabn"));
    EXPECT_TRUE(model::globals().j1);
    EXPECT_TRUE(messages.empty());
    alt(w, Qt::Key_Y);  // from the first pick again
    EXPECT_EQ(sent(), (std::vector<std::string>{"pgjz131", "pgjz131"}));
    alt(w, Qt::Key_X);
    EXPECT_FALSE(isOpen("przgtabn"));
    EXPECT_FALSE(model::globals().j1);

    // Overlay tables print whole, without a number.
    addRow("glgjj24", "", {{"bhname", "  大学：住宿生"}, {"bh", "01"}, {"x1", "3"}});
    shell::runCommand("预览打印报表 > 基表迭加表打印 > 基表迭加表选定表打印");
    w = windows::find("prjdtabn");
    ASSERT_NE(w, nullptr);
    pick(w, {"glgjj24"});
    alt(w, Qt::Key_Y);
    EXPECT_EQ(sent().back(), "glpgjj24");
    EXPECT_TRUE(has(sentText(2), "大学：住宿生")) << sentText(2);
    EXPECT_FALSE(isOpen("prjdtabn"));
}

TEST_F(NumberTest, ChosenBaseTranscriptionsByTheBaseNumber)
{
    addRow("glgjj211", "", {{"zydmname2", "  大学：总计"}, {"zydm", "001"}, {"x1", "5"}});
    shell::runCommand("预览打印报表 > 基表过录表打印 > 过录表打印编号设定与零值选择");
    QWidget* n = windows::find("glbh");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->windowTitle(), QStringLiteral("基表过录表打印编号设定与零值选择"));
    QTest::mouseClick(n->findChildren<QRadioButton*>()[1], Qt::LeftButton);  // keep the zero lines
    auto* number = child<QLineEdit>(n, "number");
    EXPECT_EQ(number->text(), QString::fromStdString(printing::printNumber(Family::Base)));
    number->setFocus();
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("0012"));  // three places
    alt(n, Qt::Key_Y);
    EXPECT_EQ(printing::printNumber(Family::Base), "001");

    shell::runCommand("预览打印报表 > 基表过录表打印 > 基表过录表选定表打印");
    QWidget* w = windows::find("prjgtabn");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->findChild<QListWidget*>(QStringLiteral("List1"))->item(0)->text(), QStringLiteral("glgjj211"));
    pick(w, {"glgjj231", "glgjj211"});
    alt(w, Qt::Key_Y);
    // 211 prints its total lines; 001 is no row of 231: the walk stops there.
    EXPECT_EQ(sent(), std::vector<std::string>{"glpgjj211"});
    EXPECT_TRUE(has(sentText(0), "大学：总计 001 5")) << sentText(0);
    EXPECT_TRUE(isOpen("prjgtabn"));
}

// prgltabn, which no menu bar opens, names the files of its picks as they are.
TEST_F(NumberTest, TheUnreachedTranscriptionWindowReportsWhatItCannotPrint)
{
    QWidget* w = windows::open("prgltabn");
    flush();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("数据清空"));
    alt(w, Qt::Key_Y);
    EXPECT_EQ(messages, std::vector<std::string>{"请选择要清空的表！"});
    EXPECT_FALSE(isOpen("prgltabn"));
    EXPECT_FALSE(model::globals().j1);

    printing::setPrintNumber(Family::Summary, "99");
    w = windows::open("prgltabn");
    flush();
    pick(w, {"glgjz12"});
    alt(w, Qt::Key_Y);
    EXPECT_TRUE(sent().empty());
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(has(messages[1], "pglgjz12：")) << messages[1];
}

}  // namespace
}  // namespace qv::test
