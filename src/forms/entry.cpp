#include "forms/entry.h"

#include "forms/coded.h"
#include "forms/majors.h"
#include "forms/pane.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/globals.h"
#include "model/layout.h"
#include "model/messages.h"
#include "model/progs.h"
#include "shell/control.h"
#include "shell/dialogs.h"
#include "shell/patterns.h"
#include "shell/qtext.h"
#include "shell/widgets.h"
#include "shell/windows.h"

#include <QApplication>
#include <QBoxLayout>
#include <QColor>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <functional>
#include <stdexcept>

namespace qv::forms {

using shell::qs;

namespace fs = std::filesystem;

namespace {

const QColor kGrey(192, 192, 192);
const QColor kUnread(255, 160, 160);  // a figure that is no number
const char* const kGreyStyle = "background-color: rgb(192,192,192); color: black;";
const char* const kSaving = "正在保存数据，请稍候。。。";

constexpr int kKeyWidth = 34;        // room for a heading like "甲1"
constexpr int kItemWidth = 96;       // a value headed by its item's name, wrapped
constexpr int kMemoLabelWidth = 75;  // the memo's label beside the grid

// The names that the name columns of a grid show: the row names of its
// catalogue; in a per-major grid every name the code lookup gives; in a
// memo form the name of its one row.
std::vector<std::string> shownNames(const FormParticulars& p)
{
    std::vector<std::string> out;
    if (p.isPerMajor())
        return standardNames(p);
    if (p.isMemo())
        return {std::string(kMemoRowName)};
    if (!p.layout().catalogue.empty())
        for (auto& row : catalogueRows(p.layout()))
            out.push_back(std::move(row.second));
    return out;
}

// Widths of the grid's columns by the one rule of the grids: each as wide as
// its field, the name columns as the longest name they show; the rest of a
// wide grid is reached by scrolling.
std::vector<int> columnWidths(const FormParticulars& p, const QWidget* grid)
{
    const model::TableLayout& l = p.layout();
    std::optional<int> names;  // the catalogues are read once
    std::vector<int> out;
    const auto n = static_cast<int>(l.rowColumns.size());
    for (int c = 0; c < n + static_cast<int>(l.values.size()); ++c) {
        const std::string& f = c < n ? l.rowColumns[static_cast<std::size_t>(c)].field
                                     : l.values[static_cast<std::size_t>(c - n)].field;
        if (f == "bhname" || f.rfind("zydmname", 0) == 0) {
            if (!names)
                names = std::max(shell::columnWidthFor(grid, shownNames(p)), kKeyWidth);
            out.push_back(*names);
            continue;
        }
        int bytes = 0;
        for (const engine::Field& x : l.fields)
            if (x.name == f)
                bytes = x.width;
        const int width = std::max(shell::columnWidthFor(grid, bytes), kKeyWidth);
        out.push_back(c >= n && l.key == model::RowKey::OnePerSchool ? std::max(width, kItemWidth) : width);
    }
    return out;
}

// The header boxes: label, field, index of the field in the school header.
struct HeaderBox {
    const char* label;
    const char* field;
    std::size_t at;
};
constexpr HeaderBox kHeaderBoxes[] = {
    {"学校代码", "xxdm", 0}, {"学校名称", "xxmc", 1}, {"办学类型", "bxlx", 5},
    {"学校性质类别", "xzlb", 6}, {"学校举办者", "xxjbz", 7},
};

// The eleven commands: object name, stored caption, tooltip.
struct Command {
    const char* name;
    const char* caption;
    const char* tooltip;
};
constexpr Command kBrowse{"browse", " 浏览\\<B|F3", "保存并浏览表中全部数据，功能键F3或ALT+B"};
constexpr Command kNextSchool{"nextSchool", "下一所\\<N|F4", "保存，进入下一所学校，功能键F4或ALT+N"};
constexpr Command kPrevious{"previous", "上一张表\\<L|F5", "保存，进入上一张表，功能键F5或ALT+L"};
constexpr Command kNext{"next", "下一张表\\<T|F6", "保存，进入下一张表，功能键F6或ALT+T"};
constexpr Command kSave{"save", "保存\\<S|F7", "保存，功能键F7或ALT+S"};
constexpr Command kCheck{"check", " 校验\\<C|F8", "保存，进行数据校验，功能键F8或ALT+C"};
constexpr Command kExit{"exit", " 退出\\<X|F9", "不保存退出本表，功能键F9或ALT+X"};
constexpr Command kChooserExit{"exit", "退出\\<X", "不保存退出本表，功能键ALT+X"};
constexpr Command kMerge{"merge", "分校合并\\<M|F10", ""};
constexpr Command kSubtotal{"subtotal", "生成小计\\<U|F11", ""};
constexpr Command kGenerate{"subtotal", "生成小计\\<U|F12", "保存，自动求小计、总计，功能键F12或ALT+U"};
constexpr Command kFirst{"first", "第一张表\\<U|F12", "保存，进入第一张表，功能键F12或ALT+U"};

void setGrey(QLineEdit* box)
{
    box->setReadOnly(true);
    box->setStyleSheet(QString::fromLatin1(kGreyStyle));
}

// The first stored record of the school, for the browse.
std::optional<std::size_t> firstRowOf(const model::TableLayout& layout, const std::string& school)
{
    const fs::path path = model::tablePath(layout.name);
    if (!engine::Table::exists(path))
        return std::nullopt;
    engine::Table t = engine::Table::open(path);
    const int xxdm = t.field("xxdm");
    for (std::size_t i = 0; i < t.size(); ++i)
        if (!t.record(i).deleted() && engine::eqExact(t.record(i).trimmed(xxdm), school))
            return i;
    return std::nullopt;
}

// Runs a rewrite of the school's rows and opens the grid again. A rewrite
// that fails has stored nothing: it is reported and the rows are keyed on.
// What the rewrite has to tell is shown before the grid opens.
void rewriteAndReopen(const FormParticulars& p, const std::function<std::string()>& rewrite,
                      const std::function<bool()>& reopen = {})
{
    try {
        const std::string notice = rewrite();
        if (!notice.empty()) {
            ui::clearWait();
            ui::inform(notice);
        }
    } catch (const engine::TableError& e) {
        ui::clearWait();
        ui::warn(std::string("数据没有改动：") + e.what());
    }
    if (!reopen || reopen())
        windows::open(p.gridName());
}

// The head rows of a coded-row table rebuilt. A missing catalogue or table
// is told and leads back to the main menu, the lock cleared.
void headRowsAndReopen(const FormParticulars& p, const std::string& school, CategoryCommand command)
{
    HeadRowRun run;
    rewriteAndReopen(p, [&] {
        run = rebuildHeadRows(p, school, command == CategoryCommand::Merge);
        return run.reopen ? run.notice : std::string();
    }, [&] { return run.reopen; });
    if (!run.reopen) {
        ui::clearWait();
        ui::warn(run.notice);
        shell::unlockMenu();
    }
}

// A memo as the box shows it (line ends of the table file are CR LF) and back.
QString memoShown(const std::string& stored)
{
    QString s = qs(stored);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

std::string memoStored(const QString& shown)
{
    QString s = shown;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return s.toStdString();
}

void warnUnmapped(const FormParticulars& p)
{
    ui::warn("高校专业代码表 " + p.perMajor.majorCatalogue + " 不存在，" + p.layout().form + "的专业代码对照没有更新！");
}

// The mapped major codes after a save; a missing catalogue is told, not fatal.
void mapCodesAfterSave(const FormParticulars& p)
{
    if (p.isPerMajor() && p.perMajor.mapsCodes && !mapMajorCodes(p))
        warnUnmapped(p);
}

// The category subtotals of a per-major table, then its mapped codes.
std::string categoriesOf(const FormParticulars& p, const std::string& school, CategoryCommand command)
{
    const std::string notice = categoryNotice(p, generateCategories(p, school), command);
    mapCodesAfterSave(p);
    return notice;
}

}  // namespace

// ---- model ----

GridModel::GridModel(const FormParticulars& p, EntryBuffer* buffer, QObject* parent)
    : QAbstractTableModel(parent), p_(p), buffer_(buffer)
{
    const model::TableLayout& l = p.layout();
    auto add = [&](const std::string& f) { fields_.push_back(buffer_ ? buffer_->table().field(f) : -1); };
    for (const model::Column& c : l.rowColumns)
        add(c.field);
    for (const model::Column& c : l.values) {
        add(c.field);
        numeric_.push_back(isNumericField(l, c.field));
    }
}

GridModel::Cell GridModel::cell(int column) const
{
    if (column >= firstValueColumn())
        return numeric_[static_cast<std::size_t>(column - firstValueColumn())] ? Cell::Value : Cell::Text;
    const std::string f = field(column);
    if (p_.freeRows() && f == p_.keyField())
        return Cell::Code;
    if (!p_.isPerMajor())
        return Cell::Name;
    if (f == "zydmname2")
        return Cell::OwnName;
    return f == "nz" ? Cell::Text : Cell::Name;
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return buffer_ ? buffer_->size() : 1;
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

std::string GridModel::field(int column) const
{
    const model::TableLayout& l = p_.layout();
    const auto n = static_cast<int>(l.rowColumns.size());
    if (column < n)
        return l.rowColumns[static_cast<std::size_t>(column)].field;
    return l.values[static_cast<std::size_t>(column - n)].field;
}

int GridModel::columnOf(std::string_view f) const
{
    for (int c = 0; c < columnCount(); ++c)
        if (field(c) == f)
            return c;
    return -1;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Cell kind = cell(index.column());
    const bool readOnly = kind == Cell::Name || (kind == Cell::OwnName && !ownNameOpen_) ||
                          (kind == Cell::Value && locked(index));
    if (role == Qt::BackgroundRole && unread(index))
        return kUnread;
    if (role == Qt::BackgroundRole)
        return readOnly || !buffer_ ? QVariant(kGrey) : QVariant();
    if (role == Qt::ForegroundRole)
        return QColor(Qt::black);
    if (role == Qt::TextAlignmentRole)
        return kind != Cell::Value ? QVariant(int(Qt::AlignLeft | Qt::AlignVCenter))
                                   : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || !buffer_)
        return {};
    const std::optional<std::size_t> rec = buffer_->recordAt(index.row());
    if (!rec)
        return QString();  // a padding row
    engine::Record r = buffer_->table().record(*rec);
    const int f = fields_[static_cast<std::size_t>(index.column())];
    if (kind != Cell::Value)
        return qs(engine::trimRight(r.text(f)));
    // Zero shows blank, and so does a figure that is no number.
    const std::optional<engine::Decimal> v = r.tryNum(f);
    return !v || v->isZero() ? QString() : qs(v->toString());
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter | Qt::TextWordWrap);  // an item's name stands over its cell in lines
    if (role != Qt::DisplayRole)
        return {};
    const model::TableLayout& l = p_.layout();
    const auto n = static_cast<int>(l.rowColumns.size());
    if (section < n)
        return qs(l.rowColumns[static_cast<std::size_t>(section)].header);
    return qs(l.values[static_cast<std::size_t>(section - n)].header);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !buffer_)
        return Qt::NoItemFlags;
    const Cell kind = cell(index.column());
    if (kind == Cell::Name || (kind == Cell::OwnName && !ownNameOpen_))
        return Qt::NoItemFlags;  // read-only and disabled
    const Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (kind != Cell::Value)
        return f | Qt::ItemIsEditable;
    return locked(index) ? f : f | Qt::ItemIsEditable;
}

