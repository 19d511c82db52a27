// The unconditional receive: the rows each variant admits at each level of
// use, the lines for the files not received, and a run that admits nothing;
// a folder in the place of a table, as every receive names it.
#include "fixture.h"

#include "exchange/receive.h"

#include <functional>

namespace qv::test {
namespace {

// Receives exchange files without conditions on what is already in the tables, and checks the rows
// appended and the lines logged. The fixture writes its own gjj11 file, because the variants
// choose by fields of that table, and fills the other files through the shared helper. Each test
// sets the level, builds the folder, spoils a file or table where it needs to, and then calls
// run(), which returns the number of rows appended. Rows are added to those already there, so a
// test that repeats a receive must empty the table or expect the sum.
class AppendTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        folder = root / "in";
        fs::create_directories(folder);
    }

    // The exchange file of gjj11 with these schools.
    void codesFile(const std::vector<School>& schools)
    {
        // Create the file from our own layout, so that every field has the width the receiving
        // table expects and no row is refused for its size.
        engine::Table t = engine::Table::create(folder / "gjj11", model::layout("gjj11").fields);
        for (const School& s : schools) {
            engine::Record r = t.appendBlank();
            r.setText("xxdm", s.code);
            r.setText("xxmc", s.name);
            r.setText("provcode", s.prov);
            r.setText("xxjbz", s.xxjbz);
        }
        t.save();
    }

    // Every exchange file, each with these schools.
    void allFiles(const std::vector<School>& schools)
    {
        codesFile(schools);
        // gjj11 is skipped here because codesFile has already written it with the level field
        // xxjbz that each school was given.
        for (const std::string& t : exchange::appendOrder())
            if (t != "gjj11")
                incoming(folder, t, schools);
    }

    std::size_t run(const std::string& variant)
    {
        return exchange::appendTables(exchange::appendReceive(variant), folder, folder.string());
    }

    fs::path folder;
};

// The schools sit on both sides of each limit. With xxjbz 810 refused and 811 admitted, recwtjdf
// starts above 810; level 2 then drops 10005 of province 12. recwtjmbpg takes 999 alone, and
// recwtjgbpg leaves 999 out.
TEST_F(AppendTest, EachVariantAdmitsItsRowsAtEachLevel)
{
    // 10002 and 50004 have the same province and xxjbz in the file, so it is the code that lets
    // recwtjgbpg take the first and refuse the second.
    const std::vector<School> schools = {
        {"10001", "中央", "11", "11", "360"}, {"10002", "地方", "11", "11", "911"}, {"10003", "民办", "11", "11", "999"},
        {"50004", "成人", "11", "41", "911"}, {"10005", "外省", "12", "11", "811"}, {"10006", "界限", "11", "11", "810"},
    };
    codesFile(schools);
    {
        engine::Table t = engine::Table::open(folder / "gjj11", engine::OpenMode::Exclusive);
        // The blank code has a province and an xxjbz that would pass, so its absence from the
        // narrower variants is due to the code. recwtj takes it too.
        engine::Record r = t.appendBlank();  // a row with a blank code
        r.setText("provcode", "11");
        r.setText("xxjbz", "911");
        t.save();
    }
    using Codes = std::multiset<std::string>;
    struct Case {
        std::string variant, level;
        Codes codes;
    };
    // The codes are a multiset, so a row appended twice would show as a difference.
    const std::vector<Case> cases = {
        {"recwtj", "3", {"", "10001", "10002", "10003", "10005", "10006", "50004"}},
        {"recwtjdf", "1", {"10002", "10003", "10005", "50004"}},
        {"recwtjdf", "2", {"10002", "10003", "50004"}},
        {"recwtjdf", "3", {}},
        {"recwtjmbpg", "1", {"10003"}},
        {"recwtjmbpg", "2", {"10003"}},
        {"recwtjgbpg", "1", {"10002", "10005"}},
        {"recwtjgbpg", "2", {"10002"}},
        {"recwtjgbpg", "3", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.variant + " " + k.level);
        {
            engine::Table t = model::openTable("gjj11", engine::OpenMode::Exclusive);
            // Emptied before each case, since a receive adds to the rows present and would mix the
            // results.
            t.zap();
            t.save();
        }
        setLevel(k.level, "11", "北京", "10001");
        const std::size_t n = run(k.variant);
        Codes got;
        engine::Table t = model::openTable("gjj11");
        for (std::size_t i = 0; i < t.size(); ++i)
            got.insert(t.record(i).trimmed("xxdm"));
        EXPECT_EQ(got, k.codes);
        EXPECT_EQ(n, k.codes.size());
        // A run that admits nothing still ends with a line in the log, so the user does not take
        // silence for success.
        if (k.codes.empty())
            EXPECT_EQ(log().back(), "本次没有接收任何数据：数据来源目录的表中没有符合接收条件的记录。");
    }
}

