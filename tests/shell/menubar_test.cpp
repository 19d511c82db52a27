// The main menu bar on the screen of the run (CTest runs these tests again
// on screens of 800 by 600 and 1024 by 768): every pad stands on the bar
// with its letter, and the arrow keys show each pad they reach.
#include "fixture.h"

#include "shell/menu.h"

#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace {

using namespace qv;

class MenuBarTest : public test::ShellTest {
protected:
    void SetUp() override
    {
        test::ShellTest::SetUp();
        shell::registerMenu();
        model::globals().setLock(false);
        main->installMenu();
        main->showMaximized();
        activate(main.get());
        bar = main->menuBar();
    }

    // A key where the keyboard is: the open pull-down, else the control
    // with the focus, else the active window.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* at = QApplication::activePopupWidget();
        if (!at)
            at = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_NE(at, nullptr) << "no window has the keyboard";
        QTest::keyClick(at, key, modifiers);
        flush();
    }

    // Pixels of a pad's place that look strongly other than in `before`.
    int marked(const QImage& before, QAction* pad) const
    {
        return strongChanges(before, bar->grab().toImage(), bar->actionGeometry(pad) & bar->rect());
    }

    QMenuBar* bar = nullptr;
};

TEST_F(MenuBarTest, EveryPadStandsOnTheBarWithItsLetter)
{
    const QStringList expected{"代码管理(&A)", "数据编辑(&B)", "数据校验(&C)", "数据汇总(&D)",
                               "基表过录(&J)", "基表迭加(&K)", "综表过录(&E)", "预览打印报表(&F)",
                               "数据管理(&G)", "系统帮助(&I)", "返    回(&R)"};
    QStringList texts;
    for (QAction* pad : bar->actions()) {
        texts << pad->text();
        EXPECT_TRUE(bar->rect().contains(bar->actionGeometry(pad))) << pad->text().toStdString();
    }
    EXPECT_EQ(texts, expected);
    // Nothing folded away behind a button of its own.
    for (QToolButton* b : bar->findChildren<QToolButton*>())
        EXPECT_FALSE(b->isVisible()) << b->objectName().toStdString();
    // Readable: not much smaller than the text of the window.
    EXPECT_GE(bar->font().pointSizeF(), 7.5);
}

TEST_F(MenuBarTest, TheArrowKeysShowEachPadTheyReach)
{
    const QImage idle = bar->grab().toImage();
    const auto pads = bar->actions();
    ASSERT_EQ(pads.size(), 11);
    press(Qt::Key_A, Qt::AltModifier);
    ASSERT_EQ(bar->activeAction(), pads[0]);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QApplication::activePopupWidget(), pads[0]->menu());
    // Left from the first pad: the way back, the last one; then on round
    // the bar to the first again.
    for (int i = 0; i <= 11; ++i) {
        press(Qt::Key_Left);
        QAction* pad = bar->activeAction();
        ASSERT_NE(pad, nullptr) << i;
        SCOPED_TRACE(pad->text().toStdString());
        EXPECT_EQ(pad, pads[(21 - i) % 11]);
        EXPECT_TRUE(bar->rect().contains(bar->actionGeometry(pad)));
        EXPECT_GE(marked(idle, pad), bar->actionGeometry(pad).width());
        // The keyboard stays in the bar or its pull-down, in the main window.
        EXPECT_EQ(QApplication::activeWindow(), main.get());
    }
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
}

}  // namespace
