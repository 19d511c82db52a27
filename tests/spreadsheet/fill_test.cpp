// The header-template fill of the four families: the tables and their
// order, what a filled workbook holds (its heading kept, the rows from the
// start row), the overwrite question, missing templates and tables.
#include "spreadsheet/fill.h"
#include "spreadsheet/fixture.h"

#include "engine/paths.h"
#include "model/tablelist.h"
#include "shell/msgwin.h"
#include "support/tempdir.h"
#include "xls/reader.h"
#include "xls/template.h"
#include "xls/templates.h"
#include "xls/xlstest.h"

#include <algorithm>

namespace qv::spreadsheet::test {
namespace {

using Lines = std::vector<std::string>;

// Drives the fill directly through runFill, without opening a window, and reads the written
// workbooks back as maps from (row, column) to "kind<TAB>value". Rows and columns count from 1.
// Inputs such as tables, answers and the output folder come from SheetTest.
class Fill : public SheetTest {
protected:
    // An empty `chosen` runs the window's whole family, while the one-table windows get a table
    // name. The trash function is the real one, so replaced files land below the data home that
    // SetUp points into the test's own root.
    FillResult fill(const char* window, const std::string& chosen = {}, const std::string& school = "10002")
    {
        FillJob job;
        job.spec = findFillSpec(window);
        job.folder = folder;
        job.chosen = chosen;
        job.school = school;
        job.trash = shell::moveToTrash;
        // Stands in for the printer and keeps one entry per printed workbook, so the size of
        // printedHere is the number of print calls.
        job.print = [this](xls::TemplateWorkbook& wb) { printedHere.push_back(wb.view().lastRow); };
        return runFill(job);
    }

    // The first sheet's cells, "kind<TAB>value" by (row, column).
    static std::map<std::pair<int, int>, std::string> cells(const fs::path& file) { return cellsOf(xlrdSheets(file)); }
    // Reads the first sheet and leaves any further ones alone. A book without sheets gives an
    // empty map.
    static std::map<std::pair<int, int>, std::string> cellsOf(const std::vector<std::vector<std::string>>& sheets)
    {
        std::map<std::pair<int, int>, std::string> out;
        if (sheets.empty())
            return out;
        for (const std::string& l : sheets[0]) {
            // Only the first two tabs are split on, so a tab inside the value survives. For
            // "8<TAB>1<TAB>text<TAB>abc" t1 is 1 and t2 is 3, which gives the key {8, 1} and the
            // value "text<TAB>abc".
            const auto t1 = l.find('\t'), t2 = l.find('\t', t1 + 1);
            out[{std::stoi(l.substr(0, t1)), std::stoi(l.substr(t1 + 1, t2 - t1 - 1))}] = l.substr(t2 + 1);
        }
        return out;
    }

    // Keeps the cells strictly above `row`. Called with the start row it returns the heading
    // alone, so a filled workbook and its template can be compared there without the data.
    static std::map<std::pair<int, int>, std::string> above(const std::map<std::pair<int, int>, std::string>& c, int row)
    {
        std::map<std::pair<int, int>, std::string> out;
        for (const auto& [k, v] : c)
            if (k.first < row)
                out[k] = v;
        return out;
    }

    // The rows from `row` down that hold a text or number in column A.
    static int rowsFrom(const std::map<std::pair<int, int>, std::string>& c, int row)
    {
        int n = 0;
        // Stops at the first row whose column A is missing or blank, so rows after a gap are not
        // counted. The prefix test looks at the kind, so a text cell that itself says "blank"
        // still counts.
        while (c.count({row + n, 1}) && c.at({row + n, 1}).rfind("blank", 0) != 0)
            ++n;
        return n;
    }

    // Gaps in the row do not stop the search, unlike in rowsFrom. A row with nothing in it gives
    // 0.
    static int lastColumn(const std::map<std::pair<int, int>, std::string>& c, int row)
    {
        int last = 0;
        for (const auto& [k, v] : c)
            if (k.first == row && v.rfind("blank", 0) != 0)
                last = std::max(last, k.second);
        return last;
    }

