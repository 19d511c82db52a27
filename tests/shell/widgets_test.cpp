// Message boxes and wait windows of the seam, masked boxes, the code combo.
#include "fixture.h"

#include "shell/widgets.h"
#include "support/waits.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using namespace qv;

class SeamTest : public test::ShellTest {
protected:
    void SetUp() override
    {
        test::ShellTest::SetUp();
        shell::installMessageHandlers();
    }
};

TEST_F(SeamTest, BoxesOfferTheirButtonsAndEscapeGivesTheLastChoice)
{
    struct Case {
        ui::Buttons buttons;
        ui::Answer preset;
        QStringList texts;
        QString defaultText;
        ui::Answer onEscape;
    };
    const Case cases[] = {
        {ui::Buttons::Ok, ui::Answer::Ok, {"确定"}, "确定", ui::Answer::Ok},
        {ui::Buttons::OkCancel, ui::Answer::Cancel, {"确定", "取消"}, "取消", ui::Answer::Cancel},
        {ui::Buttons::YesNo, ui::Answer::Yes, {"是(&Y)", "否(&N)"}, "是(&Y)", ui::Answer::No},
        {ui::Buttons::YesNoCancel, ui::Answer::No, {"是(&Y)", "否(&N)", "取消"}, "否(&N)", ui::Answer::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultText.toStdString());
        QStringList texts;
        QString defaultText;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* b : box->buttons())
                texts << b->text();
            defaultText = box->defaultButton()->text();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        const ui::Answer a = ui::show(ui::Message{ui::Icon::Warning, c.buttons, c.preset, "表 gjj11 不存在"});
        texts.sort();
        QStringList expected = c.texts;
        expected.sort();
        EXPECT_EQ(texts, expected);
        EXPECT_EQ(defaultText, c.defaultText);
        EXPECT_EQ(a, c.onEscape);
    }
}

TEST_F(SeamTest, WaitWindowStaysOrWaitsForAKey)
{
    main->show();
    ui::wait("正在生成综表，请稍候……");
    QLabel* w = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->objectName() == QStringLiteral("wait"))
            w = qobject_cast<QLabel*>(t);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->text(), QStringLiteral("正在生成综表，请稍候……"));
    ui::clearWait();
    EXPECT_FALSE(w->isVisible());

    bool shownWhileWaiting = false;
    QTimer::singleShot(20, [&] {
        shownWhileWaiting = w->isVisible() && w->text() == QStringLiteral("按任意键继续");
        QTest::keyClick(main.get(), Qt::Key_Space);
    });
    ui::wait("按任意键继续", ui::WaitEnd::KeyOrClick);
    EXPECT_TRUE(shownWhileWaiting);
    EXPECT_FALSE(w->isVisible());
}

