// The check windows check, check_nj and chk1j.
#include "checks/checks.h"
#include "checks/studentchecks.h"
#include "checkwin/checkwin.h"
#include "model/msglog.h"
#include "shell/fixture.h"
#include "shell/msgwin.h"
#include "shell/widgets.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>

namespace qv::test {
namespace {

class CheckWindows : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        shell::registerMessageWindows();
        checks::registerModule();
        checkwin::registerModule();
        model::globals().setLock(true);
        school("10001");
        school("10003");
    }

    static void school(const std::string& code)
    {
        engine::Table t = model::openTable("gjj11");
        engine::Record r = t.appendBlank();
        r.setText("xxdm", code);
        r.setText("provcode", "11");
        r.setText("bxlx", "11");
        t.save();
    }

    // A row of gjj24 whose party members are missing (one line per school).
    static void row24(const std::string& code)
    {
        engine::Table t = model::openTable("gjj24");
        engine::Record r = t.appendBlank();
        r.setText("xxdm", code);
        r.setText("provcode", "11");
        r.setText("bxlx", "11");
        r.setText("bh", "01");
        r.setText("bhname", "总计");
        t.save();
    }

    static std::vector<std::string> log() { return model::MessageLog().lines(); }

    static bool logHas(const std::string& line)
    {
        const auto l = log();
        return std::find(l.begin(), l.end(), line) != l.end();
    }

    // Checks run through a recorder of their names and arguments; the names
    // in `missing` are not built.
    void record(std::vector<std::string> missing = {})
    {
        checks::setCheckRunner([this, missing](const std::string& name, bool chkFlag, bool allSchools) {
            if (std::find(missing.begin(), missing.end(), name) != missing.end())
                throw progs::Missing("程序 " + name + " 尚未提供");
            ran.push_back(name + (chkFlag ? " T" : " F") + (allSchools ? "T" : "F"));
        });
    }

    void TearDown() override
    {
        checks::setCheckRunner({});
        ShellTest::TearDown();
    }

    static void gjj93(int records, bool x2 = false)
    {
        engine::Table t = model::openTable("gjj93", engine::OpenMode::Exclusive);
        t.zap();
        for (int i = 0; i < records; ++i)
            t.appendBlank().setLogical("x2", x2);
        t.save();
    }

    static std::vector<bool> flags93()
    {
        engine::Table t = model::openTable("gjj93");
        std::vector<bool> out;
        for (std::size_t i = 0; i < t.size(); ++i)
            out.push_back(t.record(i).logical("x2"));
        return out;
    }

    void press(QWidget* w, const char* button)
    {
        QPushButton* b = child<QPushButton>(w, button);
        ASSERT_NE(b, nullptr);
        b->click();
        flush();
    }

    static void choose(QWidget* w, const std::string& table)
    {
        auto* list = w->findChild<QComboBox*>(QStringLiteral("tables"));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i)
            if (checks::entryTable(list->itemText(i).toStdString()) == table)
                list->setCurrentIndex(i);
    }

    std::vector<std::string> ran;
};

const std::string kFullHeader = std::string(27, ' ') + "[基表数据检测报告]";

TEST_F(CheckWindows, ConfirmAtOnceRunsEveryCheckInOrderAndSetsTheFlag)
{
    record();
    gjj93(2);
    QWidget* w = open("check");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("全部数据校验"));
    EXPECT_FALSE(w->findChild<QComboBox*>(QStringLiteral("tables"))->isVisibleTo(w));
    press(w, "ok");

    std::vector<std::string> expected;
    for (const checks::CheckEntry& e : checks::checkList())
        expected.push_back("chk" + e.table + " FT");
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(log().front(), kFullHeader);
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits.front(), "正在进行数据校验,请稍候...");
    EXPECT_EQ(flags93(), (std::vector<bool>{true, false}));
    EXPECT_EQ(windows::find("check"), nullptr);
    EXPECT_NE(windows::find("xxerr1"), nullptr);
    EXPECT_TRUE(model::globals().j1);  // the message window keeps the lock
    // Nothing found: the header, two blank lines and the footer.
    EXPECT_EQ(log(), (std::vector<std::string>{kFullHeader, "", "", std::string(45, ' ') + "***本次校验没有发现错误***"}));
}

TEST_F(CheckWindows, ChecksNotBuiltAreReportedAndTheRunIsMarkedAllTheSame)
{
    record({"chkgjj31", "chkgjj922"});
    gjj93(1);
    QWidget* w = open("check");
    press(w, "ok");
    EXPECT_TRUE(logHas("程序 chkgjj31 尚未提供，本步未运行"));
    EXPECT_TRUE(logHas("程序 chkgjj922 尚未提供，本步未运行"));
    EXPECT_EQ(ran.size(), checks::checkList().size() - 2);
    EXPECT_EQ(flags93(), std::vector<bool>{true});
    EXPECT_NE(windows::find("xxerr1"), nullptr);
}

TEST_F(CheckWindows, EmptyOrMissingGjj93GetsNothing)
{
    record();
    gjj93(0);
    press(open("check"), "ok");
    EXPECT_TRUE(flags93().empty());
    std::filesystem::remove(model::tablePath("gjj93").string() + ".dbf");
    shell::closeAllDialogs();
    flush();
    press(open("check"), "ok");
    EXPECT_NE(windows::find("xxerr1"), nullptr);
}