bool GridModel::locked(const QModelIndex& index) const
{
    // Locked cells follow the row's own number, not its place in the grid.
    std::string key;
    if (buffer_)
        if (const std::optional<std::size_t> rec = buffer_->recordAt(index.row()))
            key = buffer_->table().record(*rec).trimmed(p_.keyField());
    // A figure that is no number can be keyed over wherever it stands.
    return p_.isLocked(key, field(index.column())) && !unread(index);
}

bool GridModel::unread(const QModelIndex& index) const
{
    if (!buffer_ || !index.isValid() || cell(index.column()) != Cell::Value)
        return false;
    const std::optional<std::size_t> rec = buffer_->recordAt(index.row());
    return rec && !buffer_->table().record(*rec).tryNum(fields_[static_cast<std::size_t>(index.column())]);
}

std::vector<QModelIndex> GridModel::unreadCells() const
{
    std::vector<QModelIndex> out;
    for (int row = 0; buffer_ && row < rowCount(); ++row) {
        if (!buffer_->recordAt(row))
            continue;  // a padding row
        for (int c = firstValueColumn(); c < columnCount(); ++c)
            if (unread(index(row, c)))
                out.push_back(index(row, c));
    }
    return out;
}

bool GridModel::keptUnkeyed(const QModelIndex& index) const
{
    if (!p_.freeRows())
        return true;
    engine::Table& t = buffer_->table();
    const int f = fields_[static_cast<std::size_t>(index.column())];
    const engine::FieldType type = t.structure()[static_cast<std::size_t>(f)].type;
    return engine::nulsIn(type, t.record(*buffer_->recordAt(index.row())).bytes(f)) != engine::Nuls::Misplaced;
}

