// Tables written by other writers: files assembled byte by byte.
#include "dbfbytes.h"
#include "engine/table.h"
#include "engine/text.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv::engine {
namespace {

using namespace std::string_literals;
using test::dbfFile;
using test::FieldSpec;
using test::TempDir;

// dBASE III, written out in full: XXDM C(5), XXMC C(8), X1 N(6,1), OK L, RQ D.
const std::string kDbase3 =
    "\x03\x7D\x03\x0F"s "\x02\x00\x00\x00"s "\xC1\x00"s "\x1D\x00"s + std::string(20, '\0') +
    "XXDM\0\0\0\0\0\0\0"s "C"s "\0\0\0\0"s "\x05\x00"s + std::string(14, '\0') +
    "XXMC\0\0\0\0\0\0\0"s "C"s "\0\0\0\0"s "\x08\x00"s + std::string(14, '\0') +
    "X1\0\0\0\0\0\0\0\0\0"s "N"s "\0\0\0\0"s "\x06\x01"s + std::string(14, '\0') +
    "OK\0\0\0\0\0\0\0\0\0"s "L"s "\0\0\0\0"s "\x01\x00"s + std::string(14, '\0') +
    "RQ\0\0\0\0\0\0\0\0\0"s "D"s "\0\0\0\0"s "\x08\x00"s + std::string(14, '\0') +
    "\x0D"s
    " 10001" "\xB1\xB1\xBE\xA9\xB4\xF3\xD1\xA7" "  12.5" "T" "20240901"
    "*10002" "\xD1\xA7\xC9\xFA" "    " "  -0.5" "F" "        "
    "\x1A"s;

// Reads the two records of kDbase3 field by field, once from a file and once from memory. The
// first record has its fields filled; the second is marked deleted and has a negative number, a
// short text and a blank date.
TEST(EngineRead, DbaseThreeFieldsAndDeletedFlag)
{
    // The header takes 32 bytes, five descriptors of 32 and the end mark: 193, or 0xC1 as the
    // header itself says. A record takes the flag and 5 + 8 + 6 + 1 + 8 bytes: 29, or 0x1D. The
    // last byte is the 0x1A. Change a field above and these lengths have to change with it.
    ASSERT_EQ(kDbase3.size(), 193u + 2 * 29 + 1);
    TempDir dir;
    // Written in capitals with its extension and opened in small letters without one, so open has
    // to find the file whatever the case of its name.
    test::writeFile(dir / "GJJ11.DBF", kDbase3);
    Table t = Table::open(dir / "gjj11");
    EXPECT_EQ(t.name(), "gjj11");
    ASSERT_EQ(t.structure().size(), 5u);
    EXPECT_EQ(t.structure()[2].name, "x1");
    EXPECT_EQ(t.structure()[2].type, FieldType::Numeric);
    EXPECT_EQ(t.structure()[2].decimals, 1);
    ASSERT_EQ(t.size(), 2u);

    Record a = t[0];
    EXPECT_FALSE(a.deleted());
    EXPECT_EQ(a.text("xxdm"), "10001");
    // The eight stored bytes are GBK and fill the field; text() gives them back as UTF-8, which is
    // how the literals here are written.
    EXPECT_EQ(a.text("xxmc"), "北京大学");
    EXPECT_EQ(a.num("x1"), Decimal::parse("12.5"));
    EXPECT_TRUE(a.logical("ok"));
    EXPECT_EQ(a.text("rq"), "20240901");
    // text() gives the eight digits as stored, display() the date with its dashes.
    EXPECT_EQ(a.display(t.field("rq")), "2024-09-01");

    Record b = t[1];
    EXPECT_TRUE(b.deleted());
    // Two characters take four of the eight bytes, and text() keeps the four blanks after them;
    // trimmed() is the call that drops them. A blank date, further down, comes back from text() as
    // an empty string instead.
    EXPECT_EQ(b.text("xxmc"), "学生    ");
    EXPECT_EQ(b.trimmed("xxmc"), "学生");
    EXPECT_EQ(b.num("x1"), Decimal::parse("-0.5"));
    EXPECT_FALSE(b.logical("ok"));
    EXPECT_EQ(b.text("rq"), "");
    EXPECT_EQ(b.display(t.field("x1")), "-0.5");

    // the same bytes held in memory
    Table m = Table::openBytes("gjj11.dbf", kDbase3);
    EXPECT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].trimmed("xxmc"), "北京大学");
}

