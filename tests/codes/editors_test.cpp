#include "fixture.h"

#include "shell/patterns.h"
#include "shell/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace qv::test {
namespace {

using codes::Action;
using codes::CodeChooser;
using codes::CodeEditor;

class EditorTest : public CodesTest {
protected:
    CodeChooser* openChooser(const char* name, const char* builder, const char* table)
    {
        model::globals().setLock(true);
        progs::run(builder, std::string(table));
        windows::open(name);
        return window<CodeChooser>(name);
    }

    // Types a code into the chooser's box and leaves it.
    static void type(CodeChooser* c, const std::string& code) { typeCode(c, code); }

    static void fillSchool(CodeEditor* e)
    {
        const std::vector<std::pair<const char*, const char*>> cells = {
            {"xxmc", "新设大学"},   {"ywmc", "New University"}, {"xxqhm", "110101"}, {"xxdz", "北京市东城区一号"},
            {"provname", "北京"},   {"yzbm", "100001"},         {"lxdh", "010  -12345678"},
            {"czdh", "010  -12345679"}, {"xxxz", "校长甲"},      {"tbr", "填表人乙"},
        };
        for (const auto& [f, v] : cells)
            e->setCell(0, f, v);
        e->typeList()->setEditText(QStringLiteral("12普通高等学校：本科院校：学院"));
        e->natureList()->setEditText(QStringLiteral("02理工院校"));
        e->sponsorList()->setEditText(QStringLiteral("811北京市其他部门"));
        e->xzBox()->setText(QStringLiteral("1"));
        e->jgdmBox()->setText(QStringLiteral("4111000001"));
    }
};

TEST_F(EditorTest, NewSchoolIsStoredWithItsDerivedCodesAndPushedIntoTheBaseTables)
{
    setLevel("2", "11", "北京");
    for (const std::string& t : codes::baseTables(false))
        addBaseRows(t, "10009");
    addBaseRows("gjj221", "10002");

    CodeChooser* c = openChooser("gjj11a", "combtemp", "\\Quenvar\\data\\gjj11");
    ASSERT_NE(c, nullptr);
    clickButton(c, "add");
    type(c, "1000");
    EXPECT_EQ(messages.back(), "学校代码输入不完整，请补充！");
    type(c, "90009");
    EXPECT_EQ(messages.back(), "学校代码第一位输入错误，请重新输入！");
    type(c, "10009");

    auto* e = window<CodeEditor>("gjj11b");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(field("xxflag1", "xxdm"), "10009");
    EXPECT_EQ(field("xxdm1", "chkxxdm"), "10009");
    EXPECT_EQ(field("flag1", "xxdm"), "10009");
    EXPECT_EQ(e->view().size(), 1u);
    EXPECT_EQ(e->cell(0, "provcode"), "11");  // a new school takes the jurisdiction
    EXPECT_EQ(e->typeList()->count(), 6);
    EXPECT_FALSE(e->button(Action::Browse)->isEnabled());
    EXPECT_FALSE(e->button(Action::Merge)->isEnabled());
    EXPECT_TRUE(e->button(Action::SaveReplace)->isEnabled());

    // A refused save keeps the keyed values and writes nothing.
    e->setCell(0, "xxmc", "新设大学");
    e->run(Action::SaveReplace);
    EXPECT_EQ(messages.back(), "学校(机构)英文名称为空，请输入学校(机构)英文名称！");
    EXPECT_EQ(rowsOf("gjj11", "10009"), 0u);
    EXPECT_EQ(e->cell(0, "xxmc"), "新设大学");

    fillSchool(e);
    ASSERT_TRUE(e->pressKey(QKeySequence(Qt::Key_F7)));
    EXPECT_EQ(messages.back(), "本次编辑如果修改了学校名称、性质，则必须同步置换数据中的学校名称性质！是否置换？");
    EXPECT_EQ(waits, (std::vector<std::string>{"正在置换,请稍候...", "置换完成!"}));

    {
        engine::Table g = model::openTable("gjj11");
        ASSERT_EQ(g.size(), 1u);
        engine::Record r = g.record(0);
        EXPECT_EQ(r.trimmed("xxdm"), "10009");
        EXPECT_EQ(r.trimmed("bxlx"), "12");
        EXPECT_EQ(r.trimmed("bxlxname"), "12普通高等学校：本科院校：学院");
        EXPECT_EQ(r.trimmed("xzlb"), "02");
        EXPECT_EQ(r.trimmed("xxjbz"), "811");
        EXPECT_EQ(r.trimmed("xxjbzname"), "811北京市其他部门");
        EXPECT_EQ(r.trimmed("provcode"), "11");
        EXPECT_EQ(r.trimmed("jgdm"), "4111000001");
        EXPECT_EQ(r.trimmed("lxdh"), "010  -12345678");
    }

    for (const std::string& t : codes::baseTables(false)) {
        engine::Table b = model::openTable(t);
        for (std::size_t i = 0; i < b.size(); ++i) {
            engine::Record row = b.record(i);
            if (row.trimmed("xxdm") != "10009") {
                EXPECT_EQ(row.trimmed("xxmc"), "旧名称") << t;
                continue;
            }
            EXPECT_EQ(row.trimmed("xxmc"), "新设大学") << t;
            EXPECT_EQ(row.trimmed("bxlx"), "12") << t;
            EXPECT_EQ(row.trimmed("xzlb"), "02") << t;
            EXPECT_EQ(row.trimmed("xxjbz"), "811") << t;
            EXPECT_EQ(row.trimmed("xxjbzname"), "北京市其他部门") << t;
            EXPECT_EQ(row.trimmed("xxqhm"), "110101") << t;
            EXPECT_EQ(row.trimmed("provcode"), "11") << t;
            EXPECT_EQ(row.trimmed("provname"), "北京") << t;
            EXPECT_EQ(row.trimmed("xz"), "1") << t;
        }
    }

    // The editor comes back on the stored row with every button enabled.
    e = window<CodeEditor>("gjj11b");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->button(Action::Browse)->isEnabled());
    EXPECT_EQ(e->cell(0, "xxmc"), "新设大学");
    EXPECT_TRUE(model::globals().j1);
    e->run(Action::Exit);
    EXPECT_FALSE(model::globals().j1);
}

