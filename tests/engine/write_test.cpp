// What the engine writes: the file layout, texts, numbers and file names.
#include "dbfbytes.h"
#include "engine/table.h"
#include "engine/text.h"
#include "support/filelimit.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace qv::engine {
namespace {

using test::TempDir;

// Reads a little-endian pair: the bytes 2C 01 give 300. Each byte goes through unsigned char
// first, because a plain char of 0x80 or more may be negative and would spoil the upper bits. Both
// bytes must lie inside the string, as nothing here checks the range.
unsigned u16(const std::string& b, std::size_t at)
{
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
// Low half first, so the four bytes at `at` are again little-endian. The memo file's numbers run
// the other way and must not be read with this.
std::uint32_t u32(const std::string& b, std::size_t at)
{
    return u16(b, at) | static_cast<std::uint32_t>(u16(b, at + 2)) << 16;
}

// Sorted because directory_iterator promises no order, which lets callers compare the result with
// a fixed list. Any stray file left in the folder makes such a comparison fail.
std::vector<std::string> filesIn(const fs::path& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(EngineWrite, HeaderIsAFreeTableOfTheLaterVariant)
{
    TempDir dir;
    {
        // The inner block ends the table's life before its file is read back as plain bytes.
        Table t = Table::create(dir / "GJJ231", {C("xxdm", 5), N("x1", 10, 2), L("ok"), D("rq"), I("n")});
        Record r = t.appendBlank();
        r.setText("xxdm", "10001");
        r.setNum("x1", Decimal::parse("3.5"));
        t.save();
    }
    // written in lower case
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"gjj231.dbf"});
    const std::string b = test::readFile(dir / "gjj231.dbf");
    const std::size_t fields = 5;
    // 32 bytes of fixed header, 32 for each field, the 0x0D terminator and the backlink: 32 + 160
    // + 1 + 263 = 456.
    const std::size_t headerLen = 32 + 32 * fields + 1 + 263;
    // The leading 1 is the flag byte before the first field. An integer field takes 4 binary bytes
    // whatever its value, so the sum is 29.
    const std::size_t recLen = 1 + 5 + 10 + 1 + 8 + 4;
    // 456 + 29 + 1 = 486 bytes, the last one being the end mark. It is an ASSERT because the fixed
    // offsets below would read past a shorter string.
    ASSERT_EQ(b.size(), headerLen + recLen + 1);
    EXPECT_EQ(static_cast<unsigned char>(b[0]), 0x30);
    EXPECT_EQ(u32(b, 4), 1u);
    EXPECT_EQ(u16(b, 8), headerLen);
    EXPECT_EQ(u16(b, 10), recLen);
    EXPECT_EQ(static_cast<unsigned char>(b[28]) & 0x01, 0) << "no structural index";
    EXPECT_EQ(static_cast<unsigned char>(b[28]) & 0x02, 0) << "no memo";
    EXPECT_EQ(static_cast<unsigned char>(b[28]) & 0x04, 0) << "not part of a container";
    EXPECT_EQ(static_cast<unsigned char>(b[29]), 0x7A);
    // field descriptors: name, type, offset, width, decimals
    const char* d = b.data() + 32 + 32;
    // Constructing from a char pointer stops at the first NUL, so this checks the name without its
    // padding. The stored name is upper case although the field was declared as "x1".
    EXPECT_EQ(std::string(d), "X1");
    EXPECT_EQ(d[11], 'N');
    // The second descriptor starts at 64, and its offset entry counts from the start of the
    // record: flag byte 1 + xxdm 5 = 6.
    EXPECT_EQ(u32(b, 64 + 12), 6u);
    EXPECT_EQ(d[16], 10);
    EXPECT_EQ(d[17], 2);
    EXPECT_EQ(b[32 + 32 * fields], 0x0D);
    // the container backlink: 263 bytes, all zero for a free table
    EXPECT_EQ(b.substr(32 + 32 * fields + 1, 263), std::string(263, '\0'));
    // the record as stored, and the end-of-file mark
    EXPECT_EQ(b.substr(headerLen, 17), " 10001      3.50 ");
    // A date never set is eight blanks, while the integer after it is four zero bytes: blank does
    // not mean the same bytes in every type.
    EXPECT_EQ(b.substr(headerLen + 17, 8), "        ");
    EXPECT_EQ(b.substr(headerLen + 25, 4), std::string(4, '\0'));
    EXPECT_EQ(b.back(), '\x1A');
}

TEST(EngineWrite, MemoTableFlagAndFptLayout)
{
    TempDir dir;
    {
        Table t = Table::create(dir / "memo", {C("a", 2), M("note")});
        t.appendBlank().setMemo("note", "备注文本");
        t.appendBlank();
        t.save();
    }
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"memo.dbf", "memo.fpt"}));
    const std::string b = test::readFile(dir / "memo.dbf");
    EXPECT_EQ(static_cast<unsigned char>(b[0]), 0x30);
    EXPECT_EQ(static_cast<unsigned char>(b[28]), 0x02);
    const std::string m = test::readFile(dir / "memo.fpt");
    // The least the file can hold: 512 bytes of header, 8 bytes in front of the text and the 8
    // bytes of the text itself. The reads below rely on it.
    ASSERT_GE(m.size(), 512u + 8 + 8);
    // The block size is stored high byte first, so u16 would give the wrong number here.
    const unsigned block = static_cast<unsigned char>(m[6]) << 8 | static_cast<unsigned char>(m[7]);
    ASSERT_GT(block, 0u);
    const std::size_t headerLen = u16(b, 8);
    // The pointer follows the flag byte and the two bytes of "a", hence + 3. It is binary and
    // little-endian, unlike the numbers in the memo file.
    const std::uint32_t ptr = u32(b, headerLen + 3);
    // Pointers count blocks from the start of the memo file, header included, which is why a used
    // one must land at 512 or beyond.
    const std::size_t at = std::size_t(ptr) * block;
    ASSERT_GE(at, 512u);
    // Two big-endian words precede the text: 1, then the length in bytes. Four characters at two
    // GBK bytes each make 8.
    EXPECT_EQ(m.substr(at, 8), test::be32(1) + test::be32(8));
    EXPECT_EQ(m.substr(at + 8, 8), toGbk("备注文本"));
    // A record is 1 + 2 + 4 = 7 bytes long, so + 7 moves to the second record and + 3 to its
    // pointer.
    EXPECT_EQ(u32(b, headerLen + 7 + 3), 0u);  // empty memo: no block
}

