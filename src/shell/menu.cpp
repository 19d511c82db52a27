#include "shell/menu.h"

#include "model/globals.h"
#include "shell/frame.h"
#include "shell/mainwindow.h"
#include "shell/menu_table.h"
#include "shell/msgwin.h"
#include "shell/patterns.h"
#include "shell/qtext.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace qv::shell {

namespace {

const char* const kLockedProperty = "qvLockedPad";

// The bar that follows the lock (the last one built).
QPointer<QMenuBar>& lockedBar()
{
    static QPointer<QMenuBar> bar;
    return bar;
}

void bind(QAction* action, const Command* command)
{
    QObject::connect(action, &QAction::triggered, action, [command] { guard([command] { runCommand(*command); }); });
}

// Chains the pads' lock handling onto the lock listener, once.
void listenToLock()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    model::Globals& g = model::globals();
    g.onLockChanged = [previous = std::move(g.onLockChanged)](bool locked) {
        if (previous)
            previous(locked);
        if (QMenuBar* bar = lockedBar())
            applyLock(*bar, locked);
    };
}

void fill(QMenu* menu, const std::vector<MenuLine>& lines)
{
    for (const MenuLine& l : lines) {
        switch (l.kind) {
        case LineKind::Command: bind(menu->addAction(qs(l.prompt)), &l.command); break;
        case LineKind::Submenu: fill(menu->addMenu(qs(l.prompt)), l.lines); break;
        case LineKind::Separator: menu->addSeparator(); break;
        case LineKind::Blank: menu->addAction(qs(l.prompt)); break;
        }
    }
}

}  // namespace

void installMenu(QMenuBar& bar)
{
    bar.clear();
    for (const Pad& p : menuTable()) {
        const QString text = qs(p.prompt) + QStringLiteral("(&") + QChar::fromLatin1(p.letter) + QLatin1Char(')');
        QAction* pad = nullptr;
        if (p.lines.empty()) {
            pad = bar.addAction(text);
            bind(pad, &p.command);
        } else {
            QMenu* menu = bar.addMenu(text);
            fill(menu, p.lines);
            pad = menu->menuAction();
        }
        pad->setProperty(kLockedProperty, p.locked);
    }
    bar.setVisible(true);
    lockedBar() = &bar;
    listenToLock();
    applyLock(bar, model::globals().j1);
}

void applyLock(QMenuBar& bar, bool locked)
{
    for (QAction* a : bar.actions())
        if (a->property(kLockedProperty).toBool())
            a->setEnabled(!locked);
    bar.update();  // drawn in its new state at once
}

void registerMenu()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    registerMessageWindows();
    MainWindow::setMenuInstaller([](MainWindow& w) { installMenu(*w.menuBar()); });
    listenToLock();
}

}  // namespace qv::shell
