// An error raised while a window paints, outside every guard: the program's
// event handler shows it once the paint is over, and the program goes on.
#include "shell/fixture.h"
#include "support/waits.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPointer>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace qv::test {
namespace {

const char* const kFault = "表 gjj231 第 5 条记录的字段 x1 不是数值：\"      10a0\"";

// A control that fails each time it paints.
class FailsToPaint : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {200, 100}; }

protected:
    void paintEvent(QPaintEvent*) override { throw engine::TableError(kFault); }
};

class EventLoopErrors : public ShellTest {
protected:
    // Waits until `done` holds, as long as a person would; false when it never does.
    static bool waitFor(const std::function<bool()>& done)
    {
        return QTest::qWaitFor(done, qv::test::kWaitGuardMs);
    }

    // The window that fails to paint opened under the menu lock, its box
    // answered with Enter as a person does; what went other than it should.
    std::string failToPaint()
    {
        std::ostringstream wrong;
        main->installMenu();
        main->show();
        main->activateWindow();
        if (!QTest::qWaitForWindowActive(main.get(), qv::test::kWaitGuardMs))
            wrong << "the main window never became active\n";
        answerRealBoxesWithEnter();
        model::globals().setLock(true);
        auto* d = new shell::Dialog("testpaint", "测试窗口");
        d->body()->addWidget(new FailsToPaint(d));
        QPointer<shell::Dialog> window = d;
        d->show();
        d->activateWindow();
        if (!waitFor([&] { return !messages.empty() && !window && !QApplication::activeModalWidget(); }))
            wrong << "the box was not shown and answered, or the window stayed\n";
        flush();
        const std::vector<std::string> said{std::string("窗口 测试窗口 运行出错，本次操作已中止：\n") + kFault};
        if (messages != said)
            wrong << "said: " << ::testing::PrintToString(messages) << "\n";
        if (model::globals().j1)
            wrong << "the menu is still locked\n";
        if (!waitFor([&] { return QApplication::activeWindow() == main.get(); }))
            wrong << "the main window has not the keyboard\n";
        // The program goes on: a window opens and takes keys.
        auto* next = new shell::Dialog("testnext", "下一个窗口");
        auto* box = new QLineEdit(next);
        next->body()->addWidget(box);
        next->show();
        next->activateWindow();
        if (!QTest::qWaitForWindowActive(next, qv::test::kWaitGuardMs))
            wrong << "the next window never became active\n";
        flush();
        box->setFocus();
        if (QApplication::focusWidget() != box)
            wrong << "the next window's box has not the keyboard\n";
        QTest::keyClicks(box, QStringLiteral("12"));
        if (box->text() != QStringLiteral("12"))
            wrong << "the next window took no keys\n";
        next->leave();
        flush();
        return wrong.str();
    }
};

// The box comes once the paint is over, naming the window; the window is
// closed, the menu free and the keyboard on the main window. The run goes
// in a process of its own: a box inside the paint ended the program.
TEST_F(EventLoopErrors, AnErrorWhileAWindowPaintsIsShownOnceThePaintIsOverAndTheProgramGoesOn)
{
    EXPECT_EXIT(
        {
            const std::string wrong = failToPaint();
            std::fputs(wrong.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(wrong.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qv::test
