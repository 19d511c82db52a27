// The spreadsheet windows of the basic-situation tables, driven through the
// menu and the keyboard; the workbooks read back with our reader.
#include "fixture.h"

#include "xls/reader.h"
#include "support/waits.h"

#include <QLineEdit>


namespace qv::test {
namespace {

class Sheets : public BasicTest {
protected:
    void SetUp() override
    {
        BasicTest::SetUp();
        // The desktop trash of these tests lives in their own root.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((root.path() / "home").string()));
        addSchools();
        choose("1");
        for (const basic::Builder& b : basic::builders())
            basic::build(b.table);
        out = root / "out";
        fs::create_directories(out);
    }
    void TearDown() override
    {
        qunsetenv("XDG_DATA_HOME");
        BasicTest::TearDown();
    }

    // The window of a menu bar, its folder typed in, then Alt+Y.
    void send(const char* bar, const std::string& folder)
    {
        shell::runCommand(std::string("数据管理 > ") + bar);
        flush();
        QWidget* w = windows::current();
        ASSERT_NE(w, nullptr);
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w, qv::test::kWaitGuardMs));
        auto* box = child<QLineEdit>(w, "folder");
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClicks(box, QString::fromStdString(folder));
        alt(w, Qt::Key_Y);
    }
    void sendPlain() { send("全部基本情况表传送到EXCEL", out.string()); }
    void sendHeaded() { send("全部基本情况表传送到EXCEL(带表头)", out.string()); }

    fs::path file(const std::string& name) const { return out / name; }
    static std::string text(const xls::SheetValues& s, int row, int col) { return s.at(row, col).text; }
    static double number(const xls::SheetValues& s, int row, int col)
    {
        EXPECT_EQ(s.at(row, col).kind, xls::CellValue::Number) << row << "," << col;
        return s.at(row, col).number;
    }
    void writeOld(const std::vector<std::string>& names)
    {
        for (const std::string& n : names)
            writeFile(file(n), "old " + n);
    }
    bool old(const std::string& name) const { return fs::exists(file(name)) && readFile(file(name)) == "old " + name; }
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> v;
        for (const auto& e : fs::directory_iterator(out))
            if (e.path().extension() == ".new")
                v.push_back(e.path().filename().string());
        return v;
    }

    fs::path out;
    const std::vector<std::string> plain = {"gxjbqk.xls", "crjbqk.xls", "mbjbqk.xls", "yjjbqk.xls"};
    const std::vector<std::string> headed = {"djbqkgx.xls", "djbqkcr.xls", "djbqkmb.xls", "djbqkyj.xls"};
};

TEST_F(Sheets, PlainCopiesHoldTheFieldNamesAndEveryRow)
{
    sendPlain();
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(waits, std::vector<std::string>{"完成！"});
    EXPECT_FALSE(model::globals().j1);
    EXPECT_EQ(windows::find("exceljbqk"), nullptr);
    for (const std::string t : {"gxjbqk", "crjbqk", "mbjbqk", "yjjbqk"}) {
        SCOPED_TRACE(t);
        const xls::SheetValues s = xls::readFirstSheet(file(t + ".xls"));
        const model::TableLayout& l = model::layout(t);
        ASSERT_EQ(s.columnCount(), static_cast<int>(l.fields.size()));
        for (std::size_t f = 0; f < l.fields.size(); ++f)
            EXPECT_EQ(text(s, 1, static_cast<int>(f) + 1), l.fields[f].name);
        EXPECT_EQ(s.rowCount(), static_cast<int>(rows(t).size()) + 1);
        // Row 2 is the grand total: code, label, figures as numbers.
        EXPECT_EQ(text(s, 2, 11), "00000");
        EXPECT_EQ(text(s, 2, 12), "  总   计");
    }
    const xls::SheetValues gx = xls::readFirstSheet(file("gxjbqk.xls"));
    EXPECT_EQ(number(gx, 2, 13), 248);
    EXPECT_EQ(text(gx, 5, 12), "甲大学");
    EXPECT_EQ(text(gx, 5, 6), "002");
    EXPECT_EQ(number(gx, 5, 24), 50000.5);
    const xls::SheetValues yj = xls::readFirstSheet(file("yjjbqk.xls"));
    EXPECT_EQ(number(yj, 2, 22), 170);  // x10, the supervisors
    EXPECT_EQ(number(yj, 2, 23), 2);    // xs
}

