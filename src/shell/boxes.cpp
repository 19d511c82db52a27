// The real handlers of the message seam: message boxes and wait windows.
#include "model/messages.h"
#include "shell/frame.h"
#include "shell/mainwindow.h"
#include "shell/qtext.h"

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace qv::shell {

namespace {

// A message box never larger than the screen it stands on: a text too long
// for it scrolls inside the box (Tab to it, then the arrow and page keys),
// its buttons in view below.
class Box : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* e) override
    {
        QMessageBox::showEvent(e);  // the box takes the size of its text
        fitScreen();
    }

    // The box sizes itself to its text again on a new layout, style or
    // font: the text that scrolls keeps the size that fits.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::LayoutRequest && scrolls())
            return QDialog::event(e);
        return QMessageBox::event(e);
    }

    void changeEvent(QEvent* e) override
    {
        QMessageBox::changeEvent(e);
        if (isVisible())
            fitScreen();
    }

private:
    QLabel* text() const { return findChild<QLabel*>(QStringLiteral("qt_msgbox_label")); }
    bool scrolls() const { return scroller_ && text() && text()->parentWidget() == scroller_->viewport(); }

    void fitScreen()
    {
        const ScreenRoom room = screenRoom(this);
        const QSize fits = room.fits();
        auto* grid = qobject_cast<QGridLayout*>(layout());
        QLabel* label = text();
        if (!room.area.isValid() || !grid || !label)
            return;
        if (!scrolls()) {
            if (width() <= fits.width() && height() <= fits.height())
                return;
            natural_ = size();
            delete scroller_;
            int row = 0, column = 0, rows = 1, columns = 1;
            grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
            grid->removeWidget(label);
            scroller_ = new QScrollArea(this);
            scroller_->setObjectName(QStringLiteral("messageText"));
            scroller_->setFrameShape(QFrame::StyledPanel);  // a frame where the keyboard is
            scroller_->setWidgetResizable(true);
            scroller_->viewport()->setAutoFillBackground(false);
            scroller_->setWidget(label);
            grid->addWidget(scroller_, row, column, rows, columns);
            scroller_->show();  // the box is shown already
        }
        // Room beside the text for the scroll bar and the frame.
        const int beside = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller_) + 2 * scroller_->frameWidth();
        setFixedSize(std::min(natural_.width() + beside, fits.width()), std::min(natural_.height(), fits.height()));
        QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
        move(room.place(size(), over && over->isVisible() ? over->frameGeometry() : QRect()));
    }

    QPointer<QScrollArea> scroller_;
    QSize natural_;  // the size the whole text asks for
};

ui::Answer showBox(const ui::Message& m)
{
    // The box stands over the window the user is in, which has the keyboard
    // again when the box is answered.
    Box box(keyboardOwner());
    box.setObjectName(QStringLiteral("messagebox"));
    box.setWindowTitle(qs(m.title));
    box.setText(qs(m.text));
    switch (m.icon) {
    case ui::Icon::Information: box.setIcon(QMessageBox::Information); break;
    case ui::Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case ui::Icon::Question: box.setIcon(QMessageBox::Question); break;
    case ui::Icon::Stop: box.setIcon(QMessageBox::Critical); break;
    }
    struct Choice {
        ui::Answer answer;
        QMessageBox::StandardButton button;
        const char* text;
    };
    std::vector<Choice> choices;
    switch (m.buttons) {
    case ui::Buttons::Ok: choices = {{ui::Answer::Ok, QMessageBox::Ok, "确定"}}; break;
    case ui::Buttons::OkCancel:
        choices = {{ui::Answer::Ok, QMessageBox::Ok, "确定"}, {ui::Answer::Cancel, QMessageBox::Cancel, "取消"}};
        break;
    case ui::Buttons::YesNo:
        choices = {{ui::Answer::Yes, QMessageBox::Yes, "是(&Y)"}, {ui::Answer::No, QMessageBox::No, "否(&N)"}};
        break;
    case ui::Buttons::YesNoCancel:
        choices = {{ui::Answer::Yes, QMessageBox::Yes, "是(&Y)"},
                   {ui::Answer::No, QMessageBox::No, "否(&N)"},
                   {ui::Answer::Cancel, QMessageBox::Cancel, "取消"}};
        break;
    }
    for (const Choice& c : choices) {
        QPushButton* b = box.addButton(c.button);
        b->setText(QString::fromUtf8(c.text));
        if (c.answer == m.defaultAnswer)
            box.setDefaultButton(b);
    }
    // Esc gives the last choice (Cancel or No), or OK where that is the only one.
    box.setEscapeButton(box.button(choices.back().button));
    const int r = box.exec();
    for (const Choice& c : choices)
        if (r == c.button)
            return c.answer;
    return choices.back().answer;
}

