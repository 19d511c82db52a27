// Subtotal generation and branch-campus merge over the stored tables.
#include "fixture.h"

#include <algorithm>
#include <set>

namespace {

using namespace qv;
using test::StoredRow;

class RowsTest : public test::FormsTest {};

TEST_F(RowsTest, Table231InRowSumsAndNothingElse)
{
    append("gjj231", {{"10001", "02", {{"x1", 50}, {"x2", 0}, {"x3", 5}, {"x4", 2}, {"x5", 0}, {"x6", 1},
                                       {"x8", 1}, {"x9", 2}, {"x15", 3}, {"x7", 99}, {"x16", 7}}}});
    forms::generateSubtotals(forms::particulars("gjj231"), "10001");
    EXPECT_EQ(cell("gjj231", "10001", "02", "x2"), 8);
    EXPECT_EQ(cell("gjj231", "10001", "02", "x7"), 6);
    for (const auto& [f, v] : std::map<std::string, long>{{"x1", 50}, {"x3", 5}, {"x6", 1}, {"x16", 7}})
        EXPECT_EQ(cell("gjj231", "10001", "02", f), v) << f;
}

TEST_F(RowsTest, Table221RebuildsItsTwoSumRowsAndX1)
{
    // x1 keyed 10 while x2..x16 add up to 12.
    append("gjj221", {{"10001", "01", {{"x1", 500}}},
                      {"10001", "03", {{"x1", 10}, {"x2", 4}, {"x16", 8}}},
                      {"10001", "05", {{"x3", 1}}},
                      {"10001", "05", {{"x3", 2}}},
                      {"10001", "04", {{"x2", 3}}},
                      {"10001", "21", {{"x2", 1}}}});
    forms::generateSubtotals(forms::particulars("gjj221"), "10001");
    EXPECT_EQ(order("gjj221"),
              (std::vector<std::string>{"10001/01", "10001/02", "10001/03", "10001/04", "10001/05", "10001/05"}));
    EXPECT_EQ(cell("gjj221", "10001", "03", "x1"), 12);
    EXPECT_EQ(cell("gjj221", "10001", "01", "x1"), 15);  // 12 + 1 + 2, rebuilt from the odd rows
    EXPECT_EQ(cell("gjj221", "10001", "01", "x3"), 3);
    EXPECT_EQ(cell("gjj221", "10001", "02", "x1"), 3);
    engine::Table t = model::openTable("gjj221");
    EXPECT_EQ(engine::trimRight(t.record(0).text("bhname")), "  总  计");
    EXPECT_EQ(engine::trimRight(t.record(1).text("bhname")), "    其中:女");
}

TEST_F(RowsTest, ASumRowWithoutDetailRowsKeepsWhatWasKeyed)
{
    // No odd rows: the keyed row 01 stays as it was; row 02 is rebuilt.
    append("gjj221", {{"10001", "01", {{"x1", 7}, {"x2", 3}}, "本校总计"}, {"10001", "04", {{"x2", 2}}}});
    forms::generateSubtotals(forms::particulars("gjj221"), "10001");
    EXPECT_EQ(order("gjj221"), (std::vector<std::string>{"10001/01", "10001/02", "10001/04"}));
    EXPECT_EQ(cell("gjj221", "10001", "01", "x1"), 7);
    EXPECT_EQ(cell("gjj221", "10001", "01", "x2"), 3);
    EXPECT_EQ(engine::trimRight(model::openTable("gjj221").record(0).text("bhname")), "本校总计");
    EXPECT_EQ(cell("gjj221", "10001", "02", "x2"), 2);
}

TEST_F(RowsTest, Table27And28SumRows)
{
    append("gjj27", {{"10001", "03", {{"x3", 7}}, "旧名"},
                     {"10001", "04", {{"x3", 10}}},
                     {"10001", "05", {{"x3", 20}}},
                     {"10001", "06", {{"x3", 30}}},
                     {"10001", "07", {{"x3", 40}, {"x1", 2}}},
                     {"10001", "08", {{"x3", 500}}},
                     {"10001", "02", {{"x1", 9}}}});
    forms::generateSubtotals(forms::particulars("gjj27"), "10001");
    EXPECT_EQ(cell("gjj27", "10001", "03", "x3"), 100);
    EXPECT_EQ(cell("gjj27", "10001", "03", "x1"), 2);
    EXPECT_EQ(cell("gjj27", "10001", "08", "x3"), 500);
    EXPECT_EQ(cell("gjj27", "10001", "02", "x1"), 9);  // the locked cell is carried as found
    engine::Table t27 = model::openTable("gjj27");
    EXPECT_EQ(engine::trimRight(t27.record(1).text("bhname")), "进修及培训:总  计");

    std::vector<StoredRow> rows28 = {{"10001", "01", {{"x1", 99}}}};
    for (int i = 3; i <= 7; ++i)
        rows28.push_back({"10001", forms::rowNumber(i), {{"x1", i - 2}}});
    rows28.push_back({"10001", "12", {{"x6", 1}, {"x7", 2}, {"x8", 3}, {"x9", 4}, {"x10", 5}}});
    append("gjj28", rows28);
    forms::generateSubtotals(forms::particulars("gjj28"), "10001");
    EXPECT_EQ(cell("gjj28", "10001", "01", "x1"), 15);
    EXPECT_EQ(cell("gjj28", "10001", "12", "x5"), 15);
    EXPECT_EQ(engine::trimRight(model::openTable("gjj28").record(0).text("bhname")), "  总  计");
}

// Two rows '03' and a row '10' of table 231, between rows of other schools.
class RewriteTest : public RowsTest {
protected:
    void SetUp() override
    {
        RowsTest::SetUp();
        append("gjj231", {{"10002", "01", {{"x1", 1}}},
                          {"10001", "03", {{"x1", 1}, {"x3", 2}}, "第一"},
                          {"10001", "10", {{"x1", 4}}},
                          {"10001", "01", {{"x1", 5}}},
                          {"10003", "01", {{"x1", 6}}},
                          {"10001", "03", {{"x1", 10}, {"x3", 20}}, "第二"}});
    }
};

TEST_F(RewriteTest, SubtotalsKeepBothRows03AndDropRow10)
{
    forms::generateSubtotals(forms::particulars("gjj231"), "10001");
    EXPECT_EQ(order("gjj231"),
              (std::vector<std::string>{"10002/01", "10003/01", "10001/01", "10001/03", "10001/03"}));
    engine::Table t = model::openTable("gjj231");
    EXPECT_EQ(t.record(3).num("x2").toInt(), 2);
    EXPECT_EQ(t.record(4).num("x2").toInt(), 20);
}

TEST_F(RewriteTest, MergeFoldsRows03AndKeepsRow10)
{
    forms::mergeBranches(forms::particulars("gjj231"), "10001");
    EXPECT_EQ(order("gjj231"),
              (std::vector<std::string>{"10002/01", "10003/01", "10001/01", "10001/03", "10001/10"}));
    EXPECT_EQ(cell("gjj231", "10001", "03", "x1"), 11);
    EXPECT_EQ(cell("gjj231", "10001", "03", "x3"), 22);
    EXPECT_EQ(cell("gjj231", "10001", "03", "x2"), 0);  // merge recomputes no sums
    engine::Table t = model::openTable("gjj231");
    EXPECT_EQ(engine::trimRight(t.record(3).text("bhname")), "第一");
    EXPECT_EQ(t.record(3).trimmed("xxmc"), "学校10001");
}

TEST_F(RewriteTest, AFailedRewriteLeavesTheOldRows)
{
    // A sum too wide for its field fails the rewrite before anything is stored.
    append("gjj231", {{"10001", "04", {{"x3", 9999999999L}, {"x4", 1}}}});
    const auto before = order("gjj231");
    EXPECT_THROW(forms::generateSubtotals(forms::particulars("gjj231"), "10001"), engine::TableError);
    EXPECT_EQ(order("gjj231"), before);
}

// For each table: a detail row keyed twice and a row outside the rules,
// with another school's rows before and after the school's.
TEST_F(RowsTest, DuplicatesAndStrayRowsThroughEitherCommand)
{
    struct Case {
        const char* table;
        const char* twice;
        const char* stray;
        const char* cellField;
    };
    const Case cases[] = {{"gjj231", "03", "10", "x1"}, {"gjj221", "05", "21", "x3"},
                          {"gjj27", "05", "13", "x3"}, {"gjj28", "05", "19", "x1"}};
    for (const Case& c : cases) {
        for (bool merging : {false, true}) {
            SCOPED_TRACE(std::string(c.table) + (merging ? " merge" : " subtotals"));
            model::createTable(c.table);
            append(c.table, {{"10002", "01", {}},
                             {"10001", c.twice, {{c.cellField, 1}}},
                             {"10001", c.stray, {{c.cellField, 4}}},
                             {"10003", "02", {}},
                             {"10001", c.twice, {{c.cellField, 10}}}});
            const forms::FormParticulars& p = forms::particulars(c.table);
            if (merging)
                forms::mergeBranches(p, "10001");
            else
                forms::generateSubtotals(p, "10001");

            const std::vector<std::string> all = order(c.table);
            ASSERT_GE(all.size(), 3u);
            EXPECT_EQ(all[0], "10002/01");
            EXPECT_EQ(all[1], "10003/02");
            std::vector<std::string> own(all.begin() + 2, all.end());
            EXPECT_TRUE(std::is_sorted(own.begin(), own.end()));
            const auto n = [&](const std::string& bh) { return std::count(own.begin(), own.end(), "10001/" + bh); };
            EXPECT_EQ(n(c.twice), merging ? 1 : 2);
            EXPECT_EQ(n(c.stray), merging ? 1 : 0);
            if (merging) {
                EXPECT_EQ(cell(c.table, "10001", c.twice, c.cellField), 11);
            }
        }
    }
}

TEST_F(RowsTest, MissingTableChangesNothing)
{
    std::filesystem::remove(model::tablePath("gjj27").replace_extension(".dbf"));
    EXPECT_NO_THROW(forms::generateSubtotals(forms::particulars("gjj27"), "10001"));
    EXPECT_NO_THROW(forms::mergeBranches(forms::particulars("gjj27"), "10001"));
    EXPECT_FALSE(engine::Table::exists(model::tablePath("gjj27")));
}

TEST_F(RowsTest, EveryTableOfThePairHasItsWindowsAndSoundRules)
{
    for (const forms::FormParticulars& p : forms::allParticulars()) {
        SCOPED_TRACE(p.table);
        EXPECT_TRUE(windows::has(p.chooserName()));
        EXPECT_TRUE(windows::has(p.gridName()));
        std::set<std::string> cells;
        for (const model::Column& c : p.layout().values)
            cells.insert(c.field);
        for (const forms::InRowSum& s : p.subtotals.inRow) {
            EXPECT_TRUE(cells.count(s.target));
            for (const std::string& t : s.terms)
                EXPECT_TRUE(cells.count(t)) << t;
        }
        for (const forms::LockedCells& l : p.locked)
            for (const std::string& f : l.fields)
                EXPECT_TRUE(cells.count(f)) << f;
        const auto inRules = [&](const std::string& f) { EXPECT_TRUE(cells.count(f)) << f; };
        for (const forms::SumRow& s : p.subtotals.sums) {
            std::for_each(s.summed.begin(), s.summed.end(), inRules);
            std::for_each(s.kept.begin(), s.kept.end(), inRules);
        }
    }
    EXPECT_EQ(forms::particulars("gjj28").mergeTooltip(), "保存，分校合并高基28表，功能键F10或ALT+M");
    EXPECT_EQ(forms::particulars("gjj221").browseTitle(), "浏览高基221");
    EXPECT_EQ(forms::particulars("gjj221").caption(), "高基221  在校学生年龄分组");
}

}  // namespace

