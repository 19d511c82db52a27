/*
 * Supplies the shell's windows with a modal table browser, column and box widths measured in GBK
 * bytes, drop-down lists, masked and width-limited line edits, a radio group and a folder picker.
 * Widths given in bytes become pixels in textWidthFor, for grids and boxes alike. Both combo
 * classes hand themselves to a ListWatch, an event filter that drops the list on entry, moves the
 * focus on after Enter or Tab and reports how the list was left. In CodeCombo, setSource and
 * setFilter only store what reload() reads, so they come before it; the code held survives a
 * reload even when no row has it.
 */
#include "shell/widgets.h"

#include "engine/table.h"
#include "engine/text.h"
#include "model/messages.h"
#include "shell/frame.h"
#include "shell/qtext.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemDelegate>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTimer>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qv::shell {

namespace {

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
            // browseTable takes this code for CtrlQ and any other for Escape.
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

// Copies the table into an item model, runs the window until it is ended by key, and returns the
// key and the current row. No fields means all columns in table order. Headings go by position,
// and a missing or empty one is replaced by the field's own name. With no current row, as in an
// empty table, the record is not set.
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
    // Each column as wide as its longest text.
    std::vector<int> longest(cols.size(), 0);
    for (std::size_t r = 0; r < t.size(); ++r) {
        engine::Record rec = t.record(r);
        for (std::size_t c = 0; c < cols.size(); ++c) {
            const std::string shown = rec.display(cols[c]);
            // Trailing blanks are shown but not counted, so a padded field does not widen its
            // column.
            longest[c] = std::max(longest[c], engine::gbkWidth(engine::trimRight(shown)));
            model->setItem(static_cast<int>(r), static_cast<int>(c), new QStandardItem(qs(shown)));
        }
    }

