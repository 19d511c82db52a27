// The entry grid and the school chooser driven offscreen.
#include "fixture.h"

#include "model/progs.h"
#include "shell/dialogs.h"
#include "shell/widgets.h"
#include "support/waits.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

using namespace qv;

// One fixed-row table. rows is expected twice over: as the row count of the grid opened for a
// school without records, and as the number of records that school has after a save. lastField is
// the column that receives the typed figure.
struct TableCase {
    const char* table;
    int rows;
    const char* lastField;
};
// The save test types into grid rows 2 and 3 and reads them back as "03" and "04", so a table
// listed here needs at least four rows. The shortest one, gjj231, has nine.
constexpr TableCase kTables[] = {{"gjj231", 9, "x16"}, {"gjj221", 20, "x16"}, {"gjj27", 12, "x4"}, {"gjj28", 18, "x10"}};

class EntryTest : public test::FormsTest {};

TEST_F(EntryTest, ASchoolWithoutRowsGetsTheCatalogueRowsAndExitStoresNothing)
{
    for (const TableCase& c : kTables) {
        SCOPED_TRACE(c.table);
        // The lock is set before the opening so that j1 being false at the end of the pass shows
        // that it was released on the way out. The F8 test sets it the same way and expects j1 to
        // be still true while its grid stays open.
        model::globals().setLock(true);
        forms::EntryForm* f = openGrid(c.table);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->model()->rowCount(), c.rows);
        const auto catalogue = forms::catalogueRows(model::layout(c.table));
        for (int r = 0; r < c.rows; ++r) {
            // Grid rows count from 0 and row numbers from 1, so row 0 is compared with
            // rowNumber(1). The catalogue pairs are indexed by the same r, which makes this a
            // check of the order of the rows as well as of their names.
            EXPECT_EQ(shown(f, r, "bh").toStdString(), forms::rowNumber(r + 1));
            EXPECT_EQ(shown(f, r, "bhname").toStdString(), catalogue[static_cast<std::size_t>(r)].second);
            EXPECT_EQ(shown(f, r, "x1"), QString());  // zero shows blank
        }
        EXPECT_EQ(f->findChild<QLineEdit*>("xxdm")->text(), QStringLiteral("10001"));
        EXPECT_EQ(model::globals().d[1], "10001");
        ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F9)));
        flush();
        EXPECT_EQ(windows::find(std::string(c.table) + "b"), nullptr);
        // The rows seen above existed in the grid alone. Opening a grid for a school without
        // records must not store them, and F9 must not either, so the count in the table is still
        // zero.
        EXPECT_EQ(rowsOf(c.table, "10001"), 0u);
        EXPECT_FALSE(model::globals().j1);
    }
}

TEST_F(EntryTest, AFigureTypedAndFollowedAtOnceByAFunctionKeyIsSaved)
{
    for (const TableCase& c : kTables) {
        SCOPED_TRACE(c.table);
        forms::EntryForm* f = openGrid(c.table);
        ASSERT_NE(f, nullptr);
        // type leaves the cell's editor open; the Enter test below sends its key to that very
        // editor. The figure is therefore not yet in the model when F7 arrives, and the key has to
        // commit it before saving.
        type(f, 2, c.lastField, "42");
        ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F7)));
        // Save stores the whole set of rows and not just the one that was edited: for gjj27 one
        // figure typed into the third row gives 12 records, and the figure is found under key
        // "03".
        EXPECT_EQ(rowsOf(c.table, "10001"), static_cast<std::size_t>(c.rows));
        EXPECT_EQ(cell(c.table, "10001", "03", c.lastField), 42);
        // Save keeps the grid open on the school's first row.
        EXPECT_EQ(f->view()->currentIndex().row(), 0);
        type(f, 3, "x1", "7");
        ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F6)));  // next table: saved before leaving
        flush();
        // Read before the dialogs are closed, so that the stored 7 can only come from the save
        // done by F6.
        EXPECT_EQ(cell(c.table, "10001", "04", "x1"), 7);
        shell::closeAllDialogs();
        flush();
    }
}

