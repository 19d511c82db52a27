// A figure of a base table that another program wrote and that is no
// number: the entry form opens the school's rows with its cell shown empty
// and marked, says where it stands, and keying the figure and saving mends
// the table; a figure left unkeyed keeps its stored bytes.
#include "fixture.h"
#include "support/waits.h"

#include <QImage>
#include <QMenu>
#include <QMenuBar>

#include <cstring>

namespace qv::test {
namespace {

class UnreadFigure : public IntegrationTest {
protected:
    // The school's rows 01 to 06 of a fixed-row table, x1 = 10, 20 ... and
    // x2 = 1, 2 ...; then the stored bytes of two of its figures replaced,
    // as another program wrote them.
    static void install(const std::string& table)
    {
        {
            engine::Table t = model::openTable(table);
            for (int i = 1; i <= 6; ++i) {
                engine::Record r = t.appendBlank();
                r.setText("xxdm", "10001");
                r.setText("xxmc", "甲大学");
                r.setText("bh", "0" + std::to_string(i));
                r.setText("bhname", "行" + std::to_string(i));
                r.setNum("x1", engine::Decimal(10 * i));
                r.setNum("x2", engine::Decimal(i));
            }
            t.save();
        }
        engine::Table t = engine::Table::open(model::tablePath(table), engine::OpenMode::Exclusive);
        std::memcpy(t.recordBytes(4) + t.fieldOffset(t.field("x1")), "      10a0", 10);
        std::memcpy(t.recordBytes(2) + t.fieldOffset(t.field("x3")), "   1.2.3  ", 10);
        t.save();
    }

    static std::string stored(const std::string& table, std::size_t record, const std::string& field)
    {
        engine::Table t = engine::Table::open(model::tablePath(table));
        return std::string(t.record(record).bytes(t.field(field)));
    }

    // A key where the keyboard is: the open pull-down, else the control
    // with the focus.
    static void press(Qt::Key key)
    {
        QWidget* at = QApplication::activePopupWidget();
        if (!at)
            at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr) << "no control has the keyboard";
        QTest::keyClick(at, key);
        flush();
    }

    // Down the open pull-down until its line beginning with `prompt` is the active one.
    static bool downTo(const QString& prompt)
    {
        auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        for (int i = 0; m && i < 40 && !(m->activeAction() && m->activeAction()->text().startsWith(prompt)); ++i)
            QTest::keyClick(m, Qt::Key_Down);
        return m && m->activeAction() && m->activeAction()->text().startsWith(prompt);
    }

    // 数据编辑 > 高基2X > the table's form, the school chosen with the keys:
    // its grid, once the box over it is answered.
    forms::EntryForm* openFromMenu(const std::string& table)
    {
        activate(main.get());
        QTest::keyClick(main.get(), Qt::Key_B, Qt::AltModifier);
        flush();
        EXPECT_TRUE(downTo(QStringLiteral("高基2X ")));
        press(Qt::Key_Right);
        EXPECT_TRUE(downTo(QString::fromStdString("高基" + table.substr(3) + " ")));
        press(Qt::Key_Return);
        auto* chooser = dynamic_cast<forms::EntryForm*>(windows::find(table + "a"));
        EXPECT_NE(chooser, nullptr);
        if (!chooser)
            return nullptr;
        activate(chooser);
        auto* combo = chooser->findChild<shell::CodeCombo*>("school");
        EXPECT_NE(combo, nullptr);
        if (!combo)
            return nullptr;
        enterRow(combo, "10001");
        forms::EntryForm* f = grid(table);
        // The box over the grid, answered with Enter.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.empty() && !QApplication::activeModalWidget(); },
                                    qv::test::kWaitGuardMs));
        flush();
        return f;
    }

    static QColor shade(forms::EntryForm* f, int row, const std::string& field)
    {
        forms::GridView* v = f->view();
        const QRect cell = v->visualRect(f->model()->index(row, f->model()->columnOf(field)));
        return v->viewport()->grab().toImage().pixelColor(cell.center());
    }
};

