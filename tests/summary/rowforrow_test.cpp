// The row-for-row summaries: row i sums the base rows numbered i over every
// school or the schools of one kind; any other row number is a line.
#include "summary/fixture.h"

#include "model/layout.h"
#include "model/readcache.h"
#include "summary/builders.h"

#include <gtest/gtest.h>

#include <iterator>

namespace qv::summary::test {
namespace {

class RowForRow : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* code : {"11001", "51001", "61001", "81001"})
            root.school(code);
    }

    Root root;
};

std::string badRow(const std::string& table, const std::string& school)
{
    return table + "->学校(" + school + ")的编号==>超界";
}

TEST_F(RowForRow, EachMemberSumsItsRowsOverItsKind)
{
    root.row("gjj32", "11001", "01", {{1, 1}, {14, 14}});
    root.row("gjj32", "11001", "01", {{1, 10}});  // the same row twice: both count
    root.row("gjj32", "11001", " 3", {{2, 5}});
    root.row("gjj32", "11001", "", {{1, 100}});
    root.row("gjj32", "81001", "09", {{1, 100}});
    root.row("gjj32", "11001", "00", {{1, 100}});
    root.row("gjj32", "51001", "07", {{3, 7}});
    root.row("gjj32", "11001", "-1", {{1, 100}});
    root.row("gjj32", "61001", "02", {{4, 2}});
    root.row("gjj32", "11001", "08", {{1, 100}});
    root.row("gjj32", "81001", "05", {{5, 9}});

    const Matrix regular = matrix(7, 14, {{1, 1, 11}, {1, 14, 14}, {3, 2, 5}});
    const Matrix adult = matrix(7, 14, {{7, 3, 7}});
    const Matrix privately = matrix(7, 14, {{2, 4, 2}});
    const Matrix institutes = matrix(7, 14, {{5, 5, 9}});
    const std::vector<std::string> regularLines = {badRow("gjj32", "11001"), badRow("gjj32", "11001"),
                                                   badRow("gjj32", "11001"), badRow("gjj32", "11001")};
    std::vector<std::string> allLines = regularLines;
    allLines.insert(allLines.begin() + 1, badRow("gjj32", "81001"));

    const struct {
        const char* table;
        Matrix expected;
        std::vector<std::string> lines;
    } cases[] = {
        {"gjz631", regular + adult + privately + institutes, allLines},
        {"gjz632", regular, regularLines},
        {"gjz633", adult, {}},
        {"gjz634", privately, {}},
    };
    const auto check = [&](const auto& c) {
        SCOPED_TRACE(c.table);
        std::vector<std::string> log = {header(c.table)};
        log.insert(log.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(root.run("gen" + std::string(c.table)), log);
        EXPECT_EQ(root.figures(c.table), c.expected);
    };
    for (const auto& c : cases)
        check(c);
    // Within one read session the members share one classification of
    // gjj32; each still takes its own kind, whichever runs first.
    model::ReadSession tables;
    for (auto c = std::rbegin(cases); c != std::rend(cases); ++c)
        check(*c);
    for (const auto& c : cases)
        check(c);
}

TEST_F(RowForRow, TheBuildingsTakeTheFloorAreaUsedAloneForCellSix)
{
    root.row("gjj42", "11001", "01", {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 60}, {7, 7}, {8, 80}});
    root.row("gjj42", "51001", "15", {{6, 1}, {7, 2}});
    EXPECT_EQ(root.run("gengjz721"), std::vector<std::string>{header("gjz721")});
    EXPECT_EQ(root.figures("gjz721"),
              matrix(15, 6, {{1, 1, 1}, {1, 2, 2}, {1, 3, 3}, {1, 4, 4}, {1, 5, 5}, {1, 6, 7}, {15, 6, 2}}));
    root.run("gengjz722");
    EXPECT_EQ(root.figures("gjz722"), matrix(15, 6, {{1, 1, 1}, {1, 2, 2}, {1, 3, 3}, {1, 4, 4}, {1, 5, 5}, {1, 6, 7}}));
}

TEST_F(RowForRow, TheSupplementTakesRowOneOnly)
{
    root.row("gjj91", "11001", "", {{1, 1}, {33, 33}}, {{"bh", "01"}});
    root.row("gjj91", "61001", "", {{1, 2}}, {{"bh", "01"}});
    root.row("gjj91", "81001", "", {{1, 100}}, {{"bh", "02"}});
    EXPECT_EQ(root.run("gengjz91"), (std::vector<std::string>{header("gjz91"), badRow("gjj91", "81001")}));
    EXPECT_EQ(root.figures("gjz91"), matrix(1, 33, {{1, 1, 3}, {1, 33, 33}}));
    EXPECT_EQ(root.column("gjz91", "bh"), std::vector<std::string>{"01"});
}

TEST_F(RowForRow, EmptyTablesGiveEveryMemberItsNamedRowsOfZeros)
{
    const std::vector<Member>& members = rowForRow().members();
    EXPECT_EQ(members.size(), 42u);
    for (const Member& m : members) {
        SCOPED_TRACE(m.table);
        const model::TableLayout& l = model::layout(m.table);
        EXPECT_EQ(root.run(m.program()), std::vector<std::string>{header(m.table)});
        const Matrix zeros(static_cast<std::size_t>(l.rowCount), std::vector<long>(l.values.size()));
        EXPECT_EQ(root.figures(m.table), zeros);
        const std::vector<std::string> numbers = root.column(m.table, "bh");
        ASSERT_EQ(numbers.size(), static_cast<std::size_t>(l.rowCount));
        EXPECT_EQ(numbers.front(), "01");
        EXPECT_EQ(std::stoi(numbers.back()), l.rowCount);
        for (const std::string& name : root.column(m.table, "bhname"))
            EXPECT_FALSE(name.empty());
    }
}

TEST_F(RowForRow, ARowNumberBeyondTheTableIsALine)
{
    // gjz524 has three rows: '04' is beyond it, '3 ' is row 3.
    root.row("gjj264", "51001", "3 ", {{6, 6}});
    root.row("gjj264", "51001", "04", {{6, 600}});
    EXPECT_EQ(root.run("gengjz524"), (std::vector<std::string>{header("gjz524"), badRow("gjj264", "51001")}));
    EXPECT_EQ(root.figures("gjz524"), matrix(3, 6, {{3, 6, 6}}));
}

}  // namespace
}  // namespace qv::summary::test