QModelIndex GridModel::cellOf(std::size_t record, std::string_view field) const
{
    const int c = columnOf(field);
    for (int row = 0; buffer_ && c >= 0 && row < rowCount(); ++row)
        if (buffer_->recordAt(row) == record)
            return index(row, c);
    return {};
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !buffer_ || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const Cell kind = cell(index.column());
    const int f = fields_[static_cast<std::size_t>(index.column())];
    const bool padding = !buffer_->recordAt(index.row());
    const std::string typed = value.toString().toStdString();
    if (kind != Cell::Value) {
        const std::string text = kind == Cell::Code ? engine::trim(typed) : engine::trimRight(typed);
        if (padding && engine::trim(text).empty())
            return true;  // nothing keyed: the padding row stays out of the table
        engine::Record r = buffer_->table().record(buffer_->materialise(index.row()));
        if (engine::trimRight(r.text(f)) != text)
            r.setText(f, text);
        // A per-major code is looked up as it is typed; a coded row's code when its cell is left.
        if (kind == Cell::Code && p_.isPerMajor())
            lookUp(index.row());
        changedRow(index.row());
        return true;
    }
    const std::string text = engine::trim(typed);
    // A figure that is no number shows blank: its bytes stay as stored
    // until a figure is keyed over it.
    if (text.empty() && unread(index))
        return true;
    engine::Decimal v;
    try {
        v = engine::Decimal::parse(text);
    } catch (const std::invalid_argument&) {
        refusedFigure_ = index;
        ui::warn("“" + text + "”不是数值，请重新输入！");
        return false;
    }
    if (padding && v.isZero())
        return true;
    engine::Record r = buffer_->table().record(buffer_->materialise(index.row()));
    const std::optional<engine::Decimal> now = r.tryNum(f);
    if (now && v.units() == now->units() && v.scale() == now->scale())
        return true;
    try {
        r.setNum(f, v);
    } catch (const engine::WidthError&) {
        // Too wide for the field: the cell keeps its value. The box names
        // the column by the heading the user sees over it.
        refusedFigure_ = index;
        const engine::Field& x = buffer_->table().structure()[static_cast<std::size_t>(f)];
        ui::warn("“" + headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString().toStdString() +
                 "”列放不下数值 " + v.toString() + "（宽度 " + std::to_string(x.width) + "，小数 " +
                 std::to_string(x.decimals) + "）");
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

int GridModel::textWidth(int column) const
{
    const int f = fields_[static_cast<std::size_t>(column)];
    if (!buffer_ || f < 0 || cell(column) == Cell::Value)
        return 0;
    return buffer_->table().structure()[static_cast<std::size_t>(f)].width;
}

void GridModel::setOwnNameOpen(bool open)
{
    if (ownNameOpen_ == open)
        return;
    ownNameOpen_ = open;
    // The column shows its new state at once.
    const int own = columnOf("zydmname2");
    if (own >= 0 && rowCount() > 0)
        emit dataChanged(index(0, own), index(rowCount() - 1, own));
}

void GridModel::lookUp(int row)
{
    if (buffer_ && p_.isCoded()) {
        applyCodeRule(row);
        return;
    }
    if (!buffer_ || !p_.isPerMajor())
        return;
    setOwnNameOpen(true);
    const std::optional<std::size_t> rec = buffer_->recordAt(row);
    if (!rec)
        return;
    engine::Record r = buffer_->table().record(*rec);
    const std::string code = r.trimmed(p_.layout().keyField);
    const std::string name = standardName(p_, code);
    if (engine::trimRight(r.text("zydmname1")) != name)
        r.setText("zydmname1", name);
    if (p_.perMajor.fillsOwnName && r.trimmed("zydmname2").empty() && !name.empty())
        r.setText("zydmname2", name);
    if (engine::trimRight(r.text(p_.layout().keyField)) != code)
        r.setText(p_.layout().keyField, code);  // stored without leading blanks
    changedRow(row);
}

void GridModel::applyCodeRule(int row)
{
    const std::optional<std::size_t> rec = buffer_->recordAt(row);
    const int key = fields_[static_cast<std::size_t>(columnOf(p_.keyField()))];
    const std::string code = rec ? buffer_->table().record(*rec).trimmed(key) : std::string();
    const CodeVerdict v = judgeCode(p_, code, buffer_->catalogue());
    if (v.accepted)
        clearRefusal();
    else
        ui::wait(kCodeRefused);
    refused_ = !v.accepted;
    if (!rec)
        return;  // a blank row stays blank
    engine::Record r = buffer_->table().record(*rec);
    const std::string name = v.accepted ? v.name : std::string();
    const int nameField = fields_[static_cast<std::size_t>(columnOf("bhname"))];
    if (engine::trimRight(r.text(nameField)) != name)
        r.setText(nameField, name);
    const std::string stored = v.accepted ? code : std::string();
    if (engine::trimRight(r.text(key)) != stored)
        r.setText(key, stored);  // left-aligned
    changedRow(row);
}

void GridModel::clearRefusal()
{
    if (refused_)
        ui::clearWait();
    refused_ = false;
}

void GridModel::changedRow(int row)
{
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

QModelIndex GridModel::after(const QModelIndex& at)
{
    const int last = columnCount() - 1;
    const int col = at.column();
    if (col == last) {
        setOwnNameOpen(false);  // the own name closes at the end of a row
        if (at.row() + 1 >= rowCount())
            return {};  // the last cell of the last row: stay
        // A per-major row ends in the same cell of the next row; a coded row
        // goes on at the next row's code, a fixed row at the first cell of
        // the next row that takes input.
        if (p_.isCoded())
            return index(at.row() + 1, columnOf(p_.keyField()));
        return index(at.row() + 1, p_.isPerMajor() ? col : firstOpenColumn(at.row() + 1));
    }
    if (p_.isPerMajor()) {
        const int code = columnOf(p_.layout().keyField);
        const int own = columnOf("zydmname2");
        if (col == code && own >= 0 && ownNameOpen_)
            return index(at.row(), own);
        if (col == own)
            return index(at.row(), code + 1);
    }
    return index(at.row(), col + 1);
}

QModelIndex GridModel::takeRefusedFigure()
{
    const QModelIndex at = refusedFigure_;
    refusedFigure_ = QPersistentModelIndex();
    return at;
}

int GridModel::firstOpenColumn(int row) const
{
    for (int c = firstValueColumn(); c < columnCount(); ++c)
        if (!locked(index(row, c)))
            return c;
    return firstValueColumn();
}

void GridModel::reload()
{
    beginResetModel();
    endResetModel();
}

// ---- view ----

namespace {

// The cell editors: a text stops at its field's width.
class CellEditors : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        const auto* m = dynamic_cast<const GridModel*>(index.model());
        // A code is stored without its surrounding blanks.
        if (auto* box = qobject_cast<QLineEdit*>(editor); box && m && m->textWidth(index.column()) > 0)
            shell::limitToWidth(box, m->textWidth(index.column()),
                                m->cell(index.column()) == GridModel::Cell::Code ? shell::Stored::Trimmed
                                                                                 : shell::Stored::TrimmedRight);
        return editor;
    }
};

}  // namespace

void GridView::commitEditor()
{
    if (state() != EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void GridView::moveOn()
{
    auto* m = dynamic_cast<GridModel*>(model());
    const QModelIndex at = currentIndex();
    if (!m || !at.isValid())
        return;
    const QModelIndex to = m->after(at);
    if (to.isValid())
        setCurrentIndex(to);
}

QSize GridView::sizeHint() const
{
    QSize hint = QTableView::sizeHint();
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    for (int c = 0; model() && c < model()->columnCount(); ++c)
        if (!isColumnHidden(c))
            width += columnWidth(c);
    hint.setWidth(std::max(hint.width(), width));
    return hint;
}

void GridView::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != EditingState) {
        moveOn();
        return;
    }
    QTableView::keyPressEvent(e);
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Enter in the editor of the current cell; moving to another row closes
    // the editor with the same hint, and then the cursor is already placed.
    const bool enter = hint == QAbstractItemDelegate::SubmitModelCache && indexWidget(currentIndex()) == editor;
    // The keyboard was in the editor. After a box that its text raised (a
    // refused figure) the window is not active again yet as the editor
    // closes, and would give the keyboard to its first control: the grid
    // keeps it.
    QWidget* typing = window()->focusWidget();
    const bool keyboard = editor && typing && (typing == editor || editor->isAncestorOf(typing));
    // A refused figure keeps the cursor in its cell, to be keyed again.
    auto* m = dynamic_cast<GridModel*>(model());
    const QPersistentModelIndex refused = m ? m->takeRefusedFigure() : QModelIndex();
    // Tab (or Backtab) in the editor of the grid's last (first) cell, where
    // there is no cell to go on to: the edit is kept and the keyboard goes
    // on to the next control, as Tab does from a cell without an editor.
    const bool tabbedOut =
        !refused.isValid() &&
        (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) &&
        shell::noCellBeyond(this, hint == QAbstractItemDelegate::EditNextItem);
    QTableView::closeEditor(editor, refused.isValid() || tabbedOut || hint == QAbstractItemDelegate::SubmitModelCache
                                        ? QAbstractItemDelegate::NoHint
                                        : hint);
    if (QWidget* now = window()->focusWidget(); keyboard && (!now || now == editor || !now->isVisible()))
        setFocus(Qt::OtherFocusReason);
    if (refused.isValid()) {
        // A click elsewhere moves on after the editor has closed: back, once
        // the move is done.
        QTimer::singleShot(0, this, [this, refused] {
            if (refused.isValid() && currentIndex() != refused)
                setCurrentIndex(refused);
        });
        return;
    }
    if (enter)
        moveOn();  // Enter keeps the value and moves on
    else if (tabbedOut && keyboard)
        focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);  // as Tab without an edit
}