TEST(EngineWrite, RoundTripOfEveryWritableType)
{
    TempDir dir;
    {
        Table t = Table::create(dir / "all", {C("name", 10), N("amt", 12, 3), L("ok"), D("rq"), M("note"), I("cnt")});
        Record r = t.appendBlank();
        r.setText("name", "北京大学");
        r.setNum("amt", Decimal::parse("-1234.5"));
        r.setLogical("ok", true);
        r.setDate(t.field("rq"), "20250315");
        r.setMemo("note", "很长的备注" + std::string(300, 'z'));
        r.setNum("cnt", Decimal(-2147483647));
        t.appendBlank();
        t.save();
    }
    Table t = Table::open(dir / "ALL.DBF");
    ASSERT_EQ(t.size(), 2u);
    Record r = t[0];
    // text() keeps the padding: four characters fill 8 of the 10 bytes and two blanks remain.
    // trimmed() is the call that drops them.
    EXPECT_EQ(r.text("name"), "北京大学  ");
    // Three decimals come from the field, not from the value that was set, and the leading blanks
    // of the 12-byte cell are gone.
    EXPECT_EQ(r.display(t.field("amt")), "-1234.500");
    EXPECT_TRUE(r.logical("ok"));
    EXPECT_EQ(r.text("rq"), "20250315");
    EXPECT_EQ(r.memo("note"), "很长的备注" + std::string(300, 'z'));
    EXPECT_EQ(r.num("cnt"), Decimal(-2147483647));
    // a blank record: empty texts, zero numbers, false, no date, no memo
    Record e = t[1];
    EXPECT_EQ(e.trimmed("name"), "");
    EXPECT_TRUE(e.num("amt").isZero());
    EXPECT_FALSE(e.logical("ok"));
    EXPECT_EQ(e.text("rq"), "");
    EXPECT_EQ(e.memo("note"), "");
    EXPECT_TRUE(e.num("cnt").isZero());
}

