// The window genz1 and the menu's all-tables runs, as a user meets them.
#include "model/msglog.h"
#include "model/progs.h"
#include "shell/fixture.h"
#include "shell/msgwin.h"
#include "shell/patterns.h"
#include "summary/summary.h"
#include "support/waits.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <filesystem>

namespace qv::test {
namespace {

class SummaryWindows : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        shell::registerMessageWindows();
        summary::registerModule();
        summarywin::registerModule();
        shell::setControl("flag1", {{"level1", "1"}, {"dist1", "00"}, {"distna1", "全国"}});
        model::globals().setLock(false);
        row("gjj211", "11001", "zydm", "112070101", 3);
        row("gjj211", "11001", "zydm", "112990101", 5);  // discipline 99: one line from each of 221, 222
        row("gjj28", "81001", "bh", "01", 4);
    }

    // A base-table row with its first cell.
    static void row(const std::string& table, const std::string& code, const std::string& keyField,
                    const std::string& key, long x1)
    {
        engine::Table t = model::openTable(table, engine::OpenMode::Exclusive);
        engine::Record r = t.appendBlank();
        r.setText("xxdm", code);
        r.setText("provcode", "11");
        r.setText("xxjbz", "360");
        r.setText(keyField, key);
        r.setNum("x1", engine::Decimal(x1));
        t.save();
    }

    static std::vector<std::string> log() { return model::MessageLog().lines(); }

    static long cell(const std::string& table, std::size_t row, const std::string& field)
    {
        engine::Table t = model::openTable(table);
        return row < t.size() ? static_cast<long>(t.record(row).num(field).toInt()) : -1;
    }

    QWidget* openGenz1()
    {
        shell::runCommand("数据汇总 > 综表单表生成");
        flush();
        QWidget* w = windows::find("genz1");
        EXPECT_NE(w, nullptr);
        if (w) {
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w, qv::test::kWaitGuardMs));
        }
        return w;
    }

    // Chooses an item of the list with the arrow keys, from nothing chosen.
    void chooseWithKeys(QWidget* w, int index)
    {
        auto* list = child<QComboBox>(w, "tables");
        list->setFocus(Qt::TabFocusReason);
        for (int i = 0; i <= index; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(list->currentIndex(), index);
    }
};

const std::string kBlanks(45, ' ');

TEST_F(SummaryWindows, Genz1ListsTheSeventyNineTablesWithNothingChosen)
{
    QWidget* w = openGenz1();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(model::globals().j1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("综表单表生成"));
    auto* list = child<QComboBox>(w, "tables");
    EXPECT_FALSE(list->isEditable());
    ASSERT_EQ(list->count(), 79);
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(list->itemText(0), QStringLiteral("gjz11   面表"));
    EXPECT_EQ(list->itemText(2), QStringLiteral("gjz131  高等教育学校(机构)学生数(总计)"));
    EXPECT_EQ(list->itemText(25), QStringLiteral("gjz4121 招生、在校学生来源情况(总计)"));
    EXPECT_EQ(list->itemText(78), QStringLiteral("gjz922  民办高校、独立学院建筑面积权属情况"));
    EXPECT_EQ(child<QPushButton>(w, "back")->toolTip(), QStringLiteral("不保存退出本表，功能键ALT+X"));

    // 生成 with nothing chosen: the message, and the window stays.
    QTest::keyClick(list, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(messages, std::vector<std::string>{"请选择表！"});
    EXPECT_NE(windows::find("genz1"), nullptr);
}

TEST_F(SummaryWindows, Genz1RebuildsOneTableWithAFreshLogAndShowsIt)
{
    model::startReport(0, "an earlier log");
    QWidget* w = openGenz1();
    ASSERT_NE(w, nullptr);
    chooseWithKeys(w, 10);  // gjz221
    QTest::keyClick(child<QComboBox>(w, "tables"), Qt::Key_G, Qt::AltModifier);
    flush();
    EXPECT_EQ(windows::find("genz1"), nullptr);
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits.front(), "正在进行综表生成,请稍候...");
    EXPECT_EQ(cell("gjz221", 8, "x1"), 3);  // discipline 7

    auto* msg = dynamic_cast<shell::MessageWindow*>(windows::find("xxerr2"));
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->findings(), 1);
    EXPECT_EQ(log(), (std::vector<std::string>{kBlanks + "gjz221->数 据 汇 总 报 告",
                                               "gjj211->学校(11001)->专业(112990101)==> 超界", "", "",
                                               kBlanks + "***本次汇总共有[ 1 ]条警示信息，未生成正确综表！***"}));
    EXPECT_TRUE(model::globals().j1);  // until the message window's exit
}

