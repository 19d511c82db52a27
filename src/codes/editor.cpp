/*
 * Builds two dialogs from one EditorSpec: a chooser, where a code is picked from a list or typed,
 * and an editor, which shows the matching rows in a grid. The chooser tests the code, passes it to
 * the spec's handOver and opens the editor, which reads its code from xxflag1. The editor's
 * buttons go through run(), and the saving ones start with rowSave(), which copies the grid into a
 * buffered table, validates and commits. Handlers that leave the editor close that table first,
 * because the purge, the push and the next window work on the same file.
 */
#include "codes/editor.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/globals.h"
#include "model/layout.h"
#include "model/messages.h"
#include "shell/control.h"
#include "shell/dialogs.h"
#include "shell/patterns.h"
#include "shell/widgets.h"
#include "shell/windows.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace qv::codes {

namespace {

// The least width a code must have to be accepted. A positive minCode wins; otherwise the whole
// mask must be filled, so a mask of ten places with minCode 0 asks for a width of 10.
int codeWidth(const EditorSpec& s)
{
    return s.minCode > 0 ? s.minCode : static_cast<int>(s.mask.size());
}

// "data/gjj11": the path the pick-list builders are given.
std::string surveyPath(const std::string& table)
{
    return model::layout(table).folder + "/" + table;
}

// An empty xxflag1 counts as not saved.
bool savedFlag()
{
    engine::Table t = model::openTable("xxflag1");
    return t.size() > 0 && t.record(0).logical("savecod1");
}

int fieldWidth(const std::string& table, const std::string& field)
{
    for (const engine::Field& f : model::layout(table).fields)
        if (f.name == field)
            return f.width;
    // A field the layout does not have gets this width, so its column and cell editor still have a
    // limit.
    return 254;
}

// The grid of the code table's columns, each as wide as its field or heading.
QTableWidget* makeGrid(const std::string& table, const std::vector<GridColumn>& columns, QWidget* parent)
{
    auto* g = new QTableWidget(0, static_cast<int>(columns.size()), parent);
    QStringList headers;
    for (const GridColumn& c : columns)
        headers << qs(c.header);
    g->setHorizontalHeaderLabels(headers);
    g->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->setMinimumWidth(720);
    shell::fitColumns(g, [&](int c) { return fieldWidth(table, columns[static_cast<std::size_t>(c)].field); });
    return g;
}

// Telephones and the XZ code: digits, blanks and signs.
QValidator* signsValidator(QObject* parent)
{
    // The star lets the empty text through, so a cell can be cleared.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 +\\-()/,.#*]*")), parent);
}

// The cell editors of the grid: masks, places of digits and signs, widths.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(const EditorSpec& spec, QObject* parent) : QStyledItemDelegate(parent), spec_(spec) {}

    // Set for the institution editor only; where it is empty, Enter just takes the cell and closes
    // its editor.
    std::function<void()> enter;  // what Enter does once the cell is taken

    // A column's mask decides first, then its own width, then the width of its table field. Only a
    // column with a width of its own is held to digits and signs; one without mask or width takes
    // free text up to the field's width.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const GridColumn& col = spec_.columns.at(static_cast<std::size_t>(index.column()));
        if (!col.mask.empty())
            return new shell::MaskedEdit(col.mask, parent);
        auto* e = new QLineEdit(parent);
        if (col.width > 0) {
            e->setMaxLength(col.width);
            e->setValidator(signsValidator(e));
        } else {
            shell::limitToWidth(e, fieldWidth(spec_.table, col.field));
        }
        return e;
    }

protected:
    // Enter takes the typed text and goes on to the next cell, as Tab does.
    // Tab (Backtab) in the last (first) cell takes it and goes on to the
    // next control, as Tab from the cell without an editor does.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                // The zero timer puts the move off until this key event has been dealt with, so
                // the current cell changes after the cell editor has closed. With the delegate as
                // context, the call is dropped if the delegate is gone by then.
                if (enter)
                    QTimer::singleShot(0, this, enter);
                return true;
            }
            // Shift+Tab can arrive as Key_Backtab or as Key_Tab with the Shift modifier; both
            // count as a tab, and neither as forward.
            const bool tab = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
            const bool forward = k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier);
            auto* grid = qobject_cast<QTableView*>(parent());
            // Only a tab that would run off the grid is handled here. One with a neighbouring cell
            // to go to, or one pressed with Ctrl or Alt, falls through to the base class, which
            // does the usual step between cells.
            if (tab && grid && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
                shell::noCellBeyond(grid, forward)) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                QKeyEvent again(QEvent::KeyPress, k->key(), k->modifiers());
                QApplication::sendEvent(grid, &again);  // the grid's own Tab out of its last cell
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // Held by reference, so the spec must outlive the grid this delegate belongs to.
    const EditorSpec& spec_;
};

