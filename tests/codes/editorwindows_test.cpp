// What the code editors' windows show and which keys they answer, driven
// through the shown windows.
#include "fixture.h"

#include "model/globals.h"
#include "shell/widgets.h"
#include "support/waits.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace qv::test {
namespace {

using codes::Action;
using codes::CodeChooser;
using codes::CodeEditor;

class EditorWindowTest : public CodesTest {
protected:
    // Opens an editor as its chooser does: the code in its hand-over field.
    CodeEditor* openEditor(const char* name, const char* field, const std::string& code)
    {
        shell::setControl("xxflag1", {{field, code}});
        windows::open(name);
        auto* e = window<CodeEditor>(name);
        EXPECT_NE(e, nullptr) << name;
        if (e)
            EXPECT_TRUE(QTest::qWaitForWindowActive(e, qv::test::kWaitGuardMs)) << name;
        return e;
    }

    CodeChooser* openChooser(const char* name)
    {
        model::globals().setLock(true);
        progs::run("combtemp", std::string("\\Quenvar\\data\\gjj11"));
        windows::open(name);
        return window<CodeChooser>(name);
    }

    static void press(QWidget* w, Qt::Key key)
    {
        QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, key);
        flush();
    }


    static std::vector<std::string> headers(QWidget* w)
    {
        std::vector<std::string> out;
        auto* grid = w->findChild<QTableWidget*>();
        if (!grid)
            return out;
        for (int c = 0; c < grid->columnCount(); ++c)
            out.push_back(grid->horizontalHeaderItem(c)->text().toStdString());
        return out;
    }

    static QPushButton* buttonShowing(QWidget* w, const QString& text)
    {
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
};

TEST_F(EditorWindowTest, F2StartsTheCalculatorOnlyInTheInstitutionEditors)
{
    addSchool("10001", "甲大学", "11");
    struct Case {
        const char* editor;
        const char* field;
        const char* code;
        bool f2;
    };
    const Case cases[] = {
        {"gjj11b", "xxdm", "10001", true},    {"gjj11bqg", "xxdm", "10001", true},
        {"prov_codb", "provcode", "11", false}, {"xxjbzb", "xxjbz", "360", false},
        {"yjxzyb", "zydmcode", "", false},     {"gxxzyb", "zydmcode", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editor);
        CodeEditor* e = openEditor(c.editor, c.field, c.code);
        ASSERT_NE(e, nullptr);
        messages.clear();
        calculatorStarts = 0;
        press(e, Qt::Key_F2);
        EXPECT_EQ(!messages.empty(), c.f2);
        EXPECT_EQ(calculatorStarts, c.f2 ? 1 : 0);
        // The picture button starts it by the mouse in every one of them.
        messages.clear();
        QTest::mouseClick(e->button(Action::Calculator), Qt::LeftButton);
        flush();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("没有找到计算器程序"), std::string::npos);
        shell::closeAllDialogs();
        flush();
    }
}