TEST_F(EntryTest, LockedCellsFollowTheRowNumber)
{
    // A lock belongs to a row number and a column, not to a position in the grid. The cases
    // therefore include tables stored out of order, and locked lists (bh, field) pairs.
    struct Case {
        const char* table;
        std::vector<std::string> stored;  // row numbers in stored order
        std::vector<std::pair<std::string, std::string>> locked;
    };
    // In the last case the rows are stored as 07, 01, 06, 02. Column x2 must be locked for 07 and
    // 06 and open for 01 and 02, although a grid that locked by position would pick other rows.
    const Case cases[] = {
        {"gjj27", {"01", "02", "03"}, {{"02", "x1"}, {"02", "x2"}}},
        {"gjj27", {"02", "01", "03"}, {{"02", "x1"}, {"02", "x2"}}},
        {"gjj28", {"01", "02", "03", "04", "05", "06", "07", "08"}, {{"06", "x2"}, {"07", "x2"}}},
        {"gjj28", {"07", "01", "06", "02"}, {{"06", "x2"}, {"07", "x2"}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // n runs from 0 to 3, so the schools are 10001, 10002, 10003 and 10001 again. The repeated
        // school falls on the other table, so no two cases share both table and school.
        const std::string school = "1000" + std::to_string(1 + n++ % 3);
        SCOPED_TRACE(std::string(c.table) + " " + school);
        std::vector<test::StoredRow> rows;
        // x1 and x2 start at 1 so that a locked cell has a figure to keep: the loop below offers 5
        // to the value cells, and the locked ones must still show 1 afterwards.
        for (const std::string& bh : c.stored)
            rows.push_back({school, bh, {{"x1", 1}, {"x2", 1}}});
        model::createTable(c.table);
        append(c.table, rows);
        forms::EntryForm* f = openGrid(c.table, school);
        ASSERT_NE(f, nullptr);
        for (int r = 0; r < f->model()->rowCount(); ++r) {
            const std::string bh = shown(f, r, "bh").toStdString();
            // All value columns of all rows are tried, not just the locked ones, so the test also
            // fails when a cell is locked that should be open. For gjj27 exactly two cells of the
            // three rows may refuse.
            for (const model::Column& col : model::layout(c.table).values) {
                const bool locked = std::find(c.locked.begin(), c.locked.end(), std::pair(bh, col.field)) !=
                                    c.locked.end();
                const QModelIndex at = f->model()->index(r, column(f, col.field));
                EXPECT_EQ(bool(f->model()->flags(at) & Qt::ItemIsEditable), !locked) << bh << " " << col.field;
                // The editable flag guides the view, while setData can be called without it. Both
                // are checked because a model that only cleared the flag would still accept the
                // figure here.
                EXPECT_EQ(f->model()->setData(at, QStringLiteral("5"), Qt::EditRole), !locked) << bh << col.field;
            }
        }
        // Typing into a locked cell changes nothing.
        int row02 = -1;
        for (int r = 0; r < f->model()->rowCount(); ++r)
            if (shown(f, r, "bh") == QString::fromStdString(c.locked[0].first))
                row02 = r;
        ASSERT_GE(row02, 0);
        const QModelIndex at = f->model()->index(row02, column(f, c.locked[0].second));
        f->view()->setCurrentIndex(at);
        f->view()->edit(at);
        // indexWidget returns the open editor of a cell, so null here means that edit was turned
        // down and there is nothing to type into.
        EXPECT_EQ(f->view()->indexWidget(at), nullptr);
        EXPECT_EQ(shown(f, row02, c.locked[0].second), QStringLiteral("1"));
        // The open cells now hold fives. F9 drops them and closes the window, so the next case
        // opens its grid afresh.
        f->pressKey(QKeySequence(Qt::Key_F9));
        flush();
    }
}

TEST_F(EntryTest, CurrentRowBoxesAndEnterInTheLastColumn)
{
    forms::EntryForm* f = openGrid("gjj231");
    ASSERT_NE(f, nullptr);
    f->show();
    f->activateWindow();
    // Focus changes take effect only in the active window. Without this wait setFocus could leave
    // the grid without the keyboard, and the boxes that depend on it would be read too early.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f, qv::test::kWaitGuardMs));
    f->view()->setFocus();
    f->view()->setCurrentIndex(f->model()->index(4, column(f, "x3")));
    // The row number box follows the current row: index 4 is the fifth row, hence "05".
    EXPECT_EQ(f->findChild<QLineEdit*>("rowNumber")->text(), QStringLiteral("05"));
    EXPECT_EQ(f->findChild<QLineEdit*>("rowName")->text(), QStringLiteral("普通专科"));
    // The current cell does not change here, only the focus. The two boxes must empty all the
    // same, so they depend on the grid having the keyboard and not just on the current row.
    f->findChild<QPushButton*>("save")->setFocus();
    EXPECT_EQ(f->findChild<QLineEdit*>("rowNumber")->text(), QString());
    EXPECT_EQ(f->findChild<QLineEdit*>("rowName")->text(), QString());

    type(f, 2, "x16", "9");
    // The key goes to the editor because that widget holds the typed text. Enter in the last
    // column commits the 9 and wraps from row 2 to row 3, landing on the first value column and
    // skipping the number and name columns before it.
    QTest::keyClick(f->view()->indexWidget(f->view()->currentIndex()), Qt::Key_Return);
    flush();
    EXPECT_EQ(shown(f, 2, "x16"), QStringLiteral("9"));
    EXPECT_EQ(f->view()->currentIndex().row(), 3);
    EXPECT_EQ(f->view()->currentIndex().column(), f->model()->firstValueColumn());
}

// A figure refused: the box says so and the cursor stays in its cell, left
// by Enter, by Tab or by a click on another cell, so that it is keyed again.
TEST_F(EntryTest, ARefusedFigureKeepsTheCursorInItsCell)
{
    forms::EntryForm* f = openGrid("gjj231");
    ASSERT_NE(f, nullptr);
    activate(f);
    f->view()->setFocus();
    const QModelIndex at = f->model()->index(2, column(f, "x3"));
    f->view()->setCurrentIndex(at);
    const QModelIndex other = f->model()->index(4, column(f, "x6"));
    // No pass moves the cursor back before typing. Each relies on the one before having left it in
    // the same cell, so a refusal that let the cursor go would also upset the next pass.
    for (int leaving = 0; leaving < 3; ++leaving) {
        SCOPED_TRACE(leaving);
        messages.clear();
        typeText("abc");
        if (leaving == 0) {
            pressHere(Qt::Key_Return);
        } else if (leaving == 1) {
            pressHere(Qt::Key_Tab);
        } else {
            // The target differs from the refused cell in both row and column, so a cursor that
            // moved even in part would be noticed. visualRect gives viewport coordinates, which is
            // why the viewport and not the view receives the click.
            QTest::mouseClick(f->view()->viewport(), Qt::LeftButton, {}, f->view()->visualRect(other).center());
            flush();
        }
        // Exactly one message is allowed. Leaving a cell can involve both a key or click and a
        // loss of focus, and the refusal must not be reported once for each.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "“abc”不是数值，请重新输入！");
        EXPECT_EQ(f->view()->currentIndex(), at);
        EXPECT_EQ(QApplication::activeWindow(), f);
    }
    // The same cell must still accept a figure after three refusals. Enter then moves one column
    // on within the row, from x3 to x4.
    typeText("12");
    pressHere(Qt::Key_Return);
    EXPECT_EQ(shown(f, 2, "x3"), QStringLiteral("12"));
    EXPECT_EQ(f->view()->currentIndex(), f->model()->index(2, column(f, "x4")));
}

// A figure the grid refuses (not a number, too wide for its field) raises a
// real box; answered with Enter, the box gives the keyboard back to the
// figure's cell, not to the first control of the window (the row-number
// box), so that the figure keyed next is stored. The width box names the
// column by the heading over it. A fixed-row grid and a per-major grid.
TEST_F(EntryTest, AfterTheBoxOfARefusedFigureTheKeyboardIsBackInItsCell)
{
    // key picks the row by the displayed value of the table's key field, typed is the figure to be
    // refused, and box is the full text expected from the message.
    struct Case {
        const char* table;
        const char* key;  // the row's bh or zydm
        const char* typed;
        const char* box;
    };
    // The width case works out like this: width 14 with 2 decimals leaves 14 - 2 - 1 = 11 places
    // before the point, and 123456789012 has 12 digits. The other two cases fail earlier, as text
    // that is no number.
    const Case cases[] = {
        {"gjj231", "04", "abc", "“abc”不是数值，请重新输入！"},
        {"gjj412", "02", "123456789012", "“1”列放不下数值 123456789012（宽度 14，小数 2）"},
        {"gjj211", "110", "abc", "“abc”不是数值，请重新输入！"},
    };
    {
        // A record under major 110 is there for school 10001 before the grid opens. The braces end
        // the table object's life before the grid opens the same table.
        engine::Table t = model::openTable("gjj211");
        engine::Record r = t.appendBlank();
        r.setText("xxdm", "10001");
        r.setText("zydm", "110");
        t.save();
    }
    answerRealBoxesWithEnter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const std::string keyField = model::layout(c.table).keyField;
        forms::EntryForm* f = openGrid(c.table);
        ASSERT_NE(f, nullptr);
        activate(f);
        int row = 0;
        while (row < f->model()->rowCount() && shown(f, row, keyField).toStdString() != c.key)
            ++row;
        clickCell(f, row, "x1");
        flush();
        // Leaving the code cell of a per-major row takes the own name first (甲2);
        // Enter goes on from there.
        for (int i = 0; i < 2 && f->view()->currentIndex().column() != column(f, "x1"); ++i)
            pressHere(Qt::Key_Return);
        const QModelIndex at = f->view()->currentIndex();
        ASSERT_EQ(at, f->model()->index(row, column(f, "x1")));
        messages.clear();
        typeText(c.typed);
        pressHere(Qt::Key_Return);
        EXPECT_EQ(messages, std::vector<std::string>{c.box});
        // A window becomes active again some time after a box over it has closed, not at once.
        // Asking for the focus widget before that could give null or a widget of the box.
        ASSERT_TRUE(QTest::qWaitFor([f] { return QApplication::activeWindow() == f; }, qv::test::kWaitGuardMs));
        EXPECT_EQ(QApplication::focusWidget(), f->view());
        EXPECT_EQ(f->view()->currentIndex(), at);
        // No click and no setFocus comes before this figure. It goes to whatever has the keyboard,
        // so finding 1000 in the record below proves that the keyboard was back in the cell.
        typeText("1000");
        pressHere(Qt::Key_Return);
        pressHere(Qt::Key_F7);
        // The table is opened anew so that the figure is read from what F7 stored and not from the
        // grid. The lookup uses the key, since a record's position in the table need not be its
        // row in the grid.
        engine::Table t = model::openTable(c.table);
        const auto stored = engine::firstRow(t, keyField, c.key);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(t.record(*stored).num("x1").toInt(), 1000);
        shell::closeAllDialogs();
        flush();
    }
}

// In every grid, Tab out of the last column of the first and of the last
// row goes on as it does without an edit, also when a figure was just typed
// there, and the figure is kept: to the next row, or out of the last row to
// the control after the grid (the memo box where there is one).
TEST_F(EntryTest, TabOutOfTheLastColumnGoesOnAsWithoutAnEditInEveryGrid)
{
    // Where the keyboard is: a cell of the grid, or the control after it.
    auto place = [](forms::EntryForm* f) {
        QWidget* at = QApplication::focusWidget();
        const QModelIndex cell = f->view()->currentIndex();
        if (at && (at == f->view() || f->view()->isAncestorOf(at)))
            return "grid " + std::to_string(cell.row()) + "/" + std::to_string(cell.column());
        return at ? at->objectName().toStdString() : std::string("nothing");
    };
    // cases counts the passes in which a figure was really typed, grids those of them made on a
    // last row. They guard the test against passing by skipping.
    int grids = 0, cases = 0;
    for (const forms::FormParticulars& p : forms::allParticulars()) {
        for (const bool lastRow : {false, true}) {
            SCOPED_TRACE(p.table + (lastRow ? " last row" : " first row"));
            // The grid opened afresh, the keyboard on the row's last cell.
            auto onLastCell = [&]() -> forms::EntryForm* {
                forms::EntryForm* f = openGrid(p.table);
                if (!f || !f->view())
                    return f;
                activate(f);
                // Leaving a per-major row's code cell goes to its own name first: End again.
                if (!lastRow)
                    pressHere(Qt::Key_Home, Qt::ControlModifier);
                // The first End is pressed in any case, because i is 0, and up to two more follow
                // while the last column is not reached. With Control held the key goes to the last
                // row as well; without it the cursor stays in the row chosen by Control and Home.
                for (int i = 0; i == 0 || (i < 3 && f->view()->currentIndex().column() != f->model()->columnCount() - 1); ++i)
                    pressHere(Qt::Key_End, lastRow ? Qt::ControlModifier : Qt::NoModifier);
                return f;
            };
            forms::EntryForm* f = onLastCell();
            ASSERT_NE(f, nullptr);
            if (!f->view()) {  // a memo form without a grid
                ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F9)));
                flush();
                // Leaves the loop over first and last row altogether, since neither exists in a
                // form without a grid.
                break;
            }
            const QModelIndex at = f->view()->currentIndex();
            ASSERT_EQ(at.column(), f->model()->columnCount() - 1);
            ASSERT_EQ(at.row(), lastRow ? f->model()->rowCount() - 1 : 0);
            const bool open = f->model()->flags(at) & Qt::ItemIsEditable;
            pressHere(Qt::Key_Tab);
            // The place reached without typing is the yardstick for the second run. Comparing the
            // two runs spares the test from knowing for each table which control comes after the
            // grid.
            const std::string without = place(f);
            if (lastRow) {
                // rfind with position 0 finds the word only at the start, so this says that Tab
                // left the grid, including its cell editors.
                EXPECT_EQ(without.rfind("grid", 0), std::string::npos) << without;
            }
            ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F9)));
            flush();
            if (!open)
                continue;  // a locked cell takes no figure

            f = onLastCell();
            ASSERT_NE(f, nullptr);
            typeText("7");
            pressHere(Qt::Key_Tab);
            EXPECT_EQ(place(f), without);
            EXPECT_EQ(f->model()->data(at, Qt::DisplayRole).toString(), QStringLiteral("7"));
            // The streamed part is evaluated only when the expectation fails, that is when there
            // is a message, so front is not called on an empty list.
            EXPECT_TRUE(messages.empty()) << messages.front();
            ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F9)));
            flush();
            messages.clear();
            ++cases;
            // lastRow adds 1 or 0. A table whose two end cells are both open thus adds two to
            // cases and one to grids.
            grids += lastRow;
        }
    }
    EXPECT_GE(grids, 25);
    EXPECT_GE(cases, 50);
}