// ---- the form ----

EntryForm::EntryForm(const FormParticulars& p, Mode mode)
    : shell::Dialog(mode == Mode::Chooser ? p.chooserName() : p.gridName(), p.caption()), p_(p), mode_(mode)
{
    if (mode_ == Mode::Grid) {
        if (p_.isPerMajor())
            ui::wait(p_.perMajor.openingWait);
        SchoolHeader school = handedOverSchool();
        for (std::size_t i = 0; i < school.size(); ++i)
            model::globals().d[i + 1] = school[i];
        buffer_ = std::make_unique<EntryBuffer>(p_, school);
    }
    buildHeader();
    widths_ = columnWidths(p_, this);
    buildCaptionBlock();
    buildGrid();
    buildMemo();
    buildButtons();
    showHeader();
    if (mode_ == Mode::Grid && p_.isPerMajor())
        ui::clearWait();  // the grid is built
    if (buffer_ && buffer_->catalogueEmpty())
        ui::inform("行名目录中没有" + p_.layout().form + "的行，无法为本校建立数据行！");
}

EntryForm::~EntryForm() = default;

void EntryForm::buildHeader()
{
    auto* row = new QHBoxLayout;
    for (const HeaderBox& h : kHeaderBoxes) {
        auto* col = new QVBoxLayout;
        col->addWidget(new QLabel(qs(h.label), this));
        if (mode_ == Mode::Chooser && std::string_view(h.field) == "xxdm") {
            combo_ = new shell::CodeCombo(this);
            combo_->setObjectName(QStringLiteral("school"));
            combo_->setSource(engine::localDir() / "combtemp", "xxdm", "xxmc");
            connect(combo_, &shell::CodeCombo::entered, this,
                    [this] { shell::guard(objectName().toStdString(), [this] { enterCombo(); }); });
            // The school is taken when the list is left, or where the table says
            // so when a row is chosen and on Enter, but not when the list is only left.
            auto take = [this] { shell::guard(objectName().toStdString(), [this] { leaveCombo(); }); };
            if (p_.chooserTakesOnPick)
                connect(combo_, &shell::CodeCombo::picked, this, take);
            connect(combo_, &shell::CodeCombo::left, this, [this, take](shell::ListLeaving how) {
                if (!p_.chooserTakesOnPick || how == shell::ListLeaving::Enter)
                    take();
            });
            col->addWidget(combo_);
        } else {
            auto* box = new QLineEdit(this);
            box->setObjectName(qs(h.field));
            setGrey(box);
            box->setEnabled(false);
            shell::holdFieldWidth(box, model::schoolHeader()[h.at].width);
            header_.push_back(box);
            col->addWidget(box);
        }
        row->addLayout(col, std::string_view(h.field) == "xxmc" ? 3 : 1);
    }
    body()->addLayout(row);
    if (p_.isMemo())
        return;  // no current-row boxes

    auto* current = new QHBoxLayout;
    current->addWidget(new QLabel(QStringLiteral("当前行编号"), this));
    rowNumber_ = new QLineEdit(this);
    rowNumber_->setObjectName(QStringLiteral("rowNumber"));
    rowNumber_->setStyleSheet(QString::fromLatin1(kGreyStyle));
    rowNumber_->setMaximumWidth(60);
    current->addWidget(rowNumber_);
    current->addWidget(new QLabel(QStringLiteral("当前行编号名称"), this));
    rowName_ = new QLineEdit(this);
    rowName_->setObjectName(QStringLiteral("rowName"));
    setGrey(rowName_);
    rowName_->setEnabled(false);
    current->addWidget(rowName_, 1);
    if (mode_ == Mode::Chooser) {
        rowNumber_->setReadOnly(true);
        rowNumber_->setEnabled(false);
    }
    body()->addLayout(current);
}

