// The four basic-situation builders over the fixture's schools, under each
// grouping: the rows in print order, the figures, the counters and the
// subtotal rows, the stop lines and the codes outside the labelled groups.
#include "fixture.h"

#include "shell/msgwin.h"

#include <algorithm>
#include <tuple>

namespace qv::test {
namespace {

using Names = std::vector<std::string>;

// Runs the real builders over the rows that addSchools writes and compares the stored tables with
// figures worked out by hand from those rows. A test sets the grouping with choose(), then calls
// basic::build(), and only then reads the outcome through names(), rows(), cell() and logLines(),
// which open the table or the log afresh on each call. The base tables and the grouping choice are
// state shared by the steps of a test, so a build sees whatever was set or changed last. Changing
// one school row in the fixture can shift several subtotals here.
class Builders : public BasicTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first: addSchools appends to tables of the install root that
        // it prepares.
        BasicTest::SetUp();
        addSchools();
    }
};

// The expected names have no outer blanks, since names() trims them, but inner blanks count: "总
// 计" must keep its three.
struct Case {
    const char* table;
    const char* choice;
    Names names;
};

TEST_F(Builders, EachBuilderUnderEachGroupingStoresItsRowsInPrintOrder)
{
    // Where no subtotals are made, the sort code alone shows in the order: under choice 3 crjbqk
    // puts 50001, 50002 and 50003, whose category is empty, before 甲大学 with 01, and yjjbqk puts
    // 子研究所 before it for the same reason.
    const std::vector<Case> cases = {
        {"gxjbqk", "1",
         {"总   计", "一、中央部委所属", "1、Harnel", "甲大学", "2、其他部委", "乙学院", "丑学院", "二、地方所属",
          "1、地方非教育部门", "丁职业学院", "2、地方教育部门", "丙专科学校", "戊分校", "庚职工大学", "三、民    办",
          "己独立学院"}},
        {"gxjbqk", "2",
         {"总   计", "本科院校：大学", "甲大学", "本科院校：学院", "乙学院", "丑学院", "专科院校：高等专科学校",
          "丙专科学校", "专科院校：高等职业学校", "丁职业学院", "其他机构：分校、大专班", "戊分校",
          "本科院校：独立学院", "己独立学院", "成人高校举办普通本专科", "庚职工大学"}},
        {"gxjbqk", "3",
         {"总   计", "一、综 合 大 学", "甲大学", "戊分校", "二、理 工 学 院", "乙学院", "丑学院", "三、农 业 院 校",
          "己独立学院", "六、师 范 院 校", "丙专科学校", "十三、成人高校举办普通本专科", "丁职业学院", "庚职工大学"}},
        {"crjbqk", "1",
         {"总   计", "一、中央部委所属", "1、Harnel", "甲大学", "辛电视大学", "二、地方所属", "1、地方非教育部门",
          "壬其他机构", "2、地方教育部门", "庚职工大学"}},
        {"crjbqk", "2",
         {"总   计", "本科院校：大学", "甲大学", "职工高校", "庚职工大学", "广播电视大学", "辛电视大学", "其他机构",
          "壬其他机构"}},
        {"crjbqk", "3", {"总   计", "庚职工大学", "辛电视大学", "壬其他机构", "甲大学"}},
        {"mbjbqk", "1", {"总   计", "寅机构", "癸学历文凭"}},
        {"mbjbqk", "2", {"总   计", "癸学历文凭", "寅机构"}},
        {"mbjbqk", "3", {"总   计", "癸学历文凭", "寅机构"}},
        {"yjjbqk", "1", {"总   计", "一、中央部委所属", "1、Harnel", "甲大学", "2、其他部委", "子研究所"}},
        {"yjjbqk", "2", {"总   计", "科研机构", "子研究所", "本科院校：大学", "甲大学"}},
        {"yjjbqk", "3", {"总   计", "子研究所", "甲大学"}},
    };
    // The twelve runs share one install root and nothing is cleared between them. The loop
    // therefore also checks that a build replaces the rows of the previous run and starts the log
    // over; otherwise the names or the log size of 1 would grow.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.choice);
        choose(c.choice);
        basic::build(c.table);
        EXPECT_EQ(names(c.table), c.names);
        // A complete run leaves the header alone; every subtotal row has the
        // code 00000 and no sponsor name.
        EXPECT_EQ(logLines().size(), 1u);
        for (const auto& [code, name] : rows(c.table)) {
            if (code == "00000") {
                // rows() keeps the leading blanks of a label while cell() looks for a trimmed
                // name, hence the trim.
                EXPECT_EQ(cell(c.table, engine::trim(name), "xxjbzname"), "") << name;
            }
        }
    }
}

