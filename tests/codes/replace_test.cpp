#include "fixture.h"

#include "codes/replacers.h"
#include "engine/paths.h"
#include "shell/widgets.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <tuple>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

class ReplaceTest : public CodesTest {
protected:
    static QString q(const std::string& s) { return QString::fromStdString(s); }

    QWidget* openWindow(const char* name, const progs::Args& args = {})
    {
        model::globals().setLock(true);
        windows::open(name, args);
        flush();
        return windows::find(name);
    }

    static void set(QWidget* w, const char* box, const std::string& value)
    {
        auto* b = w->findChild<QLineEdit*>(QString::fromLatin1(box));
        ASSERT_NE(b, nullptr) << box;
        b->setText(q(value));
    }

    static std::string text(QWidget* w, const char* box)
    {
        return w->findChild<QLineEdit*>(QString::fromLatin1(box))->text().toStdString();
    }

    // Into the box with a click and out of it with Tab, as a person leaves it.
    static void leaveBox(QWidget* w, const char* box)
    {
        auto* b = w->findChild<shell::MaskedEdit*>(QString::fromLatin1(box));
        ASSERT_NE(b, nullptr) << box;
        activate(w);
        QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_TRUE(b->hasFocus()) << box;
        QTest::keyClick(b, Qt::Key_Tab);
        flush();
    }

    static void press(QWidget* w, const char* button) { w->findChild<QPushButton*>(QString::fromLatin1(button))->click(); }

    // A table of the folder with the layout of ours, under the file name given.
    static void folderTable(const fs::path& folder, const std::string& table, const std::string& file,
                            const std::vector<std::pair<std::string, std::string>>& rows)
    {
        const fs::path lower = folder / table;
        {
            engine::Table t = model::createTable(model::layout(table), lower);
            for (const auto& [code, name] : rows) {
                engine::Record r = t.appendBlank();
                r.setText("xxdm", code);
                r.setText("xxmc", name);
                r.setText("xxjbz", "360");
                r.setText("xxjbzname", table == "gjj11" ? "360Harnel" : "Harnel");
                r.setText("bxlx", "11");
                if (t.hasField("bh"))
                    r.setText("bh", "01");
            }
            t.save();
        }
        if (file != table)
            fs::rename(fs::path(lower.string() + ".dbf"), folder / file);
    }

    static std::vector<std::string> folderColumn(const fs::path& folder, const std::string& table, const char* field)
    {
        engine::Table t = engine::Table::open(codes::tableFile(folder, table));
        std::vector<std::string> out;
        for (std::size_t i = 0; i < t.size(); ++i)
            out.push_back(t.record(i).trimmed(field));
        return out;
    }

    // A received folder: gjj11, gjj221, GJJ231.DBF in capitals, a damaged
    // gjj222; every other base table missing.
    fs::path receivedFolder()
    {
        const fs::path f = engine::receiveDir() / "批次一";
        fs::create_directories(f);
        folderTable(f, "gjj11", "gjj11", {{"10001", "甲医科大学"}, {"10003", "丙医科大学"}});
        folderTable(f, "gjj221", "gjj221", {{"10001", "甲医科大学"}, {"10001", "甲医科大学"}, {"10003", "丙医科大学"}});
        folderTable(f, "gjj231", "GJJ231.DBF", {{"10001", "甲医科大学"}});
        std::ofstream(f / "gjj222.dbf") << "not a table";
        return f;
    }
};

