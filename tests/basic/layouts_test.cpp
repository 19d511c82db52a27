// The layouts of the four tables and their header-template descriptions.
#include "fixture.h"

#include "model/layout_checks.h"
#include "model/shipped.h"
#include "xls/template.h"
#include "xls/templates.h"

namespace qv::test {
namespace {

using Layouts = BasicTest;

// Checks that the layouts, the control table and the header templates of the four tables agree
// with one another, without running a builder. The fixture is used without addSchools(), so the
// tables are seen as installed. One test compares field order, start rows and template positions;
// the other adds rows to bhjbqk and watches what sheetTables() lists or refuses.
TEST_F(Layouts, TheFourTablesShareTheirFrameAndAreInstalledEmpty)
{
    const auto tables = basic::sheetTables();
    ASSERT_EQ(tables.size(), 4u);
    const char* names[] = {"gxjbqk", "crjbqk", "mbjbqk", "yjjbqk"};
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(tables[i].table, names[i]);
        EXPECT_EQ(tables[i].startRow, 8);
        const model::TableLayout& l = model::layout(names[i]);
        EXPECT_EQ(l.folder, "local");
        EXPECT_EQ(l.reports, std::vector<std::string>{names[i]});
        // The ten fields a header-template fill leaves out come first.
        std::vector<std::string> first;
        // The ten left-out fields plus the school's code and name.
        for (std::size_t f = 0; f < 12; ++f)
            first.push_back(l.fields[f].name);
        EXPECT_EQ(first, (std::vector<std::string>{"xxqhm", "provcode", "provname", "bxlx", "xzlb", "xxjbz",
                                                   "xxjbzname", "xz", "bh", "bhname", "xxdm", "xxmc"}));
        // Counted from 0, so 11 is xxmc, the first field that goes onto the sheet.
        EXPECT_EQ(l.sheetField, 11);
        // A key is a sponsor code of 3, a type of 2 and a school code of 5 characters.
        EXPECT_GE(l.fields[9].width, 10);  // the longest sort key
        model::test::expectCaptionTilesTheGrid(l);
        // The fields after the first twelve are the figures.
        EXPECT_EQ(l.values.size(), l.fields.size() - 12);
        EXPECT_EQ(model::openTable(names[i]).size(), 0u);

        // The first two letters of the table name pick the file: gxjbqk gives btjbqkgx.tsv.
        const xls::TemplateDescription d = xls::parseTemplateDescription(
            names[i], model::shippedFile("templates/btjbqk" + std::string(names[i], 2) + ".tsv"), "t");
        EXPECT_EQ(d.startRow, tables[i].startRow);
        EXPECT_EQ(d.firstField, l.sheetField);
        // Caption, column numbers and data follow one another without a gap; with data from row 8
        // the numbers stand in row 7.
        EXPECT_EQ(d.captionRow + l.captionRows, d.numbersRow);
        EXPECT_EQ(d.numbersRow + 1, d.startRow);
        EXPECT_NO_THROW(xls::TemplateWorkbook::fromBytes(xls::buildTemplate(d), names[i]));
    }
    // x1 to x16 with xs and zy.
    EXPECT_EQ(model::layout("gxjbqk").values.size(), 18u);
    // x1 to x10 with xs, as this table has no zy.
    EXPECT_EQ(model::layout("yjjbqk").values.size(), 11u);
}

TEST_F(Layouts, TheControlTableListsTheTablesAndRefusesANameThatIsNone)
{
    auto add = [](const char* tabcode, const char* bh) {
        engine::Table t = model::openTable("bhjbqk", engine::OpenMode::Exclusive);
        engine::Record r = t.appendBlank();
        r.setText("tabcode", tabcode);
        r.setText("bh", bh);
        r.setNum("bline", 8);
        t.save();
    };
    // Another row code, or no 'jbqk' in places 3 to 6: not listed.
    add("gxjbqk", "02");
    add("gjj231", "01");
    EXPECT_EQ(basic::sheetTables().size(), 4u);
    // Has the right row code and jbqk in its name, so it passes both filters and must be refused
    // by name.
    add("xxjbqk", "01");
    try {
        basic::sheetTables();
        // Reached only if nothing was thrown; without it the test would pass silently.
        ADD_FAILURE() << "no error";
    } catch (const engine::TableError& e) {
        EXPECT_EQ(std::string(e.what()), "基本情况表目录 local/bhjbqk 中的 xxjbqk 不是基本情况表");
    }
}

}  // namespace
}  // namespace qv::test
