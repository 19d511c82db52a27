// A fresh install root with the shell's windows registered, a main window,
// and every message box recorded and answered from a queue (the box's
// default when the queue is empty).
#pragma once

#include "engine/paths.h"
#include "engine/table.h"
#include "model/globals.h"
#include "model/layout.h"
#include "model/messages.h"
#include "shell/control.h"
#include "shell/frame.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"
#include "shell/windows.h"
#include "support/tempdir.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell::prepare(root.path(), false);
        ui::setMessageHandler([this](const ui::Message& m) {
            messages.push_back(m.text);
            titles.push_back(m.title);
            asked.push_back(m);
            if (answers.empty())
                return m.defaultAnswer;
            const ui::Answer a = answers.front();
            answers.pop_front();
            return a;
        });
        ui::setWaitHandler([this](const std::string& text, ui::WaitEnd) { waits.push_back(text); });
        main = std::make_unique<shell::MainWindow>();
    }

    void TearDown() override
    {
        shell::closeAllDialogs();
        flush();
        main.reset();
        ui::setMessageHandler({});
        ui::setWaitHandler({});
    }

    static void flush()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    template <typename W = QWidget>
    W* open(const std::string& name, const progs::Args& args = {})
    {
        QWidget* w = windows::open(name, args);
        auto* t = qobject_cast<W*>(w);
        EXPECT_NE(t, nullptr) << name;
        return t;
    }

    template <typename W>
    W* child(QWidget* w, const char* name)
    {
        W* c = w->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    // Opens a window under the menu lock, as its menu bar does, and waits
    // until it is the active window.
    QWidget* shown(const std::string& name)
    {
        model::globals().setLock(true);
        QWidget* w = windows::open(name);
        EXPECT_NE(w, nullptr) << name;
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }

    // A mouse click on a button of a window.
    void click(QWidget* w, const char* button)
    {
        auto* b = child<QPushButton>(w, button);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        flush();
    }

    // Appends schools (code, name, jurisdiction) to gjj11.
    static void addSchools(const std::vector<std::array<std::string, 3>>& rows)
    {
        engine::Table t = model::openTable("gjj11");
        for (const auto& r : rows) {
            engine::Record rec = t.appendBlank();
            rec.setText("xxdm", r[0]);
            rec.setText("xxmc", r[1]);
            rec.setText("provcode", r[2]);
        }
        t.save();
    }

    static std::string field(const char* table, const char* name) { return shell::controlText(table, name); }

    // The texts of a window's labels, then of its buttons.
    static QStringList texts(QWidget* w)
    {
        QStringList out;
        for (auto* l : w->findChildren<QLabel*>())
            out << l->text();
        for (auto* b : w->findChildren<QPushButton*>())
            out << b->text();
        return out;
    }

    static void alt(QWidget* w, Qt::Key key)
    {
        QTest::keyClick(w, key, Qt::AltModifier);
        flush();
    }

    // Ctrl+Click on items of the left list of a multi-select window.
    static void pick(QWidget* w, const std::vector<std::string>& items)
    {
        auto* list = w->findChild<QListWidget*>(QStringLiteral("List1"));
        ASSERT_NE(list, nullptr);
        for (const std::string& i : items) {
            const auto found = list->findItems(QString::fromStdString(i), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << i;
            list->scrollToItem(found[0]);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              list->visualItemRect(found[0]).center());
        }
    }

    static bool isOpen(const char* name)
    {
        flush();
        return windows::find(name) != nullptr;
    }

    TempDir root;
    std::unique_ptr<shell::MainWindow> main;
    std::vector<std::string> messages;
    std::vector<std::string> titles;
    std::vector<ui::Message> asked;  // every box shown, in order
    std::deque<ui::Answer> answers;  // the answers to give, in order; then each box's default
    std::vector<std::string> waits;
};

}  // namespace qv::test
