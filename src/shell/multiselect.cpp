#include "shell/multiselect.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>

namespace qv::shell {

MultiSelectList::MultiSelectList(QWidget* parent, const char* countLabel) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    left_ = new QListWidget(this);
    left_->setObjectName(QStringLiteral("List1"));
    left_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    right_ = new QListWidget(this);
    right_->setObjectName(QStringLiteral("List2"));
    right_->setFocusPolicy(Qt::NoFocus);
    right_->setSelectionMode(QAbstractItemView::NoSelection);
    count_ = new QLineEdit(this);
    count_->setObjectName(QStringLiteral("Text1"));
    count_->setEnabled(false);
    count_->setMaximumWidth(60);
    grid->addWidget(left_, 0, 0, 2, 1);
    grid->addWidget(right_, 0, 1, 2, 1);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QString::fromUtf8(countLabel), this));
    countRow->addWidget(count_);
    countRow->addStretch();
    grid->addLayout(countRow, 2, 1);
    auto* hint = new QLabel(QStringLiteral("按Ctrl+Click或Shift+Click从左边列表框中选择多个列表项到右边列表框中。"), this);
    hint->setWordWrap(true);
    grid->addWidget(hint, 3, 0, 1, 2);
    connect(left_, &QListWidget::itemSelectionChanged, this, [this] { mirror(); });
}

void MultiSelectList::setItems(const std::vector<std::string>& items)
{
    left_->blockSignals(true);
    left_->clear();
    for (const std::string& i : items)
        left_->addItem(QString::fromStdString(i));
    left_->blockSignals(false);
    clearChoice();
}

void MultiSelectList::mirror()
{
    chosen_.clear();
    right_->clear();
    for (int i = 0; i < left_->count(); ++i)
        if (left_->item(i)->isSelected()) {
            chosen_.push_back(left_->item(i)->text().toStdString());
            right_->addItem(left_->item(i)->text());
        }
    count_->setText(QString::number(chosen_.size()));
    emit changed();
}

std::vector<std::string> MultiSelectList::picks() const
{
    std::vector<std::string> p = chosen_;
    std::sort(p.begin(), p.end());
    return p;
}

void MultiSelectList::clearChoice()
{
    left_->blockSignals(true);
    left_->clearSelection();
    left_->blockSignals(false);
    chosen_.clear();
    right_->clear();
    count_->clear();
}

}  // namespace qv::shell
