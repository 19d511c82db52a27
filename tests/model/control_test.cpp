// Layouts and first records of the control tables, gjj11 and the pick lists.
#include "engine/paths.h"
#include "model/install.h"
#include "model/layout.h"
#include "model/shipped.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qv::model {
namespace {

std::vector<std::vector<std::string>> lines(std::string_view bytes)
{
    return tsvLines(bytes);
}

const engine::Field& field(const TableLayout& l, std::string_view name)
{
    const auto it = std::find_if(l.fields.begin(), l.fields.end(), [&](const engine::Field& f) { return f.name == name; });
    if (it == l.fields.end())
        throw std::runtime_error(l.name + " has no field " + std::string(name));
    return *it;
}

const std::vector<std::string> kControl = {"flag1", "xxflag1", "xxflag2", "xxdm1", "year1", "sysset"};

TEST(ControlTables, OneShippedRecordOfTheirOwnFields)
{
    for (const auto& name : kControl) {
        const TableLayout& l = layout(name);
        EXPECT_EQ(l.kind, TableKind::Control) << name;
        EXPECT_EQ(l.folder, "local") << name;
        const auto rows = lines(shippedFile("control/" + name + ".tsv"));
        ASSERT_EQ(rows.size(), 2u) << name << ": header and one record";
        for (const auto& f : rows[0])
            EXPECT_TRUE(l.hasField(f)) << name << "." << f;
        EXPECT_LE(rows[1].size(), rows[0].size()) << name;
    }
}

TEST(ControlTables, FirstRecords)
{
    const auto flag1 = lines(shippedFile("control/flag1.tsv"));
    const auto col = [](const std::vector<std::vector<std::string>>& rows, std::string_view f) {
        const auto it = std::find(rows[0].begin(), rows[0].end(), f);
        const std::size_t i = static_cast<std::size_t>(it - rows[0].begin());
        return i < rows[1].size() ? rows[1][i] : std::string();
    };
    EXPECT_EQ(col(flag1, "level1"), "1");
    EXPECT_EQ(col(flag1, "dist1"), "00");
    EXPECT_EQ(col(flag1, "xxdm"), "");
    const auto year = lines(shippedFile("control/year1.tsv"));
    EXPECT_EQ(col(year, "year1"), "2026");
    EXPECT_EQ(col(year, "year2"), "2027");
    EXPECT_EQ(col(lines(shippedFile("control/sysset.tsv")), "mailto"), "");
}

struct WidthCase {
    const char* table;
    const char* field;
    engine::FieldType type;
    int width;
};

TEST(ControlTables, FieldWidths)
{
    const WidthCase cases[] = {
        {"flag1", "level1", engine::FieldType::Char, 1},     {"flag1", "dist1", engine::FieldType::Char, 2},
        {"flag1", "distna1", engine::FieldType::Char, 6},    {"flag1", "xxdm", engine::FieldType::Char, 5},
        {"flag1", "level3", engine::FieldType::Char, 1},     {"flag1", "djgllevel", engine::FieldType::Char, 1},
        {"xxflag1", "xxdm", engine::FieldType::Char, 5},     {"xxflag1", "xxqhm", engine::FieldType::Char, 6},
        {"xxflag1", "xz", engine::FieldType::Char, 10},      {"xxflag1", "savecod1", engine::FieldType::Logical, 1},
        {"xxflag1", "sendbs", engine::FieldType::Char, 1},   {"xxflag1", "bxlxname", engine::FieldType::Char, 42},
        {"xxflag1", "combxxdm", engine::FieldType::Char, 5}, {"xxflag2", "xxdm", engine::FieldType::Char, 5},
        {"xxdm1", "chkxxdm", engine::FieldType::Char, 5},    {"xxdm1", "glbh", engine::FieldType::Char, 3},
        {"xxdm1", "glbh1", engine::FieldType::Char, 2},      {"xxdm1", "copies", engine::FieldType::Numeric, 2},
        {"year1", "year1", engine::FieldType::Char, 4},      {"year1", "year2", engine::FieldType::Char, 4},
        {"xxerr1", "xx", engine::FieldType::Char, 254},
    };
    for (const auto& c : cases) {
        const engine::Field& f = field(layout(c.table), c.field);
        EXPECT_EQ(f.type, c.type) << c.table << "." << c.field;
        EXPECT_EQ(f.width, c.width) << c.table << "." << c.field;
    }
    // xxflag1 carries the school header in header order, first.
    const TableLayout& x = layout("xxflag1");
    for (std::size_t i = 0; i < schoolHeaderNames().size(); ++i)
        EXPECT_EQ(x.fields.at(i).name, schoolHeaderNames()[i]);
    // The sponsor text from the institution choosers is whole.
    EXPECT_GE(field(x, "xxjbzname").width, field(layout("gjj11"), "xxjbzname").width);
}

TEST(ControlTables, MessageLog)
{
    const TableLayout& l = layout("xxerr1");
    EXPECT_EQ(l.kind, TableKind::Log);
    EXPECT_EQ(l.folder, "local");
    ASSERT_EQ(l.fields.size(), 1u);
}

TEST(CodeTables, InstitutionCodeTable)
{
    const TableLayout& l = layout("gjj11");
    EXPECT_EQ(l.kind, TableKind::Codes);
    EXPECT_EQ(l.folder, "data");
    EXPECT_EQ(l.caption2(), "高基11  学校（机构）基本情况");
    const std::vector<std::pair<std::string, int>> expect = {
        {"xxdm", 5},       {"xxmc", 60},    {"ywmc", 120},    {"xxqhm", 6},    {"xxdz", 80},       {"provcode", 2},
        {"provname", 20},  {"yzbm", 6},     {"lxdh", 20},     {"czdh", 20},    {"zydz", 40},       {"dzxx", 40},
        {"tbrdzxx", 40},   {"xxxz", 20},    {"tbr", 20},      {"bxlxname", 42}, {"bxlx", 2},       {"xzlbname", 10},
        {"xzlb", 2},       {"xxjbzname", 29}, {"xxjbz", 3},   {"xz", 10},      {"jgdm", 10},
    };
    ASSERT_EQ(l.fields.size(), expect.size());
    for (std::size_t i = 0; i < expect.size(); ++i) {
        EXPECT_EQ(l.fields[i].name, expect[i].first);
        EXPECT_EQ(l.fields[i].width, expect[i].second) << expect[i].first;
        EXPECT_EQ(l.fields[i].type, engine::FieldType::Char) << expect[i].first;
    }
    // The school header copies gjj11's fields; none is wider than its source.
    for (const auto& h : schoolHeader()) {
        if (h.name != "xxjbzname") {
            EXPECT_EQ(field(l, h.name).width, h.width) << h.name;
        }
    }
    // The longest school-type text takes 38 bytes.
    EXPECT_GE(field(l, "bxlxname").width, 38);
}

TEST(CodeTables, PickLists)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> expect = {
        {"combtemp", {"xxdm", "xxmc", "provcode"}},
        {"combtem1", {"code1", "name1"}},
        {"combtem2", {"xxjbz", "xxjbzname"}},
        {"combtem3", {"zydmcode", "zydmname"}},
    };
    for (const auto& [name, fields] : expect) {
        const TableLayout& l = layout(name);
        EXPECT_EQ(l.kind, TableKind::PickList) << name;
        EXPECT_EQ(l.folder, "local") << name;
        ASSERT_EQ(l.fields.size(), fields.size()) << name;
        for (std::size_t i = 0; i < fields.size(); ++i)
            EXPECT_EQ(l.fields[i].name, fields[i]) << name;
    }
    // The school pick list takes gjj11's widths.
    for (const char* f : {"xxdm", "xxmc", "provcode"})
        EXPECT_EQ(field(layout("combtemp"), f).width, field(layout("gjj11"), f).width) << f;
}

class InstalledTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::setRoot(dir.path());
        installShipped();
    }
    test::TempDir dir;
};

TEST_F(InstalledTables, ControlTablesHoldTheirFirstRecord)
{
    engine::Table flag1 = openTable("flag1");
    ASSERT_EQ(flag1.size(), 1u);
    EXPECT_EQ(flag1[0].trimmed("level1"), "1");
    EXPECT_EQ(flag1[0].trimmed("dist1"), "00");
    EXPECT_EQ(flag1[0].trimmed("distna1"), "全国");
    EXPECT_EQ(flag1[0].trimmed("xxdm"), "");

    engine::Table year = openTable("year1");
    ASSERT_EQ(year.size(), 1u);
    EXPECT_EQ(year[0].text("year1"), "2026");
    EXPECT_EQ(year[0].text("year2"), "2027");

    engine::Table xxdm1 = openTable("xxdm1");
    ASSERT_EQ(xxdm1.size(), 1u);
    EXPECT_EQ(xxdm1[0].trimmed("chkxxdm"), "");
    EXPECT_EQ(xxdm1[0].trimmed("glbh"), "99");
    EXPECT_EQ(xxdm1[0].num("copies"), engine::Decimal(1));

    engine::Table xxflag1 = openTable("xxflag1");
    ASSERT_EQ(xxflag1.size(), 1u);
    EXPECT_FALSE(xxflag1[0].logical("savecod1"));
    EXPECT_EQ(xxflag1[0].trimmed("combxxdm"), "");

    // The level window's jurisdiction combo starts on the installed jurisdiction.
    engine::Table xxflag2 = openTable("xxflag2");
    ASSERT_EQ(xxflag2.size(), 1u);
    EXPECT_EQ(xxflag2[0].trimmed("provname"), "00全国");

    engine::Table sysset = openTable("sysset");
    ASSERT_EQ(sysset.size(), 1u);
    EXPECT_EQ(sysset[0].trimmed("portal").rfind("http", 0), 0u);
    EXPECT_EQ(sysset[0].trimmed("mailto"), "");

    EXPECT_EQ(openTable("xxerr1").size(), 0u);
    EXPECT_EQ(openTable("gjj11").size(), 0u);
}