// The wait window: a plain framed text over the top of the main window.
class WaitWindow : public QLabel {
public:
    WaitWindow()
        : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
    {
        setObjectName(QStringLiteral("wait"));
        setMargin(10);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(255, 255, 225));
        setPalette(p);
    }

    // Shows a text centred a little below the top of the main window: every
    // row and column place of the callers maps to this one place. A text
    // wider than the screen wraps; one taller shows the lines that fit and
    // "……" for the rest.
    void showText(const QString& text)
    {
        QRect area;
        if (MainWindow* mw = MainWindow::instance(); mw && mw->isVisible())
            area = mw->geometry();
        else if (QScreen* s = QGuiApplication::primaryScreen())
            area = s->availableGeometry();
        const QScreen* on = screen() ? screen() : QGuiApplication::primaryScreen();
        const QRect screenArea = on ? on->availableGeometry() : area;
        // The size the text asks for, wrapped at the screen's width when wider.
        const auto measure = [&](const QString& shown) {
            setWordWrap(false);
            setText(shown);
            QSize wants = sizeHint();
            if (wants.width() > screenArea.width()) {
                setWordWrap(true);
                wants = QSize(screenArea.width(), heightForWidth(screenArea.width()));
            }
            return wants;
        };
        QSize wants = measure(text);
        if (wants.height() > screenArea.height()) {
            const QStringList lines = text.split(QLatin1Char('\n'));
            for (qsizetype n = std::min(lines.size() - 1, lines.size() * screenArea.height() / wants.height()); n >= 0;
                 --n) {
                wants = measure(QStringList(lines.mid(0, n)).join(QLatin1Char('\n')) + QStringLiteral("\n……"));
                if (wants.height() <= screenArea.height())
                    break;
            }
        }
        resize(wants);
        const int x = area.center().x() - width() / 2;
        const int y = area.top() + area.height() / 6;
        move(std::clamp(x, screenArea.left(), std::max(screenArea.left(), screenArea.right() + 1 - width())),
             std::clamp(y, screenArea.top(), std::max(screenArea.top(), screenArea.bottom() + 1 - height())));
    }
};

QPointer<WaitWindow>& waitWindow()
{
    static QPointer<WaitWindow> w;
    return w;
}

// Ends a local loop on the next key or click anywhere. The key is the
// answer and goes no further; the click also reaches what was clicked, so
// it is not lost. A box that comes up over the notice while it waits (one
// due once control is back in the event loop) takes its own keys and
// clicks; the notice waits on.
class AnyInput : public QObject {
public:
    explicit AnyInput(QEventLoop* loop) : loop_(loop), under_(QApplication::activeModalWidget()) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (QWidget* box = QApplication::activeModalWidget(); box && box != under_)
            return false;
        if (e->type() == QEvent::KeyPress) {
            loop_->quit();
            return true;
        }
        if (e->type() == QEvent::MouseButtonPress)
            loop_->quit();
        return false;
    }

private:
    QEventLoop* loop_;
    QPointer<QWidget> under_;  // the box the notice itself stands over, if any
};

// How long a notice that does not wait stays when nothing replaces it.
constexpr int kNoticeMs = 3000;

// Takes a notice that does not wait away at the user's next key or click
// (which goes on as usual) or after a while.
class NoticeEnd : public QObject {
public:
    NoticeEnd()
    {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { end(); });
    }
    void start()
    {
        qApp->installEventFilter(this);
        timer_.start(kNoticeMs);
    }
    void stop()
    {
        qApp->removeEventFilter(this);
        timer_.stop();
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress)
            end();
        return false;
    }

private:
    void end()
    {
        stop();
        if (waitWindow())
            waitWindow()->hide();
    }

    QTimer timer_;
};

NoticeEnd& noticeEnd()
{
    static NoticeEnd* n = new NoticeEnd;
    return *n;
}

void showWait(const std::string& text, ui::WaitEnd end)
{
    noticeEnd().stop();
    if (text.empty()) {
        if (waitWindow())
            waitWindow()->hide();
        return;
    }
    if (!waitWindow())
        waitWindow() = new WaitWindow;
    WaitWindow* w = waitWindow();
    w->showText(qs(text));
    w->show();
    w->raise();
    if (end == ui::WaitEnd::NoWait) {
        noticeEnd().start();
        return;
    }
    // The keyboard answers only an active window: when the window that
    // showed the notice has gone, the main window takes the keys.
    if (!QApplication::activeWindow())
        if (MainWindow* mw = MainWindow::instance(); mw && mw->isVisible())
            mw->activateWindow();
    QEventLoop loop;
    AnyInput input(&loop);
    qApp->installEventFilter(&input);
    if (end == ui::WaitEnd::Timeout)
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    qApp->removeEventFilter(&input);
    if (waitWindow())
        waitWindow()->hide();
}

}  // namespace

void installMessageHandlers()
{
    // A box may be the first window of a run (the start's): the frame round
    // the control with the keyboard from the first box on.
    showFocusFrames();
    ui::setMessageHandler(showBox);
    ui::setWaitHandler(showWait);
}

}  // namespace qv::shell