TEST_F(AppendTest, EveryFileThereLeavesAnEmptyLogAndASecondRunAppendsAgain)
{
    setLevel("1", "00", "全国");
    allFiles({{"10001", "甲大学"}, {"10002", "乙大学"}});
    EXPECT_GT(run("recwtj"), 0u);
    EXPECT_TRUE(log().empty());
    // Two schools with three rows each make 6. The second run finds them present and adds them
    // again, giving 12, and gjj11 goes from 2 to 4: no check for duplicates is made.
    EXPECT_EQ(live("gjj231"), 6u);
    EXPECT_EQ(rowsOf("gjj91", "10001"), rowsOf("gjj91", "10001", folder));
    run("recwtj");
    EXPECT_EQ(live("gjj11"), 4u);
    EXPECT_EQ(live("gjj231"), 12u);
}

// The two absences weigh differently. A missing incoming file is logged and passed over, while a
// missing table of ours ends the run where it stands.
TEST_F(AppendTest, MissingFilesAreNamedAndAMissingTableOfOursEndsTheRun)
{
    setLevel("1", "00", "全国");
    allFiles({{"10001", "甲大学"}});
    fs::remove(folder / "gjj24.dbf");
    fs::remove(engine::dataDir() / "gjj231.dbf");
    run("recwtj");
    const std::string dataPath = (engine::dataDir() / "gjj231.dbf").string();
    EXPECT_EQ(log(), (std::vector<std::string>{"", dataPath + " 不存在  无法接收"}));
    // gjj222 comes before gjj231 in the order and has its three rows; gjj232 comes after and stays
    // empty. Rows appended before the stop are kept.
    EXPECT_EQ(live("gjj222"), 3u);
    EXPECT_EQ(live("gjj232"), 0u);

    model::createTable("gjj231");
    run("recwtj");
    const auto l = log();
    // With our table back the run reaches gjj24. Three lines, not five, show that each run starts
    // a new log.
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[1], "??[" + (folder / "gjj24.dbf").string() + "] 不存在  无法接收??");
    EXPECT_EQ(l[2], "请先将此表数据拷入[" + folder.string() + "]目录中 再做接收");
}

TEST_F(AppendTest, ARowThatDoesNotFitRefusesItsSchoolWholeAndTheOthersAreAppended)
{
    setLevel("1", "00", "全国");
    // The incoming x1 is widened to 18 so that it can hold a number of 15 digits, which our width
    // of 10 cannot.
    engine::Structure s = model::layout("gjj231").fields;
    for (engine::Field& f : s)
        if (f.name == "x1")
            f = engine::N("x1", 18);
    incoming(folder, "gjj231", {{"10001", "甲大学"}, {"10002", "乙大学"}}, s);
    {
        engine::Table t = engine::Table::open(folder / "gjj231", engine::OpenMode::Exclusive);
        // Record index 1 is the second record, as the log counts from one. It belongs to 10001,
        // whose other two rows fit and are refused with it.
        t.record(1).setNum("x1", engine::Decimal::parse("123456789012345"));
        // a row without a school code stands alone
        engine::Record r = t.appendBlank();
        r.setNum("x1", engine::Decimal::parse("123456789012345"));
        // The file now has eight records: six of the schools, the seventh blank in code and too
        // wide, the eighth blank and fitting. The 4 rows that arrive are three of 10002 and this
        // last one.
        t.appendBlank();
        t.save();
    }
    run("recwtj");
    EXPECT_EQ(rowsOf("gjj231", "10001").size(), 0u);
    EXPECT_EQ(rowsOf("gjj231", "10002").size(), 3u);
    EXPECT_EQ(live("gjj231"), 4u);
    const std::string file = (folder / "gjj231.dbf").string();
    EXPECT_TRUE(logHas("??[" + file + "] 代码(10001)的单位未接收：第 2 条记录字段 x1 的数值 123456789012345 超出本机的宽度 10??"));
    EXPECT_TRUE(logHas("??[" + file + "] 第 7 条记录未接收：字段 x1 的数值 123456789012345 超出本机的宽度 10??"));
}