TEST_F(ReplaceTest, NewCodeReachesTheCodeTableEveryBaseTableAndTheControlTablesOnly)
{
    addSchool("10001", "甲大学", "11");
    addSchool("10002", "乙大学", "11");
    for (const std::string& t : codes::baseTables(false))
        addBaseRows(t, "10001", 2);
    addBaseRows("gjj221", "10002");
    model::createTable("gjj41");
    addBaseRows("gjj41", "10001");
    shell::setControl("xxflag1", {{"combxxdm", "10001"}});
    shell::setControl("xxflag2", {{"xxdm", "10001"}});
    shell::setControl("xxdm1", {{"chkxxdm", "10001"}, {"delxxdm", "10002"}});
    progs::run("combtemp", std::string("\\Quenvar\\data\\gjj11"));

    QWidget* w = openWindow("repx5", {std::string("\\Quenvar\\data\\gjj11")});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "置换数据库中5位学校代码");
    EXPECT_EQ(field("xxflag1", "deltab"), "\\Quenvar\\data\\gjj11");
    auto* old = w->findChild<shell::CodeCombo*>(QStringLiteral("old"));
    EXPECT_EQ(old->code(), "10001");  // the list's own memory

    const std::vector<std::pair<std::string, std::string>> refused = {
        {"1000", "置换的学校代码位数不够，请输入！"},
        {"10001", "置换的学校代码已存在，请重新输入！"},
        {"10002", "置换的学校代码已存在，请重新输入！"},
        {"50009", "置换的学校代码第一位与原学校代码不同，不能改变学校类别，请重新输入！"},
    };
    for (const auto& [code, message] : refused) {
        set(w, "new", code);
        press(w, "replace");
        EXPECT_EQ(messages.back(), message) << code;
    }
    addBaseRows("gjj231", "10009");
    set(w, "new", "10009");
    press(w, "replace");
    EXPECT_EQ(messages.back(), "置换的学校代码在gjj231表数据中已存在，请重新输入！");
    EXPECT_EQ(rowsOf("gjj11", "10001"), 1u);
    ASSERT_NE(windows::find("repx5"), nullptr);

    set(w, "new", "10005");
    press(w, "replace");
    EXPECT_EQ(windows::find("repx5"), nullptr);
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(column("gjj11", "xxdm"), (std::vector<std::string>{"10005", "10002"}));
    for (const std::string& t : codes::baseTables(false)) {
        EXPECT_EQ(rowsOf(t, "10005"), 2u) << t;
        EXPECT_EQ(rowsOf(t, "10001"), 0u) << t;
        EXPECT_EQ(column(t, "xxmc").front(), "旧名称") << t;  // only the code changes
    }
    EXPECT_EQ(rowsOf("gjj221", "10002"), 1u);
    EXPECT_EQ(rowsOf("gjj41", "10001"), 1u);  // a table the list does not name
    EXPECT_EQ(field("xxflag1", "combxxdm"), "10005");
    EXPECT_EQ(field("xxflag2", "xxdm"), "10005");
    EXPECT_EQ(field("xxdm1", "chkxxdm"), "10005");
    EXPECT_EQ(field("xxdm1", "delxxdm"), "10002");
    EXPECT_TRUE(waits.empty());
}

TEST_F(ReplaceTest, CodeReplacementRefusesAnEmptyOldCodeAndToldOfAMissingTable)
{
    shell::setControl("xxflag2", {{"xxdm", "10001"}});
    progs::run("combtemp", std::string("\\Quenvar\\data\\gjj11"));  // no school yet
    addSchool("10001", "甲大学", "11");
    addBaseRows("gjj221", "10001");
    QWidget* w = openWindow("repx5");
    ASSERT_NE(w, nullptr);
    activate(w);  // the list is entered first: an empty pick list blanks it
    EXPECT_EQ(w->findChild<shell::CodeCombo*>(QStringLiteral("old"))->code(), "");
    set(w, "new", "10005");
    press(w, "replace");
    EXPECT_EQ(messages.back(), "原5位学校代码为空，请选择！");

    fs::remove(engine::dataDir() / "gjj93.dbf");
    w->findChild<shell::CodeCombo*>(QStringLiteral("old"))->setCode("10001");
    press(w, "replace");
    EXPECT_EQ(waits, std::vector<std::string>{(engine::dataDir() / "gjj93.dbf").string() + " 不存在，请将其拷贝到 " +
                                              engine::dataDir().string() + " 文件夹后再做置换。"});
    EXPECT_EQ(rowsOf("gjj221", "10005"), 1u);
    EXPECT_EQ(rowsOf("gjj11", "10005"), 1u);
}