// The 231 grid fits the screen and scrolls sideways, its caption block with
// it, to the last column.
TEST_F(EntryTest, TheGridFitsTheScreenAndItsCaptionScrollsWithIt)
{
    forms::EntryForm* f = openGrid("gjj231");
    ASSERT_NE(f, nullptr);
    activate(f);
    // Room for a window frame on a screen of 1024 by 768.
    EXPECT_LE(f->minimumSizeHint().width(), 1000);
    EXPECT_LE(f->minimumSizeHint().height(), 700);
    auto* caption = f->findChild<QScrollArea*>(QStringLiteral("captionArea"));
    ASSERT_NE(caption, nullptr);
    f->view()->setFocus();
    f->view()->setCurrentIndex(f->model()->index(0, column(f, "x1")));
    // The cursor is walked with the arrow key as a user would do it. The limit of 20 ends the walk
    // if the cursor gets stuck, and the assertion after it then fails.
    for (int i = 0; i < 20 && f->view()->currentIndex().column() != column(f, "x16"); ++i)
        pressHere(Qt::Key_Right);
    ASSERT_EQ(f->view()->currentIndex().column(), column(f, "x16"));
    QScrollBar* bar = f->view()->horizontalScrollBar();
    // This must hold before the next comparison means anything: with a view that had not scrolled,
    // both bars would stand at 0 and agree for no reason. The tolerance of 2 allows for small
    // differences between the two areas.
    EXPECT_GT(bar->value(), 0);
    EXPECT_NEAR(caption->horizontalScrollBar()->value(), bar->value(), 2);
    const QRect last = f->view()->visualRect(f->view()->currentIndex());
    EXPECT_LE(last.right(), f->view()->viewport()->width());
}