TEST(EngineWrite, TextIsPaddedOrCutInGbkBytesNeverSplittingACharacter)
{
    TempDir dir;
    Table t = Table::create(dir / "t", {C("c", 5)});
    Record r = t.appendBlank();
    struct Case {
        const char* in;
        const char* stored;  // as GBK bytes
    } cases[] = {
        {"ab", "ab   "},
        {"北京", "\xB1\xB1\xBE\xA9 "},
        {"北京大学", "\xB1\xB1\xBE\xA9 "},   // the third character would need bytes 5 and 6
        {"a北京大", "a\xB1\xB1\xBE\xA9"},
        {"abcdefg", "abcde"},
        {"", "     "},
    };
    // All cases write to the same record, so a shorter value must also blank what a longer one
    // left: the last case has to clear "abcde".
    for (const Case& c : cases) {
        r.setText("c", c.in);
        // + 1 steps over the flag byte to the field's own bytes.
        EXPECT_EQ(std::string(t.rawRecord(0) + 1, 5), c.stored) << c.in;
        // fitWidth answers in UTF-8, so the expected GBK bytes are converted before comparing; it
        // has to cut and pad exactly as setText does.
        EXPECT_EQ(fitWidth(c.in, 5), fromGbk(c.stored)) << c.in;
    }
}

// Records a writer fills in itself, from copies of one it made or of the blank one.
TEST(EngineWrite, WholeRecordsAppendedAsBytes)
{
    TempDir dir;
    {
        Table t = Table::create(dir / "t", {C("c", 3), N("n", 4), I("i")});
        std::string blank(t.blankRecord());
        ASSERT_EQ(blank.size(), static_cast<std::size_t>(t.recordLength()));
        t.appendBlank();
        EXPECT_EQ(std::string(t.rawRecord(0), blank.size()), blank);
        std::string like = blank;
        std::memcpy(like.data() + 1, "ab", 2);
        // The pointer returned is to the first of the new records, which lie one after another and
        // both start as copies of `like`.
        char* two = t.appendRecords(2, like);
        // blank.size() moves on to the second new record, and 4 skips its flag byte and the three
        // bytes of "c" to reach "n". The cell is written right-aligned at its full width of 4.
        std::memcpy(two + blank.size() + 4, "  12", 4);
        // Asking for no records adds nothing and returns the end of the three that exist.
        EXPECT_EQ(t.appendRecords(0), t.rawRecord(0) + 3 * blank.size());
        // A pattern one byte short is refused before anything is added, as the size of 3 on the
        // next line shows.
        EXPECT_THROW(t.appendRecords(1, blank.substr(1)), TableError);
        EXPECT_EQ(t.size(), 3u);
        t.save();
    }
    Table back = Table::open(dir / "t");
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back.record(1).trimmed("c"), "ab");
    EXPECT_TRUE(back.record(1).num("n").isZero());
    EXPECT_EQ(back.record(2).trimmed("c"), "ab");
    EXPECT_EQ(back.record(2).num("n"), Decimal(12));
    EXPECT_EQ(back.record(2).num("i"), Decimal(0));
    // Bytes changed in place while buffering are a change held apart.
    back.setBuffering(true);
    std::memcpy(back.recordBytes(0) + 1, "xyz", 3);
    // Writing through recordBytes calls no setter, yet the record is listed as pending, so revert
    // can restore its blanks.
    EXPECT_EQ(back.pendingRecords(), std::vector<std::size_t>{0});
    back.revert();
    EXPECT_EQ(back.record(0).trimmed("c"), "");
}