TEST_F(EditorTest, AStoredSchoolTakesTheJurisdictionChosenAtStart)
{
    addSchool("10001", "甲大学", "12");
    setLevel("2", "11", "北京");
    CodeChooser* c = openChooser("gjj11a", "combtemp", "\\Quenvar\\data\\gjj11");
    ASSERT_NE(c, nullptr);
    clickButton(c, "add");
    type(c, "10001");  // a typed existing code opens its row
    auto* e = window<CodeEditor>("gjj11b");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(field("xxflag1", "xxmc"), "甲大学");
    EXPECT_EQ(field("xxflag1", "bxlxname"), "11普通高等学校：本科院校：大学");
    EXPECT_EQ(e->cell(0, "provcode"), "11");
    EXPECT_EQ(e->cell(0, "provname"), "北京");
    fillSchool(e);
    messages.clear();
    ui::setMessageHandler([this](const ui::Message& m) {
        messages.push_back(m.text);
        return ui::Answer::No;
    });
    e->run(Action::SaveReplace);
    EXPECT_EQ(column("gjj11", "provcode"), std::vector<std::string>{"11"});
    EXPECT_EQ(column("gjj11", "provname"), std::vector<std::string>{"北京"});
    EXPECT_EQ(column("gjj11", "xxdm").size(), 1u);
    // No to the push: the window stays and the saved-only buttons open up.
    EXPECT_TRUE(e->isVisible());
    EXPECT_TRUE(e->button(Action::Merge)->isEnabled());
    e->run(Action::Merge);  // answered No: nothing merged, the lock cleared
    EXPECT_EQ(messages.back(), "是否要对当前学校进行分校合并?");
    EXPECT_FALSE(model::globals().j1);
}

