// The pick-list builder and the three current-school pickers.
#include "fixture.h"

#include "engine/text.h"
#include "shell/dialogs.h"
#include "shell/widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <map>
#include <set>

namespace {

using namespace qv;

// Every field of the four control tables, as "table.field" -> value.
std::map<std::string, std::string> controlFields()
{
    std::map<std::string, std::string> out;
    for (const char* name : {"flag1", "xxflag1", "xxflag2", "xxdm1"}) {
        engine::Table t = model::openTable(name);
        // Only the first record is read, so a change in a further row would not show up in
        // changed().
        engine::Record r = t.record(0);
        for (std::size_t f = 0; f < t.structure().size(); ++f)
            out[std::string(name) + "." + t.structure()[f].name] = r.display(static_cast<int>(f));
    }
    return out;
}

// Compares two snapshots as displayed, padding included. A key that only `after` has makes at()
// throw, and one that only `before` has is passed over, so both must be taken from the same table
// structures.
std::set<std::string> changed(const std::map<std::string, std::string>& before,
                              const std::map<std::string, std::string>& after)
{
    std::set<std::string> out;
    for (const auto& [k, v] : after)
        if (before.at(k) != v)
            out.insert(k);
    return out;
}

// Returns the codes in record order without sorting them, so comparing with a fixed vector checks
// the order of the build as well as its contents.
std::vector<std::string> pickListCodes()
{
    std::vector<std::string> out;
    engine::Table t = model::openTable("combtemp");
    for (std::size_t i = 0; i < t.size(); ++i)
        out.push_back(t.record(i).trimmed("xxdm"));
    return out;
}

class PickListTest : public test::ShellTest {
protected:
    void SetUp() override
    {
        test::ShellTest::SetUp();
        // Added out of code order, so that a build which merely copies the rows shows. 10002 has
        // the district "1", which is a prefix of 11 and 12 but equals neither.
        addSchools({{"10003", "丙大学", "11"}, {"50001", "丁学院", "12"}, {"10001", "甲大学", "11"},
                    {"20001", "乙学院", "12"}, {"10002", "戊大学", "1"}});
    }
};

// Levels 2 and 3 filter by dist1, level 1 takes all five schools whatever dist1 says. With 2/11
// the list is 10001 and 10003; 10002 with its district "1" stays out, so a prefix does not count
// as a match.
TEST_F(PickListTest, HoldsExactlyTheJurisdictionsSchoolsInCodeOrder)
{
    struct Case {
        const char* level;
        const char* dist;
        std::vector<std::string> codes;
    };
    const Case cases[] = {
        {"2", "11", {"10001", "10003"}},
        {"3", "12", {"20001", "50001"}},
        {"2", "13", {}},
        {"1", "11", {"10001", "10002", "10003", "20001", "50001"}},
        {"1", "00", {"10001", "10002", "10003", "20001", "50001"}},
    };
    // The cases share one combtemp, so each build has to replace the rows of the one before: 2/13
    // matches no school and must clear away the two left by 3/12.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + "/" + c.dist);
        shell::setControl("flag1", {{"level1", c.level}, {"dist1", c.dist}});
        progs::run("combtemp", std::string("\\Quenvar\\data\\gjj11"));
        EXPECT_EQ(pickListCodes(), c.codes);
    }
    // This is the table left by the last case, level 1, so its first row is the lowest code,
    // 10001.
    engine::Table t = model::openTable("combtemp");
    std::vector<std::string> names;
    for (const auto& f : t.structure())
        names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"xxdm", "xxmc", "provcode"}));
    EXPECT_EQ(t.record(0).trimmed("xxmc"), "甲大学");
    EXPECT_EQ(t.record(0).trimmed("provcode"), "11");
}