    Browser dlg(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dlg.setObjectName(QStringLiteral("browse"));
    dlg.setWindowTitle(qs(title));
    dlg.setWindowIcon(icon("graph07.ico"));
    auto* lay = new QVBoxLayout(&dlg);
    auto* view = new QTableView(&dlg);
    // The view now owns the model and the window owns the view, so both go when dlg leaves scope.
    model->setParent(view);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->setDefaultSectionSize(22);
    lay->addWidget(view);
    dlg.view = view;
    fitColumns(view, [&](int c) { return longest[static_cast<std::size_t>(c)]; });
    dlg.resize(760, 480);
    // A start record beyond the end is ignored, and the first row becomes the current one instead.
    if (startRecord && *startRecord < t.size()) {
        view->setCurrentIndex(model->index(static_cast<int>(*startRecord), 0));
        view->scrollTo(view->currentIndex(), QAbstractItemView::PositionAtCenter);
    } else if (t.size() > 0) {
        view->setCurrentIndex(model->index(0, 0));
    }
    view->setFocus();
    BrowseResult result;
    result.end = dlg.exec() == 1 ? BrowseEnd::CtrlQ : BrowseEnd::Escape;
    // Rows were added in record order and the view is not sorted, so the row is the record's
    // number.
    if (view->currentIndex().isValid())
        result.record = static_cast<std::size_t>(view->currentIndex().row());
    return result;
}

// ---- grid columns and cells ----

namespace {

// The room a text of `bytes` GBK bytes takes in the font of `w`: as many
// digits or half as many Chinese characters, whichever is the wider.
int textWidthFor(const QWidget* w, int bytes)
{
    const QFontMetricsF fm(w->font());
    // Five bytes are measured as five digits or two Chinese characters. Rounding up keeps a
    // fraction of a pixel from cutting the last one.
    return static_cast<int>(std::ceil(std::max(fm.horizontalAdvance(QString(bytes, QLatin1Char('0'))),
                                               fm.horizontalAdvance(QString(bytes / 2, QChar(0x56fd))))));  // 国
}

// A column as wide as a text of `text` pixels: the item's text margins
// either side, and the grid line.
int columnAround(const QWidget* grid, int text)
{
    // Item views keep the style's margin and one pixel more on either side of a text. With a style
    // margin of 2, a text of 50 pixels needs 50 + 6 + 1 = 57.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    return text + 2 * margin + 1;
}

}  // namespace

int columnWidthFor(const QWidget* grid, int bytes)
{
    return columnAround(grid, textWidthFor(grid, bytes));
}

// Measures the given texts themselves in the grid's font and not a number of bytes. With no texts
// only the margins and the grid line remain.
int columnWidthFor(const QWidget* grid, const std::vector<std::string>& texts)
{
    const QFontMetricsF fm(grid->font());
    qreal widest = 0;
    for (const std::string& t : texts)
        widest = std::max(widest, fm.horizontalAdvance(qs(engine::trimRight(t))));
    return columnAround(grid, static_cast<int>(std::ceil(widest)));
}

// Walks the cells in reading order from the current one, numbered row * columns + column, until
// one is visible and enabled. With 3 columns, row 1 column 2 is number 5, and the step forward to
// 6 is row 2 column 0. Without a model or a current cell the answer is false.
bool noCellBeyond(const QTableView* grid, bool forward)
{
    const QAbstractItemModel* m = grid->model();
    const QModelIndex at = grid->currentIndex();
    if (!m || !at.isValid())
        return false;
    const int rows = m->rowCount(at.parent());
    const int columns = m->columnCount(at.parent());
    const int step = forward ? 1 : -1;
    for (int i = at.row() * columns + at.column() + step; i >= 0 && i < rows * columns; i += step) {
        const int r = i / columns, c = i % columns;
        if (!grid->isRowHidden(r) && !grid->isColumnHidden(c) && (m->index(r, c, at.parent()).flags() & Qt::ItemIsEnabled))
            return false;
    }
    return true;
}

// Asks for the byte width column by column and takes the header's own wish as the least width, so
// headings are not cut off.
void fitColumns(QTableView* grid, const std::function<int(int column)>& bytes)
{
    QHeaderView* heads = grid->horizontalHeader();
    for (int c = 0; c < heads->count(); ++c)
        grid->setColumnWidth(c, std::max(columnWidthFor(grid, bytes(c)), heads->sectionSizeHint(c)));
}

void holdFieldWidth(QLineEdit* box, int bytes)
{
    // Until it is polished a widget may not yet have its final font and style, and the measures
    // below would be taken from the wrong ones.
    box->ensurePolished();
    // The frame as the box draws it, around its text margins, the line's own
    // margin of 2 either side and the place of the cursor behind the text.
    QStyleOptionFrame o;
    // A line edit fills this option in a protected method, so it is put together here from the
    // outside.
    o.initFrom(box);
    o.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, box) : 0;
    o.midLineWidth = 0;
    o.state |= QStyle::State_Sunken;
    if (box->isReadOnly())
        o.state |= QStyle::State_ReadOnly;
    const QMargins text = box->textMargins();
    const QMargins own = box->contentsMargins();
    // Turns a number of bytes into the full width of the box. A text of 80 pixels without further
    // margins gives 80 + 1 + 4 = 85 inside, to which the style adds its frame.
    const auto outer = [&](int shown) {
        const int inner = textWidthFor(box, shown) + 1 + 2 * 2 + text.left() + text.right() + own.left() + own.right();
        return box->style()->sizeFromContents(QStyle::CT_LineEdit, &o, QSize(inner, box->sizeHint().height()), box).width();
    };
    // The minimum is only raised, so a greater one set before stays.
    box->setMinimumWidth(std::max(box->minimumWidth(), outer(bytes)));
    // On a screen too small for the window the box gives way, down to four
    // Chinese characters.
    mayNarrow(box, outer(std::min(bytes, 8)));
}

void showFromStart(QLineEdit* box, const QString& text)
{
    // setText leaves the cursor at the end, which would scroll a long text to its tail.
    box->setText(text);
    box->setCursorPosition(0);
}

namespace {

// Refuses a text that its field, in GBK bytes, cannot store.
class WidthValidator : public QValidator {
public:
    WidthValidator(int bytes, Stored stored, QObject* parent) : QValidator(parent), bytes_(bytes), stored_(stored) {}
    // The answer is Invalid and not Intermediate, so the box drops the offending input at once.
    // Blanks that storing takes off are not counted: those at both ends for Trimmed, otherwise
    // only the trailing ones. In a field of 4 bytes two Chinese characters fit and a third is
    // refused.
    State validate(QString& input, int&) const override
    {
        const std::string typed = input.toStdString();
        const std::string kept = stored_ == Stored::Trimmed ? engine::trim(typed) : engine::trimRight(typed);
        return engine::gbkWidth(kept) <= bytes_ ? Acceptable : Invalid;
    }

private:
    int bytes_;
    Stored stored_;
};

// List rows no lower than a row of Chinese text.
class EvenRows : public QItemDelegate {
public:
    using QItemDelegate::QItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QItemDelegate::sizeHint(option, index);
        s.setHeight(std::max(s.height(), textRectangle(nullptr, {}, option.font, QStringLiteral("国")).height()));
        return s;
    }
};

}  // namespace

