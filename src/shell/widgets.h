// Controls shared by the windows: the read-only table browser, the two-column
// drop-down over a table, text boxes with input masks, option groups.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QButtonGroup;
class QFocusEvent;
class QHBoxLayout;
class QLabel;
class QMouseEvent;
class QBoxLayout;
class QPushButton;
class QRadioButton;
class QTableView;

namespace qv::shell {

// ---- read-only browser ----

enum class BrowseEnd { Escape, CtrlQ };

struct BrowseResult {
    BrowseEnd end = BrowseEnd::Escape;
    std::optional<std::size_t> record;  // the record the user left the browser on
};

// Shows every record of a table read-only under a title, positioned on
// `startRecord`; blocks until the user presses Esc or Ctrl+Q and says which.
// `fields` chooses the columns (all when empty); `headings` names them in
// the same order (a column without a heading, or with an empty one, shows
// its field name).
BrowseResult browseTable(const std::filesystem::path& table, std::string_view title,
                         std::optional<std::size_t> startRecord = {},
                         const std::vector<std::string>& fields = {},
                         const std::vector<std::string>& headings = {});

// ---- grid columns and cells ----

// One width rule for the columns of every grid: a column is as wide as the
// texts it holds: the field's whole width (in GBK bytes) where the user keys
// it, the longest text where it shows names or stored rows. The rest of a
// wide grid is reached by scrolling.

// The width of a column of `grid` that shows a text of `bytes` GBK bytes
// whole: as many digits or half as many Chinese characters, whichever is the
// wider, and the cell's margins.
int columnWidthFor(const QWidget* grid, int bytes);
// The width of a column of `grid` that shows each of `texts` whole (UTF-8,
// trailing blanks aside): the longest of them and the cell's margins.
int columnWidthFor(const QWidget* grid, const std::vector<std::string>& texts);
// Sets every column of the grid to the width of the bytes it holds (by
// column), or of its heading where that is wider.
void fitColumns(QTableView* grid, const std::function<int(int column)>& bytes);
// True when Tab (Backtab) from the current cell of a grid finds no cell
// after (before) it to go to: the keyboard goes on to the next control then,
// instead of the grid starting over at its first (last) cell.
bool noCellBeyond(const QTableView* grid, bool forward);

// ---- boxes that show a field ----

// Makes `box` at least as wide as a text of `bytes` GBK bytes (its field's
// width) needs, by the measure of the grid columns: such a text shows whole.
// Where the window would not fit its screen, the box gives up width first
// (see Dialog::centre), down to four Chinese characters.
void holdFieldWidth(QLineEdit* box, int bytes);
// Shows `text` in `box` from its start: a text wider than the box is cut at
// its end, never at its start.
void showFromStart(QLineEdit* box, const QString& text);

// What a field stores of a typed text: all but its trailing blanks, or (a
// code) the text without surrounding blanks.
enum class Stored { TrimmedRight, Trimmed };
// Typing and pasting stop at `bytes` GBK bytes (a field's width): the box
// takes nothing that would make the text it stores wider.
void limitToWidth(QLineEdit* box, int bytes, Stored stored = Stored::TrimmedRight);

// The rows of a drop-down list all as tall as a line of Chinese text, also
// the rows without any (a code with a Latin name), which the list would
// otherwise draw lower than their text.
void evenListRows(QComboBox* combo);

// True when the focus that `from` loses moves to another control of its
// window: not into a popup list, not to another window (a message box).
// Controls leave (and write what they are bound to) only then.
bool movesWithinWindow(const QFocusEvent* e, const QWidget* from);

// ---- drop-down lists entered and left ----

// How the user left a drop-down list.
enum class ListLeaving {
    Enter,      // Enter on the list, or Enter that took an item of the open list
    Tab,        // Tab or Backtab
    Elsewhere,  // a click elsewhere, or the focus taken by another control
};

// What a window does when the user enters or leaves one of its drop-down
// lists.
struct ListHooks {
    std::function<void()> entered;  // runs before the list drops (it may refill it)
    std::function<void(ListLeaving how)> left;
};

// Watches a combo box the way a person uses it. Entering: the focus comes to
// it from another control of the window, or it is the window's first focus;
// not when the focus comes back from its own list or from another window (a
// message box). On entering, `entered` runs and the list, when it has items,
// drops open once the window is active and no mouse button is held (a click
// on the arrow opens it by itself). Leaving: the focus goes to another
// control (Tab, a click); Enter, also Enter in the open list after taking
// the item, moves on like Tab. When no other control of the window can take
// the focus, Tab, Enter or a click elsewhere in the window leaves the list
// where it is. `left` runs on each leaving, told how, never from within
// itself.
void watchList(QComboBox* combo, ListHooks hooks);

// A combo whose stored value is not (yet) one of its rows shows it in the
// place of the empty choice: in the colour of a value, not of a disabled hint.
void showValueAsText(QComboBox* combo);

// ---- two-column drop-down over a table ----

// A drop-down list without typing showing a code and a name column of a
// table (the pick list combtemp, gjj11, provsele ...); its value is the code.
// The list is read by reload() (windows call it when the combo is entered);
// it drops open as watchList says.
class CodeCombo : public QComboBox {
    Q_OBJECT
public:
    CodeCombo(QWidget* parent = nullptr);

