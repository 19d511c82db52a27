// The level-and-jurisdiction window.
#include "fixture.h"

#include "shell/widgets.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using namespace qv;

// Drives the window with mouse clicks and key presses, then checks what reached the control tables
// flag1, xxflag2, xxdm1 and xxflag1, which messages came up and which window is open. openLevel
// comes first in a test, since choose, pickDist and confirm work through the pointers it fills.
// The installer put in place by SetUp counts menu installs, so installs tells an accepted
// confirmation from a refused one. The later fixtures derive from this one to reuse its schools,
// helpers and counter.
class LevelTest : public test::ShellTest {
protected:
    void SetUp() override
    {
        test::ShellTest::SetUp();
        // The installer belongs to the class, not to one window, and the lambda holds this
        // fixture's address, so TearDown has to replace it before the fixture is gone.
        shell::MainWindow::setMenuInstaller([this](shell::MainWindow&) { ++installs; });
        // 10003 is added before 10001 so that a list in code order cannot come from the order of
        // adding. Jurisdiction 11 has two schools and 12 has one, which gives the lists their
        // expected lengths of two and, for the whole country, three.
        addSchools({{"10003", "丙大学", "11"}, {"10001", "甲大学", "11"}, {"20001", "乙学院", "12"}});
    }
    void TearDown() override
    {
        shell::MainWindow::setMenuInstaller({});
        test::ShellTest::TearDown();
    }

    // The pointers belong to the window just opened. After the dialogs are closed they must not be
    // used until this has been called again.
    QWidget* openLevel()
    {
        win = open("provsele");
        levels = child<shell::OptionGroup>(win, "level");
        dist = child<QComboBox>(win, "dist");
        school = child<shell::CodeCombo>(win, "school");
        return win;
    }
    void choose(int option) { QTest::mouseClick(levels->option(option), Qt::LeftButton); }
    void pickDist(const char* line)
    {
        // findText gives -1 for a line the list does not hold. The assertion then leaves only this
        // helper, so the calling test runs on with the jurisdiction unchanged.
        const int i = dist->findText(QString::fromUtf8(line));
        ASSERT_GE(i, 0) << line;
        dist->setCurrentIndex(i);
    }
    void confirm() { QTest::mouseClick(child<QPushButton>(win, "confirm"), Qt::LeftButton); }

    QWidget* win = nullptr;
    shell::OptionGroup* levels = nullptr;
    QComboBox* dist = nullptr;
    shell::CodeCombo* school = nullptr;
    int installs = 0;
};

struct ConfirmCase {
    int option;        // 0 national, 1 province, 2 school
    const char* line;  // jurisdiction line chosen
    const char* message;  // "" when accepted
    const char* dist1;
    const char* distna1;
};

