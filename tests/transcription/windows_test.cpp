// The grouping window djgllevl, the single-table windows glj1 and djj1 and
// the menu bars that reach them, used as a person does.
#include "fixture.h"

#include "model/globals.h"
#include "shell/msgwin.h"
#include "shell/patterns.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace qv::transcription::test {
namespace {

using Lines = std::vector<std::string>;

class Windows : public Transcription {
protected:
    void SetUp() override
    {
        Transcription::SetUp();
        shell::registerMessageWindows();
        row("gjj36", kA, "01", "专任教师", {{1, 10}});
        row("gjj36", kB, "01", "专任教师", {{1, 20}});
    }

    void TearDown() override
    {
        registerModule();  // the engine back in place of a recorder
        Transcription::TearDown();
    }

    QWidget* shown(const std::string& name)
    {
        QWidget* w = ShellTest::shown(name);
        flush();
        return w;
    }

    // The list drops open when the window opens (it has the focus): a click
    // on the entry of the table.
    static void choose(QWidget* w, const std::string& table)
    {
        auto* list = w->findChild<QComboBox*>(QStringLiteral("tables"));
        ASSERT_NE(list, nullptr);
        if (!list->view()->isVisible())
            QTest::mouseClick(list, Qt::LeftButton);
        ASSERT_TRUE(list->view()->isVisible());
        int row = -1;
        for (int i = 0; i < list->count(); ++i)
            if (entryTable(list->itemText(i).toStdString()) == table)
                row = i;
        ASSERT_GE(row, 0) << table;
        QAbstractItemView* v = list->view();
        const QModelIndex index = v->model()->index(row, 0);
        v->scrollTo(index);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(index).center());
        flush();
        ASSERT_FALSE(v->isVisible());
        EXPECT_EQ(entryTable(list->currentText().toStdString()), table);
    }

    static void leaveMessageWindow(const char* name)
    {
        auto* w = dynamic_cast<shell::MessageWindow*>(windows::find(name));
        ASSERT_NE(w, nullptr) << name;
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text().startsWith(QStringLiteral("退出")))
                QTest::mouseClick(b, Qt::LeftButton);
        flush();
    }
};

TEST_F(Windows, TheGroupingWindowFocusesTheStoredChoiceAndStoresTheOneClicked)
{
    level("1", "2");
    QWidget* w = shown("djgllevl");
    EXPECT_EQ(w->windowTitle(), QString());
    EXPECT_NE(w->findChild<QLabel*>()->text().indexOf(QStringLiteral("请选择按何种代码迭加过录：")), -1);
    EXPECT_EQ(QApplication::focusWidget(), child<QPushButton>(w, "byType"));
    click(w, "bySponsor");
    EXPECT_EQ(shell::controlText("flag1", "djgllevel"), "3");
    EXPECT_EQ(windows::find("djgllevl"), nullptr);
    EXPECT_FALSE(model::globals().j1);

    // The stored choice is what the engine groups by at its next run.
    transcribe("gjj36", false);
    EXPECT_EQ(lines("gjj36")[0], "  ：专任教师||01|0|0");
}