    // Changes the start row that the catalogue table excelh holds for `table`. Row 0 is no start
    // row and takes the entry out instead.
    static void setStartRow(const std::string& table, int row)
    {
        engine::Table t = model::openTable("excelh", engine::OpenMode::Exclusive);
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t.record(i).trimmed("tabcode") == table) {
                if (row == 0)
                    t.setDeleted(i, true);
                else
                    t.record(i).setNum("bline", row);
            }
        // Packing waits until the loop has ended, so that record numbers do not shift while it is
        // still counting through them.
        t.pack();
        t.save();
    }

    // Adds a table to the list bhgjj1 without creating a template for it, which lets a test meet a
    // listed table that cannot be filled.
    static void listTable(const std::string& table)
    {
        engine::Table t = model::openTable("bhgjj1", engine::OpenMode::Exclusive);
        engine::Record r = t.appendBlank();
        r.setText("tabcode", table);
        r.setText("bh", "01");
        t.save();
    }

    // Last rows of the workbooks printed through the job's own callback. It is separate from the
    // fixture's `printed`, which the replaced workbook printer fills.
    std::vector<int> printedHere;
};

std::vector<std::string> names(const std::vector<FillTable>& ts)
{
    std::vector<std::string> out;
    for (const FillTable& t : ts)
        out.push_back(t.table);
    return out;
}

// Pins the table lists, since the order decides which output comes first and the field numbers
// decide what lands in column A.
TEST_F(Fill, TheTablesOfEachFamilyInTheirOrder)
{
    const auto base = fillTables(*findFillSpec("exceljbt"));
    ASSERT_EQ(base.size(), 31u);
    EXPECT_EQ(base.front().table, "gjj11");
    // A first field of 0 marks a table that is filled through a cell map instead of row by row.
    // The other first fields count from 1.
    EXPECT_EQ(base.front().firstField, 0);
    EXPECT_EQ(base.back().table, "gjj91");
    const auto firstMajor =
        std::find_if(base.begin(), base.end(), [](const FillTable& t) { return perMajor(t.table); });
    EXPECT_EQ(firstMajor->table, "gjj211");
    EXPECT_EQ(base.end() - firstMajor, 6);  // five per-major tables, then gjj91
    // The loop leaves out both ends, gjj11 and gjj91, because these two are cell maps and do not
    // follow the rule for the first field.
    for (auto it = base.begin() + 1; it != base.end() - 1; ++it) {
        EXPECT_TRUE(it->ownSchool);
        // Per-major tables begin one field later. In a stored row, counted from 0, that is index
        // 11 against index 10 for the others.
        EXPECT_EQ(it->firstField, perMajor(it->table) ? 12 : 11) << it->table;
        EXPECT_EQ(it->output, "d" + it->table + ".xls");
    }
    const FillTable& g212 = *std::find_if(base.begin(), base.end(), [](const FillTable& t) { return t.table == "gjj212"; });
    EXPECT_EQ(g212.leaveOut, (std::vector<std::string>{"zydmdz", "zydmnamedz"}));
    // The printing window writes the same tables but drops no columns, so gjj212 comes out two
    // columns wider there.
    for (const FillTable& t : fillTables(*findFillSpec("excljbtp")))
        EXPECT_TRUE(t.leaveOut.empty());

    const auto baseGl = fillTables(*findFillSpec("exceljgb"));
    EXPECT_EQ(baseGl.size(), 29u);  // 27 transcribed, 921, 922
    const auto glNames = names(baseGl);
    for (const char* t : {"gjj11", "gjj91", "gjj93"})
        EXPECT_EQ(std::find(glNames.begin(), glNames.end(), t), glNames.end()) << t;
    EXPECT_EQ(std::vector<std::string>(glNames.end() - 5, glNames.end()),
              (std::vector<std::string>{"gjj211", "gjj212", "gjj213", "gjj214", "gjj25"}));
    // Searches only the part before the last five, so this also proves that gjj922 comes ahead of
    // the per-major tables.
    EXPECT_NE(std::find(glNames.begin(), glNames.end() - 5, "gjj922"), glNames.end() - 5);
    // The source is a path without extension and carries the "gl" prefix, while `table` stays bare
    // because the template is looked up by it.
    EXPECT_EQ(baseGl.front().source, engine::localDir() / ("gl" + baseGl.front().table));
    EXPECT_EQ(baseGl.front().output, "dgl" + baseGl.front().table + ".xls");
    // Transcriptions start two fields later than the school's own tables: 14 instead of 12 for a
    // per-major table, 13 instead of 11 for the rest.
    EXPECT_EQ(fillTables(*findFillSpec("excelj1gb"), "gjj25")[0].firstField, 14);
    EXPECT_EQ(fillTables(*findFillSpec("excelj1gb"), "gjj24")[0].firstField, 13);
    const auto outputsGl = outputsToReplace(*findFillSpec("exceljgb"));
    // The files to replace are more than the 29 tables filled: dglgjj11.xls is on the list
    // although gjj11 is not transcribed here.
    EXPECT_EQ(outputsGl.size(), 31u);
    EXPECT_EQ(outputsGl.front(), "dglgjj11.xls");

    const auto summary = fillTables(*findFillSpec("excelzbt"));
    ASSERT_EQ(summary.size(), 79u);
    EXPECT_EQ(summary[0].table, "gjz11");
    EXPECT_EQ(summary[1].firstField, 4);
    const auto summaryGl = fillTables(*findFillSpec("excelzgb"));
    // One fewer than the 79 summary tables, as the cover gjz11 has no transcription. Here, unlike
    // in the base transcriptions, its file is missing from the files to replace as well.
    ASSERT_EQ(summaryGl.size(), 78u);
    EXPECT_EQ(summaryGl[0].table, "gjz12");
    EXPECT_EQ(summaryGl[0].source, engine::localDir() / "glgjz12");
    EXPECT_EQ(summaryGl[0].output, "dglgjz12.xls");
    const auto outputsZgl = outputsToReplace(*findFillSpec("excelzgb"));
    EXPECT_EQ(std::find(outputsZgl.begin(), outputsZgl.end(), "dglgjz11.xls"), outputsZgl.end());

    // The choosers.
    EXPECT_EQ(chooserItems(Family::Base).size(), 31u);
    // An item is the code padded with blanks to eight places, then the title. "gjj24" therefore
    // takes three blanks and "gjj222" two, and the title may keep a trailing blank of its own.
    EXPECT_EQ(chooserItems(Family::Base)[9], "gjj24   在校学生中其他情况");
    EXPECT_EQ(chooserItems(Family::Base)[6], "gjj222  招生、在校学生来源情况 ");
    const auto gl = chooserItems(Family::BaseTranscription);
    ASSERT_EQ(gl.size(), 27u);
    EXPECT_EQ(gl.front().substr(0, 6), "gjj211");
    EXPECT_EQ(gl.back().substr(0, 5), "gjj42");
    const auto z = chooserItems(Family::Summary);
    ASSERT_EQ(z.size(), 79u);
    EXPECT_EQ(z[0], "gjz11   面表");
    EXPECT_EQ(z[25], "gjz4121 招生、在校学生来源情况(总计)");
    // The second argument is how many leading characters may hold the code. Seven fit "gjz4121"
    // exactly, and for "gjz11" the padding is trimmed away.
    EXPECT_EQ(itemTable(z[25], 7), "gjz4121");
    EXPECT_EQ(itemTable(z[0], 7), "gjz11");
    EXPECT_EQ(itemTable(gl.front(), 6), "gjj211");
    // The summary list is the table list's (the titles as the survey lists them).
    std::vector<std::string> listed;
    {
        engine::Table t = model::openTable("bhgjj1");
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t.record(i).trimmed("tabcode").rfind("gjz", 0) == 0) {
                std::string code = t.record(i).trimmed("tabcode");
                // Pads the code as the chooser does: "gjz4121" gets one blank, "gjz11" three.
                code.resize(8, ' ');
                listed.push_back(code + t.record(i).trimmed("bhname"));
            }
    }
    EXPECT_EQ(z, listed);
    EXPECT_EQ(chooserItems(Family::SummaryTranscription).size(), 78u);
}

