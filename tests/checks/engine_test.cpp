// The check engine on its own: number rendering, and the per-major path with a
// small spec over table 212's layout.
#include "checks/check.h"
#include "checks/permajor.h"
#include "checks/fixture.h"
#include "checks/studentchecks.h"

#include "engine/paths.h"
#include "model/layout.h"
#include "model/progs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace qv::checks::test {
namespace {

TEST(CheckEngine, NumbersRenderRightAlignedInTenRounded)
{
    const std::vector<std::pair<engine::Decimal, std::string>> cases = {
        {engine::Decimal(12), "        12"},
        {engine::Decimal(0), "         0"},
        {engine::Decimal(1234), "      1234"},
        {engine::Decimal::parse("2.5"), "         3"},
        {engine::Decimal::parse("-2.5"), "        -3"},
        {engine::Decimal::parse("-0.4"), "         0"},
        {engine::Decimal(12345678901LL), "12345678901"},
    };
    for (const auto& [v, s] : cases)
        EXPECT_EQ(num(v), s) << v.toString();
    EXPECT_EQ(fill("列3[{}]<列4[{}]", {engine::Decimal(1), engine::Decimal(20)}), "列3[         1]<列4[        20]");
}

// The college major catalogue with one major.
void majorCatalogue()
{
    engine::Table cat = engine::Table::create(engine::localDir() / "gxzydm", {engine::C("zydm", 7)});
    cat.appendBlank().setText("zydm", "0101011");
    cat.save();
}

CheckSpec perMajorSpec()
{
    CheckSpec s;
    s.table = "gjj212";
    s.perMajor = true;
    s.catalogues = {{"gxzydm", "zydm"}};
    s.kinds = "15";
    s.slotOf = categorySlots({{"001", 1, 0}, {"212", 5, 6}});
    s.outOfRange = "非正规招生形式";
    s.rows = {RowFn([](const Row& r, Context& c) {
        if (r.detail() && !c.catalogue("gxzydm").seek(r.major().substr(0, 7)))
            c.add(c.ruleAt(r.code(), "专业代码(" + r.key() + ")", " 超界"));
    })};
    s.school = {ColumnRules{1, 12, {{{5}, Op::Ne, {6}, "行212[{}]<>行212分专业之和[{}]"}}}};
    return s;
}

TEST(CheckEngine, PerMajorRowsSlotsAndRepeatedSummaryRows)
{
    Root r;
    r.school("10001");
    majorCatalogue();
    const auto major = [&](const std::string& zydm, long x1) {
        r.row("gjj212", "10001", "", {{1, x1}}, {{"zydm", zydm}, {"zydmname1", "名称"}, {"zydmname2", "名称"}});
    };
    major("212", 5);
    major("212", 0);         // a repeated summary row: one line, both added
    major("2120101011", 2);  // detail rows of one major, twice: no line
    major("2120101011", 2);
    major("2129999999", 3);  // not in the catalogue
    major("310", 0);         // a category outside the list
    run(perMajorSpec(), true, true);
    const std::string p = "gjj212->学校(10001)->";
    EXPECT_EQ(r.log(), (std::vector<std::string>{
                           header("gjj212"),
                           p + "专业(212       )==>重复录入",
                           p + "专业代码(2129999999)==> 超界",
                           p + "专业(310       )==>非正规招生形式",
                           p + "列号[1]==>行212[         5]<>行212分专业之和[         7]",
                       }));

    std::filesystem::remove(engine::localDir() / "gxzydm.dbf");
    run(perMajorSpec(), true, true);
    EXPECT_EQ(r.log(), (std::vector<std::string>{header("gjj212"), r.path("local", "gxzydm") + ".dbf 不存在  无法校验"}));
}

}  // namespace
}  // namespace qv::checks::test