// The older replacer: the old code typed and looked up when the box is
// left; the same refusals and the same replacement as repx5.
TEST_F(ReplaceTest, TypedCodeReplacerLooksTheCodeUpAndReplacesLikeRepx5)
{
    addSchool("10001", "甲大学", "11");
    addSchool("10002", "乙大学", "11");
    for (const std::string& t : codes::baseTables(false))
        addBaseRows(t, "10001");
    QWidget* w = openWindow("repx5o");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "置换数据库中5位学校代码");

    set(w, "old", "10009");
    leaveBox(w, "old");
    EXPECT_EQ(messages.back(), "您输入的原5位学校代码不存在，请重新输入！");
    EXPECT_TRUE(w->findChild<shell::MaskedEdit*>(QStringLiteral("old"))->hasFocus());
    set(w, "old", "10001");
    leaveBox(w, "old");
    EXPECT_EQ(text(w, "name"), "甲大学");

    const std::vector<std::tuple<std::string, std::string, std::string, const char*>> refused = {
        {"1000", "10005", "学校代码位数不够，请输入！", "old"},
        {"10001", "1000", "学校代码位数不够，请输入！", "old"},
        {"10009", "10005", "您输入的原5位学校代码不存在，请重新输入！", "old"},
        {"10001", "10002", "置换的学校代码已存在，请重新输入！", "new"},
        {"10001", "50005", "置换的学校代码第一位与原学校代码不同，不能改变学校类别，请重新输入！", "new"},
    };
    for (const auto& [from, to, message, focus] : refused) {
        set(w, "old", from);
        set(w, "new", to);
        activate(w);
        press(w, "replace");
        flush();
        EXPECT_EQ(messages.back(), message) << from << " " << to;
        EXPECT_TRUE(w->findChild<shell::MaskedEdit*>(QString::fromLatin1(focus))->hasFocus()) << from << " " << to;
    }
    ASSERT_NE(windows::find("repx5o"), nullptr);
    EXPECT_EQ(rowsOf("gjj11", "10001"), 1u);

    set(w, "old", "10001");
    set(w, "new", "10005");
    press(w, "replace");
    flush();
    EXPECT_EQ(windows::find("repx5o"), nullptr);
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(column("gjj11", "xxdm"), (std::vector<std::string>{"10005", "10002"}));
    for (const std::string& t : codes::baseTables(false))
        EXPECT_EQ(rowsOf(t, "10005"), 1u) << t;
    EXPECT_TRUE(waits.empty());
}

TEST_F(ReplaceTest, TypedCodeReplacerReturnsWithoutChanges)
{
    addSchool("10001", "甲大学", "11");
    QWidget* w = openWindow("repx5o");
    ASSERT_NE(w, nullptr);
    set(w, "old", "10001");
    set(w, "new", "10005");
    activate(w);
    QTest::keyClick(w, Qt::Key_X, Qt::AltModifier);
    flush();
    EXPECT_EQ(windows::find("repx5o"), nullptr);
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(column("gjj11", "xxdm"), (std::vector<std::string>{"10001"}));
}

