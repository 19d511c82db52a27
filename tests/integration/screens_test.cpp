// Every window on the screen of the run (CTest runs these tests again on
// screens of 800 by 600 and 1024 by 768): each window the registry opens by
// its name and each one a menu command opens lies on the screen with its
// frame, its controls side by side, and Tab reaches each of them where a
// person sees it.
#include "fixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <set>

namespace qv::test {
namespace {

// A school's name as wide as its field.
const char* const kName = "北京市海淀区中关村科学技术与工程管理高等职业技术学院继续教育";

class Screens : public IntegrationTest {
protected:
    void SetUp() override
    {
        IntegrationTest::SetUp();
        addSchool("10001", kName);
        addSchool("10002", "乙大学", "12");
        shell::setControl("xxflag1", {{"xxdm", "10001"}, {"xxmc", kName}, {"combxxdm", "10001"}});
        shell::setControl("xxdm1", {{"chkxxdm", "10001"}, {"delxxdm", "10001"}, {"xxdm", "10001"}});
        // A modal window a window opens on its own (a browser, a preview) is closed at once.
        QObject::connect(&closer_, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->reject();
        });
        closer_.start(20);
        main->showMaximized();
        flush();
    }

    // The part of a control a person sees: what its window and the areas it
    // stands in (a scrolled row of buttons) do not cut off.
    static QRect seen(QWidget* control)
    {
        QWidget* window = control->window();
        QRect r(control->mapTo(window, QPoint(0, 0)), control->size());
        for (QWidget* p = control->parentWidget(); p && p != window; p = p->parentWidget())
            r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
        return r & window->rect();
    }

    static std::string nameOf(const QWidget* w)
    {
        return w->metaObject()->className() + std::string(" ") + w->objectName().toStdString();
    }

    // The window on the screen, its frame too; then Tab from control to
    // control as a person walks it (a grid crossed with Ctrl+End, a list
    // that drops open closed with Esc): each control reached shows whole.
    // A control the walk does not reach (it ends where it began, where Tab
    // stays or where a control hands the window over) has a key of its own.
    // Returns true when the walk has come round.
    bool expectOnTheScreen(const std::string& name, QWidget* w)
    {
        SCOPED_TRACE(name);
        activate(w);
        if (::testing::Test::HasFatalFailure())
            return false;
        const QRect screen = w->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(w->frameGeometry()))
            << w->frameGeometry().width() << "x" << w->frameGeometry().height() << " on " << screen.width() << "x"
            << screen.height();
        // An entry form's school name shows from its start, four characters at the least, where the
        // header boxes give up width.
        auto* form = dynamic_cast<forms::EntryForm*>(w);
        if (auto* name = form ? form->findChild<QLineEdit*>(QStringLiteral("xxmc")) : nullptr;
            name && form->mode() == forms::EntryForm::Mode::Grid) {
            EXPECT_EQ(name->text().toStdString(), kName);
            EXPECT_TRUE(boxShowsStart(name));
            EXPECT_GE(name->width(), QFontMetrics(name->font()).horizontalAdvance(QString(4, QChar(0x56fd))));
        }
        std::vector<QWidget*> takesTab;
        for (QWidget* c : w->findChildren<QWidget*>())
            if (c->window() == w && c->isVisibleTo(w) && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus) &&
                !c->focusProxy())
                takesTab.push_back(c);
        // No control lies over another (as one squeezed below its height would).
        const auto inWindowRect = [w](QWidget* c) { return QRect(c->mapTo(w, QPoint(0, 0)), c->size()); };
        for (std::size_t i = 0; i < takesTab.size(); ++i)
            for (std::size_t j = i + 1; j < takesTab.size(); ++j)
                if (!takesTab[i]->isAncestorOf(takesTab[j]) && !takesTab[j]->isAncestorOf(takesTab[i]))
                    EXPECT_FALSE(inWindowRect(takesTab[i]).intersects(inWindowRect(takesTab[j])))
                        << nameOf(takesTab[i]) << " and " << nameOf(takesTab[j]) << " lie over each other";
        std::set<QWidget*> reached;
        QPointer<QWidget> window = w;
        const auto inWindow = [&] {
            return window && window->isVisible() && QApplication::focusWidget() &&
                   QApplication::focusWidget()->window() == w;
        };
        const auto closeLists = [] {
            while (QWidget* popup = QApplication::activePopupWidget()) {
                QTest::keyClick(popup, Qt::Key_Escape);
                flush();
            }
        };
        closeLists();
        if (!QApplication::focusWidget())
            pressHere(Qt::Key_Tab);
        QWidget* start = QApplication::focusWidget();
        for (int step = 0; step < 200 && inWindow(); ++step) {
            QWidget* at = QApplication::focusWidget();
            reached.insert(at);
            EXPECT_EQ(seen(at).size(), at->size()) << nameOf(at) << " is cut off";
            if (auto* grid = qobject_cast<QAbstractItemView*>(at)) {
                QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
                flush();
            }
            const std::size_t said = messages.size();
            pressHere(Qt::Key_Tab);
            closeLists();
            if (QApplication::focusWidget() == at && messages.size() > said)
                return false;  // the control says why the keyboard stays: a person answers it first
            if (QApplication::focusWidget() == start || QApplication::focusWidget() == at)
                break;
        }
        if (!window)
            return false;
        auto* dialog = qobject_cast<shell::Dialog*>(w);
        for (QWidget* c : takesTab) {
            if (reached.count(c))
                continue;
            EXPECT_TRUE(dialog && hasOwnKey(*dialog, c)) << nameOf(c) << " is reached neither by Tab nor by a key";
        }
        return QApplication::focusWidget() == start && reached.size() > 1;
    }

    // A key of the window presses the button: a function key or Alt and a letter.
    static bool hasOwnKey(const shell::Dialog& d, const QWidget* c)
    {
        for (int f = Qt::Key_F1; f <= Qt::Key_F12; ++f)
            if (d.buttonFor(QKeySequence(f)) == c)
                return true;
        for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k)
            if (d.buttonFor(QKeySequence(Qt::ALT | Qt::Key(k))) == c)
                return true;
        return false;
    }

    void leaveAll()
    {
        shell::closeAllDialogs();
        flush();
        model::globals().setLock(false);
    }