std::string fileBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A table emptied on open and saved from records held elsewhere is the file
// that open, zap, append and save make of the same records.
TEST(EngineWrite, RecordsSavedFromBytesHeldElsewhere)
{
    TempDir dir;
    const Structure fields = {C("c", 4), N("n", 5, 1)};
    std::string records;
    {
        Table t = Table::create(dir / "a", fields);
        for (const char* c : {"甲", "ab", "xyz"}) {
            Record r = t.appendBlank();
            r.setText("c", c);
            r.setNum("n", Decimal::parse("2.5"));
        }
        t.save();
        // Records lie back to back, so one copy takes all three: 3 × (1 + 4 + 5) = 30 bytes. The
        // string owns them and outlives `t`.
        records.assign(t.rawRecord(0), 3 * static_cast<std::size_t>(t.recordLength()));
        Table::create(dir / "b", fields).save();
        Table b = Table::open(dir / "b", OpenMode::Exclusive);
        // Gives "b" a record of its own, so that emptying it on open has something to discard.
        b.appendBlank();
        b.save();
    }
    {
        Table b = Table::openEmptied(dir / "b");
        EXPECT_EQ(b.size(), 0u);
        EXPECT_THROW(Table::open(dir / "b", OpenMode::Shared), TableError);  // held exclusively
        // The table is handed over by move, so `b` must not be used after this call.
        saveRecords(std::move(b), records.data(), 3);
    }
    // The same bytes but the date of the save.
    const std::string a = fileBytes(dir / "a.dbf"), b = fileBytes(dir / "b.dbf");
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(a[0], b[0]);
    // Byte 0 is compared on its own and bytes 1 to 3 hold the date, so the rest starts at 4. That
    // still covers the record count and lengths as well as the records.
    EXPECT_EQ(a.substr(4), b.substr(4));
    {
        Table b = Table::openEmptied(dir / "b");
        saveRecords(std::move(b), records.data(), 0);
    }
    EXPECT_EQ(Table::open(dir / "b").size(), 0u);

    // A memo table: the texts the records name are set in the table.
    {
        Table m = Table::create(dir / "m", {C("c", 2), M("t")});
        m.appendBlank().setMemo("t", "旧的");
        m.save();
    }
    {
        Table m = Table::openEmptied(dir / "m");
        // `scratch` points at the bytes of record 0, so the two setters below fill it in. The memo
        // text itself stays with the table; the record only refers to it.
        char* scratch = m.appendRecords(1);
        m.record(0).setText("c", "x");
        m.record(0).setMemo("t", "新的说明");
        // Copied out before the move, since `scratch` points into storage that belongs to `m`.
        const std::string rec(scratch, static_cast<std::size_t>(m.recordLength()));
        saveRecords(std::move(m), rec.data(), 1);
    }
    Table back = Table::open(dir / "m");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back.record(0).trimmed("c"), "x");
    EXPECT_EQ(back.record(0).memo("t"), "新的说明");
}