TEST_F(LevelTest, ConfirmationRefusesOrStoresAsTheLevelAllows)
{
    // A line splits into a two-digit code and a name: "11北京" is expected as dist1 "11" and distna1
    // "北京". The refused cases expect "00" and "全国" as well, because the jurisdiction is stored
    // even when the level does not allow it. Only option 0 accepts the whole country.
    const ConfirmCase cases[] = {
        {0, "00全国", "", "00", "全国"},
        {1, "00全国", "学校(机构)行政辖区选择错误！请选择省市。", "00", "全国"},
        {2, "00全国", "学校(机构)行政辖区选择错误！请选择省市。", "00", "全国"},
        {1, "11北京", "", "11", "北京"},
        {0, "11北京", "", "11", "北京"},
    };
    for (const ConfirmCase& c : cases) {
        SCOPED_TRACE(c.line);
        messages.clear();
        installs = 0;
        // The lock is set before each case, so finding it off afterwards proves that the
        // confirmation released it.
        model::globals().setLock(true);
        openLevel();
        choose(c.option);
        pickDist(c.line);
        confirm();
        EXPECT_EQ(field("flag1", "dist1"), c.dist1);
        EXPECT_EQ(field("flag1", "distna1"), c.distna1);
        // An empty message marks an accepted case, and the other results follow from it: no
        // message, one menu install, the lock off and the window closed. A refusal gives the
        // opposite of each.
        const bool accepted = *c.message == 0;
        EXPECT_EQ(messages, accepted ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        EXPECT_EQ(installs, accepted ? 1 : 0);
        EXPECT_EQ(model::globals().j1, !accepted);
        EXPECT_EQ(windows::find("provsele") != nullptr, !accepted);
        // A refused case leaves its window open, so it is closed here before the next case opens
        // its own.
        shell::closeAllDialogs();
        flush();
    }
}

TEST_F(LevelTest, EmptyJurisdictionWritesNothing)
{
    shell::setControl("xxflag2", {{"provname", ""}});
    // flag1 starts with a jurisdiction so that a confirmation that wrote anything there, even a
    // blank, would show.
    shell::setControl("flag1", {{"dist1", "11"}, {"distna1", "北京"}});
    openLevel();
    EXPECT_EQ(dist->currentIndex(), -1);
    confirm();
    EXPECT_EQ(messages, std::vector<std::string>{"学校(机构)行政辖区为空，请选择！"});
    EXPECT_EQ(field("flag1", "dist1"), "11");
    EXPECT_NE(windows::find("provsele"), nullptr);
}

TEST_F(LevelTest, LongJurisdictionNameIsCutToSixBytes)
{
    {
        engine::Table t = model::openTable("provsele");
        engine::Record r = t.appendBlank();
        r.setText("provname", "15内蒙古自治区");
        r.setText("uprov", "15");
        t.save();
    }
    openLevel();
    choose(1);
    pickDist("15内蒙古自治区");
    confirm();
    EXPECT_EQ(field("flag1", "dist1"), "15");
    // The code is taken off first, then six bytes of the name are kept. At two bytes a character
    // that is three characters, "内蒙古" out of "内蒙古自治区". xxflag2 keeps the whole line.
    EXPECT_EQ(field("flag1", "distna1"), "内蒙古");
    EXPECT_EQ(field("xxflag2", "provname"), "15内蒙古自治区");
}

TEST_F(LevelTest, LevelIsStoredOnTheClickAndReturnGoesToTheCover)
{
    openLevel();
    choose(1);
    // The stored level is the option's index plus one, so option 1 is stored as "2", here without
    // any confirmation.
    EXPECT_EQ(field("flag1", "level1"), "2");
    EXPECT_FALSE(school->isVisible());
    choose(2);
    EXPECT_TRUE(school->isVisible());
    choose(1);
    QTest::mouseClick(child<QPushButton>(win, "return"), Qt::LeftButton);
    EXPECT_EQ(field("flag1", "level1"), "2");
    EXPECT_EQ(windows::find("provsele"), nullptr);
    EXPECT_NE(windows::find("tovktjst"), nullptr);
    EXPECT_TRUE(model::globals().j1);
    EXPECT_EQ(installs, 0);
}

TEST_F(LevelTest, SchoolLevelConfirmKeepsTheStoredSchoolEverywhere)
{
    shell::setControl("xxflag2", {{"provname", "11北京"}, {"xxdm", "10003"}});
    // The two tables hold different schools on purpose: the window must show 10003 from xxflag2,
    // and confirming must replace the 99999 in flag1.
    shell::setControl("flag1", {{"level1", "3"}, {"xxdm", "99999"}});
    openLevel();
    EXPECT_EQ(levels->selected(), 2);
    EXPECT_EQ(school->code(), "10003");
    confirm();
    for (const char* f : {"chkxxdm", "delxxdm", "xxdm"})
        EXPECT_EQ(field("xxdm1", f), "10003") << f;
    EXPECT_EQ(field("xxflag1", "combxxdm"), "10003");
    // The confirmation also makes it the school last picked.
    EXPECT_EQ(field("flag1", "xxdm"), "10003");
    EXPECT_EQ(installs, 1);
}

// The stored school and jurisdiction show as values, not as greyed hints,
// before the user enters their lists.
TEST_F(LevelTest, TheStoredSchoolShowsAsAValueNotGreyedOut)
{
    shell::setControl("xxflag2", {{"provname", "99某地"}, {"xxdm", "10003"}});
    shell::setControl("flag1", {{"level1", "3"}});
    activate(openLevel());
    for (QComboBox* c : std::vector<QComboBox*>{school, dist}) {
        SCOPED_TRACE(c->objectName().toStdString());
        EXPECT_EQ(c->currentIndex(), -1);  // not read from its list yet
        EXPECT_FALSE(c->placeholderText().isEmpty());
        // With no current index the combo box draws its placeholder text, which Qt colours
        // separately from ordinary text. Both palette groups are compared because the window may
        // or may not be the active one.
        EXPECT_EQ(c->palette().color(QPalette::Active, QPalette::PlaceholderText),
                  c->palette().color(QPalette::Active, QPalette::Text));
        EXPECT_EQ(c->palette().color(QPalette::Inactive, QPalette::PlaceholderText),
                  c->palette().color(QPalette::Inactive, QPalette::Text));
    }
    EXPECT_EQ(school->placeholderText(), QStringLiteral("10003"));
}

TEST_F(LevelTest, SchoolListHoldsTheJurisdictionsSchoolsInCodeOrder)
{
    shell::setControl("flag1", {{"level1", "3"}});
    openLevel();
    activate(win);
    // Tab into the jurisdiction list, which drops open; Enter takes the line
    // and goes on to the school list, which drops open with its schools.
    QTest::keyClick(levels->option(2), Qt::Key_Tab);
    flush();
    ASSERT_TRUE(listOpen(dist));
    enterRow(dist, "11北京");
    EXPECT_EQ(field("xxflag2", "provname"), "11北京");  // stored on leaving the list
    ASSERT_EQ(win->focusWidget(), school);
    ASSERT_TRUE(listOpen(school));
    ASSERT_EQ(school->rowCount(), 2);
    EXPECT_EQ(school->rows()[0].first, "10001");
    EXPECT_EQ(school->rows()[1].first, "10003");
    QTest::keyClick(school->view(), Qt::Key_Escape);
    // Back to the jurisdiction (Shift+Tab), the whole country, then the school list again.
    QTest::keyClick(school, Qt::Key_Backtab);
    flush();
    ASSERT_TRUE(listOpen(dist));
    enterRow(dist, "00全国");
    ASSERT_TRUE(listOpen(school));
    EXPECT_EQ(school->rowCount(), 3);
    // Picking stores the school at once; switching to national level then
    // leaves the current school alone.
    clickRow(school, "10003");
    EXPECT_EQ(field("flag1", "xxdm"), "10003");
    // A code that belongs to no school here serves as a marker: if confirming at national level
    // wrote the current school, 55555 would be gone.
    shell::setControl("xxdm1", {{"xxdm", "55555"}});
    choose(0);
    pickDist("11北京");
    confirm();
    EXPECT_EQ(field("flag1", "level1"), "1");
    EXPECT_EQ(field("flag1", "xxdm"), "10003");
    EXPECT_EQ(field("xxdm1", "xxdm"), "55555");
}

}  // namespace

