// The window frame: captions, keys, refusals, the edit menu, the registry and
// the error handler.
#include "fixture.h"

#include "engine/table.h"
#include "model/progs.h"
#include "shell/widgets.h"
#include "support/waits.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QImage>
#include <QLabel>

#include <cmath>
#include <fstream>

namespace {

using namespace qv;

struct CaptionCase {
    const char* stored;
    const char* shown;
    char hotKey;
    const char* function;
};

TEST(Captions, StoredFormsGiveTextHotKeyAndFunctionKey)
{
    const CaptionCase cases[] = {
        {"下一所\\<N|F4", "下一所&N", 'N', "F4"},
        {"确定[Y]", "确定[&Y]", 'Y', ""},
        {"国家级使用A", "国家级使用&A", 'A', ""},
        {"打印", "打印", 0, ""},
        {"保存\\<S|Ctrl+S", "保存&S", 'S', "Ctrl+S"},
    };
    for (const CaptionCase& c : cases) {
        const shell::Caption cap = shell::parseCaption(c.stored);
        EXPECT_EQ(cap.buttonText(), QString::fromUtf8(c.shown)) << c.stored;
        EXPECT_EQ(cap.hotKey, c.hotKey ? QChar(QLatin1Char(c.hotKey)) : QChar()) << c.stored;
        EXPECT_EQ(cap.function, QKeySequence(QString::fromLatin1(c.function))) << c.stored;
    }
    EXPECT_EQ(shell::caption("退出", 'X').buttonText(), QStringLiteral("退出&X"));
}

class FrameTest : public test::ShellTest {
protected:
    // A window with a grid and one button bound to F4 and Alt+N that reads
    // the grid's first cell.
    shell::Dialog* gridWindow()
    {
        auto* d = new shell::Dialog("testgrid", "测试");
        grid = new QTableWidget(1, 1, d);
        grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("old")));
        d->body()->addWidget(grid);
        button = d->addButton("下一所\\<N|F4", [this] {
            ++presses;
            seen = grid->item(0, 0)->text();
        });
        d->show();
        return d;
    }

    QTableWidget* grid = nullptr;
    QPushButton* button = nullptr;
    int presses = 0;
    QString seen;
};

TEST_F(FrameTest, FunctionKeyCommitsTheCellBeingTypedBeforeTheAction)
{
    shell::Dialog* d = gridWindow();
    EXPECT_EQ(button->text(), QStringLiteral("下一所&N"));
    grid->setFocus();
    grid->setCurrentCell(0, 0);
    grid->editItem(grid->item(0, 0));
    auto* editor = grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("new"));
    QTest::keyClick(editor, Qt::Key_F4);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(seen, QStringLiteral("new"));
    EXPECT_EQ(d->focusWidget(), button);
    // Alt and the hot key press the same button, once.
    QTest::keyClick(grid, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(presses, 2);
}

// Each window catches its own keys, on every control in it, also on one
// added after it came up, and none of another window's.
TEST_F(FrameTest, EachWindowTakesItsOwnKeysOnAllItsControls)
{
    shell::Dialog* d = gridWindow();
    int otherPresses = 0;
    auto* other = new shell::Dialog("other", "另一个");
    auto* otherBox = new QLineEdit(other);
    other->body()->addWidget(otherBox);
    other->addButton("下一所\\<N|F4", [&] { ++otherPresses; });
    activate(d);
    auto* late = new QLineEdit(d);  // added once the window is up
    d->body()->addWidget(late);
    late->show();
    late->setFocus();
    QTest::keyClick(late, Qt::Key_F4);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(otherPresses, 0);
    activate(other);
    QTest::keyClick(otherBox, Qt::Key_F4);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(otherPresses, 1);
    QWidget plain;  // not one of the system's windows: its keys are its own
    auto* plainBox = new QLineEdit(&plain);
    activate(&plain);
    QTest::keyClick(plainBox, Qt::Key_F4);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(otherPresses, 1);
}

// A key whose program or window is not built yet says so plainly; the error
// handler stays out of it and the window stays. A key that left its window
// first frees the menu.
TEST_F(FrameTest, AKeyRunningAProgramNotBuiltSaysSoPlainly)
{
    auto* d = new shell::Dialog("keys", "测试");
    auto* box = new QLineEdit(d);
    d->body()->addWidget(box);
    d->addButton("校验\\<C|F8", [] { progs::run("chknotyet", true, false); });
    d->addButton("退出\\<X|F9", [d] {
        d->leave();
        windows::open("windownotyet");
    });
    model::globals().setLock(true);
    activate(d);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_F8);
    EXPECT_EQ(messages, std::vector<std::string>{"程序 chknotyet 尚未提供"});
    EXPECT_EQ(titles.back(), "信息窗口");
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(model::globals().j1);
    EXPECT_FALSE(std::filesystem::exists(engine::tempDir() / "error.log"));
    QTest::keyClick(box, Qt::Key_F9);
    flush();
    EXPECT_EQ(messages.back(), "窗口 windownotyet 尚未提供");
    EXPECT_FALSE(model::globals().j1);
    EXPECT_FALSE(std::filesystem::exists(engine::tempDir() / "error.log"));
}