TEST(EngineRead, ATableCutByAnotherProgramWhileReadSaysItWasCut)
{
    // the header and the first window are read on open, the rest as the scan
    // reaches it; another program cuts the file in between
    const std::pair<const char*, std::uintmax_t (*)(std::uintmax_t)> cuts[] = {
        {"to half its records", [](std::uintmax_t size) { return size / 2; }},
        {"shorter than its header", [](std::uintmax_t) -> std::uintmax_t { return 19; }},
        {"to nothing", [](std::uintmax_t) -> std::uintmax_t { return 0; }},
    };
    // The three cuts leave the file ending among the records, inside the 32 bytes the header
    // begins with, and at its very start. All three have to end in the same message.
    for (const auto& [what, cut] : cuts) {
        SCOPED_TRACE(what);
        TempDir dir;
        {
            // A record is 14 bytes (flag, 5 and 8), so 1000 of them make 14000, far more than the
            // window of 1000 bytes used below. Even the cut to half falls well after what open has
            // read. The block around the table ends its life before the stream opens the file.
            Table t = Table::create(dir / "gjj212", {C("xxdm", 5), N("x1", 8)});
            for (int i = 0; i < 1000; ++i)
                t.appendBlank().setText("xxdm", std::to_string(10001 + i));
            t.save();
        }
        const fs::path file = dir / "gjj212.dbf";
        // The stream has to be open before the cut: it then knows the record count of the full
        // file, and the loss can come to light only while scanning.
        TableStream s = TableStream::open(file, 1000);
        fs::resize_file(file, cut(fs::file_size(file)));
        try {
            // The callback does nothing, so the error has to come from the scan's own reading.
            // ADD_FAILURE does not leave the test, and the remaining cuts are still tried.
            s.scan([](const Record&, std::size_t) {});
            ADD_FAILURE() << "read past the cut";
        } catch (const TableError& e) {
            EXPECT_EQ(std::string(e.what()), "表文件 " + file.string() + " 在读取时被其他程序截短");
        }
    }
}

TEST(EngineRead, DbaseThreeWithDbtMemo)
{
    // dbtFile fills ptr with the place of each memo, in the order of the texts given. The records
    // below are built from these values, so the memo file has to be made first.
    std::vector<std::uint32_t> ptr;
    const std::string dbt = test::dbtFile({"\xB1\xB8\xD7\xA2\xCE\xC4\xB1\xBE", std::string(700, 'x')}, ptr);
    ASSERT_EQ(ptr.size(), 2u);
    // The pointer is stored here as text in a field ten wide. The third record has pointer 0,
    // which stands for no memo and reads as an empty text.
    const std::string dbf = dbfFile(0x83, {{"XXDM", 'C', 5}, {"NOTE", 'M', 10}},
                                    {" 10001" + test::textPointer(ptr[0]), " 10002" + test::textPointer(ptr[1]),
                                     " 10003" + test::textPointer(0)});
    TempDir dir;
    test::writeFile(dir / "notes.dbf", dbf);
    // The memo file's name differs in case from the table's, and open has to pair the two all the
    // same.
    test::writeFile(dir / "NOTES.DBT", dbt);
    Table t = Table::open(dir / "notes");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].memo("note"), "备注文本");
    EXPECT_EQ(t[1].memo("note"), std::string(700, 'x'));  // spans two blocks
    EXPECT_EQ(t[2].memo("note"), "");
    EXPECT_EQ(t.structure()[1].type, FieldType::Memo);

    // a memo table without its memo file is refused, naming the table
    std::filesystem::remove(dir / "NOTES.DBT");
    // FAIL() returns from the test at once, so a table that opens without its memo file is
    // reported there and the catch is not reached.
    try {
        Table::open(dir / "notes");
        FAIL() << "opened without its memo file";
    } catch (const TableError& e) {
        EXPECT_NE(std::string(e.what()).find("notes"), std::string::npos) << e.what();
    }
}

