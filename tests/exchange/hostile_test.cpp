// Receiving never trusts the incoming file: each hostile file gives a line of
// the receipt report and the file is skipped or the school refused; nothing
// of ours is half written. Files of another dBASE variant and letter case open.
#include "fixture.h"

#include "engine/dbfbytes.h"
#include "engine/text.h"
#include "exchange/incoming.h"
#include "exchange/receive.h"
#include "model/progs.h"
#include "support/python.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <functional>

namespace qv::test {
namespace {

// Builds exchange files in a scratch folder, damages them on purpose, runs receives on them and
// checks the log lines, our tables and which schools came over. The fixture gives school a rows in
// gjj231 and gjj91 and school b a row in gjj11 alone, so one receive can show both an overwrite
// and a new school. Damage is mostly made in the raw bytes, after the table object that wrote the
// file has gone out of scope. Several loops take a copy of our file once the folder is ready and
// compare it after the receive. Some of them never clear the log and count on a receive starting
// it anew.
class HostileTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first: the rows added below are written to the tables of the root
        // it prepares, and it registers the exchange module.
        ExchangeTest::SetUp();
        folder = root / "in";
        fs::create_directories(folder);
        setLevel("1", "00", "全国");
        addSchool(a);
        addSchool(b);
        // One row more than the key row is asked for: gjj231 gets two rows of a, while fillRows
        // gives gjj91 a single row whatever the number. School b gets none, so rows of b found
        // later in these tables came from a receive.
        for (const char* t : {"gjj231", "gjj91"})
            addRows(t, a, 1);
    }

    // Runs the base merge recetabn, which takes the one table named by sendtab in xxflag1. The
    // setting stays after the call, so a test that runs another program reading it sets it again.
    // The name goes in unchecked, which lets a test pass one that is no base table.
    void receive(const std::string& table)
    {
        shell::setControl("xxflag1", {{"sendtab", table}});
        exchange::mergeBaseTables(exchange::baseMerge("recetabn"), folder, folder.string());
    }

    // Overwrites bytes of a field of a record of a table file.
    static void patch(const fs::path& file, std::size_t record, const std::string& field, const std::string& with)
    {
        // The place of the field in the file is the header length plus `record` times the record
        // length plus the field's offset in the record, `record` counting from 0. The bytes are
        // replaced one for one, so the file keeps its length. `with` must not be longer than the
        // field, or it runs into the next one; if shorter, the rest of the old content stays
        // behind it.
        int offset = 0, header = 0, length = 0;
        {
            // The table lives in a block of its own, so it is closed before the file is read and
            // written as plain bytes below.
            engine::Table t = engine::Table::open(file);
            offset = t.fieldOffset(t.field(field));
            length = t.recordLength();
        }
        std::string b = readFile(file);
        // Bytes 8 and 9 of a dbf header hold the header length, low byte first. The casts keep a
        // byte of 0x80 or more from being taken as a negative number.
        header = static_cast<unsigned char>(b[8]) | (static_cast<unsigned char>(b[9]) << 8);
        b.replace(static_cast<std::size_t>(header) + record * static_cast<std::size_t>(length) +
                      static_cast<std::size_t>(offset),
                  with.size(), with);
        writeFile(file, b);
    }

    static engine::Structure layoutWith(const std::string& table, const std::function<void(engine::Structure&)>& edit)
    {
        // A copy is edited, so the layout that our own tables are made and checked by stays as it
        // is.
        engine::Structure s = model::layout(table).fields;
        edit(s);
        return s;
    }

    // An exchange file of our layout whose header holds 2 GB of records:
    // `blank` of them (each `fill` repeated, then blanks) written, the rest
    // of the file left sparse, zero bytes.
    static void hugeFile(const fs::path& folder, const std::string& table, std::size_t blank, const std::string& fill,
                         std::size_t written = 0)
    {
        // The table is created only to get a valid header; what follows the header is dropped and
        // rows are laid behind it by hand. The file gets exactly the length its record count calls
        // for, so a receive cannot refuse it over count and length and has to come upon the bad
        // deletion mark.
        const fs::path file = folder / (table + ".dbf");
        std::size_t header = 0, length = 0;
        {
            engine::Table t = engine::Table::create(file, model::layout(table).fields);
            length = static_cast<std::size_t>(t.recordLength());
        }
        std::string b = readFile(file);
        header = static_cast<unsigned char>(b[8]) | (static_cast<unsigned char>(b[9]) << 8);
        // 2 GB divided by the record length, rounded down. The loop below writes this count into
        // header bytes 4 to 7, low byte first.
        const std::size_t count = (std::size_t(2) << 30) / length;
        b.resize(header);
        for (int k = 0; k < 4; ++k)
            b[4 + static_cast<std::size_t>(k)] = static_cast<char>((count >> (8 * k)) & 0xFF);
        // First come `written` rows of blanks, which are valid since a blank is the mark of a live
        // record. Any `blank` above 0 then adds one row that begins with `fill`; a `fill` of one
        // NUL gives that row an invalid deletion mark. `fill` must not be longer than a record.
        std::string rows;
        for (std::size_t i = 0; i < written; ++i)
            rows += std::string(length, ' ');
        if (blank > 0)
            rows += fill + std::string(length - fill.size(), ' ');
        writeFile(file, b + rows);
        // Growing the file fills it with zero bytes, so the first record behind the written rows
        // has a NUL where its deletion mark belongs. With 50000 rows written, that is record
        // 50001. The extra byte at the end is the place of the end mark.
        fs::resize_file(file, header + count * length + 1);
    }

    // An exchange file of `n` schools of one row each, their codes five
    // letters, each row the key row of its school.
    static void manySchools(const fs::path& folder, const std::string& table, std::size_t n)
    {
        engine::Table t = engine::Table::create(folder / table, model::layout(table).fields);
        const int xxdm = t.field("xxdm");
        const exchange::KeyRow key = exchange::keyRowOf(table);
        // fieldIndex may give a negative index for a table without the key field, and then no key
        // value is set. The indexes are looked up once here and not again for each of the many
        // rows.
        const int mark = t.fieldIndex(key.field);
        for (std::size_t i = 0; i < n; ++i) {
            std::string code(5, 'a');
            // Writes i as a number of base 26 from the last letter to the first: 0 gives aaaaa, 1
            // gives aaaab, 26 gives aaaba. The codes are distinct as long as n is at most 26 to
            // the fifth power, 11881376.
            for (std::size_t m = i, k = 5; k-- > 0; m /= 26)
                code[k] = static_cast<char>('a' + m % 26);
            engine::Record r = t.appendBlank();
            r.setText(xxdm, code);
            if (mark >= 0)
                r.setText(mark, key.value);
        }
        t.save();
    }

    // Width of a field in our layout, 0 when the table has no such field. Callers subtract from
    // the result and cast it to an unsigned size, so the name has to exist.
    static int width(const std::string& table, const std::string& field)
    {
        for (const engine::Field& f : model::layout(table).fields)
            if (f.name == field)
                return f.width;
        return 0;
    }

    // Both schools are in gjj11 with the same province and sponsor, so they differ for a receive
    // only in that a has base-table rows to be overwritten.
    School a{"10001", "甲大学", "11"};
    School b{"10002", "乙大学", "11"};
    fs::path folder;
};