private:
    QTimer closer_;
};

TEST_F(Screens, EveryWindowLiesOnTheScreenAndTabReachesEachOfItsControls)
{
    if (const char* size = std::getenv("QUENVAR_TEST_SCREEN")) {
        const QSize s = QGuiApplication::primaryScreen()->size();
        ASSERT_EQ(std::to_string(s.width()) + "x" + std::to_string(s.height()), size);
    }
    std::set<std::string> seenWindows;
    int walkedRound = 0;
    // Each registered window by its name, the school handed over.
    for (const std::string& name : windows::names()) {
        model::globals().setLock(true);
        try {
            windows::open(name);
        } catch (const std::exception&) {
            // one that needs its arguments: opened by its menu command below
        }
        flush();
        if (QWidget* w = windows::find(name)) {
            seenWindows.insert(name);
            walkedRound += expectOnTheScreen(name, w);
        }
        leaveAll();
    }
    // The windows the menu commands open with their arguments.
    for (const shell::CommandRef& ref : shell::allCommands()) {
        const shell::Command& c = *ref.command;
        if ((c.pattern != shell::Pattern::Window && c.pattern != shell::Pattern::Chooser) ||
            seenWindows.count(c.window))
            continue;
        shell::runCommand(c);
        flush();
        if (QWidget* w = windows::find(c.window)) {
            seenWindows.insert(c.window);
            walkedRound += expectOnTheScreen(shell::joinPath(ref.path), w);
        }
        leaveAll();
    }
    EXPECT_GE(seenWindows.size(), 200u);
    // Nearly every walk comes round; the others end at a chooser handing over
    // or at a box saying what to key first.
    EXPECT_GE(walkedRound * 10, static_cast<int>(seenWindows.size()) * 9);
}

}  // namespace
}  // namespace qv::test