// The type, nature and sponsor lists as a person uses them: a click on the
// arrow opens a list, an item clicked or taken with Enter stays, Enter goes
// on to the next list, which drops open; no list keeps the mouse.
TEST_F(EditorTest, TheEditorsListsOpenByMouseAndTakeWhatIsPicked)
{
    addSchool("10001", "甲大学", "11");
    shell::setControl("xxflag1", {{"combxxdm", "10001"}});
    CodeChooser* c = openChooser("gjj11a", "combtemp", "\\Quenvar\\data\\gjj11");
    ASSERT_NE(c, nullptr);
    activate(c);
    enterRow(c->combo(), "10001");
    auto* e = window<CodeEditor>("gjj11b");
    ASSERT_NE(e, nullptr);
    activate(e);
    QComboBox* type = e->typeList();
    QComboBox* nature = e->natureList();
    // The arrow of the type list, clicked: the list opens, once.
    QTest::mouseClick(type, Qt::LeftButton, {}, QPoint(type->width() - 6, type->height() / 2));
    flush();
    EXPECT_EQ(e->focusWidget(), type);
    ASSERT_TRUE(listOpen(type));
    EXPECT_EQ(type->currentText(), QStringLiteral("11普通高等学校：本科院校：大学"));  // the stored text to start from
    // An item clicked.
    clickRow(type, "12普通高等学校：本科院校：学院");
    EXPECT_FALSE(listOpen(type));
    EXPECT_EQ(type->currentText(), QStringLiteral("12普通高等学校：本科院校：学院"));
    EXPECT_EQ(e->focusWidget(), type);
    // Enter goes on to the nature list, which drops open; Enter there takes the item.
    QTest::keyClick(type, Qt::Key_Return);
    flush();
    ASSERT_EQ(e->focusWidget(), nature);
    ASSERT_TRUE(listOpen(nature));
    enterRow(nature, "02理工院校");
    EXPECT_EQ(nature->currentText(), QStringLiteral("02理工院校"));
    EXPECT_FALSE(listOpen(nature));
    EXPECT_EQ(e->focusWidget(), e->sponsorList());  // moved on again
    QTest::keyClick(e->sponsorList()->view(), Qt::Key_Escape);
    flush();
    // Nothing holds the mouse: no open list, no grab.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // What was picked is what the save stores.
    for (const auto& [f, v] : std::vector<std::pair<const char*, const char*>>{
             {"ywmc", "Jia University"}, {"xxqhm", "110101"}, {"xxdz", "北京市东城区一号"}, {"provname", "北京"},
             {"yzbm", "100001"}, {"czdh", "010  -12345679"}, {"xxxz", "校长甲"}, {"tbr", "填表人乙"}})
        e->setCell(0, f, v);
    e->jgdmBox()->setText(QStringLiteral("4111000001"));
    ui::setMessageHandler([this](const ui::Message& m) {
        messages.push_back(m.text);
        return ui::Answer::No;
    });
    QTest::keyClick(e, Qt::Key_F7);
    flush();
    EXPECT_EQ(messages.back(), "本次编辑如果修改了学校名称、性质，则必须同步置换数据中的学校名称性质！是否置换？");
    EXPECT_EQ(column("gjj11", "bxlxname"), std::vector<std::string>{"12普通高等学校：本科院校：学院"});
    EXPECT_EQ(column("gjj11", "xzlbname"), std::vector<std::string>{"02理工院校"});
}

TEST_F(EditorTest, ChooserRefusalsAndPresets)
{
    CodeChooser* c = openChooser("gjj11a", "combtemp", "\\Quenvar\\data\\gjj11");
    ASSERT_NE(c, nullptr);
    activate(c);  // the combo has the focus; nothing to drop
    EXPECT_FALSE(listOpen(c->combo()));
    EXPECT_TRUE(c->findChild<QPushButton*>(QStringLiteral("exit"))->isEnabled());
    QTest::mouseClick(c->findChild<QPushButton*>(QStringLiteral("enter")), Qt::LeftButton);
    EXPECT_EQ(messages.back(), "学校代码为空，请重新选择或按《添加学校》按钮后输入学校代码！");
    QTest::mouseClick(c->findChild<QPushButton*>(QStringLiteral("exit")), Qt::LeftButton);
    flush();
    EXPECT_FALSE(model::globals().j1);

    addSchool("10001", "甲大学", "11");
    addSchool("90001", "错码", "11");
    addSchool("10002", "Dele", "11");
    shell::setControl("xxflag1", {{"combxxdm", "10001"}});
    c = openChooser("gjj11a", "combtemp", "\\Quenvar\\data\\gjj11");
    ASSERT_NE(c, nullptr);
    activate(c);
    EXPECT_TRUE(listOpen(c->combo()));
    EXPECT_EQ(c->combo()->code(), "10001");
    EXPECT_FALSE(c->findChild<QPushButton*>(QStringLiteral("exit"))->isEnabled());
    // A school picked with Enter is taken as 进入编辑 takes it.
    enterRow(c->combo(), "90001");
    EXPECT_EQ(messages.back(), "学校代码第一位输入错误，请重新输入！");
    ASSERT_NE(windows::find("gjj11a"), nullptr);
    // Back into the list (Shift+Tab), which drops open on the school last picked.
    pressHere(Qt::Key_Backtab);
    ASSERT_EQ(c->focusWidget(), c->combo());
    ASSERT_TRUE(listOpen(c->combo()));
    enterRow(c->combo(), "10001");
    ASSERT_NE(window<CodeEditor>("gjj11b"), nullptr);
    // The hand-over purged the marked row.
    EXPECT_EQ(column("gjj11", "xxdm"), (std::vector<std::string>{"10001", "90001"}));
    window<CodeEditor>("gjj11b")->run(Action::Cancel);
    auto* e = window<CodeEditor>("gjj11b");
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->button(Action::Next)->isEnabled());
    e->run(Action::Exit);
}