TEST_F(ReplaceTest, SponsorReplacerRewritesTheFolderAndLeavesOurTablesAlone)
{
    addSchool("10001", "甲大学", "11");
    addBaseRows("gjj221", "10001");
    const fs::path f = receivedFolder();
    QWidget* w = openWindow("repjbzjs");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "置换待接收目录数据中的学校举办者");

    // The look-ups.
    set(w, "school", "10001");
    leaveBox(w, "school");
    EXPECT_EQ(messages.back(), "请按《浏览》按钮，选择待接收数据存放路径！");
    set(w, "folder", (f / "无此目录").string());
    leaveBox(w, "school");
    EXPECT_EQ(messages.back(), "目录不存在,请重新选择待接收数据存放路径！");
    set(w, "folder", f.string());  // no closing separator
    set(w, "school", "10009");
    leaveBox(w, "school");
    EXPECT_EQ(messages.back(), "您输入的原5位学校代码不存在，请重新输入！");
    set(w, "school", "10001");
    leaveBox(w, "school");
    EXPECT_EQ(text(w, "oldname"), "甲医科大学");
    EXPECT_EQ(text(w, "oldvalue"), "360");
    leaveBox(w, "new");
    EXPECT_EQ(messages.back(), "请输入置换后的学校举办者！");
    set(w, "new", "123");
    leaveBox(w, "new");
    EXPECT_EQ(messages.back(), "您输入的学校举办者代码在学校举办者代码表中不存在，请重新输入！");
    set(w, "new", "811");
    leaveBox(w, "new");
    EXPECT_EQ(text(w, "text"), "811北京市其他部门");

    // Refusals of 置换; the list is asked again.
    const std::size_t before = messages.size();
    set(w, "new", "36");
    press(w, "replace");
    EXPECT_EQ(messages.back(), "学校举办者位数不够，请输入！");
    set(w, "new", "123");
    press(w, "replace");
    EXPECT_EQ(messages.back(), "您输入的学校举办者代码在学校举办者代码表中不存在，请重新输入！");
    set(w, "new", "360");
    press(w, "replace");  // the school holds it already: nothing said, nothing done
    EXPECT_EQ(messages.size(), before + 2);
    ASSERT_NE(windows::find("repjbzjs"), nullptr);

    set(w, "new", "811");
    press(w, "replace");
    EXPECT_EQ(windows::find("repjbzjs"), nullptr);
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(folderColumn(f, "gjj11", "xxjbz"), (std::vector<std::string>{"811", "360"}));
    EXPECT_EQ(folderColumn(f, "gjj11", "xxjbzname"), (std::vector<std::string>{"811北京市其他部门", "360Harnel"}));
    EXPECT_EQ(folderColumn(f, "gjj221", "xxjbzname"), (std::vector<std::string>{"北京市其他部门", "北京市其他部门", "Harnel"}));
    EXPECT_EQ(folderColumn(f, "gjj231", "xxjbz"), std::vector<std::string>{"811"});
    EXPECT_FALSE(fs::exists(f / "gjj231.dbf"));  // rewritten under its own name
    // The damaged file is reported; each missing one has its notice.
    EXPECT_NE(messages.back().find("gjj222"), std::string::npos) << messages.back();
    const std::size_t missing = codes::baseTables(false).size() - 3;
    ASSERT_EQ(waits.size(), missing);
    EXPECT_EQ(waits.front(), (f / "gjj211.dbf").string() + " 不存在，请将其拷贝到 " + f.string() + " 文件夹后再做置换。");
    // Our own tables are untouched.
    EXPECT_EQ(column("gjj11", "xxjbz"), std::vector<std::string>{"360"});
    EXPECT_EQ(column("gjj221", "xxjbzname"), std::vector<std::string>{"旧举办者"});
}