// Runs the four families over tables with known rows, then checks each output against both its
// template and its source.
TEST_F(Fill, EveryTemplateOfTheFourFamiliesIsFilledAndReadBack)
{
    // Rows go in for school 10002 alone, the school that fill() uses by default. The later check
    // can thus expect every row of the source table in the workbook.
    for (const FillTable& t : fillTables(*findFillSpec("exceljbt")))
        addRows(t.table, "10002", "11", 1);
    for (const FillTable& t : fillTables(*findFillSpec("exceljgb")))
        addRowsAt(t.source, "10002", "11", 2);
    // The cover gjz11 gets a single row because its cell map shows one record. The other summary
    // tables get two, so that a fill stopping after the first row would be noticed.
    for (const FillTable& t : fillTables(*findFillSpec("excelzbt")))
        addRowsAt(t.source, "", "11", t.table == "gjz11" ? 1 : 2);
    for (const FillTable& t : fillTables(*findFillSpec("excelzgb")))
        addRowsAt(t.source, "", "00", 2);
    std::vector<fs::path> books;
    // Holds pointers into the vectors of `runs`. They are taken only after `runs` has stopped
    // growing, so they stay valid through the checks.
    std::vector<std::pair<const FillTable*, std::pair<fs::path, fs::path>>> checks;
    std::vector<std::vector<FillTable>> runs;
    for (const char* w : {"exceljbt", "exceljgb", "excelzbt", "excelzgb"}) {
        const FillResult r = fill(w);
        EXPECT_TRUE(r.skipped.empty()) << w;
        runs.push_back(fillTables(*findFillSpec(w)));
        EXPECT_EQ(r.written.size(), runs.back().size()) << w;
    }
    EXPECT_TRUE(asked.empty());
    for (const auto& run : runs)
        for (const FillTable& t : run) {
            const fs::path out = folder / t.output, tpl = engine::helpDir() / ("bt" + t.table + ".xls");
            books.push_back(out);
            books.push_back(tpl);
            checks.push_back({&t, {out, tpl}});
        }
    // All files go to one Python process, which is far cheaper than starting one for each
    // workbook.
    const auto read = xlrdBooks(books);
    // The outputs are 31 + 29 + 79 + 78 = 217. The templates are 31 + 79 = 110, because a
    // transcription uses the template of its table and the map keeps each path once.
    EXPECT_EQ(read.size(), 217u + 110u);  // every output, every template once
    for (const auto& [t, files] : checks) {
        SCOPED_TRACE(t->output);
        ASSERT_TRUE(read.count(files.first));
        ASSERT_TRUE(read.count(files.second));
        if (t->firstField == 0)
            continue;  // a cell map, checked on its own
        const int start = xls::catalogueStartRow(t->table);
        const auto out = cellsOf(read.at(files.first));
        EXPECT_EQ(above(out, start), above(cellsOf(read.at(files.second)), start));
        const auto source = rowsAt(t->source);
        // Must hold before source[0] is read below. It also stops an empty table from passing as a
        // correct fill.
        ASSERT_FALSE(source.empty());
        // firstField counts from 1 and the row from 0, hence the minus one: field 11 is found at
        // index 10.
        EXPECT_EQ(out.at({start, 1}), "text\t" + source[0][static_cast<std::size_t>(t->firstField - 1)]);
        EXPECT_EQ(rowsFrom(out, start), static_cast<int>(source.size()));
    }
    // no formula in them, whose result a load would have to doubt
    for (const fs::path& b : books)
        for (const xls::SheetValues& s : xls::readWorkbook(b))
            for (const auto& row : s.rows)
                for (const xls::CellValue& v : row)
                    ASSERT_FALSE(v.formula) << b << " " << s.name;
}

