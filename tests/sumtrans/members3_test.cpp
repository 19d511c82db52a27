// The members of the summary tables 311 to 331 and the national members of
// 314 and 324: their national lines against their builders' rows over the
// national data set, a classified record in its lines and units, the sources
// tested before anything is written, the refusal below the national level,
// and the warnings of every pass.
#include "sumtrans/units.h"

#include "engine/paths.h"
#include "summary/frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace qv::transcription::test {
namespace {

using summary::test::at;
using summary::test::header;
using summary::test::matrix;
using summary::test::triples;
using summary::test::operator+;

const char* const kPrograms[] = {"gglgjz311", "gglgjz312", "gglgjz313", "gglgjz314", "gglgjz314qg", "gglgjz315",
                                 "gglgjz321", "gglgjz322", "gglgjz323", "gglgjz324", "gglgjz324qg", "gglgjz331"};

// The log of a run without its header line.
Lines findings(Root& root, const std::string& program)
{
    Lines l = root.run(program);
    if (!l.empty())
        l.erase(l.begin());
    return l;
}

TEST(CollegeSummaryTranscription, EveryMembersNationalLinesAreItsBuildersRowsNationalMembersIncluded)
{
    Root root;
    registerCollegeSummaryPrograms();
    const std::vector<std::string> provinces = nationalDataSet(root);
    // 11413, which the national members leave out of their lists, listed by
    // 324 through its adult undergraduates too, with students in gjj212 and gjj213.
    root.row("gjj231", "11413", "06", {{16, 4}});
    root.row("gjj212", "11413", "2120101001", {{1, 2}, {3, 3}, {6, 4}, {12, 5}});
    root.row("gjj213", "11413", "3220101001", {{1, 2}, {3, 3}, {5, 4}, {12, 5}});
    // Adult institutions with regular students, in the first unit and in no unit.
    const Lines codes = root.column("gjj11", "provcode");
    const auto outside = std::find_if(codes.begin(), codes.end(), [&](const std::string& c) {
        return std::find(provinces.begin(), provinces.end(), c) == provinces.end();
    });
    ASSERT_NE(outside, codes.end());
    for (const auto& [code, province] : {std::pair{"59901", provinces[0]}, std::pair{"59902", *outside}}) {
        root.school(code, {{"provcode", province}, {"xxjbz", "911"}});
        root.row("gjj212", code, "2220801001", {{1, 3}, {3, 4}, {6, 5}, {12, 6}});
        root.row("gjj212", code, "2120401001", {{1, 1}, {3, 1}, {6, 1}, {12, 1}});
        root.row("gjj212", code, "211", {{1, 1}, {3, 1}, {6, 1}, {12, 1}});
    }

    const std::vector<const SummaryMember*> members = membersOf("3");
    Lines programs;
    for (const SummaryMember* m : members)
        programs.push_back(m->program);
    ASSERT_EQ(programs, Lines(std::begin(kPrograms), std::end(kPrograms)));
    UnitLines units = expectNationalLinesAreBuildersRows(root, members, provinces);

    // The national members leave 11413 out of the institution counts (x1,
    // x2) of its unit; its students count in both.
    for (const std::string table : {"gjz314", "gjz324"}) {
        SCOPED_TRACE(table);
        const std::string plain = "ggl" + table, national = plain + "qg";
        EXPECT_NE(units[plain][provinces[0]], units[national][provinces[0]]);
        EXPECT_EQ(units[plain][provinces[1]], units[national][provinces[1]]);
        const Matrix& a = units[plain][provinces[0]];
        const Matrix& b = units[national][provinces[0]];
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(std::vector<long>(a[i].begin() + 2, a[i].end()), std::vector<long>(b[i].begin() + 2, b[i].end()))
                << i;
    }
}

// Rows of schools 11001 and 51001 in every source of the members.
void sources(Root& root, long x1)
{
    for (const char* code : {"11001", "51001"}) {
        root.row("gjj212", code, "2120101001", {{1, x1}, {3, 1}, {6, 1}, {12, 1}});
        root.row("gjj212", code, "2220801001", {{1, x1}});
        root.row("gjj213", code, "3220101001", {{1, x1}, {3, 1}, {5, 1}, {12, 1}});
        root.row("gjj214", code, "4520101001", {{1, x1}, {3, 1}, {6, 1}});
        root.row("gjj231", code, "01", {{16, x1}});
        root.row("gjj231", code, code[0] == '1' ? "06" : "04", {{16, x1}});
        root.row("gjj31", code, "01", {});
        root.row("gjj42", code, "01", {});
    }
}

Lines twice(const Lines& l)
{
    Lines out = l;
    out.insert(out.end(), l.begin(), l.end());
    return out;
}

class College : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerCollegeSummaryPrograms();
        setUnits({{"00", "全国"}, {"11", "北京"}, {"12", "天津"}});
    }

    Root root;
};

