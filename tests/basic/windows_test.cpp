// The grouping window jbqksort, opened from its menu bar and used with the
// mouse and the hot keys.
#include "fixture.h"

#include "shell/widgets.h"
#include "support/waits.h"

#include <QRadioButton>

namespace qv::test {
namespace {

class GroupingWindow : public BasicTest {
protected:
    QWidget* openFromMenu()
    {
        shell::runCommand("数据汇总 > 基本情况表生成 > 选择按何种方式分类");
        flush();
        QWidget* w = windows::find("jbqksort");
        EXPECT_NE(w, nullptr);
        if (w) {
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w, qv::test::kWaitGuardMs));
        }
        return w;
    }
    shell::OptionGroup* choices(QWidget* w) { return child<shell::OptionGroup>(w, "choice"); }
    static std::string stored() { return shell::controlText("flag1", "level3"); }
};

TEST_F(GroupingWindow, ItShowsTheStoredChoiceAndStoresTheOneClicked)
{
    choose("2");
    QWidget* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "基本情况表生成");
    EXPECT_TRUE(texts(w).contains("请选择按何种方式分类:"));
    EXPECT_TRUE(model::globals().j1);
    shell::OptionGroup* g = choices(w);
    ASSERT_EQ(g->count(), 3);
    EXPECT_EQ(g->option(0)->text(), "学校举办者");
    EXPECT_EQ(g->option(1)->text(), "办学类型");
    EXPECT_EQ(g->option(2)->text(), "性质类别");
    EXPECT_EQ(g->selected(), 1);

    QTest::mouseClick(g->option(2), Qt::LeftButton);
    alt(w, Qt::Key_Y);
    EXPECT_EQ(stored(), "3");
    EXPECT_FALSE(isOpen("jbqksort"));
    EXPECT_FALSE(model::globals().j1);

    // The builders read it at their next run.
    addSchools();
    basic::build("gxjbqk");
    EXPECT_EQ(names("gxjbqk")[1], "一、综 合 大 学");
}

TEST_F(GroupingWindow, ABlankOrUnknownChoiceShowsTheFirstOption)
{
    choose("");
    QWidget* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(choices(w)->selected(), 0);
    QTest::mouseClick(choices(w)->option(1), Qt::LeftButton);
    alt(w, Qt::Key_R);  // 返回 stores nothing
    EXPECT_FALSE(isOpen("jbqksort"));
    EXPECT_EQ(stored(), "");
    EXPECT_FALSE(model::globals().j1);

    choose("7");
    w = openFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(choices(w)->selected(), 0);
    click(w, "ok");  // confirmed as shown
    EXPECT_EQ(stored(), "1");
    EXPECT_FALSE(isOpen("jbqksort"));
    EXPECT_FALSE(model::globals().j1);
}

TEST_F(GroupingWindow, TheKeyboardAloneChoosesAnOption)
{
    choose("1");
    QWidget* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_EQ(focused, choices(w)->option(0));
    // The arrow keys move through the group; Alt+Y confirms.
    QTest::keyClick(focused, Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(choices(w)->selected(), 2);
    alt(w, Qt::Key_Y);
    EXPECT_EQ(stored(), "3");
}

}  // namespace
}  // namespace qv::test
