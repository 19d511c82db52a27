// An install root with the shell's and the code tables' windows registered,
// schools and base-table rows made to order.
#pragma once

#include "codes/codetables.h"
#include "codes/editor.h"
#include "codes/module.h"
#include "shell/fixture.h"
#include "shell/widgets.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

namespace qv::test {

class CodesTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        codes::registerModule();
    }

    // A chooser as a person meets it: up with the keyboard and its list
    // entered (closed again with Esc when it dropped open).
    static void enterChooser(codes::CodeChooser* c)
    {
        activate(c);
        if (listOpen(c->combo())) {
            QTest::keyClick(c->combo()->view(), Qt::Key_Escape);
            flush();
        }
    }

    // Majors added to a major catalogue (yjzydm, gxzydm): code and name.
    static void addMajors(const std::string& catalogue, const std::vector<std::pair<std::string, std::string>>& rows)
    {
        engine::Table t = model::openTable(catalogue);
        for (const auto& [code, name] : rows) {
            engine::Record r = t.appendBlank();
            r.setText("zydm", code);
            r.setText("zydmname", name);
        }
        t.save();
    }

    static void clickButton(QWidget* w, const char* name)
    {
        auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
        flush();
    }

    // A code typed over the chooser's code box, which is then left with Tab.
    static void typeCode(codes::CodeChooser* c, const std::string& code)
    {
        shell::MaskedEdit* box = c->codeBox();
        ASSERT_NE(box, nullptr);
        activate(c);
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        typeText(code);
        QTest::keyClick(box, Qt::Key_Tab);
        flush();
    }

    static void setLevel(const std::string& level, const std::string& dist, const std::string& name)
    {
        shell::setControl("flag1", {{"level1", level}, {"dist1", dist}, {"distna1", name}});
    }

    // A complete school row of gjj11.
    static void addSchool(const std::string& code, const std::string& name, const std::string& prov,
                          const std::string& type = "11普通高等学校：本科院校：大学",
                          const std::string& sponsor = "360Harnel")
    {
        engine::Table t = model::openTable("gjj11");
        engine::Record r = t.appendBlank();
        r.setText("xxdm", code);
        r.setText("xxmc", name);
        r.setText("provcode", prov);
        r.setText("provname", "省" + prov);
        r.setText("lxdh", "010  -12345678");
        r.setText("bxlxname", type);
        r.setText("bxlx", type.substr(0, 2));
        r.setText("xzlbname", "01综合大学");
        r.setText("xzlb", "01");
        r.setText("xxjbzname", sponsor);
        r.setText("xxjbz", sponsor.substr(0, 3));
        r.setText("xz", "1");
        t.save();
    }

    // Rows of a school in a base table, with an old header.
    static void addBaseRows(const std::string& table, const std::string& code, int rows = 1)
    {
        engine::Table t = model::openTable(table);
        for (int i = 0; i < rows; ++i) {
            engine::Record r = t.appendBlank();
            r.setText("xxdm", code);
            r.setText("xxmc", "旧名称");
            r.setText("xxjbzname", "旧举办者");
            if (t.hasField("bh"))
                r.setText("bh", i == 0 ? "01" : "02");
        }
        t.save();
    }

    // The school the editor opens on, with its codes saved or not.
    static void setSchool(const std::string& code, bool saved)
    {
        shell::setControl("xxflag1", {{"xxdm", code}});
        engine::Table t = model::openTable("xxflag1");
        t.record(0).setLogical("savecod1", saved);
        t.save();
    }

    // A stand-in for the message window a check opens.
    static void addMessageWindow()
    {
        windows::add("bxxerr1", [](const progs::Args&) -> QWidget* {
            auto* w = new QWidget;
            w->setObjectName(QStringLiteral("bxxerr1"));
            w->setAttribute(Qt::WA_DeleteOnClose);
            return w;
        });
    }

    // Marks a row deleted, the table not packed.
    static void markDeleted(const std::string& table, std::size_t record)
    {
        engine::Table t = model::openTable(table, engine::OpenMode::Exclusive);
        t.setDeleted(record, true);
        t.save();
    }

    static engine::Table openAny(const std::string& table)
    {
        return model::findLayout(table) ? model::openTable(table) : engine::Table::open(engine::localDir() / table);
    }

    static std::vector<std::string> column(const std::string& table, const std::string& field)
    {
        engine::Table t = openAny(table);
        std::vector<std::string> out;
        for (std::size_t i = 0; i < t.size(); ++i)
            if (!t.record(i).deleted())
                out.push_back(t.record(i).trimmed(field));
        return out;
    }

    static std::size_t rowsOf(const std::string& table, const std::string& code)
    {
        engine::Table t = model::openTable(table);
        return t.count([&](const engine::Record& r) { return !r.deleted() && r.trimmed("xxdm") == code; });
    }

    template <typename W>
    static W* window(const char* name)
    {
        flush();
        return dynamic_cast<W*>(windows::find(name));
    }

    // Closes the next modal window (a browser) with a key.
    static void closeModalWith(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTimer::singleShot(0, [key, mods] {
            if (QWidget* w = QApplication::activeModalWidget())
                QTest::keyClick(w, key, mods);
        });
    }
};

}  // namespace qv::test