TEST_F(CheckWindows, SingleTableForEverySchoolWithItsOwnHeader)
{
    row24("10001");
    row24("10003");
    QWidget* w = open("check");
    auto* range = child<shell::OptionGroup>(w, "range");
    range->option(1)->click();
    EXPECT_TRUE(w->findChild<QComboBox*>(QStringLiteral("tables"))->isVisibleTo(w));

    press(w, "ok");  // nothing chosen
    EXPECT_EQ(messages, std::vector<std::string>{"请选择基表！"});
    ASSERT_NE(windows::find("check"), nullptr);

    choose(w, "gjj24");
    press(w, "ok");
    const auto l = log();
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[0], std::string(45, ' ') + "gjj24->数 据 检 测 报 告");
    EXPECT_TRUE(logHas("gjj24->学校(10001)->学生中无共产党员，请核实！[         0]"));
    EXPECT_TRUE(logHas("gjj24->学校(10003)->学生中无共产党员，请核实！[         0]"));
    EXPECT_NE(windows::find("xxerr1"), nullptr);
    EXPECT_TRUE(model::globals().j1);
}

TEST_F(CheckWindows, TheFirstOptionAgainRunsTheFullRun)
{
    record();
    QWidget* w = open("check");
    auto* range = child<shell::OptionGroup>(w, "range");
    range->option(1)->click();
    choose(w, "gjj24");
    range->option(0)->click();
    press(w, "ok");
    EXPECT_EQ(ran.size(), checks::checkList().size());
    EXPECT_EQ(log().front(), kFullHeader);
}

TEST_F(CheckWindows, WithoutInstitutionCodesOnlyInTheFullRun)
{
    record();
    QWidget* w = open("check_nj");
    EXPECT_EQ(child<shell::OptionGroup>(w, "range")->option(0)->text().remove('&'),
              QStringLiteral("校验所有表(不校验机构代码)"));
    press(w, "ok");
    ASSERT_FALSE(ran.empty());
    EXPECT_EQ(ran.front(), "chkgjj11_nj FT");
    EXPECT_EQ(ran[1], "chkgjj211 FT");

    ran.clear();
    shell::closeAllDialogs();
    flush();
    w = open("check_nj");
    child<shell::OptionGroup>(w, "range")->option(1)->click();
    choose(w, "gjj11");
    press(w, "ok");
    EXPECT_EQ(ran, std::vector<std::string>{"chkgjj11 TT"});
}

TEST_F(CheckWindows, ReturnClearsTheLock)
{
    for (const char* name : {"check", "check_nj", "chk1j"}) {
        model::globals().setLock(true);
        QWidget* w = open(name);
        press(w, "back");
        EXPECT_EQ(windows::find(name), nullptr) << name;
        EXPECT_FALSE(model::globals().j1) << name;
    }
}

TEST_F(CheckWindows, OneTableOfThePickedSchool)
{
    row24("10001");
    row24("10003");
    shell::setControl("xxdm1", {{"chkxxdm", "10003"}, {"delxxdm", "10003"}});
    QWidget* w = open("chk1j");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("数据校验"));
    EXPECT_EQ(child<QLabel>(w, "prompt")->text(), QStringLiteral("请选择要校验学校10003的哪一张基表的数据："));

    press(w, "ok");
    EXPECT_EQ(messages, std::vector<std::string>{"请选择表！"});
    ASSERT_NE(windows::find("chk1j"), nullptr);

    choose(w, "gjj24");
    press(w, "ok");
    EXPECT_EQ(log()[0], std::string(45, ' ') + "gjj24->数 据 检 测 报 告");
    EXPECT_TRUE(logHas("gjj24->学校(10003)->学生中无共产党员，请核实！[         0]"));
    EXPECT_FALSE(logHas("gjj24->学校(10001)->学生中无共产党员，请核实！[         0]"));
    EXPECT_EQ(windows::find("chk1j"), nullptr);
    EXPECT_NE(windows::find("xxerr1"), nullptr);
    EXPECT_TRUE(model::globals().j1);
}

TEST_F(CheckWindows, ListOfTheThirtyOneTables)
{
    QWidget* w = open("chk1j");
    auto* list = w->findChild<QComboBox*>(QStringLiteral("tables"));
    ASSERT_EQ(list->count(), 31);
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_FALSE(list->isEditable());
    EXPECT_EQ(list->itemText(0).toStdString(), "gjj11   代码校验");
    EXPECT_EQ(list->itemText(6).toStdString(), "gjj222  招生、在校学生来源情况 ");
    EXPECT_EQ(list->itemText(25).toStdString(), "gjj411  资产情况");
    EXPECT_EQ(list->itemText(26).toStdString(), "gjj412  资产情况");
    EXPECT_EQ(list->itemText(30).toStdString(), "gjj922  民办高校、独立学院建筑面积权属情况");
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

TEST_F(CheckWindows, TheListDropsOpenWhenItGetsTheFocus)
{
    QWidget* w = open("check");
    activate(w);
    QRadioButton* one = child<shell::OptionGroup>(w, "range")->option(1);
    QTest::mouseClick(one, Qt::LeftButton, {}, QPoint(8, one->height() / 2));  // on its circle
    auto* list = w->findChild<QComboBox*>(QStringLiteral("tables"));
    // Tab on to the list: it drops open once it has the focus.
    for (int n = 0; n < 10 && w->focusWidget() != list; ++n)
        pressHere(Qt::Key_Tab);
    ASSERT_EQ(w->focusWidget(), list);
    EXPECT_TRUE(listOpen(list));
    // An entry taken with Enter, and the list closed again.
    enterRow(list, list->itemText(2).toStdString());
    EXPECT_EQ(list->currentIndex(), 2);
    EXPECT_FALSE(listOpen(list));
}

}  // namespace
}  // namespace qv::test