TEST_F(FrameTest, EscapeAndCloseAreRefusedButtonsLeave)
{
    shell::Dialog* d = gridWindow();
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_TRUE(d->isVisible());
    d->close();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->objectName(), QStringLiteral("testgrid"));
    EXPECT_FALSE(d->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(d->windowFlags() & Qt::WindowMinimizeButtonHint);
    d->leave();
    EXPECT_FALSE(d->isVisible());
}

// The way a log is printed into a file: a real question, a real file
// chooser and a real notice, each answered by keys. Afterwards the window
// they were opened from has the keyboard again, and its keys work.
TEST_F(FrameTest, TheKeyboardGoesBackToTheWindowAfterRealBoxesAndAFileChooser)
{
    shell::installMessageHandlers();
    auto* d = new shell::Dialog("testback", "测试");
    d->body()->addWidget(new QLineEdit(d));
    const QString wanted = QString::fromStdString((root.path() / "报告.pdf").string());
    QString chosen;
    int runs = 0;
    d->addButton(shell::caption("打印", 'P'), [&] {
        ++runs;
        if (ui::ask("没有可用的打印机。是否将报告保存为 PDF 文件？") != ui::Answer::Yes)
            return;
        chosen = QFileDialog::getSaveFileName(QApplication::activeWindow(), QStringLiteral("保存为 PDF 文件"), wanted,
                                              QString(), nullptr, QFileDialog::DontUseNativeDialog);
        ui::inform("报告已保存为 PDF 文件 " + chosen.toStdString());
    });
    activate(d);
    // Each box or chooser that comes up is answered with Return.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || QApplication::activeWindow() != m || QApplication::activePopupWidget())
            return;
        QTest::keyClick(m->focusWidget() ? m->focusWidget() : m, Qt::Key_Return);
    });
    answer.start(50);
    pressHere(Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(chosen, wanted);
    EXPECT_TRUE(QTest::qWaitFor([d] { return QApplication::activeWindow() == d; }, qv::test::kWaitGuardMs))
        << "the window has not the keyboard";
    // Its keys work at once: Alt+P again, and the question once more.
    pressHere(Qt::Key_P, Qt::AltModifier);
    answer.stop();
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(QTest::qWaitFor([d] { return QApplication::activeWindow() == d; }, qv::test::kWaitGuardMs))
        << "the window has not the keyboard";
}

// A window has no minimise button; minimised anyway, it comes back with the
// main window, and has the keyboard.
TEST_F(FrameTest, AMinimisedWindowComesBackWithTheMainWindow)
{
    main->show();
    activate(main.get());
    shell::Dialog* d = gridWindow();
    activate(d);
    EXPECT_FALSE(d->windowFlags() & Qt::WindowMinimizeButtonHint);
    d->showMinimized();
    main->showMinimized();
    flush();
    ASSERT_TRUE(d->isMinimized());
    main->showNormal();
    main->activateWindow();
    flush();
    EXPECT_TRUE(QTest::qWaitFor([d] { return !d->isMinimized(); }, qv::test::kWaitGuardMs));
    EXPECT_TRUE(QTest::qWaitFor([d] { return QApplication::activeWindow() == d; }, qv::test::kWaitGuardMs))
        << "the window has not the keyboard";
}

// A window is as wide as its contents ask, beyond the two thirds of the
// screen a window is given by default, and never wider than the screen.
TEST_F(FrameTest, AWideWindowTakesTheScreenItNeedsAndNoMore)
{
    const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
    for (const int wants : {screen * 9 / 10, screen * 2}) {
        SCOPED_TRACE(wants);
        auto* d = new shell::Dialog("testwide", "测试");
        auto* wide = new QTableWidget(3, 1, d);
        wide->horizontalHeader()->setMinimumSectionSize(1);
        wide->setColumnWidth(0, wants);
        wide->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
        d->body()->addWidget(wide);
        d->show();
        activate(d);
        EXPECT_GT(d->width(), screen * 2 / 3);
        EXPECT_LE(d->frameGeometry().width(), screen);
        if (wants < screen - 100)
            EXPECT_GE(d->width(), wants);
        d->leave();
        flush();
    }
}