// Every column but the row names is as wide as its field: the widest figure
// or text the field holds reads whole in its cell (a major code of ten
// places in 212, an amount of 412), the columns beyond the window reached by
// scrolling.
TEST_F(EntryTest, EveryCellShowsTheWidestTextOfItsField)
{
    {
        // The code fills ten places. Both records are saved and their tables released by the
        // braces before a grid reads them.
        engine::Table t = model::openTable("gjj212");
        engine::Record r = t.appendBlank();
        r.setText("xxdm", "10001");
        r.setText("zydm", "2120806101");
        t.save();
    }
    {
        engine::Table t = model::openTable("gjj412");
        engine::Record r = t.appendBlank();
        r.setText("xxdm", "10001");
        r.setText("bh", "01");
        r.setNum("x1", engine::Decimal::parse("200000.50"));
        t.save();
    }
    const std::pair<const char*, const char*> stored[] = {{"gjj212", "zydm"}, {"gjj412", "x1"}};
    for (const auto& [table, field] : stored) {
        SCOPED_TRACE(table);
        forms::EntryForm* f = openGrid(table);
        ASSERT_NE(f, nullptr);
        activate(f);
        const QModelIndex at = f->model()->index(0, column(f, field));
        EXPECT_TRUE(showsWhole(f->view(), at, at.data().toString())) << at.data().toString().toStdString();
        shell::closeAllDialogs();
        flush();
    }
    // This part does not depend on stored rows. It builds the widest texts from the field widths
    // of the layout and measures them against the cell in row 0, which is enough because a column
    // has one width for all its rows.
    for (const char* table : {"gjj231", "gjj211", "gjj212", "gjj412", "gjj921"}) {
        SCOPED_TRACE(table);
        forms::EntryForm* f = openGrid(table);
        ASSERT_NE(f, nullptr);
        activate(f);
        const model::TableLayout& l = model::layout(table);
        for (int c = 0; c < f->model()->columnCount(); ++c) {
            const std::string field = f->model()->field(c);
            // The name columns are left out here, among them any whose field name merely begins
            // with zydmname. The next test measures them against the real names.
            if (field == "bhname" || field.rfind("zydmname", 0) == 0)
                continue;
            const auto x = std::find_if(l.fields.begin(), l.fields.end(),
                                        [&](const engine::Field& y) { return y.name == field; });
            ASSERT_NE(x, l.fields.end()) << field;
            // A Chinese character takes two places of a field, as the header test confirms with 60
            // places for 30 characters. A field of width 10 is therefore tried with ten nines and
            // with five Chinese characters.
            for (const QString& widest : {QString(x->width, QLatin1Char('9')), QString(x->width / 2, QChar(0x56fd))})
                EXPECT_TRUE(showsWhole(f->view(), f->model()->index(0, c), widest)) << field;
        }
        shell::closeAllDialogs();
        flush();
    }
}

// Every name column of every grid reads each name it can show whole, the
// longest too: the row names of the catalogue, in a per-major grid the
// summary rows' names and every major's (the graduate majors of up to 24
// characters in 211 and 25, "科学社会主义与国际共产主义运动" in 212 to 214),
// in a memo form the name of its one row.
TEST_F(EntryTest, EveryNameColumnShowsEachNameOfItsCatalogueWhole)
{
    // The names of a catalogue's field, of the rows of one table or of all.
    auto namesOf = [](const std::string& catalogue, const std::string& field, const std::string& table = {}) {
        std::vector<std::string> out;
        engine::Table t = model::openTable(catalogue);
        for (std::size_t i = 0; i < t.size(); ++i)
            if (table.empty() || t.record(i).trimmed("tabcode") == table)
                out.push_back(engine::trimRight(t.record(i).text(field)));
        return out;
    };
    int grids = 0;
    for (const forms::FormParticulars& p : forms::allParticulars()) {
        SCOPED_TRACE(p.table);
        std::vector<std::string> names;
        // The names come from different places by kind of form. A per-major grid needs two
        // sources: the summary rows of its own table, and the majors without a filter because any
        // of them can appear in a row.
        if (p.isPerMajor()) {
            names = namesOf(p.perMajor.summaryCatalogue, "zydmname", p.table);
            for (std::string& n : namesOf(p.perMajor.majorCatalogue, "zydmname"))
                names.push_back(std::move(n));
        } else if (p.isMemo()) {
            names = {std::string(forms::kMemoRowName)};
        } else if (!p.layout().catalogue.empty()) {
            for (const auto& row : forms::catalogueRows(p.layout()))
                names.push_back(row.second);
        }
        forms::EntryForm* f = openGrid(p.table);
        ASSERT_NE(f, nullptr);
        activate(f);
        int nameColumns = 0;
        // The test for a model covers forms that have none; the loop then does nothing and the
        // form is not counted in grids.
        for (int c = 0; f->model() && c < f->model()->columnCount(); ++c) {
            const std::string field = f->model()->field(c);
            if (field != "bhname" && field.rfind("zydmname", 0) != 0)
                continue;
            ++nameColumns;
            // Without this, a name column for which no names were collected would pass, because
            // the loop below would have nothing to measure.
            ASSERT_FALSE(names.empty()) << field;
            for (const std::string& name : names)
                EXPECT_TRUE(showsWhole(f->view(), f->model()->index(0, c), QString::fromStdString(name)))
                    << field << " " << name;
        }
        grids += nameColumns > 0;
        shell::closeAllDialogs();
        flush();
    }
    EXPECT_GE(grids, 25);
}

