// Files that are not tables, or whose header contradicts them.
#include "child.h"
#include "dbfbytes.h"
#include "engine/table.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>

namespace qv::engine {
namespace {

using test::dbfFile;
using test::TempDir;

std::string good()
{
    return dbfFile(0x03, {{"XXDM", 'C', 5}, {"X1", 'N', 4}}, {" 10001   7", " 10002  12"});
}

std::string patched(std::string b, std::size_t at, std::string bytes)
{
    b.replace(at, bytes.size(), bytes);
    return b;
}

struct Damage {
    const char* what;
    std::function<std::string()> bytes;
};

const std::vector<Damage>& damages()
{
    static const std::vector<Damage> list = {
        {"empty", [] { return std::string(); }},
        {"text file", [] { return std::string("xxdm,xxmc\n10001,北京大学\n10002,清华大学\n"); }},
        {"shorter than a header", [] { return good().substr(0, 20); }},
        {"truncated records", [] { return good().substr(0, good().size() - 8); }},
        {"more records than the file holds", [] { return patched(good(), 4, test::le32(3)); }},
        {"fewer records than the file holds", [] { return patched(good(), 4, test::le32(1)); }},
        {"huge record count", [] { return patched(good(), 4, test::le32(0xFFFFFFFFu)); }},
        {"header longer than the file", [] { return patched(good(), 8, test::le16(4000)); }},
        {"record length not the sum of widths", [] { return patched(good(), 10, test::le16(11)); }},
        {"unknown field type", [] { return patched(good(), 32 + 11, "X"); }},
        {"logical field two wide", [] {
             return dbfFile(0x03, {{"OK", 'L', 2}}, {" TT"});
         }},
        {"no end of the field list", [] { return patched(good(), 32 + 64, "A"); }},
        {"later variant without room for the backlink", [] {
             std::string b = dbfFile(0x30, {{"A", 'C', 1}}, {" x"});
             b.erase(32 + 32 + 1, 263);
             return patched(b, 8, test::le16(32 + 32 + 1));
         }},
        {"binary type in a dBASE III file", [] {
             return dbfFile(0x03, {{"N", 'I', 4}}, {" \x01\x02\x03\x04"});
         }},
        {"duplicate field names", [] {
             return dbfFile(0x03, {{"A", 'C', 1}, {"A", 'C', 1}}, {" xy"});
         }},
        {"memo field in a table type without memo", [] {
             return dbfFile(0x03, {{"NOTE", 'M', 10}}, {" " + test::textPointer(1)});
         }},
    };
    return list;
}

// A stream of the table, read to its end, is refused with an error naming `file`.
void streamRefused(const fs::path& table, const std::string& file)
{
    try {
        TableStream st = TableStream::open(table);
        st.scan([](const Record&, std::size_t) {});
        ADD_FAILURE() << "streamed";
    } catch (const TableError& e) {
        EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
}

TEST(EngineDamaged, EveryDamageIsAnErrorNamingTheFileAndNothingIsWritten)
{
    for (const Damage& d : damages()) {
        SCOPED_TRACE(d.what);
        TempDir dir;
        const std::string bytes = d.bytes();
        test::writeFile(dir / "gjj231.dbf", bytes);
        for (OpenMode mode : {OpenMode::Shared, OpenMode::Exclusive}) {
            try {
                Table::open(dir / "gjj231", mode);
                ADD_FAILURE() << "opened";
            } catch (const UnfitTable& e) {
                EXPECT_NE(std::string(e.what()).find("gjj231"), std::string::npos) << e.what();
                EXPECT_EQ(e.file(), dir / "gjj231.dbf");
                EXPECT_EQ(e.fault(), UnfitTable::Fault::Damaged);
            }
        }
        streamRefused(dir / "gjj231", "gjj231");
        try {
            Table::openBytes("收到的/gjj231.dbf", bytes);
            ADD_FAILURE() << "parsed";
        } catch (const UnfitTable& e) {
            EXPECT_NE(std::string(e.what()).find("收到的/gjj231.dbf"), std::string::npos) << e.what();
            EXPECT_EQ(e.fault(), UnfitTable::Fault::Damaged);
        }
        EXPECT_EQ(test::readFile(dir / "gjj231.dbf"), bytes);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }
}

TEST(EngineDamaged, MemoPointerOutsideTheMemoFile)
{
    std::vector<std::uint32_t> ptr;
    const std::string fpt = test::fptFile(64, {"only"}, ptr);
    for (std::uint32_t bad : {ptr[0] + 5, 3u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(bad);
        const std::string dbf = dbfFile(0x30, {{"NOTE", 'M', 4}}, {" " + test::le32(bad)});
        TempDir dir;
        test::writeFile(dir / "m.dbf", dbf);
        test::writeFile(dir / "m.fpt", fpt);
        try {
            Table::open(dir / "m");
            ADD_FAILURE() << "opened";
        } catch (const CellError& e) {
            EXPECT_NE(std::string(e.what()).find("m.fpt"), std::string::npos) << e.what();
            EXPECT_EQ(e.file(), dir / "m.dbf");
            EXPECT_EQ(e.field(), "note");
            EXPECT_EQ(e.fault(), UnfitTable::Fault::Damaged);
        }
        streamRefused(dir / "m", "m.fpt");
        EXPECT_EQ(test::readFile(dir / "m.dbf"), dbf);
        EXPECT_EQ(test::readFile(dir / "m.fpt"), fpt);
    }
    // a memo file too short for its header
    TempDir dir;
    test::writeFile(dir / "m.dbf", dbfFile(0x30, {{"NOTE", 'M', 4}}, {" " + test::le32(0)}));
    test::writeFile(dir / "m.fpt", std::string(100, '\0'));
    EXPECT_THROW(Table::open(dir / "m"), UnfitTable);
}

// The record of a cell's message is named by the field setRecordLabel names.
TEST(EngineDamaged, ACellsMessageNamesItsRecordByTheLabelField)
{
    std::vector<std::uint32_t> ptr;
    const std::string fpt = test::fptFile(64, {"only"}, ptr);
    TempDir dir;
    test::writeFile(dir / "gjj91.dbf", dbfFile(0x30, {{"XXDM", 'C', 5}, {"X1", 'N', 4}, {"NOTE", 'M', 4}},
                                               {" 10001   7" + test::le32(0), " 10002 1a0" + test::le32(0),
                                                "       1a0" + test::le32(0)}));
    test::writeFile(dir / "gjj91.fpt", fpt);
    struct Unlabel {
        ~Unlabel() { setRecordLabel({}, {}); }
    } unlabel;
    const auto fault = [&](std::size_t i) {
        Table t = Table::open(dir / "gjj91");
        try {
            t[i].num("x1");
        } catch (const NumberError& e) {
            EXPECT_EQ(e.file(), dir / "gjj91.dbf");
            EXPECT_EQ(e.fault(), UnfitTable::Fault::Figure);
            return e.cellFault();
        }
        return std::string("read");
    };
    EXPECT_EQ(fault(1), " 第 2 条记录的字段 x1 不是数值：\" 1a0\"");
    setRecordLabel("学校", "xxdm");
    EXPECT_EQ(fault(1), " 第 2 条记录（学校 10002）的字段 x1 不是数值：\" 1a0\"");
    EXPECT_EQ(fault(2), " 第 3 条记录的字段 x1 不是数值：\" 1a0\"");  // a blank code names nothing
    // a memo pointer that points nowhere
    test::writeFile(dir / "gjj91.dbf", dbfFile(0x30, {{"XXDM", 'C', 5}, {"NOTE", 'M', 4}},
                                               {" 10001" + test::le32(0), " 10002" + test::le32(ptr[0] + 5)}));
    try {
        Table::open(dir / "gjj91");
        ADD_FAILURE() << "opened";
    } catch (const CellError& e) {
        EXPECT_EQ(std::string(e.what()), "表 gjj91 第 2 条记录（学校 10002）的字段 note 的备注指针无效（备注文件 " +
                                             (dir / "gjj91.fpt").string() + "）");
    }
}

// A table file that cannot be opened as it stands is unfit, naming the file,
// with what keeps it shut.
TEST(EngineDamaged, ATableThatCannotBeOpenedIsUnfitNamingItsFile)
{
    using Fault = UnfitTable::Fault;
    TempDir dir;
    const fs::path file = dir / "gjj231.dbf";
    const auto unfit = [&](OpenMode mode) -> std::pair<Fault, std::string> {
        try {
            Table::open(dir / "gjj231", mode);
        } catch (const UnfitTable& e) {
            EXPECT_EQ(e.file(), file);
            return {e.fault(), e.what()};
        }
        return {Fault::Stated, "opened"};
    };
    // missing, a folder in its place (in any letter case), and its memo file missing
    EXPECT_EQ(unfit(OpenMode::Shared), std::make_pair(Fault::Missing, "表文件 " + file.string() + " 不存在"));
    for (const char* folder : {"gjj231.dbf", "GJJ231.DBF"}) {
        SCOPED_TRACE(folder);
        fs::create_directory(dir / folder);
        EXPECT_FALSE(Table::exists(dir / "gjj231"));
        EXPECT_EQ(unfit(OpenMode::Shared),
                  std::make_pair(Fault::Missing, "表文件 " + file.string() + " 是文件夹，不是表文件"));
        fs::remove(dir / folder);
    }
    test::writeFile(file, dbfFile(0x30, {{"NOTE", 'M', 4}}, {" " + test::le32(0)}));
    EXPECT_EQ(unfit(OpenMode::Shared),
              std::make_pair(Fault::Missing, "表文件 " + file.string() + " 的备注文件 gjj231.fpt 不存在"));
    // held by another program
    test::writeFile(file, good());
    {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        EXPECT_EQ(unfit(OpenMode::Shared), std::make_pair(Fault::Busy, "表文件 " + file.string() + " 正被独占使用，无法打开"));
        EXPECT_EQ(unfit(OpenMode::Exclusive), std::make_pair(Fault::Busy, "表文件 " + file.string() + " 正被使用，无法独占打开"));
        ::close(fd);
    }
    // one its user may not read: as a user other than root, whom no mode stops
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(file.c_str(), 0);
    test::Child reader([&](const test::Child::Pause&) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            throw std::runtime_error("setuid");
        if (unfit(OpenMode::Shared) != std::make_pair(Fault::Denied, "无法打开表文件 " + file.string() + "（没有访问权限）"))
            throw std::runtime_error("not refused");
    });
    EXPECT_FALSE(reader.paused());
    EXPECT_TRUE(reader.succeeded());
    ::chmod(file.c_str(), 0644);
    EXPECT_EQ(test::readFile(file), good());
}

// A field read or written as a kind it is not, or one the table lacks: the
// file is not the table of its name.
TEST(EngineDamaged, AFieldOfAnotherKindOrNoneIsUnfitNamingTheFile)
{
    TempDir dir;
    test::writeFile(dir / "gjj24.dbf", dbfFile(0x03, {{"XXDM", 'C', 5}, {"X1", 'C', 4}}, {" 10001   7"}));
    Table t = Table::open(dir / "gjj24");
    const fs::path file = dir / "gjj24.dbf";
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { t[0].num("x1"); }, "表文件 " + file.string() + " 的字段 x1 不是数值字段"},
        {[&] { t[0].logical("x1"); }, "表文件 " + file.string() + " 的字段 x1 不是逻辑字段"},
        {[&] { t[0].setNum("x1", Decimal(1)); }, "表文件 " + file.string() + " 的字段 x1 不是可写的数值字段"},
        {[&] { t[0].num("x2"); }, "表文件 " + file.string() + " 没有字段 x2"},
    };
    for (const auto& [read, said] : cases) {
        try {
            read();
            ADD_FAILURE() << said;
        } catch (const UnfitTable& e) {
            EXPECT_EQ(std::string(e.what()), said);
            EXPECT_EQ(e.file(), file);
            EXPECT_EQ(e.fault(), UnfitTable::Fault::Damaged);
        }
    }
}

// A table file whose layout the program knows, a field of it of another
// kind than the layout's: refused where it opens, before a record is read;
// a number of another kind of number, a field it lacks or one the layout
// does not name is read as ever.
TEST(EngineDamaged, AFieldOfAnotherKindThanItsLayoutsIsRefusedWhereTheTableOpens)
{
    TempDir dir;
    const Structure layout = {C("xxdm", 5), N("x1", 6), C("bh", 2), L("flag"), D("day"), M("note")};
    const fs::path file = dir / "gjj24.dbf";
    struct Restore {
        LayoutLookup old;
        ~Restore() { setLayoutLookup(std::move(old)); }
    } restore{setLayoutLookup([&](const fs::path& p) { return p == file ? &layout : nullptr; })};

    // the fields of the file: xxdm, then x1, bh, flag and day as each case has them
    const auto write = [&](char x1, char bh, char flag, char day) {
        const auto width = [](char type, int of) {
            return type == 'L' ? 1 : type == 'D' || type == 'Y' ? 8 : type == 'I' ? 4 : of;
        };
        const bool binary = x1 == 'I' || x1 == 'Y';
        std::string record = " 10001";
        record += binary ? std::string(static_cast<std::size_t>(width(x1, 6)), '\0') : std::string("     7");
        record += "01";
        record += std::string(static_cast<std::size_t>(width(flag, 1)), 'T');
        record += std::string("20250315").substr(0, static_cast<std::size_t>(width(day, 8)));
        test::writeFile(file, dbfFile(0x30,
                                      {{"XXDM", 'C', 5},
                                       {"X1", x1, width(x1, 6), x1 == 'F' ? 2 : 0},
                                       {"BH", bh, 2},
                                       {"FLAG", flag, width(flag, 1)},
                                       {"DAY", day, width(day, 8)}},
                                      {record}));
    };
    const struct {
        const char* what;
        char x1, bh, flag, day;
        std::string said;  // empty: opened
    } cases[] = {
        {"the layout's kinds", 'N', 'C', 'L', 'D', ""},
        {"a float", 'F', 'C', 'L', 'D', ""},
        {"a four-byte integer", 'I', 'C', 'L', 'D', ""},
        {"a number kept as text", 'C', 'C', 'L', 'D', "的字段 x1 不是数值字段"},
        {"a number kept as currency", 'Y', 'C', 'L', 'D', "的字段 x1 不是数值字段"},
        {"a text kept as a number", 'N', 'N', 'L', 'D', "的字段 bh 不是字符字段"},
        {"a logical kept as text", 'N', 'C', 'C', 'D', "的字段 flag 不是逻辑字段"},
        {"a date kept as text", 'N', 'C', 'L', 'C', "的字段 day 不是日期字段"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.x1, c.bh, c.flag, c.day);
        const std::string bytes = test::readFile(file);
        for (const OpenMode mode : {OpenMode::Shared, OpenMode::Exclusive}) {
            try {
                Table t = Table::open(dir / "gjj24", mode);
                EXPECT_TRUE(c.said.empty()) << "opened";
                EXPECT_EQ(t.size(), 1u);
            } catch (const UnfitTable& e) {
                EXPECT_EQ(std::string(e.what()), "表文件 " + file.string() + " " + c.said);
                EXPECT_EQ(e.file(), file);
                EXPECT_EQ(e.fault(), UnfitTable::Fault::Damaged);
            }
        }
        EXPECT_EQ(test::readFile(file), bytes);
    }
    // The same file where no layout is known for it is read as it stands,
    // and a writer that replaces every record tests its fields itself.
    write('C', 'N', 'C', 'C');
    EXPECT_NO_THROW(Table::openEmptied(file));
    fs::copy_file(file, dir / "gjj25.dbf");
    EXPECT_EQ(Table::open(dir / "gjj25").record(0).text("x1"), "     7");
    setLayoutLookup({});
    EXPECT_EQ(Table::open(file).record(0).text("x1"), "     7");
}

TEST(EngineDamaged, ABadNumberCellIsAnErrorNamingTableFieldAndRecord)
{
    const std::string dbf = dbfFile(0x03, {{"X1", 'N', 4}}, {"  12 ", " ****", " 1-2 "});
    Table t = Table::openBytes("gjj24.dbf", dbf);
    EXPECT_EQ(t[0].num("x1"), Decimal(12));
    for (std::size_t i : {1u, 2u}) {
        try {
            t[i].num("x1");
            ADD_FAILURE() << "read record " << i;
        } catch (const TableError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("gjj24"), std::string::npos) << m;
            EXPECT_NE(m.find("x1"), std::string::npos) << m;
            EXPECT_NE(m.find(std::to_string(i + 1)), std::string::npos) << m;
        }
    }
    // record and field numbers out of range
    EXPECT_THROW(t.record(3).num(0), TableError);
    EXPECT_THROW(t.record(0).num(1), TableError);
    EXPECT_THROW(t.record(0).num("x2"), TableError);
    EXPECT_THROW(t.rawRecord(3), TableError);
}

}  // namespace
}  // namespace qv::engine
