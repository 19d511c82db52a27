// The members that no run or window starts, against their siblings over the
// national data set: the older ones of 312 (lines named by their rows
// alone) and 921 (rows from bhgjj2, every line stamped national), those of
// 332 and 333 beside 331, and that of the retired 92; the inputs they test
// and the refusal below the national level.
#include "sumtrans/units.h"

#include "engine/table.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/progs.h"
#include "transcription/module.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::transcription::test {
namespace {

using summary::test::header;
using summary::test::matrix;

const char* const kLone[] = {"gglgjz312o", "gglgjz921o", "gglgjz92", "gglgjz332", "gglgjz333"};

// Every line of `table` stamped with the national unit, whatever its unit.
void expectStampedNational(Root& root, const std::string& table, std::size_t lines)
{
    EXPECT_EQ(root.column(table, "provcode"), Lines(lines, "00"));
    EXPECT_EQ(root.column(table, "provname"), Lines(lines, "Harnel"));
}

class Lone : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerPrograms();  // as an operator finds them
        provinces = nationalDataSet(root);
    }

    Lines units() { return {"00", provinces[1], provinces[0]}; }  // as prov_cod holds them

    // The lines of a sibling run over the data set: their cells, labels and units.
    struct Sibling {
        Matrix cells;
        Lines labels, codes;
    };
    Sibling sibling(const std::string& program, std::size_t lines)
    {
        const std::string out = program.substr(1);
        EXPECT_EQ(root.run(program), Lines{header(out)});
        Sibling s{root.figures(out), root.column(out, "bhname"), root.column(out, "provcode")};
        EXPECT_EQ(s.cells.size(), lines);
        EXPECT_NE(s.cells, Matrix(s.cells.size(), std::vector<long>(s.cells.at(0).size())))
            << "the data set leaves the table empty";
        return s;
    }

    Root root;
    std::vector<std::string> provinces;
};

TEST_F(Lone, AreProgramsInNoListOfMembers)
{
    for (const char* program : kLone) {
        SCOPED_TRACE(program);
        EXPECT_TRUE(progs::has(program));
        const auto& members = summaryMembers();
        EXPECT_TRUE(std::none_of(members.begin(), members.end(),
                                 [&](const SummaryMember& m) { return m.program == program; }));
    }
}

// gglgjz312o: gglgjz312's lines, each named by its row alone and stamped
// national, in the order of the row names, a row's lines in prov_cod's order.
TEST_F(Lone, TheOlder312ListsTheLinesOf312ByRowName)
{
    const auto [cells, labels, codes] = sibling("gglgjz312", 66);
    const Lines names = fieldOf(root, "glgjz312", "bhname", "00");
    ASSERT_EQ(names.size(), 22u);
    // The lines of 312 as its passes make them: unit by unit, row by row.
    struct Line {
        std::string name;
        std::vector<long> cells;
    };
    std::vector<Line> expected;
    for (const std::string& unit : units())
        for (std::size_t row = 0; row < 22; ++row)
            for (std::size_t i = 0; i < 3; ++i)
                if (codes[3 * row + i] == unit)
                    expected.push_back({names[row], cells[3 * row + i]});
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Line& a, const Line& b) { return engine::toGbk(a.name) < engine::toGbk(b.name); });
    ASSERT_NE(expected.front().name, names.front());  // the order of the names is not the rows'

    EXPECT_EQ(root.run("gglgjz312o"), Lines{header("glgjz312")});
    Matrix older;
    Lines olderNames;
    for (const Line& l : expected) {
        older.push_back(l.cells);
        olderNames.push_back(l.name);
    }
    EXPECT_EQ(root.figures("glgjz312"), older);
    EXPECT_EQ(root.column("glgjz312", "bhname"), olderNames);
    expectStampedNational(root, "glgjz312", 66);
}

// gglgjz921o: gglgjz921's lines in its order, the rows named and numbered
// from bhgjj2, the units in bhname alone.
TEST_F(Lone, TheOlder921NamesItsRowsFromBhgjj2AndStampsEveryLineNational)
{
    const auto [cells, labels, codes] = sibling("gglgjz921", 21);

    EXPECT_EQ(root.run("gglgjz921o"), Lines{header("glgjz921")});
    EXPECT_EQ(root.figures("glgjz921"), cells);
    expectStampedNational(root, "glgjz921", 21);
    const Lines bh = root.column("glgjz921", "bh"), older = root.column("glgjz921", "bhname");
    const Lines catalogue = root.column("bhgjj2", "bhname"), numbers = root.column("bhgjj2", "bh");
    const Lines tabcodes = root.column("bhgjj2", "tabcode");
    Lines rowNames, rowNumbers;
    for (std::size_t i = 0; i < tabcodes.size(); ++i)
        if (tabcodes[i] == "gjz921") {
            rowNames.push_back(catalogue[i]);
            rowNumbers.push_back(numbers[i]);
        }
    ASSERT_EQ(rowNames.size(), 7u);
    for (std::size_t i = 0; i < 21; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bh[i], rowNumbers[i / 3]);
        EXPECT_EQ(older[i], codes[i] == "00" ? rowNames[i / 3] : labels[i]);
    }
}