void EntryForm::buildCaptionBlock()
{
    const model::TableLayout& l = p_.layout();
    if (l.caption.empty())
        return;  // the grid's headers name the columns
    auto* block = new QWidget(this);
    block->setObjectName(QStringLiteral("captionBlock"));
    auto* grid = new QGridLayout(block);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    const int columns = static_cast<int>(widths_.size());
    for (int c = 0; c < columns; ++c)
        grid->setColumnMinimumWidth(c, widths_[static_cast<std::size_t>(c)]);
    // The room the window has beyond the grid's columns stays right of the
    // labels, so that each label stands over its own column.
    grid->setColumnStretch(columns, 1);
    for (const model::CaptionCell& cell : l.caption) {
        auto* label = new QLabel(qs(cell.text), block);
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(QFrame::Box);
        grid->addWidget(label, cell.row, cell.col, cell.rowSpan, cell.colSpan);
    }
    // The block is as wide as the grid's columns; it scrolls sideways with
    // the grid, so that the window fits a small screen.
    captionArea_ = new QScrollArea(this);
    captionArea_->setObjectName(QStringLiteral("captionArea"));
    captionArea_->setFrameShape(QFrame::NoFrame);
    captionArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    captionArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    captionArea_->setFocusPolicy(Qt::NoFocus);
    captionArea_->setWidgetResizable(true);
    captionArea_->viewport()->setAutoFillBackground(false);
    block->setAutoFillBackground(false);
    captionArea_->setWidget(block);
    captionArea_->setFixedHeight(block->sizeHint().height());
    body()->addWidget(captionArea_);
}

void EntryForm::buildGrid()
{
    if (p_.layout().values.empty())
        return;  // a memo form without a grid
    model_ = new GridModel(p_, buffer_.get(), this);
    view_ = new GridView(this);
    view_->setObjectName(QStringLiteral("grid"));
    view_->setModel(model_);
    view_->setItemDelegate(new CellEditors(view_));
    view_->verticalHeader()->hide();  // no record mark
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::EditKeyPressed);
    for (int c = 0; c < model_->columnCount(); ++c)
        view_->setColumnWidth(c, widths_[static_cast<std::size_t>(c)]);
    if (p_.isMemo()) {
        // One row under item names standing in lines.
        view_->horizontalHeader()->setMinimumHeight(view_->fontMetrics().height() * 6);
        view_->setMinimumHeight(view_->fontMetrics().height() * 12);
    } else {
        view_->setMinimumHeight(320);
    }
    if (captionArea_) {
        // The block stands over the grid's viewport, inside its frame and
        // beside its vertical scroll bar when it shows one: both scroll as far.
        captionArea_->widget()->layout()->setContentsMargins(view_->frameWidth(), 0, view_->frameWidth(), 0);
        view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        QScrollBar* sideways = view_->horizontalScrollBar();
        QScrollBar* caption = captionArea_->horizontalScrollBar();
        connect(sideways, &QScrollBar::valueChanged, caption, &QScrollBar::setValue);
        connect(sideways, &QScrollBar::rangeChanged, captionArea_, [this] {
            const QRect port = view_->viewport()->geometry();
            captionArea_->widget()->layout()->setContentsMargins(port.left(), 0, view_->width() - 1 - port.right(), 0);
        });
        connect(caption, &QScrollBar::rangeChanged, caption, [sideways, caption] { caption->setValue(sideways->value()); });
    }
    if (mode_ == Mode::Grid && p_.splitGrid) {
        auto* panes = new QHBoxLayout;
        panes->setSpacing(0);
        pane_ = new SplitPane(view_, model_->firstValueColumn(), this);
        panes->addWidget(pane_);
        panes->addWidget(view_, 1);
        body()->addLayout(panes, 1);
        pane_->attach(model_);
    } else {
        body()->addWidget(view_, p_.isMemo() ? 0 : 1);
    }
    if (mode_ == Mode::Chooser) {
        view_->setEnabled(false);
        return;
    }
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        showCurrentRow(now && (now == view_ || view_->isAncestorOf(now)));
    });
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                // Leaving a code cell, however, looks the code up and gives
                // the focus to the own name of its row.
                if (before.isValid() && model_ && model_->cell(before.column()) == GridModel::Cell::Code &&
                    now != before && !toOwnName_) {
                    model_->lookUp(before.row());
                    const QPersistentModelIndex own = model_->index(before.row(), model_->columnOf("zydmname2"));
                    if (own.isValid() && own != now)
                        QTimer::singleShot(0, view_, [this, own] {
                            if (!model_ || !own.isValid())
                                return;
                            // A code cell passed on the way is not left by the user.
                            toOwnName_ = true;
                            view_->setCurrentIndex(own);
                            toOwnName_ = false;
                        });
                }
                // The memo box follows the current row.
                if (memo_ && model_ && now.row() != before.row()) {
                    commitMemo();
                    showMemo(now.row());
                }
                showCurrentRow(view_->hasFocus() || view_->isAncestorOf(QApplication::focusWidget()));
            });
    if (model_->rowCount() > 0)
        view_->setCurrentIndex(model_->index(0, p_.freeRows() ? model_->columnOf(p_.keyField())
                                                              : model_->firstOpenColumn(0)));
}