// Each case leaves one unusable file in the folder. The receive has to report it under the table's
// title and leave our table, and for gjj91 its memo file too, byte for byte the same.
TEST_F(HostileTest, AFileThatCannotBeMergedIsSkippedWithItsLineAndOursStaysAsItWas)
{
    struct Case {
        const char* what;
        std::string table;
        std::function<void(const fs::path&)> make;
        std::vector<std::string> lines;  // after the title, "%" the file's path
    };
    const std::vector<Case> cases = {
        {"a field missing", "gjj231",
         [&](const fs::path& f) {
             // Without its last field, x16, the layout is otherwise ours, so the report has
             // exactly one field to name.
             incoming(f, "gjj231", {a, b}, layoutWith("gjj231", [](engine::Structure& s) { s.pop_back(); }));
         },
         {"????[%] 与本机的该表结构不匹配 接收失败????", "        缺少字段 x16"}},
        {"a field of another type", "gjj231",
         [&](const fs::path& f) {
             // No schools are put in: the types of the fields are to refuse the file even when it
             // holds no row.
             incoming(f, "gjj231", {}, layoutWith("gjj231", [](engine::Structure& s) {
                          for (engine::Field& x : s)
                              if (x.name == "x1")
                                  x = engine::C("x1", 10);
                      }));
         },
         {"????[%] 与本机的该表结构不匹配 接收失败????", "        字段 x1 的类型为 C，本机为 N"}},
        {"not a table", "gjj231", [](const fs::path& f) { writeFile(f / "gjj231.dbf", "这不是表文件，只是一段文字。"); },
         {"????[%] 文件已损坏 接收失败????"}},
        {"a memo pointer outside its memo file", "gjj91",
         [&](const fs::path& f) {
             // gjj91 has one row for each school, so record 1 is b's. The four bytes are
             // 0x7F000000 read low byte first, a block far beyond the end of the memo file. The
             // length 4 is given because the literal would otherwise end at its first NUL.
             incoming(f, "gjj91", {a, b});
             patch(f / "gjj91.dbf", 1, "x34", std::string("\x00\x00\x00\x7F", 4));
         },
         {"????[%] 文件已损坏 接收失败????"}},
        {"a 2 GB file whose records are no records", "gjj231",
         [&](const fs::path& f) { hugeFile(f, "gjj231", 1, std::string(1, '\0')); },
         {"????[%] 文件已损坏 接收失败????", "        文件 % 已损坏：第 1 条记录的删除标志无效"}},
        {"more schools than a survey has", "gjj231",
         [&](const fs::path& f) { manySchools(f, "gjj231", exchange::kMostSchools + 1); },
         {"????[%] 文件已损坏 接收失败????",
          "        文件 % 的学校超过 " + std::to_string(exchange::kMostSchools) + " 所，不是可接收的上报文件"}},
        {"a damaged record far into a large file", "gjj231",
         [&](const fs::path& f) { hugeFile(f, "gjj231", 0, " ", 50000); },
         {"????[%] 文件已损坏 接收失败????", "        文件 % 已损坏：第 50001 条记录的删除标志无效"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        k.make(folder);
        // Taken for each case after the folder is made and before the receive. The memo file is
        // compared apart from the table, since new memo text could be written there even if the
        // .dbf stayed the same.
        const std::string ours = bytes(engine::dataDir() / (k.table + ".dbf"));
        const std::string memo = k.table == "gjj91" ? bytes(engine::dataDir() / "gjj91.fpt") : "";
        receive(k.table);
        const std::vector<std::string> report = tableReport(k.table);
        // An assertion that stops the test, because the loop below indexes the report by the
        // number of expected lines. More lines than expected are allowed.
        ASSERT_GE(report.size(), k.lines.size());
        for (std::size_t i = 0; i < k.lines.size(); ++i) {
            std::string want = k.lines[i];
            // Puts the file's path in the place of each "%", searching from the start again after
            // each one. The path itself must therefore hold no "%".
            for (std::size_t at; (at = want.find('%')) != std::string::npos;)
                want.replace(at, 1, (folder / (k.table + ".dbf")).string());
            EXPECT_EQ(report[i], want);
        }
        EXPECT_EQ(bytes(engine::dataDir() / (k.table + ".dbf")), ours);
        if (!memo.empty())
            EXPECT_EQ(bytes(engine::dataDir() / "gjj91.fpt"), memo);
    }
}

// An exchange file held by another program, or one this user may not read,
// is refused by every receive with a heading that says so, and ours stays
// as it was.
TEST_F(HostileTest, AFileHeldByAnotherProgramOrNotToBeReadIsRefusedSayingSo)
{
    // One entry for each way of receiving. They word the refusal differently, so each brings a
    // function that builds its heading from the file's path and the reason.
    struct Receive {
        const char* what;
        std::string table;
        std::function<void()> run;
        std::function<std::string(const std::string& file, const std::string& why)> heading;
    };
    const std::vector<Receive> receives = {
        {"the code merge", "gjj11",
         [&] { exchange::mergeCodes(exchange::codeMerge("rececd_n"), folder, folder.string()); },
         [](const std::string& f, const std::string& why) { return f + "--->" + why + "，无法接收！"; }},
        {"the base merge", "gjj231", [&] { receive("gjj231"); },
         [](const std::string& f, const std::string& why) { return "????[" + f + "] " + why + " 接收失败????"; }},
        {"the unconditional receive", "gjj231",
         [&] { exchange::appendTables(exchange::appendReceive("recwtj"), folder, folder.string()); },
         [](const std::string& f, const std::string& why) { return "??[" + f + "] " + why + "  无法接收??"; }},
    };
    // `why` is the reason inside the heading and `detail` the indented line below it. The two are
    // kept apart because the heading changes with the receive while the detail depends on the
    // refusal alone.
    struct Refusal {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string why;
        std::function<std::string(const fs::path&)> detail;
        bool anotherUser = false;  // the receive run by a user whom modes stop
    };
    const std::vector<Refusal> refusals = {
        {"held by another program", [this](const fs::path& f) { lockByAnotherProgram(f); }, "正被其他程序使用",
         [](const fs::path& f) { return "表文件 " + f.string() + " 正被独占使用，无法打开"; }},
        {"not to be read by this user", [](const fs::path& f) { fs::permissions(f, fs::perms::none); }, "没有读取权限",
         [](const fs::path& f) { return "无法打开表文件 " + f.string() + "（没有访问权限）"; }, true},
    };
    for (const Refusal& k : refusals)
        for (const Receive& r : receives) {
            SCOPED_TRACE(std::string(k.what) + ", " + r.what);
            // Every pairing of refusal and receive starts without a lock. Otherwise the file held
            // in the round before would still be held when the folder is removed and filled again.
            releaseLock();
            fs::remove_all(folder);
            // The incoming file is a copy of our own table with its memo file, so its layout and
            // rows give no cause for a refusal. Only the lock or the file mode added by `make` can
            // bring one about.
            copyTable(r.table, folder);
            const fs::path file = folder / (r.table + ".dbf");
            const fs::path ours = engine::dataDir() / (r.table + ".dbf");
            const std::string before = bytes(ours);
            clearLog();
            k.make(file);
            // File modes have to be tested as a user whom they stop. The call also has to come
            // back true, so a run that could not be made as that user does not pass unnoticed.
            if (k.anotherUser)
                EXPECT_TRUE(asAnotherUser(r.run));
            else
                r.run();
            const std::vector<std::string> l = log();
            const auto at = std::find(l.begin(), l.end(), r.heading(file.string(), k.why));
            // The heading must be found and must have a line after it before at[1] is read; both
            // assertions stop the test rather than read past the end of the log.
            ASSERT_NE(at, l.end()) << ::testing::PrintToString(l);
            ASSERT_NE(at + 1, l.end());
            EXPECT_EQ(at[1], "        " + k.detail(file));
            EXPECT_EQ(bytes(ours), before);
            fs::permissions(file, static_cast<fs::perms>(0644));
        }
}

// Each receive gets the same file twice. With the header's count halved it has to be refused with
// both numbers told; with a few stray bytes behind the end mark it has to be taken. A count cut
// exactly between two schools would otherwise lose the second one without a sign.
TEST_F(HostileTest, AHeaderCountingFewerRecordsThanTheFileHoldsRefusesTheFileInEveryReceive)
{
    // The code merge needs a school that gjj11 does not hold yet. a and b are both there from the
    // set-up, so finding one of them afterwards would prove nothing.
    const School c{"10003", "丙大学", "11"};
    struct Case {
        const char* what;
        std::string table;
        std::function<void()> make;  // two schools, the second one's rows last
        std::string second;          // its code
        std::function<void()> receive;
    };
    const std::vector<Case> cases = {
        {"the code merge", "gjj11",
         [&] {
             engine::Table t = engine::Table::create(folder / "gjj11", model::layout("gjj11").fields);
             for (const School& s : {a, c}) {
                 engine::Record r = t.appendBlank();
                 for (const auto& [f, v] : {std::pair{"xxdm", s.code}, {"xxmc", s.name}, {"provcode", s.prov},
                                            {"bxlx", s.bxlx}, {"xxjbz", s.xxjbz}})
                     r.setText(f, v);
             }
             t.save();
         },
         c.code, [&] { exchange::mergeCodes(exchange::codeMerge("rececd_n"), folder, folder.string()); }},
        {"the base merge", "gjj231", [&] { incoming(folder, "gjj231", {a, b}); }, b.code, [&] { receive("gjj231"); }},
        {"the unconditional receive", "gjj231", [&] { incoming(folder, "gjj231", {a, b}); }, b.code,
         [&] { exchange::appendTables(exchange::appendReceive("recwtj"), folder, folder.string()); }},
    };
    for (const Case& k : cases) {
        const fs::path file = folder / (k.table + ".dbf");
        const fs::path ours = engine::dataDir() / (k.table + ".dbf");
        const std::string before = bytes(ours);
        const std::string refusal = "文件 " + file.string() + " 的记录数与文件长度不符：";
        // Looks for the start of the refusal only, without the two counts, so that it also notices
        // a refusal that tells other numbers.
        auto told = [&] {
            const auto l = log();
            return std::any_of(l.begin(), l.end(), [&](const std::string& x) { return x.starts_with("        " + refusal); });
        };
        {
            SCOPED_TRACE(std::string(k.what) + ": the second school's rows not counted");
            fs::remove_all(folder);
            fs::create_directories(folder);
            k.make();
            const std::size_t count = engine::Table::open(file).size();
            // Half the rows are just the first school: gjj11 has 2 rows and the header says 1,
            // gjj231 has 6 and the header says 3. The counted part is a sound table by itself, and
            // only the file's length tells of the rest.
            const std::size_t counted = count / 2;
            writeFile(file, bytes(file).replace(4, 4, le32(static_cast<std::uint32_t>(counted))));
            k.receive();
            EXPECT_TRUE(logHas("        " + refusal + "文件头记有 " + std::to_string(counted) + " 条记录，文件中有 " +
                               std::to_string(count) + " 条"));
            EXPECT_EQ(bytes(ours), before);
        }
        {
            SCOPED_TRACE(std::string(k.what) + ": bytes shorter than a record behind the end mark");
            fs::remove_all(folder);
            fs::create_directories(folder);
            k.make();
            const std::string raw = bytes(file);
            // Makes sure that the file ends with the end mark 0x1A, so that the bytes added next
            // really stand behind it.
            ASSERT_EQ(raw.back(), '\x1A');
            // The length 12 is given because the text has NULs inside: two bytes of line end, two
            // NULs and the eight letters of "trailing". That is less than a record, so it cannot
            // be a row left out of the count.
            writeFile(file, raw + std::string("\r\n\0\0trailing", 12));
            k.receive();
            EXPECT_FALSE(told());
            EXPECT_TRUE(codes(k.table).count(k.second));
        }
        if (k.table == "gjj231")
            deleteCode("gjj231", b.code);
    }
}

// Tests both sides of the bound, first one school too many and then exactly as many as allowed. A
// refusal must leave our table unchanged, and the file at the bound must not bring the line of
// refusal.
TEST_F(HostileTest, EveryReceiveTakesAsManySchoolsAsTheBoundAndRefusesAFileOfOneMore)
{
    struct Case {
        const char* what;
        std::string table;
        std::function<void()> receive;
    };
    const std::vector<Case> cases = {
        {"the code merge", "gjj11",
         [&] { exchange::mergeCodes(exchange::codeMerge("rececd_n"), folder, folder.string()); }},
        {"the base merge", "gjj231", [&] { receive("gjj231"); }},
        {"the unconditional receive", "gjj231",
         [&] { exchange::appendTables(exchange::appendReceive("recwtj"), folder, folder.string()); }},
    };
    const std::string bound = std::to_string(exchange::kMostSchools);
    for (const Case& k : cases)
        for (const std::size_t n : {exchange::kMostSchools + 1, exchange::kMostSchools}) {
            // manySchools gives every row a school of its own, so n rows are n schools.
            SCOPED_TRACE(std::string(k.what) + ", schools " + std::to_string(n));
            fs::remove_all(folder);
            fs::create_directories(folder);
            manySchools(folder, k.table, n);
            const fs::path ours = engine::dataDir() / (k.table + ".dbf");
            const std::string before = bytes(ours);
            k.receive();
            // The line names the file and the bound, so a refusal for another reason does not
            // count as one here.
            const bool refused =
                logHas("        文件 " + (folder / (k.table + ".dbf")).string() + " 的学校超过 " + bound + " 所，不是可接收的上报文件");
            EXPECT_EQ(refused, n > exchange::kMostSchools);
            if (refused)
                EXPECT_EQ(bytes(ours), before);
        }
}

// The bound counts the schools a file holds before any filter of the
// receive: a folder of one school more than the bound is refused by every
// receive program, whatever its level, kinds and sponsors would take of it,
// and nothing of ours changes.
TEST_F(HostileTest, EveryReceiveProgramRefusesAFolderOfMoreSchoolsThanTheBoundBeforeItsFilters)
{
    // Codes 00000 to 99999 and one more: a tenth of them begin with each
    // digit (the kinds 1, 5 and 8 take a tenth each); province 11, local
    // public sponsors; gjj11 and gjj231 hold them, the other tables none.
    const auto make = [&](const std::string& table, std::size_t n) {
        // Makes a table of n rows with one school each; with n = 0 it is just an empty table of
        // our layout. The key value is set for base tables that have the key field and never for
        // gjj11.
        engine::Table t = engine::Table::create(folder / table, model::layout(table).fields);
        const exchange::KeyRow key = exchange::keyRowOf(table);
        const int mark = t.fieldIndex(key.field);
        for (std::size_t i = 0; i < n; ++i) {
            char code[8];
            std::snprintf(code, sizeof code, "%05zu", i);
            engine::Record r = t.appendBlank();
            // Row 100000 would print as six digits, so it takes the code a0000 instead. The codes
            // are distinct for up to 100001 rows; a larger file would repeat a0000 and no longer
            // hold one school a row.
            r.setText("xxdm", i < 100000 ? code : "a0000");
            r.setText("provcode", "11");
            r.setText("bxlx", "11");
            r.setText("xxjbz", "911");
            if (table != "gjj11" && mark >= 0)
                r.setText(mark, key.value);
        }
        t.save();
    };
    // The folder gets a file for every choice table, empty ones included, so no program has to
    // report a table that is not there.
    for (const std::string& t : exchange::choiceTables())
        make(t, t == "gjj11" || t == "gjj231" ? exchange::kMostSchools + 1 : 0);
    // For the base merge that takes its table from this setting; it has to be gjj231, the base
    // table filled beyond the bound.
    shell::setControl("xxflag1", {{"sendtab", "gjj231"}});

    struct Program {
        std::string name;
        std::vector<std::string> files;  // the files it refuses
    };
    // Taken from the program's own lists, so a receive added there is tested too. The
    // unconditional receives have to refuse both overfull files, the merges only the one that
    // belongs to them.
    std::vector<Program> programs;
    for (const exchange::CodeMergeSpec& m : exchange::codeMerges())
        programs.push_back({m.name, {"gjj11"}});
    for (const exchange::BaseMergeSpec& m : exchange::baseMerges())
        programs.push_back({m.name, {"gjj231"}});
    for (const exchange::AppendSpec& m : exchange::appendReceives())
        programs.push_back({m.name, {"gjj11", "gjj231"}});
    // Guards against lists that come back short or empty, with which the loops below would pass
    // without testing much. A receive program added or removed changes this number.
    ASSERT_EQ(programs.size(), 17u);

    // All the files of the data folder by name and content, so that a file newly made or removed
    // shows as a difference as well as a changed one.
    const auto ours = [] {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(engine::dataDir()))
            files[e.path().filename().string()] = readFile(e.path());
        return files;
    };
    // Taken once for all the runs: every program is refused, so the folder has to be the same
    // after the last run as before the first.
    const auto before = ours();
    // At the second level the user's province is 12 while every row has 11. A receive that
    // filtered before counting would find no school left and would miss the bound.
    const struct {
        const char* what;
        const char* level;
        const char* dist;
    } levels[] = {{"national", "1", "00"}, {"another province", "2", "12"}};
    for (const auto& l : levels)
        for (const Program& p : programs) {
            SCOPED_TRACE(std::string(l.what) + " " + p.name);
            setLevel(l.level, l.dist);
            clearLog();
            progs::run(p.name, folder.string());
            for (const std::string& f : p.files)
                EXPECT_TRUE(logHas("        文件 " + (folder / (f + ".dbf")).string() + " 的学校超过 " +
                                   std::to_string(exchange::kMostSchools) + " 所，不是可接收的上报文件"))
                    << f;
            // Compared inside EXPECT_TRUE, so that a failure does not print the content of every
            // file.
            EXPECT_TRUE(ours() == before);
        }
}

// A refused row without a school code is told on a line of its own in the
// unconditional receive, so it counts as a school of the bound; a row
// without a code that fits does not.
TEST_F(HostileTest, TheUnconditionalReceiveCountsEachRefusedRowWithoutACodeAsASchool)
{
    // The folder holds exactly as many schools as the bound allows, and one row without a code is
    // added. The row that fits goes first and is received with all the others; the refused one
    // then tips the count over the bound, and nothing is received.
    const fs::path ours = engine::dataDir() / "gjj231.dbf";
    const std::string bound = "        文件 " + (folder / "gjj231.dbf").string() + " 的学校超过 " +
                              std::to_string(exchange::kMostSchools) + " 所，不是可接收的上报文件";
    for (const bool fits : {true, false}) {
        SCOPED_TRACE(fits ? "a row without a code that fits" : "a refused row without a code");
        fs::remove_all(folder);
        fs::create_directories(folder);
        manySchools(folder, "gjj231", exchange::kMostSchools);
        {
            // The new row has a bh but no xxdm. The block closes the table before patch writes to
            // the file.
            engine::Table t = engine::Table::open(folder / "gjj231", engine::OpenMode::Exclusive);
            t.appendBlank().setText("bh", "01");
            t.save();
        }
        const int w = width("gjj231", "x1");
        // Counting from 0, record kMostSchools is the row just added. Both values fill x1 to its
        // full width w: w - 1 blanks and "7", or w - 4 blanks and "12a4", which is no number.
        patch(folder / "gjj231.dbf", exchange::kMostSchools, "x1",
              fits ? std::string(static_cast<std::size_t>(w - 1), ' ') + "7"
                   : std::string(static_cast<std::size_t>(w - 4), ' ') + "12a4");
        const std::string before = bytes(ours);
        const std::size_t had = live("gjj231");
        exchange::appendTables(exchange::appendReceive("recwtj"), folder, folder.string());
        EXPECT_EQ(logHas(bound), !fits);
        if (fits) {
            // Every school's row and the row without a code were appended, one more than the
            // bound. The count starts from `had` because our table already holds rows of a.
            EXPECT_EQ(live("gjj231"), had + exchange::kMostSchools + 1);
        } else {
            EXPECT_EQ(bytes(ours), before);
        }
    }
}

// NUL bytes in a field of digits, as some writers leave an empty number or
// the end of a number: every receive that takes numbers stores NULs alone
// as blanks (an empty number) and a number before NULs as we write it; NULs
// before the digits are no number and refuse the school as "12a4" does. Our
// table holds digits, blanks, signs and points only in its fields of digits.
TEST_F(HostileTest, EveryReceiveOfNumbersStoresNulsAsBlanksAndNeverTheNulBytes)
{
    // Empty tables of our layout for everything but gjj11, so that programs which take the whole
    // folder find the other base tables. gjj231 is made again with rows for each program.
    for (const std::string& t : exchange::choiceTables())
        if (t != "gjj11")
            engine::Table::create(folder / t, model::layout(t).fields).save();
    shell::setControl("xxflag1", {{"sendtab", "gjj231"}});
    struct Case {
        std::string program;
        char kind = '1';           // first digit of the codes
        std::string sponsor = "911";
    };
    // The first digit of the codes and the sponsor are picked to suit the filter of each program:
    // 8 for recej_nt8, sponsor 999 for the append of private regular schools. With the wrong ones
    // the schools would be filtered out, and the checks on their numbers would not be reached.
    std::vector<Case> cases;
    for (const exchange::BaseMergeSpec& m : exchange::baseMerges())
        cases.push_back({m.name, m.name == "recej_nt8" ? '8' : '1'});
    for (const exchange::AppendSpec& m : exchange::appendReceives())
        cases.push_back({m.name, '1', m.rows == exchange::AppendSpec::Rows::PrivateRegular ? "999" : "911"});
    ASSERT_EQ(cases.size(), 11u);
    // Shows why the code merges are left out: gjj11 has no numeric field. If it ever gets one,
    // this stops the test and calls for cases of their own.
    for (const engine::Field& f : model::layout("gjj11").fields)
        ASSERT_EQ(f.type, engine::FieldType::Char) << f.name;  // the code merges take no numbers

    // All three values are exactly w bytes, so patch leaves nothing of the old number: w NULs;
    // "12" and w - 2 NULs; two blanks, w - 3 NULs and "7".
    const int w = width("gjj231", "x1");
    const std::string nuls(static_cast<std::size_t>(w), '\0');
    const std::string padded = "12" + std::string(static_cast<std::size_t>(w - 2), '\0');
    const std::string leading = "  " + std::string(static_cast<std::size_t>(w - 3), '\0') + "7";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.program);
        const School c{std::string(1, k.kind) + "0003", "丙大学", "11", "11", k.sponsor};
        const School d{std::string(1, k.kind) + "0004", "丁大学", "11", "11", k.sponsor};
        // Puts both schools back to the same start for every program: one fresh row in gjj11 with
        // this program's sponsor, none in gjj231. Without it, rows received by the program before
        // would be counted again.
        for (const School& s : {c, d}) {
            deleteCode("gjj11", s.code);
            deleteCode("gjj231", s.code);
            addSchool(s);
        }
        engine::Table::create(folder / "gjj231", model::layout("gjj231").fields).save();
        {
            engine::Table t = engine::Table::open(folder / "gjj231", engine::OpenMode::Exclusive);
            // Three rows for each school, c's at 0 to 2 and d's at 3 to 5; the record numbers in
            // the patches below depend on this order.
            fillRows(t, "gjj231", c);
            fillRows(t, "gjj231", d);
            t.save();
        }
        patch(folder / "gjj231.dbf", 0, "x1", nuls);    // c's key row
        patch(folder / "gjj231.dbf", 1, "x1", padded);  // c's next row
        patch(folder / "gjj231.dbf", 3, "x1", leading);  // d's key row
        clearLog();
        progs::run(k.program, folder.string());

        engine::Table t = engine::Table::open(engine::dataDir() / "gjj231");
        std::vector<std::size_t> rows;
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t.record(i).trimmed("xxdm") == c.code)
                rows.push_back(i);
        // All three of c's rows are there, in the order of the file, so rows[0] is the row of NULs
        // alone and rows[1] the padded one.
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_TRUE(t.record(rows[0]).blank(t.field("x1")));
        // "12" with NULs behind it comes out as w - 2 blanks and "12", right-aligned as our own
        // numbers are and not just with its NULs turned into blanks.
        EXPECT_EQ(t.record(rows[1]).bytes(t.field("x1")), std::string(static_cast<std::size_t>(w - 2), ' ') + "12");
        EXPECT_EQ(codes("gjj231").count(d.code), 0u);
        const auto l = log();
        EXPECT_TRUE(std::any_of(l.begin(), l.end(), [](const std::string& x) {
            return x.find("字段 x1 的内容含有零字节（NUL），不是数值") != std::string::npos;
        }));
        // Goes through the raw bytes of every numeric field of every record, those that were not
        // patched too, since a value read as a number could hide a stray byte.
        for (std::size_t i = 0; i < t.size(); ++i)
            for (int f = 0; f < static_cast<int>(t.structure().size()); ++f) {
                const engine::Field& field = t.structure()[static_cast<std::size_t>(f)];
                if (field.type != engine::FieldType::Numeric)
                    continue;
                const std::string_view v(t.rawRecord(i) + t.fieldOffset(f), static_cast<std::size_t>(field.width));
                EXPECT_EQ(v.find_first_not_of("0123456789 +-."), std::string_view::npos)
                    << "record " << i + 1 << " " << field.name;
            }
    }
}

