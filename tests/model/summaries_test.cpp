// Layouts of the summary, transcription and print tables, and the row
// catalogues of the summary tables.
#include "engine/text.h"
#include "model/layout.h"
#include "model/layout_checks.h"
#include "model/shipped.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qv::model {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Rows and cells of every summary table as its builder gives them.
struct Size {
    const char* table;
    int rows;
    int cells;
};

const Size kSizes[] = {
    {"gjz11", 1, 0},     {"gjz12", 10, 8},    {"gjz131", 21, 7},   {"gjz132", 21, 7},   {"gjz133", 21, 7},
    {"gjz134", 21, 7},   {"gjz135", 21, 7},   {"gjz211", 28, 17},  {"gjz212", 28, 17},  {"gjz213", 28, 17},
    {"gjz221", 15, 16},  {"gjz222", 15, 16},  {"gjz223", 15, 16},  {"gjz224", 21, 12},  {"gjz311", 22, 12},
    {"gjz312", 22, 12},  {"gjz313", 29, 12},  {"gjz314", 27, 14},  {"gjz315", 21, 12},  {"gjz321", 28, 12},
    {"gjz322", 29, 12},  {"gjz323", 28, 12},  {"gjz324", 24, 14},  {"gjz331", 15, 9},   {"gjz411", 20, 16},
    {"gjz4121", 33, 8},  {"gjz4122", 33, 8},  {"gjz4123", 33, 8},  {"gjz4211", 9, 16},  {"gjz4212", 9, 16},
    {"gjz4213", 9, 16},  {"gjz422", 9, 7},    {"gjz43", 10, 7},    {"gjz511", 15, 9},   {"gjz512", 21, 9},
    {"gjz521", 13, 9},   {"gjz522", 6, 16},   {"gjz523", 33, 3},   {"gjz524", 3, 6},    {"gjz531", 12, 4},
    {"gjz532", 12, 4},   {"gjz533", 12, 4},   {"gjz534", 12, 4},   {"gjz54", 18, 10},   {"gjz611", 5, 14},
    {"gjz612", 26, 14},  {"gjz613", 16, 14},  {"gjz614", 2, 14},   {"gjz62", 7, 12},    {"gjz631", 7, 14},
    {"gjz632", 7, 14},   {"gjz633", 7, 14},   {"gjz634", 7, 14},   {"gjz641", 16, 13},  {"gjz642", 16, 13},
    {"gjz643", 16, 13},  {"gjz644", 16, 13},  {"gjz651", 19, 10},  {"gjz652", 19, 10},  {"gjz653", 19, 10},
    {"gjz654", 19, 10},  {"gjz661", 18, 6},   {"gjz662", 18, 6},   {"gjz663", 18, 6},   {"gjz664", 18, 6},
    {"gjz67", 8, 14},    {"gjz68", 16, 6},    {"gjz691", 11, 10},  {"gjz692", 11, 10},  {"gjz693", 11, 10},
    {"gjz711", 8, 12},   {"gjz712", 8, 14},   {"gjz721", 15, 6},   {"gjz722", 15, 6},   {"gjz723", 15, 6},
    {"gjz724", 15, 6},   {"gjz91", 1, 33},    {"gjz921", 7, 2},    {"gjz922", 7, 6},
};