// Enter moves on as Tab does: out of the typed-code box (which takes the
// code) and from cell to cell of the grid, the last cell to the type list.
TEST_F(EditorTest, EnterLeavesTheCodeBoxAndWalksTheGrid)
{
    CodeChooser* c = openChooser("gjj11a", "combtemp", "\\Quenvar\\data\\gjj11");
    ASSERT_NE(c, nullptr);
    activate(c);
    QTest::mouseClick(c->findChild<QPushButton*>(QStringLiteral("add")), Qt::LeftButton);
    flush();
    auto* box = c->findChild<QLineEdit*>(QStringLiteral("code"));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->hasFocus());
    QTest::keyClicks(box, QStringLiteral("10001"));
    QTest::keyClick(box, Qt::Key_Return);
    flush();
    auto* e = window<CodeEditor>("gjj11b");
    ASSERT_NE(e, nullptr);
    activate(e);
    auto* grid = e->findChild<QTableWidget*>(QStringLiteral("grid"));
    ASSERT_NE(grid, nullptr);
    auto clickCell = [grid](int column) {
        const QModelIndex at = grid->model()->index(0, column);
        grid->scrollTo(at);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
        flush();
    };
    clickCell(0);
    QTest::keyClicks(grid, QStringLiteral("J"));  // the first key opens the cell's editor
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ia"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    flush();
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Jia"));
    EXPECT_EQ(grid->currentColumn(), 1);
    QTest::keyClick(grid, Qt::Key_Return);  // not typing: on to the next cell too
    flush();
    EXPECT_EQ(grid->currentColumn(), 2);
    clickCell(grid->columnCount() - 1);
    QTest::keyClick(grid, Qt::Key_Return);
    flush();
    EXPECT_EQ(e->focusWidget(), e->typeList());
    e->run(Action::Exit);
}

TEST_F(EditorTest, DeletionThroughTheMarkRemovesTheSchoolEverywhere)
{
    addSchool("10001", "甲大学", "11");
    addSchool("10002", "乙大学", "11");
    addSchool("10001", "甲大学分校", "11");
    for (const std::string& t : codes::baseTables(false)) {
        addBaseRows(t, "10001", 2);
        addBaseRows(t, "10002");
    }
    setLevel("1", "00", "全国");
    CodeChooser* c = openChooser("gjj11a", "combtemp", "\\Quenvar\\data\\gjj11");
    ASSERT_NE(c, nullptr);
    c->combo()->setCode("10001");
    clickButton(c, "enter");
    auto* e = window<CodeEditor>("gjj11b");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->view().size(), 2u);

    // Cancelled: the typed name is dropped.
    ui::setMessageHandler([this](const ui::Message& m) {
        messages.push_back(m.text);
        return ui::Answer::Cancel;
    });
    e->setCell(0, "xxmc", "  Delete");
    e->run(Action::SaveReplace);
    EXPECT_EQ(messages.back(), "在删除此学校代码的同时删除该校的全部数据。");
    EXPECT_EQ(rowsOf("gjj11", "10001"), 2u);
    EXPECT_EQ(column("gjj11", "xxmc").front(), "甲大学");
    c = window<CodeChooser>("gjj11a");
    ASSERT_NE(c, nullptr);

    ui::setMessageHandler([this](const ui::Message& m) {
        messages.push_back(m.text);
        return m.defaultAnswer;
    });
    c->combo()->setCode("10001");
    clickButton(c, "enter");
    e = window<CodeEditor>("gjj11b");
    ASSERT_NE(e, nullptr);
    e->setCell(0, "xxmc", "DELETE");
    e->run(Action::SaveReplace);
    EXPECT_EQ(waits.back(), "删除完成!");
    EXPECT_EQ(column("gjj11", "xxdm"), std::vector<std::string>{"10002"});
    for (const std::string& t : codes::baseTables(false)) {
        EXPECT_EQ(rowsOf(t, "10001"), 0u) << t;
        EXPECT_EQ(rowsOf(t, "10002"), 1u) << t;
    }
    EXPECT_EQ(column("combtemp", "xxdm"), std::vector<std::string>{"10002"});
    EXPECT_NE(window<CodeChooser>("gjj11a"), nullptr);
}