// A major of category 223, discipline 05, class 0502 and tenth place 1, in
// the junior-college cells of its lines, in the national line and the line
// of its unit, counted from data/gjj212 (no temp/gjj212_del is there).
TEST_F(College, AMarkedMajorAddsIntoItsLinesOfTheTablesOfItsKindAndUnit)
{
    root.school("11001");
    root.school("51001", {{"provcode", "12"}, {"provname", "天津市"}, {"xxjbz", "911"}});
    for (const char* code : {"11001", "51001"})
        root.row("gjj212", code, "2230502001", {{1, 1}, {3, 2}, {6, 3}, {12, 4}});
    ASSERT_FALSE(engine::Table::exists(engine::root() / "temp" / "gjj212_del"));

    const summary::test::Placed junior = triples(1, 2, {1, 2, 3, 4});
    const Matrix regular = at(22, 12, {1, 7, 13, 14, 22}, junior);
    const Matrix adult = at(29, 12, {1, 7, 13, 14, 25, 26, 29}, junior);
    const Matrix none22 = matrix(22, 12, {}), none29 = matrix(29, 12, {});
    const struct {
        const char* program;
        Matrix national, beijing, tianjin;
    } cases[] = {
        {"gglgjz311", regular + regular, regular, regular},
        {"gglgjz312", regular, regular, none22},
        {"gglgjz313", adult, none29, adult},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const std::string out = std::string(c.program).substr(3);
        EXPECT_EQ(root.run(c.program), Lines{header("gl" + out)});
        EXPECT_EQ(linesOf(root, "gl" + out, "00"), c.national);
        EXPECT_EQ(linesOf(root, "gl" + out, "11"), c.beijing);
        EXPECT_EQ(linesOf(root, "gl" + out, "12"), c.tianjin);
    }
}

// Every source is tested before the output is touched: a missing one gives
// its line and the old lines stay.
TEST(CollegeSummaryTranscription, AMissingSourceIsSaidAndTheOldLinesStay)
{
    const struct {
        const char* program;
        const char* folder;
        const char* table;
    } cases[] = {
        {"gglgjz311", "data", "gjj212"},    {"gglgjz315", "data", "gjj212"},  {"gglgjz314", "data", "gjj212"},
        {"gglgjz314", "data", "gjj231"},    {"gglgjz314", "data", "gjj31"},   {"gglgjz314qg", "data", "gjj42"},
        {"gglgjz321", "data", "gjj213"},    {"gglgjz323", "local", "gxzydm"}, {"gglgjz324", "data", "gjj213"},
        {"gglgjz324qg", "data", "gjj231"},  {"gglgjz324", "data", "gjj42"},   {"gglgjz331", "data", "gjj214"},
        {"gglgjz331", "local", "gxzydm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.table);
        Root root;
        registerCollegeSummaryPrograms();
        setUnits({{"00", "全国"}, {"11", "北京"}});
        root.school("11001");
        root.school("51001");
        sources(root, 1);
        const std::string out = "gl" + std::string(c.program).substr(3, 6);
        EXPECT_EQ(root.run(c.program), Lines{header(out)});
        const Matrix old = root.figures(out);
        ASSERT_EQ(old.size(), 2 * static_cast<std::size_t>(summaryMember(c.program).classification().rows));
        sources(root, 100);
        root.remove(c.table);
        EXPECT_EQ(root.run(c.program), (Lines{header(out), missingInputLine(root.path(c.folder, c.table), out)}));
        EXPECT_EQ(root.figures(out), old);
    }
}

TEST_F(College, BelowTheNationalLevelTheRefusalAndTheOldLines)
{
    root.school("11001");
    root.school("51001");
    sources(root, 1);
    std::map<std::string, Matrix> before;
    for (const char* p : kPrograms) {
        const std::string out = "gl" + std::string(p).substr(3, 6);
        root.run(p);
        before[out] = root.figures(out);
    }
    sources(root, 100);
    for (const char* level : {"2", "3"}) {
        SCOPED_TRACE(level);
        root.level(level, "11", "北京", "11001");
        for (const char* p : kPrograms) {
            SCOPED_TRACE(p);
            const std::string out = "gl" + std::string(p).substr(3, 6);
            EXPECT_EQ(root.run(p), (Lines{header(out), std::string(kNationalOnly)}));
        }
    }
    for (const auto& [out, lines] : before)
        EXPECT_EQ(root.figures(out), lines) << out;
}

// The builders' warning lines, from the national pass and again from the
// pass of the schools' unit, none of them empty.
TEST_F(College, EveryPassThatReadsAFaultyRowWritesItsBuildersLine)
{
    root.school("11001");
    root.school("11002", {{"xxjbz", "870"}});                 // sponsor in no group
    root.school("51001", {{"bxlx", "40"}, {"xxjbz", "805"}});  // adult type and sponsor in none
    root.school("61001");                                      // kind 6: no type of 314
    root.school("12001", {{"provcode", "12"}, {"provname", "天津市"}});
    root.row("gjj212", "11001", "2141201011", {{1, 1}});  // discipline 12
    root.row("gjj212", "11002", "2120101001", {{1, 1}});
    root.row("gjj212", "51001", "2220101001", {{1, 1}});
    root.row("gjj212", "61001", "001", {{1, 1}});
    root.row("gjj212", "61001", "2120101001", {{1, 1}});
    root.row("gjj212", "12001", "2120101001", {{1, 1}});
    root.row("gjj213", "11001", "3221201001", {{1, 1}});  // discipline 12
    root.row("gjj213", "11002", "3220101001", {{1, 1}});
    root.row("gjj213", "51001", "3320101001", {{1, 1}});
    root.row("gjj213", "51001", "3321201001", {{1, 1}});  // discipline 12
    root.row("gjj214", "11001", "4521201001", {{1, 1}});  // discipline 12

    for (const char* p : kPrograms) {
        SCOPED_TRACE(p);
        const summary::Builder& b = summaryMember(p).classification();
        const Lines built = findings(root, b.program);
        if (std::string(p) != "gglgjz315") {
            EXPECT_FALSE(built.empty());
        }
        EXPECT_EQ(findings(root, p), twice(built));
        for (const std::string& line : built)
            EXPECT_FALSE(line.empty());
    }
}

}  // namespace
}  // namespace qv::transcription::test