// Summary tables that repeat a base table row for row.
const std::map<std::string, std::string> kRowForRow = {
    {"gjz411", "gjj221"},  {"gjz4121", "gjj222"}, {"gjz4122", "gjj222"}, {"gjz4123", "gjj222"},
    {"gjz4211", "gjj231"}, {"gjz4212", "gjj231"}, {"gjz4213", "gjj231"}, {"gjz422", "gjj232"},
    {"gjz43", "gjj24"},    {"gjz521", "gjj261"},  {"gjz522", "gjj262"},  {"gjz523", "gjj263"},
    {"gjz524", "gjj264"},  {"gjz531", "gjj27"},   {"gjz532", "gjj27"},   {"gjz533", "gjj27"},
    {"gjz534", "gjj27"},   {"gjz54", "gjj28"},    {"gjz631", "gjj32"},   {"gjz632", "gjj32"},
    {"gjz633", "gjj32"},   {"gjz634", "gjj32"},   {"gjz641", "gjj33"},   {"gjz642", "gjj33"},
    {"gjz643", "gjj33"},   {"gjz644", "gjj33"},   {"gjz651", "gjj34"},   {"gjz652", "gjj34"},
    {"gjz653", "gjj34"},   {"gjz654", "gjj34"},   {"gjz661", "gjj35"},   {"gjz662", "gjj35"},
    {"gjz663", "gjj35"},   {"gjz664", "gjj35"},   {"gjz691", "gjj37"},   {"gjz692", "gjj37"},
    {"gjz693", "gjj37"},   {"gjz721", "gjj42"},   {"gjz722", "gjj42"},   {"gjz723", "gjj42"},
    {"gjz724", "gjj42"},   {"gjz91", "gjj91"},
};

Rows records(std::string_view path)
{
    Rows out = tsvLines(shippedFile(path));
    EXPECT_FALSE(out.empty()) << path;
    if (!out.empty()) {
        EXPECT_EQ(out.front(), (std::vector<std::string>{"tabcode", "bh", "bhname"})) << path;
        out.erase(out.begin());
    }
    return out;
}

std::vector<std::string> names(const Rows& rows)
{
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(r.at(2));
    return out;
}

using test::fieldOf;

bool numeric(const engine::Field& f) { return f.type == engine::FieldType::Numeric; }

TEST(SummaryTables, SizesAreTheBuildersRowsAndCells)
{
    ASSERT_EQ(summaryTables().size(), std::size(kSizes));
    for (std::size_t i = 0; i < std::size(kSizes); ++i) {
        const TableLayout& l = *summaryTables()[i];
        const Size& s = kSizes[i];
        EXPECT_EQ(l.name, s.table) << "run order";
        EXPECT_EQ(l.rowCount, s.rows) << s.table;
        EXPECT_EQ(static_cast<int>(l.values.size()), s.cells) << s.table;
    }
    const TableLayout& g92 = layout("gjz92");
    EXPECT_EQ(g92.kind, TableKind::Retired);
    EXPECT_EQ(g92.rowCount, 1);
    EXPECT_EQ(g92.values.size(), 14u);
}

// The list of the windows and the table list agree: codes, order, titles.
TEST(SummaryTables, FollowTheTableListWithItsTitles)
{
    std::vector<std::pair<std::string, std::string>> listed;
    for (const auto& r : tsvLines(shippedFile("catalogues/bhgjj1.tsv")))
        if (r.at(0).rfind("gjz", 0) == 0)
            listed.emplace_back(r.at(0), r.at(2));
    ASSERT_EQ(listed.size(), 79u);
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const TableLayout& l = *summaryTables()[i];
        EXPECT_EQ(l.name, listed[i].first);
        EXPECT_EQ(l.title, listed[i].second) << l.name;
        EXPECT_EQ(l.form, "高综" + l.name.substr(3));
        EXPECT_EQ(l.kind, TableKind::Summary);
        EXPECT_EQ(l.folder, "data");
    }
    EXPECT_EQ(listEntry(layout("gjz4121")), "gjz4121 招生、在校学生来源情况(总计)");
    EXPECT_EQ(listEntry(layout("gjz11")), "gjz11   面表");
    const auto withRows = summaryTablesWithRows();
    ASSERT_EQ(withRows.size(), 78u);
    EXPECT_EQ(withRows.front()->name, "gjz12");
    EXPECT_EQ(withRows.back()->name, "gjz922");
}

class Summary : public ::testing::TestWithParam<Size> {};