TEST_F(EditorTest, CodeCheckRunsTheCheckProgramAndOpensTheMessageWindow)
{
    addSchool("10001", "甲大学", "11");
    setLevel("1", "00", "全国");
    setSchool("10001", true);
    windows::open("gjj11b");
    auto* e = window<CodeEditor>("gjj11b");
    ASSERT_NE(e, nullptr);
    fillSchool(e);
    if (!progs::has("bchkgjj11")) {
        e->run(Action::Check);
        EXPECT_EQ(messages.back(), "程序 bchkgjj11 尚未提供");
        e = window<CodeEditor>("gjj11b");
        ASSERT_NE(e, nullptr);
    }
    std::vector<std::pair<bool, bool>> calls;
    progs::add("bchkgjj11", [&](const progs::Args& a) { calls.emplace_back(progs::flagArg(a, 0, false), progs::flagArg(a, 1, true)); });
    addMessageWindow();
    e->run(Action::Check);
    EXPECT_EQ(calls, (std::vector<std::pair<bool, bool>>{{true, false}}));
    EXPECT_EQ(field("xxdm1", "chkxxdm"), "10001");
    EXPECT_EQ(field("xxdm1", "chkform"), "gjj11b");
    EXPECT_NE(windows::find("bxxerr1"), nullptr);
    windows::find("bxxerr1")->close();
}

TEST_F(EditorTest, PrintFillsTheListingAndPreviewsIt)
{
    addSchool("10001", "甲大学", "11");
    setLevel("1", "00", "全国");
    setSchool("10001", true);
    std::vector<std::string> shown;
    auto previous = shell::setLayoutRunner([&](const std::string& l, shell::Output) { shown.push_back(l); });
    windows::open("gjj11b");
    auto* e = window<CodeEditor>("gjj11b");
    ASSERT_NE(e, nullptr);
    fillSchool(e);
    model::globals().setLock(true);
    e->run(Action::Print);
    shell::setLayoutRunner(previous);
    EXPECT_EQ(shown, std::vector<std::string>{"pxxjdm"});
    EXPECT_EQ(column("pxdm", "xxmc"), std::vector<std::string>{"新设大学"});
    EXPECT_FALSE(model::globals().j1);
}

TEST_F(EditorTest, SponsorEditorLeavesTheDerivedListAsItsExitSays)
{
    CodeChooser* c = openChooser("xxjbza", "combtem2", "\\Quenvar\\local\\xxjbz");
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->codeBox()->isEnabled());
    clickButton(c, "add");
    type(c, "36");
    EXPECT_EQ(messages.back(), "学校举办者代码输入不完整，请补充！");
    type(c, "123");
    auto* e = window<CodeEditor>("xxjbzb");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->view().size(), 1u);
    e->run(Action::Save);
    EXPECT_EQ(messages.back(), "学校举办者名称为空，请输入学校举办者名称！");
    e->setCell(0, "xxjbzname", "新举办者");
    e->run(Action::Save);
    EXPECT_EQ(column("xxjbz", "xxjbz").back(), "123");
    // After the first save the grid lists every sponsor.
    EXPECT_EQ(e->view().size(), column("xxjbz", "xxjbz").size());
    const auto before = column("xxjbzcode", "xxjbzname");

    // 下一个 leaves the derived list alone.
    e->run(Action::Next);
    EXPECT_EQ(column("xxjbzcode", "xxjbzname"), before);
    c = window<CodeChooser>("xxjbza");
    ASSERT_NE(c, nullptr);
    c->combo()->reload();
    c->combo()->setCode("360");
    clickButton(c, "enter");
    e = window<CodeEditor>("xxjbzb");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->cell(0, "xxjbzname"), "Harnel");
    e->setCell(0, "xxjbzname", "Dele");
    e->run(Action::Save);
    e->run(Action::Exit);
    EXPECT_FALSE(model::globals().j1);

    const auto codes = column("xxjbz", "xxjbz");
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "360"), 0);
    const auto list = column("xxjbzcode", "xxjbzname");
    EXPECT_EQ(list.size(), codes.size());
    EXPECT_NE(std::find(list.begin(), list.end(), "123新举办者"), list.end());
    EXPECT_EQ(std::find(list.begin(), list.end(), "360Harnel"), list.end());
    for (std::size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i].substr(0, 3), codes[i]);
}