void limitToWidth(QLineEdit* box, int bytes, Stored stored)
{
    // A line edit does not take over its validator, so the box is made its parent and deletes it.
    box->setValidator(new WidthValidator(bytes, stored, box));
}

void evenListRows(QComboBox* combo)
{
    combo->setItemDelegate(new EvenRows(combo));
}

// ---- drop-down lists entered and left ----

bool movesWithinWindow(const QFocusEvent* e, const QWidget* from)
{
    // Opening its own list or switching to another window takes the focus away for a time, but
    // does not count as leaving the control.
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason)
        return false;
    // The focus is already where it goes: not into a list or another window.
    const QWidget* now = QApplication::focusWidget();
    // No focus anywhere counts as left within the window.
    return !now || now->window() == from->window();
}

namespace {

// The control of the window that Tab (or Backtab) gives the focus to next;
// nullptr when there is none but `from`.
QWidget* nextControl(QWidget* from, bool forward)
{
    QWidget* top = from->window();
    // The focus chain is a ring, so the walk ends when it comes back to its start.
    for (QWidget* w = forward ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
         w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
        // Passes over other windows' widgets, the control's own children, those that hand their
        // focus on, and the ones disabled, hidden or not reached by Tab. isVisibleTo asks about
        // the window's layout and also works while the window itself is not shown.
        if (w->window() == top && !from->isAncestorOf(w) && !w->focusProxy() && w->isEnabled() &&
            w->isVisibleTo(top) && (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

bool isEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// Follows one combo through a visit. inside_ holds from the entry until the focus moves elsewhere
// in the window; a switch to another window does not end it. pending_ holds while the list still
// has to drop by itself, which happens at most once per visit.
class ListWatch : public QObject {
public:
    // The filters go on the line edit and the view the combo has now, so a view of one's own must
    // be set before the watch begins.
    ListWatch(QComboBox* combo, ListHooks hooks) : QObject(combo), combo_(combo), hooks_(std::move(hooks))
    {
        combo_->installEventFilter(this);
        if (combo_->lineEdit())
            combo_->lineEdit()->installEventFilter(this);
        combo_->view()->installEventFilter(this);
        // A pick by mouse also comes through here, but without the flag it leaves the focus on the
        // combo.
        connect(combo_, &QComboBox::activated, this, [this] {
            if (!enterInList_)
                return;
            // Enter took the item: the list has closed, now move on.
            enterInList_ = false;
            // Waiting for the next turn of the event loop lets the list close and the other
            // receivers of the pick finish first. They may have moved the focus, so it is checked
            // again.
            QTimer::singleShot(0, this, [this] {
                if (inside_ && combo_->window()->focusWidget() == combo_)
                    moveOn(true, ListLeaving::Enter);
            });
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::FocusIn:
            if (watched == combo_)
                focusIn(static_cast<QFocusEvent*>(e));
            break;
        case QEvent::FocusOut:
            if (watched == combo_ && movesWithinWindow(static_cast<QFocusEvent*>(e), combo_)) {
                // Both flags fall before the hook is called, so a hook that puts the focus back
                // starts a new visit.
                inside_ = false;
                pending_ = false;
                // moveOn has noted Enter or Tab before it shifts the focus; without a note the
                // mouse or the program moved it.
                leave(movingBy_.value_or(ListLeaving::Elsewhere));
            }
            break;
        // Activation and the release of a button are the two events drop() may be waiting for;
        // schedule() does nothing when no drop is due.
        case QEvent::WindowActivate:
            if (watched == combo_)
                schedule();
            break;
        case QEvent::MouseButtonRelease:
            if (watched == combo_ || watched == combo_->lineEdit())
                schedule();
            break;
        case QEvent::ShortcutOverride:
            // The open list takes its item on Enter at this stage already.
            if (watched == combo_->view() && isEnter(static_cast<QKeyEvent*>(e))) {
                enterInList_ = true;
                // If the key took no item the flag is gone by the next turn, so a later pick by
                // mouse is not mistaken for Enter.
                QTimer::singleShot(0, this, [this] { enterInList_ = false; });
            }
            break;
        case QEvent::KeyPress:
            return keyPress(watched, static_cast<QKeyEvent*>(e));
        default:
            break;
        }
        return false;
    }

private:
    bool listOpen() const { return combo_->view()->isVisible(); }

    void focusIn(const QFocusEvent* e)
    {
        if (e->reason() == Qt::PopupFocusReason)
            return;  // back from its own list
        if (inside_) {
            schedule();  // back from another window; a drop still waiting goes on
            return;
        }
        inside_ = true;
        // The combo may have come into another window since its last visit, so the connection is
        // renewed here. A window that is no Dialog leaves window_ null, and clicks beside the
        // combo are then not followed.
        if (window_ != combo_->window()) {
            if (window_)
                disconnect(window_, nullptr, this, nullptr);
            window_ = qobject_cast<Dialog*>(combo_->window());
            if (window_)
                connect(window_, &Dialog::pressed, this, [this](QWidget* at) {
                    if (at != combo_ && !combo_->isAncestorOf(at))
                        clickedElsewhere();
                });
        }
        // Called ahead of the drop, so rows that the hook loads are already in the list when it
        // opens.
        if (hooks_.entered)
            hooks_.entered();
        pending_ = true;
        schedule();
    }

    void schedule()
    {
        // The drop waits until the present event is fully handled, as the focus may still be
        // moving.
        if (pending_)
            QTimer::singleShot(0, this, [this] { drop(); });
    }

    // Drops the list once the window is active and the mouse is released.
    void drop()
    {
        if (!pending_)
            return;
        if (!combo_->isVisible() || !combo_->isEnabled() || combo_->window()->focusWidget() != combo_ ||
            listOpen()) {
            pending_ = false;  // left already, or opened by a click on its arrow
            return;
        }
        if (QApplication::activeWindow() != combo_->window() || QGuiApplication::mouseButtons() != Qt::NoButton)
            return;  // again when the window is activated or the button released
        pending_ = false;
        if (combo_->count() > 0)
            combo_->showPopup();
    }

    bool keyPress(QObject* watched, const QKeyEvent* k)
    {
        if (watched == combo_->view())
            return false;
        // An open list handles its keys itself, and combinations with Ctrl or Alt are left to
        // shortcuts.
        if (listOpen() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        if (isEnter(k) || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            // Shift turns the direction for Enter as it does for Tab.
            moveOn(k->key() != Qt::Key_Backtab && !(k->modifiers() & Qt::ShiftModifier),
                   isEnter(k) ? ListLeaving::Enter : ListLeaving::Tab);
            return true;
        }
        return false;
    }

    // Like Tab: to the next control, or left in place when there is none.
    void moveOn(bool forward, ListLeaving how)
    {
        if (QWidget* next = nextControl(combo_, forward)) {
            // setFocus runs the leaving hook at once, and the hook may delete the combo and this
            // watcher with it; no member may be touched after that.
            QPointer<ListWatch> self = this;
            movingBy_ = how;
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            if (self)
                movingBy_.reset();
        } else {
            // The focus stays where it is and the visit goes on, but the hook still hears of the
            // key.
            leave(how);
        }
    }

    void clickedElsewhere()
    {
        // A click on a control that takes the focus leaves through the focus.
        if (!inside_ || listOpen() || window_->focusWidget() != combo_ || nextControl(combo_, true))
            return;
        // The press is still being handled; the leaving is reported only if afterwards the focus
        // is still here and no list is open.
        QTimer::singleShot(0, this, [this] {
            if (inside_ && !listOpen() && combo_->window()->focusWidget() == combo_)
                leave(ListLeaving::Elsewhere);
        });
    }

    void leave(ListLeaving how)
    {
        // A hook that shows a message or moves the focus can bring about a second leaving while it
        // runs; that one is not reported.
        if (leaving_ || !hooks_.left)
            return;
        QPointer<ListWatch> self = this;
        leaving_ = true;
        hooks_.left(how);
        if (self)
            leaving_ = false;
    }

    QComboBox* combo_;
    ListHooks hooks_;
    QPointer<Dialog> window_;
    bool inside_ = false;
    bool pending_ = false;
    bool enterInList_ = false;
    bool leaving_ = false;
    std::optional<ListLeaving> movingBy_;  // how the focus is being moved on
};

}  // namespace

void watchList(QComboBox* combo, ListHooks hooks)
{
    // The watcher is a child of the combo and goes with it, so the pointer need not be kept.
    new ListWatch(combo, std::move(hooks));
}

// ---- CodeCombo ----

void showValueAsText(QComboBox* combo)
{
    // CodeCombo shows a code that is not in its list as placeholder text, normally drawn pale.
    // Here it gets the colour of ordinary text; a disabled combo keeps its own colours.
    QPalette p = combo->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        p.setColor(g, QPalette::PlaceholderText, p.color(g, QPalette::Text));
    combo->setPalette(p);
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
    // Column 0 holds the code and column 1 the name. The open list shows both, the closed box only
    // the code.
    setModel(new QStandardItemModel(0, 2, this));
    setView(view);
    setModelColumn(0);
    setMinimumWidth(120);
    showValueAsText(this);
    connect(this, &QComboBox::activated, this, [this](int row) {
        if (row < 0 || row >= static_cast<int>(rows_.size()))
            return;
        // Noted before picked goes out, so its receivers already find the new value.
        value_ = rows_[static_cast<std::size_t>(row)].first;
        picked_ = true;
        emit picked(qs(value_));
    });
    // picked_ is cleared at each entry, so it tells whether an item was taken since then.
    watchList(this, {[this] {
                         picked_ = false;
                         emit entered();
                     },
                     [this](ListLeaving how) { emit left(how); }});
}

void CodeCombo::setSource(std::filesystem::path table, std::string codeField, std::string nameField)
{
    table_ = std::move(table);
    codeField_ = std::move(codeField);
    nameField_ = std::move(nameField);
}

// The filter sees the trimmed code and name of each record and takes effect at the next reload; an
// empty one keeps all.
void CodeCombo::setFilter(std::function<bool(const std::string&, const std::string&)> keep)
{
    keep_ = std::move(keep);
}

// Reads the table afresh and keeps the chosen code through fill(). Without a table the list
// becomes empty; without a name field the names are blank.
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
    // Codes are compared as text, so 10 comes before 9; equal codes keep their order in the table.
    if (sortByCode_)
        std::stable_sort(rows_.begin(), rows_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    fill();
}

void CodeCombo::clearRows()
{
    // value_ is not touched, so the code still shows in the box although no row is left.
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
    // Removing the rows keeps the model's two columns, which clear() would take away as well.
    m->removeRows(0, m->rowCount());
    for (const auto& [code, name] : rows_)
        m->appendRow({new QStandardItem(qs(code)), new QStandardItem(qs(name))});
    if (auto* v = qobject_cast<QTableView*>(view())) {
        v->resizeColumnToContents(0);
        v->setMinimumWidth(std::max(width(), 360));
    }
    // Removing the rows lost the selection; it is found again by the code, since its row may have
    // changed.
    setCode(value_);
    filling_ = false;
}

// A selected row decides; value_ answers only when none is selected, as for a code that the list
// does not have.
std::string CodeCombo::code() const
{
    const int i = currentIndex();
    if (i >= 0 && i < static_cast<int>(rows_.size()))
        return rows_[static_cast<std::size_t>(i)].first;
    return value_;
}

void CodeCombo::setCode(std::string_view code)
{
    // The copy is complete before the assignment, which matters because fill() passes value_
    // itself.
    value_ = std::string(code);
    int found = -1;
    // With duplicate codes the first row is selected.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].first == value_) {
            found = static_cast<int>(i);
            break;
        }
    setCurrentIndex(found);
    // With rows 01 and 02, setting 09 selects nothing and shows 09 as the placeholder; setting 02
    // selects its row and clears the placeholder.
    setPlaceholderText(found < 0 ? qs(value_) : QString());
}

// Takes the first row with the present code; a code outside the list has an empty name.
std::string CodeCombo::name() const
{
    const std::string c = code();
    for (const auto& [code, name] : rows_)
        if (code == c)
            return name;
    return {};
}

// Unlike code(), gives an empty string for a code that is not among the rows, so it suits a check
// before storing.
std::string CodeCombo::listedCode() const
{
    const std::string c = engine::trim(code());
    return std::any_of(rows_.begin(), rows_.end(), [&](const auto& r) { return r.first == c; }) ? c : std::string();
}

// ---- EntryList ----

EntryList::EntryList(const std::vector<std::string>& entries, QWidget* parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("tables"));
    setEditable(false);
    for (const std::string& e : entries)
        addItem(qs(e));
    // Adding the first entry to an empty combo selects it by itself; this brings back the state
    // with nothing chosen.
    setCurrentIndex(-1);
    // Without hooks the list still drops on entry, and Enter and Tab still move on.
    watchList(this, {});
}

std::string EntryList::chosen() const
{
    return currentIndex() < 0 ? std::string() : currentText().toStdString();
}

// ---- MaskedEdit ----

namespace {

// Translates a mask into Qt's notation, where 9, A and X would stand for places that must be
// filled. Other characters are escaped and so stand for themselves: 99-99 becomes 00\-00.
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
    // What follows the semicolon is the character Qt shows in unfilled places, here a blank.
    return out + QStringLiteral("; ");
}

}  // namespace

MaskedEdit::MaskedEdit(std::string_view mask, QWidget* parent) : QLineEdit(parent)
{
    setInputMask(qtMask(mask));
}

// Under a mask text() already leaves out the unfilled places; the loop takes off blanks that still
// end it, such as a literal one in the mask.
std::string MaskedEdit::value() const
{
    QString t = text();
    while (!t.isEmpty() && t.back() == QLatin1Char(' '))
        t.chop(1);
    return t.toStdString();
}

void MaskedEdit::setValue(std::string_view v)
{
    setText(qs(v));
}

// Looks at the displayed text, because text() would not show that a place is still blank.
bool MaskedEdit::complete() const
{
    return !displayText().contains(QLatin1Char(' '));
}

namespace {

// Places typed so far: the shown text without its trailing blanks.
int typedPlaces(const QLineEdit& e)
{
    QString t = e.displayText();
    while (!t.isEmpty() && t.back() == QLatin1Char(' '))
        t.chop(1);
    return static_cast<int>(t.size());
}

}  // namespace

void MaskedEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    switch (e->reason()) {
    // A click has its own place for the cursor, and a closed popup menu should find it where it
    // was.
    case Qt::MouseFocusReason:
    case Qt::PopupFocusReason:
        break;
    // With 12 typed in four places and the cursor at 4, the cursor goes to 2.
    case Qt::ActiveWindowFocusReason:
        // The window's first focus, or back from another window: a cursor
        // left behind what was typed (a stored value of blanks) moves back.
        if (cursorPosition() > typedPlaces(*this))
            setCursorPosition(typedPlaces(*this) < displayText().size() ? typedPlaces(*this) : 0);
        break;
    default:
        // Entered by Tab or by the program, the box starts at its first place; setting the cursor
        // also takes away a selection made by the base class.
        setCursorPosition(0);
        break;
    }
}

void MaskedEdit::mousePressEvent(QMouseEvent* e)
{
    // The base class must place the cursor first, since the correction below starts from that
    // place. A selection, as made with Shift, is left alone.
    QLineEdit::mousePressEvent(e);
    // Blanks are narrow: a click behind the typed text goes to its end.
    if (e->button() == Qt::LeftButton && !hasSelectedText() && cursorPosition() > typedPlaces(*this))
        setCursorPosition(typedPlaces(*this));
}

void MaskedEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // Emitted only for a move within the window, so a message box or another program coming to the
    // front does not set off the checks tied to left.
    if (movesWithinWindow(e, this))
        emit left();
}

// ---- OptionGroup ----

OptionGroup::OptionGroup(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this))
{
    layout_ = orientation == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(this))
                                          : static_cast<QBoxLayout*>(new QHBoxLayout(this));
    group_->setExclusive(true);
    // idClicked comes from a click and not from setChecked, so setSelected() does not emit chosen.
    connect(group_, &QButtonGroup::idClicked, this, &OptionGroup::chosen);
    // idToggled comes with every change, by the user or by the program, so the Tab stop follows
    // both.
    connect(group_, &QButtonGroup::idToggled, this, [this](int, bool) { keepTabOnChecked(); });
}