// NUL bytes in the fields of an exchange file other than numbers, as some
// writers leave them where we write blanks: every receive program stores NULs
// alone as a blank field and NULs behind a text as the blanks they stand for
// (a memo text without them), so that a name padded so is the same name;
// NULs before or inside a text or a memo text refuse the school with a line,
// as a logical that is no logical value does; a row whose code is NULs alone
// is a row without a code. No field of ours, no memo text and no line of the
// log holds a NUL byte, and another reader reads our tables.
TEST_F(HostileTest, EveryReceiveStoresNulsThatPadAFieldAsBlanksAndRefusesASchoolWithNulsElsewhere)
{
    // `append` tells that a school already in gjj11 gets a second row there and not an overwritten
    // one. `rowsWithoutCode` tells that rows without a code are stored as well, which is expected
    // only of the append that takes all rows.
    struct Case {
        std::string program;
        std::vector<std::string> tables;  // those of gjj11, gjj231 and gjj93 it receives
        char kind = '1';                  // first digit of the codes
        std::string sponsor = "911";
        bool append = false;              // the unconditional receive
        bool rowsWithoutCode = false;     // appended
    };
    std::vector<Case> cases;
    for (const exchange::CodeMergeSpec& m : exchange::codeMerges())
        cases.push_back({m.name, {"gjj11"}, m.name == "rececd_ncg" ? '5' : m.name == "rececd_nt8" ? '8' : '1'});
    for (const exchange::BaseMergeSpec& m : exchange::baseMerges()) {
        // A base merge with an empty `order` takes just the table named by sendtab, so it is run
        // twice, once for gjj231 and once for gjj93.
        if (m.order.empty()) {
            cases.push_back({m.name, {"gjj231"}});
            cases.push_back({m.name, {"gjj93"}});
        } else {
            cases.push_back({m.name, {"gjj231", "gjj93"}, m.name == "recej_nt8" ? '8' : '1'});
        }
    }
    for (const exchange::AppendSpec& m : exchange::appendReceives())
        cases.push_back({m.name, {"gjj11", "gjj231", "gjj93"}, '1',
                         m.rows == exchange::AppendSpec::Rows::PrivateRegular ? "999" : "911", true,
                         m.rows == exchange::AppendSpec::Rows::All});
    // The 17 receive programs and the second run of the one base merge without an order. A change
    // in the lists of programs has to be followed here.
    ASSERT_EQ(cases.size(), 18u);

    const auto nuls = [](std::size_t n) { return std::string(n, '\0'); };
    // Text in GBK with NULs up to the full width of our field. "总计" is 4 bytes, so width - 4 NULs
    // follow. The text must fit the field, since the subtraction is unsigned.
    const auto padded = [&](const std::string& table, const std::string& field, const std::string& text) {
        const std::string g = engine::toGbk(text);
        return g + nuls(static_cast<std::size_t>(width(table, field)) - g.size());
    };
    // Another copy of record `from` of a table file, its code NULs alone.
    const auto withoutCode = [&](const std::string& table, std::size_t from) {
        {
            // The copy is made and saved first, and the table closed, before the code is
            // overwritten in the file.
            engine::Table t = engine::Table::open(folder / table, engine::OpenMode::Exclusive);
            t.appendBlank().assignByName(t.record(from));
            t.save();
        }
        // The copy is the last record, found as the number of live rows minus one. That holds only
        // while the file has no deleted rows, as is so for the files made here.
        patch(folder / (table + ".dbf"), live(table, folder) - 1, "xxdm", nuls(5));
    };
    // Overwrites two bytes of a memo text in the memo file, `at` bytes into it.
    const auto patchMemo = [&](const std::string& table, const std::string& text, std::size_t at) {
        // Changes the first place in the memo file where the text stands, two bytes for two bytes,
        // so the lengths and block numbers kept there stay right. A text not found fails the test
        // but ends only this function; the test goes on.
        std::string b = bytes(folder / (table + ".fpt"));
        const std::size_t found = b.find(engine::toGbk(text));
        ASSERT_NE(found, std::string::npos);
        b.replace(found + at, 2, nuls(2));
        writeFile(folder / (table + ".fpt"), b);
    };
    // Reads our tables with a library that is not ours. load=True makes dbfread read all the
    // records at once, so every field has to be readable to it and not just the header.
    const char* const reader = R"(
import sys
from dbfread import DBF
for f in sys.argv[1:]:
    print(len(DBF(f, encoding='gbk', load=True)))
)";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.program + " " + k.tables.front());
        const School c{std::string(1, k.kind) + "0003", "丙大学", "11", "11", k.sponsor};
        const School d{std::string(1, k.kind) + "0004", "丁大学", "11", "11", k.sponsor};
        const School e{std::string(1, k.kind) + "0005", "戊大学", "11", "11", k.sponsor};
        // Removes what the program before left in our three tables. The blank code stands for the
        // rows without a code that an append may have stored; they would otherwise spoil the count
        // of such rows at the end.
        for (const char* t : {"gjj11", "gjj231", "gjj93"})
            for (const std::string& code : {c.code, d.code, e.code, std::string()})
                deleteCode(t, code);
        for (const School& s : {c, d, e})
            addSchool(s);
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const std::string& t : exchange::choiceTables())
            engine::Table::create(folder / t, model::layout(t).fields).save();

        // gjj11: c's name padded with NULs, d's tbr led by one, a row of NULs for a code
        {
            // The incoming codes are our own rows of c and d, so record 0 is c and record 1 is d.
            // The one row of the three made by withoutCode comes behind them. e is left out of
            // this file.
            engine::Table ours = model::openTable("gjj11");
            engine::copyTo(ours, folder / "gjj11", [&](const engine::Record& r) {
                const std::string code = r.trimmed("xxdm");
                return code == c.code || code == d.code;
            });
        }
        // Only the bytes behind the name differ from ours. If they counted as part of the name,
        // the same school would look like another one with the same code.
        patch(folder / "gjj11.dbf", 0, "xxmc", padded("gjj11", "xxmc", c.name));
        patch(folder / "gjj11.dbf", 1, "tbr", nuls(1) + engine::toGbk("填表人"));
        withoutCode("gjj11", 0);
        // gjj231: c's total row named with NULs behind, a row of c's whose bh
        // is NULs alone, one of d's whose bh begins with a NUL
        incoming(folder, "gjj231", {c, d, e});
        // incoming writes three rows a school, so records 0 to 2 are c's, 3 to 5 d's and 6 to 8
        // e's; e's rows stay sound.
        patch(folder / "gjj231.dbf", 0, "bhname", padded("gjj231", "bhname", "总计"));
        patch(folder / "gjj231.dbf", 1, "bh", nuls(2));
        // A single NUL leaves the second character of bh standing, so the NUL comes before a text
        // and is no padding. That has to refuse d, while the two NULs in c's row just make an
        // empty field.
        patch(folder / "gjj231.dbf", 4, "bh", nuls(1));
        withoutCode("gjj231", 0);
        // gjj93: c's x2 a NUL, its memo text ended by NULs; d's memo text led
        // by them; e's x3 no logical value
        incoming(folder, "gjj93", {c, d, e});
        // gjj93 has one row for each school, so records 0, 1 and 2 are c, d and e.
        patch(folder / "gjj93.dbf", 0, "x2", nuls(1));
        patch(folder / "gjj93.dbf", 2, "x3", "x");
        withoutCode("gjj93", 0);
        // In GBK the text before "注" takes 18 bytes: 4 for "说明", 5 for the code, 2 for the colon,
        // 4 for "多行", 1 for the line break and 2 for "备". The NULs therefore replace "注" alone and
        // end the text. At 0, in the line below, they replace "说" and lead it.
        patchMemo("gjj93", "说明" + c.code + "：多行\n备注", 18);
        patchMemo("gjj93", "说明" + d.code + "：多行\n备注", 0);

        clearLog();
        // Only the merge that takes one table needs the setting, and the test counts on it being
        // the last of baseMerges().
        if (exchange::baseMerges().back().name == k.program)
            shell::setControl("xxflag1", {{"sendtab", k.tables.front()}});
        progs::run(k.program, folder.string());

        const auto l = log();
        const auto told = [&](const std::string& what) {
            return std::any_of(l.begin(), l.end(), [&](const std::string& x) { return x.find(what) != std::string::npos; });
        };
        for (const std::string& line : l)
            EXPECT_EQ(line.find('\0'), std::string::npos) << line;
        std::vector<std::string> files;
        // All three tables are searched whatever the program receives, deleted rows and untouched
        // fields included. A memo is checked twice, in its field and in its text.
        for (const char* table : {"gjj11", "gjj231", "gjj93"}) {
            engine::Table t = engine::Table::open(engine::dataDir() / table);
            files.push_back(t.path().string());
            for (std::size_t i = 0; i < t.size(); ++i)
                for (int f = 0; f < static_cast<int>(t.structure().size()); ++f) {
                    const engine::Field& field = t.structure()[static_cast<std::size_t>(f)];
                    EXPECT_EQ(engine::nulsIn(field.type, t.record(i).bytes(f)), engine::Nuls::None)
                        << table << " record " << i + 1 << " " << field.name;
                    if (field.type == engine::FieldType::Memo) {
                        EXPECT_EQ(t.record(i).memo(f).find('\0'), std::string::npos) << table << " record " << i + 1;
                    }
                }
        }
        runPython(reader, files);
        const auto has = [&](const std::string& t) { return std::find(k.tables.begin(), k.tables.end(), t) != k.tables.end(); };
        const auto withoutCodes = [&](const std::string& t) { return rowsOf(t, "").size(); };
        if (has("gjj11")) {
            engine::Table t = model::openTable("gjj11");
            std::size_t rows = 0;
            for (std::size_t i = 0; i < t.size(); ++i) {
                engine::Record r = t.record(i);
                if (r.trimmed("xxdm") == c.code) {
                    ++rows;
                    // The name has to be stored with blanks up to the full width. Comparing bytes
                    // shows this, where a trimmed text could hide what stands behind the name.
                    EXPECT_EQ(r.bytes(t.field("xxmc")), engine::fitGbk(engine::toGbk(c.name), width("gjj11", "xxmc")));
                } else if (r.trimmed("xxdm") == d.code) {
                    // d was refused, so its tbr is still the one addSchool wrote. After an append
                    // this also shows that no second row of d was added.
                    EXPECT_EQ(r.trimmed("tbr"), "填表人" + d.code);
                }
            }
            EXPECT_EQ(rows, k.append ? 2u : 1u);  // ours, and the one appended
            // The line about a code possibly used twice must not appear: c's name with NULs behind
            // it has to be taken as the name we already hold.
            EXPECT_FALSE(told("可能重代码==>"));
            EXPECT_TRUE(told("字段 tbr 的内容在文字之前或之中含有零字节（NUL）"));
            EXPECT_EQ(withoutCodes("gjj11"), k.rowsWithoutCode ? 1u : 0u);
        }
        if (has("gjj231")) {
            const std::vector<std::string> rows = rowsOf("gjj231", c.code);
            ASSERT_EQ(rows.size(), 3u);
            engine::Table t = model::openTable("gjj231");
            // Starts from c's first stored row; the next record is its second, the one whose bh
            // was NULs alone.
            const std::optional<std::size_t> first = engine::firstRow(t, "xxdm", c.code);
            ASSERT_TRUE(first);
            EXPECT_EQ(t.record(*first).trimmed("bhname"), "总计");
            EXPECT_EQ(t.record(*first + 1).trimmed("bh"), "");
            EXPECT_EQ(rowsOf("gjj231", d.code).size(), 0u);
            // e has nothing wrong in gjj231 and is received whole, which shows that the refusal of
            // d touches only d. In gjj93 below, e is refused for its x3.
            EXPECT_EQ(rowsOf("gjj231", e.code).size(), 3u);
            EXPECT_TRUE(told("字段 bh 的内容在文字之前或之中含有零字节（NUL）"));
            EXPECT_EQ(withoutCodes("gjj231"), k.rowsWithoutCode ? 1u : 0u);
        }
        if (has("gjj93")) {
            engine::Table t = model::openTable("gjj93");
            const std::optional<std::size_t> row = engine::firstRow(t, "xxdm", c.code);
            ASSERT_TRUE(row);
            EXPECT_EQ(t.record(*row).bytes(t.field("x2")), " ");
            // Only the text before the NULs is kept, so "注" is gone and nothing stands in its
            // place.
            EXPECT_EQ(t.record(*row).memo("x1"), "说明" + c.code + "：多行\n备");
            EXPECT_EQ(rowsOf("gjj93", d.code).size(), 0u);
            EXPECT_EQ(rowsOf("gjj93", e.code).size(), 0u);
            EXPECT_TRUE(told("字段 x1 的备注在文字之前或之中含有零字节（NUL）"));
            EXPECT_TRUE(told("字段 x3 的内容“x”不是逻辑值"));
            EXPECT_EQ(withoutCodes("gjj93"), k.rowsWithoutCode ? 1u : 0u);
        }
    }
}