void EntryForm::buildMemo()
{
    if (p_.memo.field.empty())
        return;
    std::string name = "edt" + p_.memo.field;
    name[3] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[3])));  // edtX34
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(qs(name));
    memo_->setTabChangesFocus(true);
    auto* label = new QLabel(qs(p_.memo.label), this);
    label->setWordWrap(true);
    label->setBuddy(memo_);
    if (view_) {
        // Beside the grid's row: the label to the left of the box.
        auto* row = new QHBoxLayout;
        label->setFixedWidth(kMemoLabelWidth);
        // Its lines at that width are known: the window's layout then holds
        // the grid above at its height (a layout that sizes a label to its
        // width lets a window shorter than it asks squeeze the grid).
        QSizePolicy policy = label->sizePolicy();
        policy.setHeightForWidth(false);
        label->setSizePolicy(policy);
        label->setMinimumHeight(label->heightForWidth(kMemoLabelWidth));
        row->addWidget(label, 0, Qt::AlignTop);
        row->addWidget(memo_, 1);
        body()->addLayout(row, 1);
    } else {
        body()->addWidget(label);
        body()->addWidget(memo_, 1);
    }
    if (mode_ == Mode::Chooser) {
        memo_->setEnabled(false);
        return;
    }
    showMemo(0);
}

void EntryForm::showMemo(int position)
{
    memoRecord_.reset();
    if (buffer_ && position >= 0 && position < buffer_->size())
        memoRecord_ = buffer_->recordAt(position);
    memo_->setPlainText(memoRecord_ ? memoShown(buffer_->table().record(*memoRecord_).memo(p_.memo.field))
                                    : QString());
}

void EntryForm::commitMemo()
{
    if (!memo_ || !buffer_ || !memoRecord_)
        return;
    engine::Record r = buffer_->table().record(*memoRecord_);
    const std::string text = memoStored(memo_->toPlainText());
    if (r.memo(p_.memo.field) != text)
        r.setMemo(p_.memo.field, text);
}

void EntryForm::buildButtons()
{
    const bool grid = mode_ == Mode::Grid;
    const std::string step = objectName().toStdString();
    // A command as the table has it; nullptr when its grid lacks it.
    auto add = [&](const Command& c, std::function<void()> action, std::string tooltip = {}) -> QPushButton* {
        const std::optional<CommandText> t = p_.command({c.name, c.caption, tooltip.empty() ? c.tooltip : tooltip});
        if (!t)
            return nullptr;
        QPushButton* b = addButton(t->caption, grid ? std::move(action) : std::function<void()>([] {}));
        b->setObjectName(QString::fromLatin1(c.name));
        b->setToolTip(qs(t->tooltip));
        b->setEnabled(grid);
        return b;
    };
    QPushButton* calc = addPictureButton("calc2.ico", grid ? std::function<void()>([] { shell::startCalculator(); })
                                                           : std::function<void()>([] {}));
    calc->setObjectName(QStringLiteral("calculator"));
    calc->setToolTip(QStringLiteral("计算器，功能键F2"));
    calc->setEnabled(grid);
    if (grid)
        bindKey(QKeySequence(Qt::Key_F2), calc);
    else if (p_.chooserCalculator)
        bindKey(QKeySequence(Qt::Key_F2), [] { shell::startCalculator(); });  // the button stays disabled

    const FormParticulars* p = &p_;
    add(kBrowse, [this, p] {
        handOver([p, school = buffer_->school()[0]] {
            // The browse of free rows starts on the table's first row.
            shell::browseTable(model::tablePath(p->table), p->browseTitle(),
                               p->freeRows() ? std::optional<std::size_t>(0) : firstRowOf(p->layout(), school));
            windows::open(p->gridName());
        });
    });
    add(kNextSchool, [this, p] { handOver([p] { shell::openWindow(p->nextSchoolName()); }); });
    add(kPrevious, [this, p] { handOver([p] { shell::openWindow(p->previous); }); });
    add(kNext, [this, p] { handOver([p] { shell::openWindow(p->next); }); });
    QPushButton* save = add(kSave, [this] { this->save(); });
    add(kCheck, [this, p] {
        // The school to check and the grid the message window returns to.
        const auto handTo = [p, school = buffer_->school()[0]] {
            shell::setControl("xxdm1", {{"chkxxdm", school}, {"chkform", p->gridName()}});
        };
        // A check not built yet is said after the save; the grid stays.
        if (!progs::has(p->checkProgram())) {
            if (saveStep()) {
                handTo();
                ui::inform(progs::missingText(p->checkProgram()));
            }
            return;
        }
        handOver(
            [p, handTo] {
                handTo();
                progs::run(p->checkProgram(), true, false);
                shell::openWindow("bxxerr1");
            },
            p->freeRows() ? SavingNotice::Shown : SavingNotice::None);
    });
    if (grid) {
        exit_ = add(kExit, [this] { exitGrid(); });
        // F9 leaves every grid, also where the caption names no function key.
        if (exit_ && shell::parseCaption(p_.command({kExit.name, kExit.caption, kExit.tooltip})->caption).function.isEmpty())
            bindKey(QKeySequence(Qt::Key_F9), exit_);
    } else {
        exit_ = addButton(kChooserExit.caption, [this] { exitChooser(); });
        exit_->setObjectName(QString::fromLatin1(kChooserExit.name));
        exit_->setToolTip(qs(kChooserExit.tooltip));
    }
    // The branch merge of a per-major table is its category subtotals after
    // the question, that of a coded-row table its head rows.
    add(kMerge, [this, p] {
        if (p->memo.oneRow) {
            mergeIntoFirstRow();
            return;
        }
        handOver(
            [p, school = buffer_->school()[0]] {
                if (ui::ask("是否要对当前学校进行分校合并?", ui::Buttons::YesNo, ui::Answer::No) != ui::Answer::Yes)
                    windows::open(p->gridName());
                else if (p->isPerMajor())
                    rewriteAndReopen(*p, [&] { return categoriesOf(*p, school, CategoryCommand::Merge); });
                else if (p->isCoded())
                    headRowsAndReopen(*p, school, CategoryCommand::Merge);
                else
                    rewriteAndReopen(*p, [&] {
                        mergeBranches(*p, school);
                        return std::string();
                    });
            },
            SavingNotice::Shown, CodeMapping::None);
    }, p_.mergeTooltip());
    if (p_.freeRows()) {
        add(kGenerate, [this, p] {
            handOver(
                [p, school = buffer_->school()[0]] {
                    if (p->isCoded())
                        headRowsAndReopen(*p, school, CategoryCommand::Generate);
                    else
                        rewriteAndReopen(*p, [&] { return categoriesOf(*p, school, CategoryCommand::Generate); });
                },
                SavingNotice::Shown, CodeMapping::None);
        });
    } else {
        add(kSubtotal, [this, p] {
            handOver(
                [p, school = buffer_->school()[0]] {
                    rewriteAndReopen(*p, [&] { return generateSubtotals(*p, school); });
                },
                SavingNotice::Shown);
        });
        // Added last, so that Alt+U presses 第一张表 as its tooltip says.
        add(kFirst, [this, p] { handOver([p] { shell::openWindow(p->first); }); });
    }

    if (grid) {
        // The grid, the memo box, then the save button.
        QWidget* last = rowNumber_;
        for (QWidget* w : {static_cast<QWidget*>(view_), static_cast<QWidget*>(memo_), static_cast<QWidget*>(save)}) {
            if (!w)
                continue;
            if (last)
                setTabOrder(last, w);
            last = w;
        }
    } else {
        setTabOrder(combo_, exit_);
    }
}