TEST_F(Sheets, ExistingPlainCopiesAreReplacedKeptOrLeftAsTheUserSays)
{
    struct Case {
        const char* name;
        std::vector<ui::Answer> answers;
        std::vector<bool> replaced;  // per file
        bool done;
    };
    using A = ui::Answer;
    const std::vector<Case> cases = {
        {"cancel", {A::Cancel}, {false, false, false, false}, false},
        {"yes", {A::Yes}, {true, true, true, true}, true},
        {"no, then per file", {A::No, A::Yes, A::No, A::No}, {true, false, true, false}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        writeOld({plain[0], plain[1], plain[3]});  // mbjbqk.xls is not there
        fs::remove(file(plain[2]));
        messages.clear();
        asked.clear();
        waits.clear();
        answers.assign(k.answers.begin(), k.answers.end());
        sendPlain();
        ASSERT_GE(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, "基本情况表的EXCEL文件已存在！是否全部覆盖？");
        EXPECT_EQ(asked[0].buttons, ui::Buttons::YesNoCancel);
        EXPECT_EQ(asked[0].defaultAnswer, ui::Answer::No);
        if (k.answers[0] == A::No) {
            // The file's own question for each file that is there.
            ASSERT_EQ(asked.size(), 4u);
            EXPECT_EQ(asked[1].text, file(plain[0]).string() + " 已存在，是否覆盖？");
            EXPECT_EQ(asked[3].text, file(plain[3]).string() + " 已存在，是否覆盖？");
        }
        for (std::size_t i = 0; i < plain.size(); ++i) {
            if (i == 2)
                EXPECT_EQ(fs::exists(file(plain[i])), k.done);
            else
                EXPECT_EQ(!old(plain[i]), k.replaced[i]) << plain[i];
        }
        EXPECT_EQ(!waits.empty(), k.done);
        EXPECT_FALSE(model::globals().j1);
        EXPECT_TRUE(leftovers().empty());
    }
    EXPECT_TRUE(fs::exists(root.path() / "home" / "Trash" / "files" / "gxjbqk.xls"));
}

TEST_F(Sheets, OldFilesStayWhenANewOneCannotBeWritten)
{
    writeOld(plain);
    writeFile(engine::localDir() / "mbjbqk.dbf", "not a table");
    answers = {ui::Answer::Yes};
    sendPlain();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[1].find("mbjbqk"), std::string::npos) << messages[1];
    for (const std::string& n : plain)
        EXPECT_TRUE(old(n)) << n;
    EXPECT_TRUE(leftovers().empty());

    writeOld(headed);
    answers = {ui::Answer::Ok};
    messages.clear();
    sendHeaded();
    ASSERT_EQ(messages.size(), 2u);
    for (const std::string& n : headed)
        EXPECT_TRUE(old(n)) << n;
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Sheets, HeaderTemplatesAreFilledFromTheirStartRows)
{
    // The start row comes from the control table.
    {
        engine::Table t = model::openTable("bhjbqk", engine::OpenMode::Exclusive);
        t.record(1).setNum("bline", 9);
        t.save();
    }
    sendHeaded();
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(waits, std::vector<std::string>{"完成！"});
    EXPECT_FALSE(model::globals().j1);
    EXPECT_TRUE(fs::exists(engine::helpDir() / "btjbqkgx.xls"));

    const xls::SheetValues gx = xls::readFirstSheet(file("djbqkgx.xls"));
    EXPECT_EQ(text(gx, 1, 1), "普通高等学校基本情况表");
    EXPECT_EQ(text(gx, 4, 1), "学校\n代码");
    EXPECT_EQ(text(gx, 4, 3), "普通本科、专科学生");
    EXPECT_EQ(text(gx, 5, 3), "毕业生数");
    EXPECT_EQ(text(gx, 7, 2), "乙");
    EXPECT_EQ(text(gx, 7, 20), "18");
    // From row 8: the code, the name with the blanks of its width, the
    // figures and the two counters; no field names.
    EXPECT_EQ(text(gx, 8, 1), "00000");
    EXPECT_EQ(text(gx, 8, 2), "  总   计" + std::string(51, ' '));
    EXPECT_EQ(number(gx, 8, 3), 248);
    EXPECT_EQ(number(gx, 8, 19), 6);
    EXPECT_EQ(number(gx, 8, 20), 3);
    EXPECT_EQ(engine::trimRight(text(gx, 11, 2)), "甲大学");
    EXPECT_EQ(number(gx, 11, 14), 50000.5);
    EXPECT_EQ(gx.rowCount(), 7 + static_cast<int>(rows("gxjbqk").size()));

    const xls::SheetValues cr = xls::readFirstSheet(file("djbqkcr.xls"));
    EXPECT_EQ(text(cr, 1, 1), "成人高等学校基本情况表");
    EXPECT_EQ(text(cr, 8, 1), "");
    EXPECT_EQ(text(cr, 9, 1), "00000");
    EXPECT_EQ(cr.rowCount(), 8 + static_cast<int>(rows("crjbqk").size()));

    const xls::SheetValues yj = xls::readFirstSheet(file("djbqkyj.xls"));
    EXPECT_EQ(text(yj, 4, 3), "博士研究生");
    EXPECT_EQ(text(yj, 4, 12), "研究生\n指导教师");
    EXPECT_EQ(number(yj, 8, 12), 170);
    EXPECT_EQ(number(yj, 8, 13), 2);
    EXPECT_EQ(yj.columnCount(), 13);
}