TEST_F(EditorTest, DepartmentEditorMessagesAndCopy)
{
    {
        engine::Table t = model::openTable("prov_cod");
        t.zap();
        t.save();
    }
    CodeChooser* c = openChooser("prov_coda", "combtem1", "\\Quenvar\\local\\prov_cod");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->codeBox(), nullptr);
    enterChooser(c);
    clickButton(c, "enter");
    EXPECT_EQ(messages.back(), "单位代码为空，请重新选择单位代码后按《进入编辑》按钮！");
    clickButton(c, "exit");
    EXPECT_FALSE(model::globals().j1);

    {
        engine::Table t = model::openTable("prov_cod");
        for (const char* code : {"00", "11"}) {
            engine::Record r = t.appendBlank();
            r.setText("code1", code);
            r.setText("name1", std::string("单位") + code);
        }
        t.save();
    }
    c = openChooser("prov_coda", "combtem1", "\\Quenvar\\local\\prov_cod");
    c->combo()->reload();
    c->combo()->setCode("11");
    clickButton(c, "enter");
    EXPECT_EQ(field("xxflag1", "provcode"), "11");
    EXPECT_EQ(field("xxflag1", "provname"), "单位11");
    auto* e = window<CodeEditor>("prov_codb");
    ASSERT_NE(e, nullptr);
    e->setCell(0, "yzbm", "100001");
    e->setCell(0, "dwdz", "一二三四");
    e->setCell(0, "lxdh", "010  -12345678");
    e->run(Action::Save);
    EXPECT_EQ(messages.back(), "详细地址非法，请输入详细地址！");
    e->setCell(0, "dwdz", "一二三四五");
    e->setCell(0, "dzxx", "a@b");
    e->setCell(0, "dwfzr", "负责人");
    e->setCell(0, "tbr", "填表人");
    const std::size_t shownBefore = messages.size();
    e->run(Action::Save);
    EXPECT_EQ(messages.size(), shownBefore);
    EXPECT_EQ(column("prov_cod", "dwdz").back(), "一二三四五");
    EXPECT_NE(column("prov1", "dwdz").back(), "一二三四五");  // written on 退出 only
    e->run(Action::Exit);
    EXPECT_EQ(column("prov1", "dwdz"), column("prov_cod", "dwdz"));
    EXPECT_EQ(column("prov1", "code1"), (std::vector<std::string>{"00", "11"}));
}

TEST_F(EditorTest, HeaderReplacementWritesTheCodeTablesValues)
{
    addSchool("10001", "旧名", "11", "11普通高等学校：本科院校：大学", "811北京市其他部门");
    addBaseRows("gjj221", "10001", 2);
    addBaseRows("gjj93", "10001");
    addBaseRows("gjj221", "10002");
    {
        engine::Table t = model::openTable("gjj11");
        t.record(0).setText("xxmc", "新名");
        t.record(0).setText("xz", "1234");
        t.save();
    }
    model::globals().setLock(true);
    progs::run("combtemp", std::string("\\Quenvar\\data\\gjj11"));
    windows::open("repxzdma", {std::string("\\Quenvar\\data\\gjj11")});
    flush();
    QWidget* a = windows::find("repxzdma");
    ASSERT_NE(a, nullptr);
    auto* combo = a->findChild<shell::CodeCombo*>(QStringLiteral("combo"));
    combo->setCode("19999");
    a->findChild<QPushButton*>(QStringLiteral("continue"))->click();
    EXPECT_EQ(messages.back(), "您所设定的学校代码不存在，请在代码编辑中输入！");
    combo->setCode("10001");
    a->findChild<QPushButton*>(QStringLiteral("continue"))->click();
    flush();
    QWidget* b = windows::find("repxzdmb");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->findChild<QLineEdit*>(QStringLiteral("xxmc"))->text(), QStringLiteral("新名"));
    EXPECT_EQ(b->findChild<QLineEdit*>(QStringLiteral("xxjbzname"))->text(), QStringLiteral("北京市其他部门"));
    EXPECT_EQ(b->findChild<QLineEdit*>(QStringLiteral("xz"))->text(), QStringLiteral("1234"));
    EXPECT_EQ(model::globals().d[2], "新名");
    EXPECT_EQ(field("xxflag1", "combxxdm"), "10001");
    b->findChild<QPushButton*>(QStringLiteral("replace"))->click();
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(column("gjj221", "xxmc"), (std::vector<std::string>{"新名", "新名", "旧名称"}));
    EXPECT_EQ(column("gjj93", "xxjbzname"), std::vector<std::string>{"北京市其他部门"});
    EXPECT_EQ(column("gjj221", "xz"), (std::vector<std::string>{"1234", "1234", ""}));
    EXPECT_EQ(column("gjj11", "xxjbzname"), std::vector<std::string>{"811北京市其他部门"});
}