namespace {

using namespace qv;

class MoreTablesTest : public test::FormsTest {};

TEST_F(MoreTablesTest, Tables222And24BuildRow01AndTable232SumsInTheRow)
{
    // 222: row 01 from rows 02..33, x1 = x2..x7 (x8 stays out of it).
    append("gjj222", {{"10001", "01", {{"x2", 100}}},
                      {"10001", "02", {{"x2", 1}, {"x8", 5}}},
                      {"10001", "33", {{"x7", 2}, {"x8", 6}}},
                      {"10001", "34", {{"x2", 9}}}});
    forms::generateSubtotals(forms::particulars("gjj222"), "10001");
    EXPECT_EQ(order("gjj222"), (std::vector<std::string>{"10001/01", "10001/02", "10001/33"}));
    EXPECT_EQ(cell("gjj222", "10001", "01", "x2"), 1);
    EXPECT_EQ(cell("gjj222", "10001", "01", "x1"), 3);
    EXPECT_EQ(cell("gjj222", "10001", "01", "x8"), 11);
    EXPECT_EQ(cell("gjj222", "10001", "33", "x1"), 2);

    // 232: x1 = x2..x7 in every row; row 01 stays as keyed, row 10 goes.
    append("gjj232", {{"10001", "01", {{"x1", 7}, {"x2", 3}, {"x4", 2}, {"x6", 1}, {"x7", 4}}},
                      {"10001", "10", {{"x2", 1}}}});
    forms::generateSubtotals(forms::particulars("gjj232"), "10001");
    EXPECT_EQ(order("gjj232"), (std::vector<std::string>{"10001/01"}));
    EXPECT_EQ(cell("gjj232", "10001", "01", "x1"), 10);

    // 24: row 01 from rows 02..10, nothing summed within a row.
    append("gjj24", {{"10001", "05", {{"x1", 2}}}, {"10001", "05", {{"x1", 3}}}, {"10001", "01", {{"x1", 50}}},
                     {"10001", "10", {{"x7", 4}}}});
    forms::generateSubtotals(forms::particulars("gjj24"), "10001");
    EXPECT_EQ(order("gjj24"), (std::vector<std::string>{"10001/01", "10001/05", "10001/05", "10001/10"}));
    EXPECT_EQ(cell("gjj24", "10001", "01", "x1"), 5);
    EXPECT_EQ(cell("gjj24", "10001", "01", "x7"), 4);
}

TEST_F(MoreTablesTest, TheirGridsCreateTheCatalogueRowsAndLinkTheChain)
{
    struct Case {
        const char* table;
        int rows;
        const char* previous;
        const char* next;
    };
    const Case cases[] = {{"gjj222", 33, "gjj221b", "gjj231b"},
                          {"gjj232", 9, "gjj231b", "gjj24b"},
                          {"gjj24", 10, "gjj232b", "gjj25b"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        forms::EntryForm* f = openGrid(c.table);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->model()->rowCount(), c.rows);
        EXPECT_EQ(forms::particulars(c.table).previous, c.previous);
        EXPECT_EQ(forms::particulars(c.table).next, c.next);
        ASSERT_TRUE(f->pressKey(QKeySequence(Qt::Key_F5)));
        flush();
        EXPECT_EQ(rowsOf(c.table, "10001"), static_cast<std::size_t>(c.rows));
        auto* prev = dynamic_cast<forms::EntryForm*>(windows::find(c.previous));
        ASSERT_NE(prev, nullptr);
        ASSERT_TRUE(prev->pressKey(QKeySequence(Qt::Key_F9)));
        flush();
    }
}

}  // namespace
