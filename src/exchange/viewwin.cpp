// The seven read-only views of the table files of one folder.
#include "exchange/exchwin.h"
#include "exchange/manage.h"

#include "engine/paths.h"
#include "model/messages.h"
#include "shell/dialogs.h"
#include "shell/windows.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTableView>

#include <functional>

namespace qv::exchange {

namespace {

// A table held open (shared, read only) while it is on show.
class TableModel : public QAbstractTableModel {
public:
    explicit TableModel(QObject* parent) : QAbstractTableModel(parent) {}

    // The swap happens inside a model reset, so the view drops its old indexes and asks for the
    // row and column counts again. Passing nullopt destroys the held table and leaves an empty
    // grid.
    void show(std::optional<engine::Table> t)
    {
        beginResetModel();
        table_ = std::move(t);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A valid parent is a cell, and cells of a flat table have no children. With no table open
        // the count is zero too, so the view asks for no cells.
        return parent.isValid() || !table_ ? 0 : static_cast<int>(table_->size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || !table_ ? 0 : static_cast<int>(table_->structure().size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !table_ || !index.isValid())
            return {};
        // Qt calls this while painting, and an exception must not travel through its event code. A
        // cell that fails to read therefore shows "?" while the others still show.
        try {
            return qs(table_->record(static_cast<std::size_t>(index.row())).display(index.column()));
        } catch (const engine::TableError&) {
            return QStringLiteral("?");
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // Rows are numbered from 1: section 0 shows 1.
        if (o == Qt::Vertical)
            return section + 1;
        if (!table_ || section >= static_cast<int>(table_->structure().size()))
            return {};
        return qs(table_->structure()[static_cast<std::size_t>(section)].name);
    }

private:
    // Mutable gives the const overrides non-const access to the table they read from.
    mutable std::optional<engine::Table> table_;
};

struct ViewSpec {
    const char* name;
    const char* caption;
    // Empty in the entry with medium set. Calling an empty std::function throws, so the
    // constructor tests medium before using it.
    std::function<fs::path()> folder;
    const char* prefix;
    bool medium;  // drive A:, after the floppy wait
};

const std::vector<ViewSpec>& views()
{
    // The registered window factories keep references to these elements, so the list must live as
    // long as the program and never change after it is built.
    static const std::vector<ViewSpec> specs = {
        {"dabrowj", "查看数据库中的基表内容", engine::dataDir, "gjj", false},
        {"dabrowz", "查看数据库中的综表内容", engine::dataDir, "gjz", false},
        {"dabrowjg", "查看数据库中的基表过录表内容", engine::localDir, "glgjj", false},
        {"dabrowzg", "查看综表过录表的内容", engine::localDir, "glgjz", false},
        {"dabrows", "查看上报文件夹的内容", engine::uploadDir, "", false},
        {"dabrowjs", "查看接收文件夹的内容", engine::receiveDir, "", false},
        {"dabrowa", "查看A盘上的'.dbf'文件内容", {}, "", true},
    };
    return specs;
}

class ViewWindow : public shell::Dialog {
public:
    explicit ViewWindow(const ViewSpec& spec) : shell::Dialog(spec.name, spec.caption)
    {
        std::optional<fs::path> folder;
        // Only the medium can yield no folder. The window then still opens with an empty list, and
        // folder_ stays an empty path that no item leads to.
        if (spec.medium) {
            shell::waitDisk("A");
            folder = medium();
        } else {
            folder = spec.folder();
        }
        folder_ = folder.value_or(fs::path());
        addLine(this, "请选择：");
        list_ = new QListWidget(this);
        list_->setObjectName(QStringLiteral("files"));
        if (folder)
            for (const std::string& f : tableFiles(*folder, spec.prefix))
                list_->addItem(qs(f));
        body()->addWidget(list_);
        shown_ = addLine(this, "", "shown");
        grid_ = new QTableView(this);
        grid_->setObjectName(QStringLiteral("grid"));
        // Owned by the grid, so a table still on show is released with it at the latest.
        model_ = new TableModel(grid_);
        grid_->setModel(model_);
        grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid_->verticalHeader()->setDefaultSectionSize(22);
        grid_->setMinimumSize(720, 320);
        body()->addWidget(grid_);
        // A click shows the table, and Enter for the keyboard.
        for (auto signal : {&QListWidget::itemClicked, &QListWidget::itemActivated})
            connect(list_, signal, this, [this](QListWidgetItem* item) {
                shell::guard(objectName().toStdString(), [this, item] { choose(item); });
            });
        addButton("返回\\<R", [this] {
            // Releases the table before the menu returns instead of leaving it open until the
            // window is destroyed.
            model_->show(std::nullopt);
            leaveToMenu();
        })->setObjectName(QStringLiteral("back"));
    }

private:
    void choose(QListWidgetItem* item)
    {
        const std::string name = item->text().toStdString();
        shown_->setText(qs(name + "表数据"));
        try {
            // The new table is opened before show() runs, so the previous one is still held during
            // the open and is replaced only on success.
            model_->show(engine::Table::open(folder_ / name));
        } catch (const engine::TableError& e) {
            // Without this the rows of the previously chosen table would stay under the name just
            // set in the label.
            model_->show(std::nullopt);
            ui::warn(e.what());
        }
    }

    fs::path folder_;
    QListWidget* list_;
    QLabel* shown_;
    QTableView* grid_;
    TableModel* model_;
};

}  // namespace

void registerViewWindows()
{
    // The loop variable is itself a reference, so each lambda captures the static element and not
    // a local that ends with the loop.
    for (const ViewSpec& s : views())
        windows::add(s.name, [&s](const progs::Args&) -> QWidget* { return new ViewWindow(s); });
}

}  // namespace qv::exchange
