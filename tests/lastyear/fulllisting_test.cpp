// The full listings of format one over two years' tables, row by row.
#include "lastyear/fixture.h"
#include "lastyear/fulllisting.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/progs.h"

#include <algorithm>
#include <map>
#include <set>

namespace qv::lastyear::test {
namespace {

using Y = Year;

// A row of local/sndz as "编号|学校代码|学校名称|内容|上年|本年|差|增长率",
// texts trimmed, a number left empty as nothing.
std::string line(engine::Record r)
{
    // Goes by the position and type of the fields, not by their names, so an altered column order
    // shows up in the result. A listing row always gives seven bars, even when its fields are
    // empty.
    const engine::Structure& st = r.table().structure();
    std::string out;
    for (std::size_t k = 0; k < st.size(); ++k) {
        const int f = static_cast<int>(k);
        std::string v;
        if (st[k].type == engine::FieldType::Char)
            v = engine::trim(r.text(f));
        else if (!r.blank(f))
            v = r.num(f).toString(k == 0 ? 0 : 2);
        out += (k ? "|" : "") + v;
    }
    return out;
}

class Listings : public Years {
protected:
    static std::vector<std::string> listing()
    {
        // Reads the table back from disk after the program has run, so rows left over from an
        // earlier listing would show up here too.
        engine::Table t = model::openTable("sndz");
        std::vector<std::string> out;
        for (std::size_t i = 0; i < t.size(); ++i)
            out.push_back(line(t.record(i)));
        return out;
    }

    static std::vector<std::string> run(const char* program)
    {
        progs::run(program);
        return listing();
    }

    // The rows of one section number.
    static std::vector<std::string> section(const std::vector<std::string>& rows, int number)
    {
        std::vector<std::string> out;
        // The bar belongs to the mark: without it section 2 would also take in the rows of 20 to
        // 29.
        const std::string mark = std::to_string(number) + "|";
        for (const std::string& r : rows)
            if (r.rfind(mark, 0) == 0)
                out.push_back(r);
        return out;
    }

    static std::vector<std::string> head(const std::vector<std::string>& rows, std::size_t n)
    {
        // A listing shorter than n comes back whole, so the comparison fails with a readable
        // difference instead of running past the end.
        return {rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(std::min(n, rows.size()))};
    }

    // Every 编号 stands for one label, but `shared`: the female teachers and
    // the three stocks less their additions.
    static void numbersAsGiven(const std::vector<std::string>& rows, int shared)
    {
        // Collects the distinct labels found under each number. Field 0 is the number and field 3
        // the label; the text after the last bar is not collected, which does no harm because only
        // those two are used.
        std::map<std::string, std::set<std::string>> labels;
        for (const std::string& r : rows) {
            std::vector<std::string> f;
            std::size_t from = 0, bar;
            while ((bar = r.find('|', from)) != std::string::npos) {
                f.push_back(r.substr(from, bar - from));
                from = bar + 1;
            }
            labels[f[0]].insert(f[3]);
        }
        for (const auto& [number, set] : labels) {
            if (number == std::to_string(shared))
                EXPECT_LE(set.size(), 4u);
            else
                EXPECT_EQ(set.size(), 1u) << "编号 " << number;
        }
    }

    static std::string stop(Y y, const char* table)
    {
        // The message stands in the 内容 column, after three empty fields and before four more.
        return "|||" + (dir(y) / table).string() + ".dbf 不存在  无法检测||||";
    }

    static std::size_t comparisonRecords()
    {
        return engine::Table::open(comparisonTablePath()).size();
    }