TEST_F(Windows, GivingUpKeepsTheChoice)
{
    level("1", "2");
    QWidget* w = shown("djgllevl");
    QTest::keyClick(w, Qt::Key_N, Qt::AltModifier);
    flush();
    EXPECT_EQ(windows::find("djgllevl"), nullptr);
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(shell::controlText("flag1", "djgllevel"), "2");

    // The space bar on the focused choice stores it.
    level("1", "1");
    w = shown("djgllevl");
    ASSERT_EQ(QApplication::focusWidget(), child<QPushButton>(w, "byRow"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    flush();
    EXPECT_EQ(windows::find("djgllevl"), nullptr);
    EXPECT_EQ(shell::controlText("flag1", "djgllevel"), "1");
}

TEST_F(Windows, RunningWithNothingChosenSaysSoAndKeepsTheWindow)
{
    QWidget* w = shown("glj1");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("基表过录"));
    auto* list = w->findChild<QComboBox*>(QStringLiteral("tables"));
    EXPECT_TRUE(list->view()->isVisible());  // dropped open with the focus
    EXPECT_EQ(list->count(), 27);
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_FALSE(list->isEditable());
    QTest::keyClick(list->view(), Qt::Key_Escape);
    flush();
    click(w, "run");
    EXPECT_EQ(messages, Lines{"请选择表！"});
    EXPECT_EQ(windows::find("glj1"), w);
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_TRUE(model::globals().j1);
    QTest::keyClick(w, Qt::Key_X, Qt::AltModifier);
    flush();
    EXPECT_EQ(windows::find("glj1"), nullptr);
    EXPECT_FALSE(model::globals().j1);
}

TEST_F(Windows, ATranscriptionThenAnOverlayOfTheSameTableLeavesTheOverlay)
{
    QWidget* w = shown("glj1");
    choose(w, "gjj36");
    click(w, "run");
    EXPECT_EQ(windows::find("glj1"), nullptr);
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits.front(), "正在进行基表过录,请稍候...");
    const Lines transcribed = {" 专任教师||01|30|0", "甲大学|10001|01|10|0", "乙学院|10002|01|20|0", "丙大学|10003|01|0|0",
                               "丁学校|10004|01|0|0", " 其中：女||02|0|0",   "甲大学|10001|02|0|0", "乙学院|10002|02|0|0",
                               "丙大学|10003|02|0|0", "丁学校|10004|02|0|0"};
    EXPECT_EQ(lines("gjj36"), transcribed);
    auto* report = dynamic_cast<shell::MessageWindow*>(windows::find("xxerr3"));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->findings(), 0);
    EXPECT_EQ(report->shownLines().front(), header("gjj36"));
    EXPECT_TRUE(model::globals().j1);
    leaveMessageWindow("xxerr3");
    EXPECT_FALSE(model::globals().j1);

    w = shown("djj1");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("基表迭加"));
    choose(w, "gjj36");
    QTest::keyClick(w, Qt::Key_C, Qt::AltModifier);
    flush();
    EXPECT_EQ(lines("gjj36"), (Lines{" 专任教师||01|30|0", " 其中：女||02|0|0"}));
    EXPECT_NE(windows::find("xxerr6"), nullptr);
    EXPECT_NE(std::find(waits.begin(), waits.end(), "正在进行基表迭加,请稍候..."), waits.end());
    leaveMessageWindow("xxerr6");
}

TEST_F(Windows, Gjj25RunsTheEngineOnItsPathsAsAPerMajorTable)
{
    std::vector<progs::Args> calls;
    progs::add("gglgjjal", [&](const progs::Args& a) { calls.push_back(a); });
    QWidget* w = shown("djj1");
    choose(w, "gjj25");
    click(w, "run");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (progs::Args{true, std::string("\\Quenvar\\data\\gjj25.dbf"),
                                     std::string("\\Quenvar\\local\\glgjj25.dbf"), false, true}));
    EXPECT_NE(windows::find("xxerr6"), nullptr);
}

TEST_F(Windows, EveryBarOfTheTwoPadsReachesItsWindowOrRun)
{
    model::globals().setLock(false);
    for (const auto& [bar, window] : std::vector<std::pair<std::string, std::string>>{
             {"基表过录 > 选择按何种代码过录", "djgllevl"},
             {"基表过录 > 单表基表过录", "glj1"},
             {"基表迭加 > 选择按何种代码迭加", "djgllevl"},
             {"基表迭加 > 单表基表迭加", "djj1"}}) {
        SCOPED_TRACE(bar);
        shell::runCommand(bar);
        flush();
        EXPECT_NE(windows::find(window), nullptr);
        EXPECT_TRUE(model::globals().j1);
        shell::closeAllDialogs();
        flush();
        model::globals().setLock(false);
    }
    EXPECT_TRUE(messages.empty());

    // The full overlay: every table in its overlay form, nothing to report.
    shell::runCommand("基表迭加 > 全部基表迭加");
    auto* report = dynamic_cast<shell::MessageWindow*>(windows::find("xxerr6"));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->findings(), 0);
    EXPECT_EQ(report->shownLines().front(), std::string(45, ' ') + "[基表迭加表生成报告]");
    EXPECT_EQ(lines("gjj36"), (Lines{" 专任教师||01|30|0", " 其中：女||02|0|0"}));
    EXPECT_EQ(model::openTable("glgjj231").size(), 9u);  // a total line for each row of 231
    leaveMessageWindow("xxerr6");

    // At school level every table refuses, and none changes.
    level("3", "1");
    shell::runCommand("基表过录 > 全部基表过录");
    report = dynamic_cast<shell::MessageWindow*>(windows::find("xxerr3"));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->findings(), 27);
    EXPECT_EQ(report->shownLines().front(), std::string(45, ' ') + "[基表过录表生成报告]");
    EXPECT_EQ(report->shownLines()[1], std::string(kSchoolLevel));
    EXPECT_EQ(lines("gjj36"), (Lines{" 专任教师||01|30|0", " 其中：女||02|0|0"}));
    leaveMessageWindow("xxerr3");
    EXPECT_FALSE(model::globals().j1);
}

}  // namespace
}  // namespace qv::transcription::test
