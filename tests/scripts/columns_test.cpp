// Definition-driven column builders and the grammar of their conditions.
#include "fixture.h"

#include "engine/paths.h"
#include "scripts/condition.h"

namespace qv::scripts::test {
namespace {

using engine::Table;

// xxdm, bh, x1, ok of four rows.
Table conditionRows(const fs::path& dir)
{
    Table t = Table::create(dir / "rows.dbf",
                            {engine::C("xxdm", 5), engine::C("bh", 2), engine::N("x1", 8, 2), engine::L("ok"),
                             engine::C("名称", 10)});
    const std::vector<std::tuple<const char*, const char*, int, bool, const char*>> data = {
        {"10001", "01", 5, true, "甲"}, {"10002", "02", -2, false, "乙"}, {"50001", "01", 10, false, "甲乙"},
        {"1", "0", 0, true, ""}};
    for (const auto& [x, b, n, ok, name] : data) {
        engine::Record r = t.appendBlank();
        r.setText("xxdm", x);
        r.setText("bh", b);
        r.setNum("x1", n);
        r.setLogical("ok", ok);
        r.setText("名称", name);
    }
    t.save();
    return t;
}

TEST(Conditions, SelectRowsByTheGrammar)
{
    qv::test::TempDir dir;
    Table t = conditionRows(dir.path());
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "1111"},
        {"bh = '01'", "1010"},
        {"bh = '0'", "1111"},           // the platform's "=": begins with
        {"bh == '0'", "0001"},          // exact but for trailing blanks
        {"bh <> '01'", "0101"},
        {"bh # \"01\" .and. ok", "0001"},
        {"x1 > 5 OR NOT ok", "0110"},
        {"x1 >= 5 and x1 <= 10", "1010"},
        {"x1 = -2", "0100"},
        {"x1 < .5", "0101"},
        {"(x1 < 0 or x1 > 8) and bh != '02'", "0010"},
        {"xxdm = [1]", "1101"},
        {"xxdm > '10001'", "0110"},
        {"ok", "1001"},
        {"ok = .F.", "0110"},
        {"!ok", "0110"},
        {"NOT NOT ok", "1001"},
        {"名称 = '甲'", "1010"},
        {"XXDM = '5'", "0010"},
    };
    for (const auto& [text, want] : cases) {
        const engine::Condition c = RowTest::parse(text).bind(t);
        std::string got;
        for (std::size_t i = 0; i < t.size(); ++i)
            got += c(t.record(i)) ? '1' : '0';
        EXPECT_EQ(got, want) << text;
    }
}

TEST(Conditions, WhatIsNotOfTheGrammarIsRefusedBeforeAnyRowIsRead)
{
    qv::test::TempDir dir;
    Table t = conditionRows(dir.path());
    for (const char* text : {"bh = '01", "x1 >", "(x1 > 1", "x1 > 1)", "bh = '01' bh", "DELETE FILE *.*",
                             "substr(xxdm, 1, 1) = '1'", "&cmd", "xxdm = '1'; quit", ".X. = 1", "x1 = 1 +"}) {
        EXPECT_THROW(RowTest::parse(text), engine::TableError) << text;
    }
    for (const char* text : {"x1 = '5'", "nofield = 1", "x1", "bh", "ok > .T.", "x1 and ok", "NOT bh"}) {
        const RowTest test = RowTest::parse(text);
        try {
            test.bind(t);
            ADD_FAILURE() << "bound: " << text;
        } catch (const engine::TableError& e) {
            EXPECT_NE(std::string(e.what()).find("rows"), std::string::npos) << text;
        }
    }
}

class Columns : public ScriptTest {
protected:
    // The settings table: the first record, then one per column (bh, tj, km, zd[, outfiel]).
    static void settings(const fs::path& file, const std::vector<std::vector<std::string>>& recs, bool outfiel)
    {
        engine::Structure s = {engine::N("bh", 3), engine::C("tj", 60), engine::C("km", 40), engine::C("zd", 40)};
        if (outfiel)
            s.push_back(engine::C("outfiel", 10));
        Table t = Table::create(file, s);
        for (const auto& v : recs) {
            engine::Record r = t.appendBlank();
            r.setNum("bh", engine::Decimal::parse(v[0]));
            r.setText("tj", v[1]);
            r.setText("km", v[2]);
            r.setText("zd", v[3]);
            if (outfiel)
                r.setText("outfiel", v.size() > 4 ? v[4] : "");
        }
        t.save();
    }

    void SetUp() override
    {
        ScriptTest::SetUp();
        Table frame = Table::create(work / "frame.dbf", {engine::C("xxdm", 5), engine::C("xxmc", 20)});
        for (const auto& [x, n] : std::vector<std::pair<const char*, const char*>>{
                 {"10002", "B"}, {"10001", "A"}, {"10001", "A2"}, {"10003", "C"}}) {
            engine::Record r = frame.appendBlank();
            r.setText("xxdm", x);
            r.setText("xxmc", n);
        }
        frame.save();
        Table src = Table::create(work / "src.dbf",
                                  {engine::C("xxdm", 5), engine::C("bh", 2), engine::N("x1", 8), engine::N("x2", 8)});
        for (const auto& [x, b, a, c] : std::vector<std::tuple<const char*, const char*, int, int>>{
                 {"10001", "01", 5, 1}, {"10001", "02", 3, 2}, {"10001", "03", 4, 3}, {"10002", "01", 7, 9},
                 {"10004", "01", 100, 100}}) {
            engine::Record r = src.appendBlank();
            r.setText("xxdm", x);
            r.setText("bh", b);
            r.setNum("x1", a);
            r.setNum("x2", c);
        }
        src.save();
    }
    qv::test::TempDir work;
};