// The table list names a layout for the code table, every base table and
// every summary table, each installed as an empty table file; a fixed-row
// table's catalogue holds as many rows as its layout says (a summary table's
// R), and so do the transcription tables that break a summary table down.
TEST_F(InstalledTables, TableListFindsLayoutsAndCatalogueRows)
{
    std::map<std::string, std::map<std::string, int>> rowsOf;  // catalogue -> tabcode -> rows
    for (const char* cat : {"bhgjj", "bhgjj2", "bhgjj3"}) {
        engine::Table t = openTable(cat);
        t.forEach([&](engine::Record& r) { ++rowsOf[cat][r.trimmed("tabcode")]; });
    }

    engine::Table list = openTable("bhgjj1");
    int walked = 0, summaries = 0;
    list.forEach([&](engine::Record& r) {
        const std::string name = r.trimmed("tabcode");
        ++walked;
        const TableLayout* l = findLayout(name);
        ASSERT_NE(l, nullptr) << name;
        ASSERT_TRUE(engine::Table::exists(tablePath(name))) << name;
        EXPECT_EQ(engine::Table::open(tablePath(name)).structure().size(), l->fields.size()) << name;
        if (l->key == RowKey::Bh || l->key == RowKey::Bh3) {
            ASSERT_TRUE(rowsOf.count(l->catalogue)) << name << " " << l->catalogue;
            EXPECT_EQ(rowsOf[l->catalogue][l->tabcode], l->rowCount) << name;
            EXPECT_GT(l->rowCount, 0) << name;
        }
        if (name.rfind("gjz", 0) != 0)
            return;
        ++summaries;
        EXPECT_EQ(l->kind, TableKind::Summary) << name;
        if (name == "gjz11")
            return;
        const TableLayout* t = transcriptionOf(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_TRUE(engine::Table::exists(tablePath(t->name))) << t->name;
        EXPECT_EQ(rowsOf[t->catalogue][name], t->rowCount) << t->name;
        EXPECT_TRUE(engine::Table::exists(tablePath("p" + name))) << name;
    });
    EXPECT_EQ(walked, 1 + 31 + 79);
    EXPECT_EQ(summaries, 79);
}

}  // namespace
}  // namespace qv::model