// Shows the editor's buttons greyed in the chooser, with handlers that do nothing. Exit is left
// out because the chooser has a working one of its own. A caption without text becomes a picture
// button, as in the editor.
void addDisabledButtons(shell::Dialog& d, const EditorSpec& spec)
{
    for (const ButtonSpec& b : spec.buttons) {
        if (b.action == Action::Exit)
            continue;
        const QString text = shell::parseCaption(b.caption).text;
        QPushButton* p = text.isEmpty() ? d.addPictureButton("calc2.ico", [] {})
                                        : d.addButton(shell::Caption{text + qs(b.shownAfter), {}, {}}, [] {});
        p->setToolTip(qs(b.tooltip));
        p->setEnabled(false);
    }
}

// The institution editor's three lists for a code: the type texts of its
// kind, the nature texts and the sponsor list; nothing chosen.
void fillSchoolLists(QComboBox* type, QComboBox* nature, QComboBox* sponsor, const std::string& code)
{
    for (const std::string& t : schoolTypesOfKind(code))
        type->addItem(qs(t));
    for (const std::string& t : natureTexts())
        nature->addItem(qs(t));
    engine::Table sponsors = model::openTable("xxjbzcode");
    const int name = sponsors.field("xxjbzname");
    for (std::size_t i = 0; i < sponsors.size(); ++i)
        sponsor->addItem(qs(sponsors.record(i).trimmed(name)));
    // A combo box selects the first item added to it, so selection and text are cleared at the
    // end. Otherwise rowSave() would take that first item for a choice the user made.
    for (QComboBox* c : {type, nature, sponsor}) {
        shell::evenListRows(c);
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
}

}  // namespace

// Reads the ten header values from the first row of xxflag1 and copies them to the global
// variables. With an empty xxflag1 the result is ten empty strings, and these replace what the
// globals held. The field xz loses only its trailing blanks, since its leading ones count; the
// others are trimmed on both sides.
std::array<std::string, 10> loadSchoolVariables()
{
    std::array<std::string, 10> v;
    engine::Table t = model::openTable("xxflag1");
    if (t.size() > 0) {
        const engine::Record r = t.record(0);
        const auto& names = model::schoolHeaderNames();
        for (std::size_t i = 0; i < v.size() && i < names.size(); ++i)
            v[i] = names[i] == "xz" ? engine::trimRight(r.text(names[i])) : r.trimmed(names[i]);
    }
    auto& d = model::globals().d;
    // The globals are filled from index 1: v[0] goes to d[1] and v[9] to d[10], while d[0] is left
    // alone.
    for (std::size_t i = 0; i < v.size(); ++i)
        d[i + 1] = v[i];
    return v;
}

// ---- the chooser ----

CodeChooser::CodeChooser(const EditorSpec& spec, QWidget* parent)
    : shell::Dialog(spec.chooser, spec.chooserTitle, parent), spec_(spec)
{
    auto* form = new QFormLayout;
    body()->addLayout(form);
    combo_ = new shell::CodeCombo(this);
    combo_->setObjectName(QStringLiteral("combo"));
    // The list is read from local/combtemp, a working table that is rebuilt for the table at hand,
    // so it must be built before the chooser opens; toChooser() does so on the way back from an
    // editor. Where the spec names no pick fields, the code table's own field names are used.
    combo_->setSource(engine::localDir() / "combtemp", spec.pickCode.empty() ? spec.codeField : spec.pickCode,
                      spec.pickName.empty() ? spec.nameField : spec.pickName);
    combo_->setSortByCode(true);
    form->addRow(qs(spec.pickLabel), combo_);
    // A spec without an add caption gets neither the typing box nor the add button, which is why
    // add() and typed() test box_ first.
    if (!spec.addCaption.empty()) {
        box_ = new shell::MaskedEdit(spec.mask, this);
        box_->setObjectName(QStringLiteral("code"));
        // Enabled and read-only are set as a pair because typed() takes a code only from a box
        // that is both enabled and writable.
        box_->setEnabled(spec.typeBoxOpen());
        box_->setReadOnly(!spec.typeBoxOpen());
        form->addRow(qs(spec.typeLabel), box_);
        connect(box_, &shell::MaskedEdit::left, this, [this] { shell::guard(spec_.chooser, [this] { typed(); }); });
    }
    if (spec.organisationBox()) {
        // The editor's organisation-code box over the empty row, greyed.
        auto* jgdm = new shell::MaskedEdit("9999999999", this);
        jgdm->setObjectName(QStringLiteral("jgdm"));
        jgdm->setEnabled(false);
        form->addRow(QStringLiteral("机构代码(10位)"), jgdm);
        form->addRow(QString(), new QLabel(QStringLiteral("(请从'Pellorin'的'Sarvotek'中获取)"), this));
    }
    // The editor's layout over the empty row, greyed.
    QTableWidget* grid = makeGrid(spec.table, spec.chooserColumns.empty() ? spec.columns : spec.chooserColumns, this);
    grid->setRowCount(1);
    grid->setEnabled(false);
    body()->addWidget(grid);
    if (spec.institution())
        addSchoolBoxes();

    if (!spec.addCaption.empty()) {
        QPushButton* add = addButton(spec.addCaption + "\\<A", [this] { this->add(); });
        add->setObjectName(QStringLiteral("add"));
        add->setToolTip(qs(spec.addTooltip));
    }
    enter_ = addButton("进入编辑\\<E", [this] { enterEdit(); });
    enter_->setObjectName(QStringLiteral("enter"));
    enter_->setToolTip(qs(spec.enterTooltip));
    exit_ = addButton("退出\\<X", [this] { this->exit(); });
    exit_->setObjectName(QStringLiteral("exit"));
    exit_->setToolTip(QStringLiteral("退出本表，功能键ALT+X"));
    addDisabledButtons(*this, spec);
    connect(combo_, &shell::CodeCombo::entered, this, [this] { shell::guard(spec_.chooser, [this] { comboEntered(); }); });
    // A school picked from the list is taken when the user leaves the list.
    connect(combo_, &shell::CodeCombo::left, this, [this] {
        if (combo_->pickedSinceEntry())
            shell::guard(spec_.chooser, [this] { enterEdit(); });
    });
    setTabOrder(combo_, exit_);
    if (spec.chooserState)
        setWindowState(windowState() | spec.chooserState);
}