// No box is larger than the screen. A list of 400 tables scrolls inside the
// box, which stands on the screen with its buttons: Tab to the list, the
// page key to its last line, Enter answers. A short text is boxed as ever; a
// wait message shows the lines that fit.
TEST_F(SeamTest, ALongTextScrollsInsideABoxThatFitsTheScreen)
{
    main->show();
    std::string list = "启动时下列表文件不存在，已新建为空表：";
    for (int i = 0; i < 400; ++i)
        list += "\n" + (root / "data" / ("gjz" + std::to_string(100 + i) + ".dbf")).string();
    struct Case {
        const char* name;
        std::string text;
        std::function<void(const std::string&)> show;
        bool scrolls;
    };
    const Case cases[] = {
        {"inform", list, [](const std::string& t) { ui::inform(t); }, true},
        {"warn", list, [](const std::string& t) { ui::warn(t); }, true},
        {"ask", list + "\n是否继续？", [](const std::string& t) { ui::ask(t); }, true},
        {"short", "表 gjj11 不存在", [](const std::string& t) { ui::warn(t); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = true;
            EXPECT_TRUE(QTest::qWaitForWindowActive(box, qv::test::kWaitGuardMs));
            flush();  // what the box does once it is up (a new layout) is done
            const auto keyboard = [box] { return QApplication::focusWidget() ? QApplication::focusWidget() : box; };
            const QRect screen = box->screen()->availableGeometry();
            EXPECT_TRUE(screen.contains(box->frameGeometry())) << box->width() << "x" << box->height();
            for (QAbstractButton* b : box->buttons())
                EXPECT_TRUE(screen.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()))) << b->text().toStdString();
            auto* text = box->findChild<QScrollArea*>(QStringLiteral("messageText"));
            EXPECT_EQ(text != nullptr, c.scrolls);
            if (text) {
                for (int i = 0; i < 4 && QApplication::focusWidget() != text; ++i)
                    QTest::keyClick(keyboard(), Qt::Key_Tab);
                ASSERT_EQ(QApplication::focusWidget(), text);
                // As tall as the screen has room for; each line whole, no scrolling sideways.
                EXPECT_GE(text->viewport()->height(), screen.height() / 2);
                EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0);
                QScrollBar* bar = text->verticalScrollBar();
                EXPECT_GT(bar->maximum(), 0);
                for (int i = 0; i < 1000 && bar->value() < bar->maximum(); ++i)
                    QTest::keyClick(text, Qt::Key_PageDown);
                EXPECT_EQ(bar->value(), bar->maximum());
                // The last line is in view.
                QWidget* lines = text->widget();
                EXPECT_LE(lines->mapTo(text->viewport(), QPoint(0, lines->height())).y(), text->viewport()->height());
            }
            QTest::keyClick(keyboard(), Qt::Key_Return);
        });
        c.show(c.text);
        EXPECT_TRUE(seen);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Enter has not answered the box";
    }

    ui::wait(list);
    QLabel* w = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->objectName() == QStringLiteral("wait"))
            w = qobject_cast<QLabel*>(t);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->screen()->availableGeometry().contains(w->geometry())) << w->width() << "x" << w->height();
    EXPECT_TRUE(w->text().startsWith(QStringLiteral("启动时下列表文件不存在，已新建为空表：\n")));
    EXPECT_TRUE(w->text().endsWith(QStringLiteral("\n……")));
    ui::clearWait();
}

TEST(MaskedEdit, DigitMaskTakesDigitsOnly)
{
    struct Case {
        const char* mask;
        const char* typed;
        const char* value;
        bool complete;
    };
    const Case cases[] = {
        {"99999", "10001", "10001", true},
        {"99999", "12a45", "1245", false},
        {"99999", "123", "123", false},
        {"999", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        shell::MaskedEdit e(c.mask);
        e.setFocus();
        e.setCursorPosition(0);
        QTest::keyClicks(&e, QString::fromUtf8(c.typed));
        EXPECT_EQ(e.value(), c.value);
        EXPECT_EQ(e.complete(), c.complete);
    }
}

// The masked box as a person meets it: stored blanks, a click anywhere in
// it, Tab into it, the window's first focus; typing then fills its places.
TEST_F(SeamTest, AMaskedBoxTakesWhatIsTypedAfterAClickOrTab)
{
    enum class Way { ClickRight, ClickLeft, Tab, FirstFocus };
    struct Case {
        Way way;
        const char* stored;
        const char* typed;
        const char* value;
    };
    const Case cases[] = {
        {Way::ClickRight, "", "1234567890", "1234567890"},
        {Way::ClickRight, "          ", "12345", "12345"},
        {Way::ClickRight, "123", "45", "12345"},       // behind the typed text: its end
        {Way::ClickLeft, "12345", "9", "92345"},       // typing overwrites the place
        {Way::Tab, "12345", "67", "67345"},            // Tab: the first place
        {Way::FirstFocus, "", "4111000001", "4111000001"},
        {Way::FirstFocus, "          ", "41", "41"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + "/" + c.typed);
        QWidget w;
        auto* before = new QLineEdit(&w);
        auto* box = new shell::MaskedEdit("9999999999", &w);
        before->move(0, 0);
        box->setGeometry(0, 40, 300, 30);
        box->setValue(c.stored);
        if (c.way == Way::FirstFocus)
            box->setFocus();
        activate(&w);
        switch (c.way) {
        case Way::ClickRight: QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, 15)); break;
        case Way::ClickLeft: QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(2, 15)); break;
        case Way::Tab:
            before->setFocus();
            QTest::keyClick(before, Qt::Key_Tab);
            break;
        case Way::FirstFocus: break;
        }
        flush();
        ASSERT_TRUE(box->hasFocus());
        typeText(c.typed);
        EXPECT_EQ(box->value(), c.value);
    }
}

