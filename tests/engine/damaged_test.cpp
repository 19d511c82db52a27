// Files that are not tables, or whose header contradicts them.
#include "dbfbytes.h"
#include "engine/table.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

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
            } catch (const TableError& e) {
                EXPECT_NE(std::string(e.what()).find("gjj231"), std::string::npos) << e.what();
            }
        }
        streamRefused(dir / "gjj231", "gjj231");
        try {
            Table::openBytes("收到的/gjj231.dbf", bytes);
            ADD_FAILURE() << "parsed";
        } catch (const TableError& e) {
            EXPECT_NE(std::string(e.what()).find("收到的/gjj231.dbf"), std::string::npos) << e.what();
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
        } catch (const TableError& e) {
            EXPECT_NE(std::string(e.what()).find("m.fpt"), std::string::npos) << e.what();
        }
        streamRefused(dir / "m", "m.fpt");
        EXPECT_EQ(test::readFile(dir / "m.dbf"), dbf);
        EXPECT_EQ(test::readFile(dir / "m.fpt"), fpt);
    }
    // a memo file too short for its header
    TempDir dir;
    test::writeFile(dir / "m.dbf", dbfFile(0x30, {{"NOTE", 'M', 4}}, {" " + test::le32(0)}));
    test::writeFile(dir / "m.fpt", std::string(100, '\0'));
    EXPECT_THROW(Table::open(dir / "m"), TableError);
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