namespace qv::checks::test {
namespace {

// The slot array is the engine's: a spec names slots as high as it likes,
// and a slot no row reached reads zero.
TEST(CheckEngine, SlotsGrowToWhatTheRowsAndRulesUse)
{
    Root r;
    r.school("10001");
    majorCatalogue();
    r.row("gjj212", "10001", "", {{1, 4}, {12, 3}}, {{"zydm", "212"}, {"zydmname1", "名称"}, {"zydmname2", "名称"}});
    CheckSpec s = perMajorSpec();
    s.slotOf = categorySlots({{"212", 45, 46}});
    s.school = {ColumnRules{1, 12, {{{45}, Op::Ne, {46, 90}, "行212[{}]<>行212分专业之和[{}]"}}},
                SlotRule{{}, cell(45, 12), Op::Gt, cell(120, 1), "列12[{}]>[{}]"}};
    run(s, true, true);
    const std::string p = "gjj212->学校(10001)->";
    EXPECT_EQ(r.log(), (std::vector<std::string>{
                           header("gjj212"),
                           p + "列号[1]==>行212[         4]<>行212分专业之和[         0]",
                           p + "列号[12]==>行212[         3]<>行212分专业之和[         0]",
                           p + "列12[         3]>[         0]",
                       }));
}

// Row rules ask data tests; a row meets only the rules its category, its
// major code, its years of study, its school's kind and its cells let through.
TEST(CheckEngine, RowTestsPickTheRulesOfEachRow)
{
    Root r;
    r.school("10001");
    r.school("50001");
    const auto major = [&](const std::string& code, const std::string& zydm, const std::string& nz, const Cells& cells) {
        r.row("gjj212", code, "", cells, {{"zydm", zydm}, {"nz", nz}, {"zydmname1", "名称"}, {"zydmname2", "名称"}});
    };
    major("10001", "212", "3", {{1, 1}});
    major("10001", "2120101011", "4", {});
    major("10001", "213", "", {{2, 5}});
    major("50001", "213", "2", {});
    CheckSpec s;
    s.table = "gjj212";
    s.perMajor = true;
    s.kinds = "15";
    s.slotOf = categorySlots({{"212", 1, 2}, {"213", 3, 4}});
    const auto always = [](RowTest when, const char* text) {
        return RowRule{std::move(when), ColSum{}, Op::Always, ColSum{}, text};
    };
    s.rows = {
        always(allOf({permajor::categoryIn({"212", "213"}), permajor::detailRow()}), "A"),
        always(both(permajor::categoryIn({"212"}), permajor::categoryIn({"213"})), "B"),  // no row is both
        always(allOf({permajor::summaryRow(), permajor::nzFrom('3')}), "C"),
        always(rowKindNotIn("1"), "D"),
        always(allOf({permajor::categoryIn({"213"}), zeroAt(1), nonzeroAt(2)}), "E"),
        always(both(keyLength(3), permajor::categoryIn({"212", "2120"})), "F"),  // a code of four is no category
        RowFn(permajor::nzIn("4"), [](const Row& row, Context& c) { c.add(c.rule(row, "G")); }),
    };
    run(s, true, true);
    const std::string p = "gjj212->学校(10001)->专业(";
    EXPECT_EQ(r.log(), (std::vector<std::string>{
                           header("gjj212"),
                           p + "212       )==>C",
                           p + "212       )==>F",
                           p + "2120101011)==>A",
                           p + "2120101011)==>G",
                           p + "213       )==>E",
                           "gjj212->学校(50001)->专业(213       )==>D",
                       }));
}

// A key test is the text rule: "0" is met by every row number beginning with it.
TEST(CheckEngine, KeyTestsBeginWithTheKey)
{
    Root r;
    r.school("10001");
    for (const char* bh : {"01", "02", "10"})
        r.row("gjj28", "10001", bh, {{1, bh[1] == '2' ? 0 : 7}});
    CheckSpec s;
    s.table = "gjj28";
    s.kinds = "*";
    s.slotOf = fixedRows(10);
    s.rows = {
        RowRule{keyIs("0"), ColSum{}, Op::Always, ColSum{}, "0"},
        RowRule{both(keyIs("1"), rowKindIn("1")), ColSum{}, Op::Always, ColSum{}, "1"},
        RowRule{both(keyIs("0"), nonzeroAt(1)), col(1), Op::Ne, ColSum{}, "[{}]"},
    };
    run(s, true, true);
    const std::string p = "gjj28->学校(10001)->编号(";
    EXPECT_EQ(r.log(), (std::vector<std::string>{
                           header("gjj28"),
                           p + "01)==>0",
                           p + "01)==>[         7]",
                           p + "02)==>0",
                           p + "10)==>1",
                       }));
}

// A catalogue's codes looked up by their beginnings, short and long.
TEST(CheckEngine, CatalogueCodesFoundByTheirBeginnings)
{
    Root r;
    engine::Table t = engine::Table::create(engine::localDir() / "yjzydm", {engine::C("zydm", 10)});
    for (const char* code : {"0101011234", "0201", "0301011   "})
        t.appendBlank().setText("zydm", code);
    const auto table = std::make_shared<engine::Table>(std::move(t));
    const Source s("yjzydm", table, {table->fieldIndex("zydm")});
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},          {"0", true},           {"0101011", true},     {"0101012", false},
        {"0201", true},      {"0201    ", true},    {"0201     x", false}, {"01010112", true},
        {"0101011234", true}, {"0101011235", false}, {"0301011   ", true},  {"0301011    ", false},
    };
    for (const auto& [prefix, found] : cases) {
        EXPECT_EQ(s.has(prefix), found) << "[" << prefix << "]";
        EXPECT_EQ(s.seek(prefix).has_value(), found) << "[" << prefix << "]";
    }
    const auto none = std::make_shared<engine::Table>(
        engine::Table::create(engine::localDir() / "gxzydm", {engine::C("zydm", 7)}));
    EXPECT_FALSE(Source("gxzydm", none, {none->fieldIndex("zydm")}).has(""));
}

