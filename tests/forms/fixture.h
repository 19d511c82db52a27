// An install root with the entry forms registered, schools in gjj11 and
// functions to read and write a base table's rows.
#pragma once

#include "shell/fixture.h"

#include "engine/text.h"
#include "forms/entry.h"
#include "forms/module.h"
#include "forms/particulars.h"
#include "forms/rows.h"
#include "shell/dialogs.h"
#include "support/waits.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <map>
#include <string>
#include <vector>

namespace qv::test {

using Cells = std::vector<long>;

// A stored row: school, row number, name and some cells.
struct StoredRow {
    std::string school;
    std::string bh;
    std::map<std::string, long> cells;
    std::string name = {};
    std::map<std::string, std::string> texts = {};  // text and memo fields
};

class FormsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        forms::registerModule();
        engine::Table t = model::openTable("gjj11");
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"10001", "甲大学"}, {"10002", "乙大学"}, {"10003", "丙大学"}}) {
            engine::Record r = t.appendBlank();
            r.setText("xxdm", code);
            r.setText("xxmc", name);
            r.setText("provcode", "11");
            r.setText("bxlx", "11");
            r.setText("xxjbz", "360");
            r.setText("xxjbzname", "360教育部");
        }
        t.save();
    }

    // Writes the school header of a school into xxflag1, as the chooser does.
    static void handOver(const std::string& code)
    {
        shell::setControl("xxflag1", {{"xxdm", code}, {"xxmc", "学校" + code}, {"combxxdm", code}});
    }

    static void append(const std::string& table, const std::vector<StoredRow>& rows)
    {
        engine::Table t = model::openTable(table);
        for (const StoredRow& s : rows) {
            engine::Record r = t.appendBlank();
            r.setText("xxdm", s.school);
            r.setText("xxmc", "学校" + s.school);
            r.setText("bh", s.bh);
            r.setText("bhname", s.name.empty() ? "行" + s.bh : s.name);
            for (const auto& [f, v] : s.cells)
                r.setNum(f, engine::Decimal(v));
            for (const auto& [f, v] : s.texts) {
                if (t.structure()[static_cast<std::size_t>(t.field(f))].type == engine::FieldType::Memo)
                    r.setMemo(f, v);
                else
                    r.setText(f, v);
            }
        }
        t.save();
    }

    // The stored rows of a table as "school/bh" in file order.
    static std::vector<std::string> order(const std::string& table)
    {
        std::vector<std::string> out;
        engine::Table t = model::openTable(table);
        for (std::size_t i = 0; i < t.size(); ++i)
            out.push_back(t.record(i).trimmed("xxdm") + "/" + t.record(i).trimmed("bh"));
        return out;
    }

    // A cell of the first stored row of a school with this row number.
    static long cell(const std::string& table, const std::string& school, const std::string& bh, const std::string& f)
    {
        engine::Table t = model::openTable(table);
        for (std::size_t i = 0; i < t.size(); ++i) {
            engine::Record r = t.record(i);
            if (r.trimmed("xxdm") == school && r.trimmed("bh") == bh)
                return static_cast<long>(r.num(f).toInt());
        }
        ADD_FAILURE() << table << " " << school << "/" << bh << " missing";
        return -1;
    }

    static std::size_t rowsOf(const std::string& table, const std::string& school)
    {
        engine::Table t = model::openTable(table);
        return t.count([&](const engine::Record& r) { return !r.deleted() && r.trimmed("xxdm") == school; });
    }

    forms::EntryForm* grid(const std::string& table)
    {
        auto* w = dynamic_cast<forms::EntryForm*>(windows::find(table + "b"));
        EXPECT_NE(w, nullptr) << table << "b is not open";
        return w;
    }

    forms::EntryForm* openGrid(const std::string& table, const std::string& school = "10001")
    {
        handOver(school);
        windows::open(table + "b");
        return grid(table);
    }

    // Types text into a cell's editor and leaves the editor open.
    static void type(forms::EntryForm* f, int row, const std::string& field, const std::string& text)
    {
        forms::GridView* v = f->view();
        const QModelIndex at = f->model()->index(row, column(f, field));
        v->setCurrentIndex(at);
        v->edit(at);
        QWidget* editor = v->indexWidget(at);
        ASSERT_NE(editor, nullptr) << field << " of row " << row << " opened no editor";
        QTest::keyClicks(editor, QString::fromStdString(text));
    }

    static int column(forms::EntryForm* f, const std::string& field)
    {
        for (int c = 0; c < f->model()->columnCount(); ++c)
            if (f->model()->field(c) == field)
                return c;
        ADD_FAILURE() << "no column " << field;
        return -1;
    }

    static QString shown(forms::EntryForm* f, int row, const std::string& field)
    {
        return f->model()->data(f->model()->index(row, column(f, field)), Qt::DisplayRole).toString();
    }

    // Every numeric value cell of the n-th stored row (0 the first) of a school with this number.
    static Cells cellsOf(const std::string& table, const std::string& bh, int nth = 0,
                         const std::string& school = "10001")
    {
        engine::Table t = model::openTable(table);
        for (std::size_t i = 0; i < t.size(); ++i) {
            engine::Record r = t.record(i);
            if (r.trimmed("xxdm") != school || r.trimmed("bh") != bh || nth-- > 0)
                continue;
            Cells out;
            for (const std::string& f : forms::cellFields(model::layout(table)))
                out.push_back(static_cast<long>(r.num(f).toInt()));
            return out;
        }
        ADD_FAILURE() << table << " " << school << "/" << bh << " missing";
        return {};
    }

    // A text field of the first stored row of a school with this number.
    static std::string textOf(const std::string& table, const std::string& bh, const std::string& f = "bhname",
                              const std::string& school = "10001")
    {
        engine::Table t = model::openTable(table);
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t.record(i).trimmed("xxdm") == school && t.record(i).trimmed("bh") == bh)
                return engine::trimRight(t.record(i).text(f));
        ADD_FAILURE() << table << " " << school << "/" << bh << " missing";
        return {};
    }
    static std::string nameOf(const std::string& table, const std::string& bh, const std::string& school = "10001")
    {
        return textOf(table, bh, "bhname", school);
    }

    // The row numbers of a school in file order.
    static std::vector<std::string> numbers(const std::string& table, const std::string& school = "10001")
    {
        std::vector<std::string> out;
        for (const std::string& s : order(table))
            if (s.rfind(school + "/", 0) == 0)
                out.push_back(s.substr(school.size() + 1));
        return out;
    }

    static void subtotal(const std::string& table, const std::string& school = "10001")
    {
        EXPECT_EQ(forms::generateSubtotals(forms::particulars(table), school), "");
    }

    // Types into the widget that has the focus, as a person does.
    static void keys(const QString& text)
    {
        for (QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }

    // Shows the form as the active window, the focus in its grid (or its memo box).
    // Shown and active; a grid's keyboard in its cells (or its memo box).
    static void activate(forms::EntryForm* f)
    {
        ShellTest::activate(f);
        if (f->view() && f->view()->isEnabled())
            f->view()->setFocus();
        else if (auto* memo = f->findChild<QPlainTextEdit*>(); memo && memo->isEnabled())
            memo->setFocus();
        flush();
    }

    // The chooser of a table over the pick list of every school, preset to
    // `last` (the school last picked), shown and active.
    forms::EntryForm* shownChooser(const std::string& table, const std::string& last = "10001")
    {
        shell::setControl("flag1", {{"level1", "1"}});
        shell::buildPickList(engine::dataDir() / "gjj11");
        shell::setControl("xxflag1", {{"combxxdm", last}});
        windows::open(table + "a");
        auto* f = dynamic_cast<forms::EntryForm*>(windows::find(table + "a"));
        EXPECT_NE(f, nullptr) << table << "a is not open";
        if (!f)
            return nullptr;
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f, qv::test::kWaitGuardMs));
        flush();
        return f;
    }

    // The grid that is open now, shown and active.
    forms::EntryForm* shownGrid(const std::string& table)
    {
        forms::EntryForm* f = grid(table);
        if (f)
            activate(f);
        return f;
    }

    // Walks the table chain with real keys: 下一张表 (F6) from the grid of the
    // first table to each next one up to the last, then 上一张表 (F5) back to
    // the first. Every grid shows the school and the menu stays locked.
    void walkChain(const std::vector<std::string>& chain, const std::string& school)
    {
        const QString code = QString::fromStdString(school);
        model::globals().setLock(true);
        handOver(school);
        windows::open(chain.front() + "b");
        for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
            SCOPED_TRACE(chain[i]);
            forms::EntryForm* f = shownGrid(chain[i]);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->findChild<QLineEdit*>("xxdm")->text(), code);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
            flush();
            EXPECT_EQ(windows::find(chain[i] + "b"), nullptr);
            EXPECT_TRUE(model::globals().j1);
        }
        for (std::size_t i = chain.size() - 1; i > 0; --i) {
            SCOPED_TRACE(chain[i]);
            forms::EntryForm* f = shownGrid(chain[i]);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->findChild<QLineEdit*>("xxdm")->text(), code);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
            flush();
        }
        forms::EntryForm* first = grid(chain.front());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->findChild<QLineEdit*>("xxdm")->text(), code);
        EXPECT_TRUE(model::globals().j1);
    }

    // A table without subtotals: F11 in its grid does nothing, and Alt+U
    // saves the school's new rows and opens the chooser of table 211.
    void expectNoSubtotalKey(const std::string& table, const std::string& school)
    {
        SCOPED_TRACE(table);
        forms::EntryForm* f = openGrid(table, school);
        ASSERT_NE(f, nullptr);
        activate(f);
        QTest::keyClick(f->view(), Qt::Key_F11);
        flush();
        EXPECT_EQ(grid(table), f);
        EXPECT_EQ(rowsOf(table, school), 0u);
        QTest::keyClick(f->view(), Qt::Key_U, Qt::AltModifier);
        flush();
        EXPECT_EQ(windows::find(table + "b"), nullptr);
        EXPECT_NE(windows::find("gjj211a"), nullptr);
        EXPECT_EQ(rowsOf(table, school), static_cast<std::size_t>(model::layout(table).rowCount));
    }

    // A mouse click on a cell of the grid, scrolled into view first with the arrow keys.
    static void clickCell(forms::EntryForm* f, int r, const std::string& field)
    {
        forms::GridView* v = f->view();
        const QModelIndex at = f->model()->index(r, column(f, field));
        for (int i = 0; i < 100 && !v->viewport()->rect().contains(v->visualRect(at)); ++i) {
            const QModelIndex now = v->currentIndex();
            QTest::keyClick(v, now.row() < r ? Qt::Key_Down : now.column() < at.column() ? Qt::Key_Right : Qt::Key_Left);
        }
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(at).center());
        ASSERT_EQ(v->currentIndex(), at) << field << " of row " << r;
    }

    // Moving right along a row of a split grid to `field` scrolls it sideways:
    // the left pane shows the row names beside the current cell. Scrolled back
    // fully left with the scroll bar's arrow, the grid is whole again.
    static void expectPaneWhileScrolled(forms::EntryForm* f, int row, const std::string& field, const QString& name)
    {
        auto* pane = f->findChild<QTableView*>("gridPane");
        ASSERT_NE(pane, nullptr);
        QScrollBar* sideways = f->view()->horizontalScrollBar();
        clickCell(f, row, "x1");
        for (int i = 0; i < 100 && f->view()->currentIndex().column() < column(f, field); ++i)
            QTest::keyClick(f->view(), Qt::Key_Right);
        flush();
        EXPECT_EQ(f->view()->currentIndex().column(), column(f, field));
        EXPECT_GT(sideways->value(), 0);
        ASSERT_FALSE(pane->isHidden());
        EXPECT_EQ(pane->model()->data(pane->model()->index(row, 0)).toString(), name);
        EXPECT_FALSE(pane->isColumnHidden(0));
        EXPECT_FALSE(pane->isColumnHidden(1));
        EXPECT_TRUE(pane->isColumnHidden(2));
        // The current cell is not hidden by the narrower grid.
        EXPECT_TRUE(f->view()->viewport()->rect().contains(f->view()->visualRect(f->view()->currentIndex())));
        scrollFullyLeft(sideways);
        flush();
        EXPECT_EQ(sideways->value(), 0);
        EXPECT_TRUE(pane->isHidden());
    }

    // Each one-column label of the caption block stands over its own column
    // of the grid, as wide as it; at least `atLeast` of them.
    void expectLabelsOverColumns(const std::string& table, int atLeast)
    {
        SCOPED_TRACE(table);
        forms::EntryForm* f = openGrid(table);
        ASSERT_NE(f, nullptr);
        activate(f);
        flush();
        QWidget* block = f->findChild<QWidget*>("captionBlock");
        ASSERT_NE(block, nullptr);
        // The labels in the order of the layout's caption cells.
        const QList<QLabel*> labels = block->findChildren<QLabel*>();
        const std::vector<model::CaptionCell>& caption = model::layout(table).caption;
        ASSERT_EQ(labels.size(), static_cast<qsizetype>(caption.size()));
        int checked = 0;
        for (std::size_t i = 0; i < caption.size(); ++i) {
            const model::CaptionCell& cell = caption[i];
            QLabel* label = labels[static_cast<qsizetype>(i)];
            ASSERT_EQ(label->text(), QString::fromStdString(cell.text));
            if (cell.colSpan != 1 || cell.col < 2)
                continue;
            const int left = label->mapTo(f, QPoint(0, 0)).x();
            const int column = f->view()->viewport()->mapTo(f, QPoint(f->view()->columnViewportPosition(cell.col), 0)).x();
            EXPECT_NEAR(left, column, 3) << cell.text;
            EXPECT_NEAR(label->width(), f->view()->columnWidth(cell.col), 3) << cell.text;
            ++checked;
        }
        EXPECT_GE(checked, atLeast);
        QTest::keyClick(f->view(), Qt::Key_F9);
        flush();
    }

    // Clicks the left arrow of a sideways scroll bar until it is scrolled fully left.
    static void scrollFullyLeft(QScrollBar* bar)
    {
        QStyleOptionSlider opt;
        opt.initFrom(bar);
        opt.orientation = Qt::Horizontal;
        opt.minimum = bar->minimum();
        opt.maximum = bar->maximum();
        opt.sliderPosition = bar->sliderPosition();
        opt.sliderValue = bar->value();
        opt.singleStep = bar->singleStep();
        opt.pageStep = bar->pageStep();
        const QRect left = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSubLine, bar);
        for (int i = 0; i < 100 && bar->value() > 0; ++i)
            QTest::mouseClick(bar, Qt::LeftButton, {}, left.center());
    }
};

}  // namespace qv::test
