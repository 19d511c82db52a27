// The program as it starts: a fresh install root, the menu and every module
// registered through registerModules(), a main window, and message boxes
// answered with their default and recorded.
#pragma once

#include "modules.h"
#include "shell/fixture.h"

#include "forms/entry.h"
#include "model/msglog.h"
#include "shell/dialogs.h"
#include "shell/menu.h"
#include "shell/menu_table.h"
#include "shell/msgwin.h"
#include "shell/patterns.h"
#include "shell/widgets.h"

#include <QTest>

#include <string>
#include <vector>

namespace qv::test {

class IntegrationTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        shell::registerMenu();
        app::registerModules();
        shell::setControl("flag1", {{"level1", "1"}, {"dist1", "00"}, {"distna1", "全国"}});
        model::globals().setLock(false);
        // A removable medium stands in for drive A:, so that its views never wait.
        oldProbe_ = shell::setMediumProbe([this] { return std::optional<std::filesystem::path>(root / "medium"); });
    }

    void TearDown() override
    {
        shell::setMediumProbe(oldProbe_);
        shell::setLayoutRunner({});
        ShellTest::TearDown();
    }

    // A complete row of gjj11.
    static void addSchool(const std::string& code, const std::string& name, const std::string& prov = "11")
    {
        engine::Table t = model::openTable("gjj11");
        engine::Record r = t.appendBlank();
        r.setText("xxdm", code);
        r.setText("xxmc", name);
        r.setText("provcode", prov);
        r.setText("provname", "省" + prov);
        r.setText("bxlx", "11");
        r.setText("bxlxname", "11普通高等学校：本科院校：大学");
        r.setText("xzlb", "01");
        r.setText("xzlbname", "01综合大学");
        r.setText("xxjbz", "360");
        r.setText("xxjbzname", "360教育部");
        r.setText("xz", "1");
        t.save();
    }

    // Runs the menu command that ends in this window (first one in menu order).
    static void runCommandOpening(const std::string& window, shell::Pattern pattern)
    {
        for (const shell::CommandRef& c : shell::allCommands())
            if (c.command->pattern == pattern && c.command->window == window) {
                shell::runCommand(*c.command);
                flush();
                return;
            }
        ADD_FAILURE() << "no menu command opens " << window;
    }

    // The entry chooser of a table through its menu command, the school picked.
    forms::EntryForm* chooseSchool(const std::string& table, const std::string& code)
    {
        runCommandOpening(table + "a", shell::Pattern::Chooser);
        auto* chooser = dynamic_cast<forms::EntryForm*>(windows::find(table + "a"));
        if (!chooser) {
            ADD_FAILURE() << table << "a is not open";
            return nullptr;
        }
        // As a person: the chooser comes up with its list open; the school
        // is picked with the arrow keys and Enter.
        activate(chooser);
        auto* combo = chooser->findChild<shell::CodeCombo*>("school");
        if (!combo) {
            ADD_FAILURE() << table << "a has no school list";
            return nullptr;
        }
        enterRow(combo, code);
        if (::testing::Test::HasFatalFailure())
            return nullptr;
        return grid(table);
    }

    static forms::EntryForm* grid(const std::string& table)
    {
        auto* f = dynamic_cast<forms::EntryForm*>(windows::find(table + "b"));
        EXPECT_NE(f, nullptr) << table << "b is not open";
        return f;
    }

    static shell::MessageWindow* messageWindow(const char* name)
    {
        flush();
        auto* w = dynamic_cast<shell::MessageWindow*>(windows::find(name));
        EXPECT_NE(w, nullptr) << name << " is not open";
        return w;
    }

    // Types into a cell of the grid and commits it.
    static void type(forms::EntryForm* f, int row, const std::string& field, const std::string& text)
    {
        const int column = f->model()->columnOf(field);
        ASSERT_GE(column, 0) << field;
        const QModelIndex at = f->model()->index(row, column);
        forms::GridView* v = f->view();
        v->setCurrentIndex(at);
        v->edit(at);
        QWidget* editor = v->indexWidget(at);
        ASSERT_NE(editor, nullptr) << field << " of row " << row << " opened no editor";
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->clear();
        QTest::keyClicks(editor, QString::fromStdString(text));
        v->commitEditor();
    }

    static std::size_t rowsOf(const std::string& table, const std::string& school)
    {
        engine::Table t = model::openTable(table);
        return t.count([&](const engine::Record& r) { return !r.deleted() && r.trimmed("xxdm") == school; });
    }

    // A cell of the stored row of a school with this row number (-1 when none).
    static long cell(const std::string& table, const std::string& school, const std::string& bh, const std::string& f)
    {
        engine::Table t = model::openTable(table);
        for (std::size_t i = 0; i < t.size(); ++i) {
            engine::Record r = t.record(i);
            if (!r.deleted() && r.trimmed("xxdm") == school && r.trimmed("bh") == bh)
                return static_cast<long>(r.num(f).toInt());
        }
        return -1;
    }

    static std::vector<std::string> log() { return model::MessageLog().lines(); }

    // The header line a check writes at the top of a fresh log.
    static std::string checkHeader(const std::string& table)
    {
        return std::string(45, ' ') + table + "->数 据 检 测 报 告";
    }

    // Lines of the log below its header, the message window's trailer left out.
    static std::vector<std::string> findings(const shell::MessageWindow& w)
    {
        std::vector<std::string> out;
        const auto& lines = w.shownLines();
        for (std::size_t i = 1; i + 3 < lines.size(); ++i)
            out.push_back(lines[i]);
        return out;
    }

private:
    shell::MediumProbe oldProbe_;
};

}  // namespace qv::test