// Where the keyboard is shows: Tab from control to control, the one it
// reaches has a frame in a strong colour, a box of many lines and a picture
// button too.
TEST_F(FrameTest, TheControlWithTheKeyboardHasAFrameAPersonSees)
{
    auto* d = new shell::Dialog("testfocus", "测试");
    auto* first = new QLineEdit(d);
    auto* edit = new QLineEdit(d);
    auto* lines = new QPlainTextEdit(QStringLiteral("本校创建于1952年。"), d);
    lines->setTabChangesFocus(true);
    d->body()->addWidget(first);
    d->body()->addWidget(edit);
    d->body()->addWidget(lines);
    QPushButton* text = d->addButton("确定[Y]", [] {});
    QPushButton* pictureButton = d->addPictureButton("确定.gif", [] {});
    activate(d);
    first->setFocus(Qt::TabFocusReason);
    flush();
    ASSERT_EQ(QApplication::focusWidget(), first);
    const std::vector<QWidget*> controls{edit, lines, text, pictureButton};
    std::vector<QImage> unfocused;
    for (QWidget* w : controls)
        unfocused.push_back(w->grab().toImage());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        QWidget* w = controls[i];
        SCOPED_TRACE(w->metaObject()->className());
        pressHere(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w);
        // A frame round the control: at least its outline once.
        EXPECT_GE(strongChanges(unfocused[i], w->grab().toImage()), w->width() + w->height());
    }
}