// The institution chooser shows the editor's boxes and lists over the empty
// row, greyed; or, where the editor names the lists' items, lists that drop
// down but offer nothing to choose.
void CodeChooser::addSchoolBoxes()
{
    static const std::vector<std::pair<const char*, const char*>> boxes = {
        {"办学类型", "将办学类型修改为："}, {"学校性质类别", "将学校性质类别修改为："},
        {"学校举办者", "将学校举办者修改为："}, {"XZ", nullptr}};
    const bool greyed = spec_.chooserTypes.empty() && spec_.chooserNatures.empty();
    auto* lists = new QGridLayout;
    body()->addLayout(lists);
    // Three lists for four rows: the XZ row has no change label, so the loop goes on before it
    // creates a list or touches combos[3].
    std::array<QComboBox*, 3> combos{};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const int r = static_cast<int>(i);
        auto* box = new QLineEdit(this);
        box->setReadOnly(true);
        box->setEnabled(false);
        lists->addWidget(new QLabel(QString::fromUtf8(boxes[i].first), this), r, 0);
        lists->addWidget(box, r, 1);
        if (!boxes[i].second)
            continue;
        auto* list = new QComboBox(this);
        list->setObjectName(QStringLiteral("list%1").arg(r));
        if (greyed) {
            list->setEnabled(false);
        } else {
            // The spec can name items for the type and nature lists; the sponsor list, the third,
            // stays empty here.
            for (const std::string& t : i == 0 ? spec_.chooserTypes : i == 1 ? spec_.chooserNatures
                                                                           : std::vector<std::string>{})
                list->addItem(qs(t));
            list->setCurrentIndex(-1);
            // Read-only: a choice falls back to no value.
            connect(list, &QComboBox::activated, list, [list] { list->setCurrentIndex(-1); });
        }
        combos[i] = list;
        lists->addWidget(new QLabel(QString::fromUtf8(boxes[i].second), this), r, 2);
        lists->addWidget(list, r, 3);
    }
    if (greyed)
        fillSchoolLists(combos[0], combos[1], combos[2], "");
}

void CodeChooser::showEvent(QShowEvent* e)
{
    shell::Dialog::showEvent(e);
    combo_->setFocus();
}

void CodeChooser::comboEntered()
{
    shell::enterPickList(combo_, spec_.presetField, exit_);
}

// Tests the picked code in the order empty, too short, wrong kind. A failure shows its message and
// leaves the chooser open. With a minCode of 5, "1234" stops at the second test. The kind test
// runs only for a spec that carries a message for it. typed() makes the same tests with its own
// wording.
void CodeChooser::enterEdit()
{
    const std::string code = engine::trim(combo_->code());
    if (code.empty())
        return ui::inform(spec_.pickEmpty);
    if (engine::gbkWidth(code) < codeWidth(spec_))
        return ui::inform(spec_.pickShort);
    if (!spec_.badKind.empty() && !validKind(code))
        return ui::inform(spec_.badKind);
    acceptCode(code, CodeSource::Picked);
}

// Switches the chooser from picking to typing. The pick list and the enter button go dead, so from
// here a code is accepted when the user leaves the box, through typed(); Exit stays usable.
void CodeChooser::add()
{
    combo_->setEnabled(false);
    if (box_) {
        box_->setEnabled(true);
        box_->setReadOnly(false);
    }
    enter_->setEnabled(false);
    exit_->setEnabled(true);
    if (box_)
        box_->setFocus();
}

void CodeChooser::typed()
{
    // Leaving the box counts only while the user is really typing a code. acceptCode() and exit()
    // set accepting_ before they close the dialog, so the loss of focus that closing causes
    // neither shows a message nor hands a code over a second time.
    if (accepting_ || !box_ || !box_->isEnabled() || box_->isReadOnly() || !isVisible())
        return;
    const std::string code = engine::trim(box_->value());
    if (code.empty())
        return ui::inform(spec_.typedEmpty);
    if (engine::gbkWidth(code) < codeWidth(spec_))
        return ui::inform(spec_.typedShort);
    if (!spec_.badKind.empty() && !validKind(code))
        return ui::inform(spec_.badKind);
    acceptCode(code, CodeSource::Typed);
}

