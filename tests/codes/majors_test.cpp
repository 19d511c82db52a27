#include "fixture.h"

#include "engine/paths.h"
#include "shell/widgets.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace qv::test {
namespace {

using codes::Action;
using codes::CodeChooser;
using codes::CodeEditor;

class MajorsTest : public CodesTest {
protected:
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

}  // namespace
}  // namespace qv::test
