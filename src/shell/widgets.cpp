#include "shell/widgets.h"

#include "engine/table.h"
#include "shell/frame.h"

#include <QButtonGroup>
#include <QDialog>
#include <QFocusEvent>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QCloseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace qv::shell {

namespace {

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

// The browser window: Esc and Ctrl+Q end it with different codes.
class Browser : public QDialog {
public:
    using QDialog::QDialog;
    QTableView* view = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape) {
            done(0);
            return;
        }
        if (e->key() == Qt::Key_Q && (e->modifiers() & Qt::ControlModifier)) {
            done(1);
            return;
        }
        QDialog::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();  // only Esc or Ctrl+Q
    }
};

}  // namespace

BrowseResult browseTable(const std::filesystem::path& table, std::string_view title,
                         std::optional<std::size_t> startRecord, const std::vector<std::string>& fields,
                         const std::vector<std::string>& headings)
{
    engine::Table t = engine::Table::open(table);
    std::vector<int> cols;
    if (fields.empty()) {
        for (std::size_t i = 0; i < t.structure().size(); ++i)
            cols.push_back(static_cast<int>(i));
    } else {
        for (const std::string& f : fields)
            cols.push_back(t.field(f));
    }
    auto* model = new QStandardItemModel(static_cast<int>(t.size()), static_cast<int>(cols.size()));
    for (std::size_t c = 0; c < cols.size(); ++c) {
        const bool named = c < headings.size() && !headings[c].empty();
        model->setHeaderData(static_cast<int>(c), Qt::Horizontal,
                             qs(named ? headings[c] : t.structure()[static_cast<std::size_t>(cols[c])].name));
    }
    for (std::size_t r = 0; r < t.size(); ++r) {
        engine::Record rec = t.record(r);
        for (std::size_t c = 0; c < cols.size(); ++c)
            model->setItem(static_cast<int>(r), static_cast<int>(c), new QStandardItem(qs(rec.display(cols[c]))));
    }

    Browser dlg(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dlg.setObjectName(QStringLiteral("browse"));
    dlg.setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    dlg.setWindowIcon(icon("graph07.ico"));
    auto* lay = new QVBoxLayout(&dlg);
    auto* view = new QTableView(&dlg);
    model->setParent(view);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->setDefaultSectionSize(22);
    lay->addWidget(view);
    dlg.view = view;
    dlg.resize(760, 480);
    if (startRecord && *startRecord < t.size()) {
        view->setCurrentIndex(model->index(static_cast<int>(*startRecord), 0));
        view->scrollTo(view->currentIndex(), QAbstractItemView::PositionAtCenter);
    } else if (t.size() > 0) {
        view->setCurrentIndex(model->index(0, 0));
    }
    view->setFocus();
    BrowseResult result;
    result.end = dlg.exec() == 1 ? BrowseEnd::CtrlQ : BrowseEnd::Escape;
    if (view->currentIndex().isValid())
        result.record = static_cast<std::size_t>(view->currentIndex().row());
    return result;
}

// ---- CodeCombo ----

bool movesWithinWindow(const QFocusEvent* e)
{
    return e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason;
}

CodeCombo::CodeCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    auto* view = new QTableView(this);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(false);
    view->horizontalHeader()->setStretchLastSection(true);
    setModel(new QStandardItemModel(0, 2, this));
    setView(view);
    setModelColumn(0);
    setMinimumWidth(120);
    connect(this, &QComboBox::activated, this, [this](int row) {
        if (row < 0 || row >= static_cast<int>(rows_.size()))
            return;
        value_ = rows_[static_cast<std::size_t>(row)].first;
        emit picked(qs(value_));
    });
}

void CodeCombo::setSource(std::filesystem::path table, std::string codeField, std::string nameField)
{
    table_ = std::move(table);
    codeField_ = std::move(codeField);
    nameField_ = std::move(nameField);
}

void CodeCombo::setFilter(std::function<bool(const std::string&, const std::string&)> keep)
{
    keep_ = std::move(keep);
}

