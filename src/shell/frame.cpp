#include "shell/frame.h"

#include "engine/paths.h"
#include "model/globals.h"
#include "model/messages.h"
#include "model/progs.h"
#include "report/error.h"
#include "shell/mainwindow.h"
#include "shell/widgets.h"
#include "shell/windows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QChildEvent>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <fstream>
#include <type_traits>

namespace qv::shell {

void unlockMenu()
{
    model::globals().setLock(false);
}

namespace fs = std::filesystem;

// ---- pictures ----

QString graphicsFile(std::string_view name)
{
    const fs::path p = engine::graphicsDir() / fs::path(std::string(name));
    return QString::fromStdString(p.string());
}

QPixmap picture(std::string_view name)
{
    return QPixmap(graphicsFile(name));
}

QIcon icon(std::string_view name)
{
    return QIcon(graphicsFile(name));
}

// ---- captions ----

QString Caption::buttonText() const
{
    QString t = text;
    t.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (hotKey.isNull())
        return t;
    // "确定[Y]" keeps its brackets around the letter.
    if (t.endsWith(QLatin1Char(']')) && t.size() >= 3 && t.at(t.size() - 2) == hotKey &&
        t.at(t.size() - 3) == QLatin1Char('['))
        return t.left(t.size() - 2) + QLatin1Char('&') + hotKey + QLatin1Char(']');
    if (t.endsWith(hotKey))
        return t.left(t.size() - 1) + QLatin1Char('&') + hotKey;
    return t + QLatin1Char('&') + hotKey;
}

Caption parseCaption(std::string_view stored)
{
    Caption c;
    QString s = QString::fromUtf8(stored.data(), static_cast<qsizetype>(stored.size()));
    const qsizetype bar = s.lastIndexOf(QLatin1Char('|'));
    if (bar >= 0) {
        c.function = QKeySequence::fromString(s.mid(bar + 1).trimmed(), QKeySequence::PortableText);
        s = s.left(bar);
    }
    const qsizetype mark = s.indexOf(QStringLiteral("\\<"));
    if (mark >= 0 && mark + 2 < s.size()) {
        // "下一所\<N": the letter after the mark; shown at the caption's end.
        c.hotKey = s.at(mark + 2).toUpper();
        c.text = s.left(mark) + s.mid(mark + 2);
        return c;
    }
    c.text = s;
    const qsizetype n = s.size();
    if (n >= 3 && s.at(n - 1) == QLatin1Char(']') && s.at(n - 3) == QLatin1Char('[') && s.at(n - 2).isLetter())
        c.hotKey = s.at(n - 2).toUpper();
    else if (n >= 2 && s.at(n - 1).isLetter() && s.at(n - 1).unicode() < 128 && s.at(n - 2).unicode() >= 128)
        c.hotKey = s.at(n - 1).toUpper();  // "国家级使用A"
    return c;
}

Caption caption(std::string_view text, char hotKey, std::string_view functionKey)
{
    Caption c;
    c.text = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())) + QLatin1Char(hotKey);
    c.hotKey = QLatin1Char(hotKey);
    if (!functionKey.empty())
        c.function = QKeySequence::fromString(QString::fromUtf8(functionKey.data(), static_cast<qsizetype>(functionKey.size())),
                                              QKeySequence::PortableText);
    return c;
}

// ---- guard and error handler ----