TEST_F(EditorTest, ViewerShowsTheProvincesSchoolsAndRemembersTheRow)
{
    addSchool("10001", "甲大学", "11");
    addSchool("10002", "乙大学", "12");
    model::globals().setLock(true);
    windows::open("cdxx");
    flush();
    QWidget* v = windows::find("cdxx");
    ASSERT_NE(v, nullptr);
    auto* prov = v->findChild<QComboBox*>(QStringLiteral("prov"));
    EXPECT_EQ(prov->currentText(), QStringLiteral("全  部"));
    prov->setCurrentIndex(prov->findData(QStringLiteral("12")));
    EXPECT_NE(model::globals().recj, "全  部");
    closeModalWith(Qt::Key_Escape);
    v->findChild<QPushButton*>(QStringLiteral("ok"))->click();
    EXPECT_FALSE(model::globals().j1);
    engine::Table copy = engine::Table::open(engine::tempDir() / "t1");
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy.record(0).trimmed("xxdm"), "10002");
    EXPECT_EQ(field("xxflag2", "xxdmcd"), "10002");

    // It reopens on the province chosen last; 返回 removes the copy.
    windows::open("cdxx");
    flush();
    v = windows::find("cdxx");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->findChild<QComboBox*>(QStringLiteral("prov"))->currentData().toString(), QStringLiteral("12"));
    v->findChild<QPushButton*>(QStringLiteral("back"))->click();
    EXPECT_FALSE(engine::Table::exists(engine::tempDir() / "t1"));
}

// The browse of the school codes is headed by field names, the others by the
// viewer's own headings.
TEST_F(EditorTest, ViewerHeadsItsColumns)
{
    const auto headingsOf = [](int option) {
        windows::open("cdxx");
        flush();
        QWidget* v = windows::find("cdxx");
        v->findChild<shell::OptionGroup*>(QStringLiteral("options"))->setSelected(option);
        QStringList headings;
        QTimer::singleShot(0, [&headings] {
            QWidget* w = QApplication::activeModalWidget();
            if (auto* view = w ? w->findChild<QTableView*>() : nullptr)
                for (int c = 0; c < view->model()->columnCount(); ++c)
                    headings << view->model()->headerData(c, Qt::Horizontal).toString();
        });
        closeModalWith(Qt::Key_Escape);
        v->findChild<QPushButton*>(QStringLiteral("ok"))->click();
        return headings;
    };
    addSchool("10001", "甲大学", "11");
    EXPECT_EQ(headingsOf(0).value(0), QStringLiteral("xxdm"));
    EXPECT_EQ(headingsOf(2), (QStringList{QStringLiteral("学校举办者代码"), QStringLiteral("学校举办者名称")}));
}

// The browse of a code table shows each column's longest text whole (the
// names of the college majors among them), the rest reached by scrolling.
TEST_F(EditorTest, ViewerShowsEveryTextWhole)
{
    ASSERT_NE(shown("cdxx"), nullptr);
    pressHere(Qt::Key_Tab);  // from the province list to the options
    for (int i = 0; i < 4; ++i)
        pressHere(Qt::Key_Down);  // 高校专业代码
    QStringList headings;
    int rows = 0;
    std::vector<std::string> cut;
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        auto* view = w ? w->findChild<QTableView*>() : nullptr;
        if (!view)
            return;
        const QAbstractItemModel* m = view->model();
        rows = m->rowCount();
        for (int c = 0; c < m->columnCount(); ++c) {
            headings << m->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < rows; ++r) {
                QString text = m->index(r, c).data().toString();
                while (text.endsWith(QLatin1Char(' ')))
                    text.chop(1);
                if (!showsWhole(view, m->index(r, c), text))
                    cut.push_back(text.toStdString());
            }
        }
        QTest::keyClick(w, Qt::Key_Escape);
    });
    pressHere(Qt::Key_Y, Qt::AltModifier);
    EXPECT_EQ(headings.value(1), QStringLiteral("高校专业名称"));
    EXPECT_GT(rows, 100);
    EXPECT_EQ(cut, std::vector<std::string>{});
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

class BrowseTest : public CodesTest {};

TEST_F(BrowseTest, SponsorBrowseReturnsToTheSameCode)
{
    shell::setControl("xxflag1", {{"xxjbz", "811"}});
    windows::open("xxjbzb");
    auto* e = window<codes::CodeEditor>("xxjbzb");
    ASSERT_NE(e, nullptr);
    e->setCell(0, "xxjbzname", "改名部门");
    QString title;
    QTimer::singleShot(0, [&title] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            title = w->windowTitle();
            QTest::keyClick(w, Qt::Key_Escape);
        }
    });
    e->run(codes::Action::Browse);
    EXPECT_EQ(title, QStringLiteral("浏览学校举办者代码表"));
    e = window<codes::CodeEditor>("xxjbzb");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->code(), "811");
    EXPECT_EQ(e->cell(0, "xxjbzname"), "改名部门");
    e->run(codes::Action::Cancel);
    e = window<codes::CodeEditor>("xxjbzb");
    ASSERT_NE(e, nullptr);
    e->run(codes::Action::Exit);
}