// In each case one row of school a holds a value that our table cannot take. None of a's rows may
// change, b has to be received in full, and the log has to name the record and the field.
TEST_F(HostileTest, ASchoolWhoseRowsDoNotFitIsRefusedWholeAndTheOthersAreReceived)
{
    // The same for all cases, since a is refused each time. Its two rows come from the set-up,
    // while the incoming file would bring three.
    const std::vector<std::string> before = rowsOf("gjj231", "10001");
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string detail;  // the start of the line below the mark
    };
    const int w = width("gjj231", "x1");
    const std::vector<Case> cases = {
        {"a number wider than ours",
         [&](const fs::path& f) {
             // x1 is made six wider than ours so that the incoming table itself can hold the long
             // number. The number is a 1 with w zeros, one digit more than our width, and it sits
             // in record 1, counted from 0, which the log calls the second.
             incoming(f, "gjj231", {a, b}, layoutWith("gjj231", [w](engine::Structure& s) {
                          for (engine::Field& x : s)
                              if (x.name == "x1")
                                  x = engine::N("x1", w + 6);
                      }));
             engine::Table t = engine::Table::open(f / "gjj231", engine::OpenMode::Exclusive);
             t.record(1).setNum("x1", engine::Decimal::parse("1" + std::string(static_cast<std::size_t>(w), '0')));
             t.save();
         },
         "        第 2 条记录字段 x1 的数值 1" + std::string(static_cast<std::size_t>(w), '0') + " 超出本机的宽度 " +
             std::to_string(w)},
        {"a number with more decimals than ours",
         [&](const fs::path& f) {
             // Only the 2.5 in a's first row has decimals that would be lost. b's x3 has the same
             // two decimal places but whole numbers, and b is received, so it is the value that
             // refuses a school and not the layout of the field.
             incoming(f, "gjj231", {a, b}, layoutWith("gjj231", [w](engine::Structure& s) {
                          for (engine::Field& x : s)
                              if (x.name == "x3")
                                  x = engine::N("x3", w, 2);
                      }));
             engine::Table t = engine::Table::open(f / "gjj231", engine::OpenMode::Exclusive);
             t.record(0).setNum("x3", engine::Decimal::parse("2.5"));
             t.save();
         },
         "        第 1 条记录字段 x3 的数值 2.5 的小数位数超出本机的 0 位"},
        {"a number field holding text",
         [&](const fs::path& f) {
             incoming(f, "gjj231", {a, b});
             // Three letters over the start of the field leave the old digits behind them. That is
             // why the expected line is given only up to "abc".
             patch(f / "gjj231.dbf", 0, "x2", "abc");
         },
         "        第 1 条记录字段 x2 的内容“abc"},
        {"a name wider than ours",
         [&](const fs::path& f) {
             incoming(f, "gjj231", {a, b}, layoutWith("gjj231", [](engine::Structure& s) {
                          for (engine::Field& x : s)
                              if (x.name == "xxmc")
                                  x = engine::C("xxmc", 100);
                      }));
             engine::Table t = engine::Table::open(f / "gjj231", engine::OpenMode::Exclusive);
             // 70 letters fit the incoming field of 100 and not ours of 60. Record 2 is the last
             // of a's rows, so a fault found late still has to keep the first two out.
             t.record(2).setText("xxmc", std::string(70, 'x'));
             t.save();
         },
         "        第 3 条记录字段 xxmc 的内容“" + std::string(70, 'x') + "”超过本机宽度 60"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        k.make(folder);
        receive("gjj231");
        EXPECT_EQ(rowsOf("gjj231", "10001"), before);
        EXPECT_EQ(rowsOf("gjj231", "10002").size(), 3u);
        EXPECT_TRUE(logHas("数据有误==>代码(10001)—>甲大学"));
        const auto l = log();
        const auto at = std::find(l.begin(), l.end(), "数据有误==>代码(10001)—>甲大学");
        ASSERT_NE(at, l.end());
        ASSERT_NE(at + 1, l.end());
        // rfind with position 0 tests whether the line begins with the detail; what the log says
        // after it is checked by the line below.
        EXPECT_EQ((at + 1)->rfind(k.detail, 0), 0u) << *(at + 1);
        EXPECT_NE((at + 1)->find("此单位未被系统接收"), std::string::npos);
        // the counts leave the refused school out
        EXPECT_TRUE(logHas("本次接收的数据(含覆盖数据)—>单位总数[         1]个"));
        // clear what the case received
        deleteCode("gjj231", "10002");
    }
}