namespace {

std::vector<std::string>& stepStack()
{
    static std::vector<std::string> s;
    return s;
}

bool& handling()
{
    static bool h = false;
    return h;
}

void appendErrorLog(const std::string& step, const std::string& what)
{
    fs::path dir = engine::tempDir();
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::ofstream out(dir / "error.log", std::ios::app | std::ios::binary);
    out << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString() << '\t'
        << (step.empty() ? std::string("-") : step) << '\t' << what << '\n';
    if (!out)
        throw std::runtime_error("无法写入错误记录文件 temp/error.log");
}

// The caption of the window a step belongs to, as a person sees it: the
// step names a window (its system name) or a control in one. A window of
// that name before a control, one on the screen before one leaving it.
// Empty when none is open or its window shows no caption.
std::string stepCaption(const std::string& step)
{
    if (step.empty())
        return {};
    const QString name = QString::fromStdString(step);
    QWidget* best = nullptr;
    int bestRank = -1;
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->objectName() != name)
            continue;
        const int rank = (w->isWindow() ? 2 : 0) + (w->window()->isVisible() ? 1 : 0);
        if (rank > bestRank) {
            best = w;
            bestRank = rank;
        }
    }
    return best ? best->window()->windowTitle().trimmed().toStdString() : std::string();
}

void notProvided(const std::string& what)
{
    ui::clearWait();
    ui::inform(what);
    // Nothing left open to go on from: the menu is free again.
    if (openDialogs().empty())
        unlockMenu();
}

}  // namespace

bool guard(const std::function<void()>& action)
{
    return guard({}, action);
}

bool guard(std::string_view step, const std::function<void()>& action)
{
    stepStack().emplace_back(step);
    bool ok = true;
    try {
        action();
    } catch (const progs::Missing& e) {
        // A window, program or layout not built yet is said plainly, not as an error.
        ok = false;
        notProvided(e.what());
    } catch (const report::LayoutMissing& e) {
        ok = false;
        notProvided(e.notProvided());
    } catch (const std::bad_alloc&) {
        ok = false;
        handleError(std::string_view("内存不足，本次操作无法完成"));
    } catch (const std::exception& e) {
        ok = false;
        handleError(e);
    } catch (...) {
        ok = false;
        handleError(std::string_view("未知错误"));
    }
    stepStack().pop_back();
    return ok;
}

void handleError(const std::exception& e)
{
    handleError(std::string_view(e.what()));
}

void handleEventError(QObject* receiver, const QEvent& event, std::string_view what)
{
    if (event.type() != QEvent::Paint) {
        handleError(what);
        return;
    }
    static std::vector<std::string> pending;
    std::string text(what);
    if (std::find(pending.begin(), pending.end(), text) != pending.end())
        return;
    pending.push_back(text);
    const auto* w = qobject_cast<QWidget*>(receiver);
    const std::string step = w ? w->window()->objectName().toStdString() : std::string();
    QTimer::singleShot(0, qApp, [text = std::move(text), step] {
        stepStack().push_back(step);
        handleError(text);
        stepStack().pop_back();
        std::erase(pending, text);
    });
}

void handleError(std::string_view what)
{
    std::string step;
    for (auto it = stepStack().rbegin(); it != stepStack().rend(); ++it)
        if (!it->empty()) {
            step = *it;
            break;
        }
    // The window by its caption; the log keeps the step's name.
    const std::string caption = stepCaption(step);
    std::string text = caption.empty() ? "运行出错，本次操作已中止：\n" : "窗口 " + caption + " 运行出错，本次操作已中止：\n";
    text += std::string(what);
    try {
        appendErrorLog(step, std::string(what));
    } catch (const std::exception& e) {
        text += "\n（" + std::string(e.what()) + "）";
    }
    if (handling()) {
        // An error while recovering from one: tell it and stop here.
        ui::show(ui::Message{ui::Icon::Stop, ui::Buttons::Ok, ui::Answer::Ok, text});
        return;
    }
    handling() = true;
    try {
        ui::clearWait();
        closeAllDialogs();
        MainWindow* mw = MainWindow::instance();
        if (mw)
            mw->setRunPicture("aaaa.gif");
        ui::show(ui::Message{ui::Icon::Stop, ui::Buttons::Ok, ui::Answer::Ok, text});
        if (mw && mw->menuInstalled()) {
            unlockMenu();
        } else if (mw) {
            // No main menu yet: the run starts again from the cover.
            model::globals().setLock(true);
            if (windows::has("tovktjst"))
                windows::open("tovktjst");
        }
    } catch (const std::exception& e) {
        handling() = false;
        ui::show(ui::Message{ui::Icon::Stop, ui::Buttons::Ok, ui::Answer::Ok, e.what()});
        return;
    }
    handling() = false;
}