// Tab in the editor of a grid's last cell keeps what was typed and goes on
// to the next control, as Tab from the cell without an editor does: the
// grid does not start over at its first cell with the keyboard in it.
TEST_F(EditorWindowTest, TabOutOfTheLastCellAfterAnEditKeepsItAndGoesOn)
{
    addSchool("10001", "甲大学", "11");
    addMajors("yjzydm", {{"020299", "新专业乙"}});
    addMajors("gxzydm", {{"5101990", "高校新专业"}});
    struct Case {
        const char* editor;
        const char* field;
        const char* code;
    };
    const Case cases[] = {
        {"gjj11b", "xxdm", "10001"}, {"gjj11bqg", "xxdm", "10001"},  {"prov_codb", "provcode", "11"},
        {"xxjbzb", "xxjbz", "360"},  {"yjxzyb", "zydmcode", "020299"}, {"gxxzyb", "zydmcode", "5101990"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editor);
        CodeEditor* e = openEditor(c.editor, c.field, c.code);
        ASSERT_NE(e, nullptr);
        QTableWidget* grid = e->grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        flush();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
        flush();
        const int row = grid->currentRow(), column = grid->currentColumn();
        ASSERT_EQ(row, grid->rowCount() - 1);
        ASSERT_EQ(column, grid->columnCount() - 1);
        typeChars(QStringLiteral("7"));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(grid->isAncestorOf(editor));
        const QString typed = editor->text();
        pressHere(Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        ASSERT_NE(now, nullptr);
        EXPECT_FALSE(now == grid || grid->isAncestorOf(now)) << now->metaObject()->className();
        EXPECT_EQ(now->window(), e);
        EXPECT_EQ(grid->item(row, column) ? grid->item(row, column)->text() : QString(), typed);
        EXPECT_EQ(grid->currentRow(), row);
        shell::closeAllDialogs();
        flush();
    }
}

// The column heads of the institution editors read whole; each cell takes
// what its field holds and shows it whole: a school name of 36 characters
// stops at the field's 30, and the widest text of every column reads whole
// in its cell (the rest of the grid is reached by scrolling).
TEST_F(EditorWindowTest, TheInstitutionEditorsShowTheirHeadsAndFieldsWhole)
{
    addSchool("10001", "甲大学", "11");
    for (const char* name : {"gjj11b", "gjj11bqg"}) {
        SCOPED_TRACE(name);
        CodeEditor* e = openEditor(name, "xxdm", "10001");
        ASSERT_NE(e, nullptr);
        QTableWidget* grid = e->grid();
        const QFontMetrics heads(grid->horizontalHeader()->font());
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QString head = grid->horizontalHeaderItem(c)->text();
            EXPECT_GE(grid->columnWidth(c), heads.horizontalAdvance(head)) << head.toStdString();
        }
        const QModelIndex first = grid->model()->index(0, 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
        flush();
        const QString typed = QString(18, QChar(0x4e19)) + QString(18, QChar(0x4e01));
        typeChars(typed);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), typed.left(30));
        pressHere(Qt::Key_Return);
        EXPECT_EQ(e->cell(0, "xxmc"), typed.left(30).toStdString());
        const std::vector<codes::GridColumn>& columns = codes::schoolSpec().columns;
        ASSERT_EQ(grid->columnCount(), static_cast<int>(columns.size()));
        for (int c = 0; c < grid->columnCount(); ++c) {
            const std::string& field = columns[static_cast<std::size_t>(c)].field;
            const auto& fields = model::layout("gjj11").fields;
            const auto f = std::find_if(fields.begin(), fields.end(), [&](const engine::Field& x) { return x.name == field; });
            ASSERT_NE(f, fields.end()) << field;
            // The widest a field holds: half as many Chinese characters, or as many digits, as its bytes.
            for (const QString& widest : {QString(f->width / 2, QChar(0x56fd)), QString(f->width, QLatin1Char('9'))})
                EXPECT_TRUE(showsWhole(grid, grid->model()->index(0, c), widest)) << field;
        }
        shell::closeAllDialogs();
        flush();
    }
}

// The type, nature and sponsor lists drop open as Enter reaches them from
// the grid's last column, each row as tall as the others: the first entry
// ("360Harnel", no Chinese in it) is not drawn lower than its text.
TEST_F(EditorWindowTest, TheSchoolListsOpenWithEveryEntryWhole)
{
    addSchool("10001", "甲大学", "11");
    CodeEditor* e = openEditor("gjj11b", "xxdm", "10001");
    ASSERT_NE(e, nullptr);
    QTableWidget* grid = e->grid();
    const QModelIndex last = grid->model()->index(0, grid->columnCount() - 1);
    grid->scrollTo(last);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(last).center());
    pressHere(Qt::Key_Return);
    for (QComboBox* list : {e->typeList(), e->natureList(), e->sponsorList()}) {
        SCOPED_TRACE(list->objectName().toStdString());
        ASSERT_TRUE(QTest::qWaitFor([list] { return listOpen(list); }, qv::test::kWaitGuardMs));
        QAbstractItemView* v = list->view();
        int tallest = 0;
        for (int r = 0; r < list->count(); ++r)
            tallest = std::max(tallest, v->visualRect(v->model()->index(r, 0)).height());
        EXPECT_EQ(v->visualRect(v->model()->index(0, 0)).top(), 0);
        for (int r = 0; r < list->count(); ++r)
            EXPECT_EQ(v->visualRect(v->model()->index(r, 0)).height(), tallest) << list->itemText(r).toStdString();
        QTest::keyClick(v, Qt::Key_Return);  // takes the entry and moves on
        flush();
    }
}

TEST_F(EditorWindowTest, TheMergeButtonShowsItsFunctionKey)
{
    addSchool("10001", "甲大学", "11");
    setSchool("10001", true);
    for (const char* name : {"gjj11b", "gjj11bqg"}) {
        SCOPED_TRACE(name);
        CodeEditor* e = openEditor(name, "xxdm", "10001");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->button(Action::Merge)->text(), QStringLiteral("分校合并&M|F10"));
        EXPECT_EQ(e->button(Action::Next)->text(), QStringLiteral("下一所&N"));
        shell::closeAllDialogs();
        flush();
    }
    for (const char* name : {"gjj11a", "gjj11aqg"}) {
        SCOPED_TRACE(name);
        CodeChooser* c = openChooser(name);
        ASSERT_NE(c, nullptr);
        QPushButton* merge = buttonShowing(c, QStringLiteral("分校合并M|F10"));
        ASSERT_NE(merge, nullptr);
        EXPECT_FALSE(merge->isEnabled());
        shell::closeAllDialogs();
        flush();
    }
}