// Sums of whole cells and of cells with places give the same lines: x2, x5
// and x7 are kept with two places here, so their sums are made as decimals.
// School 10003's row 03 holds whole figures whose sums pass 2^32 beside
// 0.1 + 0.2 = 0.3; school 10004's columns sum whole figures past 2^32.
TEST(CheckEngine, RowSumsOfWholeCellsAndOfCellsWithPlaces)
{
    Root r;
    r.school("10001");
    engine::Structure fields = model::createTable("gjj28").structure();
    for (engine::Field& f : fields)
        if (f.name == "x2" || f.name == "x5" || f.name == "x7")
            f.decimals = 2;
    engine::Table::create(model::tablePath("gjj28"), fields).save();
    r.row("gjj28", "10001", "01", {{1, 5}, {2, 2}, {3, 3}});
    r.school("10002");
    r.row("gjj28", "10002", "01", {{1, 5}, {3, 3}});
    r.row("gjj28", "10002", "02", {{1, 4}, {3, 7}});
    r.school("10003");
    r.row("gjj28", "10003", "03", {{1, 7000000000}, {3, 3000000000}, {6, 4000000000}});
    {
        engine::Table t = engine::Table::open(model::tablePath("gjj28"), engine::OpenMode::Exclusive);
        engine::Record big = t.record(t.size() - 1);
        big.setNum("x2", engine::Decimal::parse("0.1"));
        big.setNum("x5", engine::Decimal::parse("0.2"));
        big.setNum("x7", engine::Decimal::parse("0.3"));
        t.save();
    }
    r.school("10004");
    r.row("gjj28", "10004", "01", {{1, 7000000000}});
    r.row("gjj28", "10004", "03", {{1, 3000000000}});
    CheckSpec s;
    s.table = "gjj28";
    s.kinds = "*";
    s.slotOf = fixedRows(10);
    s.rows = {
        RowRule{{}, col(1), Op::Ne, col(2) + col(3), "A[{}][{}]"},
        RowRule{{}, col(1) - col(3), Op::Lt, figure(3), "B[{}][{}]"},
        RowRule{{}, col(3), Op::NonzeroZero, col(4), "C[{}][{}]"},
        RowRule{{}, col(1), Op::Ge, col(3) + figure(2), "D[{}][{}]"},
        RowRule{{}, col(1), Op::Gt, col(3) + figure(2), "E[{}][{}]"},
        RowRule{{}, col(1) - col(2), Op::Eq, col(3), "F[{}][{}]"},
        RowRule{{}, col(1) - col(1) - col(1), Op::Lt, ColSum{}, "G[{}][{}]"},
        RowRule{keyIs("03"), col(1), Op::Ne, col(3) + col(6), "J[{}][{}]"},
        RowRule{keyIs("03"), col(2) + col(5), Op::Ne, col(7), "K[{}][{}]"},
        RowRule{keyIs("03"), col(3) + col(6), Op::Eq, col(1), "L[{}][{}]"},
        RowRule{keyIs("03"), col(6) + col(2) + col(5), Op::Eq, col(6) + col(7), "M[{}][{}]"},
    };
    s.school = {ColumnRules{1, 3, {{{1}, Op::Lt, {2}, "H[{}][{}]"}, {{1}, Op::Gt, {2, 3}, "I[{}][{}]"}}}};
    run(s, true, true);
    const std::string p = "gjj28->学校(10001)->编号(01)==>", q = "gjj28->学校(10002)->编号(01)==>";
    EXPECT_EQ(r.log(), (std::vector<std::string>{
                           header("gjj28"),
                           p + "B[         2][         3]",
                           p + "C[         3][         0]",
                           p + "D[         5][         5]",
                           p + "F[         3][         3]",
                           p + "G[        -5][         0]",
                           "gjj28->学校(10001)->列号[1]==>I[         5][         0]",
                           "gjj28->学校(10001)->列号[2]==>I[         2][         0]",
                           "gjj28->学校(10001)->列号[3]==>I[         3][         0]",
                           q + "A[         5][         3]",
                           q + "B[         2][         3]",
                           q + "C[         3][         0]",
                           q + "D[         5][         5]",
                           q + "G[        -5][         0]",
                           "gjj28->学校(10002)->编号(02)==>A[         4][         7]",
                           "gjj28->学校(10002)->编号(02)==>B[        -3][         3]",
                           "gjj28->学校(10002)->编号(02)==>C[         7][         0]",
                           "gjj28->学校(10002)->编号(02)==>G[        -4][         0]",
                           "gjj28->学校(10002)->列号[1]==>I[         5][         4]",
                           "gjj28->学校(10002)->列号[3]==>H[         3][         7]",
                           "gjj28->学校(10003)->编号(03)==>A[7000000000][3000000000]",
                           "gjj28->学校(10003)->编号(03)==>C[3000000000][         0]",
                           "gjj28->学校(10003)->编号(03)==>D[7000000000][3000000002]",
                           "gjj28->学校(10003)->编号(03)==>E[7000000000][3000000002]",
                           "gjj28->学校(10003)->编号(03)==>G[-7000000000][         0]",
                           "gjj28->学校(10003)->编号(03)==>L[7000000000][7000000000]",
                           "gjj28->学校(10003)->编号(03)==>M[4000000000][4000000000]",
                           "gjj28->学校(10004)->编号(01)==>A[7000000000][         0]",
                           "gjj28->学校(10004)->编号(01)==>D[7000000000][         2]",
                           "gjj28->学校(10004)->编号(01)==>E[7000000000][         2]",
                           "gjj28->学校(10004)->编号(01)==>G[-7000000000][         0]",
                           "gjj28->学校(10004)->编号(03)==>A[3000000000][         0]",
                           "gjj28->学校(10004)->编号(03)==>D[3000000000][         2]",
                           "gjj28->学校(10004)->编号(03)==>E[3000000000][         2]",
                           "gjj28->学校(10004)->编号(03)==>G[-3000000000][         0]",
                           "gjj28->学校(10004)->编号(03)==>J[3000000000][         0]",
                           "gjj28->学校(10004)->编号(03)==>M[         0][         0]",
                           "gjj28->学校(10004)->列号[1]==>I[7000000000][3000000000]",
                       }));
}