// Every header box of every entry grid shows its text from the start, and a
// text of its field's whole width whole (a school name of 30 Chinese
// characters), also at the narrowest the window takes: one that fits a
// screen of 1024 by 768. A name wider than its box, of Latin capitals,
// shows its start.
TEST_F(EntryTest, EveryHeaderBoxShowsItsTextFromTheStartAndAFullWidthNameWhole)
{
    const std::string chinese = "北京市海淀区中关村科学技术与工程管理高等职业技术学院继续教育";
    ASSERT_EQ(engine::gbkWidth(chinese), 60);
    // Sixty capitals fill the same 60 places as the 30 Chinese characters but use the widest
    // letter, so this name serves as the one that overflows its box.
    const std::string latin(60, 'W');
    for (const forms::FormParticulars& p : forms::allParticulars()) {
        for (const std::string& name : {chinese, latin}) {
            SCOPED_TRACE(p.table + " " + name);
            // The control record is filled by hand and the window opened directly, not through
            // openGrid, because the test needs its own school name and values in the header.
            shell::setControl("xxflag1", {{"xxdm", "10001"}, {"xxmc", name}, {"bxlx", "11"}, {"xzlb", "12"},
                                          {"xxjbz", "360"}, {"combxxdm", "10001"}});
            windows::open(p.gridName());
            forms::EntryForm* f = grid(p.table);
            ASSERT_NE(f, nullptr);
            activate(f);
            const QSize least = f->minimumSizeHint();
            EXPECT_LE(least.width(), 1000);
            EXPECT_LE(least.height(), 700);
            // The window is shrunk to the smallest size it asks for before the boxes are measured,
            // since a wider window would hide a box that is too narrow.
            f->resize(least);
            flush();
            const std::pair<const char*, std::string> boxes[] = {
                {"xxdm", "10001"}, {"xxmc", name}, {"bxlx", "11"}, {"xzlb", "12"}, {"xxjbz", "360"}};
            for (const auto& [field, text] : boxes) {
                auto* box = f->findChild<QLineEdit*>(field);
                ASSERT_NE(box, nullptr) << field;
                EXPECT_EQ(box->text().toStdString(), text);
                EXPECT_TRUE(boxShowsStart(box)) << field;
                if (text != latin)
                    EXPECT_TRUE(boxShowsWhole(box)) << field << " " << box->width();
            }
            shell::closeAllDialogs();
            flush();
        }
    }
}

TEST_F(EntryTest, SubtotalAndMergeFromTheGridReopenItOnTheSchool)
{
    // School 10001 has two rows numbered 03 and an empty row 10, with a row of 10002 between them,
    // so that the test sees both what is done to the school and what is left alone.
    append("gjj231", {{"10001", "03", {{"x3", 5}, {"x4", 2}, {"x6", 1}}}, {"10002", "01", {}},
                      {"10001", "03", {{"x3", 1}}}, {"10001", "10", {}}});
    forms::EntryForm* f = openGrid("gjj231");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F11)));
    flush();
    // Subtotal drops the school's row 10, which has no figures, and puts its remaining rows after
    // those of the other school. The two rows 03 stay separate; joining them is left to merge. x2
    // becomes 5 + 2 + 1 = 8 from x3, x4 and x6.
    EXPECT_EQ(order("gjj231"), (std::vector<std::string>{"10002/01", "10001/03", "10001/03"}));
    EXPECT_EQ(cell("gjj231", "10001", "03", "x2"), 8);
    EXPECT_EQ(std::count(waits.begin(), waits.end(), "正在保存数据，请稍候。。。"), 1);

    // The grid was closed and opened again by the rewrite, so the old pointer must not be used and
    // the window is looked up anew. The same holds after each F10 below.
    f = grid("gjj231");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->model()->rowCount(), 2);
    // Merge answered with the default button (No) changes nothing.
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F10)));
    flush();
    EXPECT_EQ(messages.back(), "是否要对当前学校进行分校合并?");
    EXPECT_EQ(order("gjj231"), (std::vector<std::string>{"10002/01", "10001/03", "10001/03"}));
    // This handler only answers Yes and records nothing, so messages cannot be relied on for the
    // boxes that follow.
    ui::setMessageHandler([](const ui::Message&) { return ui::Answer::Yes; });
    f = grid("gjj231");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F10)));
    flush();
    EXPECT_EQ(order("gjj231"), (std::vector<std::string>{"10002/01", "10001/03"}));
    // The two rows 03 are now one, and their figures are added: x3 is 5 + 1 = 6.
    EXPECT_EQ(cell("gjj231", "10001", "03", "x3"), 6);
    EXPECT_NE(windows::find("gjj231b"), nullptr);
}

TEST_F(EntryTest, BrowseShowsEverySchoolFromThisSchoolsFirstRowThenReopensTheGrid)
{
    // The first row of 10001 is the third of the four, which is why browse must open with row 2
    // current, counted from 0.
    append("gjj27", {{"10002", "01", {}}, {"10002", "02", {}}, {"10001", "01", {}}, {"10003", "01", {}}});
    forms::EntryForm* f = openGrid("gjj27");
    ASSERT_NE(f, nullptr);
    QString title;
    int rows = -1, current = -1;
    // The inspection is queued before the key is pressed, because browse may hold the program in
    // its own event loop until it is closed. The timer then fires inside that loop and closes the
    // window with Escape. If no such window appears, title stays empty and both numbers stay -1,
    // and the checks fail.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("browse") && w->isVisible()) {
                title = w->windowTitle();
                auto* v = w->findChild<QTableView*>();
                rows = v->model()->rowCount();
                current = v->currentIndex().row();
                QTest::keyClick(w, Qt::Key_Escape);
            }
    });
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F3)));
    flush();
    EXPECT_EQ(title, QStringLiteral("浏览高基27"));
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(current, 2);
    ASSERT_NE(grid("gjj27"), nullptr);
    EXPECT_EQ(grid("gjj27")->model()->rowCount(), 1);
}

TEST_F(EntryTest, ARewriteThatFailsIsReportedAndTheGridReopensOnTheOldRows)
{
    // x3 has ten digits. Adding x4 gives 9999999999 + 1 = 10000000000, which has eleven and does
    // not fit, so the subtotal fails while rewriting.
    append("gjj231", {{"10001", "04", {{"x3", 9999999999L}, {"x4", 1}}}});
    forms::EntryForm* f = openGrid("gjj231");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F11)));
    flush();
    ASSERT_FALSE(messages.empty());
    // Only the beginning of the message is fixed; the reason after it is left open. The two cell
    // checks then show that nothing was half written: x3 is as before and x2 is still 0.
    EXPECT_EQ(messages.back().rfind("数据没有改动：", 0), 0u) << messages.back();
    EXPECT_EQ(cell("gjj231", "10001", "04", "x3"), 9999999999L);
    EXPECT_EQ(cell("gjj231", "10001", "04", "x2"), 0);
    EXPECT_NE(windows::find("gjj231b"), nullptr);
}