// The refusal texts show the levels: "1" is national, "2" provincial, "3" school. Base tables
// belong to schools, base transcriptions to the two levels above, and an unknown level gets an
// error text of its own.
TEST_F(Fill, LevelRules)
{
    struct Case {
        Family f;
        const char* level;
        // Empty when the level may use the family, otherwise the exact text shown to the user.
        std::optional<std::string> refusal;
    } cases[] = {
        {Family::Base, "3", std::nullopt},
        {Family::Base, "2", "省级没有此功能！"},
        {Family::Base, "1", "国家级没有此功能！"},
        {Family::BaseTranscription, "1", std::nullopt},
        {Family::BaseTranscription, "2", std::nullopt},
        {Family::BaseTranscription, "3", "学校级没有此功能！"},
        {Family::BaseTranscription, "", "级别错误！"},
        {Family::Summary, "3", std::nullopt},
        {Family::SummaryTranscription, "2", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(levelRefusal(c.f, model::Level{c.level, "11", "", "10001"}), c.refusal) << c.level;
}

TEST_F(Fill, ABaseWorkbookKeepsItsHeadingAndHoldsTheSchoolsRowsFromTheStartRow)
{
    // Puts the chosen school between two others, with a different number of rows. A fill that
    // ignored the school would write seven rows, and one that took the first school would write
    // two.
    for (const char* s : {"10001", "10002", "10003"})
        addRows("gjj231", s, "11", s == std::string("10002") ? 3 : 2);
    const FillResult r = fill("excelj1bt", "gjj231");
    EXPECT_EQ(r.written, std::vector<std::string>{"dgjj231.xls"});
    const auto tpl = cells(engine::helpDir() / "btgjj231.xls");
    const auto out = cells(folder / "dgjj231.xls");
    EXPECT_EQ(above(out, 8), above(tpl, 8));
    // Without this the comparison above would also pass for two empty headings.
    EXPECT_FALSE(above(tpl, 8).empty());
    EXPECT_EQ(rowsFrom(out, 8), 3);
    const auto rows = rowsOf("gjj231");
    const model::TableLayout& l = model::layout("gjj231");
    // The school's rows in stored order: bhname, bh, then the cells.
    for (int i = 0; i < 3; ++i) {
        // The two rows of 10001 come first, so those of 10002 are at indexes 2 to 4.
        const auto& row = rows[static_cast<std::size_t>(2 + i)];
        ASSERT_EQ(row[0], "10002");
        EXPECT_EQ(out.at({8 + i, 1}), "text\t" + row[10]);  // trailing blanks kept
        EXPECT_EQ(out.at({8 + i, 2}), "text\t" + row[11]);
        // The reader prints numbers as Python floats, so a stored 12 comes back as "12.0".
        EXPECT_EQ(out.at({8 + i, 3}), "number\t" + row[12] + ".0");
    }
    // The first ten fields stay out and field 11 goes to column A. A table of 30 fields would end
    // in column 20.
    EXPECT_EQ(lastColumn(out, 8), static_cast<int>(l.fields.size()) - 10);
    // Column B is text: a code keeps its leading zero.
    EXPECT_TRUE(xlstest::xlrdCell(xlstest::xlrdCells(folder / "dgjj231.xls"), 8, 2).ends_with("\t@"));
    // The progress texts arrive through the fixture's wait handler. The opening and the closing
    // one frame the run.
    EXPECT_EQ(waits.front(), "正在启动后台EXCEL，请稍候。。。");
    EXPECT_EQ(waits.back(), "完成！");
}

// Checks the two tables whose fields go to fixed places on the form. Both schools have a row in
// gjj11, so index 1 below is the row of 10002.
TEST_F(Fill, TheCellMapsOfTheCodeTableAndTheSupplement)
{
    addRows("gjj11", "10001", "11", 1);
    addRows("gjj11", "10002", "11", 1);
    addRows("gjj91", "10002", "11", 1);
    fill("excelj1bt", "gjj11");
    fill("excelj1bt", "gjj91");
    const auto g11 = cells(folder / "dgjj11.xls");
    const auto row11 = rowsOf("gjj11")[1];
    const int rows[] = {7, 11, 15, 19, 23, 27};
    for (std::size_t f = 0; f < row11.size(); ++f) {
        // Fields go in groups of four to one row each, and everything from index 20 on shares the
        // last row. Index 5 lands in row 11, column 2; index 24 is capped to row 27 and lands in
        // column 5.
        const int r = rows[std::min<std::size_t>(f / 4, 5)];
        const int c = f < 20 ? static_cast<int>(f % 4) + 1 : static_cast<int>(f) - 19;
        EXPECT_EQ(g11.at({r, c}), "text\t" + row11[f]) << f;
    }
    const auto g91 = cells(folder / "dgjj91.xls");
    const auto row91 = rowsOf("gjj91")[0];
    const engine::Structure& st91 = model::layout("gjj91").fields;
    const std::size_t last = row91.size() - 4;  // the last four stay out
    // One row of the form takes the fields from index 12 on, so index 12 is column 1 and index 15
    // is column 4.
    for (std::size_t f = 12; f < last; ++f) {
        const bool number = st91[f].type == engine::FieldType::Numeric;
        EXPECT_EQ(g91.at({6, static_cast<int>(f) - 11}),
                  number ? "number\t" + row91[f] + (row91[f].find('.') == std::string::npos ? ".0" : "")
                         : "text\t" + row91[f])
            << f;
    }
    EXPECT_EQ(lastColumn(g91, 6), static_cast<int>(last) - 12);

    // A school without a row: blank text and zeros.
    empty("gjj91");
    // An earlier workbook would raise the overwrite question, so it is removed before the second
    // run.
    fs::remove(folder / "dgjj91.xls");
    fill("excelj1bt", "gjj91");
    const auto none = cells(folder / "dgjj91.xls");
    // With no record the form still gets typed cells: a numeric field becomes 0, and a text field
    // becomes blanks over its full width.
    EXPECT_EQ(none.at({6, 1}), st91[12].type == engine::FieldType::Numeric
                                   ? std::string("number\t0.0")
                                   : "text\t" + std::string(static_cast<std::size_t>(st91[12].width), ' '));
}

// Compares the same table in two windows, whose difference lies in the leaveOut list.
TEST_F(Fill, ThePerMajorTablesLeaveOutTheMappedCodeButInThePrintingWindow)
{
    addRows("gjj212", "10002", "11", 2);
    const model::TableLayout& l = model::layout("gjj212");
    const int n = static_cast<int>(l.fields.size());
    fill("excelj1bt", "gjj212");
    const auto plain = cells(folder / "dgjj212.xls");
    // Eleven fields precede the first one shown and two more are left out, which makes thirteen.
    EXPECT_EQ(lastColumn(plain, 8), n - 13);
    EXPECT_EQ(plain.at({8, 1}), "text\t" + rowsOf("gjj212")[0][11]);  // zydmname2
    EXPECT_EQ(plain.at({8, 2}), "text\t" + rowsOf("gjj212")[0][12]);  // zydm
    // Makes sure that the file read below comes from the printing run and not from the one before.
    fs::remove(folder / "dgjj212.xls");
    const FillResult r = fill("excljbtp");
    EXPECT_EQ(r.written.size(), 31u);
    const auto printedOne = cells(folder / "dgjj212.xls");
    EXPECT_EQ(lastColumn(printedOne, 8), n - 11);
    // Nothing is left out here, so column c holds index c + 10. Column n - 12 is therefore index n
    // - 2, the last field but one.
    EXPECT_EQ(printedOne.at({8, n - 12}), "text\t" + rowsOf("gjj212")[0][static_cast<std::size_t>(n - 2)]);
    EXPECT_EQ(printedHere.size(), 31u);  // every workbook printed, dgjj11 and dgjj91 too
}

// Covers which files count as the family's own. That set follows the table list, even for a table
// that cannot be written.
TEST_F(Fill, OkToTheQuestionSendsEveryEarlierWorkbookOfTheFamilyToTheTrash)
{
    listTable("gjj99");  // in the list, no template
    // dgjj93.xls and dglgjj231.xls look alike but belong to no output of this window, so they must
    // stay where they are.
    for (const char* f : {"dgjj11.xls", "dgjj91.xls", "dgjj231.xls", "dgjj99.xls", "dgjj93.xls", "dglgjj231.xls"})
        qv::test::writeFile(folder / f, "old");
    answers = {ui::Answer::Ok};
    const FillResult r = fill("exceljbt");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].text, "您选择的数据存放路径中,带表头的基表的EXCEL文件已存在！请确定全部覆盖或取消？");
    EXPECT_EQ(asked[0].buttons, ui::Buttons::OkCancel);
    // Cancel is the default, so that confirming without reading does not replace files.
    EXPECT_EQ(asked[0].defaultAnswer, ui::Answer::Cancel);
    for (const char* f : {"dgjj11.xls", "dgjj91.xls", "dgjj231.xls", "dgjj99.xls"})
        EXPECT_TRUE(inTrash(f)) << f;
    EXPECT_FALSE(inTrash("dgjj93.xls"));
    EXPECT_FALSE(inTrash("dglgjj231.xls"));
    // The old workbook went to the trash before the template was found missing, so afterwards the
    // folder has neither the old one nor a new one.
    EXPECT_FALSE(fs::exists(folder / "dgjj99.xls"));  // its template is missing
    EXPECT_EQ(r.skipped, std::vector<std::string>{"gjj99"});
    EXPECT_TRUE(noted((engine::helpDir() / "btgjj99.xls").string() +
                          " 不存在，请将其拷贝到 \\Quenvar\\help\\ 文件夹后再做传送。",
                      ui::WaitEnd::KeyOrClick));
    // The run goes on past the missing template. The list now has 32 tables, of which 31 are
    // written and one is skipped.
    EXPECT_EQ(r.written.size(), 31u);
    EXPECT_EQ(waits.back(), "完成！");
}

