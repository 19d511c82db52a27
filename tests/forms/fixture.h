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

    // Types into the widget that has the focus, as a person does.
    static void keys(const QString& text)
    {
        for (QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }

    // Shows the form as the active window, the focus in its grid (or its memo box).
    static void activate(forms::EntryForm* f)
    {
        f->show();
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        if (f->view())
            f->view()->setFocus();
        else if (auto* memo = f->findChild<QPlainTextEdit*>())
            memo->setFocus();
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
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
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
};

}  // namespace qv::test