// District 12 is built first and 11 asked for next with the unknown level 4. Had that level
// filtered like 2 or 3, the list would now hold 10001 and 10003 instead of 20001 and 50001.
TEST_F(PickListTest, UnknownLevelKeepsThePreviousBuild)
{
    shell::setControl("flag1", {{"level1", "2"}, {"dist1", "12"}});
    shell::buildPickList(root / "data" / "gjj11");
    shell::setControl("flag1", {{"level1", "4"}, {"dist1", "11"}});
    shell::buildPickList(root / "data" / "gjj11");
    EXPECT_EQ(pickListCodes(), (std::vector<std::string>{"20001", "50001"}));
    // A missing code table is an error naming it; the pick list stays.
    shell::setControl("flag1", {{"level1", "1"}});
    // The level is back at 1 here, because with 4 still set an unchanged list would say nothing
    // about the missing table.
    EXPECT_THROW(shell::buildPickList(root / "data" / "nosuch"), engine::TableError);
    EXPECT_EQ(pickListCodes(), (std::vector<std::string>{"20001", "50001"}));
}

struct PickerKind {
    const char* name;
    const char* caption;
    const char* missing;
};

// The first message speaks of 学校代码编辑, the other two of 代码编辑, so the tests compare the whole text
// for each picker.
const PickerKind kKinds[] = {
    {"dmcheckx", "单一学校数据校验", "您所设定的学校代码不存在，请在学校代码编辑中输入！"},
    {"dmprdax", "预览打印报表", "您所设定的学校代码不存在，请在代码编辑中输入！"},
    {"delxxdm", "删除一所学校", "您所设定的学校代码不存在，请在代码编辑中输入！"},
};

class PickerTest : public PickListTest {
protected:
    // Each source gets its own code, so a test can tell where a value came from: 10001 is bound to
    // the combo, 10003 is the pick memory, and 99991 and 99992 are no schools and mark fields not
    // yet written. The list is built last because the build reads level1 and dist1 from flag1; it
    // holds 10001 and 10003.
    void SetUp() override
    {
        PickListTest::SetUp();
        shell::setControl("flag1", {{"level1", "2"}, {"dist1", "11"}, {"xxdm", "99991"}});
        shell::setControl("xxflag1", {{"combxxdm", "10003"}, {"deltab", kPath}});
        shell::setControl("xxflag2", {{"xxdm", "10001"}});
        shell::setControl("xxdm1", {{"chkxxdm", "99992"}, {"delxxdm", "99992"}, {"xxdm", "99992"}});
        shell::buildPickList(root / "data" / "gjj11");
    }

    // Takes the lock before opening, so that j1 being false later shows that closing the window
    // released it. `combo` is set anew on each call and belongs to the window just opened; use it
    // only while that window stands.
    shell::Dialog* openPicker(const PickerKind& k)
    {
        model::globals().setLock(true);
        auto* d = open<shell::Dialog>(k.name, {std::string(kPath)});
        combo = child<shell::CodeCombo>(d, "school");
        return d;
    }
    // Into the combo from the button with Tab, as a person: the list drops
    // open (when it has rows); Esc closes it again.
    void enter()
    {
        activate(combo->window());
        // Needs the focus to be on the control just before the combo in the tab order, as it is
        // after opening. The window's own focus widget is asked, since an open list can hold the
        // keyboard in place of the combo.
        QTest::keyClick(combo->window()->focusWidget(), Qt::Key_Tab);
        flush();
        ASSERT_EQ(combo->window()->focusWidget(), combo);
        if (combo->rowCount() > 0) {
            ASSERT_TRUE(listOpen(combo));
            QTest::keyClick(combo->view(), Qt::Key_Escape);
            flush();
        }
        ASSERT_TRUE(combo->hasFocus());
    }
    // Out of the combo to the button with Tab.
    void leaveCombo()
    {
        // Leaving is what looks the code up. If it is found, the fields are written and the window
        // closes, so `combo` must not be used afterwards; if not, the message comes and the window
        // stays.
        QTest::keyClick(combo, Qt::Key_Tab);
        flush();
    }
    // The list opened again by a click and the school clicked.
    void pick(const std::string& code)
    {
        // Counts on enter() having closed the list, since this click is there to open it. The
        // callers follow it with leaveCombo() to have the choice looked up.
        QTest::mouseClick(combo, Qt::LeftButton);
        flush();
        clickRow(combo, code);
    }

    static constexpr const char* kPath = "\\Quenvar\\data\\gjj11";
    shell::CodeCombo* combo = nullptr;
};