// Tab goes from cell to cell of a grid and out of its last cell on to the
// next control, Backtab out of its first cell back to the one before: the
// grid does not start over and keep the keyboard. A cell that takes no
// input ends the grid before it.
TEST_F(FrameTest, TabLeavesAGridFromItsLastCellAndBacktabFromItsFirst)
{
    auto* d = new shell::Dialog("testtab", "测试");
    auto* before = new QLineEdit(d);
    auto* g = new QTableWidget(2, 3, d);
    d->body()->addWidget(before);
    d->body()->addWidget(g);
    QPushButton* after = d->addButton("确定[Y]", [] {});
    auto* shut = new QTableWidgetItem;
    shut->setFlags(Qt::NoItemFlags);
    g->setItem(1, 2, shut);  // the last cell takes no input
    activate(d);
    struct Case {
        int row, column;
        Qt::Key key;
        QWidget* to;
        int toRow, toColumn;
    };
    const Case cases[] = {
        {0, 1, Qt::Key_Tab, g, 0, 2},
        {0, 2, Qt::Key_Tab, g, 1, 0},
        {1, 1, Qt::Key_Tab, after, 1, 1},
        {1, 0, Qt::Key_Backtab, g, 0, 2},
        {0, 0, Qt::Key_Backtab, before, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "/" + std::to_string(c.column) + (c.key == Qt::Key_Tab ? " Tab" : " Backtab"));
        g->setFocus(Qt::TabFocusReason);
        g->setCurrentCell(c.row, c.column);
        pressHere(c.key, c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(QApplication::focusWidget(), c.to);
        EXPECT_EQ(g->currentRow(), c.toRow);
        EXPECT_EQ(g->currentColumn(), c.toColumn);
    }
}

TEST_F(FrameTest, RightClickOpensTheEditMenu)
{
    shell::Dialog* d = gridWindow();
    auto* edit = new QLineEdit(QStringLiteral("abc"), d);
    d->body()->addWidget(edit);
    edit->setFocus();
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(2, 2), edit->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(edit, &e);
    auto* menu = d->findChild<QMenu*>(QStringLiteral("short1"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("快捷菜单"));
    QStringList prompts;
    for (QAction* a : menu->actions())
        prompts << (a->isSeparator() ? QStringLiteral("-") : a->text() + QLatin1Char(' ') + a->shortcut().toString());
    EXPECT_EQ(prompts, (QStringList{"撤消 Ctrl+Z", "-", "剪切 Ctrl+X", "复制 Ctrl+C", "粘贴 Ctrl+V", "清除 Ctrl+D",
                                     "全部选定 Ctrl+A"}));
    menu->actions().last()->trigger();
    EXPECT_EQ(edit->selectedText(), QStringLiteral("abc"));
    menu->close();
}

TEST_F(FrameTest, UnknownWindowNameGivesMessageNamingIt)
{
    try {
        windows::open("gjj999b");
        FAIL() << "no error";
    } catch (const progs::Missing& e) {
        EXPECT_STREQ(e.what(), "窗口 gjj999b 尚未提供");
    }
    EXPECT_TRUE(windows::has("provsele"));
    EXPECT_TRUE(windows::has("tovktjst"));
}

TEST_F(FrameTest, ErrorInsideAStepIsShownLoggedAndTheMenuComesBack)
{
    main->installMenu();
    windows::add("testboom", [](const progs::Args&) -> QWidget* {
        auto* d = new shell::Dialog("testboom", "测试");
        d->addButton(shell::caption("确定", 'Y'), [] { throw engine::TableError("无法打开表 data/gjj231"); });
        return d;
    });
    model::globals().setLock(true);
    auto* d = open<shell::Dialog>("testboom");
    QTest::mouseClick(d->findChild<QPushButton*>(), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("无法打开表 data/gjj231"), std::string::npos);
    EXPECT_EQ(messages[0].find("窗口 测试 "), 0u);
    EXPECT_EQ(titles[0], "信息窗口");
    EXPECT_EQ(windows::find("testboom"), nullptr);
    EXPECT_FALSE(model::globals().j1);
    const std::string log = test::readFile(root / "temp" / "error.log");
    EXPECT_NE(log.find("无法打开表 data/gjj231"), std::string::npos);
    // The program goes on: windows still open.
    EXPECT_NE(open("year1"), nullptr);
}

// The error names the window of its step as a person sees it, by its
// caption, whatever named the step: a button or a key of the window, a
// control's action naming its window or itself, a window that has left
// before it failed. A window without a caption, a step naming no window
// open and an action of no step are said without a name. The log keeps
// the step's name.
TEST_F(FrameTest, AnErrorNamesTheWindowOfItsStepByItsCaption)
{
    main->installMenu();
    enum class Press { Button, Key, Enter };
    struct Case {
        const char* what;
        const char* window;
        const char* caption;
        Press press;
        const char* step;  // of the box's Enter; nullptr: a guard of no step
        bool leaves;       // the action leaves its window before it fails
        const char* said;
    };
    const Case cases[] = {
        {"a button", "testboom", "测试窗口", Press::Button, "", false, "窗口 测试窗口 运行出错，本次操作已中止：\n"},
        {"a key", "testboom", "测试窗口", Press::Key, "", false, "窗口 测试窗口 运行出错，本次操作已中止：\n"},
        {"a control naming its window", "testboom", "测试窗口", Press::Enter, "testboom", false,
         "窗口 测试窗口 运行出错，本次操作已中止：\n"},
        {"a control naming itself", "testboom", "测试窗口", Press::Enter, "boombox", false,
         "窗口 测试窗口 运行出错，本次操作已中止：\n"},
        {"a window that left first", "testboom", "测试窗口", Press::Button, "", true,
         "窗口 测试窗口 运行出错，本次操作已中止：\n"},
        {"a window without a caption", "testbare", "", Press::Button, "", false, "运行出错，本次操作已中止：\n"},
        {"a step naming no open window", "testboom", "测试窗口", Press::Enter, "tovktjst", false,
         "运行出错，本次操作已中止：\n"},
        {"no step", "testboom", "测试窗口", Press::Enter, nullptr, false, "运行出错，本次操作已中止：\n"},
    };
    const std::filesystem::path log = root / "temp" / "error.log";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        auto* d = new shell::Dialog(c.window, c.caption);
        const auto fail = [d, leaves = c.leaves] {
            if (leaves)
                d->leave();
            throw engine::TableError("无法打开表 data/gjj231");
        };
        QPushButton* ok = d->addButton("确定[Y]", fail);
        d->bindKey(QKeySequence(Qt::Key_F5), fail);
        auto* box = new QLineEdit(d);
        box->setObjectName(QStringLiteral("boombox"));
        d->body()->addWidget(box);
        const char* step = c.step;
        QObject::connect(box, &QLineEdit::returnPressed, d, [step, fail] {
            if (step)
                shell::guard(step, fail);
            else
                shell::guard(fail);
        });
        model::globals().setLock(true);
        activate(d);
        QPointer<shell::Dialog> window = d;
        if (c.press == Press::Button) {
            QTest::mouseClick(ok, Qt::LeftButton);
        } else {
            QTest::mouseClick(box, Qt::LeftButton);
            ASSERT_EQ(QApplication::focusWidget(), box);
            pressHere(c.press == Press::Key ? Qt::Key_F5 : Qt::Key_Return);
        }
        flush();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], std::string(c.said) + "无法打开表 data/gjj231");
        EXPECT_FALSE(window);  // the failed step's window is closed
        EXPECT_FALSE(model::globals().j1);
        const std::string logged = test::readFile(log);
        const std::string named = c.press == Press::Enter ? (c.step ? c.step : "-") : c.window;
        EXPECT_NE(logged.find("\t" + named + "\t无法打开表 data/gjj231\n"), std::string::npos) << logged;
        std::filesystem::remove(log);
    }
}

