// The window glz1 and the menu bars of the summary transcriptions, used as a
// person does: the list, the run, the message window and its footer.
#include "model/globals.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "model/progs.h"
#include "shell/fixture.h"
#include "shell/menu_table.h"
#include "shell/msgwin.h"
#include "shell/patterns.h"
#include "summary/summary.h"
#include "transcription/module.h"
#include "transcription/sumtrans.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <filesystem>

namespace qv::test {
namespace {

using Lines = std::vector<std::string>;
const std::string kBlanks(45, ' ');
const std::string kOut = "gjj211->学校(12001)->专业(112990101)==> 超界";

class Glz1 : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        shell::registerMessageWindows();
        summary::registerModule();
        transcription::registerModule();
        shell::setControl("flag1", {{"level1", "1"}, {"dist1", "00"}, {"distna1", "全国"}});
        units({{"00", "全国"}, {"11", "北京"}, {"12", "天津"}});
        row("gjj211", "11001", "11", "112070101", 3);
        row("gjj211", "12001", "12", "112070101", 4);
        row("gjj211", "12001", "12", "112990101", 5);  // discipline 99: a line in the national pass and in 12's
        row("gjj211", "13001", "13", "112070101", 6);  // a province in no unit
        row("gjj231", "11413", "11", "01", 1);         // left out by the national members
        model::globals().setLock(false);
    }

    void TearDown() override
    {
        transcription::registerModule();  // the members back in place of a recorder
        ShellTest::TearDown();
    }

    static void units(const std::vector<std::pair<std::string, std::string>>& list)
    {
        engine::Table t = model::openTable("prov_cod", engine::OpenMode::Exclusive);
        t.zap();
        for (const auto& [code, name] : list) {
            engine::Record r = t.appendBlank();
            r.setText("code1", code);
            r.setText("name2", name);
        }
        t.save();
    }

    // A base-table row of a school of type 11 and sponsor 360, with its first cell.
    static void row(const std::string& table, const std::string& code, const std::string& province,
                    const std::string& key, long x1)
    {
        engine::Table t = model::openTable(table, engine::OpenMode::Exclusive);
        engine::Record r = t.appendBlank();
        r.setText("xxdm", code);
        r.setText("provcode", province);
        r.setText("bxlx", "11");
        r.setText("xxjbz", "360");
        r.setText(table == "gjj211" ? "zydm" : "bh", key);
        r.setNum("x1", engine::Decimal(x1));
        if (table == "gjj231")
            r.setNum("x16", engine::Decimal(x1));
        t.save();
    }

    static Lines log() { return model::MessageLog().lines(); }

    // x1 of every line of a transcription table, with its provcode.
    static Lines firstCells(const std::string& table)
    {
        engine::Table t = model::openTable(table);
        Lines out;
        for (std::size_t i = 0; i < t.size(); ++i)
            out.push_back(t.record(i).trimmed("provcode") + ":" + std::to_string(t.record(i).num("x1").toInt()));
        return out;
    }

    QWidget* openGlz1()
    {
        shell::runCommand("综表过录 > 综表单表过录");
        QWidget* w = windows::find("glz1");
        EXPECT_NE(w, nullptr);
        if (w)
            activate(w);
        return w;
    }

    // A click on the entry of `code` in the list, opened by a click when it is not open.
    void choose(QWidget* w, const std::string& code)
    {
        auto* list = child<QComboBox>(w, "tables");
        ASSERT_NE(list, nullptr);
        if (!listOpen(list)) {
            QTest::mouseClick(list, Qt::LeftButton);
            flush();
        }
        std::string entry;
        for (int i = 0; i < list->count(); ++i)
            if (list->itemText(i).startsWith(QString::fromStdString(code + " ")))
                entry = list->itemText(i).toStdString();
        ASSERT_FALSE(entry.empty()) << code;
        clickRow(list, entry);
        ASSERT_FALSE(listOpen(list));
        EXPECT_EQ(list->currentText().toStdString(), entry);
    }

    shell::MessageWindow* report()
    {
        flush();
        return dynamic_cast<shell::MessageWindow*>(windows::find("xxerr3"));
    }

    void leaveReport()
    {
        shell::MessageWindow* w = report();
        ASSERT_NE(w, nullptr);
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text().startsWith(QStringLiteral("退出")))
                QTest::mouseClick(b, Qt::LeftButton);
        flush();
        EXPECT_FALSE(model::globals().j1);
    }
};