TEST_F(HostileTest, RowsOfAReceivedSchoolOutsideTheJurisdictionRefuseTheSchool)
{
    // The user is now at level 2 for province 11, which is the province of both schools.
    setLevel("2", "11", "北京");
    incoming(folder, "gjj231", {a, b});
    {
        engine::Table t = engine::Table::open(folder / "gjj231", engine::OpenMode::Exclusive);
        // Two of a's three rows are still inside the province. The school has to be refused whole
        // all the same, not stored without the third row.
        t.record(2).setText("provcode", "12");  // a row of school a
        t.save();
    }
    const std::vector<std::string> before = rowsOf("gjj231", "10001");
    receive("gjj231");
    EXPECT_EQ(rowsOf("gjj231", "10001"), before);
    EXPECT_EQ(rowsOf("gjj231", "10002").size(), 3u);
    EXPECT_TRUE(logHas("        有 1 条记录的省码、举办者或学校代码不在本次接收的范围内，此单位未被系统接收"));
}

TEST_F(HostileTest, ATableCodeThatIsNotABaseTableIsRefused)
{
    // A path that leads out of the folder, the table of codes, which has a receive of its own, and
    // a table of another kind. The refusal has to be the last line of the log.
    for (const char* code : {"../gjj231", "gjj11", "xxerr1"}) {
        receive(code);
        EXPECT_EQ(log().back(), "表 " + std::string(code) + " 不是可接收的基表，无法接收");
    }
    // Our own data folder given as the exchange folder is refused by an exception and not by a
    // line of the log.
    EXPECT_THROW(exchange::mergeBaseTables(exchange::baseMerge("recej_n"), engine::dataDir(), "data"),
                 engine::TableError);
}