// The combo goes from the bound 10001 to the remembered 10003 on entry, then to 10001 by the pick.
// xxflag2.xxdm is missing from the changed set only because it began at 10001; the pick memory
// itself stays at 10003.
TEST_F(PickerTest, PickSetsTheCurrentSchoolAndNothingElse)
{
    for (const PickerKind& k : kKinds) {
        SCOPED_TRACE(k.name);
        // Undoes what the picker before wrote. Without this the four fields would already hold
        // 10001 in the second round and changed() would come out empty.
        shell::setControl("xxdm1", {{"chkxxdm", "99992"}, {"delxxdm", "99992"}, {"xxdm", "99992"}});
        shell::setControl("flag1", {{"xxdm", "99991"}});
        shell::setControl("xxflag2", {{"xxdm", "10001"}});
        // Taken before the window opens, so a write on opening would count too. The path stored in
        // deltab does not show, because SetUp put the same one there.
        const auto before = controlFields();
        shell::Dialog* d = openPicker(k);
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8(k.caption));
        EXPECT_EQ(combo->code(), "10001");  // the bound value
        enter();
        EXPECT_EQ(combo->code(), "10003");  // preset to the pick memory
        EXPECT_EQ(combo->rowCount(), 2);
        pick("10001");
        leaveCombo();
        EXPECT_EQ(windows::find(k.name), nullptr);
        EXPECT_FALSE(model::globals().j1);
        EXPECT_TRUE(messages.empty());
        const auto after = controlFields();
        EXPECT_EQ(changed(before, after), (std::set<std::string>{"xxdm1.chkxxdm", "xxdm1.delxxdm", "xxdm1.xxdm",
                                                                  "flag1.xxdm"}));
        for (const char* f : {"xxdm1.chkxxdm", "xxdm1.delxxdm", "xxdm1.xxdm", "flag1.xxdm", "xxflag2.xxdm"})
            EXPECT_EQ(engine::trim(after.at(f)), "10001") << f;
        EXPECT_EQ(engine::trim(after.at("xxflag1.combxxdm")), "10003");
        flush();
    }
}

// Enter in the open list takes the school and leaves the combo for the
// button, which looks the code up: the pick is done in one key.
TEST_F(PickerTest, EnterInTheListPicksAndLeaves)
{
    // enter() is not used here, because its Esc would close the list that Enter has to act on.
    shell::Dialog* d = openPicker(kKinds[0]);
    activate(d);
    QTest::keyClick(d->focusWidget(), Qt::Key_Tab);
    flush();
    EXPECT_EQ(QApplication::activeWindow(), d);  // the window has the keyboard, its list is open
    enterRow(combo, "10001");
    EXPECT_EQ(windows::find("dmcheckx"), nullptr);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(field("xxdm1", "chkxxdm"), "10001");
    EXPECT_FALSE(model::globals().j1);
}

// Entering replaces the bound 10001 with the remembered 10003, and leaving stores that in all the
// fields, xxflag2.xxdm included.
TEST_F(PickerTest, LeavingWithoutPickingTakesThePickMemory)
{
    openPicker(kKinds[2]);
    enter();
    leaveCombo();
    EXPECT_EQ(windows::find("delxxdm"), nullptr);
    for (const char* f : {"chkxxdm", "delxxdm", "xxdm"})
        EXPECT_EQ(field("xxdm1", f), "10003") << f;
    EXPECT_EQ(field("flag1", "xxdm"), "10003");
    EXPECT_EQ(field("xxflag2", "xxdm"), "10003");
}