TEST_F(Glz1, ListsTheSeventyEightTablesOfTheFullRunWithNothingChosen)
{
    QWidget* w = openGlz1();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(model::globals().j1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("综表过录"));
    auto* list = child<QComboBox>(w, "tables");
    EXPECT_TRUE(list->view()->isVisible());  // dropped open with the focus
    EXPECT_FALSE(list->isEditable());
    EXPECT_EQ(list->currentIndex(), -1);
    ASSERT_EQ(list->count(), 78);
    EXPECT_EQ(list->itemText(0), QStringLiteral("gjz12   高等教育学校(机构)数"));
    EXPECT_EQ(list->itemText(9), QStringLiteral("gjz221  分学科研究生数(总计)"));
    EXPECT_EQ(list->itemText(24), QStringLiteral("gjz4121 招生、在校学生来源情况(总计)"));
    // The order of the full run, which has no entry for the cover table.
    const std::vector<const model::TableLayout*> tables = model::summaryTablesWithRows();
    for (int i = 0; i < list->count(); ++i)
        EXPECT_TRUE(list->itemText(i).startsWith(QString::fromStdString(tables[static_cast<std::size_t>(i)]->name)));

    // 过录 with nothing chosen: the message; window and lock stay.
    QTest::keyClick(list->view(), Qt::Key_Escape);
    flush();
    click(w, "run");
    EXPECT_EQ(messages, Lines{"请选择表！"});
    EXPECT_EQ(titles, Lines{"信息窗口"});
    EXPECT_EQ(windows::find("glz1"), w);
    EXPECT_TRUE(model::globals().j1);

    // The first table whose member is not provided, while there is one: said, and the window stays.
    const auto absent = std::find_if(tables.begin(), tables.end(),
                                     [](const model::TableLayout* l) { return !progs::has("ggl" + l->name); });
    if (absent != tables.end()) {
        messages.clear();
        choose(w, (*absent)->name);
        click(w, "run");
        EXPECT_EQ(messages, Lines{"程序 ggl" + (*absent)->name + " 尚未提供"});
        EXPECT_EQ(windows::find("glz1"), w);
        EXPECT_TRUE(model::globals().j1);
    }

    // 返回 (Alt+X) closes it and clears the lock; the log is not touched.
    model::startReport(0, "kept");
    QTest::keyClick(w, Qt::Key_X, Qt::AltModifier);
    flush();
    EXPECT_EQ(windows::find("glz1"), nullptr);
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(log(), Lines{"kept"});
}

TEST_F(Glz1, RunsTheChosenTablesMemberWithAFreshLogAndTheFooterCountsItsLines)
{
    model::startReport(0, "an earlier log");
    QWidget* w = openGlz1();
    ASSERT_NE(w, nullptr);
    choose(w, "gjz221");
    QTest::keyClick(w, Qt::Key_C, Qt::AltModifier);
    flush();
    EXPECT_EQ(windows::find("glz1"), nullptr);
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits.front(), "正在进行综表过录,请稍候...");
    // Row 1 over discipline 7: the nation (13001 included), then 11 and 12.
    const Lines cells = firstCells("glgjz221");
    ASSERT_EQ(cells.size(), 15u * 3u);
    EXPECT_EQ(Lines(cells.begin(), cells.begin() + 3), (Lines{"00:13", "11:3", "12:4"}));
    shell::MessageWindow* msg = report();
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->findings(), 2);
    EXPECT_EQ(log(), (Lines{kBlanks + "glgjz221->数 据 汇 总 报 告", kOut, kOut, "", "",
                            std::string(38, ' ') + "***本次过录表生成共有[ 2 ]条警示信息，未生成正确过录表！***"}));
    EXPECT_TRUE(model::globals().j1);  // until the message window is left
    leaveReport();
}

TEST_F(Glz1, TheEntryOfTable12RunsThePlainMemberAndTheNationalBarTheNationalOne)
{
    Lines calls;
    for (const char* program : {"gglgjz12", "gglgjz12qg"})
        progs::add(program, [&calls, program](const progs::Args& a) {
            calls.push_back(std::string(program) + (progs::flagArg(a, 0, false) ? " true" : " false"));
        });
    QWidget* w = openGlz1();
    ASSERT_NE(w, nullptr);
    choose(w, "gjz12");
    click(w, "run");
    EXPECT_EQ(calls, Lines{"gglgjz12 true"});
    leaveReport();

    calls.clear();
    shell::runCommand("综表过录 > 综表单表过录(国家级) > 高综12过录");
    EXPECT_EQ(calls, Lines{"gglgjz12qg true"});
    leaveReport();
}

// The entries of 314 and 324 run their plain members and the national bars
// their national members, which leave 11413 out of the institutions.
TEST_F(Glz1, TheCollegeTablesFromTheListAndFromTheNationalBars)
{
    row("gjj231", "11413", "11", "06", 1);  // adult undergraduates: listed by 324 too
    for (const std::string code : {"314", "324"}) {
        SCOPED_TRACE(code);
        QWidget* w = openGlz1();
        ASSERT_NE(w, nullptr);
        choose(w, "gjz" + code);
        click(w, "run");
        Lines cells = firstCells("glgjz" + code);
        ASSERT_GE(cells.size(), 3u);
        EXPECT_EQ(Lines(cells.begin(), cells.begin() + 3), (Lines{"00:1", "11:1", "12:0"}));
        ASSERT_NE(report(), nullptr);
        EXPECT_EQ(report()->findings(), 0);
        EXPECT_EQ(log().front(), kBlanks + "glgjz" + code + "->数 据 汇 总 报 告");
        leaveReport();

        shell::runCommand("综表过录 > 综表单表过录(国家级) > 高综" + code + "过录");
        cells = firstCells("glgjz" + code);
        ASSERT_GE(cells.size(), 3u);
        EXPECT_EQ(Lines(cells.begin(), cells.begin() + 3), (Lines{"00:0", "11:0", "12:0"}));
        EXPECT_EQ(log().front(), kBlanks + "glgjz" + code + "->数 据 汇 总 报 告");
        leaveReport();
    }
}