TEST_F(Columns, P101LaysTheDefinitionsSideBySide)
{
    settings(work / "b101.dbf",
             {{"0", "", "frame", "out"},
              {"2", "bh = '01'", "src", "x1"},
              {"1", "+bh <> '01'", "src", "x1"},  // summed per key
              {"3", "", "src", "x2"}},            // every row, the last one per key stays
             false);
    ASSERT_EQ(run({"p101", work.path().string()}), 0) << err.str();
    const fs::path out = work / "out.dbf";
    EXPECT_EQ(column(out, "xxmc"), (std::vector<std::string>{"A", "A2", "B", "C"}));
    EXPECT_EQ(column(out, "x1"), (std::vector<std::string>{"7", "0", "0", "0"}));
    EXPECT_EQ(column(out, "x2"), (std::vector<std::string>{"5", "0", "7", "0"}));
    EXPECT_EQ(column(out, "x3"), (std::vector<std::string>{"3", "0", "9", "0"}));
    EXPECT_EQ(column(work / "zb.dbf", "bh"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(column(work / "zb.dbf", "tj"), (std::vector<std::string>{"+bh <> '01'", "bh = '01'", ""}));

    // no definition: the frame alone and an empty legend
    settings(work / "b101.dbf", {{"0", "", "frame", "out"}}, false);
    ASSERT_EQ(run({"p101", work.path().string()}), 0) << err.str();
    EXPECT_EQ(rows(out).size(), 4u);
    EXPECT_EQ(rows(out)[0].size(), 2u);
    EXPECT_TRUE(rows(work / "zb.dbf").empty());
}

TEST_F(Columns, OutputStaysInsideTheWorkingFolderAndOffItsInputs)
{
    row("gjj231", {"10001"}, {{"bh", "01"}});
    for (const char* out : {"\\Quenvar\\data\\gjj231", "../out", "b101", "src", "frame", "zb"}) {
        settings(work / "b101.dbf", {{"0", "", "frame", out}, {"1", "", "src", "x1"}}, false);
        EXPECT_EQ(run({"p101", work.path().string()}), 1) << out;
        EXPECT_FALSE(err.str().empty()) << out;
    }
    EXPECT_EQ(rows(engine::dataDir() / "gjj231.dbf").size(), 1u);
    EXPECT_EQ(rows(work / "src.dbf").size(), 5u);
    // a condition that is not of the grammar writes nothing
    settings(work / "b101.dbf", {{"0", "", "frame", "out"}, {"1", "x1 = 'a'", "src", "x1"}}, false);
    EXPECT_EQ(run({"p101", work.path().string()}), 1);
    EXPECT_NE(err.str().find("x1 = 'a'"), std::string::npos);
    EXPECT_FALSE(fs::exists(work / "out.dbf"));
    // a sub-folder of the working folder is inside it; sources may come from the root
    fs::create_directories(work / "sub");
    settings(work / "b101.dbf", {{"0", "\\Quenvar\\data\\", "frame", "sub\\out"}, {"1", "bh = '01'", "gjj231", "x1"}},
             false);
    ASSERT_EQ(run({"p101", work.path().string()}), 0) << err.str();
    EXPECT_EQ(rows(work / "sub" / "out.dbf").size(), 4u);
}

TEST_F(Columns, JhcdkFramesTheRegularAndAdultInstitutions)
{
    row("gjj11", {"50001", "12"});
    row("gjj11", {"10001", "11"});
    row("gjj11", {"80001", "11"});
    row("gjj231", {"10001"}, {{"bh", "01"}, {"x1", "12"}});
    row("gjj231", {"50001"}, {{"bh", "01"}, {"x1", "3"}});
    row("gjj231", {"50001"}, {{"bh", "02"}, {"x1", "30"}});
    row("gjj231", {"80001"}, {{"bh", "01"}, {"x1", "7"}});
    settings(engine::localDir() / "b102.dbf",
             {{"0", "\\Quenvar\\data\\", "gjj11", "jh"}, {"1", "bh = '01'", "gjj231", "x1", "zs231"}}, true);
    ASSERT_EQ(run({"jhcdk"}), 0) << err.str();
    const fs::path frame = engine::tempDir() / "gjj11.dbf";
    EXPECT_EQ(column(frame, "xxdm"), (std::vector<std::string>{"50001", "10001"}));
    EXPECT_EQ(rows(frame)[0].size(), 11u);
    const fs::path out = engine::tempDir() / "jh.dbf";
    EXPECT_EQ(column(out, "xxdm"), (std::vector<std::string>{"10001", "50001"}));
    EXPECT_EQ(column(out, "zs231"), (std::vector<std::string>{"12", "3"}));
    EXPECT_TRUE(fs::exists(engine::tempDir() / "zb.dbf"));

    // column names a table field cannot take are refused, naming the row
    for (const char* bad : {"1x", "zs-231", "总数", "_x", "xxdm"}) {
        SCOPED_TRACE(bad);
        fs::remove(out);
        settings(engine::localDir() / "b102.dbf",
                 {{"0", "\\Quenvar\\data\\", "gjj11", "jh"}, {"1", "bh = '01'", "gjj231", "x1", bad}}, true);
        err.str("");
        EXPECT_EQ(run({"jhcdk"}), 1);
        EXPECT_NE(err.str().find("第 2 条记录的输出列名"), std::string::npos) << err.str();
        EXPECT_NE(err.str().find(bad), std::string::npos) << err.str();
        EXPECT_FALSE(fs::exists(out));
    }
}

}  // namespace
}  // namespace qv::scripts::test