// A notice that does not wait goes at the user's next key or click, which
// reaches its control as usual; one that waits lets the click through too.
TEST_F(SeamTest, NoticesGoAtTheNextKeyOrClickAndTheClickCounts)
{
    QWidget w;
    auto* box = new QLineEdit(&w);
    auto* button = new QPushButton(QStringLiteral("下一步"), &w);
    button->move(0, 40);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    activate(&w);
    box->setFocus();
    auto notice = [] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == QStringLiteral("wait"))
                return t;
        return static_cast<QWidget*>(nullptr);
    };
    ui::wait("置换完成!");
    ASSERT_NE(notice(), nullptr);
    EXPECT_TRUE(notice()->isVisible());
    QTest::keyClick(box, Qt::Key_A);
    EXPECT_FALSE(notice()->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("a"));

    ui::wait("删除完成!");
    EXPECT_TRUE(notice()->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(notice()->isVisible());
    EXPECT_EQ(clicks, 1);

    QTimer::singleShot(20, [&] { QTest::mouseClick(button, Qt::LeftButton); });
    ui::wait("完成！", ui::WaitEnd::KeyOrClick);
    EXPECT_FALSE(notice()->isVisible());
    EXPECT_EQ(clicks, 2);  // the click that ended the wait was not swallowed
}

// A box that comes up while a notice waits for a key (a message that was
// due once control is back in the event loop) takes the keys itself: Enter
// answers it, and the notice goes at the next key after that.
TEST_F(SeamTest, ABoxOverANoticeThatWaitsTakesItsOwnKeys)
{
    activate(main.get());
    bool answered = false, stillWaiting = false;
    QTimer::singleShot(0, [&] {
        ui::inform("已打印到 PDF 文件，共 6 个");
        answered = true;
        QTimer::singleShot(0, [&] {
            QWidget* notice = nullptr;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->objectName() == QStringLiteral("wait"))
                    notice = t;
            stillWaiting = notice && notice->isVisible();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : main.get(), Qt::Key_Space);
        });
    });
    // Enter where the keyboard is, once the box has it; a box that does not
    // take it is closed in the end, so that the test ends.
    QTimer press;
    int tries = 0;
    QObject::connect(&press, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || QApplication::activeWindow() != box)
            return;
        if (++tries > 40)
            box->close();
        else
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
    });
    press.start(50);
    ui::wait("文件 gjz131.dbf 不是有效的表文件", ui::WaitEnd::KeyOrClick);
    press.stop();
    EXPECT_TRUE(answered);
    EXPECT_EQ(tries, 1) << "the box did not take Enter";
    EXPECT_TRUE(stillWaiting) << "the key for the box ended the notice";
}

class ComboTest : public test::ShellTest {};

TEST_F(ComboTest, CodeComboReadsTwoColumnsFilteredAndSortedAndKeepsItsValue)
{
    addSchools({{"10003", "丙大学", "11"}, {"10001", "甲大学", "11"}, {"20001", "乙学院", "12"}});
    shell::CodeCombo combo;
    combo.setSource(root / "data" / "gjj11", "xxdm", "xxmc");
    combo.setCode("99999");
    combo.reload();
    EXPECT_EQ(combo.rowCount(), 3);
    EXPECT_EQ(combo.rows()[0].first, "10003");  // stored order
    EXPECT_EQ(combo.code(), "99999");           // not a row: the value stays
    EXPECT_EQ(combo.name(), "");
    combo.setSortByCode(true);
    combo.setFilter([](const std::string&, const std::string& name) { return name.find("大学") != std::string::npos; });
    combo.setCode("10003");
    combo.reload();
    ASSERT_EQ(combo.rowCount(), 2);
    EXPECT_EQ(combo.rows()[0], (std::pair<std::string, std::string>{"10001", "甲大学"}));
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(combo.name(), "丙大学");
    EXPECT_EQ(combo.model()->columnCount(), 2);
}

}  // namespace