TEST_F(SummaryWindows, Genz1SaysABuilderNotProvidedAndReturnClearsTheLock)
{
    QWidget* w = openGenz1();
    ASSERT_NE(w, nullptr);
    // The first table of the list whose builder is not provided, while there is one.
    const std::vector<const model::TableLayout*> tables = model::summaryTables();
    const auto absent = std::find_if(tables.begin(), tables.end(),
                                     [](const model::TableLayout* l) { return !progs::has("gen" + l->name); });
    if (absent != tables.end()) {
        chooseWithKeys(w, static_cast<int>(absent - tables.begin()));
        QTest::mouseClick(child<QPushButton>(w, "generate"), Qt::LeftButton);
        EXPECT_EQ(messages, std::vector<std::string>{"程序 gen" + (*absent)->name + " 尚未提供"});
        ASSERT_NE(windows::find("genz1"), nullptr);
    }

    model::startReport(0, "kept");
    QTest::mouseClick(child<QPushButton>(w, "back"), Qt::LeftButton);
    flush();
    EXPECT_EQ(windows::find("genz1"), nullptr);
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(log(), std::vector<std::string>{"kept"});
}

// The run's lines in the order of the list: the builders' lines (the missing
// table of the nine that read it among them), one line for every builder
// not provided yet.
TEST_F(SummaryWindows, TheAllTablesRunBuildsInTheListsOrderWithOneLog)
{
    std::filesystem::remove(model::tablePath("gjj27").string() + ".dbf");
    for (const char* path : {"数据汇总 > 全部数据汇总", "数据汇总 > 全部数据汇总(国家级)"}) {
        SCOPED_TRACE(path);
        shell::closeAllDialogs();
        flush();
        shell::runCommand(path);
        flush();
        auto* msg = dynamic_cast<shell::MessageWindow*>(windows::find("xxerr2"));
        ASSERT_NE(msg, nullptr);
        const std::vector<std::string> lines = log();
        ASSERT_GE(lines.size(), 10u);
        EXPECT_EQ(lines.front(), kBlanks + "[数据汇总报告]");
        std::vector<std::string> expected;
        const std::string missing27 = model::tablePath("gjj27").string() + ".dbf 不存在  无法生成综表";
        const bool national = std::string(path).find("国家级") != std::string::npos;
        for (const model::TableLayout* l : model::summaryTables()) {
            std::string program = "gen" + l->name;
            for (const char* v : {"gjz12", "gjz211", "gjz212", "gjz314", "gjz324"})
                if (national && l->name == v)
                    program += "qg";
            if (!progs::has(program))
                expected.push_back("程序 " + program + " 尚未提供，本步未运行");
            else if (l->name.starts_with("gjz13") || l->name.starts_with("gjz53"))
                expected.push_back(missing27 + l->name);
            else if (l->name == "gjz221" || l->name == "gjz222")
                expected.push_back("gjj211->学校(11001)->专业(112990101)==> 超界");
        }
        expected.push_back("");
        expected.push_back("");
        const int n = static_cast<int>(expected.size()) - 2;
        expected.push_back(kBlanks + "***本次汇总共有[ " + std::to_string(n) + " ]条警示信息，未生成正确综表！***");
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), expected);
        EXPECT_EQ(msg->findings(), n);
        EXPECT_EQ(cell("gjz221", 8, "x1"), 3);
        EXPECT_EQ(cell("gjz12", 0, "x1"), 0);
        engine::Table cover = model::openTable("gjz11");
        ASSERT_EQ(cover.size(), 1u);
        EXPECT_EQ(cover.record(0).trimmed("provname"), "Harnel");
    }
}

}  // namespace
}  // namespace qv::test
