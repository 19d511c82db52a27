// The members of the summary tables 411 to 922: every national line against
// its builder's row, the units' lines against the builder over one
// province's data, the national names, the lines said in every pass, the
// inputs tested before anything is written, and the refusal.
#include "sumtrans/units.h"

#include "engine/text.h"
#include "model/layout.h"
#include "summary/frame.h"
#include "transcription/module.h"
#include "transcription/sumtrans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace qv::transcription::test {
namespace {

using summary::test::header;

// The members whose national lines carry the row name's first 30 bytes and "合计 ".
const std::set<std::string> kTotalNamed = {"gglgjz4211", "gglgjz4212", "gglgjz4213", "gglgjz422",
                                           "gglgjz521",  "gglgjz522",  "gglgjz524"};

// The provname of a national line as read back (trailing blanks removed).
std::string nationalName(const std::string& row, bool total)
{
    if (total)
        return engine::trimRight(engine::gbkSubstr(row, 1, 30)) + "合计";
    return engine::trimRight(engine::gbkSubstr(row, 1, 50));
}

// The members of the full run's tables from 411 on, in its order.
std::vector<const SummaryMember*> membersFrom411()
{
    std::vector<const SummaryMember*> out;
    for (const model::TableLayout* l : model::summaryTablesWithRows())
        if (!out.empty() || l->name == "gjz411")
            out.push_back(&summaryMember("ggl" + l->name));
    return out;
}

// 921 and 922 name their lines from bhgjj by number, their summary tables
// theirs from bhgjj2 in order.
bool namedApart(const SummaryMember& m)
{
    return tableOf(m) == "gjz921" || tableOf(m) == "gjz922";
}

TEST(SummaryTranscription411to922, EveryMembersNationalLinesAreItsBuildersRowsAndAUnitsLinesTheBuilderOverItsSchools)
{
    Root root;
    registerPrograms();  // as the menu's runs and glz1 find them
    const std::vector<std::string> provinces = nationalDataSet(root);
    const std::vector<const SummaryMember*> members = membersFrom411();
    ASSERT_EQ(members.size(), 55u);
    EXPECT_EQ(membersOf("456789"), members);

    std::vector<const SummaryMember*> named, apart;
    for (const SummaryMember* m : members)
        (namedApart(*m) ? apart : named).push_back(m);
    expectNationalLinesAreBuildersRows(root, named, provinces);
    for (const SummaryMember* m : apart) {
        SCOPED_TRACE(m->program);
        const summary::Builder& b = m->classification();
        const std::string out = "gl" + b.table;
        EXPECT_EQ(root.run(b.program), Lines{header(b.table)});
        EXPECT_EQ(root.run(m->program), Lines{header(out)});
        EXPECT_EQ(linesOf(root, out, "00"), root.figures(b.table));
        Lines names, numbers;
        for (const summary::RowName& r : summary::rowNames(b.table, "bhgjj", b.rows, false)) {
            names.push_back(engine::trimRight(r.bhname));
            numbers.push_back(engine::trimRight(r.bh));
        }
        EXPECT_EQ(fieldOf(root, out, "bhname", "00"), names);
        EXPECT_EQ(fieldOf(root, out, "bh", "00"), numbers);
        EXPECT_EQ(root.figures(out).size(), static_cast<std::size_t>(3 * b.rows));
    }

    // Over the lines of the whole data set: the national names, text cells
    // (x1 of 921 and 922) empty, and each member fits its table.
    for (const SummaryMember* m : members) {
        SCOPED_TRACE(m->program);
        const summary::Builder& b = m->classification();
        const std::string out = "gl" + b.table;
        const model::TableLayout* l = model::transcriptionOf(b.table);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->rowCount, b.rows);
        EXPECT_EQ(static_cast<int>(l->values.size()), b.cols);
        const Lines names = fieldOf(root, out, "bhname", "00"), provnames = fieldOf(root, out, "provname", "00");
        ASSERT_EQ(provnames.size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(provnames[i], nationalName(names[i], kTotalNamed.count(m->program) > 0)) << i;
        for (const auto& line : root.figures(out))
            EXPECT_EQ(std::count(line.begin(), line.end(), -1), 0);
    }
}

// A record that no line takes, said or not: once in the national pass and
// once more in the pass of its unit (13 is in no unit), never when the
// member's kind leaves it out.
TEST(SummaryTranscription411to922, TheRecordsNoLineTakesAreSaidInEveryPassThatReadsThem)
{
    const struct {
        const char* program;
        const char* table;
        const char* school;
        const char* key;
        qv::test::Cells cells;
        const char* said;  // after "<table>->学校(<school>)"; none: nothing said
        int times;
    } cases[] = {
        {"gglgjz422", "gjj232", "11001", "10", {{1, 3}}, "的编号==>超界", 2},
        {"gglgjz422", "gjj232", "13001", "10", {{1, 3}}, "的编号==>超界", 1},
        {"gglgjz4213", "gjj231", "51001", "00", {{1, 3}}, "的编号==>超界", 2},
        {"gglgjz4212", "gjj231", "51001", "00", {{1, 3}}, nullptr, 0},
        {"gglgjz643", "gjj33", "11001", "17", {{1, 3}}, nullptr, 0},
        {"gglgjz643", "gjj33", "51001", "17", {{1, 3}}, "的编号==>超界", 2},
        {"gglgjz654", "gjj34", "61001", "20", {{1, 3}}, "的编号==>超界", 2},
        {"gglgjz67", "gjj36", "61001", "03", {{1, 3}}, "的编号==>超界", 2},
        {"gglgjz67", "gjj36", "11001", "", {{1, 3}}, "的编号==>超界", 2},
        {"gglgjz67", "gjj36", "81001", "03", {{1, 3}}, nullptr, 0},
        {"gglgjz68", "gjj38", "51001", "05", {{1, 3}}, "的编号==>超界", 2},
        {"gglgjz711", "gjj411", "11001", "02", {{1, 3}}, nullptr, 0},
        {"gglgjz91", "gjj91", "13001", "02", {{1, 3}}, "的编号==>超界", 1},
        {"gglgjz512", "gjj25", "51001", "542600101", {{1, 3}}, "->专业(542600101)==> 超界", 2},
        {"gglgjz511", "gjj25", "11001", "512130101", {{1, 3}}, "->专业(512130101)==> 超界", 2},
        {"gglgjz611", "gjj35", "81001", "01", {{1, 3}}, "的数据不该填入此表==>超界", 2},
        {"gglgjz62", "gjj31", "81001", "01", {{1, 25}, {10, 1}}, "的数据不该填入此表==>超界", 2},
        {"gglgjz922", "gjj922", "11001", "300", {{2, 3}}, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.school + " [" + c.key + "]");
        Root root;
        registerSummaryPrograms411to922();
        setUnits({{"00", "全国"}, {"11", "北京"}, {"12", "天津"}});
        const std::string school = c.school;
        root.school(school, {{"provcode", school == "11001" ? "11" : school == "13001" ? "13" : "12"}});
        root.row(c.table, c.school, c.key, c.cells);
        const std::string out = std::string(c.program).substr(1);
        Lines expected{header(out)};
        if (c.said)
            expected.insert(expected.end(), static_cast<std::size_t>(c.times),
                            std::string(c.table) + "->学校(" + c.school + ")" + c.said);
        EXPECT_EQ(root.run(c.program), expected);
        const Matrix lines = root.figures(out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines, Matrix(lines.size(), std::vector<long>(lines[0].size())));  // counted in no line
    }
}

// Every input of a member is tested before anything is written, the second
// source of 611 to 614 too: a missing one is said and the old lines stay;
// below the national level the refusal, the old lines as well.
TEST(SummaryTranscription411to922, AMissingInputOrALowerLevelLeavesTheOldLines)
{
    const struct {
        const char* program;
        const char* table;  // the source removed
        const char* key;    // a row of it that counts
        qv::test::Cells cells;
    } cases[] = {
        {"gglgjz611", "gjj35", "01", {{1, 4}}},   {"gglgjz612", "gjj35", "01", {{1, 4}}},
        {"gglgjz614", "gjj31", "01", {{1, 4}}},   {"gglgjz422", "gjj232", "01", {{1, 4}}},
        {"gglgjz511", "gjj25", "512010101", {{1, 4}}}, {"gglgjz921", "gjj921", "101", {{2, 4}}},
        {"gglgjz67", "gjj36", "01", {{1, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        Root root;
        registerSummaryPrograms411to922();
        const char* school = std::string(c.program) == "gglgjz614" ? "61001" : "11001";
        root.school(school);
        root.row(c.table, school, c.key, c.cells);
        const std::string out = std::string(c.program).substr(1);
        EXPECT_EQ(root.run(c.program), Lines{header(out)});
        const Matrix old = root.figures(out);
        ASSERT_FALSE(old.empty());
        ASSERT_NE(old, Matrix(old.size(), std::vector<long>(old[0].size())));
        root.row(c.table, school, c.key, c.cells);  // counted twice from now on

        root.level("2", "11", "北京", school);
        EXPECT_EQ(root.run(c.program), (Lines{header(out), std::string(kNationalOnly)}));
        EXPECT_EQ(root.figures(out), old);
        root.level("1", "00", "全国");

        root.remove(c.table);
        EXPECT_EQ(root.run(c.program), (Lines{header(out), missingInputLine(root.path("data", c.table), out)}));
        EXPECT_EQ(root.figures(out), old);
    }
}

}  // namespace
}  // namespace qv::transcription::test