// Every record as text, memo texts included: read whole, and streamed a
// record at a time.
std::vector<std::string> rowsOf(Table& t)
{
    // A row starts with the deleted flag, then takes a bar and the displayed value for each field.
    // A memo field has its text joined on as well, so that a memo read from the wrong place makes
    // the rows differ.
    std::vector<std::string> out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        std::string row = t[i].deleted() ? "*" : " ";
        for (int f = 0; f < static_cast<int>(t.structure().size()); ++f)
            row += "|" + t[i].display(f) + (t.structure()[static_cast<std::size_t>(f)].type == FieldType::Memo ? t[i].memo(f) : "");
        out.push_back(row);
    }
    return out;
}

TEST(EngineRead, AStreamReadsWhatAnOpenReadsAWindowAtATime)
{
    // Three tables go through the same checks: one without memos, one with a .dbt and text
    // pointers, one with an .fpt and four-byte pointers. The last points to its memos in reverse,
    // the first record to the second text, so reading the memo file straight through would give
    // wrong rows.
    std::vector<std::uint32_t> ptr;
    const std::string dbt = test::dbtFile({"\xB1\xB8\xD7\xA2", std::string(700, 'x')}, ptr);
    std::vector<std::uint32_t> fptPtr;
    const std::string fpt = test::fptFile(64, {"\xB1\xB8\xD7\xA2", std::string(300, 'y')}, fptPtr);
    TempDir dir;
    test::writeFile(dir / "plain.dbf", kDbase3);
    test::writeFile(dir / "notes.dbf", dbfFile(0x83, {{"XXDM", 'C', 5}, {"NOTE", 'M', 10}},
                                               {" 10001" + test::textPointer(ptr[0]), "*10002" + test::textPointer(ptr[1]),
                                                " 10003" + test::textPointer(0)}));
    test::writeFile(dir / "notes.dbt", dbt);
    test::writeFile(dir / "later.dbf", dbfFile(0x30, {{"XXDM", 'C', 5}, {"NOTE", 'M', 4}},
                                               {" 10001" + test::le32(fptPtr[1]), " 10002" + test::le32(0),
                                                " 10003" + test::le32(fptPtr[0])}));
    test::writeFile(dir / "later.fpt", fpt);
    for (const char* name : {"plain", "notes", "later"}) {
        SCOPED_TRACE(name);
        Table whole = Table::open(dir / name);
        // A window of one byte is smaller than any record here, and the scan still has to hand
        // over whole records. The result must not depend on the window.
        for (std::size_t window : {std::size_t(1), std::size_t(64), TableStream::kWindowBytes}) {
            TableStream st = TableStream::open(dir / name, window);
            EXPECT_EQ(st.size(), whole.size());
            std::vector<std::string> rows;
            std::vector<std::size_t> numbers;
            st.scan([&](const Record& r, std::size_t i) {
                // The record's table and its index in that table give the row, while i is the
                // number the scan reports. Keep the two apart: i is checked below against the
                // place in the whole file.
                Table& t = r.table();
                std::vector<std::string> one = rowsOf(t);
                rows.push_back(one[r.index()]);
                numbers.push_back(i);
            });
            EXPECT_EQ(rows, rowsOf(whole));
            // The numbers have to run 0, 1, 2 on through the windows and not start again with a
            // new one.
            for (std::size_t i = 0; i < numbers.size(); ++i)
                EXPECT_EQ(numbers[i], i);
            // some records held whole, memo texts with them
            const std::size_t last = whole.size() - 1;
            // Collecting follows a complete scan on the same stream, so a scan must not use the
            // stream up. With three records this picks 0 and 2 and leaves out the middle one; with
            // the two of "plain" it picks both.
            Table some = st.collect({0, last});
            const std::vector<std::string> all = rowsOf(whole);
            EXPECT_EQ(rowsOf(some), (std::vector<std::string>{all[0], all[last]}));
            // The collected table can be changed in memory, but it holds a selection of the file's
            // records, and save() has to refuse it.
            some.appendBlank();
            EXPECT_THROW(some.save(), TableError);
        }
    }
}

