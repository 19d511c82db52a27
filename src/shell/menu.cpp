#include "shell/menu.h"

#include "model/globals.h"
#include "shell/frame.h"
#include "shell/mainwindow.h"
#include "shell/menu_table.h"
#include "shell/msgwin.h"
#include "shell/patterns.h"
#include "shell/qtext.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>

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

// The pads side by side, each within its own margins and no gap between
// them: the bar needs no more room than its texts take.
class PadStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric m, const QStyleOption* opt, const QWidget* w) const override
    {
        if (m == PM_MenuBarItemSpacing)
            return 0;
        return QProxyStyle::pixelMetric(m, opt, w);
    }
};

// The smallest size the pads' texts are given on a narrow window.
constexpr qreal kLeastPadPoints = 7.5;

// Every pad on the bar, none folded away: where the bar is narrower than
// its pads at the usual size, their texts are made smaller, step by step,
// no further than kLeastPadPoints. Again whenever the bar's width changes.
class PadFit : public QObject {
public:
    explicit PadFit(QMenuBar& bar) : QObject(&bar), bar_(bar)
    {
        setObjectName(QStringLiteral("padFit"));
        bar.installEventFilter(this);
    }

    void fit()
    {
        fitted_ = bar_.width();
        QFont f = QApplication::font(&bar_);
        for (qreal size = f.pointSizeF();; size -= 0.5) {
            f.setPointSizeF(size);
            bar_.setFont(f);
            if (bar_.sizeHint().width() <= fitted_ || size - 0.5 < kLeastPadPoints)
                return;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == &bar_ && e->type() == QEvent::Resize && bar_.width() != fitted_)
            fit();
        return false;
    }

private:
    QMenuBar& bar_;
    int fitted_ = -1;
};

// Fits the pads of the bar now and from then on.
void fitPads(QMenuBar& bar)
{
    auto* fit = static_cast<PadFit*>(bar.findChild<QObject*>(QStringLiteral("padFit"), Qt::FindDirectChildrenOnly));
    if (!fit) {
        // On the style the application's own builds on.
        const QStyle* house = QApplication::style();
        if (auto* proxy = qobject_cast<const QProxyStyle*>(house))
            house = proxy->baseStyle();
        auto* style = new PadStyle(house->name());
        style->setParent(&bar);
        bar.setStyle(style);
        fit = new PadFit(bar);
    }
    fit->fit();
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
    fitPads(bar);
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