void EntryForm::showHeader()
{
    if (!buffer_)
        return;
    const SchoolHeader& s = buffer_->school();
    std::size_t i = 0;
    for (const HeaderBox& h : kHeaderBoxes)
        shell::showFromStart(header_[i++], qs(s[h.at]));
}

void EntryForm::showCurrentRow(bool inGrid)
{
    if (!rowNumber_ || !view_)
        return;
    const QModelIndex at = view_->currentIndex();
    // The free-row grids never fill the boxes: code and names stand in the row.
    // Where one value column feeds them, the other cells leave them empty.
    if (!inGrid || !buffer_ || p_.freeRows() || !at.isValid() || at.column() < model_->firstValueColumn() ||
        (!p_.currentRowField.empty() && model_->field(at.column()) != p_.currentRowField)) {
        rowNumber_->clear();
        rowName_->clear();
        return;
    }
    // The boxes count rows by position, not by the row's own number.
    rowNumber_->setText(qs(rowNumber(at.row() + 1)));
    rowName_->setText(qs(buffer_->catalogueName(at.row() + 1)));
}

void EntryForm::showEvent(QShowEvent* e)
{
    shell::Dialog::showEvent(e);
    if (combo_)
        combo_->setFocus(Qt::OtherFocusReason);
}

void EntryForm::changeEvent(QEvent* e)
{
    shell::Dialog::changeEvent(e);
    // Told over the grid once it has the keyboard, which it has again after the box.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && mode_ == Mode::Grid && !toldUnread_) {
        toldUnread_ = true;
        QTimer::singleShot(0, this, [this] { shell::guard(objectName().toStdString(), [this] { tellUnread(); }); });
    }
}

void EntryForm::tellUnread()
{
    if (!model_ || !buffer_)
        return;
    const std::vector<QModelIndex> cells = model_->unreadCells();
    if (cells.empty())
        return;
    constexpr std::size_t kNamed = 10;  // the rest are counted
    std::string text = "表 " + p_.table + " 中下列数据不是数值，在表格中显示为空并标为红色：";
    for (std::size_t i = 0; i < cells.size() && i < kNamed; ++i) {
        const std::size_t rec = *buffer_->recordAt(cells[i].row());
        const std::string field = model_->field(cells[i].column());
        engine::Table& t = buffer_->table();
        text += "\n第 " + std::to_string(rec + 1) + " 条记录的字段 " + field + "：“" +
                engine::readableBytes(t.record(rec).bytes(t.field(field))) + "”";
    }
    if (cells.size() > kNamed)
        text += "\n……共 " + std::to_string(cells.size()) + " 处";
    // What a save does with the cells left unkeyed, as it is.
    const auto kept =
        std::count_if(cells.begin(), cells.end(), [this](const QModelIndex& at) { return model_->keptUnkeyed(at); });
    text += "\n在该格输入数值并保存即可改正；";
    if (kept == static_cast<std::ptrdiff_t>(cells.size()))
        text += "未输入的格保存时保持原样。";
    else if (kept == 0)
        text += "该格未输入数值时不能保存。";
    else
        text += "含有零字节（\\x00）的格未输入数值时不能保存，其余未输入的格保存时保持原样。";
    putCursorOn(cells.front());
    ui::inform(text);
}

void EntryForm::putCursorOn(const QModelIndex& at)
{
    toOwnName_ = true;  // the cursor leaves no code cell of the user's
    view_->setCurrentIndex(at);
    toOwnName_ = false;
    view_->scrollTo(at);
    view_->setFocus(Qt::OtherFocusReason);
}

void EntryForm::commitEdits()
{
    if (view_) {
        view_->commitEditor();
        // A key pressed on a code cell looks the code up first, so the key saves the names.
        const QModelIndex at = view_->currentIndex();
        if (at.isValid() && model_->cell(at.column()) == GridModel::Cell::Code)
            model_->lookUp(at.row());
    }
    commitMemo();
}

bool EntryForm::saveStep()
{
    commitEdits();
    try {
        buffer_->save();
    } catch (const engine::TableError& e) {
        refuseSave(e);
        return false;
    }
    if (view_) {
        model_->reload();
        if (model_->rowCount() > 0)
            view_->setCurrentIndex(model_->index(0, model_->firstOpenColumn(0)));
    }
    if (memo_)
        showMemo(0);
    showHeader();
    return true;
}