// One record of the later variant with every binary type, a nullable
// numeric field and the hidden null-flags field, memo in .fpt.
std::string laterVariant(unsigned char version, std::string& fpt)
{
    // The memo file goes back to the caller through fpt, and the pointers into it go into the
    // records, so both come from one call and belong together.
    std::vector<std::uint32_t> ptr;
    fpt = test::fptFile(64, {"\xB1\xB8\xD7\xA2\xCE\xC4\xB1\xBE", "second"}, ptr);
    // The value's bytes are copied as they lie in memory, so this helper and the next one give the
    // file's low-byte-first order on a little-endian machine.
    auto i64 = [](std::int64_t v) {
        std::string s(8, '\0');
        std::memcpy(s.data(), &v, 8);
        return s;
    };
    auto f64 = [](double v) {
        std::string s(8, '\0');
        std::memcpy(s.data(), &v, 8);
        return s;
    };
    // The widths add up to 47, and with the deleted flag a record is 48 bytes. The two records
    // below have to supply exactly these bytes in this order.
    const std::vector<FieldSpec> fields = {
        {"NAME", 'C', 6}, {"CNT", 'I', 4},  {"PRICE", 'Y', 8},         {"RATE", 'B', 8, 2},
        {"WHEN", 'T', 8}, {"NOTE", 'M', 4}, {"AMT", 'N', 8, 2, 0x02}, {"_NullFlags", '0', 1, 0, 0x05},
    };
    // Currency is stored as a whole number of ten-thousandths: 123456 is 12.3456. The date and
    // time are a Julian day and the milliseconds since midnight: 2460555 is 2024-09-01, and
    // 49530000 is 49530 seconds, or 13:45:30.
    const std::string r1 = " " "\xD6\xD0" "    " + test::le32(static_cast<std::uint32_t>(-7)) + i64(123456) + f64(2.5) +
                           test::le32(2460555) + test::le32(49530000) + test::le32(ptr[0]) + "   10.25" + "\x00"s;
    // The last byte sets the lowest null flag, which belongs to AMT, the one nullable field; its
    // own bytes are blank, and num() gives zero. The eight NULs in WHEN are an empty date and
    // time.
    const std::string r2 = "*" "abc   " + test::le32(40000) + i64(-5) + f64(-0.125) + std::string(8, '\0') +
                           test::le32(ptr[1]) + "        " + "\x01"s;
    return dbfFile(version, fields, {r1, r2}, 0x7A);
}

TEST(EngineRead, LaterVariantsWithBacklinkAndFpt)
{
    for (unsigned char version : {0x30, 0x31, 0x32}) {
        // Cast to int so that the trace prints a number and not a character.
        SCOPED_TRACE(static_cast<int>(version));
        std::string fpt;
        const std::string dbf = laterVariant(version, fpt);
        TempDir dir;
        test::writeFile(dir / "Later.dbf", dbf);
        test::writeFile(dir / "later.FPT", fpt);
        // Table, memo file and the name asked for are each spelled in a different case.
        Table t = Table::open(dir / "LATER.dbf");
        // the null flags are read but are not a field of the structure
        ASSERT_EQ(t.structure().size(), 7u);
        EXPECT_FALSE(t.hasField("_nullflags"));
        ASSERT_EQ(t.size(), 2u);
        Record a = t[0];
        EXPECT_EQ(a.trimmed("name"), "中");
        EXPECT_EQ(a.num("cnt"), Decimal(-7));
        EXPECT_EQ(a.num("price"), Decimal::parse("12.3456"));
        EXPECT_EQ(a.num("rate"), Decimal::parse("2.5"));
        EXPECT_EQ(a.display(t.field("when")), "2024-09-01 13:45:30");
        EXPECT_EQ(a.memo("note"), "备注文本");
        EXPECT_EQ(a.num("amt"), Decimal::parse("10.25"));
        Record b = t[1];
        EXPECT_TRUE(b.deleted());
        EXPECT_EQ(b.num("cnt"), Decimal(40000));
        EXPECT_EQ(b.num("price"), Decimal::parse("-0.0005"));
        EXPECT_EQ(b.num("rate"), Decimal::parse("-0.13"));  // two decimals, as the field says
        EXPECT_EQ(b.display(t.field("when")), "");
        EXPECT_EQ(b.memo("note"), "second");
        EXPECT_EQ(b.num("amt"), Decimal());

        // With no folder to search, the memo bytes are handed over as the third argument.
        Table m = Table::openBytes("later.dbf", dbf, fpt);
        EXPECT_EQ(m[0].memo("note"), "备注文本");
    }
}