TEST_F(FrameTest, ErrorBeforeTheMenuReturnsToTheCover)
{
    EXPECT_FALSE(shell::guard("provsele", [] { throw std::runtime_error("表 flag1 已损坏"); }));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("表 flag1 已损坏"), std::string::npos);
    EXPECT_NE(windows::find("tovktjst"), nullptr);
    EXPECT_TRUE(model::globals().j1);
}

TEST_F(FrameTest, RealMessageBoxHasTitleIconAndDefaultButton)
{
    shell::installMessageHandlers();
    QString title;
    QString defaultText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        icon = box->icon();
        defaultText = box->defaultButton()->text();
        box->button(QMessageBox::Yes)->click();
    });
    const ui::Answer a = ui::ask("数据校验信息的EXCEL文件已存在！是否覆盖？", ui::Buttons::YesNoCancel, ui::Answer::No);
    EXPECT_EQ(a, ui::Answer::Yes);
    EXPECT_EQ(title, QStringLiteral("信息窗口"));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(defaultText, QStringLiteral("否(&N)"));
}

TEST_F(FrameTest, BrowserTellsEscapeFromCtrlQ)
{
    engine::Table t = model::openTable("provsele");
    const std::filesystem::path path = t.path();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        shell::BrowseEnd end;
    };
    for (const Case c : {Case{Qt::Key_Escape, Qt::NoModifier, shell::BrowseEnd::Escape},
                         Case{Qt::Key_Q, Qt::ControlModifier, shell::BrowseEnd::CtrlQ}}) {
        QTimer::singleShot(0, [c] {
            QWidget* w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr);
            QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, c.key, c.mods);
        });
        const shell::BrowseResult r = shell::browseTable(path, "行政辖区", 3);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(r.record, std::optional<std::size_t>(3));
    }
}

TEST_F(FrameTest, BrowserShowsTheHeadingsGivenAndFieldNamesForTheRest)
{
    engine::Table t = model::openTable("provsele");
    const std::filesystem::path path = t.path();
    const std::string firstName = t.record(0).trimmed("provname");
    struct Case {
        std::vector<std::string> fields;
        std::vector<std::string> headings;
        QStringList shown;
    };
    const Case cases[] = {
        {{"uprov", "provname"}, {"代码", "名称"}, {"代码", "名称"}},
        {{"uprov", "provname"}, {"代码"}, {"代码", "provname"}},
        {{"uprov", "provname"}, {"", "名称"}, {"uprov", "名称"}},
        {{}, {"名称"}, {"名称", "uprov"}},
        {{"provname"}, {}, {"provname"}},
    };
    for (const Case& c : cases) {
        QStringList headers;
        QString firstCell;
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr);
            auto* view = w->findChild<QTableView*>();
            ASSERT_NE(view, nullptr);
            for (int i = 0; i < view->model()->columnCount(); ++i)
                headers << view->model()->headerData(i, Qt::Horizontal).toString();
            firstCell = view->model()->index(0, c.fields.empty() ? 0 : static_cast<int>(c.fields.size()) - 1).data().toString();
            QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
        });
        shell::browseTable(path, "行政辖区", {}, c.fields, c.headings);
        EXPECT_EQ(headers, c.shown);
        EXPECT_EQ(firstCell.trimmed().toStdString(), firstName);
    }
}

}  // namespace

namespace {

using namespace qv;

class StepErrorTest : public test::ShellTest {};

TEST_F(StepErrorTest, DamagedTableBehindTheCoverIsReportedAndTheRunGoesOn)
{
    main->show();
    QWidget* cover = open("tovktjst");
    const std::filesystem::path list = *engine::Table::find(root / "local", "provsele");
    test::writeFile(list, "not a table");
    QTest::mouseClick(child<QPushButton>(cover, "a1.gif"), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("provsele"), std::string::npos);
    EXPECT_EQ(titles[0], "信息窗口");
    EXPECT_EQ(windows::find("provsele"), nullptr);
    // Back on the cover, whose buttons still work.
    QWidget* again = windows::find("tovktjst");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(model::globals().j1);
    EXPECT_EQ(test::readFile(list), "not a table");
    EXPECT_NE(test::readFile(root / "temp" / "error.log").find("provsele"), std::string::npos);
    QTest::mouseClick(child<QPushButton>(again, "a2.gif"), Qt::LeftButton);
    EXPECT_NE(windows::find("exit"), nullptr);
}

}  // namespace