namespace {

using namespace qv;

class LevelMoreTest : public LevelTest {};

TEST_F(LevelMoreTest, ReturnAfterARefusalShowsTheCoverWithTheLockSet)
{
    openLevel();
    choose(1);
    pickDist("00全国");
    confirm();
    EXPECT_EQ(messages, std::vector<std::string>{"学校(机构)行政辖区选择错误！请选择省市。"});
    EXPECT_EQ(field("flag1", "dist1"), "00");
    // The refusal left the lock set, so it is cleared by hand; finding it set at the end then
    // proves that the return button sets it.
    model::globals().setLock(false);
    QTest::mouseClick(child<QPushButton>(win, "return"), Qt::LeftButton);
    EXPECT_NE(windows::find("tovktjst"), nullptr);
    EXPECT_EQ(windows::find("provsele"), nullptr);
    EXPECT_TRUE(model::globals().j1);
    EXPECT_EQ(installs, 0);
}

TEST_F(LevelMoreTest, ReopeningShowsTheStoredChoicesAndHotKeysChooseTheLevel)
{
    shell::setControl("flag1", {{"level1", "2"}});
    shell::setControl("xxflag2", {{"provname", "12天津"}});
    openLevel();
    EXPECT_EQ(levels->selected(), 1);
    EXPECT_EQ(dist->currentText(), QStringLiteral("12天津"));
    EXPECT_FALSE(school->isVisible());
    EXPECT_EQ(win->windowTitle(), QString());
    const QString captions[] = {QStringLiteral("国家级使用&A"), QStringLiteral("省级使用&B"),
                                QStringLiteral("学校级使用&C")};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(levels->option(i)->text(), captions[i]);
    QTest::keyClick(win, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(field("flag1", "level1"), "3");
    EXPECT_TRUE(school->isVisible());
    // A level stored as none of the three: no option, school controls shown.
    shell::closeAllDialogs();
    flush();
    shell::setControl("flag1", {{"level1", "9"}});
    openLevel();
    // "9" matches none of the three options, so the selection is -1, yet the school controls show
    // as they do for level 3.
    EXPECT_EQ(levels->selected(), -1);
    EXPECT_TRUE(school->isVisible());
}

TEST_F(LevelMoreTest, SchoolListOfAJurisdictionWithoutSchoolsIsEmptyAndKeepsTheValue)
{
    shell::setControl("flag1", {{"level1", "3"}});
    shell::setControl("xxflag2", {{"xxdm", "10001"}});
    openLevel();
    // None of the schools added in SetUp is in jurisdiction 13, so the list comes up empty while
    // the stored code 10001 stays and is still accepted on confirming.
    pickDist("13河北");
    activate(win);
    QTest::keyClick(dist, Qt::Key_Tab);  // into the school list
    flush();
    EXPECT_EQ(win->focusWidget(), school);
    EXPECT_FALSE(listOpen(school));  // nothing to drop
    EXPECT_EQ(school->rowCount(), 0);
    EXPECT_EQ(school->code(), "10001");
    confirm();
    EXPECT_EQ(field("xxdm1", "chkxxdm"), "10001");
    EXPECT_EQ(field("flag1", "dist1"), "13");
    EXPECT_EQ(installs, 1);
}

}  // namespace

namespace {

using namespace qv;

class LevelFocusTest : public LevelTest {};

// The keyboard starts on the stored level's option: Space there keeps it.
TEST_F(LevelFocusTest, KeyboardStartsOnTheStoredLevel)
{
    for (const char* level : {"1", "2", "3"}) {
        SCOPED_TRACE(level);
        shell::setControl("flag1", {{"level1", level}});
        openLevel();
        activate(win);
        flush();
        // Stored levels run from "1" to "3" and options from 0 to 2, so "2" gives '2' - '1' = 1.
        const int option = level[0] - '1';
        EXPECT_EQ(QApplication::focusWidget(), levels->option(option));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(field("flag1", "level1"), level);
        EXPECT_EQ(levels->selected(), option);
        // One Tab must leave the whole group from whichever option has the keyboard, not step to
        // the next option.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // out of the group
        EXPECT_EQ(QApplication::focusWidget(), dist);
        shell::closeAllDialogs();
        flush();
    }
}

}  // namespace
