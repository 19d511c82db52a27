// Records and the whole-table operations.
#include "engine/table.h"
#include "dbfbytes.h"
#include "engine/text.h"
#include "support/python.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <functional>

namespace qv::engine {
namespace {

using test::TempDir;
using namespace std::string_literals;

// A small per-major table: school, major code, two counts and a ratio.
Table sample(const TempDir& dir, const char* name = "gjj212")
{
    Table t = Table::create(dir / name, {C("xxdm", 5), C("zydm", 6), C("zydmname1", 12), N("x1", 6), N("x2", 8, 2)},
                            OpenMode::Shared);
    const struct {
        const char *xxdm, *zydm, *name;
        int x1;
        const char* x2;
    } rows[] = {
        {"10002", "001", "总计", 30, "1.10"},   {"10001", "001", "总计", 12, "0.10"},
        {"10001", "110101", "哲学", 5, "0.20"}, {"10002", "110101", "哲学", 10, "0.30"},
        {"10001", "120201", "经济学", 7, "0.40"},
    };
    for (const auto& r : rows) {
        Record rec = t.appendBlank();
        rec.setText("xxdm", r.xxdm);
        rec.setText("zydm", r.zydm);
        rec.setText("zydmname1", r.name);
        rec.setNum("x1", Decimal(r.x1));
        rec.setNum("x2", Decimal::parse(r.x2));
    }
    t.save();
    return t;
}

std::vector<std::string> column(Table& t, const char* field)
{
    std::vector<std::string> out;
    t.forEach([&](Record& r) { out.push_back(r.trimmed(field)); });
    return out;
}

using Strings = std::vector<std::string>;

// A table file as it is on disk, read without a lock.
Table onDisk(const fs::path& file)
{
    return Table::openBytes(file.string(), test::readFile(file));
}

TEST(EngineOps, DeleteRecallPackAndZap)
{
    TempDir dir;
    Table t = sample(dir);
    t.setDeleted(1, true);
    t.remove([](const Record& r) { return r.trimmed("zydm") == "110101"; });
    EXPECT_TRUE(t[1].deleted());
    EXPECT_TRUE(t[2].deleted());
    // deleted records stay visible to scans and counts until the pack
    EXPECT_EQ(t.size(), 5u);
    EXPECT_EQ(t.count(), 5u);
    EXPECT_EQ(t.count([](const Record& r) { return r.deleted(); }), 3u);
    EXPECT_EQ(column(t, "xxdm"), (Strings{"10002", "10001", "10001", "10002", "10001"}));
    t.setDeleted(2, false);  // recall
    EXPECT_FALSE(t[2].deleted());
    t.save();
    {
        Table again = Table::open(dir / "gjj212");
        EXPECT_EQ(again.count([](const Record& r) { return r.deleted(); }), 2u);
    }
    t.pack();
    EXPECT_EQ(column(t, "zydm"), (Strings{"001", "110101", "120201"}));
    EXPECT_EQ(column(t, "xxdm"), (Strings{"10002", "10001", "10001"}));
    t.save();
    EXPECT_EQ(Table::open(dir / "gjj212").size(), 3u);
    t.zap();
    EXPECT_EQ(t.size(), 0u);
    t.save();
    Table empty = Table::open(dir / "gjj212");
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_TRUE(empty.hasField("x2"));
}

TEST(EngineOps, ReplaceAndScanWithACondition)
{
    TempDir dir;
    Table t = sample(dir);
    t.forEach([](const Record& r) { return eqBegins(r.text("zydm"), "1"); },
              [](Record& r) { r.setNum("x1", r.num("x1") + Decimal(100)); });
    EXPECT_EQ(column(t, "x1"), (Strings{"30", "12", "105", "110", "107"}));
    EXPECT_EQ(t.count([](const Record& r) { return r.trimmed("xxdm") == "10001"; }), 3u);
    EXPECT_EQ(t.count([](const Record& r) { return eqBegins(r.text("zydm"), ""); }), 5u);
    EXPECT_TRUE(t.modified());
    t.save();
    EXPECT_FALSE(t.modified());
    EXPECT_EQ(Table::open(dir / "gjj212")[2].num("x1"), Decimal(105));
}

TEST(EngineOps, IndexSeekExactAndByPrefixAndOrderedWalk)
{
    TempDir dir;
    Table t = sample(dir);
    Index byCode(t, [](const Record& r) { return r.text("xxdm") + r.text("zydm"); });
    // stored order 0..4: keys 10002001, 10001001, 10001110101, 10002110101, 10001120201
    EXPECT_EQ(byCode.order(), (std::vector<std::size_t>{1, 2, 4, 0, 3}));
    EXPECT_EQ(byCode.seek("10001001"), 1u);
    EXPECT_EQ(byCode.seek("10001001   "), 1u);
    EXPECT_EQ(byCode.seek("10001110101"), 2u);
    EXPECT_EQ(byCode.seek("10001"), std::nullopt);       // exact: no key is just the school
    EXPECT_EQ(byCode.seekPrefix("10001"), 1u);           // the first in key order
    EXPECT_EQ(byCode.seekPrefix("100021"), 3u);
    EXPECT_EQ(byCode.seekPrefix("10003"), std::nullopt);
    EXPECT_EQ(byCode.seekPrefix(""), 1u);

    // equal keys keep stored order; a filter leaves records out; rebuild sees changes
    Index bySchool(t, [](const Record& r) { return r.text("xxdm"); },
                   [](const Record& r) { return !r.deleted(); });
    EXPECT_EQ(bySchool.order(), (std::vector<std::size_t>{1, 2, 4, 0, 3}));
    t.setDeleted(1, true);
    t[4].setText("xxdm", "09999");
    bySchool.rebuild();
    EXPECT_EQ(bySchool.order(), (std::vector<std::size_t>{4, 2, 0, 3}));
    EXPECT_EQ(bySchool.seek("10001"), 2u);
}

TEST(EngineOps, SortToANewTableSkipsDeletedRecords)
{
    TempDir dir;
    Table t = sample(dir);
    t.setDeleted(3, true);
    {
        Table s = sortTo(t, dir / "sorted", [](const Record& r) { return r.text("zydm") + r.text("xxdm"); });
        EXPECT_EQ(s.name(), "sorted");
        EXPECT_EQ(column(s, "zydm"), (Strings{"001", "001", "110101", "120201"}));
        EXPECT_EQ(column(s, "xxdm"), (Strings{"10001", "10002", "10001", "10001"}));
        EXPECT_EQ(column(s, "x2"), (Strings{"0.10", "1.10", "0.20", "0.40"}));
        // written, with the source's structure
        Table reread = onDisk(dir / "sorted.dbf");
        EXPECT_EQ(reread.structure().size(), t.structure().size());
        EXPECT_EQ(reread.size(), 4u);
    }
    // with a condition, and over an existing table
    sortTo(t, dir / "sorted", [](const Record& r) { return r.text("zydm"); },
           [](const Record& r) { return r.trimmed("xxdm") == "10002"; });
    EXPECT_EQ(onDisk(dir / "sorted.dbf").size(), 1u);
}

TEST(EngineOps, TotalOnAKeySumsNumbersAndKeepsTheFirstRecordsTexts)
{
    TempDir dir;
    Table t = sample(dir);
    Table bySchool = sortTo(t, dir / "bysch", [](const Record& r) { return r.text("xxdm"); });
    Table tot = totalTo(bySchool, dir / "total", [](const Record& r) { return r.text("xxdm"); });
    ASSERT_EQ(tot.size(), 2u);
    EXPECT_EQ(tot[0].trimmed("xxdm"), "10001");
    EXPECT_EQ(tot[0].trimmed("zydm"), "001");
    EXPECT_EQ(tot[0].trimmed("zydmname1"), "总计");
    EXPECT_EQ(tot[0].num("x1"), Decimal(24));
    EXPECT_EQ(tot[0].num("x2"), Decimal::parse("0.7"));
    EXPECT_EQ(tot[1].num("x1"), Decimal(40));
    EXPECT_EQ(tot[1].num("x2"), Decimal::parse("1.4"));
    EXPECT_EQ(onDisk(dir / "total.dbf")[1].num("x2"), Decimal::parse("1.40"));
    // groups are runs in stored order
    Table runs = totalTo(t, dir / "runs", [](const Record& r) { return r.text("xxdm"); });
    EXPECT_EQ(column(runs, "xxdm"), (Strings{"10002", "10001", "10002", "10001"}));
    // a total too wide for its field is an error naming the table and field; no file is made
    Table narrow = Table::create(dir / "narrow", {C("k", 1), N("n", 2)});
    for (int i = 0; i < 2; ++i)
        narrow.appendBlank().setNum("n", Decimal(60));
    narrow.save();
    try {
        totalTo(narrow, dir / "ntotal", [](const Record&) { return std::string("a"); });
        FAIL() << "120 stored in two places";
    } catch (const TableError& e) {
        EXPECT_NE(std::string(e.what()).find("120"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(" n "), std::string::npos) << e.what();
    }
    EXPECT_FALSE(Table::exists(dir / "ntotal"));
}

TEST(EngineOps, CopyToWithAFieldListAndACondition)
{
    TempDir dir;
    Table t = sample(dir);
    t.setDeleted(0, true);
    Table c = copyTo(t, dir / "COPY", [](const Record& r) { return r.num("x1") > Decimal(6); }, {"zydm", "x1"});
    EXPECT_EQ(c.path().filename(), "copy.dbf");
    ASSERT_EQ(c.structure().size(), 2u);
    EXPECT_EQ(c.structure()[0].name, "zydm");
    EXPECT_EQ(column(c, "zydm"), (Strings{"001", "110101", "120201"}));
    EXPECT_EQ(column(c, "x1"), (Strings{"12", "10", "7"}));
    EXPECT_EQ(onDisk(dir / "copy.dbf").size(), 3u);
    EXPECT_THROW(copyTo(t, dir / "copy2", {}, {"nosuch"}), TableError);
    // the structure alone
    Table s = copyStructure(t, dir / "struct", {"xxdm", "x2"});
    EXPECT_EQ(s.size(), 0u);
    EXPECT_EQ(onDisk(dir / "struct.dbf").structure()[1].decimals, 2);
}

TEST(EngineOps, AppendFromMatchesFieldsByNameWithConversions)
{
    TempDir dir;
    Table from = sample(dir);
    from.setDeleted(4, true);
    // narrower text, fewer decimals, a date-like text, a field the source lacks
    Table into = Table::create(dir / "into", {N("x2", 6, 1), C("zydmname1", 5), C("xxdm", 3), N("x1", 5, 2), C("extra", 2)});
    into.appendBlank().setText("extra", "ok");
    const std::size_t n = appendFrom(into, from, [](const Record& r) { return r.num("x1") >= Decimal(10); });
    EXPECT_EQ(n, 3u);
    ASSERT_EQ(into.size(), 4u);
    EXPECT_EQ(into[0].trimmed("extra"), "ok");
    Record a = into[1];
    EXPECT_EQ(a.text("xxdm"), "100");
    EXPECT_EQ(a.text("zydmname1"), "总计 ");
    EXPECT_EQ(a.display(a.table().field("x2")), "1.1");
    EXPECT_EQ(a.display(a.table().field("x1")), "30.00");
    EXPECT_EQ(a.trimmed("extra"), "");
    EXPECT_EQ(into[2].text("xxdm"), "100");
    EXPECT_EQ(into[3].text("zydmname1"), "哲学 ");
    // a number that no longer fits is an error
    Table tiny = Table::create(dir / "tiny", {N("x1", 1)});
    EXPECT_THROW(appendFrom(tiny, from), TableError);
    // a text cut inside a double-byte character loses the whole character
    Table cut = Table::create(dir / "cut", {C("zydmname1", 5)});
    appendFrom(cut, from, [](const Record& r) { return r.trimmed("zydm") == "120201"; });
    EXPECT_EQ(cut.size(), 0u);  // that record is deleted
    from.setDeleted(4, false);
    appendFrom(cut, from, [](const Record& r) { return r.trimmed("zydm") == "120201"; });
    EXPECT_EQ(cut[0].text("zydmname1"), "经济 ");
}

TEST(EngineOps, AppendFromConvertsBetweenTextAndNumbers)
{
    TempDir dir;
    Table from = Table::create(dir / "from", {C("a", 8), N("b", 6, 1), L("c")});
    for (const char* text : {"  12.5kg", "-3", "abc", "", "1.25"}) {
        Record r = from.appendBlank();
        r.setText("a", text);
        r.setNum("b", Decimal::parse("-7.5"));
        r.setLogical("c", true);
    }
    Table into = Table::create(dir / "into", {N("a", 6, 1), C("b", 6), C("c", 1)});
    appendFrom(into, from);
    const Strings numbers = column(into, "a");
    EXPECT_EQ(numbers, (Strings{"12.5", "-3.0", "0.0", "0.0", "1.3"}));
    EXPECT_EQ(into[0].trimmed("b"), "-7.5");
    EXPECT_EQ(into[0].text("c"), "T");
}

TEST(EngineOps, AppendBlankAndAssignByName)
{
    TempDir dir;
    Table t = sample(dir);
    Table other = Table::create(dir / "other", {C("zydm", 3), N("x1", 8, 1), L("flag")});
    Record r = other.appendBlank();
    EXPECT_EQ(r.index(), 0u);
    r.assignByName(t[2]);
    EXPECT_EQ(r.text("zydm"), "110");
    EXPECT_EQ(r.num("x1"), Decimal(5));
    EXPECT_FALSE(r.logical("flag"));
    other.save();
    EXPECT_EQ(onDisk(dir / "other.dbf")[0].display(1), "5.0");
}

// NUL bytes in the fields of another writer's table, as some leave them
// where we write blanks: every copy into a table of ours stores NULs alone as
// a blank field and NULs behind a text or a number as the blanks they stand
// for (a number as we write it, a memo text without them), so that our fields
// of characters, digits, logicals and dates hold no NUL and other readers read
// the table; NULs before or inside a value make none. A stream reads the NULs
// that pad a field as blanks, a number before them as a copy writes it.
TEST(EngineOps, NulBytesOfAnotherWriterAreStoredAsWeStoreEachKindOfField)
{
    TempDir dir;
    const std::vector<test::FieldSpec> fields = {{"XXDM", 'C', 5}, {"NAME", 'C', 8}, {"X1", 'N', 10}, {"X2", 'N', 8, 2},
                                                 {"X3", 'F', 6, 1}, {"OK", 'L', 1},   {"RQ", 'D', 8},  {"NOTE", 'M', 4}};
    struct Row {
        std::string xxdm, name, x1, x2, x3, ok, rq, note;  // stored bytes; note the memo text
    };
    const auto nul = [](std::size_t n) { return std::string(n, '\0'); };
    const std::vector<Row> rows = {
        {"10001", toGbk("甲") + nul(6), nul(10), "    1.50", nul(6), nul(1), nul(8), toGbk("备注") + nul(2)},
        {"10002", nul(8), "12" + nul(8), "    " + nul(4), " 2.5" + nul(2), "T", "20250901", toGbk("说明")},
        {"10003", toGbk("乙大学") + "  ", "   7" + nul(6), "    0.25", "   1.0", " ", "        ", ""},
    };
    // theirs.dbf with its memo file, and plain.dbf: the same without the memo
    const auto writeTheirs = [&](const std::vector<Row>& rs) {
        std::vector<std::string> memos;
        for (const Row& r : rs)
            if (!r.note.empty())
                memos.push_back(r.note);
        std::vector<std::uint32_t> pointers;
        test::writeFile(dir / "theirs.fpt", test::fptFile(64, memos, pointers));
        std::vector<std::string> records, plain;
        std::size_t m = 0;
        for (const Row& r : rs) {
            plain.push_back(" " + r.xxdm + r.name + r.x1 + r.x2 + r.x3 + r.ok + r.rq);
            records.push_back(plain.back() + test::le32(r.note.empty() ? 0 : pointers[m++]));
        }
        test::writeFile(dir / "theirs.dbf", test::dbfFile(0x30, fields, records, 0x7A, 0x02));
        test::writeFile(dir / "plain.dbf",
                        test::dbfFile(0x30, {fields.begin(), fields.end() - 1}, plain, 0x7A));
    };
    writeTheirs(rows);

    const Field x3{"x3", FieldType::Float, 6, 1};
    const Structure plain = {C("xxdm", 5), C("name", 8), N("x1", 10), N("x2", 8, 2), x3, L("ok"), D("rq")};
    Structure ours = plain;
    ours.push_back(M("note"));
    const Structure wider = {C("xxdm", 5), C("name", 8), N("x1", 10), C("other", 3), N("x2", 8, 2),
                             x3,           L("ok"),      D("rq"),     M("note")};
    const Structure otherWidths = {C("xxdm", 5), C("name", 10), N("x1", 10), N("x2", 8, 2), x3, L("ok"), D("rq"), M("note")};
    struct Path {
        const char* what;
        std::function<fs::path(Table& from)> copy;  // the file of ours written
        bool memo = true;  // from theirs.dbf, else from plain.dbf
    };
    const auto appendInto = [&](const std::string& name, const Structure& s) {
        return [&, name, s](Table& from) {
            Table t = Table::create(dir / name, s);
            appendFrom(t, from);
            t.save();
            return dir / (name + ".dbf");
        };
    };
    const std::vector<Path> paths = {
        {"appendFrom, same layout (whole records)", appendInto("a", plain), false},
        {"appendFrom, another layout", appendInto("b", wider)},
        {"appendFrom, other widths", appendInto("g", otherWidths)},
        {"copyTo", [&](Table& from) { copyTo(from, dir / "c"); return dir / "c.dbf"; }},
        {"copyTo (whole records)", [&](Table& from) { copyTo(from, dir / "h"); return dir / "h.dbf"; }, false},
        {"sortTo",
         [&](Table& from) {
             sortTo(from, dir / "d", [](const Record& r) { return r.text("xxdm"); });
             return dir / "d.dbf";
         }},
        {"assignByName",
         [&](Table& from) {
             Table t = Table::create(dir / "e", wider);
             for (std::size_t i = 0; i < from.size(); ++i)
                 t.appendBlank().assignByName(from[i]);
             t.save();
             return dir / "e.dbf";
         }},
        {"saveAppending",
         [&](Table&) {
             TableStream s = TableStream::open(dir / "theirs");
             saveAppending(Table::create(dir / "f", ours), s, {{0, s.size()}},
                           [](const Record&, std::size_t, std::size_t) { return true; });
             return dir / "f.dbf";
         }},
    };
    // A number as Record::setNum writes it into that field.
    const auto written = [](const Table& t, std::string_view field, const char* value) {
        const Field& f = t.structure()[static_cast<std::size_t>(t.field(field))];
        const std::string v = Decimal::parse(value).toString(f.decimals);
        return std::string(static_cast<std::size_t>(f.width) - v.size(), ' ') + v;
    };
    const char* const reader = R"(
import sys
from dbfread import DBF
for r in DBF(sys.argv[1], encoding='gbk'):
    print('|'.join(str(r[k]) for k in ('NAME', 'X1', 'X2', 'X3', 'OK', 'RQ', 'NOTE') if k in r))
)";
    for (const Path& p : paths) {
        SCOPED_TRACE(p.what);
        Table from = Table::open(dir / (p.memo ? "theirs" : "plain"));
        const fs::path file = p.copy(from);
        Table t = Table::open(file);
        ASSERT_EQ(t.size(), 3u);
        EXPECT_EQ(t[0].trimmed("name"), "甲");
        EXPECT_TRUE(t[1].blank(t.field("name")));
        EXPECT_EQ(t[2].trimmed("name"), "乙大学");
        EXPECT_TRUE(t[0].blank(t.field("x1")));
        EXPECT_EQ(t[1].bytes(t.field("x1")), written(t, "x1", "12"));
        EXPECT_EQ(t[2].bytes(t.field("x1")), written(t, "x1", "7"));
        EXPECT_EQ(t[0].bytes(t.field("x2")), written(t, "x2", "1.50"));
        EXPECT_TRUE(t[1].blank(t.field("x2")));
        EXPECT_TRUE(t[0].blank(t.field("x3")));
        EXPECT_EQ(t[1].bytes(t.field("x3")), written(t, "x3", "2.5"));
        EXPECT_EQ(t[0].bytes(t.field("ok")), " ");
        EXPECT_EQ(t[1].bytes(t.field("ok")), "T");
        EXPECT_EQ(t[0].bytes(t.field("rq")), "        ");
        EXPECT_EQ(t[1].bytes(t.field("rq")), "20250901");
        if (p.memo) {
            EXPECT_EQ(t[0].memo("note"), "备注");
            EXPECT_EQ(t[1].memo("note"), "说明");
            EXPECT_EQ(t[2].memo("note"), "");
        }
        for (std::size_t i = 0; i < t.size(); ++i)
            for (int f = 0; f < static_cast<int>(t.structure().size()); ++f) {
                const Field& field = t.structure()[static_cast<std::size_t>(f)];
                EXPECT_EQ(nulsIn(field.type, t[i].bytes(f)), Nuls::None) << "record " << i + 1 << " " << field.name;
                if (field.type == FieldType::Numeric || field.type == FieldType::Float) {
                    EXPECT_EQ(t[i].bytes(f).find_first_not_of("0123456789 +-."), std::string_view::npos)
                        << i << " " << field.name;
                }
            }
        EXPECT_EQ(test::runPython(reader, {file.string()}),
                  p.memo ? "甲|None|1.5|None|None|None|备注\n"
                           "|12|None|2.5|True|2025-09-01|说明\n"
                           "乙大学|7|0.25|1.0|None|None|None\n"
                         : "甲|None|1.5|None|None|None\n"
                           "|12|None|2.5|True|2025-09-01\n"
                           "乙大学|7|0.25|1.0|None|None\n");
    }

    // a stream reads the NULs that pad a field as blanks, a number before
    // them as a copy writes it
    {
        TableStream s = TableStream::open(dir / "theirs");
        std::vector<std::string> seen;
        s.scan([&](const Record& r, std::size_t) {
            seen.push_back(std::string(r.bytes(1)) + "|" + std::string(r.bytes(2)) + "|" + std::string(r.bytes(5)) + "|" +
                           std::string(r.bytes(6)));
        });
        EXPECT_EQ(seen, (Strings{toGbk("甲") + "      |          | |        ", "        |        12|T|20250901",
                                 toGbk("乙大学") + "  |         7| |        "}));
    }

    // NULs before or inside a value, of each kind that can hold them
    struct Misplaced {
        const char* what;
        std::function<void(Row&)> edit;
        bool memo = false;  // in the memo text: only the copies of memo texts see it
    };
    const Misplaced misplaced[] = {
        {"a text", [&](Row& r) { r.name = nul(1) + toGbk("甲") + nul(5); }},
        {"inside a text", [&](Row& r) { r.name = toGbk("甲") + nul(1) + "a" + nul(4); }},
        {"a number", [&](Row& r) { r.x1 = "  " + nul(7) + "7"; }},
        {"a date", [&](Row& r) { r.rq = "2025" + nul(4); }},
        {"a memo text", [&](Row& r) { r.note = nul(2) + toGbk("备注"); }, true},
    };
    for (const Misplaced& m : misplaced) {
        std::vector<Row> bad = {rows[2]};
        m.edit(bad[0]);
        writeTheirs(bad);
        {
            TableStream s = TableStream::open(dir / "theirs");
            s.scan([&](const Record& r, std::size_t) {
                EXPECT_EQ(r.bytes(1), bad[0].name) << m.what;
                EXPECT_EQ(r.bytes(6), bad[0].rq) << m.what;
            });
        }
        for (const Path& p : paths) {
            if (m.memo && !p.memo)
                continue;
            SCOPED_TRACE(std::string(m.what) + ", " + p.what);
            Table from = Table::open(dir / (p.memo ? "theirs" : "plain"));
            EXPECT_THROW(p.copy(from), TableError);
        }
    }
}

TEST(EngineOps, ALargeTableGrowsAndPacksWhole)
{
    // past the size at which a table's records live in mapped memory
    TempDir dir;
    constexpr std::size_t rows = 200000;  // 53 MB
    {
        Table t = Table::create(dir / "big", {C("k", 8), C("pad", 250), N("n", 8)});
        for (std::size_t i = 0; i < rows; ++i) {
            Record r = t.appendBlank();
            r.setText(0, std::to_string(i));
            r.setNum(2, Decimal(static_cast<std::int64_t>(i)));
        }
        EXPECT_EQ(t[0].trimmed("k"), "0");
        EXPECT_EQ(t[rows - 1].num("n"), Decimal(static_cast<std::int64_t>(rows - 1)));
        t.save();
    }
    Table t = Table::open(dir / "big", OpenMode::Exclusive);
    ASSERT_EQ(t.size(), rows);
    t.remove([](const Record& r) { return r.num(2).toInt() % 2 == 0; });
    t.pack();
    ASSERT_EQ(t.size(), rows / 2);
    EXPECT_EQ(t[0].trimmed("k"), "1");
    EXPECT_EQ(t[rows / 2 - 1].trimmed("k"), std::to_string(rows - 1));
    Decimal sum;
    t.forEach([&](Record& r) { sum += r.num(2); });
    EXPECT_EQ(sum, Decimal(static_cast<std::int64_t>(rows / 2) * static_cast<std::int64_t>(rows / 2)));
}

}  // namespace
}  // namespace qv::engine