TEST_F(HostileTest, AFileOfAnotherVariantAndLetterCaseIsReceived)
{
    // dBASE III, no code-page mark, upper-case names, GBK text
    const engine::Structure fields = model::layout("gjj231").fields;
    // Our layout with the names in upper case, so the fields have to be matched without regard to
    // case.
    std::vector<FieldSpec> specs;
    for (const engine::Field& f : fields)
        specs.push_back({engine::asciiUpper(f.name), static_cast<char>(f.type), f.width, f.decimals});
    // One record as raw bytes: a blank as the mark of a live record, then each field at its full
    // width. Every numeric field gets x, right-aligned, and texts are left-aligned. x must not
    // have more digits than the narrowest numeric field, since the padding is an unsigned
    // difference.
    auto record = [&](const std::string& bh, int x) {
        std::string r = " ";
        for (const engine::Field& f : fields) {
            std::string v;
            if (f.name == "xxdm")
                v = "10002";
            else if (f.name == "xxmc")
                v = engine::toGbk("乙大学");
            else if (f.name == "provcode")
                v = "11";
            else if (f.name == "bh")
                v = bh;
            else if (f.type == engine::FieldType::Numeric)
                v = std::to_string(x);
            if (f.type == engine::FieldType::Numeric)
                v.insert(0, static_cast<std::size_t>(f.width) - v.size(), ' ');
            else
                v.resize(static_cast<std::size_t>(f.width), ' ');
            r += v;
        }
        return r;
    };
    writeFile(folder / "GJJ231.DBF", dbfFile(0x03, specs, {record("01", 7), record("02", 3)}));
    receive("gjj231");
    EXPECT_TRUE(logHas("本次接收的数据(不含覆盖数据)—>单位总数[         1]个"));
    engine::Table t = model::openTable("gjj231");
    // The two rows of a from the set-up and the two received ones behind them, so records 2 and 3
    // are b's.
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t.record(2).trimmed("xxmc"), "乙大学");
    EXPECT_EQ(t.record(3).num("x1"), engine::Decimal(3));
}