// gglgjz92: a line per unit of the retired table's detail rows, stamped
// national; the national line is gengjz92's row.
TEST_F(Lone, TheRetired92SumsTheDetailRowsOfEachUnit)
{
    const Lines gjj11 = root.column("gjj11", "provcode");
    const auto outside = std::find_if(gjj11.begin(), gjj11.end(), [&](const std::string& c) {
        return std::find(provinces.begin(), provinces.end(), c) == provinces.end();
    });
    ASSERT_NE(outside, gjj11.end());
    root.school("69901", {{"provcode", provinces[0]}});
    root.school("69902", {{"provcode", provinces[1]}});
    root.school("69903", {{"provcode", *outside}});
    root.row("gjj92", "69901", "001", {{1, 1000}});
    root.row("gjj92", "69901", "002", {{1, 1}, {3, 2}}, {{"x2", "证号"}});
    root.row("gjj92", "69902", "003", {{1, 10}, {13, 5}});
    root.row("gjj92", "69903", "004", {{1, 100}});

    EXPECT_EQ(root.run("gengjz92"), Lines{header("gjz92")});
    EXPECT_EQ(root.run("gglgjz92"), Lines{header("glgjz92")});
    const Matrix national = root.figures("gjz92");
    EXPECT_EQ(national, matrix(1, 14, {{1, 1, 111}, {1, 3, 2}, {1, 13, 5}}));
    // Lines by unit code: the national line, then the units.
    const Matrix second = matrix(1, 14, {{1, 1, 1}, {1, 3, 2}}), first = matrix(1, 14, {{1, 1, 10}, {1, 13, 5}});
    const bool firstLow = provinces[1] < provinces[0];
    Matrix expected = national;
    expected.push_back((firstLow ? first : second)[0]);
    expected.push_back((firstLow ? second : first)[0]);
    EXPECT_EQ(root.figures("glgjz92"), expected);
    EXPECT_EQ(root.column("glgjz92", "bhname"),
              (Lines{"  总  计", firstLow ? " 乙省" : " 甲省", firstLow ? " 甲省" : " 乙省"}));
    EXPECT_EQ(root.column("glgjz92", "bh"), Lines(3, "01"));
    expectStampedNational(root, "glgjz92", 3);
}

// gglgjz333 gives gglgjz331's figures, gglgjz332 the same over the groups 2
// and 3 of gjj214; their rows have no names in the catalogue.
TEST_F(Lone, The332And333AreTheLinesOf331)
{
    const auto [cells, labels, codes] = sibling("gglgjz331", 45);
    const auto expectLinesOf331 = [&](const std::string& out) {
        EXPECT_EQ(root.figures(out), cells);
        EXPECT_EQ(root.column(out, "provcode"), codes);
        EXPECT_EQ(root.column(out, "bh"), Lines(45, ""));
        const Lines names = root.column(out, "bhname"), provnames = root.column(out, "provname");
        for (std::size_t i = 0; i < 45; ++i) {
            SCOPED_TRACE(i);
            const bool national = codes[i] == "00";
            EXPECT_EQ(names[i], national ? "" : labels[i]);
            EXPECT_EQ(provnames[i], national ? "合计" : engine::gbkSubstr(labels[i].substr(1), 1, 6));
        }
    };
    EXPECT_EQ(root.run("gglgjz333"), Lines{header("glgjz333")});
    expectLinesOf331("glgjz333");

    // 45x and 46x of gjj214 become 42x and 43x: 332 counts them, 331 no longer.
    {
        engine::Table t = model::openTable("gjj214", engine::OpenMode::Exclusive);
        for (std::size_t i = 0; i < t.size(); ++i) {
            std::string zydm = t.record(i).text("zydm");
            if (zydm.size() > 1 && zydm[0] == '4' && (zydm[1] == '5' || zydm[1] == '6')) {
                zydm[1] = zydm[1] == '5' ? '2' : '3';
                t.record(i).setText("zydm", zydm);
            }
        }
        t.save();
    }
    EXPECT_EQ(root.run("gglgjz332"), Lines{header("glgjz332")});
    expectLinesOf331("glgjz332");
    root.run("gglgjz331");
    EXPECT_EQ(root.figures("glgjz331"), matrix(45, 9, {}));
}

// A missing input is said and the old lines stay; below the national level
// the refusal, the old lines too.
TEST(LoneSummaryTranscription, AMissingInputOrALevelBelowTheNationalLeavesTheOldLines)
{
    const struct {
        const char* program;
        const char* output;
        const char* folder;
        const char* table;
    } cases[] = {
        {"gglgjz312o", "glgjz312", "data", "gjj212"}, {"gglgjz921o", "glgjz921", "local", "bhgjj2"},
        {"gglgjz921o", "glgjz921", "data", "gjj921"}, {"gglgjz92", "glgjz92", "data", "gjj92"},
        {"gglgjz332", "glgjz332", "data", "gjj214"},  {"gglgjz333", "glgjz333", "local", "bhgjj"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.table);
        Root root;
        registerPrograms();
        setUnits({{"00", "全国"}, {"11", "北京"}});
        root.school("11001");
        root.row("gjj212", "11001", "2120101001", {{1, 1}});
        root.row("gjj921", "11001", "101", {{2, 1}});
        root.row("gjj92", "11001", "002", {{1, 1}});
        root.row("gjj214", "11001", "4220101001", {{1, 1}});
        root.row("gjj214", "11001", "4520101001", {{1, 1}});
        EXPECT_EQ(root.run(c.program), Lines{header(c.output)});
        const Matrix old = root.figures(c.output);
        ASSERT_FALSE(old.empty());
        ASSERT_NE(old, Matrix(old.size(), std::vector<long>(old[0].size()))) << "nothing counted";

        root.level("2", "11", "北京");
        EXPECT_EQ(root.run(c.program), (Lines{header(c.output), std::string(kNationalOnly)}));
        EXPECT_EQ(root.figures(c.output), old);
        root.level("1");
        root.remove(c.table);
        EXPECT_EQ(root.run(c.program),
                  (Lines{header(c.output), missingInputLine(root.path(c.folder, c.table), c.output)}));
        EXPECT_EQ(root.figures(c.output), old);
    }
}

}  // namespace
}  // namespace qv::transcription::test