TEST_F(Builders, RegularInstitutionsTakeTheirFiguresFromSixTablesAndCountInTheSubtotals)
{
    choose("1");
    basic::build("gxjbqk");
    const std::vector<std::string> header = logLines();
    // Stops the test on a wrong size, because header[0] must not be read from an empty vector.
    ASSERT_EQ(header.size(), 1u);
    EXPECT_EQ(header[0], std::string(30, ' ') + "《普通高等学校基本情况表》生成报告");

    // Rows 04 and 05 of gjj231 as one row; gjj31, gjj35, gjj411, gjj412, gjj42.
    const std::vector<std::pair<const char*, const char*>> a = {
        {"x1", "110"},      {"x2", "220"},    {"x3", "880"},      {"x4", "1000"},     {"x5", "900"},
        {"x6", "600"},      {"x7", "100"},    {"x8", "200"},      {"x9", "200"},      {"x10", "80"},
        {"x11", "20"},      {"x12", "50000.50"}, {"x13", "120.25"}, {"x14", "80000.00"}, {"x15", "20000.00"},
        {"x16", "300000.00"}, {"xs", "1"},    {"zy", "1"},
    };
    // For x1 to x3 the two rows add up: 100 + 10, 200 + 20 and 800 + 80. x4 is 1000, so the 400 in
    // row 02 of gjj31 is not added. x7 to x11 are x2 to x6 of gjj35, in the same order.
    for (const auto& [f, v] : a)
        EXPECT_EQ(cell("gxjbqk", "甲大学", f), v) << f;
    // The ministry's schools carry 002; the other fields as the base rows give them.
    EXPECT_EQ(cell("gxjbqk", "甲大学", "xxjbz"), "002");
    // Only the code is replaced by the grouping; the name still comes from the base row with
    // sponsor 360.
    EXPECT_EQ(cell("gxjbqk", "甲大学", "xxjbzname"), "举办者360");
    EXPECT_EQ(cell("gxjbqk", "甲大学", "provname"), "省11");
    EXPECT_EQ(cell("gxjbqk", "甲大学", "xxqhm"), "");
    EXPECT_EQ(cell("gxjbqk", "甲大学", "bh"), "");
    // The sort key joins the replaced sponsor code, the type and the school code: 002, 11 and
    // 10001.
    EXPECT_EQ(cell("gxjbqk", "甲大学", "bhname"), "0021110001");
    // Only row 05 of gjj231: folded into 04. A school of type 21 counts in no
    // number; an adult school with regular students only gets x1 to x3.
    EXPECT_EQ(cell("gxjbqk", "丙专科学校", "x3"), "150");
    // Type 21 keeps this school out of the counter although its students and staff do enter the
    // sums.
    EXPECT_EQ(cell("gxjbqk", "戊分校", "xs"), "0");
    EXPECT_EQ(cell("gxjbqk", "戊分校", "zy"), "0");
    EXPECT_EQ(cell("gxjbqk", "庚职工大学", "x1"), "3");
    // gjj31 holds 80 for this school and gjj35 holds 5, yet both stay 0 here. The 5 appears as x7
    // of the adult table instead.
    EXPECT_EQ(cell("gxjbqk", "庚职工大学", "x4"), "0");
    EXPECT_EQ(cell("gxjbqk", "庚职工大学", "x7"), "0");
    EXPECT_EQ(cell("gxjbqk", "庚职工大学", "xs"), "0");
    // A school found only in gjj35 gets its row from that step.
    EXPECT_EQ(cell("gxjbqk", "丑学院", "x11"), "5");
    EXPECT_EQ(cell("gxjbqk", "丑学院", "x1"), "0");
    // Sponsor 101 makes the school count as central even though it has no students.
    EXPECT_EQ(cell("gxjbqk", "丑学院", "zy"), "1");

    // Subtotals: sums over their members, fields set by the rule, the rest of
    // the first member.
    EXPECT_EQ(cell("gxjbqk", "总   计", "x1"), "248");
    // 1000 + 500 + 200 + 150 + 40 + 100. The 80 of 庚职工大学 is not in it, nor are the figures of the
    // adult, private and research institutions.
    EXPECT_EQ(cell("gxjbqk", "总   计", "x4"), "1990");
    // Of the eight schools 戊分校 (type 21) and 庚职工大学 (type 41) do not count, which leaves six.
    EXPECT_EQ(cell("gxjbqk", "总   计", "xs"), "6");
    // The three with central sponsors: 甲大学 with 360, 乙学院 and 丑学院 with 101.
    EXPECT_EQ(cell("gxjbqk", "总   计", "zy"), "3");
    EXPECT_EQ(cell("gxjbqk", "总   计", "xxjbz"), "000");
    EXPECT_EQ(cell("gxjbqk", "总   计", "bxlx"), "00");
    EXPECT_EQ(cell("gxjbqk", "总   计", "provname"), "省11");
    // 110 + 50 + 0, the last being 丑学院, which has no row in gjj231.
    EXPECT_EQ(cell("gxjbqk", "一、中央部委所属", "x1"), "160");
    EXPECT_EQ(cell("gxjbqk", "一、中央部委所属", "xxjbz"), "001");
    // 30 + 30 + 5 + 3 over both local subgroups, so the upper subtotal spans its inner ones
    // without counting them twice.
    EXPECT_EQ(cell("gxjbqk", "二、地方所属", "x1"), "68");
    EXPECT_EQ(cell("gxjbqk", "二、地方所属", "xs"), "2");
    EXPECT_EQ(cell("gxjbqk", "2、地方教育部门", "xxjbz"), "911");
    EXPECT_EQ(cell("gxjbqk", "2、地方教育部门", "x16"), "0.00");
    EXPECT_EQ(cell("gxjbqk", "三、民    办", "xxjbz"), "999");
    // Taken from the only member, 己独立学院, where the total above has the province of 甲大学.
    EXPECT_EQ(cell("gxjbqk", "三、民    办", "provname"), "省12");

    // The labels as stored, leading blanks and all.
    const auto all = rows("gxjbqk");
    // The indent shows the level: two blanks for the total and the main groups, three for the
    // subgroups. names() would hide this, so the raw labels are compared.
    EXPECT_EQ(all[0], std::make_pair(std::string("00000"), std::string("  总   计")));
    EXPECT_EQ(all[2].second, "   1、Harnel");
    EXPECT_EQ(all[4].second, "   2、其他部委");
    EXPECT_EQ(all[14].second, "  三、民    办");
}