TEST_F(EntryTest, AFailedCommitIsReportedAndTheEditsStay)
{
    forms::EntryForm* f = openGrid("gjj27");
    ASSERT_NE(f, nullptr);
    // The hook throws at the moment the stored table would be replaced, which imitates a full
    // disk. It is taken out again right after the key, so that the F7 at the end can save.
    engine::testing::setBeforeReplace([](const std::filesystem::path&) { throw engine::TableError("磁盘已满"); });
    type(f, 0, "x3", "12");
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F6)));
    engine::testing::setBeforeReplace({});
    flush();
    // The comparison is with the same pointer, so a grid that had been closed and opened again
    // would not pass: that one would have lost the figure.
    ASSERT_EQ(grid("gjj27"), f);  // still open, not handed over
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("磁盘已满"), std::string::npos);
    EXPECT_EQ(shown(f, 0, "x3"), QStringLiteral("12"));
    EXPECT_EQ(rowsOf("gjj27", "10001"), 0u);
    // Nothing is typed again. The 12 saved now is the one kept from the failed attempt.
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F7)));
    EXPECT_EQ(cell("gjj27", "10001", "01", "x3"), 12);
}

TEST_F(EntryTest, ATableWithoutCatalogueRowsOpensWithAClearMessage)
{
    {
        // The rows of gjj28 are taken out of the catalogue and the change is saved before the grid
        // opens, so the grid has neither stored rows nor names to build them from.
        engine::Table cat = model::openTable("bhgjj");
        cat.remove([](const engine::Record& r) { return r.trimmed("tabcode") == "gjj28"; });
        cat.pack();
        cat.save();
    }
    forms::EntryForm* f = openGrid("gjj28");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->model()->rowCount(), 0);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "行名目录中没有高基28的行，无法为本校建立数据行！");
    // With no row at all there is no current row and nothing to store. Save and exit must still
    // work on the empty grid, or the user could not get out.
    EXPECT_TRUE(f->pressKey(QKeySequence(Qt::Key_F7)));
    EXPECT_TRUE(f->pressKey(QKeySequence(Qt::Key_F9)));
}

TEST_F(EntryTest, SaveDropsBlankKeyRowsAndLeavePurgesThemFromEverySchool)
{
    // One key is a single blank and one is empty; both count as blank. The row of 10002 does not
    // appear in the grid of 10001, so it can only go by the purge over the whole table.
    append("gjj231", {{"10001", "01", {{"x1", 1}}}, {"10001", " ", {{"x1", 2}}}, {"10002", "", {{"x1", 3}}}});
    forms::EntryForm* f = openGrid("gjj231");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->model()->rowCount(), 2);  // no catalogue rows added to a school that has rows
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F7)));
    EXPECT_EQ(f->model()->rowCount(), 1);
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F9)));
    EXPECT_EQ(order("gjj231"), (std::vector<std::string>{"10001/01"}));
}

TEST_F(EntryTest, TheHeaderIsRestampedAtOpeningAndStoredOnlyBySave)
{
    append("gjj221", {{"10001", "01", {}}, {"10001", "02", {}}});
    // Opens the table on each call and joins name and xxjbz with a bar, so it reports what is
    // stored at that moment and not what the grid shows.
    auto storedNames = [] {
        std::vector<std::string> out;
        engine::Table t = model::openTable("gjj221");
        for (std::size_t i = 0; i < t.size(); ++i)
            out.push_back(t.record(i).trimmed("xxmc") + "|" + t.record(i).trimmed("xxjbz"));
        return out;
    };
    // The control record gets a new name after the rows were stored with the old one, so the
    // header boxes and the stored rows differ until a save.
    shell::setControl("xxflag1", {{"xxdm", "10001"}, {"xxmc", "新校名"}, {"xxjbz", "999"}});
    windows::open("gjj221b");
    forms::EntryForm* f = grid("gjj221");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->findChild<QLineEdit*>("xxmc")->text(), QStringLiteral("新校名"));
    EXPECT_EQ(f->findChild<QLineEdit*>("xxjbz")->text(), QStringLiteral("999"));
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F9)));
    flush();
    // After F9 the rows still carry the name they were appended with, and xxjbz is still empty,
    // hence the bar with nothing behind it.
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"学校10001|", "学校10001|"}));
    windows::open("gjj221b");
    // No cell was edited. Save must stamp the header on both rows even so, and not only on changed
    // ones.
    ASSERT_TRUE(grid("gjj221")->pressKey(QKeySequence(Qt::Key_F7)));
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"新校名|999", "新校名|999"}));
}

TEST_F(EntryTest, CheckHandsTheSchoolToTheCheckProgram)
{
    std::vector<progs::Args> runs;
    // The check program is replaced by one that notes its arguments, so the test sees how it is
    // called and does not depend on what a check finds.
    progs::add("bchkgjj221", [&](const progs::Args& a) { runs.push_back(a); });
    forms::EntryForm* f = openGrid("gjj221", "10002");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F8)));
    flush();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], (progs::Args{true, false}));
    EXPECT_EQ(field("xxdm1", "chkxxdm"), "10002");
    EXPECT_EQ(field("xxdm1", "chkform"), "gjj221b");
    // The school had no rows before. Finding all 20 shows that F8 saved the grid on its way to the
    // check.
    EXPECT_EQ(rowsOf("gjj221", "10002"), 20u);
    // The message window, or the registry's message while it is not built.
    if (windows::has("bxxerr1")) {
        EXPECT_NE(windows::find("bxxerr1"), nullptr);
    } else {
        ASSERT_FALSE(messages.empty());
        EXPECT_NE(messages.back().find("bxxerr1"), std::string::npos);
    }
}

// F8 of a grid whose check is not built yet: the figure typed is saved, the
// registry's message is said and the grid stays; no error handler.
TEST_F(EntryTest, TheCheckKeyOfACheckNotBuiltSavesAndSaysSo)
{
    // The test rests on this program being absent. Once it is registered this line fails, and the
    // test then needs another table whose check is absent.
    ASSERT_FALSE(progs::has("bchkgjj28"));
    model::globals().setLock(true);
    forms::EntryForm* f = openGrid("gjj28");
    ASSERT_NE(f, nullptr);
    activate(f);
    forms::GridView* v = f->view();
    const QModelIndex at = f->model()->index(0, column(f, "x1"));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(at).center());
    // The key goes to the view with no editor open, so the first character has to open one. F8
    // follows while the figure is still in that editor.
    QTest::keyClicks(v, QStringLiteral("7"));
    pressHere(Qt::Key_F8);
    EXPECT_EQ(messages, std::vector<std::string>{"程序 bchkgjj28 尚未提供"});
    EXPECT_EQ(grid("gjj28"), f);
    EXPECT_EQ(cell("gjj28", "10001", "01", "x1"), 7);
    EXPECT_TRUE(model::globals().j1);
    EXPECT_FALSE(std::filesystem::exists(engine::tempDir() / "error.log"));
}