// ---- short1 ----

namespace {

enum class Edit { Undo, Cut, Copy, Paste, Clear, SelectAll };

// The same edit on a line or text editor; they differ only in clearing.
template <class E>
void editText(E* e, Edit a)
{
    switch (a) {
    case Edit::Undo: e->undo(); break;
    case Edit::Cut: e->cut(); break;
    case Edit::Copy: e->copy(); break;
    case Edit::Paste: e->paste(); break;
    case Edit::Clear:
        if constexpr (std::is_same_v<E, QLineEdit>)
            e->del();
        else
            e->textCursor().removeSelectedText();
        break;
    case Edit::SelectAll: e->selectAll(); break;
    }
}

void editAction(QWidget* w, Edit a)
{
    if (!w)
        return;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        editText(e, a);
        return;
    }
    if (auto* e = qobject_cast<QTextEdit*>(w)) {
        editText(e, a);
        return;
    }
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        editText(e, a);
        return;
    }
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit()) {
        editAction(c->lineEdit(), a);
        return;
    }
    if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
        if (a == Edit::SelectAll)
            v->selectAll();
        else if (a == Edit::Clear)
            v->clearSelection();
        return;
    }
}

}  // namespace

void showEditMenu(QWidget* target, const QPoint& globalPos)
{
    QPointer<QWidget> t = target;
    auto* menu = new QMenu(QStringLiteral("快捷菜单"), target ? target->window() : nullptr);
    menu->setObjectName(QStringLiteral("short1"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    struct Bar {
        const char* prompt;
        const char* key;
        Edit action;
    };
    const Bar bars[] = {
        {"撤消", "Ctrl+Z", Edit::Undo}, {nullptr, nullptr, Edit::Undo},  {"剪切", "Ctrl+X", Edit::Cut},
        {"复制", "Ctrl+C", Edit::Copy}, {"粘贴", "Ctrl+V", Edit::Paste}, {"清除", "Ctrl+D", Edit::Clear},
        {"全部选定", "Ctrl+A", Edit::SelectAll},
    };
    for (const Bar& b : bars) {
        if (!b.prompt) {
            menu->addSeparator();
            continue;
        }
        QAction* act = menu->addAction(QString::fromUtf8(b.prompt));
        act->setShortcut(QKeySequence(QString::fromLatin1(b.key)));
        const Edit e = b.action;
        QObject::connect(act, &QAction::triggered, menu, [t, e] { editAction(t, e); });
    }
    menu->popup(globalPos);
}

// ---- Dialog ----

namespace {

std::vector<Dialog*>& dialogList()
{
    static std::vector<Dialog*> list;
    return list;
}

}  // namespace

namespace {

// A text box of its own: not the editor of a grid's cell, nor a combo's line.
bool isTextBox(const QLineEdit* box)
{
    for (const QWidget* w = box->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QComboBox*>(w))
            return false;
    return true;
}

}  // namespace

// ---- the keyboard after a box, a chooser or a minimised window ----

namespace {

QPointer<QWidget>& lastActive()
{
    static QPointer<QWidget> w;
    return w;
}

// One of the system's own windows (not a box, a chooser, a list or a notice).
bool ownWindow(const QWidget* w)
{
    return w && (qobject_cast<const Dialog*>(w) || qobject_cast<const MainWindow*>(w));
}

bool shownNormal(const QWidget* w)
{
    return w && w->isVisible() && !w->isMinimized();
}

// Gives the keyboard back to the window the user was in, once no box or
// list is up any more.
void giveKeyboardBack()
{
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    QWidget* to = keyboardOwner();
    if (!to || QApplication::activeWindow() == to)
        return;
    to->raise();
    to->activateWindow();
}

// Brings back the windows minimised with the main window, or minimised on
// their own, when the main window is there again.
void restoreMinimised()
{
    QPointer<QWidget> to;
    for (Dialog* d : openDialogs())
        if (d->isMinimized()) {
            d->setWindowState(d->windowState() & ~Qt::WindowMinimized);
            d->show();
            if (!to || d == lastActive())
                to = d;
        }
    // The keyboard to the window the user was in, not to the main window.
    if (to)
        QTimer::singleShot(0, to, [to] {
            if (to && !QApplication::activeModalWidget()) {
                to->raise();
                to->activateWindow();
            }
        });
}

class KeyboardWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow())
            return false;
        switch (e->type()) {
        case QEvent::WindowActivate:
            if (ownWindow(w))
                lastActive() = w;
            if (qobject_cast<MainWindow*>(w))
                restoreMinimised();
            break;
        case QEvent::WindowStateChange:
            if (qobject_cast<MainWindow*>(w) && !w->isMinimized())
                restoreMinimised();
            break;
        case QEvent::Hide:
            // A box, file chooser or print dialog has closed.
            if (!ownWindow(w) && w->isModal())
                QTimer::singleShot(0, qApp, [] { giveKeyboardBack(); });
            break;
        default: break;
        }
        return false;
    }
};

}  // namespace

