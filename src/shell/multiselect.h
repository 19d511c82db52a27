// The multi-select list of the windows that act on several chosen tables or
// pages at once: the items on the left (Ctrl+Click, Shift+Click), the current
// choice mirrored on the right with its count. The choice is held in memory.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QLineEdit;
class QListWidget;

namespace qv::shell {

class MultiSelectList : public QWidget {
    Q_OBJECT
public:
    // `countLabel`: "同时选择的个数" (page lists: "同时选择的页数").
    explicit MultiSelectList(QWidget* parent = nullptr, const char* countLabel = "同时选择的个数");

    // The window's items in their fixed order; the choice is emptied.
    void setItems(const std::vector<std::string>& items);
    // The items chosen, in ascending text order (the order they are acted on).
    std::vector<std::string> picks() const;
    // Empties the choice.
    void clearChoice();

    QListWidget* left() const { return left_; }    // List1
    QListWidget* right() const { return right_; }  // List2
    QLineEdit* countBox() const { return count_; } // Text1

signals:
    void changed();

private:
    void mirror();

    QListWidget* left_;
    QListWidget* right_;
    QLineEdit* count_;
    std::vector<std::string> chosen_;  // in the order of the left list
};

}  // namespace qv::shell