// The order matters. The flag goes up before anything can move the focus, the code is handed over
// before the editor is created, since the editor reads it while being built, and the purge runs
// before the editor opens the same table, because it needs that table exclusively. A typed code
// may go to a separate editor; a picked one goes to the ordinary one.
void CodeChooser::acceptCode(const std::string& code, CodeSource from)
{
    accepting_ = true;
    spec_.handOver(code, from);
    if (spec_.purgesOnHandOver())
        purgeMarked(model::tablePath(spec_.table), spec_.nameField);
    leave();
    windows::open(from == CodeSource::Picked || spec_.typedEditor.empty() ? spec_.editor : spec_.typedEditor);
}

void CodeChooser::exit()
{
    accepting_ = true;
    if (spec_.purgesMarked())
        purgeMarked(model::tablePath(spec_.table), spec_.nameField);
    if (spec_.onChooserExit)
        spec_.onChooserExit();
    leaveToMenu();
}

// ---- the editor ----

CodeEditor::CodeEditor(const EditorSpec& spec, QWidget* parent)
    : shell::Dialog(spec.editor, spec.editorTitle, parent), spec_(spec)
{
    auto* top = new QFormLayout;
    body()->addLayout(top);
    codeBox_ = new QLineEdit(this);
    codeBox_->setObjectName(QStringLiteral("codebox"));
    codeBox_->setReadOnly(true);
    codeBox_->setEnabled(false);
    top->addRow(qs(spec.codeLabel), codeBox_);
    if (spec.organisationBox()) {
        jgdm_ = new shell::MaskedEdit("9999999999", this);
        jgdm_->setObjectName(QStringLiteral("jgdm"));
        top->addRow(QStringLiteral("机构代码(10位)"), jgdm_);
        top->addRow(QString(), new QLabel(QStringLiteral("(请从'Pellorin'的'Sarvotek'中获取)"), this));
    }
    grid_ = makeGrid(spec.table, spec.columns, this);
    grid_->setObjectName(QStringLiteral("grid"));
    // The grid must be the delegate's parent: its eventFilter() casts parent() to a table view to
    // find out whether a Tab leaves the grid.
    auto* cells = new CellDelegate(spec, grid_);
    if (spec.institution())
        cells->enter = [this] { enterInGrid(); };
    grid_->setItemDelegate(cells);
    // This filter catches Enter when no cell is being edited; while a cell editor is open, Enter
    // reaches the delegate's filter instead. Both end in enterInGrid().
    grid_->installEventFilter(this);
    body()->addWidget(grid_);
    if (spec.institution()) {
        auto* lists = new QGridLayout;
        body()->addLayout(lists);
        // Builds one line of the list area and sets the caller's members through the reference
        // parameters. The stored text and the new choice stay in separate widgets because
        // validateSchool() is given both.
        auto row = [&](int r, const char* label, const char* change, QLineEdit*& stored, QComboBox*& list,
                       const char* name) {
            stored = new QLineEdit(this);
            stored->setReadOnly(true);
            stored->setFocusPolicy(Qt::ClickFocus);  // shown, not keyed: Tab and Enter pass it by
            list = new QComboBox(this);
            list->setEditable(true);
            list->setObjectName(QString::fromLatin1(name));
            list->setMinimumWidth(300);
            lists->addWidget(new QLabel(QString::fromUtf8(label), this), r, 0);
            lists->addWidget(stored, r, 1);
            lists->addWidget(new QLabel(QString::fromUtf8(change), this), r, 2);
            lists->addWidget(list, r, 3);
        };
        row(0, "办学类型", "将办学类型修改为：", typeStored_, typeList_, "type");
        row(1, "学校性质类别", "将学校性质类别修改为：", natureStored_, natureList_, "nature");
        row(2, "学校举办者", "将学校举办者修改为：", sponsorStored_, sponsorList_, "sponsor");
        xz_ = new QLineEdit(this);
        xz_->setObjectName(QStringLiteral("xz"));
        xz_->setMaxLength(10);
        xz_->setValidator(signsValidator(xz_));
        // A list that is entered takes the stored text and drops open.
        for (auto [list, stored] : {std::pair{typeList_, typeStored_}, std::pair{natureList_, natureStored_},
                                    std::pair{sponsorList_, sponsorStored_}})
            shell::watchList(list, {[list, stored] {
                                        // Only an empty list takes the stored text, so a choice
                                        // made earlier survives when the list is entered again.
                                        if (list->currentText().isEmpty())
                                            list->setEditText(stored->text());
                                    },
                                    {}});
        lists->addWidget(new QLabel(QStringLiteral("XZ"), this), 3, 0);
        lists->addWidget(xz_, 3, 1);
    }
    for (const ButtonSpec& b : spec.buttons) {
        const Action a = b.action;
        const shell::Caption c = shell::parseCaption(b.caption);
        QPushButton* p = nullptr;
        if (c.text.isEmpty()) {
            p = addPictureButton("calc2.ico", [this, a] { run(a); });
            // A picture button has no caption to show a key, so the key named in the spec is bound
            // to it here.
            if (!c.function.isEmpty())
                bindKey(c.function, p);
        } else {
            p = addButton(c, [this, a] { run(a); });
            p->setText(p->text() + qs(b.shownAfter));
        }
        p->setToolTip(qs(b.tooltip));
        // Buttons that wait for a first save are not handled here; load() decides on them from the
        // saved flag.
        if (b.enabled == Enabled::Never)
            p->setEnabled(false);
        buttons_.emplace_back(a, p);
    }
    // Tab from the grid, once past its last cell, lands on the main saving button, skipping the
    // controls created in between. For an institution that is SaveReplace, otherwise Save.
    if (spec.institution()) {
        if (jgdm_)
            setTabOrder(jgdm_, grid_);
        setTabOrder(grid_, button(Action::SaveReplace));
    } else {
        setTabOrder(grid_, button(Action::Save));
    }
    load();
}

