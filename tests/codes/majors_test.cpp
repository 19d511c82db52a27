#include "fixture.h"

#include "engine/paths.h"
#include "shell/menu.h"
#include "shell/widgets.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>

#include <tuple>

namespace qv::test {
namespace {

using codes::Action;
using codes::CodeChooser;
using codes::CodeEditor;

class MajorsTest : public CodesTest {
protected:
    static std::string nameOf(const std::string& catalogue, const std::string& code)
    {
        engine::Table t = model::openTable(catalogue);
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t.record(i).trimmed("zydm") == code)
                return t.record(i).trimmed("zydmname");
        return "<none>";
    }

    CodeChooser* openPicker(const char* name, const std::string& catalogue)
    {
        model::globals().setLock(true);
        progs::run("combtem3", "\\Quenvar\\local\\" + catalogue);
        windows::open(name);
        return window<CodeChooser>(name);
    }

    static QPushButton* exitOf(CodeChooser* c) { return c->findChild<QPushButton*>(QStringLiteral("exit")); }
};

TEST_F(MajorsTest, PickListHoldsTheNewMajorsInCodeOrder)
{
    addMajors("yjzydm", {{"020299", "新专业乙"}, {"019901", "不是新专业"}, {"010199", "新专业甲"}});
    progs::run("combtem3", std::string("\\Quenvar\\local\\yjzydm"));
    EXPECT_EQ(column("combtemp", "zydmcode"), (std::vector<std::string>{"010199", "020299"}));
    EXPECT_EQ(column("combtemp", "zydmname"), (std::vector<std::string>{"新专业甲", "新专业乙"}));
    addMajors("gxzydm", {{"5101990", "高校新专业"}, {"5199010", "不是新专业"}});
    progs::run("combtem3", std::string("\\Quenvar\\local\\gxzydm"));
    EXPECT_EQ(column("combtemp", "zydmcode"), std::vector<std::string>{"5101990"});
}

TEST_F(MajorsTest, PickerWithoutNewMajorsLeavesThroughItsExit)
{
    CodeChooser* c = openPicker("yjxzya", "yjzydm");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->windowTitle().toStdString(), "研究生专业代码中新专业名称编辑");
    enterChooser(c);
    EXPECT_TRUE(exitOf(c)->isEnabled());
    clickButton(c, "enter");
    EXPECT_EQ(messages.back(), "专业代码为空，请重新选择！");
    clickButton(c, "exit");
    EXPECT_EQ(windows::find("yjxzya"), nullptr);
    EXPECT_FALSE(model::globals().j1);
}

TEST_F(MajorsTest, GraduateEditorRenamesANewMajorAndGoesRound)
{
    addMajors("yjzydm", {{"010199", "新专业甲"}, {"020299", "新专业乙"}});
    const std::size_t rows = model::openTable("yjzydm").size();
    CodeChooser* c = openPicker("yjxzya", "yjzydm");
    ASSERT_NE(c, nullptr);
    enterChooser(c);
    EXPECT_FALSE(exitOf(c)->isEnabled());
    EXPECT_EQ(c->combo()->code(), "");  // no start on the last pick
    c->combo()->setCode("02029");
    clickButton(c, "enter");
    EXPECT_EQ(messages.back(), "专业代码不完整，请补充！");
    c->combo()->setCode("020299");
    clickButton(c, "enter");
    EXPECT_EQ(field("xxflag1", "zydmcode"), "020299");
    EXPECT_EQ(field("xxflag1", "combzydm"), "020299");
    EXPECT_EQ(field("xxflag1", "zydmname"), "");

    auto* e = window<CodeEditor>("yjxzyb");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(model::globals().d[11], "020299");
    ASSERT_EQ(e->view().size(), 1u);
    EXPECT_EQ(e->cell(0, "zydm"), "020299");
    EXPECT_FALSE(e->button(Action::Check)->isEnabled());
    EXPECT_FALSE(e->button(Action::Print)->isEnabled());
    EXPECT_FALSE(e->grid()->item(0, 0)->flags() & Qt::ItemIsEditable);

    e->setCell(0, "zydmname", " ");
    for (Action a : {Action::Save, Action::Next, Action::Browse}) {
        e->run(a);
        EXPECT_EQ(messages.back(), "专业名称为空，请输入专业名称！");
    }
    EXPECT_EQ(nameOf("yjzydm", "020299"), "新专业乙");
    e->setCell(0, "zydmname", "Dele专业");  // no deletion mark here
    e->run(Action::Save);
    ASSERT_TRUE(e->isVisible());
    EXPECT_EQ(nameOf("yjzydm", "020299"), "Dele专业");
    e->setCell(0, "zydmname", "智能制造");
    e->run(Action::Save);
    EXPECT_EQ(nameOf("yjzydm", "020299"), "智能制造");

    // 作废 drops an edit and comes back on the same major.
    e->setCell(0, "zydmname", "不要的名称");
    e->run(Action::Cancel);
    e = window<CodeEditor>("yjxzyb");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->cell(0, "zydmname"), "智能制造");
    EXPECT_EQ(nameOf("yjzydm", "020299"), "智能制造");

    // 浏览 shows the whole catalogue and returns to the same major.
    closeModalWith(Qt::Key_Escape);
    e->run(Action::Browse);
    e = window<CodeEditor>("yjxzyb");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->cell(0, "zydm"), "020299");

    // 下一个: the picker over a rebuilt list showing the new name.
    e->run(Action::Next);
    c = window<CodeChooser>("yjxzya");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(column("combtemp", "zydmname"), (std::vector<std::string>{"新专业甲", "智能制造"}));
    enterChooser(c);
    c->combo()->setCode("010199");
    clickButton(c, "enter");
    e = window<CodeEditor>("yjxzyb");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(model::globals().j1);
    e->run(Action::Exit);
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(model::openTable("yjzydm").size(), rows);  // nothing added or removed
}