QWidget* keyboardOwner()
{
    // The active window, also a chooser or preview a box is shown over.
    QWidget* active = QApplication::activeWindow();
    if (shownNormal(active) && (ownWindow(active) || active->isModal()))
        return active;
    if (shownNormal(lastActive()))
        return lastActive();
    const std::vector<Dialog*> open = openDialogs();
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (shownNormal(*it))
            return *it;
    return MainWindow::instance();
}

void watchKeyboard()
{
    static KeyboardWatch* watch = nullptr;
    if (watch)
        return;
    watch = new KeyboardWatch(qApp);
    qApp->installEventFilter(watch);
}

// ---- focus frames ----

namespace {

// The style's own focus marks are a shade off the face of a control: a
// solid frame in a strong colour goes round the control with the keyboard.
class FocusStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement el, const QStyleOption* opt, QPainter* p, const QWidget* w) const override
    {
        QProxyStyle::drawControl(el, opt, p, w);
        // Options and check boxes get theirs round the text (PE_FrameFocusRect).
        if (el == CE_PushButton && (opt->state & State_HasFocus))
            frame(p, opt->rect);
        // A box of many lines (a history, a listing), not a grid or a list:
        // those show their current cell.
        if (el == CE_ShapedFrame && (opt->state & State_HasFocus) && qobject_cast<const QAbstractScrollArea*>(w) &&
            !qobject_cast<const QAbstractItemView*>(w))
            frame(p, opt->rect);
    }

    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                            const QWidget* w) const override
    {
        QProxyStyle::drawComplexControl(cc, opt, p, w);
        if ((cc == CC_ComboBox || cc == CC_SpinBox) && (opt->state & State_HasFocus))
            frame(p, opt->rect);
    }

    void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const override
    {
        if (pe == PE_FrameFocusRect) {
            frame(p, opt->rect);  // the current cell of a grid or list
            return;
        }
        QProxyStyle::drawPrimitive(pe, opt, p, w);
        if (pe == PE_PanelLineEdit && (opt->state & State_HasFocus))
            frame(p, opt->rect);
    }

private:
    static void frame(QPainter* p, const QRect& r)
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setBrush(Qt::NoBrush);
        p->setPen(QPen(QColor(0, 60, 200), 2));
        p->drawRect(r.adjusted(1, 1, -1, -1));
        p->restore();
    }
};

}  // namespace

void showFocusFrames()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QApplication::setStyle(new FocusStyle(QApplication::style()->name()));
}

// ---- the room on the screen ----