TEST_F(Sheets, ExistingFilledTemplatesAreReplacedOnlyWhenTheUserSaysOk)
{
    writeOld(headed);
    answers = {ui::Answer::Cancel};
    sendHeaded();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "您选择的数据存放路径中,带表头的基本情况表的EXCEL文件已存在！请确定全部覆盖或取消？");
    EXPECT_EQ(asked[0].buttons, ui::Buttons::OkCancel);
    EXPECT_EQ(asked[0].defaultAnswer, ui::Answer::Cancel);
    for (const std::string& n : headed)
        EXPECT_TRUE(old(n)) << n;
    EXPECT_FALSE(model::globals().j1);

    answers = {ui::Answer::Ok};
    sendHeaded();
    for (const std::string& n : headed)
        EXPECT_FALSE(old(n)) << n;
    EXPECT_EQ(text(xls::readFirstSheet(file("djbqkmb.xls")), 8, 1), "00000");
    EXPECT_TRUE(fs::exists(root.path() / "home" / "Trash" / "files" / "djbqkyj.xls"));
}

TEST_F(Sheets, AFolderIsNeededAndReturnWritesNothing)
{
    send("全部基本情况表传送到EXCEL", "");
    EXPECT_EQ(messages, std::vector<std::string>{"请按《浏览》按钮，选择数据存放路径！"});
    QWidget* w = windows::find("exceljbqk");
    ASSERT_NE(w, nullptr);
    QTest::keyClicks(child<QLineEdit>(w, "folder"), QString::fromStdString((out / "missing").string()));
    alt(w, Qt::Key_Y);
    EXPECT_EQ(messages.back(), "目录不存在,请重新选择数据存放路径！");
    EXPECT_TRUE(model::globals().j1);
    alt(w, Qt::Key_R);
    EXPECT_FALSE(isOpen("exceljbqk"));
    EXPECT_FALSE(model::globals().j1);
    EXPECT_TRUE(fs::is_empty(out));
}

}  // namespace
}  // namespace qv::test
