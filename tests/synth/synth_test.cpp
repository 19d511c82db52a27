// The synthetic national data set: its schools, its rows and its totals.
#include "engine/paths.h"
#include "model/layout.h"
#include "support/tempdir.h"
#include "synth/synth.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace qv {
namespace {

using engine::Decimal;

class SynthTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::setRoot(dir.path());
        engine::ensureTree();
    }
    test::TempDir dir;
};

// Per school: the key row's figures, and the sums of the rows that add up to it.
struct Totals {
    std::map<std::string, std::vector<Decimal>> keyRow, summed;
};

Totals totalsOf(const std::string& table, const std::string& keyRow, bool (*isDetail)(const std::string&))
{
    const model::TableLayout& l = model::layout(table);
    engine::Table t = model::openTable(table);
    Totals out;
    t.forEach([&](engine::Record& r) {
        const std::string school = r.trimmed("xxdm");
        const std::string key = r.trimmed(l.keyField);
        std::vector<Decimal> cells;
        for (const model::Column& c : l.values)
            cells.push_back(r.num(c.field));
        if (key == keyRow) {
            out.keyRow[school] = cells;
        } else if (isDetail(key)) {
            auto& s = out.summed[school];
            s.resize(cells.size());
            for (std::size_t i = 0; i < cells.size(); ++i)
                s[i] += cells[i];
        }
    });
    return out;
}

TEST_F(SynthTest, SchoolsRowsAndTotalsAgree)
{
    synth::makeNational(synth::Options{3, 40, 7, {"gjj211", "gjj221"}});

    engine::Table gjj11 = model::openTable("gjj11");
    std::map<std::string, std::string> names;
    gjj11.forEach([&](engine::Record& r) { names[r.trimmed("xxdm")] = r.trimmed("xxmc"); });
    EXPECT_EQ(names.size(), 3u);
    EXPECT_TRUE(names.count("10001") && names.count("10003"));

    engine::Table gjj211 = model::openTable("gjj211");
    std::map<std::string, int> rowsPerSchool;
    gjj211.forEach([&](engine::Record& r) {
        ++rowsPerSchool[r.trimmed("xxdm")];
        EXPECT_EQ(r.trimmed("xxmc"), names[r.trimmed("xxdm")]);  // the header comes from gjj11
    });
    EXPECT_EQ(rowsPerSchool, (std::map<std::string, int>{{"10001", 40}, {"10002", 40}, {"10003", 40}}));

    // The school total of a per-major table is the sum of its major rows (after
    // the catalogue's summary rows, 27 in 211).
    const Totals majors = totalsOf("gjj211", "001", [](const std::string& k) { return k.size() > 3; });
    ASSERT_EQ(majors.keyRow.size(), 3u);
    for (const auto& [school, cells] : majors.keyRow)
        EXPECT_EQ(cells, majors.summed.at(school)) << school;

    // A fixed-row table whose row 01 is a total ("  总  计") adds up its other rows there.
    const Totals fixed = totalsOf("gjj221", "01", [](const std::string& k) { return k != "01"; });
    ASSERT_EQ(fixed.keyRow.size(), 3u);
    for (const auto& [school, cells] : fixed.keyRow)
        EXPECT_EQ(cells, fixed.summed.at(school)) << school;
}

// The supplement table holds one row '01' per school.
TEST_F(SynthTest, OneRowPerSchoolUnderRowOne)
{
    synth::makeNational(synth::Options{2, 5, 3, {"gjj91"}});
    engine::Table t = model::openTable("gjj91");
    ASSERT_EQ(t.size(), 2u);
    for (std::size_t i = 0; i < t.size(); ++i)
        EXPECT_EQ(t.record(i).trimmed("bh"), "01");
}

TEST_F(SynthTest, SameSeedSameData)
{
    const auto bytes = [] {
        synth::makeNational(synth::Options{2, 5, 3, {"gjj231"}});
        return test::readFile(engine::dataDir() / "gjj231.dbf");
    };
    const std::string first = bytes();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(bytes(), first);
}

}  // namespace
}  // namespace qv
