#include "fixture.h"

#include "shell/widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace qv::test {
namespace {

using codes::Action;
using codes::CodeChooser;
using codes::CodeEditor;

class NationalTest : public CodesTest {
protected:
    CodeChooser* openChooser()
    {
        model::globals().setLock(true);
        progs::run("combtemp", std::string("\\Quenvar\\data\\gjj11"));
        windows::open("gjj11aqg");
        return window<CodeChooser>("gjj11aqg");
    }

    CodeEditor* pick(const std::string& code)
    {
        CodeChooser* c = openChooser();
        EXPECT_NE(c, nullptr);
        if (!c)
            return nullptr;
        enterChooser(c);
        c->combo()->setCode(code);
        clickButton(c, "enter");
        return window<CodeEditor>("gjj11bqg");
    }

    // The fields the lighter save asks for, and nothing else.
    static void fillIdentity(CodeEditor* e)
    {
        e->setCell(0, "xxmc", "新名大学");
        e->typeList()->setEditText(QStringLiteral("12普通高等学校：本科院校：学院"));
        e->natureList()->setEditText(QStringLiteral("02理工院校"));
        e->sponsorList()->setEditText(QStringLiteral("811北京市其他部门"));
    }

    void answer(ui::Answer a)
    {
        ui::setMessageHandler([this, a](const ui::Message& m) {
            messages.push_back(m.text);
            return m.buttons == ui::Buttons::Ok ? ui::Answer::Ok : a;
        });
    }
};

TEST_F(NationalTest, PickedSchoolOpensTheNationalEditorWithoutOrganisationCode)
{
    setLevel("1", "00", "全国");
    addSchool("10001", "甲大学", "11");
    addSchool("90001", "错码", "11");
    addSchool("10002", " DELE", "11");
    shell::setControl("xxflag1", {{"combxxdm", "10001"}});

    CodeChooser* c = openChooser();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->windowTitle().toStdString(), "高基11  基本情况");
    EXPECT_EQ(c->findChild<QComboBox*>(QStringLiteral("list0"))->count(), 14);
    EXPECT_EQ(c->findChild<QComboBox*>(QStringLiteral("list1"))->count(), 13);
    EXPECT_EQ(c->findChild<QComboBox*>(QStringLiteral("list2"))->count(), 0);
    enterChooser(c);
    EXPECT_EQ(c->combo()->code(), "10001");
    EXPECT_FALSE(c->findChild<QPushButton*>(QStringLiteral("exit"))->isEnabled());
    c->combo()->setCode("90001");
    clickButton(c, "enter");
    EXPECT_EQ(messages.back(), "学校代码第一位输入错误，请重新输入！");
    ASSERT_EQ(window<CodeEditor>("gjj11bqg"), nullptr);

    c->combo()->setCode("10001");
    clickButton(c, "enter");
    auto* e = window<CodeEditor>("gjj11bqg");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle().toStdString(), "高基11  学校（机构）基本情况");
    EXPECT_EQ(e->jgdmBox(), nullptr);
    EXPECT_EQ(column("gjj11", "xxdm"), (std::vector<std::string>{"10001", "90001"}));  // purged
    for (const char* f : {"xxdm", "combxxdm"})
        EXPECT_EQ(field("xxflag1", f), "10001") << f;
    for (const char* f : {"chkxxdm", "delxxdm", "xxdm"})
        EXPECT_EQ(field("xxdm1", f), "10001") << f;
    EXPECT_EQ(field("flag1", "xxdm"), "10001");
    EXPECT_EQ(field("xxflag1", "xxjbzname"), "360Harnel");
    for (Action a : {Action::Browse, Action::Next, Action::Check, Action::Print, Action::Merge})
        EXPECT_FALSE(e->button(a)->isEnabled());
    e->run(Action::Exit);
    EXPECT_FALSE(model::globals().j1);
}

TEST_F(NationalTest, TypedCodeOpensTheGeneralEditor)
{
    addSchool("10001", "甲大学", "11");
    CodeChooser* c = openChooser();
    ASSERT_NE(c, nullptr);
    clickButton(c, "add");
    EXPECT_TRUE(c->findChild<QPushButton*>(QStringLiteral("exit"))->isEnabled());
    typeCode(c, "100");
    EXPECT_EQ(messages.back(), "学校代码输入不完整，请补充！");
    typeCode(c, "10001");
    EXPECT_EQ(window<CodeEditor>("gjj11bqg"), nullptr);
    auto* e = window<CodeEditor>("gjj11b");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->view().size(), 1u);  // the stored row, no second one
    e->run(Action::Exit);
}