TEST_F(HostileTest, ANameThatIsNotGbkIsKeptByteForByteAndASecondReceiveOverwrites)
{
    const std::string raw = "\xB6\xA1\xFF\xFE\x80";  // 丁, then bytes of no character
    const School c{"10003", "丙大学", "11"};
    incoming(folder, "gjj11", {});
    {
        engine::Table t = engine::Table::open(folder / "gjj11", engine::OpenMode::Exclusive);
        engine::Record r = t.appendBlank();
        r.setText("xxdm", c.code);
        // setBytes puts the name in as it is. Bytes that are no GBK text could not be given to
        // setText as a text in the first place.
        r.setBytes(t.field("xxmc"), raw);
        r.setText("provcode", c.prov);
        r.setText("bxlx", c.bxlx);
        r.setText("xxjbz", c.xxjbz);
        t.save();
    }
    // names of another width come over as bytes too
    incoming(folder, "gjj231", {c}, layoutWith("gjj231", [](engine::Structure& s) {
                 // A field of 80 against ours of 60: the name cannot be copied as a whole field
                 // but has to be fitted to our width, and its bytes must come through that
                 // unchanged too.
                 for (engine::Field& x : s)
                     if (x.name == "xxmc")
                         x = engine::C("xxmc", 80);
             }));
    {
        engine::Table t = engine::Table::open(folder / "gjj231", engine::OpenMode::Exclusive);
        for (std::size_t i = 0; i < t.size(); ++i)
            t.record(i).setBytes(t.field("xxmc"), raw);
        t.save();
    }
    // The name in the first row of school 10003, compared as bytes with the padding cut off, or
    // "none" when the school has no row. Reading it as text could change the very bytes in
    // question.
    auto storedName = [](const std::string& table) {
        engine::Table t = model::openTable(table);
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t.record(i).trimmed("xxdm") == "10003")
                return engine::trimRight(std::string(t.record(i).bytes(t.field("xxmc"))));
        return std::string("none");
    };
    // The first pass brings the school in, the second finds it there. The second must overwrite it
    // and must not take the odd name for that of another school with the same code.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        exchange::mergeCodes(exchange::codeMerge("rececd_n"), folder, folder.string());
        exchange::mergeBaseTables(exchange::baseMerge("recej_n"), folder, folder.string());
        EXPECT_EQ(storedName("gjj11"), raw);
        EXPECT_EQ(storedName("gjj231"), raw);
        const auto l = log();
        // Checks the start and the end of the line only; how the log shows the bytes that are no
        // characters is left open.
        const auto told = std::find_if(l.begin(), l.end(), [](const std::string& x) {
            return x.rfind("名称有误==>代码(10003)—>丁", 0) == 0 &&
                   x.ends_with("  学校名称含有不是GBK编码的字节，已按原样保存");
        });
        EXPECT_NE(told, l.end());
        EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& x) { return x.find("可能重代码==>") == 0; }), 0);
        if (pass == 1) {
            EXPECT_NE(std::find_if(l.begin(), l.end(), [](const std::string& x) { return x.rfind("已覆盖==>代码(10003)", 0) == 0; }),
                      l.end());
        }
    }
}

