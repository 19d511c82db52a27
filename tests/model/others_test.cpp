// Layouts and shipped row catalogues of the base tables 261 to 264, 31 to 38,
// 411, 412, 42, 91, 921, 922, 93 and the retired tables 41 and 92.
#include "engine/table.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/layout_checks.h"
#include "model/shipped.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qv;
using model::RowKey;
using model::TableKind;
using model::TableLayout;

struct Expected {
    const char* name;
    TableKind kind;
    const char* form;
    RowKey key;
    int rows;    // rowCount
    int values;  // value columns of the grid
};

const Expected kTables[] = {
    {"gjj261", TableKind::Base, "高基261", RowKey::Bh, 13, 9},
    {"gjj262", TableKind::Base, "高基262", RowKey::Bh, 6, 16},
    {"gjj263", TableKind::Base, "高基263", RowKey::Bh, 33, 3},
    {"gjj264", TableKind::Base, "高基264", RowKey::Bh, 3, 6},
    {"gjj31", TableKind::Base, "高基31", RowKey::Bh, 14, 13},
    {"gjj32", TableKind::Base, "高基32", RowKey::Bh, 7, 14},
    {"gjj33", TableKind::Base, "高基33", RowKey::Bh, 16, 13},
    {"gjj34", TableKind::Base, "高基34", RowKey::Bh, 19, 10},
    {"gjj35", TableKind::Base, "高基35", RowKey::Bh, 18, 6},
    {"gjj36", TableKind::Base, "高基36", RowKey::Bh, 2, 14},
    {"gjj37", TableKind::Base, "高基37", RowKey::Bh, 11, 10},
    {"gjj38", TableKind::Base, "高基38", RowKey::Bh, 4, 6},
    {"gjj411", TableKind::Base, "高基411", RowKey::Bh, 4, 12},
    {"gjj412", TableKind::Base, "高基412", RowKey::Bh, 4, 14},
    {"gjj42", TableKind::Base, "高基42", RowKey::Bh, 15, 8},
    {"gjj91", TableKind::Base, "高基91", RowKey::OnePerSchool, 1, 33},
    {"gjj921", TableKind::Base, "高基921", RowKey::Bh3, 7, 2},
    {"gjj922", TableKind::Base, "高基922", RowKey::Bh3, 7, 6},
    {"gjj93", TableKind::Base, "高基93", RowKey::OnePerSchool, 1, 0},
    {"gjj41", TableKind::Retired, "高基41", RowKey::Bh, 4, 14},
    {"gjj92", TableKind::Retired, "高基92", RowKey::Bh3, 0, 14},
};

// The catalogue records shipped for a table, header line dropped.
std::vector<std::vector<std::string>> catalogueRows(const TableLayout& l)
{
    const std::string path = "catalogues/" + l.catalogue + "/" + l.tabcode + ".tsv";
    const std::string_view text = model::shippedFile(path);
    EXPECT_FALSE(text.empty()) << path;
    auto rows = model::tsvLines(text);
    EXPECT_FALSE(rows.empty()) << path;
    if (rows.empty())
        return rows;
    EXPECT_EQ(rows.front(), (std::vector<std::string>{"tabcode", "bh", "bhname"})) << path;
    rows.erase(rows.begin());
    return rows;
}

using model::test::fieldOf;

class OtherTables : public ::testing::TestWithParam<Expected> {};

TEST_P(OtherTables, DescribesTheTable)
{
    const Expected& e = GetParam();
    const TableLayout& l = model::layout(e.name);
    EXPECT_EQ(std::count_if(model::layouts().begin(), model::layouts().end(),
                            [&](const TableLayout& x) { return x.name == e.name; }),
              1);
    EXPECT_EQ(l.kind, e.kind);
    EXPECT_EQ(l.form, e.form);
    EXPECT_FALSE(l.title.empty());
    EXPECT_EQ(l.folder, "data");
    EXPECT_EQ(l.key, e.key);
    EXPECT_EQ(l.rowCount, e.rows);
    EXPECT_EQ(static_cast<int>(l.values.size()), e.values);
}

TEST_P(OtherTables, BeginsWithTheSchoolHeader)
{
    const TableLayout& l = model::layout(GetParam().name);
    const engine::Structure& header = model::schoolHeader();
    ASSERT_GT(l.fields.size(), header.size());
    for (std::size_t i = 0; i < header.size(); ++i) {
        EXPECT_EQ(l.fields[i].name, header[i].name) << i;
        EXPECT_EQ(l.fields[i].type, header[i].type) << header[i].name;
        EXPECT_EQ(l.fields[i].width, header[i].width) << header[i].name;
    }
}