TEST_F(NationalTest, LighterSaveReplacePushesTheHeaderAndGoesOnToTheGeneralEditor)
{
    setLevel("1", "00", "全国");
    addSchool("10001", "甲大学", "11");
    addBaseRows("gjj221", "10001", 2);
    addBaseRows("gjj221", "10002");
    CodeEditor* e = pick("10001");
    ASSERT_NE(e, nullptr);
    fillIdentity(e);
    e->setCell(0, "xxmc", "");
    e->run(Action::SaveReplace);
    EXPECT_EQ(messages.back(), "学校名称为空，请输入学校名称！");
    fillIdentity(e);
    // No English name, address, postcode, principal or form filler: accepted here.
    e->run(Action::SaveReplace);
    EXPECT_EQ(messages.back(), "本次编辑如果修改了学校名称、性质，则必须同步置换数据中的学校名称性质！是否置换？");
    EXPECT_EQ(column("gjj11", "xxmc"), std::vector<std::string>{"新名大学"});
    EXPECT_EQ(column("gjj11", "jgdm"), std::vector<std::string>{""});
    EXPECT_EQ(column("gjj221", "xxmc"), (std::vector<std::string>{"新名大学", "新名大学", "旧名称"}));
    EXPECT_EQ(column("gjj221", "xxjbzname"), (std::vector<std::string>{"北京市其他部门", "北京市其他部门", "旧举办者"}));
    EXPECT_EQ(window<CodeEditor>("gjj11bqg"), nullptr);
    auto* g = window<CodeEditor>("gjj11b");
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->button(Action::Next)->isEnabled());
    // The general editor asks for every field again.
    g->run(Action::Next);
    EXPECT_EQ(messages.back(), "学校(机构)英文名称为空，请输入学校(机构)英文名称！");
    g->run(Action::Exit);
}

TEST_F(NationalTest, WaysOutLeadToTheGeneralPair)
{
    setLevel("1", "00", "全国");
    addSchool("10001", "甲大学", "11");
    answer(ui::Answer::No);

    // No to the push enables the saved-only buttons; 下一所 then needs the
    // contacts and goes on to the general chooser.
    CodeEditor* e = pick("10001");
    ASSERT_NE(e, nullptr);
    fillIdentity(e);
    e->run(Action::SaveReplace);
    ASSERT_TRUE(e->isVisible());
    EXPECT_TRUE(e->button(Action::Next)->isEnabled());
    e->run(Action::Next);
    EXPECT_EQ(messages.back(), "学校(机构)英文名称为空，请输入学校(机构)英文名称！");
    e->run(Action::Cancel);
    EXPECT_FALSE(model::openTable("xxflag1").record(0).logical("savecod1"));
    auto* g = window<CodeEditor>("gjj11b");
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->button(Action::Next)->isEnabled());
    g->run(Action::Exit);

    // The check's message window returns to the general editor.
    model::globals().setLock(true);
    e = pick("10001");
    ASSERT_NE(e, nullptr);
    fillIdentity(e);
    e->run(Action::SaveReplace);  // No: the window stays, the buttons open up
    bool checked = false;
    progs::add("bchkgjj11", [&](const progs::Args&) { checked = true; });
    addMessageWindow();
    e->setCell(0, "ywmc", "Jia University");
    e->setCell(0, "xxqhm", "110101");
    e->setCell(0, "xxdz", "北京市一号");
    e->setCell(0, "yzbm", "100001");
    e->setCell(0, "lxdh", "010  -12345678");
    e->setCell(0, "czdh", "010  -12345679");
    e->setCell(0, "xxxz", "校长甲");
    e->setCell(0, "tbr", "填表人乙");
    e->run(Action::Check);
    EXPECT_TRUE(checked);
    EXPECT_EQ(field("xxdm1", "chkform"), "gjj11b");
    ASSERT_NE(windows::find("bxxerr1"), nullptr);
    windows::find("bxxerr1")->close();
}

TEST_F(NationalTest, MergeKeepsTheFirstRowWithItsOrganisationCode)
{
    setLevel("1", "00", "全国");
    addSchool("10001", "甲大学", "11");
    addSchool("10001", "甲大学分校", "11");
    addSchool("10001", "甲大学二分校", "11");
    {
        engine::Table t = model::openTable("gjj11");
        t.record(0).setText("jgdm", "4111000001");
        t.record(1).setText("jgdm", "4111000002");
        t.save();
    }
    setSchool("10001", true);
    model::globals().setLock(true);
    windows::open("gjj11bqg");
    auto* e = window<CodeEditor>("gjj11bqg");
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->view().size(), 3u);
    answer(ui::Answer::Yes);
    e->setCell(0, "ywmc", "Jia University");
    e->setCell(0, "xxqhm", "110101");
    e->setCell(0, "xxdz", "北京市一号");
    e->setCell(0, "yzbm", "100001");
    e->setCell(0, "xxxz", "校长甲");
    e->setCell(0, "tbr", "填表人乙");
    e->setCell(0, "czdh", "010  -12345679");
    e->run(Action::Merge);
    EXPECT_EQ(messages.back(), "是否要对当前学校进行分校合并?");
    EXPECT_EQ(waits.back(), "此学校gjj11表分校合并完毕。");
    EXPECT_EQ(column("gjj11", "xxmc"), std::vector<std::string>{"甲大学"});
    EXPECT_EQ(column("gjj11", "jgdm"), std::vector<std::string>{"4111000001"});
    EXPECT_FALSE(model::globals().j1);
}

}  // namespace
}  // namespace qv::test