// As radio groups do: Tab enters the group on its checked option and leaves
// it from there; the arrow keys move between the options. With none checked
// every option takes Tab.
void OptionGroup::keepTabOnChecked()
{
    QAbstractButton* checked = group_->checkedButton();
    for (QAbstractButton* b : group_->buttons())
        b->setFocusPolicy(!checked || b == checked ? Qt::StrongFocus : Qt::ClickFocus);
}

int OptionGroup::addOption(std::string_view stored)
{
    const Caption c = parseCaption(stored);
    auto* b = new QRadioButton(c.buttonText(), this);
    // The number of options so far serves as the id, so ids run 0, 1, 2 in order of adding and
    // double as the index used by the other methods.
    const int id = static_cast<int>(group_->buttons().size());
    group_->addButton(b, id);
    layout_->addWidget(b);
    keepTabOnChecked();
    // Alt and the hot key choose the option through the window's own keys,
    // like its buttons.
    if (auto* d = qobject_cast<Dialog*>(window()); d && !c.hotKey.isNull()) {
        // The key belongs to the window and may outlast the option, so the handler holds a pointer
        // that turns null when the option is deleted.
        QPointer<QRadioButton> option = b;
        // Qt's key codes for letters are those of the capitals, hence toUpper.
        d->bindKey(QKeySequence(Qt::ALT | Qt::Key(c.hotKey.toUpper().unicode())), [option] {
            if (option && option->isVisible() && option->isEnabled()) {
                option->setFocus(Qt::ShortcutFocusReason);
                option->click();
            }
        });
    }
    return id;
}