TEST_F(EntryTest, ChainKeysOpenTheNeighbourOrTheRegistrysMessage)
{
    forms::EntryForm* f = openGrid("gjj27");
    ASSERT_NE(f, nullptr);
    // F6 goes from gjj27 to gjj28, F5 goes back, and F4 opens the chooser gjj27a. The window is
    // looked up after each step because the one left behind is closed, and its pointer is no
    // longer usable.
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F6)));
    flush();
    forms::EntryForm* g = grid("gjj28");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->findChild<QLineEdit*>("xxdm")->text(), QStringLiteral("10001"));
    ASSERT_TRUE(g->pressKey(QKeySequence(Qt::Key_F5)));
    flush();
    ASSERT_NE(grid("gjj27"), nullptr);
    ASSERT_TRUE(grid("gjj27")->pressKey(QKeySequence(Qt::Key_F4)));
    flush();
    EXPECT_NE(windows::find("gjj27a"), nullptr);
    shell::closeAllDialogs();
    flush();

    f = openGrid("gjj38");
    ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F6)));
    flush();
    ASSERT_NE(grid("gjj411"), nullptr);
    // No figure was typed, so the four rows come from the opening alone and were stored by F6.
    EXPECT_EQ(rowsOf("gjj38", "10001"), 4u);  // saved before the hand-over
}

TEST_F(EntryTest, CommandsCarryTheirCaptionsTooltipsAndKeys)
{
    forms::EntryForm* f = openGrid("gjj231");
    ASSERT_NE(f, nullptr);
    // button is the object name of the control that answers the key. An empty tooltip, as for F11,
    // is itself expected and does not mean that the check is skipped.
    struct Key {
        Qt::Key key;
        const char* button;
        const char* tooltip;
    };
    const Key keys[] = {
        {Qt::Key_F2, "calculator", "计算器，功能键F2"},
        {Qt::Key_F3, "browse", "保存并浏览表中全部数据，功能键F3或ALT+B"},
        {Qt::Key_F4, "nextSchool", "保存，进入下一所学校，功能键F4或ALT+N"},
        {Qt::Key_F5, "previous", "保存，进入上一张表，功能键F5或ALT+L"},
        {Qt::Key_F6, "next", "保存，进入下一张表，功能键F6或ALT+T"},
        {Qt::Key_F7, "save", "保存，功能键F7或ALT+S"},
        {Qt::Key_F8, "check", "保存，进行数据校验，功能键F8或ALT+C"},
        {Qt::Key_F9, "exit", "不保存退出本表，功能键F9或ALT+X"},
        {Qt::Key_F10, "merge", "保存，分校合并高基231表，功能键F10或ALT+M"},
        {Qt::Key_F11, "subtotal", ""},
        {Qt::Key_F12, "first", "保存，进入第一张表，功能键F12或ALT+U"},
    };
    for (const Key& k : keys) {
        QPushButton* b = f->buttonFor(QKeySequence(k.key));
        ASSERT_NE(b, nullptr) << k.button;
        EXPECT_EQ(b->objectName().toStdString(), k.button);
        EXPECT_EQ(b->toolTip().toStdString(), k.tooltip);
    }
    EXPECT_EQ(f->buttonFor(QKeySequence(Qt::ALT | Qt::Key_U))->objectName(), QStringLiteral("first"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("高基231  学生变动情况"));
}

// ---- the chooser ----

class ChooserTest : public test::FormsTest {
protected:
    // The base set-up must run first. The pick list is built after level1 is set, since the
    // schools in it depend on the control record: the last test sets other values and gets an
    // empty list.
    void SetUp() override
    {
        FormsTest::SetUp();
        shell::setControl("flag1", {{"level1", "1"}});
        shell::buildPickList(engine::dataDir() / "gjj11");
    }

    // An expectation is used and not an assertion, because the latter can only stand in a function
    // without a result. A failed opening is thus reported and returned as null, and the caller has
    // to stop.
    forms::EntryForm* openChooser(const std::string& table)
    {
        windows::open(table + "a");
        auto* f = dynamic_cast<forms::EntryForm*>(windows::find(table + "a"));
        EXPECT_NE(f, nullptr);
        return f;
    }
};

TEST_F(ChooserTest, APickHandsTheSchoolOverPurgesBlankKeysAndOpensTheGrid)
{
    // The blank row comes first and belongs to the school to be picked. It has to be gone before
    // the grid opens, which then shows the single row 01.
    append("gjj28", {{"10003", "", {{"x1", 1}}}, {"10003", "01", {{"x1", 2}}}});
    shell::setControl("xxflag1", {{"combxxdm", "10002"}});
    forms::EntryForm* f = openChooser("gjj28");
    ASSERT_NE(f, nullptr);
    activate(f);
    auto* combo = f->findChild<shell::CodeCombo*>("school");
    ASSERT_NE(combo, nullptr);
    // The window has the keyboard before its list drops open.
    EXPECT_EQ(QApplication::activeWindow(), f);
    EXPECT_TRUE(listOpen(combo));
    EXPECT_FALSE(f->findChild<QPushButton*>("exit")->isEnabled());
    EXPECT_EQ(combo->code(), "10002");  // preset to the school last picked
    for (const char* b : {"calculator", "browse", "save", "check", "merge", "subtotal", "first"})
        EXPECT_FALSE(f->findChild<QPushButton*>(b)->isEnabled()) << b;
    QTest::keyClick(f, Qt::Key_F7);  // the chooser takes no function keys
    flush();
    // Had F7 acted as it does in the grid, or been taken as leaving the list, a window might have
    // opened or closed. The absence of the grid shows that it did neither.
    EXPECT_EQ(windows::find("gjj28b"), nullptr);
    enterRow(combo, "10003");
    EXPECT_EQ(windows::find("gjj28a"), nullptr);
    forms::EntryForm* g = grid("gjj28");
    ASSERT_NE(g, nullptr);
    // The grid comes up with the keyboard, not the main window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(g, qv::test::kWaitGuardMs));
    // The focus widget can be null when nothing has the keyboard. The comparison then fails with a
    // report, where calling window on it would crash the test.
    EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->window() : nullptr, g);
    EXPECT_EQ(field("xxflag1", "xxdm"), "10003");
    EXPECT_EQ(field("xxflag1", "xxjbzname"), "教育部");
    EXPECT_EQ(field("xxflag1", "combxxdm"), "10003");
    // The picked code is written to several control records. The grid and the programs called from
    // it read the school from there and not from the chooser, which is closed by now.
    for (const char* f1 : {"chkxxdm", "delxxdm", "xxdm"})
        EXPECT_EQ(field("xxdm1", f1), "10003");
    EXPECT_EQ(field("flag1", "xxdm"), "10003");
    EXPECT_EQ(order("gjj28"), (std::vector<std::string>{"10003/01"}));
    EXPECT_EQ(g->model()->rowCount(), 1);
}