ScreenRoom screenRoom(const QWidget* window)
{
    ScreenRoom room;
    if (QScreen* s = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        room.area = s->availableGeometry();
    if (QWindow* handle = window->windowHandle())
        room.frame = handle->frameMargins();
    if (room.frame.isNull() && QGuiApplication::platformName() == QLatin1String("xcb"))
        room.frame = QMargins(6, 28, 6, 6);  // not framed yet: a frame of the usual size
    return room;
}

QPoint ScreenRoom::place(QSize size, QRect over) const
{
    const QRect on = over.isValid() ? over.intersected(area) : area;
    // move() places the frame's corner.
    QPoint at = (on.isValid() ? on : area).center() - QPoint(size.width() / 2, size.height() / 2);
    const int right = area.right() + 1 - frame.left() - frame.right() - size.width();
    const int bottom = area.bottom() + 1 - frame.top() - frame.bottom() - size.height();
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), right)));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), bottom)));
    return at;
}

namespace {

const char* const kLeastWidth = "leastWidth";

// Lowers sizes by `excess` in all, the largest first: each ends at a common
// level or at its least, whichever is the larger; never below its least.
std::vector<int> giveUp(const std::vector<int>& sizes, const std::vector<int>& least, int excess)
{
    const auto given = [&](int level) {
        int sum = 0;
        for (std::size_t i = 0; i < sizes.size(); ++i)
            sum += std::max(0, sizes[i] - std::max(level, least[i]));
        return sum;
    };
    int low = 0, high = sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end());
    while (low < high) {  // the highest level that gives enough
        const int mid = (low + high + 1) / 2;
        if (given(mid) >= excess)
            low = mid;
        else
            high = mid - 1;
    }
    std::vector<int> out;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        out.push_back(std::max(least[i], std::min(sizes[i], low)));
    return out;
}

}  // namespace

void mayNarrow(QWidget* control, int least)
{
    control->setProperty(kLeastWidth, least);
}

std::vector<Dialog*> openDialogs()
{
    std::vector<Dialog*> out;
    for (Dialog* d : dialogList())
        if (d->isVisible())
            out.push_back(d);
    return out;
}

void closeAllDialogs()
{
    const std::vector<Dialog*> open = dialogList();
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        (*it)->leave();
}

Dialog::Dialog(std::string_view name, std::string_view title, QWidget* parent)
    : QDialog(parent ? parent : MainWindow::instance(),
              // No close box and no minimise button. A window without any
              // of the three is offered them all by the window manager; a
              // resizable one may be maximised (a window of fixed size is
              // not: its size hints say so).
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint)
{
    setObjectName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    setWindowIcon(icon("graph07.ico"));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    background_ = picture("bbbb.gif");

    auto* outer = new QVBoxLayout(this);
    body_ = new QVBoxLayout;
    buttons_ = new QHBoxLayout;
    buttons_->addStretch(1);
    outer->addLayout(body_, 1);
    outer->addLayout(buttons_);
    buttons_->addStretch(1);

    // Ctrl+D clears the selection, as the edit menu says.
    bindKey(QKeySequence(QStringLiteral("Ctrl+D")), [this] {
        editAction(QApplication::focusWidget() ? QApplication::focusWidget() : focusWidget(), Edit::Clear);
    });

    dialogList().push_back(this);
    // The window's own keys: its filter watches it and every control in it.
    watch(this);
}

void Dialog::watch(QObject* o)
{
    o->installEventFilter(this);
    for (QObject* c : o->children())
        watch(c);
}