TEST_F(Builders, TheTypeAndCategoryGroupingsSetTheirCodes)
{
    choose("2");
    basic::build("gxjbqk");
    EXPECT_EQ(cell("gxjbqk", "成人高校举办普通本专科", "bxlx"), "41");
    EXPECT_EQ(cell("gxjbqk", "成人高校举办普通本专科", "x2"), "4");
    EXPECT_EQ(cell("gxjbqk", "本科院校：学院", "x11"), "5");
    // Not set by this grouping, so it is copied from the first member, 乙学院.
    EXPECT_EQ(cell("gxjbqk", "本科院校：学院", "xxjbz"), "101");
    // Grouping by type leaves the sponsor code as it is in the base row; the change to 002 belongs
    // to grouping by sponsor.
    EXPECT_EQ(cell("gxjbqk", "甲大学", "xxjbz"), "360");
    EXPECT_EQ(cell("gxjbqk", "丁职业学院", "xzlb"), "");

    choose("3");
    basic::build("gxjbqk");
    EXPECT_EQ(cell("gxjbqk", "总   计", "xzlb"), "00");
    EXPECT_EQ(cell("gxjbqk", "十三、成人高校举办普通本专科", "xzlb"), "99");
    EXPECT_EQ(cell("gxjbqk", "十三、成人高校举办普通本专科", "bxlx"), "00");
    // 30 from 丁职业学院, which has no category of its own, and 3 from 庚职工大学.
    EXPECT_EQ(cell("gxjbqk", "十三、成人高校举办普通本专科", "x1"), "33");
    // The empty category of the base row is replaced by 99 under this grouping; under choice 2
    // above it stayed empty.
    EXPECT_EQ(cell("gxjbqk", "丁职业学院", "xzlb"), "99");
    EXPECT_EQ(cell("gxjbqk", "一、综 合 大 学", "xzlb"), "01");
    // Two members but a count of 1, since 戊分校 has type 21.
    EXPECT_EQ(cell("gxjbqk", "一、综 合 大 学", "xs"), "1");

    // The adult table's regular types, labels with an ideographic space.
    choose("2");
    const School n{"10008", "卯独立学院", "11", "22", "", "999"};
    row("gjj231", n, "06", students("1", "1", "1"));
    basic::build("crjbqk");
    const auto all = rows("crjbqk");
    // The added school also has 独立学院 in its name, so the code 00000 is needed to pick the
    // subtotal. A substring is searched because the label starts with an ideographic space, which
    // the next check pins down.
    const auto at = std::find_if(all.begin(), all.end(), [](const auto& r) { return r.second.find("独立学院") != std::string::npos && r.first == "00000"; });
    ASSERT_NE(at, all.end());
    EXPECT_EQ(at->second, "\u3000本科院校：独立学院");
    // Total, subtotal 本科院校：大学 and 甲大学 stand before it at 0, 1 and 2.
    EXPECT_EQ(at - all.begin(), 3);
    choose("3");
    basic::build("crjbqk");
    // The adult table has no category groups, so its total gets no 00 in this field, unlike the
    // regular table.
    EXPECT_EQ(cell("crjbqk", "总   计", "xzlb"), "");
    EXPECT_EQ(cell("crjbqk", "庚职工大学", "xzlb"), "");
}