TEST(EngineWrite, AValueTooWideIsAnErrorAndNothingIsWritten)
{
    TempDir dir;
    {
        Table t = Table::create(dir / "gjj25", {C("xxdm", 5), N("x1", 5, 1)});
        t.appendBlank().setNum("x1", Decimal::parse("999.9"));
        t.save();
    }
    const std::string before = test::readFile(dir / "gjj25.dbf");
    Table t = Table::open(dir / "gjj25", OpenMode::Exclusive);
    // Each needs more than 5 bytes once its one decimal is written: "1000.0" and "-100.0" take 6.
    // The sign counts towards the width.
    for (const char* v : {"1000", "-100.0", "12345678"}) {
        try {
            t[0].setNum("x1", Decimal::parse(v));
            FAIL() << v << " was stored";
        } catch (const WidthError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("gjj25"), std::string::npos) << m;
            EXPECT_NE(m.find("x1"), std::string::npos) << m;
            EXPECT_NE(m.find(Decimal::parse(v).toString()), std::string::npos) << m;
            // what a run's line of the table names
            EXPECT_EQ(e.file(), dir / "gjj25.dbf");
            EXPECT_EQ(e.field(), "x1");
            EXPECT_EQ(e.value(), Decimal::parse(v));
            EXPECT_FALSE(holdsNumber(t.structure()[1], e.value())) << v;
        }
    }
    EXPECT_TRUE(holdsNumber(t.structure()[1], Decimal::parse("-99.94")));
    EXPECT_EQ(t[0].num("x1"), Decimal::parse("999.9"));
    // A refused value leaves neither the cell nor the modified flag changed, so the save that
    // follows must leave the file as it was, byte for byte.
    EXPECT_FALSE(t.modified());
    t.save();
    EXPECT_EQ(test::readFile(dir / "gjj25.dbf"), before);
    // rounding to the field's decimals can make a value fit, or not
    t[0].setNum("x1", Decimal::parse("-99.94"));
    EXPECT_EQ(t[0].display(1), "-99.9");
    // The width is judged after rounding: 999.96 becomes 1000.0, six characters for a field of
    // five, whereas -99.94 becomes -99.9 and fits.
    EXPECT_THROW(t[0].setNum("x1", Decimal::parse("999.96")), WidthError);
    // an integer field outside 32 bits
    Table i = Table::create(dir / "ints", {I("n")});
    // 2147483648, one more than a signed 32-bit integer holds. The shift is done in 64 bits
    // because the value does not fit an int; its negative is the lowest number that still fits, as
    // checked below.
    EXPECT_THROW(i.appendBlank().setNum("n", Decimal(std::int64_t(1) << 31)), WidthError);
    EXPECT_FALSE(holdsNumber(i.structure()[0], Decimal(std::int64_t(1) << 31)));
    EXPECT_TRUE(holdsNumber(i.structure()[0], Decimal(-(std::int64_t(1) << 31))));
    EXPECT_FALSE(holdsNumber(t.structure()[0], Decimal(1)));  // a text field holds no number
}

TEST(EngineWrite, FilesAreFoundInAnyCaseAndReplacedInLowerCase)
{
    TempDir dir;
    {
        Table t = Table::create(dir / "x", {C("a", 1)});
        t.appendBlank().setText("a", "1");
        t.save();
    }
    // Tables are written in lower case, so a rename is the way to get an upper-case file to look
    // for.
    fs::rename(dir / "x.dbf", dir / "GJJ231.DBF");
    for (const char* name : {"gjj231", "GJJ231", "gjj231.DBF", "GJJ231.dbf", "Gjj231.Dbf"}) {
        EXPECT_TRUE(Table::exists(dir / name)) << name;
        ASSERT_TRUE(Table::find(dir.path(), name).has_value()) << name;
        // find returns the name as it stands on disk, whatever case was asked for.
        EXPECT_EQ(Table::find(dir.path(), name)->filename(), "GJJ231.DBF");
    }
    EXPECT_FALSE(Table::exists(dir / "gjj232"));
    {
        Table t = Table::open(dir / "gjj231.dbf");
        EXPECT_EQ(t.name(), "gjj231");
        EXPECT_EQ(t[0].text("a"), "1");
    }
    // a table made over it replaces the upper-case file with a lower-case one
    Table::create(dir / "Gjj231", {C("b", 2)});
    // Where the file system tells cases apart, the old GJJ231.DBF could remain beside the new
    // file; a single entry proves it was removed.
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"gjj231.dbf"});
    EXPECT_TRUE(Table::open(dir / "GJJ231").hasField("b"));
}

TEST(EngineWrite, StructuresThatCannotBeStoredAreRefused)
{
    TempDir dir;
    // In turn: no fields, an empty name, an 11-character name, names that differ only in case,
    // widths outside the limits, and decimals that do not fit. N(4,3) leaves no place for a digit
    // before the point. N(12,10) would have the room, so it is refused for its number of decimals.
    const std::vector<Structure> bad = {
        {},
        {C("", 3)},
        {C("toolongname", 3)},
        {C("a", 3), C("A", 4)},
        {C("a", 0)},
        {C("a", 255)},
        {N("a", 21)},
        {N("a", 4, 3)},
        {N("a", 12, 10)},
    };
    for (const Structure& s : bad) {
        EXPECT_THROW(Table::create(dir / "bad", s), TableError);
        EXPECT_FALSE(Table::exists(dir / "bad"));
    }
}

}  // namespace
}  // namespace qv::engine