// The unit stamp, the row number, the row name (column A of the header
// template), then the cells x1..xK; numbers wide enough for national totals.
TEST_P(Summary, RecordIsStampRowAndCells)
{
    const TableLayout& l = layout(GetParam().table);
    if (l.name == "gjz11") {
        std::vector<std::string> f;
        for (const auto& x : l.fields)
            f.push_back(x.name);
        EXPECT_EQ(f, (std::vector<std::string>{"provcode", "provname", "yzbm", "dwdz", "lxdh", "dzxx", "dwfzr", "tbr"}));
        EXPECT_GE(fieldOf(l, "provname")->width, 60);  // a school's name at school level
        return;
    }
    ASSERT_GE(l.fields.size(), 5u);
    EXPECT_EQ(l.fields[0].name, "provcode");
    EXPECT_GE(l.fields[0].width, 5);  // a school code at school level
    EXPECT_EQ(l.fields[1].name, "provname");
    EXPECT_GE(l.fields[1].width, 60);
    EXPECT_EQ(l.fields[2].name, "bh");
    EXPECT_EQ(l.fields[2].width, l.key == RowKey::Bh3 ? 3 : 2);
    EXPECT_EQ(l.fields[3].name, "bhname");
    EXPECT_EQ(l.fields[3].width, 60);
    EXPECT_EQ(l.sheetField, 4);
    ASSERT_EQ(l.fields.size(), 4 + l.values.size());
    for (std::size_t k = 0; k < l.values.size(); ++k) {
        const engine::Field& f = l.fields[4 + k];
        EXPECT_EQ(f.name, "x" + std::to_string(k + 1));
        EXPECT_EQ(l.values[k].field, f.name);
        const bool text = (l.name == "gjz921" || l.name == "gjz922") && k == 0;
        EXPECT_EQ(f.type, text ? engine::FieldType::Char : engine::FieldType::Numeric) << l.name << "." << f.name;
        if (!text) {
            EXPECT_GE(f.width - f.decimals, 12) << l.name << "." << f.name;
        }
    }
    EXPECT_EQ(l.catalogue, l.key == RowKey::Bh3 ? "bhgjj2" : "bhgjj");
    EXPECT_EQ(l.tabcode, l.name);
    EXPECT_EQ(l.keyField, "bh");
}

TEST_P(Summary, CaptionBlockTilesTheGrid)
{
    const TableLayout& l = layout(GetParam().table);
    EXPECT_EQ(l.captionRows > 0, !l.values.empty()) << l.name;
    test::expectCaptionTilesTheGrid(l);
}

// bhgjj holds rows '01' to R of every summary table but the cover sheet.
TEST_P(Summary, CatalogueNamesEveryRow)
{
    const TableLayout& l = layout(GetParam().table);
    const std::string path = "catalogues/bhgjj/" + l.name + ".tsv";
    if (l.name == "gjz11") {
        EXPECT_TRUE(shippedFile(path).empty());
        return;
    }
    const Rows rows = records(path);
    ASSERT_EQ(static_cast<int>(rows.size()), l.rowCount) << l.name;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].at(0), l.name);
        const std::string bh = (i < 9 ? "0" : "") + std::to_string(i + 1);
        EXPECT_EQ(rows[i].at(1), bh) << l.name;
        EXPECT_FALSE(engine::trim(rows[i].at(2)).empty()) << l.name << " " << bh;
        EXPECT_LE(engine::gbkWidth(rows[i].at(2)), fieldOf(l, "bhname")->width) << rows[i].at(2);
    }
}

INSTANTIATE_TEST_SUITE_P(All, Summary, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.table); });

