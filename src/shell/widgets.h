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
class QBoxLayout;
class QRadioButton;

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

// True when a focus change moves between the controls of a window: not a
// popup opening or closing, not another window (a message box) taking over.
// Controls enter and leave (and write what they are bound to) only then.
bool movesWithinWindow(const QFocusEvent* e);

// ---- two-column drop-down over a table ----

// A drop-down list without typing showing a code and a name column of a
// table (the pick list combtemp, gjj11, provsele ...); its value is the code.
// The list is read by reload() (windows call it when the combo gets the focus).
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

    // Rows as read: code and name.
    const std::vector<std::pair<std::string, std::string>>& rows() const { return rows_; }

signals:
    void entered();                   // got the focus
    void left();                      // lost the focus
    void picked(const QString& code); // the user chose a row

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void fill();

    std::filesystem::path table_;
    std::string codeField_, nameField_;
    std::function<bool(const std::string&, const std::string&)> keep_;
    bool sortByCode_ = false;
    std::vector<std::pair<std::string, std::string>> rows_;
    std::string value_;
    bool filling_ = false;
};

// ---- the table lists of the single-table windows ----

// A drop-down of list entries ("gjj231  学生变动情况" ...): choose only, no
// typing, nothing chosen at opening; it drops open whenever it gets the
// focus, as if the user had pressed the space bar. objectName "tables".
class EntryList : public QComboBox {
    Q_OBJECT
public:
    EntryList(const std::vector<std::string>& entries, QWidget* parent = nullptr);
    // The chosen entry; empty when none is chosen.
    std::string chosen() const;

protected:
    void focusInEvent(QFocusEvent* e) override;
};

// ---- text boxes with input masks ----

// A text box with the platform's mask: '9' a digit, 'X' any character, 'A' a
// letter; "99999" five digits. Blanks are allowed where a digit may stand;
// text() gives what was typed without the mask's blanks.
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
    void focusOutEvent(QFocusEvent* e) override;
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
    QButtonGroup* group_;
    QBoxLayout* layout_;
};

}  // namespace qv::shell
