// The frame every window of the system is built on: the dialog base class,
// command buttons with hot keys and function keys, pictures and icons of the
// install root, the guard every action runs through and the error handler.
#pragma once

#include <QDialog>
#include <QKeySequence>
#include <QMargins>
#include <QRect>
#include <QPixmap>
#include <QIcon>
#include <QString>

#include <exception>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class QBoxLayout;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace qv::shell {

// ---- pictures and icons of graphics/ in the install root ----

QString graphicsFile(std::string_view name);  // full path of graphics/<name>
QPixmap picture(std::string_view name);       // empty pixmap when the file is missing
QIcon icon(std::string_view name);

// ---- captions in the stored form "下一所\<N|F4" ----

struct Caption {
    QString text;          // "下一所"
    QChar hotKey;          // 'N' (null when the caption has none)
    QKeySequence function; // F4 (empty when none)

    // The button text: the caption followed by the underlined hot key ("下一所&N").
    QString buttonText() const;
};

// Parses "下一所\<N|F4", "确定\<Y", "确定[Y]" or a plain "打印".
// A caption given as text plus letter can be built with caption("确定", 'Y').
Caption parseCaption(std::string_view stored);
Caption caption(std::string_view text, char hotKey, std::string_view functionKey = {});

// ---- guard and error handler ----

// Runs an action of a button, key, menu command or timer; an exception thrown
// inside reaches handleError. Returns false when the action failed.
bool guard(const std::function<void()>& action);
// The same, naming the step (the system name of a window, or of a control
// in one): the error message names that window by its caption.
bool guard(std::string_view step, const std::function<void()>& action);

// The one error handler: shows the error in a "信息窗口" box naming what
// failed, appends it to temp/error.log, closes the windows of the failed step,
// clears the menu lock and returns to the main menu (to the cover when the
// menu is not installed yet). Never ends the program.
void handleError(const std::exception& e);
void handleError(std::string_view what);
// The handler of an error that reached the event loop as `receiver` took
// `event`, outside every guard. One raised while a window paints is handled
// once the paint is over, naming that window: the box runs an event loop of
// its own, and a window made to paint again halfway through its paint ends
// the program. A paint that fails the same way before then adds nothing.
void handleEventError(QObject* receiver, const QEvent& event, std::string_view what);

// Clears the menu lock: the main menu is usable again.
void unlockMenu();

// Installs the QMessageBox handler of the message seam and the wait-window
// handler (tests install their own instead), and the focus frames.
void installMessageHandlers();

// The right-click edit menu "快捷菜单" (short1) for the control that has the
// focus, opened at a screen position.
void showEditMenu(QWidget* target, const QPoint& globalPos);

// ---- the keyboard after a box, a chooser or a minimised window ----

// The window a box or chooser stands over and gives the keyboard back to:
// the active window when it is one of the system's own, else the one the
// user was in last, else the main window.
QWidget* keyboardOwner();

// Watches the run (once; the main window starts it): when a modal box,
// file chooser or print dialog closes, the window it was opened from is
// active again; when the main window is restored or activated, a window
// minimised with it comes back.
void watchKeyboard();

// A frame a person sees around the control that has the keyboard (buttons
// with or without a caption, options, text boxes, lists, grid cells): the
// application's style draws it from then on. Once; the main window and
// installMessageHandlers() call it.
void showFocusFrames();

// ---- the room a window has on its screen ----

// The free area of the screen a window opens on and the frame the window
// manager puts round it (one of the usual size while the window is not
// framed yet): a window fits when it and its frame lie inside the area.
struct ScreenRoom {
    QRect area;
    QMargins frame;
    // The largest window (its frame left out) that fits.
    QSize fits() const { return area.size().shrunkBy(frame); }
    // Where a window of `size` is placed, its frame inside the area, as near
    // as it goes to centred on `over` (the area when invalid).
    QPoint place(QSize size, QRect over = {}) const;
};
ScreenRoom screenRoom(const QWidget* window);

// A control held at a width it may give up, down to `least`, where its
// window would otherwise not fit the screen (a box held at its field's
// width: its text then shows from its start).
void mayNarrow(QWidget* control, int least);

// ---- the dialog frame ----

// A modeless window: objectName is its system name ("gjj231b"); centred over
// the main window (else the screen); background graphics/bbbb.gif, icon
// graphics/graph07.ico; no close box, no minimise button. It is left only
// through its own buttons: Esc and the window manager's close are refused
// unless setClosable(true). Right click opens short1.
//
// Function keys and Alt+hot key are caught by the dialog's filter on itself
// and its controls, before the focused control: the key moves the focus to its button (so an edited grid
// cell is committed) and then clicks it. Every button action runs through
// guard().
class Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Dialog(std::string_view name, std::string_view title = {}, QWidget* parent = nullptr);
    ~Dialog() override;

    // Layout: the body on top, the button row below it.
    QVBoxLayout* body() const { return body_; }
    QHBoxLayout* buttonRow() const { return buttons_; }

    // A command button from a stored caption, placed in the button row (or
    // in `into` when given), its hot key and function key bound.
    QPushButton* addButton(std::string_view storedCaption, std::function<void()> action,
                           QBoxLayout* into = nullptr);
    QPushButton* addButton(const Caption& caption, std::function<void()> action, QBoxLayout* into = nullptr);
    // A button that shows only a picture of graphics/ (no caption).
    QPushButton* addPictureButton(std::string_view pictureName, std::function<void()> action,
                                  QBoxLayout* into = nullptr);

    // Binds a key (F-key, Alt+letter, Ctrl+Q ...) to a button of this dialog.
    void bindKey(const QKeySequence& key, QPushButton* button);
    // Binds a key to an action directly (no button).
    void bindKey(const QKeySequence& key, std::function<void()> action);
    // The button a key is bound to (nullptr when none); for tests.
    QPushButton* buttonFor(const QKeySequence& key) const;

    // Presses a key as the user would: focus to its button, then the action.
    // Returns false when the key is not bound.
    bool pressKey(const QKeySequence& key);

    void setClosable(bool on) { closable_ = on; }
    bool closable() const { return closable_; }

    // Leaves the window through the code (its buttons call this): closes and
    // deletes it.
    void leave();
    // Leaves the window and gives the main menu back (clears the menu lock).
    void leaveToMenu();

    // Places the window centred over the main window or the screen, made to
    // fit the screen first (see fitInto).
    void centre();

    // The background picture (graphics/bbbb.gif unless changed).
    void setBackground(std::string_view pictureName);

signals:
    // A mouse button went down on the window or one of its controls (an
    // enabled or a disabled one), before the control sees it.
    void pressed(QWidget* at);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool runKey(const QKeySequence& key);
    void watch(QObject* o);
    // Where the controls ask for more than `fits`: controls that may narrow
    // give up width, the widest first; a button row still too wide scrolls
    // sideways; views that scroll give up width and height.
    void fitInto(QSize fits);
    bool narrowControls(int excess);
    void scrollButtonRow();
    bool yieldViews(Qt::Orientation o, int excess);

    QVBoxLayout* body_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
    QWidget* buttonArea_ = nullptr;  // the button row scrolling sideways, once it does
    QPixmap background_;
    bool closable_ = false;
    bool leaving_ = false;
    std::map<QKeySequence, QPushButton*> keyButtons_;
    std::map<QKeySequence, std::function<void()>> keyActions_;
};

// Every open Dialog (in opening order).
std::vector<Dialog*> openDialogs();
// Closes every open Dialog (the error handler, the return to the cover).
void closeAllDialogs();

}  // namespace qv::shell