Dialog::~Dialog()
{
    auto& list = dialogList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

QPushButton* Dialog::addButton(std::string_view storedCaption, std::function<void()> action, QBoxLayout* into)
{
    return addButton(parseCaption(storedCaption), std::move(action), into);
}

QPushButton* Dialog::addButton(const Caption& c, std::function<void()> action, QBoxLayout* into)
{
    auto* b = new QPushButton(c.buttonText(), this);
    b->setAutoDefault(false);
    const std::string step = objectName().toStdString();
    connect(b, &QPushButton::clicked, this, [step, action = std::move(action)] { guard(step, action); });
    if (into) {
        into->addWidget(b);
    } else {
        buttons_->insertWidget(buttons_->count() - 1, b);
    }
    if (!c.hotKey.isNull())
        bindKey(QKeySequence(Qt::ALT | Qt::Key(c.hotKey.toUpper().unicode())), b);
    if (!c.function.isEmpty())
        bindKey(c.function, b);
    return b;
}

QPushButton* Dialog::addPictureButton(std::string_view pictureName, std::function<void()> action, QBoxLayout* into)
{
    auto* b = new QPushButton(this);
    b->setObjectName(QString::fromUtf8(pictureName.data(), static_cast<qsizetype>(pictureName.size())));
    const QPixmap pm = picture(pictureName);
    b->setIcon(QIcon(pm));
    if (!pm.isNull())
        b->setIconSize(pm.size());
    b->setAutoDefault(false);
    const std::string step = objectName().toStdString();
    connect(b, &QPushButton::clicked, this, [step, action = std::move(action)] { guard(step, action); });
    if (into)
        into->addWidget(b);
    else
        buttons_->insertWidget(buttons_->count() - 1, b);
    return b;
}

void Dialog::bindKey(const QKeySequence& key, QPushButton* button)
{
    keyButtons_[key] = button;
}

void Dialog::bindKey(const QKeySequence& key, std::function<void()> action)
{
    keyActions_[key] = std::move(action);
}

QPushButton* Dialog::buttonFor(const QKeySequence& key) const
{
    auto it = keyButtons_.find(key);
    return it == keyButtons_.end() ? nullptr : it->second;
}

bool Dialog::pressKey(const QKeySequence& key)
{
    return runKey(key);
}

bool Dialog::runKey(const QKeySequence& key)
{
    if (auto it = keyButtons_.find(key); it != keyButtons_.end()) {
        QPushButton* b = it->second;
        if (!b->isVisible() || !b->isEnabled())
            return true;  // bound but not usable now: swallowed
        // The focus goes to the button first so that a cell being edited is
        // committed, as a click would do.
        QWidget* old = focusWidget();
        if (old && old != b && !isActiveWindow()) {
            QFocusEvent out(QEvent::FocusOut, Qt::ShortcutFocusReason);
            QCoreApplication::sendEvent(old, &out);
        }
        b->setFocus(Qt::ShortcutFocusReason);
        b->click();
        return true;
    }
    if (auto it = keyActions_.find(key); it != keyActions_.end()) {
        const std::string step = objectName().toStdString();
        auto action = it->second;
        guard(step, action);
        return true;
    }
    return false;
}

bool Dialog::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ChildAdded) {
        watch(static_cast<QChildEvent*>(event)->child());
        return QDialog::eventFilter(watched, event);
    }
    if (type == QEvent::MouseButtonPress) {
        // Also a press on a disabled control, which goes no further.
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() == this && isVisible())
            emit pressed(w);
        return QDialog::eventFilter(watched, event);
    }
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::ContextMenu)
        return QDialog::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this || !isVisible())
        return QDialog::eventFilter(watched, event);
    if (type == QEvent::ContextMenu) {
        auto* ce = static_cast<QContextMenuEvent*>(event);
        QWidget* target = focusWidget() ? focusWidget() : w;
        showEditMenu(target, ce->globalPos());
        return true;
    }
    auto* ke = static_cast<QKeyEvent*>(event);
    if (ke->key() == Qt::Key_unknown || ke->key() == Qt::Key_Shift || ke->key() == Qt::Key_Control ||
        ke->key() == Qt::Key_Alt || ke->key() == Qt::Key_Meta)
        return false;
    // Tab out of a grid's last cell (Backtab out of its first) goes on to the
    // next control, as from any other cell it goes on to the next cell.
    if (type == QEvent::KeyPress && (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) &&
        !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const bool forward = ke->key() == Qt::Key_Tab && !(ke->modifiers() & Qt::ShiftModifier);
        if (auto* grid = qobject_cast<QTableView*>(watched);
            grid && grid->tabKeyNavigation() && noCellBeyond(grid, forward)) {
            focusNextPrevChild(forward);
            return true;
        }
    }
    const QKeySequence key(QKeyCombination(ke->modifiers() & ~Qt::KeypadModifier, Qt::Key(ke->key())));
    if (!keyButtons_.count(key) && !keyActions_.count(key))
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Ours, not a shortcut's: the key press then comes through here.
        event->accept();
        return true;
    }
    if (ke->isAutoRepeat())
        return true;
    runKey(key);
    return true;
}

