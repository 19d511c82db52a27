// The entry form pair of a base table: the school chooser gjjNNNa and the
// entry grid gjjNNNb, one implementation driven by the table's particulars.
#pragma once

#include "forms/particulars.h"
#include "forms/rows.h"
#include "shell/frame.h"

#include <QAbstractTableModel>
#include <QTableView>

class QScrollArea;

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qv::shell {
class CodeCombo;
}

namespace qv::forms {

class SplitPane;

// The grid's model over the buffer's rows in memory; without a buffer it
// shows the chooser's one blank row.
class GridModel : public QAbstractTableModel {
public:
    GridModel(const FormParticulars& p, EntryBuffer* buffer, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // What a column holds: a row name (read-only), the school's own name of
    // a major, the row code, another text (years of study, a certificate
    // number) or a numeric value.
    enum class Cell { Name, OwnName, Code, Text, Value };
    Cell cell(int column) const;
    // A value cell that refuses input; never one that holds no number.
    bool locked(const QModelIndex& index) const;
    // A value cell whose stored bytes are no number of its field (another
    // program wrote them): shown blank and marked until a figure is keyed
    // into it; left as stored otherwise.
    bool unread(const QModelIndex& index) const;
    std::vector<QModelIndex> unreadCells() const;  // row by row
    // An unread cell whose stored bytes the save keeps while nothing is
    // keyed into it: all but those a re-sort of free rows cannot carry (a
    // NUL inside the figure), which refuse the save until they are keyed.
    bool keptUnkeyed(const QModelIndex& index) const;
    // The cell of a record's field; invalid where the grid shows none.
    QModelIndex cellOf(std::size_t record, std::string_view field) const;

    int firstValueColumn() const { return static_cast<int>(p_.layout().rowColumns.size()); }
    // The first value column of a row that takes input; the first value column when none does.
    int firstOpenColumn(int row) const;
    int columnOf(std::string_view field) const;  // -1 when the grid has no such column
    int textWidth(int column) const;  // GBK bytes of a text column's field; 0 for values
    std::string field(int column) const;
    void reload();  // the buffer's rows changed

    // Per-major rows: the code lookup of a row, and the own-name column that
    // opens when the code cell is left and closes at the end of a row. Coded
    // rows: the code rule, run when the code cell is left.
    void lookUp(int row);
    void clearRefusal();  // takes away the refusal of a code still shown
    bool ownNameOpen() const { return ownNameOpen_; }
    void setOwnNameOpen(bool open);

    // The cell Enter moves to; invalid when it stays.
    QModelIndex after(const QModelIndex& at);

    // The cell whose figure was last refused (invalid when none); taking it
    // clears it.
    QModelIndex takeRefusedFigure();

private:
    void changedRow(int row);
    void applyCodeRule(int row);

    const FormParticulars& p_;
    EntryBuffer* buffer_;
    std::vector<int> fields_;    // table field of each column (-1 without a buffer)
    std::vector<bool> numeric_;  // per value column: it holds numbers
    bool ownNameOpen_ = false;
    bool refused_ = false;       // the refusal of the last code is shown
    QPersistentModelIndex refusedFigure_;
};

// The grid view: Enter moves on, and a cell being typed can be committed
// before a command runs.
class GridView : public QTableView {
public:
    using QTableView::QTableView;
    void commitEditor();        // stores what an open editor holds
    void moveOn();              // the next value cell; the next row after the last column
    // As wide as its columns: the window opens showing as many figures as
    // the screen has room for.
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
};

class EntryForm : public shell::Dialog {
public:
    enum class Mode { Chooser, Grid };
    EntryForm(const FormParticulars& p, Mode mode);
    ~EntryForm() override;

    Mode mode() const { return mode_; }
    GridView* view() const { return view_; }
    GridModel* model() const { return model_; }
    EntryBuffer* buffer() const { return buffer_.get(); }

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void buildHeader();
    void buildCaptionBlock();
    void buildGrid();
    void buildMemo();
    void buildButtons();
    void showHeader();
    void showCurrentRow(bool inGrid);
    // Names the school's figures that are no number and puts the cursor on the first.
    void tellUnread();
    // The cursor on a cell and the keyboard in the grid.
    void putCursorOn(const QModelIndex& at);

    // Grid commands.
    void commitEdits();  // the open editor's and the memo box's text into the buffer
    bool saveStep();
    // A save refused: the keyboard on the cell the refusal names, where the
    // grid shows it, and the box; the edits stay in the grid.
    void refuseSave(const engine::TableError& e);
    void leaveStep();
    void detachGrid();  // the grid and the memo box let go of the buffer
    // The saving notice while the grid hands over; whether a per-major
    // table's codes are mapped after the save (the category subtotals map
    // them themselves).
    enum class SavingNotice { None, Shown };
    enum class CodeMapping { AfterSave, None };
    void handOver(std::function<void()> then, SavingNotice notice = SavingNotice::None,
                  CodeMapping codes = CodeMapping::AfterSave);
    void save();
    void mergeIntoFirstRow();
    void exitGrid();

    // The memo box and the row it shows.
    void showMemo(int position);
    void commitMemo();

    // Chooser.
    void enterCombo();
    void leaveCombo();
    void exitChooser();

    const FormParticulars& p_;
    Mode mode_;
    std::unique_ptr<EntryBuffer> buffer_;
    GridModel* model_ = nullptr;
    GridView* view_ = nullptr;
    SplitPane* pane_ = nullptr;  // the split grid's left pane
    QScrollArea* captionArea_ = nullptr;  // the caption block, scrolled with the grid
    shell::CodeCombo* combo_ = nullptr;
    QPushButton* exit_ = nullptr;
    QLineEdit* rowNumber_ = nullptr;
    QLineEdit* rowName_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    std::optional<std::size_t> memoRecord_;
    std::vector<QLineEdit*> header_;  // xxdm (grid only), xxmc, bxlx, xzlb, xxjbz
    std::vector<int> widths_;         // of the grid's columns, the caption block's too
    bool handedOver_ = false;
    bool toldUnread_ = false;
    bool toOwnName_ = false;  // the focus goes to the own name of the code cell left
};

void registerWindows();

}  // namespace qv::forms