    // Schools of every kind in one or both years.
    static void regularYears()
    {
        // School 10001 is in both years. Its row 04 says 95 for last year's students (x1) while
        // last year's own table says 90 (x16), which gives a row in section 17; x16 of each year,
        // 90 and 100, feeds indicator 21.
        const School a{"10001", "甲大学", "11", "360"};
        row(Y::This, "gjj231", a, "04", {{"x1", "95"}, {"x16", "100"}});
        row(Y::This, "gjj31", a, "01", {{"x1", "50"}});
        row(Y::This, "gjj36", a, "01", {{"x1", "10"}, {"x14", "12"}});
        // The library agrees: 100.5 less the 0.5 added is last year's 100, so no section 20 row
        // comes from it. The floor area does not: 1000.6 against 1000.
        row(Y::This, "gjj411", a, "01", {{"x4", "100.5"}, {"x5", "0.5"}});
        row(Y::This, "gjj42", a, "01", {{"x1", "1000.6"}});
        row(Y::Last, "gjj231", a, "04", {{"x16", "90"}});
        row(Y::Last, "gjj31", a, "01");
        row(Y::Last, "gjj36", a, "01", {{"x14", "10"}});
        row(Y::Last, "gjj411", a, "01", {{"x4", "100"}});
        row(Y::Last, "gjj42", a, "01", {{"x1", "1000"}});

        // One school of this year alone and one of last year alone, for sections 12 and 13.
        row(Y::This, "gjj31", {"10002", "新学院", "14", "911"}, "01");
        row(Y::Last, "gjj31", {"10003", "旧学院", "22", "999"}, "01");

        // The category has no constructor parameter and is set afterwards. Against last year this
        // school changes type (13 to 14), category (01 to 02) and sponsor (360 to 911), one row
        // each in sections 14, 15 and 16.
        School d{"10004", "丁学院", "14", "911"};
        d.category = "02";
        row(Y::This, "gjj31", d, "01");
        row(Y::This, "gjj411", d, "01", {{"x4", "5.01"}});
        row(Y::Last, "gjj31", {"10004", "丁学院", "13", "360"}, "01");
        row(Y::Last, "gjj411", {"10004", "丁学院", "13", "360"}, "01", {{"x4", "5"}});

        // An adult institution with regular students; a private one with a key
        // row (not gathered) and junior-college students (figures only).
        const School e{"50001", "成人学院", "41", "911"};
        // 6 reported against 7 stored puts this school in section 17 beside the regular one.
        row(Y::This, "gjj231", e, "04", {{"x1", "6"}, {"x16", "8"}});
        row(Y::Last, "gjj231", e, "04", {{"x16", "7"}});
        row(Y::This, "gjj31", {"60001", "民办机构", "51", "999"}, "01");
        row(Y::This, "gjj231", {"60001", "民办机构", "51", "999"}, "05", {{"x16", "3"}});
    }
};

// ---- regular institutions ----

TEST_F(Listings, RegularListingCountsChangesChecksAndIndicators)
{
    regularYears();
    const std::vector<std::string> rows = run("chkgxhis1a");
    // The counts give last year first. Sections 1 and 2 leave out 50001, so each year has three
    // schools: 10001, 10003 and 10004, then 10001, 10002 and 10004. The sponsor sections do
    // include it: local is 50001 alone last year, and 10002, 10004 and 50001 this year.
    EXPECT_EQ(head(rows, 25), (std::vector<std::string>{
                                  "1|||数据中收录的单位总数|3|3||",
                                  "2|||学校总数|3|3||",
                                  "3|||本科院校|2|1||",
                                  "4|||其中：独立学院|1|0||",
                                  "5|||专科院校|1|2||",
                                  "6|||其中：高等职业学校|0|2||",
                                  // The adult institution (sponsor 911) is counted by its sponsor.
                                  "7|||中央部委所属|2|1||",
                                  "8|||地方所属|1|3||",
                                  "9|||民办|1|0||",
                                  "10|||另有其他机构数|0|0||",
                                  "12|10002|新学院|今年新增加的学校|无|有||",
                                  "13|10003|旧学院|今年已撤并的学校|有|无||",
                                  "14|10004|丁学院|办学类型与上年不同的学校|13|14||",
                                  "15|10004|丁学院|性质类别与上年不同的学校|01|02||",
                                  "16|10004|丁学院|学校举办者与上年不同的学校|360|911||",
                                  "17|10001|甲大学|上学年报表(普通本科)在校生<>上年在校生|90|95||",
                                  "17|50001|成人学院|上学年报表(普通本科)在校生<>上年在校生|7|6||",
                                  // The last four consistency sections share 20.
                                  "20|10004|丁学院|学校产权图书 - 当年新增<>上年图书|5.00|5.01||",
                                  "20|10001|甲大学|学校产权建筑面积-当年新增<>上年建筑面积|1000|1001||",
                                  // A zero is taken as 1 on either side, and shown so.
                                  "21|10001|甲大学|在校生数（普通本科）|90|100|10.00|11.11",
                                  "21|10004|丁学院|在校生数（普通本科）|1|1|0.00|0.00",
                                  "21|50001|成人学院|在校生数（普通本科）|7|8|1.00|14.29",
                                  "22|10001|甲大学|在校生数（普通专科）|1|1|0.00|0.00",
                                  "22|10004|丁学院|在校生数（普通专科）|1|1|0.00|0.00",
                                  "22|50001|成人学院|在校生数（普通专科）|1|1|0.00|0.00",
                              }));
    // Last year's row for 10001 stores no staff figure, so the zero counts as 1: 50 against 1 is a
    // difference of 49 and a rate of 4900. The adult institution has no rows from this section on.
    EXPECT_EQ(section(rows, 23), (std::vector<std::string>{"23|10001|甲大学|教职工|1|50|49.00|4900.00",
                                                           "23|10004|丁学院|教职工|1|1|0.00|0.00"}));
    EXPECT_EQ(section(rows, 24)[0], "24|10001|甲大学|专任教师|10|12|2.00|20.00");
    EXPECT_EQ(section(rows, 27), (std::vector<std::string>{"27|10001|甲大学|学校产权图书|100.00|100.50|0.50|0.50",
                                                           "27|10004|丁学院|学校产权图书|5.00|5.01|0.01|0.20"}));
    // The area is shown in whole numbers, but the difference and the rate come from the unrounded
    // 1000.6: 0.60 and 0.06, not 1.00 and 0.10.
    EXPECT_EQ(section(rows, 44)[0], "44|10001|甲大学|学校产权建筑面积|1000|1001|0.60|0.06");
    EXPECT_EQ(section(rows, 45)[0], "45|10001|甲大学|非学校产权独立使用建筑面积|1|1|0.00|0.00");
    // Sections 23 to 45 hold the two regular schools in both years; nothing follows.
    for (int n = 23; n <= 45; ++n)
        EXPECT_EQ(section(rows, n).size(), 2u) << n;
    // The 25 rows checked above end with section 22; sections 23 to 45 are 23 sections of two
    // schools each.
    EXPECT_EQ(rows.size(), 25u + 23u * 2u);
    numbersAsGiven(rows, 20);

    // The text forms: whole numbers in ten characters, two decimals in fourteen.
    engine::Table t = model::openTable("sndz");
    // Both columns hold text in a field of 14 characters. A whole number fills ten and leaves four
    // blanks behind it, while a number with two decimals fills all 14.
    EXPECT_EQ(t.record(0).text("上年"), fixed(Decimal(3), 10) + std::string(4, ' '));
    EXPECT_EQ(t.record(17).text("本年"), std::string(10, ' ') + "5.01");
    // This year's schools by code, last year's alone, then the figure-only record.
    EXPECT_EQ(comparisonRecords(), 6u);
}

// The listing is written through the installed table's own fields: a
// narrower name is cut, a figure's text wider than its field is refused,
// naming the row and the field, and the table stays as it was.
TEST_F(Listings, TheListingFillsTheInstalledTableThroughItsOwnFields)
{
    regularYears();
    // Puts an empty sndz in place of the installed one, with the layout's fields except for the
    // one width that is changed.
    const auto install = [](const char* field, int width) {
        engine::Structure fields = model::layout("sndz").fields;
        for (engine::Field& f : fields)
            if (f.name == field)
                f.width = width;
        engine::Table::create(model::tablePath("sndz"), fields);
    };
    // A width of 4 holds two of these characters, so 甲大学 becomes 甲大.
    install("学校名称", 4);
    const std::vector<std::string> rows = run("chkgxhis1a");
    EXPECT_EQ(section(rows, 23), (std::vector<std::string>{"23|10001|甲大|教职工|1|50|49.00|4900.00",
                                                           "23|10004|丁学|教职工|1|1|0.00|0.00"}));

    install("上年", 8);
    // Read after the narrowed table is installed, so the last check compares against that empty
    // table and would notice even one row written before the refusal.
    const std::string before = qv::test::readFile(engine::localDir() / "sndz.dbf");
    try {
        progs::run("chkgxhis1a");
        ADD_FAILURE() << "written";
    } catch (const engine::TableError& e) {
        // The padding counts: the figure 3 is laid out in ten characters and does not fit in
        // eight. The very first row is refused.
        EXPECT_EQ(std::string(e.what()), "表 sndz 第 1 行的字段 上年 放不下 \"" + fixed(Decimal(3), 10) + "\"（宽度 8）");
    }
    EXPECT_EQ(qv::test::readFile(engine::localDir() / "sndz.dbf"), before);
}

TEST_F(Listings, AMissingTableLeavesTheStopRowAloneAndTheOnlineRowsDoNotFollowIt)
{
    regularYears();
    // Rows of an older listing, which the stop row must replace and not join.
    fillListing(3);
    remove(Y::This, "gjj261");
    EXPECT_EQ(run("chkgxhis1a"), std::vector<std::string>{stop(Y::This, "gjj261")});
    // gjj261 is found missing before any school is gathered, so the comparison table is empty.
    EXPECT_EQ(comparisonRecords(), 0u);
    EXPECT_EQ(run("chkgxhis1a1"), std::vector<std::string>{stop(Y::This, "gjj261")});
}

// A table of either year that cannot be read is the stop row a missing one
// is, naming the file and what is wrong with it; the online rows do not
// follow it, and the listing is whole again once the table is.
TEST_F(Listings, ATableItCannotReadIsTheStopRowThatNamesItAndWhatIsWrong)
{
    regularYears();
    const std::vector<std::string> sound = run("chkgxhis1a");
    // Guards the comparisons below: two listings that were both cut off by a stop row would
    // otherwise count as equal.
    ASSERT_GT(sound.size(), 40u);
    struct Case {
        Y year;
        const char* table;
    };
    // Paired by index with damages(): the first table is cut short, the second gets the low count,
    // the third the wrong record length and the fourth the lock. A further kind of damage needs an
    // entry here, or the loop reads past the end.
    const Case cases[] = {{Y::Last, "gjj231"}, {Y::This, "gjj42"}, {Y::Last, "gjj411"}, {Y::This, "gjj31"}};
    for (std::size_t k = 0; k < damages().size(); ++k) {
        const Damage& d = damages()[k];
        const Case& c = cases[k];
        SCOPED_TRACE(std::string(d.what) + ", " + c.table);
        const fs::path file = dir(c.year) / (std::string(c.table) + ".dbf");
        // The bytes and the wording of the fault are both taken while the file is still sound;
        // afterwards the true record count could not be read from the header.
        const std::string bytes = qv::test::readFile(file);
        const std::string fault = d.fault(file);
        fillListing(3);
        d.make(file);
        const std::vector<std::string> want{"|||" + unreadable(d, fault, c.year) + "||||"};
        EXPECT_EQ(run("chkgxhis1a"), want);
        EXPECT_EQ(run("chkgxhis1a1"), want);
        // The lock goes before the file is written back and the listing run again; otherwise the
        // last case would still find its table in use.
        releaseDamage();
        qv::test::writeFile(file, bytes);
        EXPECT_EQ(run("chkgxhis1a"), sound);
    }
}

TEST_F(Listings, LastYearsMissingTeachersStopAfterStaffAndStudentsAreRead)
{
    regularYears();
    remove(Y::Last, "gjj36");
    EXPECT_EQ(run("chkgxhis1a"), std::vector<std::string>{stop(Y::Last, "gjj36")});
    engine::Table t = engine::Table::open(comparisonTablePath());
    // The schools and the earlier figures stay in the comparison table although the listing shows
    // the stop row alone. Last year's gjj231 was read (hx2 is 90) and its gjj36 was not (hz2 is
    // 0), while this year's 12 teachers are there because that year is read first.
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t.record(0).trimmed("hcode"), "10001");
    EXPECT_EQ(t.record(0).num("hx2"), Decimal(90));  // last year's gjj231
    EXPECT_EQ(t.record(0).num("cz2"), Decimal(12));  // every figure of this year
    EXPECT_EQ(t.record(0).num("hz2"), Decimal(0));
}

TEST_F(Listings, OnlineRowsFollowTheRegularRowsNumberedOnFromThem)
{
    // The empty names become 学校 and the code, which is what the expected rows show.
    const School a{"10001"}, g{"10005"}, e{"50001", {}, "41", "911"};
    // Row 04 in both years puts all three schools on both lists; the online rows 08 and 09 are
    // added to these.
    for (Y y : {Y::This, Y::Last})
        for (const School& s : {a, g, e})
            row(y, "gjj231", s, "04");
    row(Y::This, "gjj231", a, "08", {{"x1", "40"}});
    row(Y::Last, "gjj231", a, "08", {{"x16", "41"}});
    // 20 reported and 20 stored agree, so this school has no row in section 3.
    row(Y::This, "gjj231", a, "09", {{"x1", "20"}});
    row(Y::Last, "gjj231", a, "09", {{"x16", "20"}});
    row(Y::This, "gjj231", g, "08", {{"x1", "30"}});
    row(Y::Last, "gjj231", g, "08", {{"x16", "31"}});
    row(Y::This, "gjj231", e, "09", {{"x1", "5"}});
    row(Y::Last, "gjj231", e, "09", {{"x16", "4"}});
    row(Y::This, "gjj231", {"10006"}, "04");  // new: no online row
    row(Y::This, "gjj231", {"10006"}, "08", {{"x1", "9"}});

    // Only the size is kept, because the next program adds its rows to the same table. The three
    // at the end are the disagreements: 41 against 40 and 31 against 30 in row 08, 4 against 5 in
    // row 09.
    const std::size_t regularRows = run("chkgxhis1a").size();
    const std::vector<std::string> rows = run("chkgxhis1a1");
    ASSERT_EQ(rows.size(), regularRows + 3);
    EXPECT_EQ(std::vector<std::string>(rows.end() - 3, rows.end()),
              (std::vector<std::string>{"2|10001|学校10001|上学年报表(网络本科)在校生<>上年在校生|41|40||",
                                        "2|10005|学校10005|上学年报表(网络本科)在校生<>上年在校生|31|30||",
                                        "3|50001|学校50001|上学年报表(网络专科)在校生<>上年在校生|4|5||"}));
    // They carry the numbers 2 and 3, whatever the regular listing's last.
    EXPECT_EQ(fullListing("chkgxhis1a").lastSection(), 45);

    // Standing alone after a listing without a stop row, the online rows stop
    // at this year's missing teachers.
    fillListing(2);
    remove(Y::This, "gjj36");
    const std::vector<std::string> stopped = run("chkgxhis1a1");
    // The two filler rows stay in front and the stop row comes third: this program appends to a
    // listing that has no stop row, where the regular one would have replaced it.
    ASSERT_EQ(stopped.size(), 3u);
    EXPECT_EQ(stopped[2], stop(Y::This, "gjj36"));
}

// ---- adult institutions ----

TEST_F(Listings, AdultListingGathersTheSameRowsInBothYears)
{
    // The category changes as well (01 to 02), but the expected rows hold no line for it; of this
    // school's header only the type, 45 to 46, is reported.
    School p{"50001", "职工大学", "46", "911"};
    p.category = "02";
    const School pLast{"50001", "职工大学", "45", "911"};
    row(Y::This, "gjj231", p, "06", {{"x1", "100"}, {"x16", "110"}});
    row(Y::Last, "gjj231", pLast, "06", {{"x16", "90"}});  // its only row last year
    row(Y::Last, "gjj231", pLast, "07");
    const School q{"10001", "普通大学", "11", "360"};
    // A regular institution enters through its adult students in row 06. It reports 20 for last
    // year and last year stored 20, so it has no row in section 18, yet it has its rows in the
    // student indicators.
    row(Y::This, "gjj31", q, "01");
    row(Y::This, "gjj231", q, "06", {{"x1", "20"}, {"x16", "25"}});
    row(Y::Last, "gjj31", q, "01");
    row(Y::Last, "gjj231", q, "06", {{"x16", "20"}});
    row(Y::This, "gjj31", {"50002", "新成人学院", "41", "360"}, "01");
    row(Y::Last, "gjj31", {"50003", "旧农民学院", "42", "811"}, "01");
    // The same two institutions in both years, so they change no list. Type 49 counts in sections
    // 1 and 12 but in no sponsor band; 60001 counts in the private band but not in section 1.
    for (Y y : {Y::This, Y::Last}) {
        row(y, "gjj31", {"50004", "其他机构", "49", "911"}, "01");
        row(y, "gjj31", {"60001", "民办机构", "51", "999"}, "01");
    }

    const std::vector<std::string> rows = run("chkcrhis1a");
    // Traced for the bands, last year first: central is 10001, then 10001 and 50002; local is
    // 50001 and 50003, then 50001 alone. 50004 has sponsor 911 too and would raise the local count
    // by one in each year if it were included.
    EXPECT_EQ(head(rows, 24), (std::vector<std::string>{
                                  "1|||数据中收录的单位总数|3|3||",
                                  "2|||学校总数|2|2||",
                                  "3|||职工高校|0|1||",
                                  "4|||农民高校|1|0||",
                                  "5|||管理干部学院|0|0||",
                                  "6|||教育学院|0|0||",
                                  "7|||独立函授学院属|1|0||",
                                  "8|||广播电视大学|0|1||",
                                  // The regular and private institutions are counted by sponsor too.
                                  "9|||中央部委所属|1|2||",
                                  "10|||地方所属|2|1||",
                                  "11|||民办|1|1||",
                                  "12|||另有其他机构数|1|1||",
                                  "14|50002|新成人学院|今年新增加的学校|无|有||",
                                  "15|50003|旧农民学院|今年已撤并的学校|有|无||",
                                  "16|50001|职工大学|办学类型与上年不同的学校|45|46||",
                                  "18|50001|职工大学|上学年报表(成人本科)在校生<>上年在校生|90|100||",
                                  "22|10001|普通大学|在校生数（成人本科）|20|25|5.00|25.00",
                                  "22|50001|职工大学|在校生数（成人本科）|90|110|20.00|22.22",
                                  "22|50004|其他机构|在校生数（成人本科）|1|1|0.00|0.00",
                                  "22|60001|民办机构|在校生数（成人本科）|1|1|0.00|0.00",
                                  "23|10001|普通大学|在校生数（成人专科）|1|1|0.00|0.00",
                                  "23|50001|职工大学|在校生数（成人专科）|1|1|0.00|0.00",
                                  "23|50004|其他机构|在校生数（成人专科）|1|1|0.00|0.00",
                                  "23|60001|民办机构|在校生数（成人专科）|1|1|0.00|0.00",
                              }));
    // From here on only the institutions with codes in 5 have rows; the regular and the private
    // one end with section 23.
    EXPECT_EQ(section(rows, 24), (std::vector<std::string>{"24|50001|职工大学|教职工|1|1|0.00|0.00",
                                                           "24|50004|其他机构|教职工|1|1|0.00|0.00"}));
    EXPECT_EQ(section(rows, 46)[0], "46|50001|职工大学|非学校产权独立使用建筑面积|1|1|0.00|0.00");
    // Sections 24 to 46 are 23 sections with two institutions each.
    EXPECT_EQ(rows.size(), 24u + 23u * 2u);
    numbersAsGiven(rows, 21);
}

TEST_F(Listings, AdultListingStopsAtLastYearsAssetsAfterReadingTheRest)
{
    row(Y::This, "gjj231", {"50001", {}, "41"}, "06", {{"x16", "5"}});
    row(Y::Last, "gjj231", {"50001", {}, "41"}, "06", {{"x16", "4"}});
    remove(Y::Last, "gjj412");
    EXPECT_EQ(run("chkcrhis1a"), std::vector<std::string>{stop(Y::Last, "gjj412")});
    engine::Table t = engine::Table::open(comparisonTablePath());
    ASSERT_EQ(t.size(), 1u);
    // Last year's students were read before the stop, so their 4 stays in the comparison table
    // although the listing shows none of it.
    EXPECT_EQ(t.record(0).num("hx2"), Decimal(4));
}

// ---- private other institutions ----

TEST_F(Listings, PrivateListingRowByRow)
{
    const School v{"60001", "甲机构", "51", "999"};
    // No gjj31 row is needed this year: the rows in these other tables are enough to place 60001
    // on the list.
    row(Y::This, "gjj261", v, "01", {{"x9", "30"}});
    row(Y::This, "gjj411", v, "01", {{"x4", "10.01"}});
    row(Y::This, "gjj42", v, "01", {{"x1", "500"}});
    // Row 02 of gjj42 feeds section 31, where 200 against 100 is a rate of 100. Row 01 has no
    // counterpart last year and so shows up in section 6 as 0 against 500.
    row(Y::This, "gjj42", v, "02", {{"x1", "200"}});
    row(Y::Last, "gjj31", v, "01");
    row(Y::Last, "gjj411", v, "01", {{"x4", "10"}});
    row(Y::Last, "gjj42", v, "02", {{"x1", "100"}});
    row(Y::This, "gjj31", {"60002", "新机构", "51", "999"}, "01");
    // Type 51 under another kind's code: counted, listed nowhere.
    for (Y y : {Y::This, Y::Last})
        row(y, "gjj31", {"10001", "挂靠机构", "51", "999"}, "01");
    // This year only in tables that place no school on a list.
    const School z{"60004", "停办机构", "52", "999"};
    // These two rows do not keep the school open: with nothing in the tables that make up the list
    // it counts as closed, section 4.
    row(Y::This, "gjj36", z, "01", {{"x14", "3"}});
    row(Y::This, "gjj412", z, "01", {{"x1", "3"}});
    row(Y::Last, "gjj31", z, "01");
    // gjj231 is not read.
    remove(Y::This, "gjj231");
    remove(Y::Last, "gjj231");

    const std::vector<std::string> rows = run("chkmbhis1");
    // The consistency rows show an empty figure as 0 (0 against 500), while the indicator rows
    // take it as 1 (1 against 30, hence 29 and 2900 percent). Each year counts three institutions,
    // and 10001 is one of them by its type.
    EXPECT_EQ(head(rows, 7), (std::vector<std::string>{
                                 "1|||数据中收录的机构总数|3|3||",
                                 "3|60002|新机构|今年新增加的学校|无|有||",
                                 "4|60004|停办机构|今年已撤并的学校|有|无||",
                                 "6|60001|甲机构|学校产权图书 - 当年新增<>上年图书|10.00|10.01||",
                                 "6|60001|甲机构|学校产权建筑面积-当年新增<>上年建筑面积|0|500||",
                                 "7|60001|甲机构|自考助学班在校生数|1|30|29.00|2900.00",
                                 "8|60001|甲机构|教职工|1|1|0.00|0.00",
                             }));
    EXPECT_EQ(section(rows, 31), std::vector<std::string>{"31|60001|甲机构|学校产权教学及辅助用房|100|200|100.00|100.00"});
    EXPECT_EQ(section(rows, 32), std::vector<std::string>{"32|60001|甲机构|非学校产权独立使用教学及辅助用房|1|1|0.00|0.00"});
    // Five rows of counts, changes and checks, then sections 7 to 32 with one row each, since
    // 60001 is the only private code in both years.
    EXPECT_EQ(rows.size(), 5u + 26u);
    numbersAsGiven(rows, 6);
}

TEST_F(Listings, PrivateListingTestsTeachersBeforeTheLists)
{
    row(Y::This, "gjj31", {"60001", {}, "51", "999"}, "01", {{"x1", "9"}});
    row(Y::Last, "gjj31", {"60001", {}, "51", "999"}, "01");
    remove(Y::This, "gjj36");
    EXPECT_EQ(run("chkmbhis1"), std::vector<std::string>{stop(Y::This, "gjj36")});
    // Nothing is gathered when this year's teachers are missing; below, with last year's missing,
    // this year's list already stands. The two sizes, 0 and 1, show where each test falls.
    EXPECT_EQ(comparisonRecords(), 0u);

    // The table must be back before last year's is removed, or the run would stop at this year's
    // again.
    model::createTable(model::layout("gjj36"), dir(Y::This) / "gjj36").save();
    remove(Y::Last, "gjj36");
    EXPECT_EQ(run("chkmbhis1"), std::vector<std::string>{stop(Y::Last, "gjj36")});
    engine::Table t = engine::Table::open(comparisonTablePath());
    ASSERT_EQ(t.size(), 1u);  // this year's list, no figures read
    EXPECT_EQ(t.record(0).num("cz5"), Decimal(0));
}

// ---- the older listings ----

class OlderListings : public Listings {
protected:
    void SetUp() override
    {
        // The base class goes first, since it prepares the directories and the other tables of
        // both years.
        Listings::SetUp();
        // The older asset table, which no entry form keeps, in both years.
        for (Y y : {Y::This, Y::Last})
            model::createTable(model::layout("gjj41"), dir(y) / "gjj41").save();
    }

