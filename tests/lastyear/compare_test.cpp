// The comparison engine: the join of two years, the figure reads, the
// growth rule and the stop lines.
#include "lastyear/fixture.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"

namespace qv::lastyear::test {
namespace {

using Y = Year;

// A small comparison: list from gjj231 rows 04/05 and gjj31 row 01 of codes
// '1'; reads of gjj231 row 04 and gjj36 row 01.
SourceList small()
{
    SourceList s;
    // The first list names the tables a year must have for its list, the second the rows that
    // place a school on it; "1" admits codes that begin with 1, so 50001 stays out.
    s.thisYear = {{"gjj231", "gjj31"}, {{"gjj231", {"04", "05"}, "1"}, {"gjj31", {"01"}, "1"}}};
    s.lastYear = s.thisYear;
    // Cells and figures pair by position: x1 fills x1 and x16 fills x2. The two empty lists at the
    // end let last year use the same pairs; they do not mean that last year reads nothing.
    Read students{"gjj231", "04", "1", "1", {"x1", "x16"}, {"x1", "x2"}, {}, {}};
    // Last year has a pair of its own here, x14 into z2, so z1 has no source for that year.
    Read teachers{"gjj36", "01", "1", "1", {"x1", "x14"}, {"z1", "z2"}, {"x14"}, {"z2"}};
    s.reads = {students, teachers};
    return s;
}

class Engine : public Years {};

TEST_F(Engine, JoinsTheYearsOnTheCodeInTheirOrder)
{
    // Rows go in out of code order on purpose, so that the sorted result below cannot come from
    // the order of the files.
    row(Y::This, "gjj231", {"10005", "五校"}, "04", {{"x16", "50"}});
    row(Y::This, "gjj31", {"10002", "二校"}, "01");
    row(Y::This, "gjj231", {"10009", "九校新"}, "05");
    row(Y::Last, "gjj231", {"10005", "五校旧名", "12"}, "04", {{"x16", "40"}});
    row(Y::Last, "gjj31", {"10001", "一校"}, "01");
    row(Y::Last, "gjj31", {"10003", "三校"}, "01");
    row(Y::This, "gjj231", {"50001"}, "04");  // another kind: not gathered
    row(Y::This, "gjj36", {"10007"}, "01", {{"x14", "9"}});  // figures only

    const Comparison c = compare(small());
    ASSERT_FALSE(c.stopped()) << c.stop;
    std::vector<std::string> seen;
    for (const Row& r : c.rows)
        seen.push_back(r.now.code + "/" + r.last.code);
    // This year's codes come first in ascending order, paired with last year's where both exist;
    // then the codes of last year alone, ascending too; then the record that has figures but no
    // school. That last one shows as "/" because neither side carries a code, not even 10007.
    EXPECT_EQ(seen, (std::vector<std::string>{"10002/", "10005/10005", "10009/", "/10001", "/10003", "/"}));
    const Row& both = c.rows[1];
    EXPECT_TRUE(both.inBoth());
    EXPECT_EQ(engine::trimRight(both.now.name), "五校");
    EXPECT_EQ(engine::trimRight(both.last.name), "五校旧名");
    EXPECT_EQ(both.last.type, "12");
    EXPECT_EQ(both.figure(Y::This, "x2"), Decimal(50));
    EXPECT_EQ(both.figure(Y::Last, "x2"), Decimal(40));
    EXPECT_TRUE(c.rows[0].isNew());
    EXPECT_TRUE(c.rows[3].closed());
    const Row& only = c.rows[5];
    EXPECT_TRUE(only.figureOnly());
    EXPECT_EQ(only.figure(Y::This, "z2"), Decimal(9));

    // The comparison table is written with both identities and every figure.
    writeComparisonTable(c, comparisonTablePath());
    // Record 1 is school 10005, the second row of the join. The prefix c marks this year's columns
    // and h last year's, so x16 of gjj231 comes back as cx2 and hx2. The field hf16 exists
    // although small() reads no such figure: the table's fields do not depend on the reads.
    engine::Table t = engine::Table::open(comparisonTablePath());
    ASSERT_EQ(t.size(), c.rows.size());
    EXPECT_EQ(t.record(1).trimmed("hname"), "五校旧名");
    EXPECT_EQ(t.record(1).num("cx2"), Decimal(50));
    EXPECT_EQ(t.record(1).num("hx2"), Decimal(40));
    EXPECT_TRUE(t.hasField("hf16"));
}

TEST_F(Engine, FirstGatheredRowNamesTheSchoolAndTheLastRowReadGivesItsFigures)
{
    // This row is written first but loses: the list takes its tables in the order of SourceList,
    // and gjj231 stands before gjj31 there.
    row(Y::This, "gjj31", {"10001", "后表名", "14"}, "01");
    row(Y::This, "gjj231", {"10001", "先表名", "11"}, "05");
    row(Y::This, "gjj231", {"10001", "先表名", "11"}, "04", {{"x16", "10"}});
    row(Y::This, "gjj231", {"10001", "先表名", "11"}, "04", {{"x16", "20"}});
    row(Y::Last, "gjj31", {"10001"}, "01");
    const Comparison c = compare(small());
    ASSERT_EQ(c.rows.size(), 1u);
    // gjj231 is gathered before gjj31, whatever the order of the rows.
    EXPECT_EQ(engine::trimRight(c.rows[0].now.name), "先表名");
    EXPECT_EQ(c.rows[0].now.type, "11");
    // Of two rows 04 for one school the later overwrites the earlier: the figure is 20, neither 10
    // nor the sum 30.
    EXPECT_EQ(c.rows[0].figure(Y::This, "x2"), Decimal(20));
}

TEST_F(Engine, LastYearsCellsMayDifferFromThisYears)
{
    row(Y::This, "gjj31", {"10001"}, "01");
    row(Y::Last, "gjj31", {"10001"}, "01");
    row(Y::This, "gjj36", {"10001"}, "01", {{"x1", "7"}, {"x14", "8"}});
    row(Y::Last, "gjj36", {"10001"}, "01", {{"x1", "5"}, {"x14", "6"}});
    const Comparison c = compare(small());
    ASSERT_EQ(c.rows.size(), 1u);
    EXPECT_EQ(c.rows[0].figure(Y::This, "z1"), Decimal(7));
    EXPECT_EQ(c.rows[0].figure(Y::Last, "z1"), Decimal(0));  // last year reads x14 alone
    EXPECT_EQ(c.rows[0].figure(Y::Last, "z2"), Decimal(6));
}

TEST_F(Engine, TheFirstMissingTableStopsInTheOrderOfTheTests)
{
    struct Case {
        Y year;
        const char* table;
    };
    for (const Case& k : {Case{Y::This, "gjj31"}, Case{Y::Last, "gjj231"}, Case{Y::This, "gjj36"},
                          Case{Y::Last, "gjj36"}}) {
        SCOPED_TRACE(k.table);
        const fs::path file = dir(k.year) / (std::string(k.table) + ".dbf");
        const fs::path kept = file.string() + ".kept";
        // The table is moved aside, not deleted, so that it can be put back before the next case;
        // otherwise that case could stop at this table instead of its own.
        fs::rename(file, kept);
        const Comparison c = compare(small());
        EXPECT_EQ(c.stop, (dir(k.year) / k.table).string() + ".dbf 不存在  无法检测");
        fs::rename(kept, file);
    }
    EXPECT_FALSE(compare(small()).stopped());
}

// A table without a field a read takes is not the table of its name: the
// stop line names the file and the field.
TEST_F(Engine, AReadOfACellTheTableLacksStopsNamingTableAndField)
{
    SourceList s = small();
    // x99 replaces x16, so the cells and the figure names still pair off two by two and only the
    // missing field can cause the stop.
    s.reads[0].cells = {"x1", "x99"};
    row(Y::This, "gjj231", {"10001"}, "04");
    const Comparison c = compare(s);
    EXPECT_EQ(c.stop, "表文件 " + (dir(Y::This) / "gjj231.dbf").string() +
                          " 没有字段 x99，无法检测；请从备份恢复该文件，或重新接收该表");
    // The schools are gathered before the figures are read, so a fault in a read leaves the list
    // standing.
    ASSERT_EQ(c.rows.size(), 1u);  // what was built before the stop
    EXPECT_EQ(c.rows[0].now.code, "10001");
}

TEST(Growth, CountsAZeroAsOneAndJudgesTheRateExactly)
{
    struct Case {
        const char* now;
        const char* last;
        long rate;         // rounded, whole percent
        const char* diff;
    };
    // The rate is (now - last) / last in percent, after a zero on either side has become 1. So 5
    // against 0 is 5 against 1: difference 4, rate 400. And 0 against 50 is 1 against 50:
    // difference -49, rate -98.
    for (const Case& k : {Case{"5", "0", 400, "4"}, Case{"0", "50", -98, "-49"}, Case{"0", "0", 0, "0"},
                          Case{"150", "200", -25, "-50"}, Case{"100", "0", 9900, "99"},
                          Case{"10.5", "10", 5, "0.5"}, Case{"1", "3", -67, "-2"}}) {
        SCOPED_TRACE(std::string(k.now) + "/" + k.last);
        const Growth g{Decimal::parse(k.now), Decimal::parse(k.last)};
        EXPECT_EQ(g.rate(0), Decimal(k.rate));
        EXPECT_EQ(g.difference(), Decimal::parse(k.diff));
    }
    // At the threshold a rate is reached; an absolute rate of -25 reaches 25.
    struct Judged {
        const char* now;
        const char* last;
        const char* threshold;
        bool reached;
    };
    // The unrounded rate is what meets the threshold. 10.49 against 10.00 is 4.9 percent, which
    // rounds to 5 but does not reach 5; 1 against 3 is -66.67, which reaches 66 but not 67 though
    // rate(0) gives -67. Two zeros become 1 and 1, a rate of 0, below a threshold of 1 but above
    // -5 as with 7 and 7.
    for (const Judged& k : {Judged{"120", "100", "20", true}, Judged{"120", "100", "21", false},
                            Judged{"150", "200", "25", true}, Judged{"150", "200", "26", false},
                            Judged{"10.50", "10.00", "5", true}, Judged{"10.49", "10.00", "5", false},
                            Judged{"1", "3", "66", true}, Judged{"1", "3", "67", false},  // -66.67
                            Judged{"0", "0", "1", false}, Judged{"7", "7", "-5", true}}) {
        SCOPED_TRACE(std::string(k.now) + "/" + k.last + " at " + k.threshold);
        EXPECT_EQ((Growth{Decimal::parse(k.now), Decimal::parse(k.last)}.reaches(Decimal::parse(k.threshold))),
                  k.reached);
    }
}

TEST(Counts, SponsorBandsAreTextRanges)
{
    struct Case {
        const char* sponsor;
        Band band;
    };
    // The cases sit on the edges: 101 to 810 is Central, 811 to 965 Local and 999 Private. The
    // codes tested outside these, and a blank or empty sponsor, belong to no band.
    for (const Case& k : {Case{"100", Band::None}, Case{"101", Band::Central}, Case{"360", Band::Central},
                          Case{"800", Band::Central}, Case{"810", Band::Central}, Case{"811", Band::Local},
                          Case{"965", Band::Local}, Case{"966", Band::None}, Case{"998", Band::None},
                          Case{"999", Band::Private}, Case{"   ", Band::None}, Case{"", Band::None}}) {
        SCOPED_TRACE(k.sponsor);
        Identity id;
        id.sponsor = k.sponsor;
        EXPECT_EQ(sponsorBand(id), k.band);
    }
}

TEST(Texts, NumbersRightAlignedAndRoundedHalfAwayFromZero)
{
    EXPECT_EQ(fixed(Decimal::parse("12.5"), 10), "        13");
    EXPECT_EQ(fixed(Decimal::parse("-12.5"), 10), "       -13");
    // An exact decimal half rounds up here; a binary double would hold 4.005 slightly low and
    // could give 4.00.
    EXPECT_EQ(fixed(Decimal::parse("4.005"), 14, 2), "          4.01");
    EXPECT_EQ(fixed(Decimal(123456), 5), "123456");  // too wide: shown whole
}

}  // namespace
}  // namespace qv::lastyear::test