TEST_F(Builders, AdultPrivateAndGraduateTablesTakeTheirOwnFiguresAndCounters)
{
    choose("1");
    basic::build("crjbqk");
    // Rows 06 and 07 as one; a regular school with adult students only x1 to x3.
    EXPECT_EQ(cell("crjbqk", "庚职工大学", "x1"), "50");
    // 200 from row 06 and 50 from row 07.
    EXPECT_EQ(cell("crjbqk", "庚职工大学", "x3"), "250");
    EXPECT_EQ(cell("crjbqk", "庚职工大学", "x7"), "5");
    EXPECT_EQ(cell("crjbqk", "壬其他机构", "x3"), "20");
    EXPECT_EQ(cell("crjbqk", "壬其他机构", "xs"), "0");  // type 49
    EXPECT_EQ(cell("crjbqk", "辛电视大学", "x16"), "10000.00");
    EXPECT_EQ(cell("crjbqk", "辛电视大学", "zy"), "1");
    EXPECT_EQ(cell("crjbqk", "甲大学", "x1"), "7");
    EXPECT_EQ(cell("crjbqk", "甲大学", "x4"), "0");
    EXPECT_EQ(cell("crjbqk", "甲大学", "xs"), "0");
    // 庚职工大学 and 辛电视大学. 壬其他机构 falls out by its type 49 and 甲大学 as a regular school.
    EXPECT_EQ(cell("crjbqk", "总   计", "xs"), "2");
    EXPECT_EQ(cell("crjbqk", "总   计", "zy"), "1");
    EXPECT_EQ(logLines()[0], std::string(30, ' ') + "《成人高等学校基本情况表》生成报告");

    basic::build("mbjbqk");
    // Pairs of gjj261 cells; every row counts, none as central.
    EXPECT_EQ(cell("mbjbqk", "癸学历文凭", "x1"), "3");
    // The pairs are x1 + x3, x4 + x6 and x7 + x9, here 1 + 2, 3 + 4 and 5 + 6.
    EXPECT_EQ(cell("mbjbqk", "癸学历文凭", "x2"), "7");
    EXPECT_EQ(cell("mbjbqk", "癸学历文凭", "x3"), "11");
    EXPECT_EQ(cell("mbjbqk", "癸学历文凭", "x12"), "3000.00");
    EXPECT_EQ(cell("mbjbqk", "寅机构", "xxjbz"), "002");
    // The sponsor code becomes 002 here too, but in this table it does not raise the central
    // counter.
    EXPECT_EQ(cell("mbjbqk", "寅机构", "zy"), "0");
    EXPECT_EQ(cell("mbjbqk", "总   计", "xs"), "2");
    EXPECT_EQ(cell("mbjbqk", "总   计", "zy"), "0");
    EXPECT_EQ(cell("mbjbqk", "总   计", "x4"), "40");

    basic::build("yjjbqk");
    // Rows 01, 02, 03 of gjj231 and the supervisors; a regular school whose
    // graduate rows hold no students, and its rows of gjj37, stay out.
    const std::vector<std::pair<const char*, const char*>> a = {
        {"x1", "1"}, {"x2", "2"}, {"x3", "3"}, {"x4", "4"}, {"x5", "5"},
        {"x6", "6"}, {"x7", "0"}, {"x8", "0"}, {"x9", "1"}, {"x10", "150"}, {"xs", "1"},
    };
    // Each of the three rows fills three fields in the order x8, x3, x16: row 01 gives 1, 2, 3,
    // row 02 gives 4, 5, 6 and row 03 gives 0, 0, 1.
    for (const auto& [f, v] : a)
        EXPECT_EQ(cell("yjjbqk", "甲大学", f), v) << f;
    EXPECT_EQ(cell("yjjbqk", "子研究所", "x6"), "18");
    // 150 + 20; the 30 that gjj37 holds for 乙学院 is left out along with the school.
    EXPECT_EQ(cell("yjjbqk", "总   计", "x10"), "170");
    EXPECT_EQ(cell("yjjbqk", "总   计", "xs"), "2");
    const auto all = rows("yjjbqk");
    EXPECT_TRUE(std::none_of(all.begin(), all.end(), [](const auto& r) { return r.first == "10002"; }));
    EXPECT_FALSE(model::openTable("yjjbqk").hasField("x11"));
    EXPECT_FALSE(model::openTable("yjjbqk").hasField("zy"));
}