    // The 编号 of every row, in order.
    static std::vector<int> numbers(const std::vector<std::string>& rows)
    {
        std::vector<int> out;
        // A stop row begins with a bar and has no number, which std::stoi would refuse with an
        // exception; it counts as 0.
        for (const std::string& r : rows)
            out.push_back(r[0] == '|' ? 0 : std::stoi(r.substr(0, r.find('|'))));
        return out;
    }
};

TEST_F(OlderListings, RegularListingFromTheOlderAssetTable)
{
    const School a{"10001", "甲大学", "11", "360"};
    row(Y::This, "gjj231", a, "04", {{"x1", "300"}, {"x16", "310"}});
    row(Y::This, "gjj231", a, "04", {{"x1", "300"}, {"x16", "320"}});  // the later row counts
    row(Y::This, "gjj31", a, "01", {{"x1", "5"}});
    // This year's assets come from gjj411 and gjj412, last year's from gjj41. The books are 105.5
    // less 5.5, so 100 against last year's 99, which gives the row in section 20.
    row(Y::This, "gjj411", a, "01", {{"x4", "105.5"}, {"x5", "5.5"}});
    // Compared with x12 of last year's gjj41: 200 against 100 in section 38.
    row(Y::This, "gjj412", a, "01", {{"x1", "200"}});
    row(Y::Last, "gjj231", a, "04", {{"x16", "290"}});
    row(Y::Last, "gjj31", a, "01");
    row(Y::Last, "gjj41", a, "01", {{"x4", "99"}, {"x12", "100"}});
    // A school without changes: its reported 300 equals last year's 300, so it appears in the
    // counts and the indicators but in no list of differences.
    const School b{"10002", "乙大学", "11", "360"};
    for (Y y : {Y::This, Y::Last}) {
        row(y, "gjj31", b, "01");
        row(y, "gjj231", b, "04", {{"x1", "300"}, {"x16", "300"}});
    }
    row(Y::This, "gjj41", {"10003", "独立学院", "22", "360"}, "01");        // 1, 9 and 10 only
    row(Y::This, "gjj42", {"10004", "新大学", "11", "970"}, "01");          // no sponsor group
    row(Y::Last, "gjj261", {"10005", "旧大学", "13", "911"}, "01");
    row(Y::This, "gjj36", {"10006", "只有教师", "11", "360"}, "01", {{"x14", "9"}});  // listed nowhere
    for (Y y : {Y::This, Y::Last})
        row(y, "gjj31", {"50001", "成人学院", "41", "911"}, "01");  // another kind: never read

    const std::vector<std::string> rows = run("chkgxhis1");
    // The independent college makes the difference between three schools and four units this year.
    // It is also left out of the central band, where 10001 and 10002 make 2 in both years,
    // although its sponsor is 360.
    EXPECT_EQ(head(rows, 15), (std::vector<std::string>{
                                  "1|||数据中收录的单位总数|3|4||",
                                  "2|||学校总数|3|3||",
                                  "3|||本科院校|2|3||",
                                  "4|||专科院校|1|0||",
                                  "5|||其中：高等职业学校|0|0||",
                                  "6|||中央部委所属|2|2||",
                                  "7|||地方所属|1|0||",
                                  "8|||民办|0|0||",
                                  "9|||另有其他机构数|0|1||",
                                  "10|||其中：独立学院|0|1||",
                                  "12|10003|独立学院|今年新增加的学校|无|有||",
                                  "12|10004|新大学|今年新增加的学校|无|有||",
                                  "13|10005|旧大学|今年已撤并的学校|有|无||",
                                  "17|10001|甲大学|上学年报表在校生(本科)<>上年在校生(本科)|290|300||",
                                  // The four stock tests carry the number of the test before them.
                                  "20|10001|甲大学|学校产权图书 - 当年新增<>上年图书|99.00|100.00||",
                              }));
    // Every school of both years has its 27 indicator rows, zeros counted as 1.
    for (int n = 21; n <= 47; ++n)
        EXPECT_EQ(section(rows, n).size(), 2u) << n;
    // 320 is the later of the two rows 04; the difference of 30 on 290 is 10.34 percent.
    EXPECT_EQ(section(rows, 21)[0], "21|10001|甲大学|在校生数（本科）|290|320|30.00|10.34");
    EXPECT_EQ(section(rows, 23), (std::vector<std::string>{"23|10001|甲大学|教职工|1|5|4.00|400.00",
                                                           "23|10002|乙大学|教职工|1|1|0.00|0.00"}));
    EXPECT_EQ(section(rows, 38)[0], "38|10001|甲大学|学校产权固定资产总值|100.00|200.00|100.00|100.00");
    EXPECT_EQ(section(rows, 47)[1], "47|10002|乙大学|非学校产权独立使用行政办公用房|1|1|0.00|0.00");
    const std::vector<int> n = numbers(rows);
    // Number 11 is passed over, and 20 appears once because only the books of 10001 disagree.
    EXPECT_EQ(std::count(n.begin(), n.end(), 11), 0);
    EXPECT_EQ(std::count(n.begin(), n.end(), 20), 1);
    // Sections 21 to 47 are 27 sections, each with the two schools that are in both years.
    EXPECT_EQ(rows.size(), 15u + 27u * 2u);
    EXPECT_TRUE(std::is_sorted(n.begin(), n.end()));
    EXPECT_TRUE(log().empty());
}

TEST_F(OlderListings, AMissingTableLeavesItsStopLineAlone)
{
    using Case = ProgramTable;
    const Case cases[] = {
        {"chkgxhis1", Y::This, "gjj41"},  {"chkgxhis1", Y::This, "gjj411"}, {"chkgxhis1", Y::Last, "gjj41"},
        {"chkgxhis1", Y::Last, "gjj36"},  {"chkcrhis1", Y::This, "gjj41"},  {"chkcrhis1", Y::Last, "gjj36"},
        {"chkcrhis1", Y::This, "gjj231"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.table);
        fillListing(3);
        // Puts back what the case before removed. Tables that are still there are left alone, so
        // the rows added below pile up from case to case, which does not matter to a run that ends
        // in a stop row.
        for (Y y : {Y::This, Y::Last})
            for (const char* t : {"gjj231", "gjj261", "gjj31", "gjj36", "gjj41", "gjj411", "gjj42"})
                if (!engine::Table::exists(dir(y) / t))
                    model::createTable(model::layout(t), dir(y) / t).save();
        // One school of each kind, so that both the regular and the adult program have something
        // to gather. It comes before remove(), because row() needs the table and one case removes
        // gjj231 itself.
        row(Y::This, "gjj231", {"10001"}, "01");
        row(Y::This, "gjj231", {"50001", {}, "41"}, "01");
        remove(c.year, c.table);
        EXPECT_EQ(run(c.program), std::vector<std::string>{stop(c.year, c.table)});
    }
    // gjj411 is not read by the adult listing.
    remove(Y::This, "gjj411");
    // The last case removed this table. It comes back empty, so no school is gathered and the
    // listing is just the twelve count rows.
    model::createTable(model::layout("gjj231"), dir(Y::This) / "gjj231").save();
    EXPECT_EQ(run("chkcrhis1").size(), 12u);
}

TEST_F(OlderListings, AdultListingCountsTypesAndBandsAndListsEveryIndicator)
{
    const School p{"50001", "职工大学", "44", "360"};
    const School pLast{"50001", "职工大学", "41", "360"};
    row(Y::This, "gjj231", p, "06", {{"x1", "118"}, {"x16", "130"}});
    row(Y::Last, "gjj231", pLast, "06", {{"x16", "120"}});
    // 100.5 less the 10.25 added is 90.25, against last year's 90: a row in section 21. The
    // indicator in section 28 takes the full 100.50 instead, 10.50 more than 90, or 11.67 percent.
    row(Y::This, "gjj41", p, "01", {{"x4", "100.5"}, {"x5", "10.25"}});
    row(Y::Last, "gjj41", pLast, "01", {{"x4", "90"}});
    row(Y::This, "gjj31", p, "01", {{"x1", "5"}});
    row(Y::Last, "gjj31", pLast, "01");
    for (Y y : {Y::This, Y::Last}) {
        row(y, "gjj31", {"50002", "其他机构", "49", "360"}, "01");  // rows 1 and 12 only
        row(y, "gjj31", {"50003", "电大", "46", "999"}, "01");
        // Sponsor 970 falls in no band, so this school is in the total of section 2 but in none of
        // sections 9 to 11.
        row(y, "gjj31", {"50004", "无举办者组", "45", "970"}, "01");
        row(y, "gjj31", {"10001", "普通大学", "11", "360"}, "01");  // another kind: never read
    }
    // Present this year alone: it raises the unit count from 4 to 5, is listed as new, and gets no
    // indicator rows.
    row(Y::This, "gjj42", {"50005", "新学院", "42", "911"}, "01");

    const std::vector<std::string> rows = run("chkcrhis1");
    EXPECT_EQ(head(rows, 16), (std::vector<std::string>{
                                  "1|||数据中收录的单位总数|4|5||",
                                  "2|||学校总数|3|4||",
                                  "3|||职工高校|1|0||",
                                  "4|||农民高校|0|1||",
                                  "5|||管理干部学院|0|0||",
                                  "6|||教育学院|0|1||",
                                  "7|||独立函授学院属|1|1||",
                                  "8|||广播电视大学|1|1||",
                                  "9|||中央部委所属|1|1||",
                                  "10|||地方所属|0|1||",
                                  "11|||民办|1|1||",
                                  "12|||另有其他机构数|1|1||",
                                  "14|50005|新学院|今年新增加的学校|无|有||",
                                  "16|50001|职工大学|办学类型与上年不同的学校|41|44||",
                                  "18|50001|职工大学|上学年报表在校生(本科)<>上年在校生(本科)|120|118||",
                                  "21|50001|职工大学|学校产权图书 - 当年新增<>上年图书|90.00|90.25||",
                              }));
    // The four are 50001 to 50004. Type 49 is left out of the school count but not out of the
    // indicators.
    for (int n = 22; n <= 48; ++n)
        EXPECT_EQ(section(rows, n).size(), 4u) << n;
    EXPECT_EQ(section(rows, 24)[0], "24|50001|职工大学|教职工|1|5|4.00|400.00");
    EXPECT_EQ(section(rows, 28)[0], "28|50001|职工大学|学校产权图书|90.00|100.50|10.50|11.67");
    const std::vector<int> n = numbers(rows);
    // Number 13 is passed over between the counts and the lists.
    EXPECT_EQ(std::count(n.begin(), n.end(), 13), 0);
    for (int k : n)
        EXPECT_TRUE((k >= 1 && k <= 12) || (k >= 14 && k <= 48)) << k;
    // Sections 22 to 48 are 27 sections of four institutions each, after the 16 rows checked
    // above.
    EXPECT_EQ(rows.size(), 16u + 27u * 4u);
}

}  // namespace
}  // namespace qv::lastyear::test
