// Bulk repairs of the base tables and repairs of gjj212.
#include "fixture.h"

#include "engine/paths.h"
#include "scripts/common.h"
#include "support/filelimit.h"
#include "support/tempdir.h"

#include <algorithm>

namespace qv::scripts::test {
namespace {

// These tests work on the tables of the install root. The scripts that change them are started
// with runYes, and many tests then compare three things: the table, the backup taken before the
// change, and the result of a second run.
class Repairs : public ScriptTest {
protected:
    static fs::path data(const std::string& t) { return engine::dataDir() / (t + ".dbf"); }
};

// The marks of deleted rows of a table, in stored order.
std::vector<bool> marks(const fs::path& file)
{
    // column() and rows() return marked rows like any other, so the marks have to be read from the
    // records themselves.
    engine::Table t = engine::Table::open(file);
    std::vector<bool> out;
    for (std::size_t i = 0; i < t.size(); ++i)
        out.push_back(t.record(i).deleted());
    return out;
}

TEST_F(Repairs, Allt1MarksProvince15AndLeavesTheRowsInTheTables)
{
    row("gjj11", {"10001", "15"});
    row("gjj11", {"10002", "11"});
    row("gjj231", {"10001", "15"}, {{"bh", "01"}});
    row("gjj231", {"10002", "11"}, {{"bh", "01"}});
    row("gjj231", {"10001", "15"}, {{"bh", "02"}});
    // Without --yes the script ends with 1, before a mark or a backup is made.
    EXPECT_EQ(run({"allt1"}), 1);
    EXPECT_EQ(marks(data("gjj231")), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(backups().empty());

    ASSERT_EQ(runYes({"allt1"}), 0) << err.str();
    // The rows stay, marked deleted, until the table is next packed.
    EXPECT_EQ(column(data("gjj231"), "xxdm"), (std::vector<std::string>{"10001", "10002", "10001"}));
    // The marks follow the province of each row: rows 0 and 2 belong to school 10001 of province
    // 15, and row 1 between them does not. That gives the count of 2 in the message.
    EXPECT_EQ(marks(data("gjj231")), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(marks(data("gjj11")), (std::vector<bool>{true, false}));
    EXPECT_NE(out.str().find("gjj231：标记删除 2 行"), std::string::npos) << out.str();
    const auto b = backups();
    ASSERT_EQ(b.size(), 1u);
    // No marks here: the copy was taken before the marking began.
    EXPECT_EQ(marks(b[0] / "data" / "gjj231.dbf"), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(rows(b[0] / "data" / "gjj11.dbf").size(), 2u);
    EXPECT_TRUE(fs::exists(b[0] / "data" / "gjj91.fpt"));  // memo files come along
    // a second run marks nothing new and makes another backup
    out.str("");
    ASSERT_EQ(runYes({"allt1"}), 0) << err.str();
    EXPECT_EQ(marks(data("gjj231")), (std::vector<bool>{true, false, true}));
    EXPECT_NE(out.str().find("gjj231：标记删除 0 行"), std::string::npos) << out.str();
    EXPECT_EQ(backups().size(), 2u);
}

TEST_F(Repairs, Repl1ChangesSponsor370Only)
{
    // The fourth value is the sponsor. 371 is the neighbour that must not be caught along with
    // 370.
    row("gjj11", {"10001", "11", "11", "370"});
    row("gjj11", {"10002", "11", "11", "371"});
    row("gjj231", {"10001", "11", "11", "370"}, {{"bh", "01"}});
    ASSERT_EQ(runYes({"repl1"}), 0) << err.str();
    EXPECT_EQ(column(data("gjj11"), "xxjbz"), (std::vector<std::string>{"307", "371"}));
    // The name is rewritten together with the code, in gjj11 and in gjj231, while 371 keeps the
    // name the fixture gave it.
    EXPECT_EQ(column(data("gjj11"), "xxjbzname"), (std::vector<std::string>{"307国防科学技术工业委员会", "371举办"}));
    EXPECT_EQ(column(data("gjj231"), "xxjbzname"), (std::vector<std::string>{"307国防科学技术工业委员会"}));
    EXPECT_NE(out.str().find(data("gjj231").string()), std::string::npos);
}

TEST_F(Repairs, Gjj43ExtractsProvince43IntoAFolder)
{
    row("gjj231", {"10001", "43"}, {{"bh", "01"}, {"x1", "4"}});
    row("gjj231", {"10002", "11"}, {{"bh", "01"}});
    row("gjj91", {"10001", "43"}, {{"bh", "01"}, {"x34", "沿革"}});
    qv::test::TempDir parent;
    // The folder does not exist yet; the script makes it.
    const fs::path to = parent / "43";
    // Runs without --yes, as the base tables are read and not changed.
    ASSERT_EQ(run({"gjj_43", to.string()}), 0) << err.str();
    EXPECT_EQ(column(to / "gjj231.dbf", "x1"), (std::vector<std::string>{"4"}));
    // x34 is a memo, so its text lies in a file of its own and has to be carried over with the
    // row.
    EXPECT_EQ(column(to / "gjj91.dbf", "x34"), (std::vector<std::string>{"沿革"}));
    // Tables without a school of province 43 are made as well, empty.
    EXPECT_TRUE(rows(to / "gjj11.dbf").empty());
    EXPECT_EQ(rows(data("gjj231")).size(), 2u);
    // never into the folders of the base tables
    EXPECT_EQ(run({"gjj_43", engine::dataDir().string()}), 1);
    EXPECT_EQ(rows(data("gjj231")).size(), 2u);
    // A row of another province, so that a run wrongly writing into this folder would have
    // something to destroy.
    rowAt(engine::lastYearDir() / "gjj231.dbf", {"10009"}, {{"bh", "01"}}, "gjj231");
    EXPECT_EQ(run({"gjj_43", engine::lastYearDir().string()}), 1);
    EXPECT_EQ(rows(engine::lastYearDir() / "gjj231.dbf").size(), 1u);
}

TEST_F(Repairs, Rep9to6TurnsLastYearsCodes)
{
    const fs::path last = engine::lastYearDir() / "gjj231.dbf";
    rowAt(last, {"91234"}, {{"bh", "01"}}, "gjj231");
    // Has its 9 in the second place: the leading digit alone is turned, so this code must stay.
    rowAt(last, {"19234"}, {{"bh", "01"}}, "gjj231");
    // Missing tables do not stop the run; they lead to the notice checked below, and the result is
    // still 0.
    ASSERT_EQ(runYes({"rep9to6"}), 0) << err.str();
    EXPECT_EQ(column(last, "xxdm"), (std::vector<std::string>{"61234", "19234"}));
    // the tables last year's folder lacks are named, each once
    const std::string notice = (engine::lastYearDir() / "gjj11.dbf").string() + " 不存在，请将其拷贝到 " +
                               engine::lastYearDir().string() + " 文件夹后再做置换。";
    EXPECT_NE(out.str().find(notice), std::string::npos);
    ASSERT_EQ(runYes({"rep9to6"}), 0) << err.str();
    EXPECT_EQ(column(last, "xxdm"), (std::vector<std::string>{"61234", "19234"}));
    // The second run's backup already holds 61234, since it copies the table as that run found it.
    // This relies on backups() listing the newest folder last.
    EXPECT_EQ(column(backups().back() / "上年数据" / "gjj231.dbf", "xxdm"),
              (std::vector<std::string>{"61234", "19234"}));
}

TEST_F(Repairs, Dele11wyBlanksTheDescriptiveFields)
{
    // ywmc and lxdh are filled so that there is something to blank, and jgdm so that its survival
    // can be seen.
    row("gjj11", {"10001", "11", "11", "360"}, {{"ywmc", "A University"}, {"lxdh", "010-1"}, {"jgdm", "J1"}});
    ASSERT_EQ(runYes({"dele11wy"}), 0) << err.str();
    const Cells c = rows(data("gjj11")).at(0);
    for (const char* f : {"xz", "ywmc", "lxdh", "xxdz", "tbr"})
        EXPECT_EQ(c.at(f), "") << f;
    EXPECT_EQ(c.at("xxdm"), "10001");
    EXPECT_EQ(c.at("xxmc"), nameOf("10001"));
    EXPECT_EQ(c.at("xxjbz"), "360");
    EXPECT_EQ(c.at("jgdm"), "J1");
}

TEST_F(Repairs, AddmemoRebuildsTable91)
{
    // A school that gjj11 does not list, with a figure in x1: neither may survive the rebuild.
    row("gjj91", {"19999"}, {{"x1", "5"}});
    row("gjj11", {"10001", "11", "11", "911"});
    // Listed in gjj11 but given no row in the rebuilt table, unlike 10001 and 50001.
    row("gjj11", {"80001"});
    row("gjj11", {"50001"});
    EXPECT_EQ(runYes({"addmemo"}), 1);  // no memo1.txt: nothing changed
    EXPECT_NE(err.str().find("memo1.txt"), std::string::npos);
    EXPECT_EQ(column(data("gjj91"), "xxdm"), (std::vector<std::string>{"19999"}));

    qv::test::writeFile(engine::helpDir() / "memo1.txt", "学校历史沿革：");
    ASSERT_EQ(runYes({"addmemo"}), 0) << err.str();
    const auto r = rows(data("gjj91"));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].at("xxdm"), "10001");
    EXPECT_EQ(r[1].at("xxdm"), "50001");
    for (const Cells& c : r) {
        EXPECT_EQ(c.at("bh"), "01");
        EXPECT_EQ(c.at("bhname"), "总计");
        // Each new row starts with the content of memo1.txt as its memo.
        EXPECT_EQ(c.at("x34"), "学校历史沿革：");
        EXPECT_EQ(c.at("x1"), "0");
    }
    EXPECT_EQ(r[0].at("xxjbzname"), "911举办");
    EXPECT_EQ(column(backups().back() / "data" / "gjj91.dbf", "xxdm"), (std::vector<std::string>{"19999"}));
}

// The scripts under test take a folder as argument, so gjj212 lies in a folder of its own and not
// in data. Rows keep the order in which they were added, and the expected lists follow it.
class Repair212 : public ScriptTest {
protected:
    // A row of the folder's gjj212: school, key, x3, x4, x5.
    void r(const char* code, const char* zydm, int x3, int x4, int x5)
    {
        rowAt(folder / "gjj212.dbf", {code},
            {{"zydm", zydm}, {"x3", std::to_string(x3)}, {"x4", std::to_string(x4)}, {"x5", std::to_string(x5)}},
            "gjj212");
    }
    // x3, x4, x5 of the rows of gjj212, "x3/x4/x5".
    std::vector<std::string> figures(const std::string& table = "gjj212")
    {
        // One text per row keeps the three figures of a row together, so that a failed comparison
        // shows which row went wrong.
        std::vector<std::string> out;
        for (const Cells& c : rows(folder / (table + ".dbf")))
            out.push_back(c.at("x3") + "/" + c.at("x4") + "/" + c.at("x5"));
        return out;
    }
    qv::test::TempDir folder;
};

TEST_F(Repair212, AddyjsSetsX4ToX3AndRaisesTheTotals)
{
    r("10001", "001", 10, 4, 0);
    r("10001", "210", 10, 4, 0);
    r("10001", "211", 3, 3, 0);  // the women: untouched
    r("10001", "213", 6, 1, 0);
    r("10001", "2130101010", 6, 1, 0);
    r("10002", "213", 2, 0, 0);  // no total rows: nothing to raise
    ASSERT_EQ(runYes({"addyjs", folder.path().string()}), 0) << err.str();
    // In row 213 x4 goes from 1 to 6, a rise of 5, so the totals 001 and 210 go from 4 to 9. The
    // major's row 2130101010 is set to 6 as well but does not raise them again, or they would
    // stand at 14.
    EXPECT_EQ(figures(), (std::vector<std::string>{"10/9/0", "10/9/0", "3/3/0", "6/6/0", "6/6/0", "2/2/0"}));
    // gjj212a is the table as it was before the repair.
    EXPECT_EQ(figures("gjj212a"), (std::vector<std::string>{"10/4/0", "10/4/0", "3/3/0", "6/1/0", "6/1/0", "2/0/0"}));
    ASSERT_EQ(backups().size(), 1u);
    // a second run changes nothing more; the saved copy is the repaired table
    ASSERT_EQ(runYes({"addyjs", folder.path().string()}), 0) << err.str();
    // x4 equals x3 by now, so the rise is 0 and the totals stay at 9.
    EXPECT_EQ(figures(), (std::vector<std::string>{"10/9/0", "10/9/0", "3/3/0", "6/6/0", "6/6/0", "2/2/0"}));
    EXPECT_EQ(figures("gjj212a"), figures());
}

TEST_F(Repair212, ClearingsTakeTheCategoriesOutOfTheTotals)
{
    // Makes the same nine rows for both scripts. 001 is the sum of 210 and 220, which in turn hold
    // just the figures of 213 and 224.
    auto fill = [&] {
        r("10001", "001", 20, 10, 5);
        r("10001", "210", 8, 4, 2);
        r("10001", "220", 12, 6, 3);
        r("10001", "213", 8, 4, 2);
        r("10001", "2130101010", 8, 4, 2);
        r("10001", "224", 12, 6, 3);
        r("10001", "2240101010", 12, 6, 3);
        r("10002", "001", 0, 5, 0);
        r("10002", "224", 0, 5, 0);  // x3 0: cleared, but the totals stay
    };
    fill();
    ASSERT_EQ(runYes({"delezs08", folder.path().string()}), 0) << err.str();
    // delezs08 clears 213 and 224 and takes both out of the totals: x3 of 001 is 20 - 8 - 12 = 0,
    // and 210 and 220 fall to 0 likewise. 10002 keeps 0/5/0 in its total.
    EXPECT_EQ(figures(), (std::vector<std::string>{"0/0/0", "0/0/0", "0/0/0", "0/0/0", "0/0/0", "0/0/0", "0/0/0",
                                                   "0/5/0", "0/0/0"}));
    // The rows are appended to an existing table, so the old one must go first, or the second fill
    // would add nine rows to the cleared ones.
    fs::remove(folder / "gjj212.dbf");
    fill();
    ASSERT_EQ(runYes({"delezs09", folder.path().string()}), 0) << err.str();
    // delezs09 clears 224 alone: 001 keeps 20 - 12 = 8, 10 - 6 = 4 and 5 - 3 = 2, 220 falls to 0,
    // and 210 and 213 are untouched.
    EXPECT_EQ(figures(), (std::vector<std::string>{"8/4/2", "8/4/2", "0/0/0", "8/4/2", "8/4/2", "0/0/0", "0/0/0",
                                                   "0/5/0", "0/0/0"}));
    EXPECT_EQ(run({"delezs09", folder.path().string()}), 1);  // without --yes
}

// A copy of a table that a full disk or a limit on file sizes stops is
// said, naming the file and why, and no part of it is left: no table file
// without its memo file, no half of either.
TEST(Copies, ACopyStoppedHalfWayIsSaidAndRemoved)
{
    qv::test::TempDir dir;
    {
        // Ten memos of 2000 characters make a memo file well over the 8192 bytes allowed below,
        // while the table file with its ten short records stays under it. So the copy fails at the
        // second of the two files.
        engine::Table t = engine::Table::create(dir / "gjj212", {engine::C("xxdm", 5), engine::M("note")});
        for (int i = 0; i < 10; ++i)
            t.appendBlank().setMemo("note", std::string(2000, 'a'));
        t.save();
    }
    const auto entries = [&] {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path()))
            out.push_back(e.path().filename().string());
        // A directory lists its files in no fixed order; sorted, the two lists can be compared.
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::vector<std::string> before = entries();
    std::string said;
    try {
        // Holds for the try block alone: it is made after the table is written and gone before the
        // catch runs.
        const qv::test::FileSizeLimit limit(8192);  // files no larger than 8 KiB
        copyTableAs(dir / "gjj212.dbf", "gjj212a");
    } catch (const engine::TableError& e) {
        said = e.what();
    }
    const fs::path copy = dir / "gjj212a.fpt";
    // If no error is thrown, said stays empty and this comparison fails.
    EXPECT_EQ(said, "无法把 " + (dir / "gjj212.fpt").string() + " 复制为 " + copy.string() + "：无法写入文件 " +
                        copy.string() + "（文件太大）");
    EXPECT_EQ(entries(), before);
}

}  // namespace
}  // namespace qv::scripts::test