TEST_P(OtherTables, RowKeyNameAndCellsAreWellFormed)
{
    const TableLayout& l = model::layout(GetParam().name);
    const engine::Field* bh = fieldOf(l, "bh");
    const engine::Field* bhname = fieldOf(l, "bhname");
    ASSERT_NE(bh, nullptr);
    ASSERT_NE(bhname, nullptr);
    EXPECT_EQ(bh->type, engine::FieldType::Char);
    EXPECT_EQ(bh->width, l.key == RowKey::Bh3 ? 3 : 2);
    EXPECT_EQ(bhname->width, 60);
    EXPECT_EQ(l.keyField, l.key == RowKey::OnePerSchool ? "" : "bh");

    // Names are unique; cells after the row key and name are x1, x2, ... in order.
    for (std::size_t i = 0; i < l.fields.size(); ++i)
        for (std::size_t j = i + 1; j < l.fields.size(); ++j)
            EXPECT_NE(l.fields[i].name, l.fields[j].name);
    const std::size_t first = model::schoolHeader().size() + 2;
    for (std::size_t i = first; i < l.fields.size(); ++i)
        EXPECT_EQ(l.fields[i].name, "x" + std::to_string(i - first + 1));
}

TEST_P(OtherTables, GridColumnsNameFieldsOfTheTable)
{
    const TableLayout& l = model::layout(GetParam().name);
    for (const auto& c : l.rowColumns)
        EXPECT_TRUE(l.hasField(c.field)) << c.field;
    for (const auto& c : l.values) {
        EXPECT_TRUE(l.hasField(c.field)) << c.field;
        EXPECT_FALSE(c.header.empty()) << c.field;
    }
    if (!l.values.empty()) {
        EXPECT_EQ(l.rowColumns.size(), 2u);
    }
}

// Every cell of the caption block lies in the grid, and every place of the
// block is covered by exactly one cell.
TEST_P(OtherTables, CaptionBlockTilesTheGrid)
{
    model::test::expectCaptionTilesTheGrid(model::layout(GetParam().name));
}

TEST_P(OtherTables, ShippedCatalogueHoldsTheRows)
{
    const TableLayout& l = model::layout(GetParam().name);
    if (l.catalogue.empty()) {
        EXPECT_NE(l.key, RowKey::Bh);
        return;
    }
    EXPECT_EQ(l.tabcode, l.name);
    const auto rows = catalogueRows(l);
    ASSERT_EQ(static_cast<int>(rows.size()), l.rowCount);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 3u) << i;
        EXPECT_EQ(rows[i][0], l.tabcode);
        // Fixed rows are numbered by position; coded rows start with the head rows '100' to '700'.
        const std::string n = std::to_string(i + 1);
        EXPECT_EQ(rows[i][1], l.key == RowKey::Bh3 ? n + "00" : (n.size() < 2 ? "0" + n : n));
        EXPECT_FALSE(engine::trim(rows[i][2]).empty()) << rows[i][1];
        EXPECT_LE(engine::gbkWidth(rows[i][2]), 60) << rows[i][2];
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, OtherTables, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OtherTablesDetail, FieldsTheFormsRelyOn)
{
    struct Case {
        const char* table;
        const char* field;
        engine::FieldType type;
        int width;  // 0: not checked
    };
    const Case cases[] = {
        {"gjj91", "x34", engine::FieldType::Memo, 0},
        {"gjj93", "x1", engine::FieldType::Memo, 0},
        {"gjj93", "x2", engine::FieldType::Logical, 0},
        {"gjj93", "x3", engine::FieldType::Logical, 0},
        {"gjj921", "x1", engine::FieldType::Char, 60},
        {"gjj921", "x2", engine::FieldType::Numeric, 0},
        {"gjj922", "x1", engine::FieldType::Char, 60},
        {"gjj922", "x6", engine::FieldType::Numeric, 0},
        {"gjj92", "x13", engine::FieldType::Numeric, 0},
        {"gjj31", "x13", engine::FieldType::Numeric, 0},
        {"gjj262", "x16", engine::FieldType::Numeric, 0},
    };
    for (const Case& c : cases) {
        const engine::Field* f = fieldOf(model::layout(c.table), c.field);
        ASSERT_NE(f, nullptr) << c.table << "." << c.field;
        EXPECT_EQ(f->type, c.type) << c.table << "." << c.field;
        if (c.width) {
            EXPECT_EQ(f->width, c.width) << c.table << "." << c.field;
        }
    }
    // The longest label written into x1 of 922 fits.
    EXPECT_GE(fieldOf(model::layout("gjj922"), "x1")->width, engine::gbkWidth("建设规划许可证号和施工许可证号"));
    // 91 and 93 have no cells beyond those of the forms.
    EXPECT_EQ(model::layout("gjj91").fields.size(), model::schoolHeader().size() + 2 + 34);
    EXPECT_EQ(model::layout("gjj93").fields.size(), model::schoolHeader().size() + 2 + 3);
}

TEST(OtherTablesDetail, RowNameAndNumberOrder)
{
    const std::size_t at = model::schoolHeader().size();
    for (const char* t : {"gjj261", "gjj262", "gjj263", "gjj264", "gjj411"})
        EXPECT_EQ(model::layout(t).fields[at].name, "bh") << t;
    for (const char* t : {"gjj31", "gjj35", "gjj38", "gjj412", "gjj42", "gjj91", "gjj921", "gjj93"})
        EXPECT_EQ(model::layout(t).fields[at].name, "bhname") << t;
}