TEST(EngineRead, FoxProTwoWithTextPointersAndFloat)
{
    std::vector<std::uint32_t> ptr;
    const std::string fpt = test::fptFile(32, {"first memo", "\xD1\xA7\xC9\xFA"}, ptr);
    // Unlike the 0x30 tables, this one keeps its memo pointers as text ten wide. A record is the
    // flag, 5, 8 and 10 bytes, so each number has to be padded to its full eight.
    const std::string dbf = dbfFile(0xF5, {{"XXDM", 'C', 5}, {"RATIO", 'F', 8, 3}, {"NOTE", 'M', 10}},
                                    {" 10001  -1.125" + test::textPointer(ptr[0]), " 10002   0.001" + test::textPointer(ptr[1])});
    TempDir dir;
    test::writeFile(dir / "fox.dbf", dbf);
    test::writeFile(dir / "fox.fpt", fpt);
    Table t = Table::open(dir / "fox");
    EXPECT_EQ(t.structure()[1].type, FieldType::Float);
    EXPECT_EQ(t[0].num("ratio"), Decimal::parse("-1.125"));
    EXPECT_EQ(t[1].num("ratio"), Decimal::parse("0.001"));
    EXPECT_EQ(t[0].memo("note"), "first memo");
    EXPECT_EQ(t[1].memo("note"), "学生");

    // rewritten, the memo stays with its record
    t.record(0).setMemo("note", "改过的备注");
    t.save();
    // Opened afresh, so the values come from the saved files and not from the table in memory. The
    // second record was not touched, and its memo and number have to survive the rewriting too.
    Table again = Table::open(dir / "fox");
    EXPECT_EQ(again[0].memo("note"), "改过的备注");
    EXPECT_EQ(again[1].memo("note"), "学生");
    EXPECT_EQ(again[1].num("ratio"), Decimal::parse("0.001"));
}