void EntryForm::refuseSave(const engine::TableError& e)
{
    if (const auto* cell = dynamic_cast<const engine::CellError*>(&e); cell && cell->record() && view_)
        if (const QModelIndex at = model_->cellOf(*cell->record(), cell->field()); at.isValid())
            putCursorOn(at);
    // The edits stay in the grid; nothing is left without the user's word.
    ui::warn(std::string("数据没有保存成功，修改仍保留在表格中：") + e.what());
}

void EntryForm::leaveStep()
{
    detachGrid();
    buffer_->leave();
    buffer_.reset();
    leave();
}

void EntryForm::detachGrid()
{
    memoRecord_.reset();
    if (view_) {
        view_->commitEditor();
        model_->clearRefusal();  // the refusal of a code goes with the grid
        model_ = nullptr;
        if (pane_)
            pane_->attach(nullptr);
        view_->setModel(nullptr);
    }
}

void EntryForm::handOver(std::function<void()> then, SavingNotice notice, CodeMapping codes)
{
    if (!buffer_)
        return;
    const FormParticulars* p = &p_;
    const bool withWait = notice == SavingNotice::Shown;
    if (withWait)
        ui::wait(kSaving);
    if (!saveStep()) {
        if (withWait)
            ui::clearWait();
        return;
    }
    leaveStep();
    if (codes == CodeMapping::AfterSave)
        mapCodesAfterSave(*p);
    struct ClearWait {
        bool on;
        ~ClearWait()
        {
            if (on)
                ui::clearWait();
        }
    } clear{withWait};
    then();  // uses only what it captured: the form is released
}

void EntryForm::save()
{
    if (!p_.freeRows()) {
        saveStep();
        return;
    }
    // The save of free rows re-sorts the school's rows (after the mapped
    // codes) and opens the grid again; the table is written once.
    if (!buffer_)
        return;
    const FormParticulars* p = &p_;
    const std::string school = buffer_->school()[0];
    ui::wait(kSaving);
    struct ClearWait {
        ~ClearWait() { ui::clearWait(); }
    } clear;
    commitEdits();
    bool mapped = true;
    try {
        buffer_->saveAndLeave([&](engine::Table& t) { mapped = afterSave(*p, t, school); });
    } catch (const engine::TableError& e) {
        refuseSave(e);
        return;
    }
    detachGrid();
    buffer_.reset();
    leave();
    if (!mapped)
        warnUnmapped(*p);
    windows::open(p->gridName());
}

void EntryForm::mergeIntoFirstRow()
{
    if (!buffer_)
        return;
    const FormParticulars* p = &p_;
    const std::string school = buffer_->school()[0];
    if (!saveStep())
        return;
    const bool yes = ui::ask("是否要对当前学校进行分校合并?", ui::Buttons::YesNo, ui::Answer::No) == ui::Answer::Yes;
    leaveStep();
    shell::unlockMenu();
    if (!yes)
        return;
    const std::string table = p->table;
    std::size_t rows = 0;
    try {
        rows = mergeBranches(*p, school);
    } catch (const engine::TableError& e) {
        ui::warn(std::string("数据没有改动：") + e.what());
        return;
    }
    // What was merged is told: the rows folded and their texts kept.
    if (rows == 0) {
        ui::inform("此学校" + table + "表没有数据行，没有可合并的内容。");
    } else if (rows == 1) {
        ui::wait("此学校" + table + "表分校合并完毕。", ui::WaitEnd::Timeout);
    } else {
        ui::inform("此学校" + table + "表分校合并完毕：" + std::to_string(rows) + "行合并为一行，各行的" +
                   p->memo.label.substr(p->memo.label.find('.') + 1) + "已依次接在一起。");
    }
}

void EntryForm::exitGrid()
{
    if (!buffer_)
        return;
    leaveStep();
    shell::unlockMenu();
}

// ---- chooser ----

void EntryForm::enterCombo()
{
    if (handedOver_)
        return;
    // With no school to pick, exit is the way out.
    if (!shell::enterPickList(combo_, "combxxdm", exit_))
        exit_->setEnabled(true);
}

void EntryForm::leaveCombo()
{
    if (handedOver_ || !isVisible())
        return;
    combo_->hidePopup();
    const std::string code = combo_->listedCode();
    std::optional<std::size_t> found;
    std::optional<engine::Table> gjj11;
    if (!code.empty()) {
        gjj11.emplace(model::openTable("gjj11"));
        found = engine::firstRow(*gjj11, "xxdm", code);
    }
    if (!found) {
        ui::inform("您所设定的学校代码不存在，请在学校代码编辑中输入！");
        // Never a dead end: exit stays usable after a refusal.
        exit_->setEnabled(true);
        exit_->setFocus(Qt::OtherFocusReason);
        return;
    }
    handedOver_ = true;
    engine::Record s = gjj11->record(*found);
    {
        engine::Table t = model::openTable("xxflag1");
        engine::Record f = t.record(0);
        f.setText("xxdm", code);
        for (const char* name : {"xxmc", "xxqhm", "provcode", "provname", "bxlx", "xzlb", "xxjbz", "xz"})
            f.setText(name, s.trimmed(name));
        // gjj11 holds the sponsor's code and name; the rows carry the name alone.
        f.setText("xxjbzname", engine::trim(engine::gbkSubstr(s.text("xxjbzname"), 4, 26)));
        f.setText("combxxdm", code);
        t.save();
    }
    gjj11.reset();
    shell::setControl("xxdm1", {{"chkxxdm", code}, {"delxxdm", code}, {"xxdm", code}});
    shell::setControl("flag1", {{"xxdm", code}});
    const FormParticulars* p = &p_;
    leave();
    purgeBlankKeys(p->layout());
    windows::open(p->gridName());
}

void EntryForm::exitChooser()
{
    handedOver_ = true;
    const FormParticulars* p = &p_;
    leave();
    purgeBlankKeys(p->layout());
    shell::unlockMenu();
}

// ---- registration ----

void registerWindows()
{
    for (const FormParticulars& p : allParticulars()) {
        const FormParticulars* pp = &p;
        windows::add(p.chooserName(),
                     [pp](const progs::Args&) -> QWidget* { return new EntryForm(*pp, EntryForm::Mode::Chooser); });
        windows::add(p.gridName(),
                     [pp](const progs::Args&) -> QWidget* { return new EntryForm(*pp, EntryForm::Mode::Grid); });
    }
}

}  // namespace qv::forms