TEST(CheckEngine, EveryCheckAnswersToBothNames)
{
    Root r;
    for (const CheckEntry& e : checkList()) {
        EXPECT_TRUE(progs::has("chk" + e.table)) << e.table;
        EXPECT_TRUE(progs::has("bchk" + e.table)) << e.table;
    }
    EXPECT_TRUE(progs::has("chkgjj11_nj"));
}

}  // namespace
}  // namespace qv::checks::test

namespace qv::checks::test {
namespace {

// A table stored school by school, each school's rows out of key order: the
// index walks every school's rows in key order, rows of one key in stored order.
TEST(CheckEngine, IndexSortsEachSchoolsRowsKeepingTiesInStoredOrder)
{
    Root r;
    engine::Table t = engine::Table::create(engine::dataDir() / "gjj28", {engine::C("xxdm", 5), engine::C("bh", 2)});
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"10001", "03"}, {"10001", "01"}, {"10001", "03"}, {"10001", "02"},
        {"10002", "01"}, {"10002", "01"}, {"10003", "02"}, {"10003", "01"},
    };
    for (const auto& [code, bh] : rows) {
        engine::Record rec = t.appendBlank();
        rec.setText("xxdm", code);
        rec.setText("bh", bh);
    }
    const auto table = std::make_shared<engine::Table>(std::move(t));
    const Source s("gjj28", table, {table->fieldIndex("xxdm"), table->fieldIndex("bh")});
    EXPECT_EQ(s.order(), (std::vector<std::size_t>{1, 3, 0, 2, 4, 5, 7, 6}));
    EXPECT_EQ(s.seek("1000303"), std::nullopt);
    EXPECT_EQ(s.seek("1000103"), std::optional<std::size_t>(0));
}