// A school clicked in the list is taken when the user leaves the list: by
// Enter, by Tab or by a click anywhere else in the window.
TEST_F(ChooserTest, ASchoolClickedIsTakenOnLeavingTheListByEnterTabOrAClick)
{
    enum class Leave { Enter, Tab, Click };
    // Each pass ends with a grid open, so the dialogs are closed at its end; otherwise the next
    // pass would find the grid left by this one.
    for (Leave how : {Leave::Enter, Leave::Tab, Leave::Click}) {
        SCOPED_TRACE(static_cast<int>(how));
        forms::EntryForm* f = openChooser("gjj231");
        ASSERT_NE(f, nullptr);
        activate(f);
        auto* combo = f->findChild<shell::CodeCombo*>("school");
        clickRow(combo, "10002");
        EXPECT_FALSE(listOpen(combo));
        EXPECT_EQ(combo->code(), "10002");
        ASSERT_NE(windows::find("gjj231a"), nullptr);  // the click alone does not leave
        EXPECT_TRUE(combo->hasFocus());
        switch (how) {
        case Leave::Enter: QTest::keyClick(combo, Qt::Key_Return); break;
        case Leave::Tab: QTest::keyClick(combo, Qt::Key_Tab); break;
        case Leave::Click: QTest::mouseClick(f->findChild<QPushButton*>("save"), Qt::LeftButton); break;
        }
        flush();
        EXPECT_EQ(windows::find("gjj231a"), nullptr);
        forms::EntryForm* g = grid("gjj231");
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->findChild<QLineEdit*>("xxdm")->text(), QStringLiteral("10002"));
        EXPECT_TRUE(messages.empty());
        shell::closeAllDialogs();
        flush();
    }
}

TEST_F(ChooserTest, ThePerMajorChoosersPurgeBlankCodesAndOpenTheirGrids)
{
    for (const char* table : {"gjj211", "gjj212", "gjj213", "gjj214", "gjj25"}) {
        SCOPED_TRACE(table);
        {
            engine::Table t = model::openTable(table);
            // One record with a blank code and one with a code, both for the school picked later.
            // The count of 2 before the pick and 1 after it shows that the purge belongs to the
            // pick, not to the opening of the chooser.
            for (const char* code : {"", "001"}) {
                engine::Record r = t.appendBlank();
                r.setText("xxdm", "10003");
                r.setText("zydm", code);
            }
            t.save();
        }
        forms::EntryForm* f = openChooser(table);
        ASSERT_NE(f, nullptr);
        activate(f);
        EXPECT_EQ(f->model()->rowCount(), 1);  // the placeholder row alone
        // These forms have no button for the first table, so F12 has nothing to press. The record
        // count after the key shows that it did not set off a purge either.
        EXPECT_EQ(f->findChild<QPushButton*>("first"), nullptr);
        EXPECT_FALSE(f->findChild<QPushButton*>("subtotal")->isEnabled());
        QTest::keyClick(f, Qt::Key_F12);  // swallowed
        flush();
        EXPECT_EQ(model::openTable(table).size(), 2u);
        auto* combo = f->findChild<shell::CodeCombo*>("school");
        ASSERT_NE(combo, nullptr);
        enterRow(combo, "10003");
        forms::EntryForm* g = grid(table);
        ASSERT_NE(g, nullptr);
        // The grid fills up to 1000 rows from a single stored record. The rows exist only in the
        // grid, as the next line confirms with one record in the table.
        EXPECT_EQ(g->model()->rowCount(), 1000);
        EXPECT_EQ(model::openTable(table).size(), 1u);
        shell::closeAllDialogs();
        flush();
    }
}

TEST_F(ChooserTest, AnUnknownCodeIsRefusedAndAnEmptyPickListLetsTheUserOut)
{
    shell::setControl("xxflag1", {{"combxxdm", "99999"}});
    forms::EntryForm* f = openChooser("gjj231");
    ASSERT_NE(f, nullptr);
    activate(f);
    auto* combo = f->findChild<shell::CodeCombo*>("school");
    // The list closed without a pick and left by Enter: the preset is not a school of it.
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    flush();
    EXPECT_FALSE(listOpen(combo));
    QTest::keyClick(combo, Qt::Key_Return);
    flush();
    ASSERT_EQ(messages, std::vector<std::string>{"您所设定的学校代码不存在，请在学校代码编辑中输入！"});
    EXPECT_NE(windows::find("gjj231a"), nullptr);
    QPushButton* out = f->findChild<QPushButton*>("exit");
    EXPECT_TRUE(out->isEnabled());
    // Exit was disabled while the list was being used. After the refusal it is enabled and has the
    // focus, so Enter does not simply lead back to the same message.
    EXPECT_TRUE(out->hasFocus());
    EXPECT_FALSE(listOpen(combo));
    shell::closeAllDialogs();
    flush();

    messages.clear();
    // No school fits these values, so the rebuilt pick list is empty. Setting the control record
    // alone is not enough; the list has to be built again from it.
    shell::setControl("flag1", {{"level1", "2"}, {"dist1", "99"}});
    shell::buildPickList(engine::dataDir() / "gjj11");
    // A blank row and a set lock are put in place so that the way out can be checked too: at the
    // end the row is purged and the lock released, although no school was picked.
    append("gjj231", {{"10001", "", {}}});
    model::globals().setLock(true);
    f = openChooser("gjj231");
    activate(f);
    combo = f->findChild<shell::CodeCombo*>("school");
    EXPECT_FALSE(listOpen(combo));  // nothing to drop
    QPushButton* exit = f->findChild<QPushButton*>("exit");
    EXPECT_TRUE(exit->isEnabled());
    EXPECT_EQ(exit->toolTip(), QStringLiteral("不保存退出本表，功能键ALT+X"));
    // Pressing exit leaves the combo first: the message, then the way out.
    QTest::mouseClick(exit, Qt::LeftButton);
    flush();
    EXPECT_EQ(messages, std::vector<std::string>{"您所设定的学校代码不存在，请在学校代码编辑中输入！"});
    // The first click may have been used up by the message on leaving the combo, or may have
    // closed the window as well. The button is pressed again only if the window is still there,
    // since it is gone with the window.
    if (windows::find("gjj231a"))
        QTest::mouseClick(exit, Qt::LeftButton);
    flush();
    EXPECT_EQ(windows::find("gjj231a"), nullptr);
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(rowsOf("gjj231", "10001"), 0u);
}

}  // namespace