TEST_F(EditorWindowTest, EachInstitutionChooserShowsItsOwnLayout)
{
    CodeChooser* c = openChooser("gjj11a");
    ASSERT_NE(c, nullptr);
    std::vector<std::string> h = headers(c);
    ASSERT_EQ(h.size(), 14u);
    EXPECT_EQ(h[4], "学校(机构)行政辖区代码");
    EXPECT_EQ(h[5], "学校(机构)行政辖区名称");
    auto* jgdm = c->findChild<QLineEdit*>(QStringLiteral("jgdm"));
    ASSERT_NE(jgdm, nullptr);
    EXPECT_TRUE(jgdm->isVisible());
    EXPECT_FALSE(jgdm->isEnabled());
    for (const char* list : {"list0", "list1", "list2"}) {
        auto* l = c->findChild<QComboBox*>(QString::fromLatin1(list));
        ASSERT_NE(l, nullptr) << list;
        EXPECT_FALSE(l->isEnabled()) << list;
    }
    EXPECT_EQ(c->findChild<QComboBox*>(QStringLiteral("list1"))->count(), 12);
    shell::closeAllDialogs();
    flush();

    c = openChooser("gjj11aqg");
    ASSERT_NE(c, nullptr);
    h = headers(c);
    ASSERT_EQ(h.size(), 14u);
    EXPECT_EQ(h[4], "学校(机构)所属省市代码");
    EXPECT_EQ(h[5], "学校(机构)所属省市名称");
    EXPECT_EQ(c->findChild<QLineEdit*>(QStringLiteral("jgdm")), nullptr);
    auto* types = c->findChild<QComboBox*>(QStringLiteral("list0"));
    ASSERT_NE(types, nullptr);
    EXPECT_TRUE(types->isEnabled());
    EXPECT_EQ(types->count(), 14);
    EXPECT_EQ(types->itemText(0), QStringLiteral("10培养研究生的科研机构"));
    EXPECT_EQ(c->findChild<QComboBox*>(QStringLiteral("list1"))->count(), 13);
}

TEST_F(EditorWindowTest, TheInstitutionEditorsLoadTheSchoolVariables)
{
    addSchool("10001", "甲大学", "11");
    const std::array<std::pair<const char*, const char*>, 10> header = {{
        {"xxdm", "10001"}, {"xxmc", "甲大学"}, {"xxqhm", "110108"}, {"provcode", "11"}, {"provname", "北京"},
        {"bxlx", "11"}, {"xzlb", "01"}, {"xxjbz", "360"}, {"xxjbzname", "Harnel"}, {"xz", "1"},
    }};
    for (const char* name : {"gjj11b", "gjj11bqg"}) {
        SCOPED_TRACE(name);
        model::resetGlobals();
        for (const auto& [f, v] : header)
            shell::setControl("xxflag1", {{f, v}});
        CodeEditor* e = openEditor(name, "xxdm", "10001");
        ASSERT_NE(e, nullptr);
        for (std::size_t i = 0; i < header.size(); ++i)
            EXPECT_EQ(model::globals().d[i + 1], header[i].second) << "d" << i + 1;
        shell::closeAllDialogs();
        flush();
    }
}

// The jurisdiction cells follow the jurisdiction chosen at start, for a
// stored school too; at national level for the whole country they keep the
// stored values and the code is keyed.
TEST_F(EditorWindowTest, TheNationalEditorStoresTheJurisdictionChosenAtStart)
{
    addSchool("10001", "甲大学", "12");
    setLevel("1", "00", "全国");
    setSchool("10001", false);
    CodeEditor* e = openEditor("gjj11bqg", "xxdm", "10001");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->cell(0, "provcode"), "12");
    EXPECT_EQ(e->cell(0, "provname"), "省12");
    shell::closeAllDialogs();
    flush();

    setLevel("2", "11", "北京");
    e = openEditor("gjj11bqg", "xxdm", "10001");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->cell(0, "provcode"), "11");
    EXPECT_EQ(e->cell(0, "provname"), "北京");
    EXPECT_FALSE(e->grid()->item(0, 4)->flags() & Qt::ItemIsEditable);
    messages.clear();
    press(e, Qt::Key_F7);  // 保存置换, the push answered Yes
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], "本次编辑如果修改了学校名称、性质，则必须同步置换数据中的学校名称性质！是否置换？");
    EXPECT_EQ(column("gjj11", "provcode"), std::vector<std::string>{"11"});
    EXPECT_EQ(column("gjj11", "provname"), std::vector<std::string>{"北京"});
}

}  // namespace
}  // namespace qv::test