TEST(EngineRead, FieldDescriptorsFillingTheHeaderWithoutTheEndMark)
{
    // other writers leave out the 0x0D when the descriptors fill the header
    struct Case {
        // An empty memoName stands for a table without a memo field; the others get a NOTE field
        // and a memo file of that name.
        unsigned char version;
        std::string memoName;
    } cases[] = {{0x03, ""}, {0x83, "nomark.dbt"}, {0x30, "nomark.fpt"}, {0xF5, "nomark.fpt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.version));
        std::vector<std::uint32_t> ptr;
        std::string memo;
        std::vector<FieldSpec> fields = {{"XXDM", 'C', 5}, {"X1", 'N', 4, 1}};
        std::vector<std::string> records = {" 10001 2.5", "*10002-1.0"};
        if (!c.memoName.empty()) {
            memo = c.version == 0x83 ? test::dbtFile({"\xB1\xB8\xD7\xA2"}, ptr) : test::fptFile(64, {"\xB1\xB8\xD7\xA2"}, ptr);
            // Version 0x30 stores the pointer as four bytes, the others as ten characters. Field
            // width and pointer have to be chosen together, or the records would not fit their
            // descriptors.
            const bool binary = c.version == 0x30;
            fields.push_back({"NOTE", 'M', binary ? 4 : 10});
            records[0] += binary ? test::le32(ptr[0]) : test::textPointer(ptr[0]);
            records[1] += binary ? test::le32(0) : test::textPointer(0);
        }
        const std::string dbf = dbfFile(c.version, fields, records, 0x7A, 0, false);
        // Without the mark, two fields give 32 + 64 = 96 bytes. Version 0x30 has 263 more after
        // its descriptors: with three fields 32 + 96 + 263 = 391. The length is read back from
        // bytes 8 and 9, low byte first.
        const std::size_t headerLen = 32 + 32 * fields.size() + (c.version == 0x30 ? 263 : 0);
        ASSERT_EQ(static_cast<unsigned char>(dbf[8]) | static_cast<unsigned char>(dbf[9]) << 8, headerLen);
        // Makes sure the test tests something: in the 0x03 file this byte is already the first
        // record's deleted flag, and a reader that goes on looking for the mark would run into the
        // records.
        ASSERT_NE(dbf[32 + 32 * fields.size()], '\x0D');
        TempDir dir;
        test::writeFile(dir / "nomark.dbf", dbf);
        if (!memo.empty())
            test::writeFile(dir / c.memoName, memo);
        Table t = Table::open(dir / "nomark");
        ASSERT_EQ(t.structure().size(), fields.size());
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(t[0].text("xxdm"), "10001");
        EXPECT_EQ(t[0].num("x1"), Decimal::parse("2.5"));
        EXPECT_TRUE(t[1].deleted());
        EXPECT_EQ(t[1].num("x1"), Decimal::parse("-1"));
        if (!memo.empty()) {
            EXPECT_EQ(t[0].memo("note"), "备注");
            EXPECT_EQ(t[1].memo("note"), "");
        }
        EXPECT_EQ(Table::openBytes("nomark.dbf", dbf, memo)[0].text("xxdm"), "10001");

        // saved, it has the mark
        t.appendBlank().setText("xxdm", "10003");
        t.save();
        const std::string b = test::readFile(dir / "nomark.dbf");
        // The mark now stands right after the last descriptor, where the file as received had
        // other data.
        EXPECT_EQ(b[32 + 32 * fields.size()], '\x0D');
        Table again = Table::open(dir / "nomark");
        EXPECT_EQ(again.size(), 3u);
        if (!memo.empty()) {
            EXPECT_EQ(again[0].memo("note"), "备注");
        }
    }
    // descriptors that stop short of the header's end are still refused
    std::string cut = dbfFile(0x03, {{"XXDM", 'C', 5}}, {" 10001"}, 0, 0, false);
    // The header is made to claim 72 bytes: 32, one descriptor of 32 and 8 more. The eight NULs
    // put in at 64 keep the record where that length says it starts, so the missing mark is all
    // there is to refuse.
    cut.replace(8, 2, test::le16(32 + 32 + 8));
    cut.insert(64, std::string(8, '\0'));
    EXPECT_THROW(Table::openBytes("cut.dbf", cut), TableError);
}

TEST(EngineRead, AReceivedTableWithAnIndexFileBesideIt)
{
    // the structural index flag and the .cdx are ignored; the engine writes neither
    const std::string dbf = dbfFile(0x30, {{"XXDM", 'C', 5}}, {" 10001"}, 0x7A, 0x01);
    TempDir dir;
    test::writeFile(dir / "gjj25.dbf", dbf);
    // One byte repeated is no index, so the table opens only if the .cdx beside it is left alone.
    test::writeFile(dir / "gjj25.cdx", std::string(1024, '\x55'));
    Table t = Table::open(dir / "gjj25", OpenMode::Exclusive);
    EXPECT_EQ(t[0].text("xxdm"), "10001");
    t.appendBlank().setText("xxdm", "10002");
    t.save();
    const std::string b = test::readFile(dir / "gjj25.dbf");
    // The flag was set in the file received and has to be gone after saving, since the index would
    // not know the record just added.
    EXPECT_EQ(static_cast<unsigned char>(b[28]) & 0x01, 0);
    EXPECT_EQ(Table::openBytes("gjj25.dbf", b).size(), 2u);
}

// NULs another writer left where we write blanks, in fields of every kind
// between binary ones: every way a table is read (open, openBytes, a stream's
// windows) holds the bytes a blank-padded table holds, a number before NULs
// as we write it when that is the number read; misplaced NULs, binary fields
// and records without a NUL keep their bytes.
TEST(EngineRead, NulsThatPadAFieldAreReadAsTheBlanksTheyStandForByEveryRead)
{
    // The widths add up to 54, and with the flag a record is 55 bytes. A row below gives the 46
    // bytes from XXDM to RQ; CNT before them and NOTE after them are added in the loop.
    const std::vector<FieldSpec> fields = {{"CNT", 'I', 4},    {"XXDM", 'C', 5}, {"NAME", 'C', 8}, {"X1", 'N', 10},
                                           {"X2", 'N', 8, 2},  {"X3", 'F', 6, 1}, {"OK", 'L', 1},   {"RQ", 'D', 8},
                                           {"NOTE", 'M', 4}};
    // A literal converted to a string ends at its first NUL, so runs of NULs are built by count.
    const auto nul = [](std::size_t n) { return std::string(n, '\0'); };
    struct Row {
        std::string stored, read;  // the fields but CNT and NOTE, as stored and as read
    };
    const std::string name = "\xBC\xD7";  // 甲
    // "12" before eight NULs is moved to the right, and "1.5" in a field of two places becomes "
    // 1.50". "123456" would need nine characters as 123456.00 and the field has eight, so it stays
    // on the left with blanks. "1.255" would lose a digit in two places, so it stays too.
    const std::vector<Row> rows = {
        {"10001" + name + nul(6) + nul(10) + "    1.50" + nul(6) + nul(1) + nul(8),
         "10001" + name + "      " + "          " + "    1.50" + "      " + " " + "        "},
        // a number too wide for the field as we write it: NULs as blanks
        {"10002" + name + nul(6) + "12" + nul(8) + "123456" + nul(2) + "    " + nul(2) + "T" + "20250901",
         "10002" + name + "      " + "        12" + "123456  " + "      " + "T" + "20250901"},
        {"001" + nul(2) + nul(8) + "12" + nul(8) + "1.5" + nul(5) + " 2.5" + nul(2) + "T" + "20250901",
         "001  " + std::string(8, ' ') + "        12" + "    1.50" + "   2.5" + "T" + "20250901"},
        // more places than the field has, a text of digits that is no
        // number: NULs as blanks
        {"10003" + name + " " + nul(5) + "0" + nul(9) + "1.255" + nul(3) + "1 2" + nul(3) + " " + nul(8),
         "10003" + name + "      " + "         0" + "1.255   " + "1 2   " + " " + "        "},
        // misplaced: before or inside a value, beside a logical or a date's digits
        {nul(1) + "1002" + "a" + nul(1) + "b" + nul(5) + "  " + nul(7) + "7" + "    1.50" + "   1.0" + "T" + "2025" + nul(4),
         nul(1) + "1002" + "a" + nul(1) + "b" + nul(5) + "  " + nul(7) + "7" + "    1.50" + "   1.0" + "T" + "2025" + nul(4)},
        {"10005" + name + "      " + "        12" + "    1.50" + "   1.0" + "F" + "        ",
         "10005" + name + "      " + "        12" + "    1.50" + "   1.0" + "F" + "        "},
    };
    std::vector<std::uint32_t> pointers;
    const std::string fpt = test::fptFile(64, {"note"}, pointers);
    std::vector<std::string> stored, read;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Flag and CNT, like the pointer in NOTE, go unchanged into both the stored and the
        // expected record. Their NULs are part of binary values, and turning them into blanks
        // would change the number.
        const std::string head = " " + test::le32(static_cast<std::uint32_t>(i));  // a count of 0: NULs alone
        const std::string note = test::le32(i == 1 ? pointers[0] : 0);
        stored.push_back(head + rows[i].stored + note);
        read.push_back(head + rows[i].read + note);
    }
    const std::string dbf = dbfFile(0x30, fields, stored, 0x7A, 0x02);
    TempDir dir;
    test::writeFile(dir / "theirs.dbf", dbf);
    test::writeFile(dir / "theirs.fpt", fpt);

    // Copies the raw bytes by the record's length, so NULs do not end the string and a difference
    // in padding shows.
    const auto records = [](const Table& t) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < t.size(); ++i)
            out.emplace_back(t.rawRecord(i), static_cast<std::size_t>(t.recordLength()));
        return out;
    };
    Table opened = Table::open(dir / "theirs");
    EXPECT_EQ(records(opened), read) << "open";
    EXPECT_EQ(records(Table::openBytes("theirs.dbf", dbf, fpt)), read) << "openBytes";
    // Against records of 55 bytes, the first window is smaller than one record and the second has
    // room for one but not for two.
    for (std::size_t window : {std::size_t(1), std::size_t(100), TableStream::kWindowBytes}) {
        TableStream s = TableStream::open(dir / "theirs", window);
        std::vector<std::string> streamed;
        s.scan([&](const Record& r, std::size_t) {
            streamed.emplace_back(r.table().rawRecord(r.index()), static_cast<std::size_t>(r.table().recordLength()));
        });
        EXPECT_EQ(streamed, read) << "stream of windows of " << window << " bytes";
    }

    // what a reader reads: the values of the blank-padded fields
    Record a = opened[0];
    EXPECT_EQ(a.text("name"), "甲      ");
    EXPECT_TRUE(a.blank(a.table().field("x1")));
    EXPECT_TRUE(a.blank(a.table().field("x3")));
    EXPECT_EQ(a.text("rq"), "");
    EXPECT_EQ(opened[2].trimmed("xxdm"), "001");
    EXPECT_EQ(opened[2].num("x1"), Decimal(12));
    EXPECT_EQ(opened[2].num("x2"), Decimal::parse("1.5"));
    EXPECT_EQ(opened[1].num("x2"), Decimal(123456));
    // The third decimal is kept although the field has two: text figures are read as they stand.
    EXPECT_EQ(opened[3].num("x2"), Decimal::parse("1.255"));
    EXPECT_EQ(opened[1].memo("note"), "note");
    EXPECT_EQ(opened[4].num("cnt"), Decimal(4));
}