void CodeCombo::reload()
{
    rows_.clear();
    if (!table_.empty()) {
        engine::Table t = engine::Table::open(table_);
        const int cf = t.field(codeField_);
        const int nf = nameField_.empty() ? -1 : t.field(nameField_);
        for (std::size_t i = 0; i < t.size(); ++i) {
            engine::Record r = t.record(i);
            std::string code = r.trimmed(cf);
            std::string name = nf >= 0 ? r.trimmed(nf) : std::string();
            if (keep_ && !keep_(code, name))
                continue;
            rows_.emplace_back(std::move(code), std::move(name));
        }
    }
    if (sortByCode_)
        std::stable_sort(rows_.begin(), rows_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    fill();
}

void CodeCombo::clearRows()
{
    rows_.clear();
    fill();
}

int CodeCombo::rowCount() const
{
    return static_cast<int>(rows_.size());
}

void CodeCombo::fill()
{
    filling_ = true;
    auto* m = static_cast<QStandardItemModel*>(model());
    m->removeRows(0, m->rowCount());
    for (const auto& [code, name] : rows_)
        m->appendRow({new QStandardItem(qs(code)), new QStandardItem(qs(name))});
    if (auto* v = qobject_cast<QTableView*>(view())) {
        v->resizeColumnToContents(0);
        v->setMinimumWidth(std::max(width(), 360));
    }
    setCode(value_);
    filling_ = false;
}

std::string CodeCombo::code() const
{
    const int i = currentIndex();
    if (i >= 0 && i < static_cast<int>(rows_.size()))
        return rows_[static_cast<std::size_t>(i)].first;
    return value_;
}

void CodeCombo::setCode(std::string_view code)
{
    value_ = std::string(code);
    int found = -1;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].first == value_) {
            found = static_cast<int>(i);
            break;
        }
    setCurrentIndex(found);
    setPlaceholderText(found < 0 ? qs(value_) : QString());
}

std::string CodeCombo::name() const
{
    const std::string c = code();
    for (const auto& [code, name] : rows_)
        if (code == c)
            return name;
    return {};
}

void CodeCombo::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    if (movesWithinWindow(e))
        emit entered();
}

void CodeCombo::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    if (movesWithinWindow(e))
        emit left();
}

// ---- EntryList ----

EntryList::EntryList(const std::vector<std::string>& entries, QWidget* parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("tables"));
    setEditable(false);
    for (const std::string& e : entries)
        addItem(qs(e));
    setCurrentIndex(-1);
}

std::string EntryList::chosen() const
{
    return currentIndex() < 0 ? std::string() : currentText().toStdString();
}

void EntryList::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    if (e->reason() == Qt::PopupFocusReason)
        return;  // back from its own list
    // Dropped once the events of the window's opening are through, so that
    // the window is the active one when the list closes again.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && hasFocus() && window()->isActiveWindow() && !view()->isVisible())
            showPopup();
    });
}

// ---- MaskedEdit ----

namespace {

QString qtMask(std::string_view mask)
{
    QString out;
    for (char c : mask) {
        switch (c) {
        case '9': out += QLatin1Char('0'); break;  // a digit, may stay blank
        case 'A': out += QLatin1Char('a'); break;  // a letter, may stay blank
        case 'X': out += QLatin1Char('x'); break;  // any character, may stay blank
        default:
            out += QLatin1Char('\\');
            out += QLatin1Char(c);
        }
    }
    return out + QStringLiteral("; ");
}

}  // namespace

MaskedEdit::MaskedEdit(std::string_view mask, QWidget* parent) : QLineEdit(parent)
{
    setInputMask(qtMask(mask));
}

std::string MaskedEdit::value() const
{
    QString t = text();
    while (!t.isEmpty() && t.back() == QLatin1Char(' '))
        t.chop(1);
    return t.toStdString();
}

void MaskedEdit::setValue(std::string_view v)
{
    setText(QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size())));
}

bool MaskedEdit::complete() const
{
    return !displayText().contains(QLatin1Char(' '));
}

void MaskedEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (movesWithinWindow(e))
        emit left();
}

// ---- OptionGroup ----

OptionGroup::OptionGroup(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this))
{
    layout_ = orientation == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(this))
                                          : static_cast<QBoxLayout*>(new QHBoxLayout(this));
    group_->setExclusive(true);
    connect(group_, &QButtonGroup::idClicked, this, &OptionGroup::chosen);
}

int OptionGroup::addOption(std::string_view stored)
{
    const Caption c = parseCaption(stored);
    auto* b = new QRadioButton(c.buttonText(), this);
    const int id = static_cast<int>(group_->buttons().size());
    group_->addButton(b, id);
    layout_->addWidget(b);
    // Alt and the hot key choose the option through the window's own keys,
    // like its buttons.
    if (auto* d = qobject_cast<Dialog*>(window()); d && !c.hotKey.isNull()) {
        QPointer<QRadioButton> option = b;
        d->bindKey(QKeySequence(Qt::ALT | Qt::Key(c.hotKey.toUpper().unicode())), [option] {
            if (option && option->isVisible() && option->isEnabled()) {
                option->setFocus(Qt::ShortcutFocusReason);
                option->click();
            }
        });
    }
    return id;
}

int OptionGroup::selected() const
{
    return group_->checkedId();
}

void OptionGroup::setSelected(int index)
{
    if (index < 0 || index >= count()) {
        group_->setExclusive(false);
        for (QAbstractButton* b : group_->buttons())
            b->setChecked(false);
        group_->setExclusive(true);
        return;
    }
    group_->button(index)->setChecked(true);
}

QRadioButton* OptionGroup::option(int index) const
{
    return qobject_cast<QRadioButton*>(group_->button(index));
}

int OptionGroup::count() const
{
    return static_cast<int>(group_->buttons().size());
}

}  // namespace qv::shell