// For a whole family the question hangs on the first output alone. Here dgjz131.xls is present in
// both runs, but only the first run asks.
TEST_F(Fill, CancelOrAnAbsentFirstFileRemovesNothing)
{
    qv::test::writeFile(folder / "dgjz11.xls", "old11");
    qv::test::writeFile(folder / "dgjz131.xls", "old131");
    answers = {ui::Answer::Cancel};
    EXPECT_TRUE(fill("excelzbt").cancelled);
    EXPECT_EQ(qv::test::readFile(folder / "dgjz11.xls"), "old11");
    EXPECT_EQ(qv::test::readFile(folder / "dgjz131.xls"), "old131");
    EXPECT_FALSE(fs::exists(folder / "dgjz12.xls"));
    // Cancelling ends the run before any progress text is shown.
    EXPECT_TRUE(waits.empty());

    // The first file absent: no question, nothing to the trash.
    fs::remove(folder / "dgjz11.xls");
    asked.clear();
    EXPECT_EQ(fill("excelzbt").written.size(), 79u);
    EXPECT_TRUE(asked.empty());
    // The trash directory comes into being with the first file moved there, so its absence shows
    // that none was.
    EXPECT_FALSE(fs::exists(trashFiles()));

    // The one-table window asks of its own file.
    answers = {ui::Answer::Ok};
    // Both dgjz11.xls and dgjz131.xls exist by now. Only the chosen table's file may be asked
    // about and replaced.
    fill("excelz1bt", "gjz131");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "您选择的数据存放路径中,带表头的综表的EXCEL文件已存在！请确定覆盖或取消？");
    EXPECT_TRUE(inTrash("dgjz131.xls"));
    EXPECT_FALSE(inTrash("dgjz11.xls"));
}