void Dialog::leave()
{
    if (leaving_)
        return;
    leaving_ = true;
    // An open list would keep the mouse after its window has gone.
    for (QComboBox* c : findChildren<QComboBox*>())
        c->hidePopup();
    hide();
    close();
}

void Dialog::leaveToMenu()
{
    leave();
    unlockMenu();
}

void Dialog::fitInto(QSize fits)
{
    for (int round = 0; round < 10; ++round) {
        layout()->activate();
        const QSize least = minimumSizeHint();
        const int wide = least.width() - fits.width();
        const int tall = least.height() - fits.height();
        if (wide > 0 && narrowControls(wide))
            continue;
        const QMargins margins = layout()->contentsMargins();
        if (wide > 0 && !buttonArea_ && buttons_->minimumSize().width() + margins.left() + margins.right() > fits.width()) {
            scrollButtonRow();
            continue;
        }
        if (wide > 0 && yieldViews(Qt::Horizontal, wide))
            continue;
        if (tall > 0 && yieldViews(Qt::Vertical, tall))
            continue;
        return;  // it fits, or nothing more gives way
    }
}

bool Dialog::narrowControls(int excess)
{
    std::vector<QWidget*> controls;
    std::vector<int> widths, least;
    for (QWidget* w : findChildren<QWidget*>())
        if (w->property(kLeastWidth).isValid() && w->isVisibleTo(this)) {
            controls.push_back(w);
            widths.push_back(w->minimumWidth());
            least.push_back(std::min(w->property(kLeastWidth).toInt(), w->minimumWidth()));
        }
    const std::vector<int> narrowed = giveUp(widths, least, excess);
    if (narrowed == widths)
        return false;
    const int before = minimumSizeHint().width();
    for (std::size_t i = 0; i < controls.size(); ++i)
        controls[i]->setMinimumWidth(narrowed[i]);
    layout()->activate();
    if (minimumSizeHint().width() < before)
        return true;
    // Something else holds the window wide: the controls keep their width.
    for (std::size_t i = 0; i < controls.size(); ++i)
        controls[i]->setMinimumWidth(widths[i]);
    layout()->activate();
    return false;
}

void Dialog::scrollButtonRow()
{
    auto* outer = static_cast<QBoxLayout*>(layout());
    const int at = outer->indexOf(buttons_);
    outer->removeItem(buttons_);
    buttons_->setParent(nullptr);
    // The row and its buttons stay in this window all along: the Tab order
    // stays as the window set it.
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("buttonRow"));
    for (int i = 0; i < buttons_->count(); ++i)
        if (QWidget* w = buttons_->itemAt(i)->widget()) {
            const bool hidden = w->isHidden();
            w->setParent(row);
            w->setHidden(hidden);
        }
    row->setLayout(buttons_);
    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("buttonArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);  // the buttons take the keyboard
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    area->setWidget(row);
    row->setAutoFillBackground(false);
    area->setFixedHeight(row->sizeHint().height() + area->horizontalScrollBar()->sizeHint().height());
    outer->insertWidget(at, area);
    area->setVisible(isVisible());  // at once: it counts in the window's size
    // The button that takes the keyboard (Tab, its key) comes into view.
    connect(qApp, &QApplication::focusChanged, area, [area, row](QWidget*, QWidget* now) {
        if (now && row->isAncestorOf(now))
            area->ensureWidgetVisible(now, 0, 0);
    });
    buttonArea_ = area;
}

