#include "forms/pane.h"

#include <QHeaderView>
#include <QLayout>
#include <QScrollBar>

namespace qv::forms {

SplitPane::SplitPane(QTableView* grid, int columns, QWidget* parent)
    : QTableView(parent), grid_(grid), columns_(columns)
{
    setObjectName(QStringLiteral("gridPane"));
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The grid shows its sideways scroll bar while the pane is there: the
    // pane shows one too, so that both panes are as high and rows line up.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    hide();
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { follow(); });
    connect(grid_->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { follow(); });
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, grid_->verticalScrollBar(), &QScrollBar::setValue);
}

void SplitPane::attach(QAbstractItemModel* model)
{
    setModel(model);
    if (!model) {
        hide();
        return;
    }
    connect(model, &QAbstractItemModel::modelReset, this, &SplitPane::showColumns, Qt::UniqueConnection);
    showColumns();
    follow();
}

void SplitPane::showColumns()
{
    if (!model())
        return;
    int width = 0;
    for (int c = 0; c < model()->columnCount(); ++c) {
        setColumnHidden(c, c >= columns_);
        if (c < columns_) {
            setColumnWidth(c, grid_->columnWidth(c));
            width += grid_->columnWidth(c);
        }
    }
    setFixedWidth(width + 2 * frameWidth());
}

void SplitPane::follow()
{
    const bool split = model() && grid_->horizontalScrollBar()->value() > 0;
    if (split == isSplit())
        return;
    const QModelIndex current = grid_->currentIndex();
    const bool inView = current.isValid() && grid_->viewport()->rect().intersects(grid_->visualRect(current));
    setVisible(split);
    if (QWidget* w = window(); w && w->layout())
        w->layout()->activate();
    // The grid is narrower now: a current cell that was in view stays in view.
    if (split && inView)
        grid_->scrollTo(current);
    verticalScrollBar()->setValue(grid_->verticalScrollBar()->value());
}

}  // namespace qv::forms