// The id equals the index; with nothing checked it is -1.
int OptionGroup::selected() const
{
    return group_->checkedId();
}

void OptionGroup::setSelected(int index)
{
    if (index < 0 || index >= count()) {
        // An exclusive group does not let its checked button be unchecked, so the rule is lifted
        // while all are cleared. An index out of range, such as -1, leads here.
        group_->setExclusive(false);
        for (QAbstractButton* b : group_->buttons())
            b->setChecked(false);
        group_->setExclusive(true);
        keepTabOnChecked();
        return;
    }
    group_->button(index)->setChecked(true);
}

// Null for an index that no option has.
QRadioButton* OptionGroup::option(int index) const
{
    return qobject_cast<QRadioButton*>(group_->button(index));
}

int OptionGroup::count() const
{
    return static_cast<int>(group_->buttons().size());
}

// ---- FolderChooser ----

FolderChooser::FolderChooser(Dialog* window, std::string_view label, std::filesystem::path start,
                             FolderRefusals refusals, Resolve resolve)
    : window_(window), start_(std::move(start)), refusals_(std::move(refusals)), resolve_(std::move(resolve))
{
    row_ = new QHBoxLayout;
    label_ = new QLabel(qs(label), window);
    row_->addWidget(label_);
    box_ = new QLineEdit(window);
    box_->setObjectName(QStringLiteral("folder"));
    box_->setMinimumWidth(360);
    row_->addWidget(box_);
    // The button's handler keeps this pointer, so the chooser must stay in place as long as the
    // button can be pressed.
    browse_ = window->addButton("浏览...", [this] { browse(); }, row_);
    browse_->setObjectName(QStringLiteral("browse"));
}