bool CodeEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (spec_.institution() && watched == grid_ && event->type() == QEvent::KeyPress) {
        // Enter in the last column goes on to the type list.
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            enterInGrid();
            return true;
        }
    }
    return shell::Dialog::eventFilter(watched, event);
}

// Enter goes on to the next cell; in the last column to the type list.
void CodeEditor::enterInGrid()
{
    if (grid_->currentColumn() == grid_->columnCount() - 1)
        typeList_->setFocus();
    else
        grid_->setCurrentCell(grid_->currentRow(), grid_->currentColumn() + 1);
}

CodeEditor::~CodeEditor() = default;

// Gives null when the spec has no button for the action.
QPushButton* CodeEditor::button(Action a) const
{
    for (const auto& [action, b] : buttons_)
        if (action == a)
            return b;
    return nullptr;
}

// Opens the table and builds view_, the record indexes behind the grid's rows. If the code is
// found in records 3 and 7, view_ is {3, 7} and grid row 1 edits record 7. If it is not found, the
// spec decides: either one blank row is added for the code, or all the rows the spec offers are
// listed.
void CodeEditor::load()
{
    code_ = shell::controlText("xxflag1", spec_.codeControl);
    codeBox_->setText(qs(code_));
    table_ = std::make_unique<engine::Table>(model::openTable(spec_.table));
    // Buffering starts before the first change, so a blank row or a jurisdiction set below stays
    // in memory until rowSave() commits it, and closeTable() can still drop it.
    table_->setBuffering(true);
    if (spec_.onEditorOpen)
        spec_.onEditorOpen();
    const int key = table_->field(spec_.codeField);
    auto offered = [this](std::size_t i) { return !spec_.inView || spec_.inView(table_->record(i)); };
    view_.clear();
    for (std::size_t i = 0; i < table_->size(); ++i)
        if (offered(i) && engine::eqExact(table_->record(i).trimmed(key), code_))
            view_.push_back(i);
    if (view_.empty() && !spec_.addsMissing())
        for (std::size_t i = 0; i < table_->size(); ++i)
            if (offered(i))
                view_.push_back(i);
    isNew_ = view_.empty() && spec_.addsMissing();
    if (isNew_) {
        engine::Record r = table_->appendBlank();
        r.setText(key, code_);
        view_.push_back(r.index());
    }
    if (spec_.institution()) {
        loadSchoolVariables();
        const std::string level = shell::controlText("flag1", "level1");
        const std::string dist = shell::controlText("flag1", "dist1");
        provEditable_ = level == "1" && dist == "00";
        // The row takes the jurisdiction chosen at start, a stored row too
        // (a save stores it); at national level for the whole country the
        // code is keyed.
        if (!provEditable_) {
            engine::Record r = table_->record(view_.front());
            r.setText("provcode", dist);
            r.setText("provname", shell::controlText("flag1", "distna1"));
        }
        fillSchoolLists(typeList_, natureList_, sponsorList_, code_);
        // The nature list is open only for codes beginning with '1'. While it is disabled,
        // rowSave() passes an empty choice for it whatever it shows.
        natureList_->setEnabled(!code_.empty() && code_[0] == '1');
        engine::Record r = table_->record(view_.front());
        typeStored_->setText(qs(r.trimmed("bxlxname")));
        natureStored_->setText(qs(r.trimmed("xzlbname")));
        sponsorStored_->setText(qs(r.trimmed("xxjbzname")));
        if (jgdm_)
            jgdm_->setText(qs(r.trimmed("jgdm")));
        xz_->setText(qs(engine::trimRight(r.text("xz"))));
    }
    // The grid is filled after the new row and the jurisdiction have been written to the buffer,
    // so that it shows them.
    fillGrid();
    // The flag is kept in xxflag1 and not in the dialog because the editor is often closed and
    // opened again. browse(), check() and a completed replacement set it; cancel() clears it.
    if (spec_.usesSavedFlag() && !savedFlag())
        for (const ButtonSpec& b : spec_.buttons)
            if (b.enabled == Enabled::OnceSaved)
                button(b.action)->setEnabled(false);
}

