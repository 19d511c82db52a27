// The synthetic national data set: its schools, its rows and its totals.
#include "engine/paths.h"
#include "model/layout.h"
#include "support/tempdir.h"
#include "synth/synth.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>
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
    synth::makeNational(synth::Options{3, 40, 7, {"gjj211", "gjj221"}, true});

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
        synth::makeNational(synth::Options{2, 5, 3, {"gjj231"}, true});
        return test::readFile(engine::dataDir() / "gjj231.dbf");
    };
    const std::string first = bytes();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(bytes(), first);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

using engine::Decimal;

class ConsistentSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::setRoot(dir.path());
        engine::ensureTree();
        synth::makeNational(synth::Options{60, 60, 5, {}});
    }
    test::TempDir dir;
};

using Figures = std::vector<Decimal>;

Figures cells(engine::Record& r, const model::TableLayout& l)
{
    Figures out;
    for (const model::Column& c : l.values)
        out.push_back(r.num(c.field));
    return out;
}

void add(Figures& into, const Figures& f)
{
    into.resize(f.size());
    for (std::size_t i = 0; i < f.size(); ++i)
        into[i] += f[i];
}

bool within(const Figures& part, const Figures& of)
{
    for (std::size_t i = 0; i < part.size(); ++i)
        if (part[i] > of.at(i))
            return false;
    return true;
}

TEST_F(ConsistentSet, SchoolsOfEveryKindWithTypesAndSponsorsThatFit)
{
    engine::Table gjj11 = model::openTable("gjj11");
    std::set<char> kinds;
    gjj11.forEach([&](engine::Record& r) {
        const std::string code = r.trimmed("xxdm"), type = r.trimmed("bxlx"), sponsor = r.trimmed("xxjbz");
        const char kind = code[0];
        kinds.insert(kind);
        const std::map<char, std::set<std::string>> types = {{'1', {"11", "12", "13", "14", "21", "22"}},
                                                             {'5', {"41", "42", "43", "44", "45", "46", "49"}},
                                                             {'8', {"10"}},
                                                             {'6', {"51"}}};
        ASSERT_TRUE(types.count(kind)) << code;
        EXPECT_TRUE(types.at(kind).count(type)) << code << " " << type;
        if (sponsor == "999") {
            EXPECT_TRUE(kind == '6' || type == "14" || type == "22") << code;
        }
        EXPECT_EQ(r.trimmed("xzlb").empty(), kind != '1') << code;
    });
    EXPECT_EQ(kinds, (std::set<char>{'1', '5', '6', '8'}));

    // The graduate tables come from institutes and regular institutions only.
    engine::Table gjj211 = model::openTable("gjj211");
    gjj211.forEach([&](engine::Record& r) { EXPECT_NE(std::string("18").find(r.text("xxdm")[0]), std::string::npos); });
    EXPECT_GT(gjj211.size(), 0u);
}

// In every per-major table each summary row is the sum of its majors, the
// women within their group and the school's totals the sum of all.
TEST_F(ConsistentSet, PerMajorTotalsAddUpAndWomenStayWithin)
{
    for (const char* table : {"gjj211", "gjj212", "gjj213", "gjj214", "gjj25"}) {
        SCOPED_TRACE(table);
        const model::TableLayout& l = model::layout(table);
        engine::Table t = model::openTable(table);
        std::map<std::string, std::map<std::string, Figures>> stored, summed;  // school -> category
        std::map<std::string, Figures> women;
        t.forEach([&](engine::Record& r) {
            const std::string school = r.trimmed("xxdm"), zydm = r.trimmed("zydm");
            const Figures f = cells(r, l);
            if (zydm.size() == 3) {
                stored[school][zydm] = f;
                if (zydm[0] != '0' && zydm[2] == '1')
                    add(women[school], f);
                return;
            }
            const std::string category = zydm.substr(0, 3);
            EXPECT_GE(category[2], '2') << zydm;
            for (const std::string& total : {category, category.substr(0, 2) + "0", std::string("001")})
                add(summed[school][total], f);
            if (std::string(table) == "gjj212") {
                EXPECT_NE(std::string("01").find(r.trimmed("zydmdz")[3]), std::string::npos) << r.trimmed("zydmdz");
            }
        });
        ASSERT_FALSE(stored.empty());
        for (auto& [school, rows] : stored) {
            for (auto& [category, f] : rows) {
                if (category[0] != '0' && category[2] == '1') {
                    EXPECT_TRUE(within(f, rows.at(category.substr(0, 2) + "0"))) << school << " " << category;
                    continue;
                }
                if (category == "002") {
                    EXPECT_EQ(f, women[school]) << school;
                    EXPECT_TRUE(within(f, rows.at("001"))) << school;
                    continue;
                }
                if (std::string(table) == "gjj213" && (category == "310" || category == "340" || category == "370"))
                    continue;
                Figures expected = summed[school][category];
                expected.resize(f.size());
                EXPECT_EQ(f, expected) << school << " " << category;
            }
        }
    }
}

TEST_F(ConsistentSet, FixedRowsAddUpAndRowsBalance)
{
    const model::TableLayout& l221 = model::layout("gjj221");
    engine::Table t221 = model::openTable("gjj221");
    std::map<std::string, std::map<std::string, Figures>> rows;
    t221.forEach([&](engine::Record& r) { rows[r.trimmed("xxdm")][r.trimmed("bh")] = cells(r, l221); });
    ASSERT_FALSE(rows.empty());
    for (auto& [school, r] : rows) {
        Figures levels, women;
        for (int level = 3; level <= 19; level += 2) {
            const std::string bh = (level < 10 ? "0" : "") + std::to_string(level);
            const std::string w = (level + 1 < 10 ? "0" : "") + std::to_string(level + 1);
            add(levels, r.at(bh));
            add(women, r.at(w));
            EXPECT_TRUE(within(r.at(w), r.at(bh))) << school << " " << bh;
        }
        EXPECT_EQ(r.at("01"), levels) << school;
        EXPECT_EQ(r.at("02"), women) << school;
        for (const auto& [bh, f] : r) {
            Decimal ages;
            for (std::size_t i = 1; i < f.size(); ++i)
                ages += f[i];
            EXPECT_EQ(f[0], ages) << school << " " << bh;
        }
    }

    engine::Table t231 = model::openTable("gjj231");
    t231.forEach([&](engine::Record& r) {
        EXPECT_EQ(r.num("x16"), r.num("x1") + r.num("x2") - r.num("x7")) << r.trimmed("xxdm");
        EXPECT_GE(r.num("x16"), Decimal(0));
        if (r.text("xxdm")[0] == '5' && r.trimmed("bh") <= "05") {
            EXPECT_TRUE(r.num("x1").isZero() && r.num("x2").isZero()) << r.trimmed("xxdm");
        }
    });
}

}  // namespace
}  // namespace qv
