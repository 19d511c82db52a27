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
#include "shell/dialogs.h"
#include "shell/frame.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"
#include "shell/windows.h"
#include "support/tempdir.h"
#include "support/waits.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QFontMetrics>
#include <QImage>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
        // Whatever the machine has installed: a calculator only where a test says so.
        shell::setCalculatorLauncher([this] {
            ++calculatorStarts;
            return calculatorInstalled;
        });
        main = std::make_unique<shell::MainWindow>();
    }

    void TearDown() override
    {
        shell::closeAllDialogs();
        flush();
        main.reset();
        ui::setMessageHandler({});
        ui::setWaitHandler({});
        shell::setCalculatorLauncher({});
    }

public:
    static void flush()
    {
        // What a step posts (a list dropping open, a window taking the
        // keyboard, the next window) may post more: a few rounds.
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // Pixels that look strongly other in `b` than in `a` (within `r` when
    // given): a frame drawn round a control, a pad marked on a bar.
    static int strongChanges(const QImage& a, const QImage& b, QRect r = {})
    {
        if (r.isNull())
            r = QRect(0, 0, std::min(a.width(), b.width()), std::min(a.height(), b.height()));
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
                if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 150)
                    ++n;
            }
        return n;
    }

    // ---- the way a person meets a window ----

    // Waits until a window is the active one, as it is when it comes up on a
    // desktop; what it does then (a list dropping open) is done.
    static void activate(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w, qv::test::kWaitGuardMs))
            << w->objectName().toStdString() << " never became active";
        flush();
    }

    static bool listOpen(const QComboBox* c) { return c->view()->isVisible(); }

    // The row of a combo's list holding `text` in its shown column (-1: none).
    static int rowOf(const QComboBox* c, const std::string& text)
    {
        for (int i = 0; i < c->model()->rowCount(); ++i)
            if (c->model()->index(i, c->modelColumn()).data().toString() == QString::fromStdString(text))
                return i;
        return -1;
    }

    // Clicks that row in the combo's open list.
    static void clickRow(QComboBox* c, const std::string& text)
    {
        ASSERT_TRUE(listOpen(c)) << "the list of " << c->objectName().toStdString() << " is not open";
        const int r = rowOf(c, text);
        ASSERT_GE(r, 0) << text << " is not in the list";
        QAbstractItemView* v = c->view();
        const QRect cell = v->visualRect(c->model()->index(r, c->modelColumn()));
        // A list takes no click in the first moments after it opened (the
        // release of the click that opened it); a person is never that
        // quick. Twice that long, so that the list has seen the time pass.
        QTest::qWait(2 * QApplication::doubleClickInterval());
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, cell.center());
        flush();
    }

    // Walks the combo's open list to that row with the arrow keys and presses Enter.
    static void enterRow(QComboBox* c, const std::string& text)
    {
        ASSERT_TRUE(listOpen(c)) << "the list of " << c->objectName().toStdString() << " is not open";
        const int r = rowOf(c, text);
        ASSERT_GE(r, 0) << text << " is not in the list";
        QAbstractItemView* v = c->view();
        for (int n = 0; n <= c->model()->rowCount() && v->currentIndex().row() != r; ++n)
            QTest::keyClick(v, v->currentIndex().row() < r ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(v->currentIndex().row(), r);
        QTest::keyClick(v, Qt::Key_Return);
        flush();
    }

    // A key pressed where the keyboard is: the focused control of the active window.
    static void pressHere(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr) << "no control has the keyboard";
        QTest::keyClick(at, key, modifiers);
        flush();
    }
    // Types characters one by one where the keyboard is (the first may open
    // a cell's editor, which then takes the others).
    static void typeText(const std::string& text)
    {
        for (char c : text) {
            QWidget* at = QApplication::focusWidget();
            ASSERT_NE(at, nullptr) << "no control has the keyboard";
            QTest::keyClick(at, c);
        }
        flush();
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
        if (w)
            activate(w);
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

protected:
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

    // Real message boxes in the place of the recording seam: each is shown
    // over the window the user is in and answered with Enter once it has
    // the keyboard, as a person does; their texts are recorded all the same.
    void answerRealBoxesWithEnter()
    {
        shell::installMessageHandlers();
        ui::setMessageHandler([this, real = ui::setMessageHandler({})](const ui::Message& m) {
            messages.push_back(m.text);
            return real(m);
        });
        QObject::connect(&boxAnswer_, &QTimer::timeout, [] {
            QWidget* box = QApplication::activeModalWidget();
            if (box && QApplication::activeWindow() == box)
                QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
        });
        boxAnswer_.start(50);
    }

    // Types text where the keyboard is, one character after the other, as a
    // keyboard (or an input method) hands it over: also Chinese characters.
    static void typeChars(const QString& text)
    {
        for (QChar c : text) {
            QWidget* at = QApplication::focusWidget();
            ASSERT_NE(at, nullptr) << "no control has the keyboard";
            QTest::sendKeyEvent(QTest::Click, at, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        flush();
    }

    // True when a cell of the grid shows `text` whole, not cut: the room the
    // style gives a cell's text (its rectangle less the text margins) is as
    // wide as the text.
    static bool showsWhole(const QTableView* grid, const QModelIndex& at, const QString& text)
    {
        QStyleOptionViewItem o;
        o.initFrom(grid->viewport());
        o.rect = grid->visualRect(at);
        o.font = grid->font();
        o.fontMetrics = grid->fontMetrics();
        o.text = text;
        o.features = QStyleOptionViewItem::HasDisplay;
        const QRect room = grid->style()->subElementRect(QStyle::SE_ItemViewItemText, &o, grid);
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        return QFontMetricsF(grid->font()).horizontalAdvance(text) <= room.width() - 2 * margin;
    }

    // True when a text box shows its whole text: the room its style gives
    // the text (less the text margins, the line's margin of 2 either side and
    // the cursor's place behind the text) is as wide as the text.
    static bool boxShowsWhole(const QLineEdit* box)
    {
        QStyleOptionFrame o;
        o.initFrom(box);
        o.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, box) : 0;
        o.midLineWidth = 0;
        o.state |= QStyle::State_Sunken;
        const QRect room =
            box->style()->subElementRect(QStyle::SE_LineEditContents, &o, box).marginsRemoved(box->textMargins());
        return qRound(QFontMetricsF(box->font()).horizontalAdvance(box->text())) + 1 <= room.width() - 2 * 2;
    }

    // True when a text box, as it paints, shows its text from the first
    // character: the place at its left edge lies before that character.
    static bool boxShowsStart(QLineEdit* box)
    {
        box->repaint();
        return box->cursorPositionAt(QPoint(0, box->height() / 2)) == 0;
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
    bool calculatorInstalled = false;  // what the calculator launch finds
    int calculatorStarts = 0;          // launches tried

private:
    QTimer boxAnswer_;
};

}  // namespace qv::test