bool Dialog::yieldViews(Qt::Orientation o, int excess)
{
    // A view held larger than it needs (to show more rows or columns) may
    // give up half of that: what it holds scrolls. Not one of a fixed size.
    const bool wide = o == Qt::Horizontal;
    const auto held = [wide](const QWidget* v) { return wide ? v->minimumWidth() : v->minimumHeight(); };
    const auto needs = [wide](const QWidget* v) {
        return wide ? v->minimumSizeHint().width() : v->minimumSizeHint().height();
    };
    std::vector<QWidget*> views;
    std::vector<int> sizes, least;
    for (QAbstractScrollArea* v : findChildren<QAbstractScrollArea*>())
        if (v->isVisibleTo(this) && held(v) > needs(v) && (wide ? v->maximumWidth() : v->maximumHeight()) > held(v)) {
            views.push_back(v);
            sizes.push_back(held(v));
            least.push_back(std::max(needs(v), held(v) / 2));
        }
    const std::vector<int> given = giveUp(sizes, least, excess);
    if (given == sizes)
        return false;
    for (std::size_t i = 0; i < views.size(); ++i) {
        if (wide)
            views[i]->setMinimumWidth(given[i]);
        else
            views[i]->setMinimumHeight(given[i]);
    }
    return true;
}

void Dialog::centre()
{
    const ScreenRoom room = screenRoom(this);
    if (room.area.isValid())
        fitInto(room.fits());
    adjustSize();
    // A window is as wide as it asks, not two thirds of the screen: a grid
    // of many columns shows as many as the screen has room for.
    if (const int wide = sizeHint().width(); wide > width())
        resize(wide, height());
    QRect over;
    if (MainWindow* mw = MainWindow::instance(); mw && mw->isVisible())
        over = mw->frameGeometry();
    // The whole window on the screen, its frame too: a window wider or
    // taller than the screen is made to fit (its grids scroll).
    if (!room.area.isValid())
        return;
    const QSize fits = room.fits();
    const int w = std::min(width(), fits.width());
    const int h = std::min(height(), fits.height());
    if (w != width() || h != height())
        resize(std::max(w, minimumWidth()), std::max(h, minimumHeight()));
    move(room.place(size(), over));
}

void Dialog::setBackground(std::string_view pictureName)
{
    background_ = picture(pictureName);
    update();
}

void Dialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    centre();
    // An empty caption stays empty (the platform would show the program's name).
    if (windowTitle().isEmpty() && windowHandle())
        windowHandle()->setTitle(QStringLiteral(" "));
    // The window takes the keyboard when it comes up, also where no window
    // manager hands it over.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !leaving_ && QApplication::activeWindow() != this && !QApplication::activeModalWidget()) {
            raise();
            activateWindow();
        }
    });
}

void Dialog::closeEvent(QCloseEvent* e)
{
    if (leaving_ || closable_) {
        leaving_ = true;
        e->accept();
        QDialog::closeEvent(e);
        return;
    }
    e->ignore();
}

void Dialog::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && !closable_) {
        e->accept();
        return;
    }
    // Enter presses the button that has the focus, as Space does, and
    // leaves a text box for the next control, as Tab does.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        QWidget* at = focusWidget();
        if (auto* b = qobject_cast<QPushButton*>(at); b && b->isEnabled() && b->isVisible()) {
            e->accept();
            b->click();
            return;
        }
        if (auto* box = qobject_cast<QLineEdit*>(at); box && isTextBox(box)) {
            e->accept();
            focusNextChild();
            return;
        }
    }
    QDialog::keyPressEvent(e);
}

void Dialog::reject()
{
    if (closable_ || leaving_)
        QDialog::reject();
}

void Dialog::paintEvent(QPaintEvent* e)
{
    if (!background_.isNull()) {
        QPainter p(this);
        p.drawPixmap(rect(), background_);
    }
    QDialog::paintEvent(e);
}

}  // namespace qv::shell