using Stored = std::vector<std::pair<std::string, std::string>>;

std::shared_ptr<engine::Table> codesAndRows(const Stored& rows)
{
    engine::Table t = engine::Table::create(engine::dataDir() / "gjj28", {engine::C("xxdm", 5), engine::C("bh", 2)});
    for (const auto& [code, bh] : rows) {
        engine::Record rec = t.appendBlank();
        rec.setText("xxdm", code);
        rec.setText("bh", bh);
    }
    return std::make_shared<engine::Table>(std::move(t));
}

// Whatever order a table is stored in, the index gives its records in key
// order (ties in stored order), and a seek the first record in that order
// whose key begins with the prefix: with a place remembered from the school
// before as without, and when that place holds another row.
TEST(CheckEngine, IndexAndSeeksAgreeWithTheKeyOrderOfEveryStoredOrder)
{
    const std::vector<std::pair<const char*, Stored>> cases = {
        {"sorted", {{"10001", "01"}, {"10001", "02"}, {"10002", "01"}, {"10002", "02"}, {"10002", "03"}}},
        {"rows out of order", {{"10001", "02"}, {"10001", "01"}, {"10002", "03"}, {"10002", "01"}, {"10003", "01"}}},
        {"schools out of order", {{"10002", "01"}, {"10001", "02"}, {"10003", "01"}, {"10001", "01"}, {"10002", "02"}}},
        {"keys repeated", {{"10001", "01"}, {"10001", "01"}, {"10002", "02"}, {"10002", "02"}, {"10002", "01"}}},
        {"rows missing", {{"10001", "01"}, {"10001", "02"}, {"10001", "03"}, {"10002", "03"}, {"10003", "02"}}},
        {"a key repeated where it stood", {{"10001", "01"}, {"10001", "02"}, {"10002", "02"}, {"10002", "02"}}},
    };
    for (const auto& [what, rows] : cases) {
        Root r;
        const auto table = codesAndRows(rows);
        const Source s("gjj28", table, {table->fieldIndex("xxdm"), table->fieldIndex("bh")});
        std::vector<std::size_t> expected(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            expected[i] = i;
        std::stable_sort(expected.begin(), expected.end(), [&](std::size_t a, std::size_t b) {
            return rows[a].first + rows[a].second < rows[b].first + rows[b].second;
        });
        EXPECT_EQ(s.order(), expected) << what;
        const auto first = [&](const std::string& prefix) -> std::optional<std::size_t> {
            for (const std::size_t rec : expected)
                if ((rows[rec].first + rows[rec].second).starts_with(prefix))
                    return rec;
            return std::nullopt;
        };
        for (const std::string bh : {"01", "02", "03", "0", "04"}) {
            std::size_t hint = 0;
            for (const std::string code : {"10001", "10002", "10003", "10004"}) {
                EXPECT_EQ(s.seek(code + bh, &hint), first(code + bh)) << what << " " << code << bh;
                EXPECT_EQ(s.seek(code + bh), first(code + bh)) << what << " " << code << bh;
            }
        }
        for (const std::string prefix : {"", "1", "10002", "1000202", "10002021", "20001"})
            EXPECT_EQ(s.has(prefix), first(prefix).has_value()) << what << " [" << prefix << "]";
    }
}

}  // namespace
}  // namespace qv::checks::test