void FolderChooser::setLabel(std::string_view text)
{
    label_->setText(qs(text));
}

std::string FolderChooser::text() const
{
    return engine::trim(str(box_->text()));
}

// A cancelled dialog returns an empty string, which also empties the box; a chosen folder is
// written with a slash at its end.
void FolderChooser::browse()
{
    const QString dir = QFileDialog::getExistingDirectory(window_, QString(), qs(start_.string()));
    box_->setText(dir.isEmpty() ? QString() : dir + QLatin1Char('/'));
}

// Returns the folder only when it exists; otherwise it warns, with separate texts for an empty box
// and for a folder not found, and returns nothing. The caller need not give a message of its own.
std::optional<std::filesystem::path> FolderChooser::checked() const
{
    const std::string t = text();
    if (t.empty()) {
        ui::warn(refusals_.empty);
        return std::nullopt;
    }
    // A given resolve_ may turn the text into another path or refuse it with nullopt, which counts
    // as missing.
    const std::optional<std::filesystem::path> folder = resolve_ ? resolve_(t) : std::filesystem::path(t);
    // With the error code a path that cannot be examined is reported as missing and does not
    // throw.
    std::error_code ec;
    if (!folder || !std::filesystem::is_directory(*folder, ec)) {
        ui::warn(refusals_.missing);
        return std::nullopt;
    }
    return folder;
}

}  // namespace qv::shell