TEST_F(Builders, ABlankOrUnknownGroupingChoiceGroupsBySponsor)
{
    // The result must equal that of choice "1", and the fallback must not add a line to the log.
    for (const char* choice : {"", "7"}) {
        SCOPED_TRACE(choice);
        choose(choice);
        basic::build("yjjbqk");
        EXPECT_EQ(names("yjjbqk"), (Names{"总   计", "一、中央部委所属", "1、Harnel", "甲大学", "2、其他部委", "子研究所"}));
        EXPECT_EQ(logLines().size(), 1u);
    }
}

TEST_F(Builders, CodesOutsideTheLabelledGroupsFormARowOfOthersAndALogLine)
{
    // Type, category and sponsor all lie outside the known groups, so the same two schools serve
    // for the three groupings.
    const School odd{"10010", "辰学院", "13", "47", "15", "870"};
    const School odd2{"10011", "巳学院", "13", "47", "15", "870"};
    row("gjj31", odd, "01", {{"x1", "7"}});
    row("gjj31", odd2, "01", {{"x1", "3"}});
    const std::vector<std::tuple<const char*, const char*, const char*>> cases = {
        {"1", "xxjbz", "gxjbqk->学校举办者代码 870==>不属于已定的分组，其 2 所学校(机构)计入“其他”小计行"},
        {"2", "bxlx", "gxjbqk->办学类型代码 47==>不属于已定的分组，其 2 所学校(机构)计入“其他”小计行"},
        {"3", "xzlb", "gxjbqk->性质类别代码 15==>不属于已定的分组，其 2 所学校(机构)计入“其他”小计行"},
    };
    for (const auto& [choice, field, line] : cases) {
        SCOPED_TRACE(choice);
        choose(choice);
        basic::build("gxjbqk");
        const auto all = rows("gxjbqk");
        const auto at = std::find_if(all.begin(), all.end(), [](const auto& r) { return engine::trim(r.second) == "其他"; });
        ASSERT_NE(at, all.end());
        EXPECT_EQ(at->first, "00000");
        // The subtotal stands right above its schools, under their own code.
        ASSERT_LT(at + 2, all.end());
        EXPECT_EQ((at + 1)->first, "10010");
        EXPECT_EQ((at + 2)->first, "10011");
        // `field` is a plain pointer; comparing it with a std::string compares the characters and
        // not the addresses.
        EXPECT_EQ(cell("gxjbqk", "其他", field), field == std::string("xxjbz") ? "870" : field == std::string("bxlx") ? "47" : "15");
        EXPECT_EQ(cell("gxjbqk", "其他", "x4"), "10");
        // 1990 from the fixture's schools plus 7 + 3: the unknown codes are reported but not lost
        // from the total.
        EXPECT_EQ(cell("gxjbqk", "总   计", "x4"), "2000");
        const auto lines = logLines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], line);
    }
}