TEST_F(BrowseTest, SavedOnlyKeysDoNothingUntilTheSchoolIsSaved)
{
    addSchool("10001", "甲大学", "11");
    shell::setControl("xxflag1", {{"xxdm", "10001"}});
    windows::open("gjj11b");
    auto* e = window<codes::CodeEditor>("gjj11b");
    ASSERT_NE(e, nullptr);
    bool browsed = false;
    QTimer::singleShot(0, [&browsed] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            browsed = true;
            QTest::keyClick(w, Qt::Key_Escape);
        }
    });
    e->pressKey(QKeySequence(Qt::Key_F3));
    flush();
    EXPECT_FALSE(browsed);
    EXPECT_TRUE(e->isVisible());
    EXPECT_TRUE(messages.empty());
    e->run(codes::Action::Exit);
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

class SchoolEditorTest : public CodesTest {
protected:
    codes::CodeEditor* openOn(const std::string& code, bool saved)
    {
        setSchool(code, saved);
        windows::open("gjj11b");
        return window<codes::CodeEditor>("gjj11b");
    }
};

TEST_F(SchoolEditorTest, UnsavedCodesAndTypedMarksLeaveNoTrace)
{
    setLevel("1", "00", "全国");
    auto* e = openOn("10007", false);
    ASSERT_NE(e, nullptr);
    // At national level with the whole country the jurisdiction is keyed.
    EXPECT_EQ(e->cell(0, "provcode"), "");
    EXPECT_TRUE(e->grid()->item(0, 4)->flags() & Qt::ItemIsEditable);
    e->setCell(0, "xxmc", "未存学校");
    e->run(codes::Action::Cancel);
    e = window<codes::CodeEditor>("gjj11b");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->cell(0, "xxmc"), "");
    e->run(codes::Action::Exit);
    EXPECT_EQ(rowsOf("gjj11", "10007"), 0u);

    addSchool("10001", "甲大学", "11");
    e = openOn("10001", true);
    ASSERT_NE(e, nullptr);
    e->setCell(0, "xxmc", "dele");
    e->run(codes::Action::Next);
    EXPECT_NE(window<codes::CodeChooser>("gjj11a"), nullptr);
    EXPECT_EQ(column("gjj11", "xxmc"), std::vector<std::string>{"甲大学"});
}

TEST_F(SchoolEditorTest, AStoredRowMarkedDeletedIsEditedUntilAPack)
{
    setLevel("1", "00", "全国");
    addSchool("10001", "甲大学", "11");
    markDeleted("gjj11", 0);
    auto* e = openOn("10001", false);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->view(), std::vector<std::size_t>{0});
    EXPECT_EQ(e->cell(0, "xxmc"), "甲大学");
}

TEST_F(SchoolEditorTest, CellsTakeNoMoreThanTheirFieldsBytes)
{
    auto* e = openOn("10001", false);
    ASSERT_NE(e, nullptr);
    QTableWidget* g = e->grid();
    auto editorOf = [&](int column) {
        return g->itemDelegate()->createEditor(g->viewport(), QStyleOptionViewItem(), g->model()->index(0, column));
    };
    std::unique_ptr<QWidget> name(editorOf(0));  // xxmc, 60 bytes
    auto* line = qobject_cast<QLineEdit*>(name.get());
    ASSERT_NE(line, nullptr);
    QString thirty = QString(30, QChar(0x5B66));
    int pos = 0;
    EXPECT_EQ(line->validator()->validate(thirty, pos), QValidator::Acceptable);
    QString more = thirty + QStringLiteral("a");
    EXPECT_EQ(line->validator()->validate(more, pos), QValidator::Invalid);
    std::unique_ptr<QWidget> phone(editorOf(7));  // lxdh: twenty places of digits and signs
    line = qobject_cast<QLineEdit*>(phone.get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->maxLength(), 20);
    QString dash = QStringLiteral("010  -12345678");
    EXPECT_EQ(line->validator()->validate(dash, pos), QValidator::Acceptable);
    QString letters = QStringLiteral("abc");
    EXPECT_EQ(line->validator()->validate(letters, pos), QValidator::Invalid);
    e->run(codes::Action::Exit);
}

}  // namespace
}  // namespace qv::test