void CodeEditor::fillGrid()
{
    // Without a current cell currentRow() is -1, which becomes 0. The row is limited again at the
    // end: if row 5 was current and three rows remain, row 2 becomes current.
    const int current = std::max(0, grid_->currentRow());
    grid_->setRowCount(static_cast<int>(view_.size()));
    for (std::size_t r = 0; r < view_.size(); ++r) {
        engine::Record rec = table_->record(view_[r]);
        for (std::size_t c = 0; c < spec_.columns.size(); ++c) {
            const GridColumn& col = spec_.columns[c];
            auto* item = new QTableWidgetItem(qs(engine::trimRight(rec.text(col.field))));
            // The code is not keyed here, and the province code only where load() allowed it. The
            // missing edit flag also tells syncGrid() to leave the field alone.
            const bool readOnly = col.field == spec_.codeField || (col.field == "provcode" && !provEditable_);
            if (readOnly)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            grid_->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    }
    if (!view_.empty())
        grid_->setCurrentCell(std::min(current, static_cast<int>(view_.size()) - 1), 0);
}

// Gives an empty string both for a field the grid does not show and for a cell that has no item.
std::string CodeEditor::cell(int row, std::string_view field) const
{
    for (std::size_t c = 0; c < spec_.columns.size(); ++c)
        if (spec_.columns[c].field == field) {
            const QTableWidgetItem* item = grid_->item(row, static_cast<int>(c));
            return item ? str(item->text()) : std::string();
        }
    return {};
}

// The cell must already have its item from fillGrid(); a field the grid does not show is ignored.
void CodeEditor::setCell(int row, std::string_view field, std::string_view value)
{
    for (std::size_t c = 0; c < spec_.columns.size(); ++c)
        if (spec_.columns[c].field == field)
            grid_->item(row, static_cast<int>(c))->setText(qs(value));
}

// Copies all rows of the grid into the buffer, not just the current one, so a save also stores
// what was keyed in other rows. Nothing reaches the file until commit().
void CodeEditor::syncGrid()
{
    for (std::size_t r = 0; r < view_.size(); ++r) {
        engine::Record rec = table_->record(view_[r]);
        for (std::size_t c = 0; c < spec_.columns.size(); ++c) {
            const QTableWidgetItem* item = grid_->item(static_cast<int>(r), static_cast<int>(c));
            if (item && (item->flags() & Qt::ItemIsEditable))
                rec.setText(spec_.columns[c].field, str(item->text()));
        }
    }
}

// The common first step of the saving buttons. Refused means a message was shown and the caller
// must stay in the editor. Stored means the row was committed. Marked means the name carries the
// deletion mark; the row has then been committed only if the spec stores marked rows, otherwise
// the edits are still just in the buffer.
CodeEditor::Saved CodeEditor::rowSave(Contacts contacts)
{
    if (!table_)
        return Saved::Refused;
    syncGrid();
    if (view_.empty()) {
        // Nothing offered (a catalogue without such rows): the tests of an empty row.
        const Validation v =
            spec_.validate ? spec_.validate(code_, [](std::string_view) { return std::string(); }) : Validation{};
        if (!v.message.empty())
            ui::inform(v.message);
        return Saved::Refused;
    }
    // The row tested is the current one. The clamp turns -1, meaning no current cell, into row 0;
    // it needs a view that is not empty, which the return above ensures.
    const int current = std::clamp(grid_->currentRow(), 0, static_cast<int>(view_.size()) - 1);
    engine::Record rec = table_->record(view_[static_cast<std::size_t>(current)]);
    const int name = table_->field(spec_.nameField);
    Validation v;
    if (spec_.institution()) {
        SchoolEntry e;
        e.xxdm = code_;
        e.xxmc = rec.text("xxmc");
        e.ywmc = rec.text("ywmc");
        e.xxqhm = rec.text("xxqhm");
        e.xxdz = rec.text("xxdz");
        e.yzbm = rec.text("yzbm");
        e.lxdh = rec.text("lxdh");
        e.czdh = rec.text("czdh");
        e.xxxz = rec.text("xxxz");
        e.tbr = rec.text("tbr");
        e.typeList = str(typeList_->currentText());
        e.typeStored = str(typeStored_->text());
        e.natureList = natureList_->isEnabled() ? str(natureList_->currentText()) : std::string();
        e.natureStored = str(natureStored_->text());
        e.sponsorList = str(sponsorList_->currentText());
        e.sponsorStored = str(sponsorStored_->text());
        v = validateSchool(e, contacts);
    } else {
        v = spec_.validate(code_, [&rec](std::string_view f) { return rec.text(f); });
    }
    if (v.verdict == Verdict::Refused) {
        ui::inform(v.message);
        return Saved::Refused;
    }
    // Nothing is committed on this path. A caller that closes the table now drops the keyed
    // values, so the later steps must deal with the marked row themselves.
    if (v.verdict == Verdict::Delete && !spec_.storesMarked())
        return Saved::Marked;
    // syncGrid() skips the read-only code column, so the code of a new row is written here.
    if (isNew_)
        rec.setText(spec_.codeField, code_);
    if (spec_.institution()) {
        rec.setText("bxlxname", v.typeText);
        rec.setText("bxlx", v.bxlx);
        rec.setText("xzlbname", v.natureText);
        rec.setText("xzlb", v.xzlb);
        rec.setText("xxjbzname", v.sponsorText);
        rec.setText("xxjbz", v.xxjbz);
        rec.setText("xz", str(xz_->text()));
        if (jgdm_)
            rec.setText("jgdm", engine::trim(str(jgdm_->text())));
    }
    // syncGrid() has taken over all rows of the view, so the mark is looked for in each of them
    // and not only in the validated row. The flags go to the file with the commit below.
    if (spec_.purgesMarked())
        for (std::size_t i : view_)
            if (bearsDeletionMark(table_->record(i).text(name)))
                table_->setDeleted(i, true);
    try {
        table_->commit();
    } catch (const engine::TableError& e) {
        // Reported; the keyed values stay in the grid and in the buffer.
        ui::warn(e.what());
        return Saved::Refused;
    }
    // After the first commit the row is an ordinary one, and a later save must not treat it as
    // new. Where the spec asks for it, the view grows from that single row to the whole table.
    if (isNew_) {
        isNew_ = false;
        if (spec_.listsAllAfterNew()) {
            view_.clear();
            for (std::size_t i = 0; i < table_->size(); ++i)
                view_.push_back(i);
            fillGrid();
        }
    }
    if (spec_.institution()) {
        typeStored_->setText(qs(v.typeText));
        natureStored_->setText(qs(v.natureText));
        sponsorStored_->setText(qs(v.sponsorText));
    }
    // The current row is worked out afresh because fillGrid() may have rebuilt the grid since the
    // first clamp. The code box then shows the code of the row that is current now.
    const int now = std::clamp(grid_->currentRow(), 0, static_cast<int>(view_.size()) - 1);
    codeBox_->setText(qs(table_->record(view_[static_cast<std::size_t>(now)]).trimmed(spec_.codeField)));
    return v.verdict == Verdict::Delete ? Saved::Marked : Saved::Stored;
}

// Uncommitted changes are dropped before buffering is switched off. A second call returns at once,
// so handlers may close the table early and still go through cleanUp().
void CodeEditor::closeTable()
{
    if (!table_)
        return;
    table_->revert();
    table_->setBuffering(false);
    table_.reset();
}

// The editor's own table must be closed before the purge, which opens the same table exclusively.
void CodeEditor::cleanUp()
{
    closeTable();
    if (spec_.purgesMarked())
        purgeMarked(model::tablePath(spec_.table), spec_.nameField);
}

void CodeEditor::setSavedFlag(bool on)
{
    engine::Table t = model::openTable("xxflag1");
    t.record(0).setLogical("savecod1", on);
    t.save();
}

void CodeEditor::reopenSelf()
{
    windows::open(reopenName());
}

const std::string& CodeEditor::reopenName() const
{
    return spec_.reopenEditor.empty() ? spec_.editor : spec_.reopenEditor;
}

// The pick list is rebuilt before the chooser opens, because a save or deletion may have added,
// renamed or removed codes.
void CodeEditor::toChooser()
{
    progs::run(spec_.builder, {surveyPath(spec_.table)});
    windows::open(spec_.nextChooser.empty() ? spec_.chooser : spec_.nextChooser);
}

void CodeEditor::run(Action a)
{
    // Keeps an action from running while its button is disabled, whichever way run() was called.
    // An action without a button passes this test.
    if (QPushButton* b = button(a); b && !b->isEnabled())
        return;
    switch (a) {
    case Action::Calculator: shell::startCalculator(); break;
    case Action::Browse: browse(); break;
    case Action::Next: next(); break;
    case Action::Check: check(); break;
    case Action::Print: print(); break;
    case Action::Save: rowSave(); break;
    case Action::SaveReplace: saveReplace(); break;
    case Action::Cancel: cancel(); break;
    case Action::Exit: exit(); break;
    case Action::Merge: merge(); break;
    }
}

// The row to show is found in two ways. For the other tables the current record's index is taken
// before cleanUp() closes the table. For an institution the code is looked up again in the
// reopened file, with row 0 if it is not found; the inner block closes that table before the
// browse window opens it.
void CodeEditor::browse()
{
    if (rowSave() == Saved::Refused)
        return;
    std::optional<std::size_t> at;
    if (!spec_.institution()) {
        const int current = std::clamp(grid_->currentRow(), 0, static_cast<int>(view_.size()) - 1);
        at = view_[static_cast<std::size_t>(current)];
        cleanUp();
    } else {
        closeTable();
    }
    leave();
    const fs::path path = model::tablePath(spec_.table);
    if (spec_.institution()) {
        engine::Table t = engine::Table::open(path);
        at = firstRow(t, spec_.codeField, code_).value_or(0);
    }
    shell::browseTable(path, spec_.browseTitle, at);
    if (spec_.usesSavedFlag())
        setSavedFlag(true);
    reopenSelf();
}

void CodeEditor::next()
{
    if (rowSave() == Saved::Refused)
        return;
    cleanUp();
    leave();
    toChooser();
}

// The code and the name of the editor window are written to xxdm1 before the check program runs.
// If that program is missing, the user gets a message and the editor opens again, though the row
// has been saved and the flag set by then.
void CodeEditor::check()
{
    if (rowSave() == Saved::Refused)
        return;
    cleanUp();
    leave();
    setSavedFlag(true);
    shell::setControl("xxdm1", {{"chkxxdm", code_}, {"chkform", reopenName()}});
    try {
        progs::run("bchkgjj11", true, false);
    } catch (const progs::Missing& e) {
        ui::inform(e.what());
        reopenSelf();
        return;
    }
    windows::open("bxxerr1");
}

// The listing is drawn from the table file, so the save and the closing come first. No other
// window is opened at the end, hence the menu is unlocked here.
void CodeEditor::print()
{
    if (rowSave() == Saved::Refused)
        return;
    cleanUp();
    leave();
    fillSchoolListing(model::tablePath(spec_.table), 1);
    shell::runLayout("pxxjdm", shell::Output::Preview);
    shell::unlockMenu();
}

// Saves, then carries the result into the base tables: a stored row may have its header pushed, a
// marked one may have the school deleted everywhere. The contact rules come from the spec and can
// differ from those of the other saving buttons, which use the default.
void CodeEditor::saveReplace()
{
    const Saved s = rowSave(spec_.replaceContacts());
    if (s == Saved::Refused)
        return;
    if (s == Saved::Stored) {
        const ui::Answer a =
            ui::ask("本次编辑如果修改了学校名称、性质，则必须同步置换数据中的学校名称性质！是否置换？");
        // Declining the replacement does not undo the save. The editor stays open and the buttons
        // that waited for a save become usable, but the flag in xxflag1 is not set.
        if (a != ui::Answer::Yes) {
            for (const ButtonSpec& b : spec_.buttons)
                if (b.enabled == Enabled::OnceSaved)
                    button(b.action)->setEnabled(true);
            return;
        }
        ui::wait("正在置换,请稍候...");
        const int current = std::clamp(grid_->currentRow(), 0, static_cast<int>(view_.size()) - 1);
        // The header must be taken while the table is open, since cleanUp() releases it. The push
        // itself waits until the table is closed.
        const Header h = headerOf(table_->record(view_[static_cast<std::size_t>(current)]));
        cleanUp();
        leave();
        pushHeader(h);
        ui::wait("置换完成!");
        setSavedFlag(true);
        reopenSelf();
        return;
    }
    const ui::Answer a =
        ui::ask("在删除此学校代码的同时删除该校的全部数据。", ui::Buttons::OkCancel, ui::Answer::Ok);
    if (a == ui::Answer::Ok) {
        ui::wait("正在删除,请稍候...");
        const int name = table_->field(spec_.nameField);
        // The rows are flagged here again because rowSave() returns before its own flagging when
        // the spec does not store marked rows.
        for (std::size_t i : view_)
            if (bearsDeletionMark(table_->record(i).text(name)))
                table_->setDeleted(i, true);
        table_->commit();
        cleanUp();
        leave();
        // Removes the school by its code from the code table and the base tables, so it goes
        // further than the flagged rows above. It runs after cleanUp() because it works on the
        // code table too.
        deleteSchool(code_);
        ui::wait("删除完成!");
    } else {
        cleanUp();
        leave();
    }
    toChooser();
}

// Drops what was not yet committed and opens the editor afresh; rows saved earlier stay saved.
// With the flag cleared, the buttons that depend on it start disabled again.
void CodeEditor::cancel()
{
    cleanUp();
    leave();
    if (spec_.usesSavedFlag())
        setSavedFlag(false);
    reopenSelf();
}

void CodeEditor::exit()
{
    cleanUp();
    leave();
    if (spec_.onEditorExit)
        spec_.onEditorExit();
    shell::unlockMenu();
}

void CodeEditor::merge()
{
    if (rowSave() == Saved::Refused)
        return;
    const ui::Answer a = ui::ask("是否要对当前学校进行分校合并?", ui::Buttons::YesNo, ui::Answer::No);
    // The table is closed but not purged here, unlike in the other handlers that leave after a
    // save. It has to be closed before mergeBranches() rewrites the file; any answer other than
    // Yes just returns to the menu.
    closeTable();
    if (a == ui::Answer::Yes) {
        mergeBranches(model::tablePath(spec_.table), code_);
        ui::wait("此学校gjj11表分校合并完毕。");
    }
    leaveToMenu();
}

// Registers factories only: a dialog is built each time its window is opened, so it reads its code
// and flags afresh. The factories keep pointers to the specs, so the spec functions must return
// objects that live as long as the registrations.
void registerEditors()
{
    for (const EditorSpec* s : {&schoolSpec(), &nationalSchoolSpec(), &departmentSpec(), &sponsorSpec(),
                                &graduateMajorSpec(), &collegeMajorSpec()}) {
        windows::add(s->chooser, [s](const progs::Args&) -> QWidget* { return new CodeChooser(*s); });
        windows::add(s->editor, [s](const progs::Args&) -> QWidget* { return new CodeEditor(*s); });
    }
}

}  // namespace qv::codes