TEST_F(ReplaceTest, CodeNameAndTypeReplacersOfAFolder)
{
    const fs::path f = receivedFolder();
    struct Case {
        const char* window;
        std::string value;
        std::string message;  // empty: replaced
    };
    const std::vector<Case> cases = {
        {"repx5js", "1000", "学校代码位数不够，请输入！"},
        {"repx5js", "10003", "置换的学校代码已存在，请重新输入！"},
        {"repxmjs", "三字名", "学校名称字数不够，请输入！"},
        {"repxmjs", "丙医科大学", "置换的学校名称已存在，请重新输入！"},
        {"repxmjs", "甲医科大学", "置换的学校名称已存在，请重新输入！"},
        {"repxmjs", "四个字名", ""},
        {"repbljs", "1", "学校办学类型位数不够，请输入！"},
        {"repbljs", "19", "您输入的办学类型不存在，请重新输入！"},
        {"repxmjs", "甲理工大学", ""},
        {"repbljs", "12", ""},
        {"repx5js", "10005", ""},
    };
    for (const Case& c : cases) {
        QWidget* w = openWindow(c.window);
        ASSERT_NE(w, nullptr) << c.window;
        set(w, "folder", f.string() + "/");
        set(w, "school", "10001");
        set(w, "new", c.value);
        messages.clear();
        press(w, "replace");
        if (c.message.empty()) {
            EXPECT_TRUE(messages.size() == 1 && messages[0].find("gjj222") != std::string::npos) << c.value;
            EXPECT_EQ(windows::find(c.window), nullptr) << c.value;
        } else {
            ASSERT_FALSE(messages.empty()) << c.value;
            EXPECT_EQ(messages.back(), c.message) << c.value;
            press(w, "back");
        }
        EXPECT_FALSE(model::globals().j1);
    }
    EXPECT_EQ(folderColumn(f, "gjj11", "xxdm"), (std::vector<std::string>{"10005", "10003"}));
    EXPECT_EQ(folderColumn(f, "gjj11", "xxmc"), (std::vector<std::string>{"甲理工大学", "丙医科大学"}));
    EXPECT_EQ(folderColumn(f, "gjj11", "bxlx"), (std::vector<std::string>{"12", "11"}));
    EXPECT_EQ(folderColumn(f, "gjj11", "bxlxname")[0], "12普通高等学校：本科院校：学院");
    EXPECT_EQ(folderColumn(f, "gjj221", "xxdm"), (std::vector<std::string>{"10005", "10005", "10003"}));
    EXPECT_EQ(folderColumn(f, "gjj221", "bxlx"), (std::vector<std::string>{"12", "12", "11"}));
    EXPECT_EQ(folderColumn(f, "gjj231", "xxmc"), std::vector<std::string>{"甲理工大学"});
}

TEST_F(ReplaceTest, AReceivedCodeTableWithoutItsFieldsIsRefusedByName)
{
    const fs::path f = engine::receiveDir() / "残缺";
    fs::create_directories(f);
    {
        engine::Table t = engine::Table::create(f / "GJJ11", {engine::C("xxdm", 5)});
        t.appendBlank().setText("xxdm", "10001");
        t.save();
    }
    QWidget* w = openWindow("repxmjs");
    ASSERT_NE(w, nullptr);
    set(w, "folder", f.string());
    set(w, "school", "10001");
    leaveBox(w, "school");
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("xxmc"), std::string::npos) << messages.back();
    set(w, "new", "甲理工大学");
    messages.clear();
    press(w, "replace");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages.back().find("xxmc"), std::string::npos) << messages.back();
    EXPECT_NE(windows::find("repxmjs"), nullptr);
}

TEST_F(ReplaceTest, CodeTableReplacersChangeTheCodeTableAlone)
{
    addSchool("10001", "甲大学", "11");
    addBaseRows("gjj221", "10001");
    QWidget* w = openWindow("repxm11");
    ASSERT_NE(w, nullptr);
    press(w, "replace");
    EXPECT_EQ(messages.back(), "请按《浏览》按钮，选择代码表存放路径！");
    const fs::path empty = root.path() / "空目录";
    fs::create_directories(empty);
    set(w, "folder", empty.string());
    set(w, "school", "10001");
    leaveBox(w, "school");
    set(w, "new", "甲理工大学");
    press(w, "replace");
    const std::string notice = (empty / "gjj11.dbf").string() + " 不存在，请将其拷贝到 " + empty.string() + " 文件夹后再做置换。";
    EXPECT_EQ(waits, (std::vector<std::string>{notice, notice}));

    set(w, "folder", engine::dataDir().string());
    press(w, "replace");
    EXPECT_EQ(windows::find("repxm11"), nullptr);
    EXPECT_EQ(column("gjj11", "xxmc"), std::vector<std::string>{"甲理工大学"});
    EXPECT_EQ(column("gjj221", "xxmc"), std::vector<std::string>{"旧名称"});

    w = openWindow("repjbz11");
    ASSERT_NE(w, nullptr);
    set(w, "folder", engine::dataDir().string());
    set(w, "school", "10001");
    set(w, "new", "811");
    press(w, "replace");
    EXPECT_EQ(column("gjj11", "xxjbzname"), std::vector<std::string>{"811北京市其他部门"});
    EXPECT_EQ(column("gjj221", "xxjbzname"), std::vector<std::string>{"旧举办者"});
}

}  // namespace
}  // namespace qv::test
