// The left pane of a split grid: the grid's first columns in a narrow view
// of the same model beside it, shown while the grid is scrolled sideways so
// that the row names stay in view, hidden when it is scrolled fully left.
#pragma once

#include <QTableView>

namespace qv::forms {

class SplitPane : public QTableView {
public:
    // `columns`: how many leading columns of `grid` the pane shows.
    SplitPane(QTableView* grid, int columns, QWidget* parent);

    // Shows the grid's model; nullptr before the grid's model goes away.
    void attach(QAbstractItemModel* model);
    bool isSplit() const { return !isHidden(); }

private:
    void follow();
    void showColumns();

    QTableView* grid_;
    int columns_;
};

}  // namespace qv::forms