// A row-for-row summary repeats its base table's rows, cells and caption,
// each cell two digits wider than the cell it sums.
TEST(SummaryTables, RowForRowTablesRepeatTheirBaseTable)
{
    for (const auto& [name, base] : kRowForRow) {
        SCOPED_TRACE(name);
        const TableLayout& s = layout(name);
        const TableLayout& b = layout(base);
        EXPECT_EQ(s.source, base);
        EXPECT_EQ(s.rowCount, b.rowCount);
        if (base != "gjj91") {  // one row per school, named in no catalogue
            const Rows own = records("catalogues/bhgjj/" + name + ".tsv");
            const Rows theirs = records("catalogues/bhgjj/" + base + ".tsv");
            EXPECT_EQ(names(own), names(theirs));
            for (std::size_t i = 0; i < own.size() && i < theirs.size(); ++i)
                EXPECT_EQ(own[i].at(1), theirs[i].at(1));
        }
        // Buildings: cell 6 sums the floor area used alone, x7 of table 42.
        const std::vector<int> cells = base == "gjj42" ? std::vector<int>{1, 2, 3, 4, 5, 7} : std::vector<int>{};
        const std::size_t k = cells.empty() ? b.values.size() : cells.size();
        ASSERT_EQ(s.values.size(), k);
        for (std::size_t i = 0; i < k; ++i) {
            const engine::Field& from = *fieldOf(b, "x" + std::to_string(cells.empty() ? int(i) + 1 : cells[i]));
            const engine::Field& to = *fieldOf(s, "x" + std::to_string(i + 1));
            EXPECT_EQ(to.decimals, from.decimals) << to.name;
            EXPECT_EQ(to.width, from.width + 2) << to.name;
        }
        if (cells.empty()) {
            const auto has = [&](const CaptionCell& c) {
                return std::any_of(s.caption.begin(), s.caption.end(), [&](const CaptionCell& o) {
                    return o.text == c.text && o.row == c.row && o.col == c.col && o.rowSpan == c.rowSpan &&
                           o.colSpan == c.colSpan;
                });
            };
            for (const CaptionCell& c : b.caption) {
                // The base form's "编号" over both row columns heads them apart.
                if (c.col == 0 && c.colSpan == 2 && (c.text == "编号" || c.text == "编\n号")) {
                    EXPECT_TRUE(has({c.row, 0, c.rowSpan, 1, "项    目"}));
                    EXPECT_TRUE(has({c.row, 1, c.rowSpan, 1, "编\n号"}));
                    continue;
                }
                EXPECT_TRUE(has(c)) << c.text;
            }
        }
    }
    for (const TableLayout* l : summaryTables())
        if (!kRowForRow.count(l->name)) {
            EXPECT_TRUE(l->source.empty()) << l->name;
        }
}

// 921 and 922 take their rows from bhgjj2 in stored order (the head-row codes
// of their base tables), their transcriptions from bhgjj by number, their
// blank forms from bhgjj3: the same seven names everywhere.
TEST(SummaryTables, OwnershipRowsAgreeInTheThreeCatalogues)
{
    for (const std::string t : {"gjz921", "gjz922"}) {
        SCOPED_TRACE(t);
        const Rows two = records("catalogues/bhgjj2/" + t + ".tsv");
        const Rows three = records("catalogues/bhgjj3/" + t + ".tsv");
        const Rows one = records("catalogues/bhgjj/" + t + ".tsv");
        const Rows base = records("catalogues/bhgjj2/gjj" + t.substr(3) + ".tsv");
        ASSERT_EQ(two.size(), 7u);
        EXPECT_EQ(two, three);
        EXPECT_EQ(names(one), names(two));
        for (std::size_t i = 0; i < two.size(); ++i) {
            EXPECT_EQ(two[i].at(1), std::to_string(i + 1) + "00");
            EXPECT_EQ(two[i].at(2), base.at(i).at(2));
        }
    }
}