TEST_F(PickerTest, CodeMissingFromTheCodeTableIsRefusedWithThePickersMessage)
{
    for (const PickerKind& k : kKinds) {
        SCOPED_TRACE(k.name);
        // Built with 10001, then removed from gjj11.
        shell::buildPickList(root / "data" / "gjj11");
        {
            engine::Table t = model::openTable("gjj11");
            t.remove([](const engine::Record& r) { return r.trimmed("xxdm") == "10001"; });
            t.pack();
            t.save();
        }
        messages.clear();
        shell::Dialog* d = openPicker(k);
        enter();
        pick("10001");
        leaveCombo();
        EXPECT_EQ(messages, std::vector<std::string>{k.missing});
        EXPECT_EQ(titles.back(), "信息窗口");
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(model::globals().j1);
        // These are still the marks from SetUp, so the refusal wrote nothing, and the next round
        // needs no reset of them.
        for (const char* f : {"chkxxdm", "delxxdm", "xxdm"})
            EXPECT_EQ(field("xxdm1", f), "99992") << f;
        EXPECT_EQ(field("flag1", "xxdm"), "99991");
        // 确定 then leaves without a change.
        ASSERT_TRUE(d->pressKey(QKeySequence(Qt::ALT | Qt::Key_Y)));
        EXPECT_EQ(windows::find(k.name), nullptr);
        EXPECT_FALSE(model::globals().j1);
        EXPECT_EQ(field("xxdm1", "xxdm"), "99992");
        flush();
        // Puts the school back into gjj11, or the build of the next round would lack it.
        addSchools({{"10001", "甲大学", "11"}});
    }
}

// 20001 is in the code table but belongs to district 12, so the list for 11 lacks it. The refusal
// shows that the bound 10001, which would have been found, does not stay in the combo either.
TEST_F(PickerTest, PickMemoryOutsideThePickListIsNotTaken)
{
    shell::setControl("xxflag1", {{"combxxdm", "20001"}});
    openPicker(kKinds[0]);
    enter();
    leaveCombo();
    EXPECT_EQ(messages, std::vector<std::string>{kKinds[0].missing});
    EXPECT_EQ(field("xxdm1", "chkxxdm"), "99992");
    EXPECT_NE(windows::find("dmcheckx"), nullptr);
}

// The preset and the look-up hang on the combo having had the focus. A click straight on the
// button closes the window and leaves 99991 and 99992 standing, although the bound 10001 is a
// school on the list.
TEST_F(PickerTest, ConfirmBeforeTheComboHadTheFocusChangesNoField)
{
    const auto before = controlFields();
    shell::Dialog* d = openPicker(kKinds[1]);
    QTest::mouseClick(child<QPushButton>(d, "ok"), Qt::LeftButton);
    EXPECT_EQ(windows::find("dmprdax"), nullptr);
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(changed(before, controlFields()), std::set<std::string>{});
    EXPECT_TRUE(messages.empty());
}

// On entry the bound 10001 gives way to an empty code, which is refused on leaving like an unknown
// one. The button still gets the user out, with the lock released by the close as usual.
TEST_F(PickerTest, EmptyPickListLeavesTheComboEmpty)
{
    shell::setControl("flag1", {{"dist1", "13"}});
    shell::buildPickList(root / "data" / "gjj11");
    shell::Dialog* d = openPicker(kKinds[2]);
    enter();
    EXPECT_EQ(combo->rowCount(), 0);
    EXPECT_EQ(combo->code(), "");
    EXPECT_FALSE(combo->view()->isVisible());
    leaveCombo();
    EXPECT_EQ(messages, std::vector<std::string>{kKinds[2].missing});
    ASSERT_TRUE(d->pressKey(QKeySequence(Qt::ALT | Qt::Key_Y)));
    EXPECT_EQ(windows::find("delxxdm"), nullptr);
    EXPECT_EQ(field("xxdm1", "delxxdm"), "99992");
}

TEST_F(PickerTest, OpeningStoresTheCodeTableItWasGiven)
{
    // SetUp has already stored this path, so without clearing it the test would pass even if
    // opening wrote nothing.
    shell::setControl("xxflag1", {{"deltab", ""}});
    openPicker(kKinds[0]);
    EXPECT_EQ(field("xxflag1", "deltab"), kPath);
}

}  // namespace

namespace {

// Qt also sends a focus-out when the whole window loses activation, and this must not count as
// leaving. Coming back must not drop the list open again. The Tab at the end still stores the
// preset 10003, so the look-up was only held off.
TEST_F(PickerTest, AnotherWindowTakingTheFocusIsNotLeavingTheCombo)
{
    shell::Dialog* d = openPicker(kKinds[0]);
    enter();
    QWidget other;
    activate(&other);
    activate(d);
    EXPECT_TRUE(combo->hasFocus());
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(field("xxdm1", "chkxxdm"), "99992");
    leaveCombo();
    EXPECT_EQ(field("xxdm1", "chkxxdm"), "10003");
}

}  // namespace