// Moves the start row of gjz131 to 10, away from the 8 used in the other tests, to show that the
// fill takes it from the catalogue.
TEST_F(Fill, SummaryTablesFromTheirStartRowAndTheCover)
{
    addRowsAt(model::tablePath("gjz131"), "", "11", 5);
    addRowsAt(model::tablePath("gjz11"), "", "11", 1);
    setStartRow("gjz131", 10);
    const FillResult r = fill("excelzbt");
    EXPECT_EQ(r.written.front(), "dgjz11.xls");
    const auto z131 = cells(folder / "dgjz131.xls");
    const model::TableLayout& l = model::layout("gjz131");
    EXPECT_EQ(rowsFrom(z131, 10), 5);
    EXPECT_EQ(rowsFrom(z131, 8), 0);  // rows 8 and 9 as the template has them
    // Summary tables begin at field 4, so three fields stay out and column A holds index 3.
    EXPECT_EQ(lastColumn(z131, 10), static_cast<int>(l.fields.size()) - 3);
    EXPECT_EQ(z131.at({10, 1}), "text\t" + rowsOf("gjz131")[0][3]);
    const auto cover = cells(folder / "dgjz11.xls");
    const auto row = rowsOf("gjz11")[0];
    // The cover takes eight fields, four in row 7 and four in row 11. Index 5 goes to row 11,
    // column 2.
    for (int f = 0; f < 8; ++f)
        EXPECT_EQ(cover.at({f < 4 ? 7 : 11, f % 4 + 1}), "text\t" + row[static_cast<std::size_t>(f)]) << f;

    // An empty table: the template as it is.
    const auto tpl = cells(engine::helpDir() / "btgjz422.xls");
    EXPECT_EQ(cells(folder / "dgjz422.xls"), tpl);

    // The one-table window on the cover writes it alone.
    for (const auto& e : fs::directory_iterator(folder))
        fs::remove(e.path());
    fill("excelz1bt", "gjz11");
    EXPECT_TRUE(fs::exists(folder / "dgjz11.xls"));
    // Exactly one file in the emptied folder shows that the window wrote nothing besides the
    // cover.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// Transcriptions are not narrowed to a school or a province: whatever lines the source holds are
// written.
TEST_F(Fill, TranscriptionsGoIntoTheirTablesTemplatesWhole)
{
    // A summary transcription at national level: every line, in stored order.
    addRowsAt(engine::localDir() / "glgjz131", "", "00", 2);
    // These lines carry another province code than the two before. All four must appear, the "00"
    // lines first.
    addRowsAt(engine::localDir() / "glgjz131", "", "11", 2);
    const FillResult r = fill("excelz1gb", "gjz131");
    EXPECT_EQ(r.written, std::vector<std::string>{"dglgjz131.xls"});
    const auto z = cells(folder / "dglgjz131.xls");
    EXPECT_EQ(above(z, 8), above(cells(engine::helpDir() / "btgjz131.xls"), 8));
    EXPECT_EQ(rowsFrom(z, 8), 4);
    const auto rows = rowsAt(engine::localDir() / "glgjz131");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(z.at({8 + i, 1}), "text\t" + rows[static_cast<std::size_t>(i)][3]);
    EXPECT_EQ(lastColumn(z, 8), static_cast<int>(rows[0].size()) - 3);

    // Base transcriptions of every school and group, from field 13 (14 per major).
    addRowsAt(engine::localDir() / "glgjj24", "10001", "11", 2);
    // Neither this school nor 10001 is the job's school 10002, so a filter by school would leave
    // the sheet without rows.
    addRowsAt(engine::localDir() / "glgjj24", "20001", "13", 1);
    addRowsAt(engine::localDir() / "glgjj25", "10001", "11", 2);
    fill("excelj1gb", "gjj24");
    fill("excelj1gb", "gjj25");
    const auto g24 = cells(folder / "dglgjj24.xls");
    const auto rows24 = rowsAt(engine::localDir() / "glgjj24");
    ASSERT_EQ(rowsFrom(g24, 8), 3);
    for (int i = 0; i < 3; ++i) {
        // Column A is field 13, index 12 in the stored row, and column B follows it.
        EXPECT_EQ(g24.at({8 + i, 1}), "text\t" + rows24[static_cast<std::size_t>(i)][12]);
        EXPECT_EQ(g24.at({8 + i, 2}), "text\t" + rows24[static_cast<std::size_t>(i)][13]);
    }
    const auto g25 = cells(folder / "dglgjj25.xls");
    EXPECT_EQ(g25.at({8, 1}), "text\t" + rowsAt(engine::localDir() / "glgjj25")[0][13]);
    // This per-major table starts at field 14, which leaves thirteen out. No mapped columns are
    // dropped from a transcription.
    EXPECT_EQ(lastColumn(g25, 8), static_cast<int>(model::layout("glgjj25").fields.size()) - 13);

    // A transcription never filled: its template saved as it is.
    fill("exceljgb");
    EXPECT_EQ(cells(folder / "dglgjj921.xls"), cells(engine::helpDir() / "btgjj921.xls"));
}

// Here the template is present and the source is missing. The skipped entry has the bare table
// name, while the notice gives the full path of the absent file.
TEST_F(Fill, AMissingTableIsNamedAndSkipped)
{
    fs::remove(engine::localDir() / "glgjz12.dbf");
    const FillResult r = fill("excelzgb");
    EXPECT_EQ(r.skipped, std::vector<std::string>{"gjz12"});
    EXPECT_TRUE(noted((engine::localDir() / "glgjz12").string() + ".dbf 不存在，无法传送。", ui::WaitEnd::KeyOrClick));
    // One table of the 78 is missing and the others are still written.
    EXPECT_EQ(r.written.size(), 77u);
}

// Sets three fields and leaves the rest of the record blank, to see what an untouched number and a
// short text turn into.
TEST_F(Fill, AZeroIsANumberAndATextKeepsItsBlanks)
{
    {
        engine::Table t = model::openTable("gjj24", engine::OpenMode::Exclusive);
        engine::Record rec = t.appendBlank();
        rec.setText("xxdm", "10002");
        rec.setText("bh", "01");
        rec.setText("bhname", "合计");
        t.save();
    }
    fill("excelj1bt", "gjj24");
    const auto c = cells(folder / "dgjj24.xls");
    // Index 10 is field 11, which goes to column A; the width counts bytes as the table stores
    // them.
    const int width = model::openTable("gjj24").structure()[10].width;
    // The two characters take four bytes in the table, so a field of width 40 would be followed by
    // 36 blanks.
    EXPECT_EQ(c.at({8, 1}), "text\t合计" + std::string(static_cast<std::size_t>(width - 4), ' '));
    // The field was never set, yet it is written as a number and not left empty.
    EXPECT_EQ(c.at({8, 3}), "number\t0.0");
}

}  // namespace
}  // namespace qv::spreadsheet::test