    // The table and its two fields; `nameField` empty shows the code only.
    void setSource(std::filesystem::path table, std::string codeField, std::string nameField);
    // Restricts the rows read (none: all rows); rows come in the table's order
    // unless sortByCode.
    void setFilter(std::function<bool(const std::string& code, const std::string& name)> keep);
    void setSortByCode(bool on) { sortByCode_ = on; }

    // Reads the rows again; the current value stays.
    void reload();
    // Empties the list (the value stays).
    void clearRows();
    int rowCount() const;

    // The value: the code of the row shown, or the one set when no row holds it.
    std::string code() const;
    void setCode(std::string_view code);
    std::string name() const;  // name of the row of the value ("" when none)
    // The value, trimmed, when a row of the list holds it; else empty: a
    // preset that is not in the list is no choice.
    std::string listedCode() const;

    // True when the user picked a row since entering the combo.
    bool pickedSinceEntry() const { return picked_; }

    // Rows as read: code and name.
    const std::vector<std::pair<std::string, std::string>>& rows() const { return rows_; }

signals:
    void entered();                   // the user entered the combo (see watchList)
    void left(shell::ListLeaving how); // the user left it (see watchList)
    void picked(const QString& code); // the user chose a row

private:
    void fill();

    std::filesystem::path table_;
    std::string codeField_, nameField_;
    std::function<bool(const std::string&, const std::string&)> keep_;
    bool sortByCode_ = false;
    std::vector<std::pair<std::string, std::string>> rows_;
    std::string value_;
    bool filling_ = false;
    bool picked_ = false;
};

// ---- the table lists of the single-table windows ----

// A drop-down of list entries ("gjj231  学生变动情况" ...): choose only, no
// typing, nothing chosen at opening; entered and left as watchList says (it
// drops open once its window is active). objectName "tables".
class EntryList : public QComboBox {
    Q_OBJECT
public:
    EntryList(const std::vector<std::string>& entries, QWidget* parent = nullptr);
    // The chosen entry; empty when none is chosen.
    std::string chosen() const;
};

// ---- text boxes with input masks ----

// A text box with the platform's mask: '9' a digit, 'X' any character, 'A' a
// letter; "99999" five digits. Blanks are allowed where a digit may stand;
// text() gives what was typed without the mask's blanks. Typing overwrites
// the place at the cursor; entering the box by the keyboard puts the cursor
// on the first place, a click on the place clicked (on the first blank after
// what was typed when the click falls behind it).
class MaskedEdit : public QLineEdit {
    Q_OBJECT
public:
    MaskedEdit(std::string_view mask, QWidget* parent = nullptr);
    std::string value() const;  // typed text, trailing blanks removed
    void setValue(std::string_view v);
    bool complete() const;      // every place of the mask is filled

signals:
    void left();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
};

// ---- option groups ----

// Radio buttons of one group, captions in the stored form ("国家级使用A" or
// "\<A国家级" ...); choosing one emits chosen(index). Made inside a Dialog,
// Alt and an option's hot key choose it.
class OptionGroup : public QWidget {
    Q_OBJECT
public:
    explicit OptionGroup(Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);
    int addOption(std::string_view caption);
    int selected() const;          // -1 when none
    void setSelected(int index);   // -1 clears
    QRadioButton* option(int index) const;
    int count() const;

signals:
    void chosen(int index);

private:
    void keepTabOnChecked();

    QButtonGroup* group_;
    QBoxLayout* layout_;
};

// ---- a folder the user chooses ----

class Dialog;

// The two refusals of FolderChooser::checked().
struct FolderRefusals {
    std::string empty = "请按《浏览》按钮，选择数据存放路径！";
    std::string missing = "目录不存在,请重新选择数据存放路径！";
};

// The row of a window's label, its folder box (objectName "folder") and its
// 浏览... button (objectName "browse"), for the window to place. The browse
// starts in `start` and puts the folder chosen into the box with a closing
// '/'. checked() tests what the box names.
class FolderChooser {
public:
    // The folder a text names; none when it names none (the text itself
    // when not given).
    using Resolve = std::function<std::optional<std::filesystem::path>(const std::string& text)>;

    FolderChooser(Dialog* window, std::string_view label, std::filesystem::path start, FolderRefusals refusals = {},
                  Resolve resolve = {});
    FolderChooser(const FolderChooser&) = delete;
    FolderChooser& operator=(const FolderChooser&) = delete;

    QHBoxLayout* row() const { return row_; }
    void setLabel(std::string_view text);
    QLineEdit* box() const { return box_; }
    QPushButton* browseButton() const { return browse_; }
    std::string text() const;  // without surrounding blanks
    void browse();

    // The folder named, or nullopt after the message of an empty box or of a
    // folder that does not exist.
    std::optional<std::filesystem::path> checked() const;

private:
    Dialog* window_;
    std::filesystem::path start_;
    FolderRefusals refusals_;
    Resolve resolve_;
    QHBoxLayout* row_;
    QLabel* label_;
    QLineEdit* box_;
    QPushButton* browse_;
};

}  // namespace qv::shell