TEST_F(Builders, AMissingBaseTableLeavesTheTableEmptyWithItsStopLine)
{
    choose("1");
    basic::build("mbjbqk");
    // Proves there were rows to begin with, so the empty table after the second build means that
    // the stop clears old results.
    ASSERT_GT(rows("mbjbqk").size(), 0u);
    std::filesystem::remove(engine::dataDir() / "gjj412.dbf");
    basic::build("mbjbqk");
    EXPECT_TRUE(rows("mbjbqk").empty());
    auto lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], (engine::dataDir() / "gjj412").string() + ".dbf 不存在  无法检测");

    // gjj231 is tested first, before the tables that are missing after it.
    std::filesystem::remove(engine::dataDir() / "gjj231.dbf");
    // gjj412 is still gone at this point, so the line naming gjj231 shows which table is tested
    // first.
    basic::build("gxjbqk");
    lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], (engine::dataDir() / "gjj231").string() + ".dbf 不存在  无法检测");
    EXPECT_TRUE(rows("gxjbqk").empty());
}

TEST_F(Builders, NoInstitutionGivesAnEmptyTableWithoutTotal)
{
    // Empties the base tables but leaves the files in place, so the builders find no rows instead
    // of stopping on a missing table.
    for (const char* t : {"gjj231", "gjj261", "gjj31", "gjj35", "gjj37", "gjj411", "gjj412", "gjj42"}) {
        engine::Table x = model::openTable(t, engine::OpenMode::Exclusive);
        x.zap();
        x.save();
    }
    for (const basic::Builder& b : basic::builders()) {
        basic::build(b.table);
        EXPECT_TRUE(rows(b.table).empty()) << b.table;
        EXPECT_EQ(logLines().size(), 1u);
    }
}

TEST_F(Builders, MarkedRowsCountUntilAPack)
{
    {
        engine::Table t = model::openTable("gjj231", engine::OpenMode::Exclusive);
        // Sets only the deletion mark and never packs, so the rows are still physically there and
        // the 50 graduates must still be counted.
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t.record(i).trimmed("xxdm") == "10002")
                t.setDeleted(i, true);
        t.save();
    }
    choose("2");
    basic::build("gxjbqk");
    EXPECT_EQ(cell("gxjbqk", "乙学院", "x1"), "50");
}

TEST_F(Builders, TheMenuBarsRunTheBuildersIntoTheirMessageWindow)
{
    choose("1");
    // Goes through the menu path instead of basic::build(), which covers the link between menu,
    // builder and message window.
    shell::runCommand("数据汇总 > 基本情况表生成 > 研究生培养机构基本情况");
    flush();
    auto* w = dynamic_cast<shell::MessageWindow*>(windows::find("xxerr2"));
    // A null pointer, from a missing window or one of another class, must stop the test before it
    // is used below.
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->findings(), 0);
    EXPECT_EQ(w->shownLines().back(), std::string(45, ' ') + "***本次汇总完毕，成功生成综表！***");
    EXPECT_TRUE(model::globals().j1);
    // Total, two sponsor levels with 甲大学 and the second sponsor with 子研究所, as in the direct run.
    EXPECT_EQ(names("yjjbqk").size(), 6u);
    EXPECT_EQ(shell::MainWindow::instance()->runPicture(), "aaaa.gif");
}

}  // namespace
}  // namespace qv::test