// A stored figure that is no number is refused naming the table's file, the
// record (also by its place in the table) and the field, every byte of it
// shown readable: a NUL inside it, a letter, a control byte, a Chinese
// character and a byte that is no GBK.
TEST(EngineRead, AFigureThatIsNoNumberIsRefusedWithItsBytesReadable)
{
    TempDir dir;
    Table t = Table::create(dir / "gjj231", {C("xxdm", 5), N("x1", 10)});
    // Two records, with the bad figure in the second, so that the index 1 and the "第 2 条" of the
    // message can be told apart.
    t.appendBlank();
    t.appendBlank();
    const struct {
        std::string stored, shown;
    } cases[] = {
        {"      10"s + '\0' + "0", "      10\\x000"},
        {"      10a0", "      10a0"},
        {"   1\t" + "\xBC\xD7"s + "\xFF  ", "   1\\x09甲\\xFF  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Copied straight into the record, since these bytes are not a value a number field could
        // be set to. Each stored text has to be exactly ten bytes, the width of x1.
        std::memcpy(t.recordBytes(1) + t.fieldOffset(1), c.stored.data(), 10);
        try {
            t.record(1).num("x1");
            ADD_FAILURE() << "read as a number";
        } catch (const NumberError& e) {
            EXPECT_EQ(std::string(e.what()), "表 gjj231 第 2 条记录的字段 x1 不是数值：\"" + c.shown + "\"");
            EXPECT_EQ(e.cellFault(), " 第 2 条记录的字段 x1 不是数值：\"" + c.shown + "\"");
            EXPECT_EQ(e.file(), dir / "gjj231.dbf");
            EXPECT_EQ(e.field(), "x1");
            // record() counts from 0, the message from 1.
            EXPECT_EQ(e.record(), std::optional<std::size_t>(1));
        }
        EXPECT_EQ(t.record(1).tryNum(1), std::nullopt);
    }
}

// tryNum reads every cell num() reads, as num() reads it (a blank one, a
// left-aligned one, a sign, the decimals of the field), and gives none
// where num() refuses the stored bytes.
TEST(EngineRead, TryNumReadsWhatNumReadsAndNothingWhereNumRefuses)
{
    TempDir dir;
    Table t = Table::create(dir / "gjj231", {N("x1", 10), N("x2", 10, 2)});
    t.appendBlank();
    // A blank cell expects Decimal(), a value, and not nullopt: blank reads as zero, and only
    // bytes that are no number give none. Each text has to be ten bytes long, the width of both
    // fields.
    const struct {
        std::string x1, x2;
        std::optional<Decimal> one, two;
    } cases[] = {
        {"          ", "          ", Decimal(), Decimal()},
        {"        12", "      1.50", Decimal(12), Decimal::parse("1.5")},
        {"12        ", "-3.25     ", Decimal(12), Decimal::parse("-3.25")},
        {"       +12", "       .50", Decimal(12), Decimal::parse("0.5")},
        {"      10a0", "      1,50", std::nullopt, std::nullopt},
        {"      10"s + '\0' + "0", "   1.2.3  ", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // x1 may hold a NUL, so it goes through readableBytes before it is printed.
        SCOPED_TRACE(readableBytes(c.x1) + " / " + c.x2);
        std::memcpy(t.recordBytes(0) + t.fieldOffset(0), c.x1.data(), 10);
        std::memcpy(t.recordBytes(0) + t.fieldOffset(1), c.x2.data(), 10);
        for (int f : {0, 1}) {
            const std::optional<Decimal>& want = f == 0 ? c.one : c.two;
            EXPECT_EQ(t.record(0).tryNum(f), want) << "field " << f;
            // Both calls look at the same cell: where tryNum gives a value num() has to give the
            // same one, and where it gives none num() has to throw.
            if (want) {
                EXPECT_EQ(t.record(0).num(f), *want);
            } else {
                EXPECT_THROW(t.record(0).num(f), NumberError);
            }
        }
    }
}

}  // namespace
}  // namespace qv::engine