// glgjzNNN: the fields of its summary table in the same order, in local.
TEST(TranscriptionTables, SummaryByUnitHasItsSummarysFields)
{
    for (const TableLayout* s : summaryTablesWithRows()) {
        const TableLayout* t = transcriptionOf(s->name);
        ASSERT_NE(t, nullptr) << s->name;
        EXPECT_EQ(t->name, "gl" + s->name);
        EXPECT_EQ(t->kind, TableKind::Transcription);
        EXPECT_EQ(t->folder, "local");
        EXPECT_EQ(t->source, s->name);
        EXPECT_EQ(t->rowCount, s->rowCount);
        EXPECT_EQ(t->sheetField, 4);
        ASSERT_EQ(t->fields.size(), s->fields.size()) << s->name;
        for (std::size_t i = 0; i < s->fields.size(); ++i) {
            EXPECT_EQ(t->fields[i].name, s->fields[i].name);
            EXPECT_EQ(t->fields[i].type, s->fields[i].type);
            EXPECT_EQ(t->fields[i].width, s->fields[i].width);
        }
        // The national line's provname: the row name cut to 50 bytes.
        EXPECT_GE(fieldOf(*t, "provname")->width, 50);
        EXPECT_EQ(t->catalogue, "bhgjj");
    }
    EXPECT_EQ(transcriptionOf("gjz11"), nullptr);
    EXPECT_EQ(layout("glgjz92").kind, TableKind::Retired);
    EXPECT_EQ(layout("glgjz921").fields[4].type, engine::FieldType::Char);  // x1 text, written blank
}

// glgjjNNN: fields 1 to 4 the unit's code and name, the school's code and
// name; the label (column A of the base table's header template) at field 13,
// 14 in the per-major tables, the row code after it, then the cells.
TEST(TranscriptionTables, BaseByGroupHeadLabelRowCodeAndCells)
{
    const std::vector<std::string> order = {
        "gjj211", "gjj212", "gjj213", "gjj214", "gjj221", "gjj222", "gjj231", "gjj232", "gjj24",
        "gjj25",  "gjj261", "gjj262", "gjj263", "gjj264", "gjj27",  "gjj28",  "gjj31",  "gjj32",
        "gjj33",  "gjj34",  "gjj35",  "gjj36",  "gjj37",  "gjj38",  "gjj411", "gjj412", "gjj42",
    };
    std::vector<std::string> run;
    for (const TableLayout* b : transcribedBaseTables())
        run.push_back(b->name);
    EXPECT_EQ(run, order);

    std::vector<std::string> all = order;
    all.insert(all.end(), {"gjj91", "gjj921", "gjj922"});
    for (const std::string& name : all) {
        SCOPED_TRACE(name);
        const TableLayout& b = layout(name);
        const TableLayout* t = transcriptionOf(name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->name, "gl" + name);
        EXPECT_EQ(t->folder, "local");
        EXPECT_EQ(t->source, name);
        const bool majors = b.key == RowKey::Zydm;
        ASSERT_GT(t->fields.size(), 15u);
        EXPECT_EQ(t->fields[0].name, "dwdm");
        EXPECT_EQ(t->fields[1].name, "dwmc");
        EXPECT_EQ(t->fields[2].name, "xxdm");
        EXPECT_EQ(t->fields[3].name, "xxmc");
        EXPECT_TRUE(t->hasField("bxlx") && t->hasField("xxjbz"));
        const auto label = std::find_if(t->fields.begin(), t->fields.end(), [](const engine::Field& f) {
            return f.name == "bhname" || f.name == "zydmname" || f.name == "zydmname2";
        });
        ASSERT_NE(label, t->fields.end());
        EXPECT_EQ(label - t->fields.begin() + 1, majors ? 14 : 13);
        EXPECT_EQ(t->sheetField, majors ? 14 : 13);
        EXPECT_EQ((label + 1)->name, majors ? "zydm" : "bh");
        if (majors) {
            EXPECT_EQ(t->fields[12].name, "zydmname1");
        }
        EXPECT_GE(label->width, 80);
        // Every field of the base table but its memo, its cells two digits wider.
        for (const engine::Field& f : b.fields) {
            if (f.type == engine::FieldType::Memo)
                continue;
            const engine::Field* g = fieldOf(*t, f.name);
            ASSERT_NE(g, nullptr) << f.name;
            EXPECT_EQ(g->type, f.type) << f.name;
            if (numeric(f)) {
                EXPECT_EQ(g->width, f.width + 2) << f.name;
                EXPECT_EQ(g->decimals, f.decimals) << f.name;
            }
        }
        EXPECT_EQ(t->fields.size(), b.fields.size() + 2 -
                                        std::count_if(b.fields.begin(), b.fields.end(), [](const engine::Field& f) {
                                            return f.type == engine::FieldType::Memo;
                                        }));
    }
    EXPECT_EQ(transcriptionOf("gjj11"), nullptr);
    EXPECT_EQ(transcriptionOf("gjj93"), nullptr);
}

