// The full-listing windows of format one (sndz, sndzcr, sndzmb): the listing
// local/sndz in an editable grid, printed or handed to the export window
// (excelsndzgx, excelsndzcr, excelsndzmb), which writes it into one to three
// plain spreadsheet files of the kind's workbook name.
#include "lastyear/listing.h"
#include "lastyear/module.h"

#include "engine/text.h"
#include "model/layout.h"
#include "model/messages.h"
#include "shell/frame.h"
#include "shell/msgwin.h"
#include "shell/patterns.h"
#include "shell/qtext.h"
#include "shell/windows.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::lastyear {

using shell::qs;

namespace {

namespace fs = std::filesystem;

// A listing window with its export window and the workbook name.
struct ListingPair {
    const char* listing;
    const char* exporter;
    const char* stem;
};

const std::vector<ListingPair>& listingPairs()
{
    static const std::vector<ListingPair> pairs = {
        {"sndz", "excelsndzgx", "普通高等学校与上年数据对照"},
        {"sndzcr", "excelsndzcr", "成人高等学校与上年数据对照"},
        {"sndzmb", "excelsndzmb", "民办其他高等教育机构与上年数据对照"},
    };
    return pairs;
}

bool isNumber(engine::FieldType t)
{
    return t == engine::FieldType::Numeric || t == engine::FieldType::Float || t == engine::FieldType::Integer;
}

// The listing's rows and fields; a cell typed is stored in the table file
// as soon as it is committed.
class ListingModel : public QAbstractTableModel {
public:
    explicit ListingModel(QObject* parent)
        : QAbstractTableModel(parent), table_(model::openTable("sndz", engine::OpenMode::Shared))
    {
    }

    engine::Table& table() { return table_; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(table_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(table_.structure().size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::TextAlignmentRole))
            return {};
        const engine::Field& f = table_.structure()[static_cast<std::size_t>(index.column())];
        if (role == Qt::TextAlignmentRole)
            return isNumber(f.type) ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        engine::Record r = const_cast<engine::Table&>(table_).record(static_cast<std::size_t>(index.row()));
        if (isNumber(f.type) && r.blank(index.column()))
            return QString();
        const std::string shown = r.display(index.column());
        return qs(isNumber(f.type) ? engine::trim(shown) : engine::trimRight(shown));
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (o == Qt::Vertical)
            return section + 1;
        return qs(table_.structure()[static_cast<std::size_t>(section)].name);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole)
            return false;
        const int field = index.column();
        const engine::Field& f = table_.structure()[static_cast<std::size_t>(field)];
        const std::string text = value.toString().toStdString();
        engine::Record r = table_.record(static_cast<std::size_t>(index.row()));
        try {
            if (isNumber(f.type))
                r.setNum(field, engine::Decimal::parse(engine::trim(text)));
            else
                r.setText(field, text);
            table_.save();
        } catch (const std::invalid_argument&) {
            ui::warn("“" + text + "”不是数值，" + f.name + " 未改动");
            return false;
        } catch (const std::exception& e) {
            ui::warn(e.what());
            return false;
        }
        emit dataChanged(index, index);
        return true;
    }

private:
    engine::Table table_;
};

class ListingWindow : public shell::Dialog {
public:
    explicit ListingWindow(const ListingPair& pair) : Dialog(pair.listing, "报告"), pair_(pair)
    {
        model_ = new ListingModel(this);
        view_ = new QTableView(this);
        view_->setObjectName(QStringLiteral("grid"));
        view_->setModel(model_);
        view_->verticalHeader()->setDefaultSectionSize(22);
        view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        view_->setMinimumSize(860, 460);
        view_->resizeColumnsToContents();
        body()->addWidget(view_);
        addButton(shell::caption("打印", 'P'), [this] { shell::printLines(listingLines(model_->table())); })
            ->setObjectName(QStringLiteral("print"));
        addButton(shell::caption("退出", 'X'), [this] {
            shell::unlockMenu();
            leave();
        })->setObjectName(QStringLiteral("exit"));
        addButton(shell::caption("结果转EXCEL", 'T'), [this] {
            shell::unlockMenu();
            const std::string next = pair_.exporter;
            leave();
            shell::openWindow(next);
        })->setObjectName(QStringLiteral("export"));
        if (model_->rowCount() > 0)
            view_->setCurrentIndex(model_->index(0, 0));
    }

private:
    const ListingPair& pair_;
    ListingModel* model_ = nullptr;
    QTableView* view_ = nullptr;
};

class ListingExport : public shell::FolderExport {
public:
    explicit ListingExport(const ListingPair& pair) : FolderExport(pair.exporter, "数据传送到EXCEL"), pair_(pair)
    {
        body()->addWidget(new QLabel(QStringLiteral("将上年对照结果信息传送到EXCEL"), this));
        body()->addLayout(folderRow());
        body()->addWidget(new QLabel(QStringLiteral("在按“确定”之前，用户应关闭所有打开的Excel表。"), this));
        addButton(shell::caption("确定", 'Y'), [this] { confirm(); })->setObjectName(QStringLiteral("ok"));
        addButton(shell::caption("返回", 'R'), [this] { cancel(); })->setObjectName(QStringLiteral("back"));
    }

private:
    void confirm()
    {
        runInFolder([this](const fs::path& folder) { write(folder); });
    }

    void write(const fs::path& folder)
    {
        const std::string stem = pair_.stem;
        const std::vector<fs::path> files = listingFiles(folder, stem);
        // Only Yes writes over an earlier export; No and Cancel leave it as it is.
        if (fs::exists(files.front()) &&
            ui::ask(stem + "的EXCEL文件已存在！是否覆盖？", ui::Buttons::YesNoCancel, ui::Answer::No) !=
                ui::Answer::Yes)
            return;

        engine::Table listing = model::openTable("sndz");
        const std::vector<ListingPart> parts = listingParts(folder, stem, listing.size());
        if (const std::string notice = splitNotice(stem, listing.size()); !notice.empty())
            ui::wait(notice, ui::WaitEnd::KeyOrClick);
        // The parts of an earlier export go to the trash, so that the folder
        // holds this export's parts alone.
        for (const fs::path& f : files)
            if (fs::exists(f))
                shell::moveToTrash(f);
        writeListing(listing, parts);
        ui::wait("完成！", ui::WaitEnd::NoWait);
    }

    const ListingPair& pair_;
};

}  // namespace

void registerListingWindows()
{
    for (const ListingPair& p : listingPairs()) {
        windows::add(p.listing, [&p](const progs::Args&) -> QWidget* { return new ListingWindow(p); });
        windows::add(p.exporter, [&p](const progs::Args&) -> QWidget* { return new ListingExport(p); });
    }
}

}  // namespace qv::lastyear