TEST_F(Glz1, BelowTheNationalLevelTheNationalBarRefusesAndLeavesTheTable)
{
    shell::runCommand("综表过录 > 综表单表过录(国家级) > 高综211过录");
    leaveReport();
    const Lines before = firstCells("glgjz211");
    ASSERT_EQ(before.size(), 28u * 3u);
    EXPECT_EQ(before[0], "00:0");  // x1 counts institutions: the national member leaves 11413 out

    shell::setControl("flag1", {{"level1", "2"}, {"dist1", "11"}, {"distna1", "北京"}});
    row("gjj231", "11002", "11", "01", 2);
    shell::runCommand("综表过录 > 综表单表过录(国家级) > 高综211过录");
    shell::MessageWindow* msg = report();
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->findings(), 1);
    EXPECT_EQ(msg->shownLines()[0], kBlanks + "glgjz211->数 据 汇 总 报 告");
    EXPECT_EQ(msg->shownLines()[1], "省级、学校级用户无需使用该功能");
    EXPECT_EQ(firstCells("glgjz211"), before);
    leaveReport();
}

// The full runs: every member in the order of the list, one log; at province
// level one refusal per member, each counted, and no table changed.
TEST_F(Glz1, TheFullRunsRunEveryMemberInTheListsOrder)
{
    for (const bool national : {false, true}) {
        SCOPED_TRACE(national);
        shell::closeAllDialogs();
        flush();
        model::globals().setLock(false);
        const std::string path = national ? "综表过录 > 全部综表过录(国家级)" : "综表过录 > 全部综表过录";
        shell::runCommand(path);
        shell::MessageWindow* msg = report();
        ASSERT_NE(msg, nullptr);
        // The steps of the bar: the members in the list's order, the national ones in their places.
        const shell::Command* bar = shell::findCommand(path);
        ASSERT_NE(bar, nullptr);
        const std::vector<const model::TableLayout*> tables = model::summaryTablesWithRows();
        ASSERT_EQ(bar->steps.size(), tables.size());
        Lines expected;
        for (std::size_t i = 0; i < tables.size(); ++i) {
            const std::string& program = bar->steps[i].name;
            const std::string plain = "ggl" + tables[i]->name;
            // A national member wherever the national run of the builders has a national builder.
            EXPECT_EQ(program, national && progs::has("gen" + tables[i]->name + "qg") ? plain + "qg" : plain);
            EXPECT_EQ(bar->steps[i].args, progs::Args{false});
            if (!progs::has(program))
                expected.push_back("程序 " + program + " 尚未提供，本步未运行");
            else if (program == "gglgjz221" || program == "gglgjz222")
                expected.insert(expected.end(), {kOut, kOut});
        }
        const Lines lines = log();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines.front(), kBlanks + "[综表过录表生成报告]");
        EXPECT_EQ(Lines(lines.begin() + 1, lines.end() - 3), expected);
        EXPECT_EQ(msg->findings(), static_cast<int>(expected.size()));
        // 11413 counts in the plain run's institutions of unit 11 and not in the national one's.
        EXPECT_EQ(firstCells("glgjz211")[1], national ? "11:0" : "11:1");
        leaveReport();
    }

    // A base table cut short changes nothing there: no member reads it.
    const Lines before = firstCells("glgjz221");
    shell::setControl("flag1", {{"level1", "2"}, {"dist1", "11"}, {"distna1", "北京"}});
    const std::filesystem::path gjj212 = model::tablePath("gjj212").string() + ".dbf";
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "gjj212 cut short" : "sound tables");
        if (cut)
            std::filesystem::resize_file(gjj212, std::filesystem::file_size(gjj212) - 10);
        shell::runCommand("综表过录 > 全部综表过录");
        shell::MessageWindow* msg = report();
        ASSERT_NE(msg, nullptr);
        const Lines lines = log();
        const long refusals = std::count(lines.begin(), lines.end(), "省级、学校级用户无需使用该功能");
        const auto& members = transcription::summaryMembers();
        const long plain = std::count_if(members.begin(), members.end(), [](const transcription::SummaryMember& m) {
            return !m.program.ends_with("qg");
        });
        EXPECT_EQ(refusals, plain);
        EXPECT_EQ(lines.size(), static_cast<std::size_t>(plain) + 4);
        EXPECT_EQ(msg->findings(), static_cast<int>(lines.size()) - 4);
        EXPECT_EQ(firstCells("glgjz221"), before);
        leaveReport();
    }
}

}  // namespace
}  // namespace qv::test