TEST(OtherTablesDetail, TextsOfTheForms)
{
    EXPECT_EQ(model::layout("gjj31").caption2(), "高基31  教职工情况");
    EXPECT_EQ(model::layout("gjj35").caption2(), "高基35  分科专任教师数");
    EXPECT_EQ(model::layout("gjj921").caption2(), "高基921  民办高校、独立学院校园占地权属情况");
    EXPECT_EQ(model::layout("gjj93").caption2(), "高基93  主要数据核查结果说明");

    const auto& v91 = model::layout("gjj91").values;
    ASSERT_EQ(v91.size(), 33u);
    EXPECT_EQ(v91[14].field, "x15");
    EXPECT_EQ(v91[14].header, "15.省、部级设置的研究（院、所、中心）、实验室");
    EXPECT_EQ(v91[32].header, "33.外校租借本校校舍培养中职以上学历的在校生");
    EXPECT_EQ(model::layout("gjj91").rowColumns[0].header, "编号名称");

    struct Label {
        const char* table;
        int row;
        int col;
        const char* text;
    };
    const Label labels[] = {
        {"gjj36", 0, 2, "上学年初\n报表专任\n教师数"},
        {"gjj36", 0, 3, "增 加 教 师 数"},
        {"gjj36", 3, 6, "本校\n毕业"},
        {"gjj31", 1, 3, "校 本 部 教 职 工"},
        {"gjj33", 1, 4, "其中:获学位"},
        {"gjj261", 1, 4, "自考助\n学班"},
        {"gjj412", 0, 15, "信息化\n培训人\n次\n（人次）"},
        {"gjj42", 0, 7, "非学校产权建筑面积"},
        {"gjj922", 0, 1, "编\n号"},
        {"gjj921", 0, 2, "国有土地使用证号及说明"},
        {"gjj38", 0, 0, "编号"},
    };
    for (const Label& lb : labels) {
        const auto& cap = model::layout(lb.table).caption;
        const auto it = std::find_if(cap.begin(), cap.end(),
                                     [&](const model::CaptionCell& c) { return c.row == lb.row && c.col == lb.col; });
        ASSERT_NE(it, cap.end()) << lb.table << " " << lb.row << "," << lb.col;
        EXPECT_EQ(it->text, lb.text) << lb.table;
    }
}

TEST(OtherTablesDetail, ShippedRowNames)
{
    struct Name {
        const char* file;
        std::size_t index;  // record, 0 the first after the header
        const char* bh;
        const char* bhname;
    };
    const Name names[] = {
        {"catalogues/bhgjj/gjj31.tsv", 0, "01", "合  计:总  计"},
        {"catalogues/bhgjj/gjj31.tsv", 7, "08", "其中聘任制:小  计"},
        {"catalogues/bhgjj/gjj34.tsv", 8, "09", "    其中获：博士学位"},
        {"catalogues/bhgjj/gjj34.tsv", 9, "10", "            硕士学位"},
        {"catalogues/bhgjj/gjj263.tsv", 0, "01", "  总  计"},
        {"catalogues/bhgjj/gjj42.tsv", 0, "01", "总   计"},
        {"catalogues/bhgjj/gjj42.tsv", 8, "09", "三、生活用房"},
        {"catalogues/bhgjj/gjj412.tsv", 1, "02", "非学校产权"},
        {"catalogues/bhgjj/gjj264.tsv", 2, "03", "自考助学班"},
    };
    for (const Name& n : names) {
        const auto rows = model::tsvLines(model::shippedFile(n.file));
        ASSERT_GT(rows.size(), n.index + 1) << n.file;
        EXPECT_EQ(rows[n.index + 1][1], n.bh) << n.file;
        EXPECT_EQ(rows[n.index + 1][2], n.bhname) << n.file;
    }
}

// The print preparations read the blank-form rows of 921 and 922 from bhgjj3.
TEST(OtherTablesDetail, BlankFormRowsOfTheCodedTables)
{
    for (const char* t : {"gjj921", "gjj922"}) {
        const auto rows = model::tsvLines(model::shippedFile(std::string("catalogues/bhgjj3/") + t + ".tsv"));
        ASSERT_EQ(rows.size(), 8u) << t;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i][0], t);
            EXPECT_EQ(rows[i][1], std::to_string(i) + "00");
        }
    }
}

TEST(OtherTablesDetail, RetiredTablesAreListedApart)
{
    std::vector<std::string> retired;
    for (const TableLayout* l : model::layoutsOf(TableKind::Retired))
        retired.push_back(l->name);
    EXPECT_NE(std::find(retired.begin(), retired.end(), "gjj41"), retired.end());
    EXPECT_NE(std::find(retired.begin(), retired.end(), "gjj92"), retired.end());
    for (const char* t : {"gjj411", "gjj412", "gjj921", "gjj922"})
        EXPECT_EQ(std::find(retired.begin(), retired.end(), t), retired.end()) << t;
}

}  // namespace