TEST_F(MajorsTest, CollegeEditorOfACodeThatIsNoNewMajorListsThemAll)
{
    addMajors("gxzydm", {{"5101990", "高校新专业甲"}, {"5102991", "高校新专业乙"}, {"5199010", "不是新专业"}});
    CodeChooser* c = openPicker("gxxzya", "gxzydm");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->windowTitle().toStdString(), "高校专业代码中新专业名称编辑");
    EXPECT_TRUE(c->windowState() & Qt::WindowMaximized);
    clickButton(c, "exit");
    shell::setControl("xxflag1", {{"zydmcode", "5199010"}});
    windows::open("gxxzyb");
    auto* e = window<CodeEditor>("gxxzyb");
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->view().size(), 2u);
    EXPECT_EQ(e->cell(1, "zydm"), "5102991");
    e->setCell(1, "zydmname", "高校新专业丙");
    e->run(Action::Save);
    EXPECT_EQ(nameOf("gxzydm", "5102991"), "高校新专业丙");
    EXPECT_EQ(nameOf("gxzydm", "5199010"), "不是新专业");
    e->run(Action::Exit);
}

// The code pad leads to the pickers: with the keys alone a user opens
// 代码管理, goes down to 专业代码管理 and picks one of its two lines; the
// line sets the lock and rebuilds the pick list from its own catalogue.
TEST_F(MajorsTest, TheCodePadOpensEachPickerOverItsNewMajors)
{
    addMajors("yjzydm", {{"010199", "新专业甲"}, {"019901", "不是新专业"}});
    addMajors("gxzydm", {{"5101990", "高校新专业"}});
    QMainWindow main;
    shell::installMenu(*main.menuBar());
    main.show();

    // Down the menu with the arrow key until the line is the active one.
    auto downTo = [](QMenu* m, const QString& prompt) {
        for (int i = 0; i < 40 && !(m->activeAction() && m->activeAction()->text() == prompt); ++i)
            QTest::keyClick(m, Qt::Key_Down);
        return m->activeAction() && m->activeAction()->text() == prompt;
    };
    const std::vector<std::tuple<int, const char*, const char*, std::vector<std::string>>> lines = {
        {0, "研究生专业代码中新专业名称编辑", "yjxzya", {"010199"}},
        {1, "高校专业代码中新专业名称编辑", "gxxzya", {"5101990"}},
    };
    for (const auto& [line, caption, picker, codes] : lines) {
        model::globals().setLock(false);
        activate(&main);
        QTest::keyClick(&main, Qt::Key_A, Qt::AltModifier);
        flush();
        auto* pad = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(pad, nullptr) << caption;
        ASSERT_TRUE(downTo(pad, QStringLiteral("专业代码管理"))) << caption;
        QTest::keyClick(pad, Qt::Key_Right);
        flush();
        auto* sub = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(sub, nullptr) << caption;
        ASSERT_NE(sub, pad) << caption;
        ASSERT_EQ(sub->actions().size(), 2);
        EXPECT_EQ(sub->actions()[line]->text().toStdString(), caption);
        ASSERT_TRUE(downTo(sub, QString::fromUtf8(caption))) << caption;
        QTest::keyClick(sub, Qt::Key_Return);
        flush();

        auto* c = window<CodeChooser>(picker);
        ASSERT_NE(c, nullptr) << caption;
        EXPECT_TRUE(model::globals().j1) << caption;
        EXPECT_FALSE(main.menuBar()->actions()[0]->isEnabled()) << caption;
        EXPECT_EQ(column("combtemp", "zydmcode"), codes) << caption;
        enterChooser(c);
        c->combo()->setCode(codes.front());
        clickButton(c, "enter");
        const std::string editor = std::string(picker).replace(5, 1, "b");  // yjxzyb, gxxzyb
        auto* e = window<CodeEditor>(editor.c_str());
        ASSERT_NE(e, nullptr) << caption;
        e->run(Action::Exit);
        EXPECT_FALSE(model::globals().j1) << caption;
    }
}

}  // namespace
}  // namespace qv::test