// Beside our gjj91 kept as a dBASE III table (gjj91.dbf and gjj91.dbt), a
// user's own gjj91.fpt is the name the table's new memo file would take: a
// receive that would give the table its memo file refuses the table with a
// line naming that file, and leaves it, our table and its .dbt as they were.
TEST_F(HostileTest, AReceiveNeverReplacesAUsersFileOfTheNameOfTheTablesNewMemoFile)
{
    // Memo fields are 10 wide here, since a dBASE III table holds a memo's block number as ten
    // characters. The other fields have our widths.
    std::vector<FieldSpec> specs;
    for (const engine::Field& f : model::layout("gjj91").fields)
        specs.push_back({engine::asciiUpper(f.name), static_cast<char>(f.type),
                         f.type == engine::FieldType::Memo ? 10 : f.width, f.decimals});
    std::vector<std::uint32_t> pointers;
    // Without memo texts or records our table is empty, so b's row is its first and brings a memo
    // that has to be stored somewhere.
    const std::string dbt = dbtFile({}, pointers);
    const std::string dbf = dbfFile(0x83, specs, {});
    const std::string user = "用户自己的备注文件";
    const std::vector<std::pair<std::string, std::function<void()>>> receives = {
        {"the base merge", [&] { receive("gjj91"); }},
        {"the unconditional receive",
         [&] { exchange::appendTables(exchange::appendReceive("recwtj"), folder, folder.string()); }},
    };
    for (const auto& [what, run] : receives) {
        SCOPED_TRACE(what);
        // Our table, its .dbt and the user's file are laid down again for each receive, so both
        // start from the same three files.
        fs::remove(engine::dataDir() / "gjj91.fpt");
        writeFile(engine::dataDir() / "gjj91.dbf", dbf);
        writeFile(engine::dataDir() / "gjj91.dbt", dbt);
        writeFile(engine::dataDir() / "gjj91.fpt", user);
        incoming(folder, "gjj91", {b});
        run();
        EXPECT_TRUE(logHas("        文件 " + (engine::dataDir() / "gjj91.fpt").string() + " 不是表 " +
                           (engine::dataDir() / "gjj91.dbf").string() +
                           " 所用的备注文件，表的新备注文件要用这个名字；为不覆盖该文件，表未保存，请先移走该文件"));
        EXPECT_EQ(bytes(engine::dataDir() / "gjj91.fpt"), user);
        EXPECT_EQ(bytes(engine::dataDir() / "gjj91.dbf"), dbf);
        EXPECT_EQ(bytes(engine::dataDir() / "gjj91.dbt"), dbt);
    }
}

// Overwriting a school replaces its memo texts. If the space of the old ones were never given
// back, the file would grow with each receive of the same rows.
TEST_F(HostileTest, RepeatedReceivesOfMemoRowsLeaveTheMemoFileItsSize)
{
    incoming(folder, "gjj91", {a, b});
    std::uintmax_t first = 0;
    for (int pass = 0; pass < 4; ++pass) {
        receive("gjj91");
        const std::uintmax_t size = fs::file_size(engine::dataDir() / "gjj91.fpt");
        // The size after the first pass is the measure, because that pass adds b; the three after
        // it only overwrite.
        if (pass == 0)
            first = size;
        EXPECT_EQ(size, first) << pass;
    }
    EXPECT_EQ(rowsOf("gjj91", "10002").size(), 1u);
    // Compares all the fields, memo text included, with the incoming file, so that a steady size
    // is not reached by losing text.
    EXPECT_EQ(rowsOf("gjj91", "10001"), rowsOf("gjj91", "10001", folder));
}

}  // namespace
}  // namespace qv::test