TEST_F(AppendTest, A2GBFileOfNoRecordsIsNamedAndOursStaysAsItWas)
{
    setLevel("1", "00", "全国");
    incoming(folder, "gjj231", {});
    const fs::path file = folder / "gjj231.dbf";
    std::string b = bytes(file);
    // The header is little-endian: bytes 4 to 7 count the records, 8 and 9 give the header length,
    // 10 and 11 the record length. The casts keep a byte above 0x7F from turning negative.
    const std::size_t header = static_cast<unsigned char>(b[8]) | (static_cast<unsigned char>(b[9]) << 8);
    const std::size_t length = static_cast<unsigned char>(b[10]) | (static_cast<unsigned char>(b[11]) << 8);
    // As many whole records as fit in 2^31 bytes. The shift is done in size_t, because it would
    // overflow an int.
    const std::size_t count = (std::size_t(2) << 30) / length;
    for (int k = 0; k < 4; ++k)
        b[4 + static_cast<std::size_t>(k)] = static_cast<char>((count >> (8 * k)) & 0xFF);
    writeFile(file, b.substr(0, header));
    // Growing the file fills it with zero bytes, so nothing of that size is written by hand. A
    // zero is neither a blank nor an asterisk as deletion mark, so the very first record is
    // invalid.
    fs::resize_file(file, header + count * length + 1);
    const std::string ours = bytes(engine::dataDir() / "gjj231.dbf");
    run("recwtj");
    EXPECT_TRUE(logHas("??[" + file.string() + "] 文件已损坏  无法接收??"));
    EXPECT_TRUE(logHas("        文件 " + file.string() + " 已损坏：第 1 条记录的删除标志无效"));
    EXPECT_EQ(bytes(engine::dataDir() / "gjj231.dbf"), ours);
}

// A folder where a table belongs, ours in data or an incoming one in the
// exchange folder (any letter case): every receive names it as a folder, not
// as a file that is not there, and leaves the folder as it is.
TEST_F(AppendTest, EveryReceiveNamesAFolderWhereATableBelongs)
{
    setLevel("1", "00", "全国");
    const School school{"10001", "甲大学"};
    // The school is made known in our gjj11 as well as in the incoming files, so the merges have a
    // school to work on.
    addSchool(school);
    allFiles({school});
    const fs::path data = engine::dataDir();
    const auto recej = [this] { exchange::mergeBaseTables(exchange::baseMerge("recej_n"), folder, folder.string()); };
    const auto rececd = [this] { exchange::mergeCodes(exchange::codeMerge("rececd_n"), folder, folder.string()); };
    const auto recwtj = [this] { run("recwtj"); };
    const std::string said = "是文件夹，不是表文件";
    struct Case {
        const char* what;
        fs::path file;    // the table file whose place a folder takes
        fs::path placed;  // the folder, in the letter case it is made in
        std::function<void()> receive;
        std::string line;
    };
    // Three receives, each with our table and with an incoming one replaced. Where the folder is
    // made as GJJ24.DBF the log still names gjj24.dbf, the name that was looked for.
    const std::vector<Case> cases = {
        {"recej_n, ours", data / "gjj231.dbf", data / "gjj231.dbf", recej,
         (data / "gjj231.dbf").string() + " " + said + "  无法接收"},
        {"recej_n, an incoming one", folder / "gjj24.dbf", folder / "GJJ24.DBF", recej,
         "??[" + (folder / "gjj24.dbf").string() + "] " + said + "  无法接收??"},
        {"rececd_n, ours", data / "gjj11.dbf", data / "gjj11.dbf", rececd,
         (data / "gjj11.dbf").string() + "--->" + said + "，无法接收！"},
        {"rececd_n, the incoming one", folder / "gjj11.dbf", folder / "gjj11.dbf", rececd,
         (folder / "gjj11.dbf").string() + "--->" + said + "，无法接收！"},
        {"recwtj, ours", data / "gjj231.dbf", data / "gjj231.dbf", recwtj,
         (data / "gjj231.dbf").string() + " " + said + "  无法接收"},
        {"recwtj, an incoming one", folder / "gjj24.dbf", folder / "GJJ24.DBF", recwtj,
         "??[" + (folder / "gjj24.dbf").string() + "] " + said + "  无法接收??"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = readFile(c.file);
        // The file has to go first, because a folder cannot be made under a name in use; the same
        // holds in reverse when the file is put back at the end.
        fs::remove(c.file);
        fs::create_directory(c.placed);
        // A file inside shows whether a receive emptied or replaced the folder.
        writeFile(c.placed / "用户的文件.txt", "用户的");
        clearLog();
        c.receive();
        EXPECT_TRUE(logHas(c.line)) << ::testing::PrintToString(log());
        EXPECT_EQ(readFile(c.placed / "用户的文件.txt"), "用户的");
        fs::remove_all(c.placed);
        writeFile(c.file, bytes);
    }
}

}  // namespace
}  // namespace qv::test