// 数据编辑 > 高基2X > the table's form, the school chosen with the keys: the
// form says where the figures stand and puts the cursor on the first, shown
// empty and marked; its figure keyed and saved (F7) is a sound number of the
// table, the one left unkeyed keeps its bytes, and F9 leaves the form with
// the menu free.
TEST_F(UnreadFigure, TheFormShowsItEmptyAndMarkedAndTheFigureKeyedOverItIsStored)
{
    addSchool("10001", "甲大学");
    main->installMenu();
    main->show();
    answerRealBoxesWithEnter();
    for (const char* table : {"gjj231", "gjj24"}) {
        SCOPED_TRACE(table);
        install(table);
        messages.clear();
        forms::EntryForm* f = openFromMenu(table);
        ASSERT_NE(f, nullptr);

        EXPECT_EQ(messages, std::vector<std::string>{"表 " + std::string(table) +
                                                     " 中下列数据不是数值，在表格中显示为空并标为红色：\n"
                                                     "第 3 条记录的字段 x3：“   1.2.3  ”\n"
                                                     "第 5 条记录的字段 x1：“      10a0”\n"
                                                     "在该格输入数值并保存即可改正；未输入的格保存时保持原样。"});
        EXPECT_FALSE(std::filesystem::exists(root / "temp" / "error.log"));
        // The cursor on the first of them, the keyboard in the grid again.
        EXPECT_EQ(QApplication::activeWindow(), f);
        EXPECT_EQ(QApplication::focusWidget(), f->view());
        forms::GridModel* m = f->model();
        EXPECT_EQ(f->view()->currentIndex(), m->index(2, m->columnOf("x3")));
        EXPECT_EQ(m->data(m->index(4, m->columnOf("x1")), Qt::DisplayRole).toString(), QString());
        EXPECT_EQ(m->data(m->index(3, m->columnOf("x1")), Qt::DisplayRole).toString(), QStringLiteral("40"));
        const QColor marked = shade(f, 4, "x1");
        const QColor sound = shade(f, 3, "x1");
        EXPECT_NE(marked, sound);
        EXPECT_GT(marked.red() - marked.blue(), 60);

        // Down to row 5, left to its x1 (x1 x2 x3: two cells), and the figure keyed.
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Left);
        press(Qt::Key_Left);
        ASSERT_EQ(f->view()->currentIndex(), m->index(4, m->columnOf("x1")));
        typeText("50");
        press(Qt::Key_Return);
        EXPECT_EQ(m->data(m->index(4, m->columnOf("x1")), Qt::DisplayRole).toString(), QStringLiteral("50"));
        EXPECT_NE(shade(f, 4, "x1"), marked);
        press(Qt::Key_F7);
        EXPECT_EQ(stored(table, 4, "x1"), "        50");
        EXPECT_EQ(stored(table, 2, "x3"), "   1.2.3  ");
        EXPECT_EQ(stored(table, 4, "x2"), "         5");
        EXPECT_EQ(stored(table, 3, "x1"), "        40");
        EXPECT_EQ(grid(table), f);
        EXPECT_EQ(messages.size(), 1u) << messages.back();

        press(Qt::Key_F9);
        EXPECT_EQ(windows::find(std::string(table) + "b"), nullptr);
        EXPECT_FALSE(model::globals().j1);
    }
}

// 高基212 through the menu over a figure with a NUL inside: the box over
// the grid says that it must be keyed before the save; Alt+S is refused
// with a box naming it and, after Enter, the keyboard is on it: the figure
// typed lands in it, Return takes it, and Alt+S stores it.
TEST_F(UnreadFigure, AfterTheSaveOfAPerMajorGridIsRefusedTheKeyboardIsOnTheFigureItNames)
{
    addSchool("10001", "甲大学");
    {
        engine::Table t = model::openTable("gjj212");
        for (const char* code : {"001", "210", "211"}) {
            engine::Record r = t.appendBlank();
            r.setText("xxdm", "10001");
            r.setText("xxmc", "甲大学");
            r.setText("zydm", code);
            for (const std::string& f : forms::cellFields(model::layout("gjj212")))
                r.setNum(f, engine::Decimal(20));
        }
        t.save();
    }
    {
        engine::Table t = engine::Table::open(model::tablePath("gjj212"), engine::OpenMode::Exclusive);
        std::memcpy(t.recordBytes(1) + t.fieldOffset(t.field("x3")), std::string("      3\0" "08", 10).data(), 10);
        t.save();
    }
    main->installMenu();
    main->show();
    answerRealBoxesWithEnter();
    forms::EntryForm* f = openFromMenu("gjj212");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(messages, std::vector<std::string>{"表 gjj212 中下列数据不是数值，在表格中显示为空并标为红色：\n"
                                                 "第 2 条记录的字段 x3：“      3\\x0008”\n"
                                                 "在该格输入数值并保存即可改正；该格未输入数值时不能保存。"});
    forms::GridModel* m = f->model();
    const QModelIndex figure = m->index(1, m->columnOf("x3"));
    EXPECT_EQ(f->view()->currentIndex(), figure);

    press(Qt::Key_Right);  // away from it first
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    flush();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "数据没有保存成功，修改仍保留在表格中：表 gjj212 第 2 条记录（学校 10001）的字段 x3 "
                           "含有零字节（NUL），不是数值");
    EXPECT_EQ(QApplication::activeWindow(), f);
    EXPECT_EQ(QApplication::focusWidget(), f->view());
    EXPECT_EQ(f->view()->currentIndex(), figure);

    typeText("308");
    press(Qt::Key_Return);
    EXPECT_EQ(messages.size(), 2u) << messages.back();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    flush();
    EXPECT_EQ(messages.size(), 2u) << messages.back();
    EXPECT_EQ(stored("gjj212", 1, "zydm"), "210       ");
    EXPECT_EQ(stored("gjj212", 1, "x3"), "       308");
    forms::EntryForm* after = grid("gjj212");
    ASSERT_NE(after, nullptr);
    activate(after);
    QTest::keyClick(after, Qt::Key_F9);
    flush();
    EXPECT_EQ(windows::find("gjj212b"), nullptr);
}

}  // namespace
}  // namespace qv::test