// A print table holds every field of the tables whose rows it takes, each at
// least as wide as there; its report layouts are named.
TEST(PrintTables, HoldTheFieldsOfEverySourceAndNameTheirLayouts)
{
    const auto holds = [](const TableLayout& p, const TableLayout& src) {
        for (const engine::Field& f : src.fields) {
            const engine::Field* g = fieldOf(p, f.name);
            ASSERT_NE(g, nullptr) << p.name << " lacks " << f.name << " of " << src.name;
            EXPECT_EQ(g->type, f.type) << p.name << "." << f.name;
            EXPECT_GE(g->width - g->decimals, f.width - f.decimals) << p.name << "." << f.name;
            EXPECT_GE(g->decimals, f.decimals) << p.name << "." << f.name;
        }
    };
    const std::vector<std::string> baseList = {
        "gjj11",  "gjj211", "gjj212", "gjj213", "gjj214", "gjj221", "gjj222", "gjj231", "gjj232", "gjj24", "gjj25",
        "gjj261", "gjj262", "gjj263", "gjj264", "gjj27",  "gjj28",  "gjj31",  "gjj32",  "gjj33",  "gjj34", "gjj35",
        "gjj36",  "gjj37",  "gjj38",  "gjj411", "gjj412", "gjj42",  "gjj91",  "gjj921", "gjj922", "gjj93",
    };
    for (const std::string& name : baseList) {
        const TableLayout* p = printTableOf(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_EQ(p->kind, TableKind::Print);
        EXPECT_EQ(p->folder, "local");
        EXPECT_EQ(p->source, name);
        holds(*p, layout(name));
        if (const TableLayout* t = transcriptionOf(name))
            holds(*p, *t);
        EXPECT_NE(std::find(p->reports.begin(), p->reports.end(), "p" + name), p->reports.end()) << name;
    }
    for (const TableLayout* s : summaryTables()) {
        const TableLayout* p = printTableOf(s->name);
        ASSERT_NE(p, nullptr) << s->name;
        holds(*p, *s);
        if (const TableLayout* t = transcriptionOf(s->name))
            holds(*p, *t);
        EXPECT_FALSE(p->reports.empty()) << s->name;
    }
    for (const char* t : {"gjj211", "gjj212", "gjj213", "gjj214", "gjj25"}) {
        const TableLayout* fk = disciplineTableOf(t);
        ASSERT_NE(fk, nullptr) << t;
        EXPECT_EQ(fk->name, std::string(t) + "fk");
        EXPECT_EQ(fk->folder, "local");
        holds(*printTableOf(t), *fk);
        holds(*fk, layout(t));
    }
    const auto reports = [](const char* table) { return layout(table).reports; };
    EXPECT_EQ(reports("pgjj213"), (std::vector<std::string>{"epgjj213", "epgjj213k", "epgjj213kx", "epgjj213x",
                                                            "pgjj213", "pgjj213fk", "glpgjj213"}));
    EXPECT_EQ(reports("pgjj261"), (std::vector<std::string>{"epgjj261k", "pgjj261", "glpgjj261"}));
    EXPECT_EQ(reports("pgjj91"), (std::vector<std::string>{"epgjj91", "pgjj91", "pgjj91x"}));
    EXPECT_EQ(reports("pgjj921"), (std::vector<std::string>{"epgjj921k", "pgjj921"}));
    EXPECT_EQ(reports("pgjz12"), (std::vector<std::string>{"pgjz12", "pgjz12gl"}));
    EXPECT_EQ(reports("pgjz11"), (std::vector<std::string>{"pgjz12"}));
    EXPECT_EQ(reports("pgjz91"), (std::vector<std::string>{"pgjz91", "pgjz91gl", "pgjz91glx"}));
    EXPECT_EQ(reports("pgjz922"), (std::vector<std::string>{"pgjz922k", "pgjz922"}));
    EXPECT_EQ(reports("pgjz4121"), (std::vector<std::string>{"pgjz4121"}));
    EXPECT_EQ(printTableOf("gjj41"), nullptr);
}

// The header templates of the summary tables (their transcriptions are
// written into the same ones) and the start rows of excelh agree with the
// layouts: column A takes the row name, the caption block ends right above
// the column-number row, the data start below it.
TEST(SummaryTemplates, AgreeWithTheLayoutsAndTheStartRows)
{
    std::map<std::string, int> start;
    for (const auto& r : tsvLines(shippedFile("catalogues/excelh.tsv")))
        if (r.at(0) != "tabcode")
            start[r.at(0)] = std::stoi(r.at(1));
    for (const TableLayout* l : summaryTables()) {
        SCOPED_TRACE(l->name);
        std::map<std::string, std::vector<std::string>> lines;
        for (const auto& r : tsvLines(shippedFile("templates/bt" + l->name + ".tsv")))
            if (!r.empty() && r[0].rfind("#", 0) != 0)
                lines[r[0]] = std::vector<std::string>(r.begin() + 1, r.end());
        ASSERT_FALSE(lines.empty());
        const auto number = [&](const char* key) { return lines.count(key) ? std::stoi(lines[key].at(0)) : 0; };
        if (l->name == "gjz11") {
            EXPECT_FALSE(start.count(l->name));
            EXPECT_EQ(lines["textcols"], std::vector<std::string>{"A:D"});
            const auto all = tsvLines(shippedFile("templates/btgjz11.tsv"));
            std::vector<std::vector<std::string>> maps;
            for (const auto& r : all)
                if (r.at(0) == "map")
                    maps.push_back(r);
            EXPECT_EQ(maps, (std::vector<std::vector<std::string>>{{"map", "7", "1", "4"}, {"map", "11", "5", "8"}}));
            continue;
        }
        ASSERT_TRUE(start.count(l->name));
        EXPECT_EQ(number("start"), start.at(l->name));
        EXPECT_EQ(number("first"), l->sheetField);
        EXPECT_EQ(l->fields.at(static_cast<std::size_t>(l->sheetField - 1)).name, "bhname");
        EXPECT_EQ(number("caption") + l->captionRows, number("numbers"));
        EXPECT_EQ(number("numbers") + 1, number("start"));
        EXPECT_GT(number("caption"), number("title"));
    }
    // The base tables' transcriptions start where their base tables do.
    for (const TableLayout* b : transcribedBaseTables())
        EXPECT_TRUE(start.count(b->name)) << b->name;
    for (const char* b : {"gjj921", "gjj922"})
        EXPECT_TRUE(start.count(b)) << b;
}

TEST(Layouts, NamesAreUniqueAndFitTheTableFormat)
{
    std::set<std::string> seen;
    for (const TableLayout& l : layouts()) {
        EXPECT_TRUE(seen.insert(l.name).second) << l.name;
        EXPECT_LE(l.fields.size(), 255u) << l.name;
        int record = 1;
        std::set<std::string> fields;
        for (const auto& f : l.fields) {
            EXPECT_LE(engine::gbkWidth(f.name), 10) << l.name << "." << f.name;
            EXPECT_TRUE(fields.insert(f.name).second) << l.name << "." << f.name;
            record += f.width;
        }
        EXPECT_LE(record, 65500) << l.name;
        EXPECT_EQ(findLayout(engine::asciiLower(l.name)), &l);
    }
    EXPECT_EQ(findLayout(" GJZ4121 "), &layout("gjz4121"));
}

}  // namespace
}  // namespace qv::model