namespace qv::engine {
namespace {

TEST(EngineWrite, AFailedSaveIsToldInChineseNamingTheFile)
{
    TempDir dir;
    fs::create_directories(dir / "sub");
    Table t = Table::create(dir / "sub" / "gjj231", {C("xxdm", 5)});
    // The folder goes away after the table was made, so it is the save that fails and not the
    // creation.
    fs::remove_all(dir / "sub");
    t.appendBlank();
    try {
        t.save();
        FAIL() << "saved";
    } catch (const TableError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find((dir / "sub").string()), std::string::npos) << m;
        EXPECT_NE(m.find("（文件或文件夹不存在）"), std::string::npos) << m;
    }
    // the texts of the system errors a save meets
    EXPECT_EQ(systemErrorText(ENOSPC), "磁盘空间不足");
    EXPECT_EQ(systemErrorText(EACCES), "没有访问权限");
    EXPECT_EQ(systemErrorText(EROFS), "磁盘是只读的");
}

// Each write of a save that fails, at every point a full disk can stop it
// (its record, the new table and memo files, the switch), names the table's
// own file or its memo file, never a scratch file the person does not know
// of; the table stays as it was.
TEST(EngineWrite, EveryFailedWriteOfASaveNamesTheTableOrItsMemoFile)
{
    for (const bool memo : {false, true}) {
        SCOPED_TRACE(memo ? "with a memo file" : "without one");
        TempDir dir;
        const fs::path file = dir / "gjz11.dbf", fpt = dir / "gjz11.fpt";
        Structure s = {C("xxdm", 5), N("x1", 8)};
        if (memo)
            s.push_back(M("note"));
        {
            Table t = Table::create(dir / "gjz11", s);
            t.appendBlank().setText("xxdm", "10001");
            t.save();
        }
        const std::string was = test::readFile(file);
        const std::string wasMemo = memo ? test::readFile(fpt) : std::string();
        int failed = 0;
        // The limit grows by 8 bytes a round until a save succeeds, which ends the loop. Each
        // round opens the table afresh, so records appended in a failed round are not carried into
        // the next.
        for (rlim_t bytes = 0;; bytes += 8) {
            Table t = Table::open(dir / "gjz11", OpenMode::Exclusive);
            for (int i = 0; i < 20; ++i) {
                Record r = t.appendBlank();
                r.setText("xxdm", "1" + std::to_string(1000 + i));
                if (memo)
                    r.setMemo("note", std::string(40, 'a'));
            }
            try {
                // Declared inside the try block so that it is destroyed before the handler runs
                // and before the files are read back.
                const qv::test::FileSizeLimit limit(bytes);
                t.save();
                break;
            } catch (const TableError& e) {
                ++failed;
                const std::string m = e.what();
                EXPECT_TRUE(m.starts_with("无法写入文件 " + file.string() + "（") ||
                            (memo && m.starts_with("无法写入文件 " + fpt.string() + "（")))
                    << bytes << ": " << m;
                // The path searched for ends in "/.", so this catches any file in the folder whose
                // name begins with a dot.
                EXPECT_EQ(m.find((dir / ".").string()), std::string::npos) << m;
            }
            EXPECT_EQ(test::readFile(file), was) << bytes;
            if (memo) {
                EXPECT_EQ(test::readFile(fpt), wasMemo) << bytes;
            }
        }
        // Guards against a loop that passes without testing anything, as it would if the first
        // save went through.
        EXPECT_GT(failed, 2);
        // The first record and the 20 of the round that succeeded; a higher count would mean a
        // failed round had left records behind.
        EXPECT_EQ(Table::open(dir / "gjz11").size(), 21u);
    }
}

}  // namespace
}  // namespace qv::engine
