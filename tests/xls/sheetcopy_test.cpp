// Copy of a table to a plain spreadsheet file and append from one.
#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"
#include "xlstest.h"
#include "model/msglog.h"
#include "support/tempdir.h"
#include "xls/error.h"
#include "xls/reader.h"
#include "xls/sheetcopy.h"
#include "xls/workbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace qv;
using engine::C;
using engine::D;
using engine::Decimal;
using engine::L;
using engine::M;
using engine::N;
using xlstest::xlrdCell;

// The order of the fields is the order of a sheet's columns when a table is copied or loaded by
// position: x1 is column 4, x2 column 5, day column 8. The tests write those column numbers out,
// so a field added or moved here changes what they must expect. The widths matter too: 10 digits
// for x1, 8 characters with 2 decimals for x2, 20 bytes or ten Chinese characters for xxmc.
const engine::Structure kFields = {C("xxdm", 5), C("xxmc", 20), C("provcode", 2), N("x1", 10),
                                   N("x2", 8, 2), L("ok"), M("note"), D("day")};

// One record's values in the order of kFields, so a braced list reads like a row of the sheet. x2
// is text so that a decimal such as 12.50 is parsed exactly and never passes through a double; day
// is written as yyyymmdd, or left empty.
struct Row {
    const char* xxdm;
    const char* xxmc;
    const char* prov;
    int x1;
    const char* x2;
    bool ok;
    const char* note;
    const char* day;
};

// Creates the table, fills one record per Row and saves it. Tests that loop call this again with
// the same path and count on starting from a table without records; an empty list gives just the
// structure.
engine::Table makeTable(const std::filesystem::path& path, std::initializer_list<Row> rows)
{
    engine::Table t = engine::Table::create(path, kFields);
    for (const Row& r : rows) {
        engine::Record rec = t.appendBlank();
        rec.setText("xxdm", r.xxdm);
        rec.setText("xxmc", r.xxmc);
        rec.setText("provcode", r.prov);
        rec.setNum("x1", r.x1);
        rec.setNum("x2", Decimal::parse(r.x2));
        rec.setLogical("ok", r.ok);
        rec.setMemo("note", r.note);
        // The date setter is given the field's index, not its name as the others are, so the name
        // is looked up in the record's own table.
        rec.setDate(rec.table().field("day"), r.day);
    }
    t.save();
    return t;
}

// Row filters: the field-name row left out; the rows of one school.
const xls::RowFilter kNotHeader = {{"xxdm", [](std::string_view s) { return s != "xxdm"; }}};
// A row is taken only when its xxdm equals the code, which also leaves out the field-name row,
// whose cell there reads xxdm. The code is captured by value because the filter is used after this
// function has returned.
xls::RowFilter schoolOnly(std::string code)
{
    return {{"xxdm", [code](std::string_view s) { return s == code; }}};
}

// googletest builds a new fixture object for each test, so tests can use the same names, such as
// gjj11, without meeting each other's files.
class SheetCopy : public ::testing::Test {
protected:
    // The engine's root is process-wide, so it is pointed at this test's directory before the body
    // runs.
    void SetUp() override { engine::setRoot(dir.path()); }
    test::TempDir dir;
};

TEST_F(SheetCopy, FieldRowThenRecordsAsThePlatformShowsThem)
{
    // The two records set opposites side by side: a code with leading zeros and one without, a
    // positive and a negative decimal, true and false, a memo and a date filled and left empty.
    engine::Table t = makeTable(dir / "gjj11", {{"00123", "北京大学", "11", 5, "12.50", true, "长文本", "20240501"},
                                                {"10001", "鄂尔多斯学院", "15", 0, "-0.25", false, "", ""}});
    t.setDeleted(1, true);  // not yet purged: copied like any other
    const auto file = dir / "gjj11.xls";
    // The count is of records; the field-name row is not in it.
    EXPECT_EQ(xls::copyToSheet(t, file), 2u);

    // The file is read back with Python's xlrd and not with our own reader, so a mistake shared by
    // our writer and reader would still show. Each cell comes as its type, value and number format
    // with tabs between; rows and columns count from 1.
    const auto cells = xlstest::xlrdCells(file);
    const char* names[] = {"xxdm", "xxmc", "provcode", "x1", "x2", "ok", "note", "day"};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(xlrdCell(cells, 1, c + 1), std::string("text\t") + names[c] + "\tGeneral");
    // Character fields get the text format @, so a spreadsheet program keeps 00123 as typed and
    // does not turn it into the number 123.
    EXPECT_EQ(xlrdCell(cells, 2, 1), "text\t00123\t@");
    EXPECT_EQ(xlrdCell(cells, 2, 2), "text\t北京大学\t@");
    // xlrd gives numbers as Python floats, hence 5.0 for an integer field.
    EXPECT_EQ(xlrdCell(cells, 2, 4), "number\t5.0\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 2, 5), "number\t12.5\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 2, 6), "text\tT\tGeneral");
    // The memo's text is not copied. The cell has only a mark: Memo when the field holds text,
    // memo (see the next record) when it is empty.
    EXPECT_EQ(xlrdCell(cells, 2, 7), "text\tMemo\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 2, 8), "text\t2024-05-01\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 3, 2), "text\t鄂尔多斯学院\t@");
    EXPECT_EQ(xlrdCell(cells, 3, 4), "number\t0.0\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 3, 5), "number\t-0.25\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 3, 6), "text\tF\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 3, 7), "text\tmemo\tGeneral");
    // No cell at all comes back as an empty string: nothing follows the second record.
    EXPECT_EQ(xlrdCell(cells, 4, 1), "");
}

// The condition picks the records and the list picks the columns.
TEST_F(SheetCopy, FieldListAndCondition)
{
    engine::Table t = makeTable(dir / "gjj24", {{"10001", "甲", "11", 1, "0", true, "", ""},
                                                {"10002", "乙", "12", 2, "0", true, "", ""},
                                                {"10003", "丙", "11", 3, "0", true, "", ""}});
    const auto file = dir / "gjj24.xls";
    // The columns follow the list and not the table, so x1 comes first. Names match without regard
    // to case: XXDM finds the field, and the heading carries the table's own spelling, xxdm.
    EXPECT_EQ(xls::copyToSheet(t, file, [](const engine::Record& r) { return r.trimmed("provcode") == "11"; },
                               {"x1", "XXDM"}),
              2u);
    const xls::SheetValues v = xls::readFirstSheet(file);
    // An assertion that stops the test, because the lines below read as far as row 3.
    ASSERT_EQ(v.rowCount(), 3);
    EXPECT_EQ(v.columnCount(), 2);
    EXPECT_EQ(v.at(1, 1).text, "x1");
    EXPECT_EQ(v.at(1, 2).text, "xxdm");
    EXPECT_DOUBLE_EQ(v.at(2, 1).number, 1);
    // The rows close up: 10002 is of province 12 and left out, so 10003 stands in row 3, right
    // under 10001.
    EXPECT_EQ(v.at(3, 2).text, "10003");

    // The empty braces in third place mean no condition. A name the table does not have is an
    // error and not a column passed over.
    EXPECT_THROW(xls::copyToSheet(t, file, {}, {"nosuch"}), xls::XlsError);
}

TEST_F(SheetCopy, EmptyTableGivesTheFieldRowAlone)
{
    engine::Table t = makeTable(dir / "gjj28", {});
    const auto file = dir / "gjj28.xls";
    // Nothing copied is no error: the count is 0 and the file is still written.
    EXPECT_EQ(xls::copyToSheet(t, file), 0u);
    const xls::SheetValues v = xls::readFirstSheet(file);
    EXPECT_EQ(v.rowCount(), 1);
    EXPECT_EQ(v.at(1, 8).text, "day");
}

TEST_F(SheetCopy, MoreRowsThanAnExcel5SheetAreRefusedNamingTheFile)
{
    engine::Table t = engine::Table::create(dir / "big", {C("a", 1)});
    // As many records as a sheet has rows: with the field-name row on top that is exactly one row
    // too many.
    for (int i = 0; i < xls::kPlainSheetRows; ++i)
        t.appendBlank();
    const auto file = dir / "big.xls";
    try {
        xls::copyToSheet(t, file);
        FAIL() << "no error";
    } catch (const xls::XlsError& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
    // The refusal leaves no partly written file behind.
    EXPECT_FALSE(std::filesystem::exists(file));
    // Leaving out record 0 (indexes count from 0) makes the records and the field-name row fill
    // the sheet to its last row, so the limit itself is still allowed.
    EXPECT_EQ(xls::copyToSheet(t, file, [](const engine::Record& r) { return r.index() > 0; }),
              static_cast<std::size_t>(xls::kPlainSheetRows - 1));
}

// A plain file as another program writes it: numbers for codes typed as
// numbers, texts with leading zeros, empty cells, Excel dates.
const char* const kXlwtFile = R"(import sys, xlwt, datetime
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('gjj11')
names = ['xxdm', 'xxmc', 'provcode', 'x1', 'x2', 'ok', 'note', 'day']
for c, n in enumerate(names):
    ws.write(0, c, n)
rows = [
    ['00123', '北京大学', '11', 5, 12.5, 'T', '备注一', datetime.date(2024, 5, 1)],
    [10002, '清华大学', '11', '7', '1.25', True, None, None],
    ['20003', '河北大学', '13', 3, 0, 'F', None, '2023-09-01'],
]
date = xlwt.easyxf(num_format_str='YYYY-MM-DD')
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        if v is None:
            continue
        if isinstance(v, datetime.date):
            ws.write(r + 1, c, v, date)
        else:
            ws.write(r + 1, c, v)
wb.save(sys.argv[1])
)";

// Without a column argument the first column goes to the first field, the second to the second and
// so on; the names in row 1 are not looked at. That row is then data like any other, and only the
// filter keeps it out.
TEST_F(SheetCopy, AppendsAnotherProgramsFileByPositionDroppingTheFieldRow)
{
    const auto file = dir / "gjj11.xls";
    xlstest::python(kXlwtFile, {file.string()});
    engine::Table t = makeTable(dir / "gjj11", {{"99999", "已有", "11", 1, "0", false, "", ""}});
    // The sheet has four rows. The filter sees xxdm in the first and drops it, which leaves three.
    EXPECT_EQ(xls::appendFromSheet(t, file, kNotHeader), 3u);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].trimmed("xxdm"), "99999");  // rows already there stay
    // text() gives the field at full width and trimmed() without the padding; the five characters
    // of this code fill the field, so nothing is padded.
    EXPECT_EQ(t[1].text("xxdm"), "00123");
    EXPECT_EQ(t[1].trimmed("xxmc"), "北京大学");
    EXPECT_EQ(t[1].num("x1"), Decimal(5));
    EXPECT_EQ(t[1].num("x2"), Decimal::parse("12.5"));
    EXPECT_TRUE(t[1].logical("ok"));
    EXPECT_EQ(t[1].memo("note"), "备注一");
    EXPECT_EQ(t[1].text("day"), "20240501");
    // The number 10002 becomes the text 10002, with no decimal point or exponent.
    EXPECT_EQ(t[2].trimmed("xxdm"), "10002");  // a code typed as a number
    EXPECT_EQ(t[2].num("x1"), Decimal(7));     // a number typed as text
    EXPECT_EQ(t[2].num("x2"), Decimal::parse("1.25"));
    EXPECT_TRUE(t[2].logical("ok"));
    // A date typed as text with hyphens is stored in the same form as the true date cell two rows
    // above it.
    EXPECT_EQ(t[3].text("day"), "20230901");
    EXPECT_FALSE(t[3].logical("ok"));

    // Twice: the rows come in twice; a filter on the province.
    xls::RowFilter province13 = kNotHeader;
    // The conditions of a filter must all hold: 00123 and 10002 pass the first and fail this one,
    // so only 20003 comes in, after the four rows already there.
    province13.push_back({"provcode", [](std::string_view s) { return s == "13"; }});
    EXPECT_EQ(xls::appendFromSheet(t, file, province13), 1u);
    EXPECT_EQ(t.size(), 5u);
    EXPECT_EQ(t[4].trimmed("xxdm"), "20003");
}

// Here the names in row 1 choose the fields, so the order of the columns does not matter.
TEST_F(SheetCopy, AppendsByNameWhenAsked)
{
    const auto file = dir / "byname.xls";
    xlstest::python(R"(import sys, xlwt
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('s')
for c, n in enumerate(['X1', 'other', 'xxdm']):
    ws.write(0, c, n)
ws.write(1, 0, 4); ws.write(1, 1, 'skip'); ws.write(1, 2, '01234')
wb.save(sys.argv[1])
)",
                    {file.string()});
    engine::Table t = makeTable(dir / "t", {});
    // Row 1 is used up as the list of names and is not loaded, even with an empty filter. X1 finds
    // x1 whatever the case, and the column named other, which matches no field, is passed over.
    EXPECT_EQ(xls::appendFromSheet(t, file, {}, xls::Columns::ByName), 1u);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].text("xxdm"), "01234");
    EXPECT_EQ(t[0].num("x1"), Decimal(4));
    // A field that has no column in the sheet stays blank.
    EXPECT_EQ(t[0].trimmed("xxmc"), "");
}

TEST_F(SheetCopy, RoundTripThroughOurOwnFile)
{
    engine::Table t = makeTable(dir / "gjj231", {{"00001", "一", "11", 123, "4.56", true, "", "20240101"},
                                                 {"00002", "二", "12", -3, "0", false, "", ""}});
    const auto file = dir / "gjj231.xls";
    xls::copyToSheet(t, file);
    engine::Table back = makeTable(dir / "back", {});
    EXPECT_EQ(xls::appendFromSheet(back, file, kNotHeader), 2u);
    // The memo field is left out of the comparison because the copy holds only its mark and not
    // its text. Each table looks up its own field index, and the values are compared as displayed.
    for (std::size_t i = 0; i < 2; ++i)
        for (const char* f : {"xxdm", "xxmc", "provcode", "x1", "x2", "ok", "day"})
            EXPECT_EQ(back[i].display(back.field(f)), t[i].display(t.field(f))) << f;
}

// The sheet has no field-name row, so no filter is given and both rows are data. Row 1 is good;
// row 2 holds a number of 12 digits for x1, which has room for 10.
TEST_F(SheetCopy, ValueTooWideNamesFileRowAndColumnAndAppendsNothing)
{
    const auto file = dir / "wide.xls";
    xlstest::python(R"(import sys, xlwt
wb = xlwt.Workbook()
ws = wb.add_sheet('s')
ws.write(0, 0, '10001'); ws.write(0, 3, 5)
ws.write(1, 0, '10002'); ws.write(1, 3, 123456789012)
wb.save(sys.argv[1])
)",
                    {file.string()});
    engine::Table t = makeTable(dir / "t", {});
    try {
        xls::appendFromSheet(t, file);
        FAIL() << "no error";
    } catch (const xls::XlsError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find(file.string()), std::string::npos) << m;
        // Python counts from 0 and the message from 1, so the cell written at (1, 3) is named as
        // row 2, column 4.
        EXPECT_NE(m.find("第 2 行第 4 列"), std::string::npos) << m;
        EXPECT_EQ(m.find("xlsload_"), std::string::npos) << m;  // our scratch table is no word of the user's
    }
    // Loading is all or nothing: the good first row is not kept either.
    EXPECT_EQ(t.size(), 0u);
}

TEST_F(SheetCopy, ACellThatIsNoNumberInANumericColumnRefusesTheTableNamingSheetRowAndColumn)
{
    // The cell is Python source put into the script below; shown is the text by which the message
    // must quote it. A date or time is quoted as the reader gives it, not as a serial number.
    struct Case {
        const char* what;
        const char* cell;  // Python writing the cell at row 3, column 4 (x1)
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"a word", "ws.write(2, 3, 'abc')", "abc"},
        {"a number with letters", "ws.write(2, 3, '12a')", "12a"},
        {"a date", "ws.write(2, 3, datetime.date(2024, 5, 1), xlwt.easyxf(num_format_str='YYYY-MM-DD'))", "2024-05-01"},
        {"a time", "ws.write(2, 3, datetime.time(18, 0), xlwt.easyxf(num_format_str='hh:mm:ss'))", "18:00:00"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto file = dir / "gjj11.xls";
        // Row 4 also has a word in x1, so the message shows which cell is reported when two are
        // wrong: the first, in row 3.
        xlstest::python(std::string(R"(import sys, datetime, xlwt
wb = xlwt.Workbook()
ws = wb.add_sheet('gjj11')
for c, n in enumerate(['xxdm', 'xxmc', 'provcode', 'x1']): ws.write(0, c, n)
ws.write(1, 0, '10001'); ws.write(1, 3, 5)
ws.write(2, 0, '10002'); )") + k.cell + R"(
ws.write(3, 0, '10003'); ws.write(3, 3, 'other')
wb.save(sys.argv[1])
)",
                        {file.string()});
        engine::Table t = makeTable(dir / "gjj11", {});
        // the field-name row and rows not taken may hold text
        EXPECT_EQ(xls::appendFromSheets(t, file, schoolOnly("10001")), 1u);
        // The filter for one school has just loaded row 2, although rows 1, 3 and 4 have text in
        // column 4: cells of rows not taken are not checked. Now rows 2 to 4 are taken, and row 3
        // refuses the table.
        try {
            xls::appendFromSheets(t, file, kNotHeader);
            ADD_FAILURE() << "loaded";
        } catch (const xls::XlsError& e) {
            EXPECT_EQ(std::string(e.what()), "EXCEL文件 " + file.string() + " 的工作表 gjj11 第 3 行第 4 列的内容“" +
                                                 k.shown + "”不是数值，不能装入表 gjj11 的数值字段 x1，此表未装入");
        }
        // The one row is from the first load. The refused load adds nothing, though row 2 was good
        // in it too.
        EXPECT_EQ(t.size(), 1u);
    }
}

// Programs that do not calculate store an empty text as the result of every
// formula: the reader cannot tell it from a result really empty, so such a
// cell refuses its table in any column of a row taken, and in the school
// code that decides whether a row is taken, saying what to do; in another
// school's figures it is passed over with its row. A formula's text refuses
// a numeric column; results a calculating program stored load as their
// values.
TEST_F(SheetCopy, AFormulaWhoseResultTheFileDoesNotTellRefusesTheTableInARowTakenOrInTheColumnThatDecides)
{
    // The part the messages have in common, from after the column number up to the table's name;
    // each case adds the kind and name of its field.
    const std::string unknown =
        "的公式保存的结果是空文本，可能未经计算，请用电子表格程序打开并保存此工作簿（结果确为空的请删去公式），不能装入表 gjj11 ";
    struct Case {
        const char* what;
        int col;           // of row 3, from 1
        const char* cell;  // Python writing it
        std::string why;
    };
    const std::vector<Case> cases = {
        {"2+3 in a numeric column", 4, "xlwt.Formula('2+3')", unknown + "的数值字段 x1"},
        {"a text formula in a character column", 2, "xlwt.Formula('\"ab\"&\"c\"')", unknown + "的字段 xxmc"},
        {"the school code", 1, "xlwt.Formula('\"100\"&\"02\"')", unknown + "的字段 xxdm"},
        {"a logical column", 6, "xlwt.Formula('1=1')", unknown + "的字段 ok"},
        {"a memo column", 7, "xlwt.Formula('\"ab\"&\"c\"')", unknown + "的字段 note"},
        {"a date column", 8, "xlwt.Formula('2+3')", unknown + "的字段 day"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto file = dir / "gjj11.xls";
        // When the formula stands in the school code's own column, the plain code 10002 is not
        // written first, because xlwt raises an error if a cell is written twice.
        xlstest::python(std::string(R"(import sys, xlwt
wb = xlwt.Workbook()
ws = wb.add_sheet('gjj11')
for c, n in enumerate(['xxdm', 'xxmc', 'provcode', 'x1', 'x2', 'ok', 'note', 'day']): ws.write(0, c, n)
ws.write(1, 0, '10001'); ws.write(1, 3, 5)
)") + (k.col == 1 ? "" : "ws.write(2, 0, '10002')\n") +
                            "ws.write(2, " + std::to_string(k.col - 1) + ", " + k.cell + R"()
wb.save(sys.argv[1])
)",
                        {file.string()});
        engine::Table t = makeTable(dir / "gjj11", {});
        // every row taken, and the school code read in every row
        for (const bool everyRow : {true, false}) {
            // With a filter on 10001, row 3 belongs to another school, so its formula is never
            // needed and row 2 loads. If the formula is the school code itself, nobody can say
            // whose row it is, and even this filter must refuse.
            if (!everyRow && k.col != 1) {
                EXPECT_EQ(xls::appendFromSheets(t, file, schoolOnly("10001")), 1u);
                EXPECT_EQ(t.size(), 1u);
                EXPECT_EQ(t[0].num("x1"), Decimal(5));
                continue;
            }
            try {
                xls::appendFromSheets(t, file, everyRow ? kNotHeader : schoolOnly("10001"));
                ADD_FAILURE() << "loaded";
            } catch (const xls::XlsError& e) {
                EXPECT_EQ(std::string(e.what()), "EXCEL文件 " + file.string() + " 的工作表 gjj11 第 3 行第 " +
                                                     std::to_string(k.col) + " 列" + k.why + "，此表未装入");
            }
            // Also needed by the second pass, which uses the same table and expects exactly one
            // row in it.
            EXPECT_EQ(t.size(), 0u);
        }
    }

    // Results stored by a program that calculates.
    xls::Workbook wb;
    xls::Sheet& sh = wb.addSheet("gjj11");
    sh.setText(1, 1, "10001");
    sh.setText(2, 1, "10002");
    // Rows and columns count from 1 here, as in setText. The last cell is a formula whose stored
    // result is the text 5, in the numeric column of row 2.
    const std::string records =
        xlstest::formulaNumber(1, 4, 5) + xlstest::formulaText(1, 2, u"北京大学") + xlstest::formulaText(2, 4, u"5");
    const auto file = dir / "calculated.xls";
    test::writeFile(file, xlstest::withRecords(wb.bytes(), records));
    engine::Table t = makeTable(dir / "gjj11", {});
    // Only row 1 is taken: its formula results load like typed values, and the text result in row
    // 2 is not looked at.
    EXPECT_EQ(xls::appendFromSheets(t, file, schoolOnly("10001")), 1u);
    EXPECT_EQ(t[0].num("x1"), Decimal(5));
    EXPECT_EQ(t[0].trimmed("xxmc"), "北京大学");
    // Without a filter row 2 is taken too. A typed text such as 12 does load into a numeric field,
    // but a formula's text result refuses it, even when it reads as a number.
    try {
        xls::appendFromSheets(t, file);
        ADD_FAILURE() << "loaded";
    } catch (const xls::XlsError& e) {
        EXPECT_EQ(std::string(e.what()), "EXCEL文件 " + file.string() +
                                             " 的工作表 gjj11 第 2 行第 4 列的公式结果是文本“5”，不是数值，不能装入表 "
                                             "gjj11 的数值字段 x1，此表未装入");
    }
    EXPECT_EQ(t.size(), 1u);
}

// Each kind of field against each kind of cell: what goes in as a value of
// the field's kind (as our own copies write it, or another program), and
// what refuses the table naming the cell. Each case is one row of one
// workbook, loaded alone: every other case then stands in a row not taken.
TEST_F(SheetCopy, EachKindOfFieldTakesOnlyAValueOfItsKind)
{
    xls::Workbook wb;
    xls::Sheet& sh = wb.addSheet("gjj11");
    // Cells: our writer's, and records of other programs (error values,
    // formula results) returned to be added.
    using Put = std::function<std::string(int row, int col)>;
    // Each of these makers returns a function that is run later, when the case's row and column
    // are known, so it keeps its own copy of the value. Cells our writer can make go straight into
    // the sheet, and the returned string is empty.
    const auto text = [&](std::string v) -> Put {
        return [&, v](int r, int c) { sh.setText(r, c, v); return std::string(); };
    };
    const auto number = [&](double v) -> Put {
        return [&, v](int r, int c) { sh.setNumber(r, c, v); return std::string(); };
    };
    // The format is kept as a bare pointer until the cell is written, so it must be a string
    // literal.
    const auto shown = [&](double v, const char* format) -> Put {
        return [&, v, format](int r, int c) {
            xls::Style s;
            s.format = format;
            sh.setNumber(r, c, v, wb.style(s));
            return std::string();
        };
    };
    const auto boolean = [&](bool v) -> Put {
        return [&, v](int r, int c) { sh.setBool(r, c, v); return std::string(); };
    };
    // No cell at all, as against text(""), which is given to the writer as an empty text.
    const auto none = [](int, int) { return std::string(); };
    const auto error = [](unsigned code) -> Put {
        return [code](int r, int c) { return xlstest::errorCell(r, c, code); };
    };
    const auto resultNumber = [](double v) -> Put {
        return [v](int r, int c) { return xlstest::formulaNumber(r, c, v); };
    };
    const auto resultBoolean = [](bool v) -> Put {
        return [v](int r, int c) { return xlstest::formulaLogical(r, c, v); };
    };
    const auto resultText = [](std::u16string v) -> Put {
        return [v](int r, int c) { return xlstest::formulaText(r, c, v); };
    };

    const std::string nul = "的内容含有编码为 0 的空字符";
    const std::string isTrue = "的内容是逻辑值“TRUE”", isFalse = "的内容是逻辑值“FALSE”";
    // A non-empty why marks a case that must be refused, and stored is then not looked at.
    struct Case {
        const char* field;
        Put put;
        std::string stored;  // the field's stored text (a memo's text) after, or
        std::string why;     // why the cell is refused
    };
    // Blank text leaves a number field blank, not 0. In x2, 1e-9 rounds to 0.00, while 123456.78
    // takes 9 characters, point included, and has only 8. A serial number loads as a date if it
    // has no time of day: 45413 does, 45413.75 (18:00) does not. Strings with a zero byte give
    // their length, or they would end there: 4 + 1 + 4 makes 9. That literal is split because \0
    // followed by 05 would read as a single octal escape.
    const std::vector<Case> cases = {
        // numeric
        {"x1", number(5), "5", ""},
        {"x1", number(-3), "-3", ""},
        {"x1", text("12"), "12", ""},
        {"x1", text(" 7 "), "7", ""},
        {"x1", text(""), "", ""},
        {"x1", text("   "), "", ""},
        {"x1", none, "", ""},
        {"x1", resultNumber(8), "8", ""},
        {"x1", text("12a4"), "", "的内容“12a4”不是数值"},
        {"x1", text(std::string(4, '\0')), "", nul},
        {"x1", text(std::string("66\0" "87", 5)), "", nul},
        {"x1", boolean(true), "", isTrue},
        {"x1", resultBoolean(false), "", isFalse},
        {"x1", number(123456789012), "", "的数值 123456789012 超出字段的宽度 10（小数 0 位）"},
        {"x1", shown(45413, "yyyy-mm-dd"), "", "的内容“2024-05-01”不是数值"},
        {"x1", error(0x07), "", "的内容“#DIV/0!”不是数值"},
        {"x1", resultText(u"5"), "", "的公式结果是文本“5”，不是数值"},
        {"x2", number(1.25), "1.25", ""},
        {"x2", text("0.5"), "0.50", ""},
        {"x2", number(1e-9), "0.00", ""},
        {"x2", number(123456.78), "", "的数值 123456.78 超出字段的宽度 8（小数 2 位）"},
        // character
        {"xxmc", text("北京大学"), "北京大学", ""},
        {"xxmc", number(10002), "10002", ""},
        {"xxmc", number(12.5), "12.5", ""},
        {"xxmc", shown(45413, "yyyy-mm-dd"), "2024-05-01", ""},
        {"xxmc", resultText(u"算出"), "算出", ""},
        {"xxmc", text("abc" + std::string(30, ' ')), "abc", ""},
        {"xxmc", text(std::string(21, 'a')), std::string(20, 'a'), ""},  // cut to the width
        {"xxmc", text("一二三四五六七八九十壹"), "一二三四五六七八九十", ""},
        {"xxmc", text(std::string("北京\0大学", 13)), "", nul},
        {"xxmc", boolean(true), "", isTrue},
        {"xxmc", error(0x2A), "", "的内容“#N/A”是错误值"},
        // logical
        {"ok", boolean(true), "T", ""},
        {"ok", boolean(false), "F", ""},
        {"ok", resultBoolean(true), "T", ""},
        {"ok", text("T"), "T", ""},
        {"ok", text("f"), "F", ""},
        {"ok", text(" .T. "), "T", ""},
        {"ok", text(".f."), "F", ""},
        {"ok", text("y"), "T", ""},
        {"ok", text("N"), "F", ""},
        {"ok", text("true"), "T", ""},
        {"ok", text("FALSE"), "F", ""},
        {"ok", text(""), "", ""},
        {"ok", text(" "), "", ""},
        {"ok", none, "", ""},
        {"ok", text("12a4"), "", "的内容“12a4”不是逻辑值"},
        {"ok", text("YES"), "", "的内容“YES”不是逻辑值"},
        {"ok", number(1), "", "的内容“1”不是逻辑值"},
        {"ok", resultText(u"T1"), "", "的内容“T1”不是逻辑值"},
        {"ok", text(std::string(1, '\0')), "", nul},
        {"ok", error(0x07), "", "的内容“#DIV/0!”是错误值"},
        // memo
        {"note", text("备注"), "备注", ""},
        {"note", number(5), "5", ""},
        {"note", text(std::string("a\0b", 3)), "", nul},
        {"note", boolean(false), "", isFalse},
        {"note", error(0x17), "", "的内容“#REF!”是错误值"},
        // date
        {"day", shown(45413, "yyyy-mm-dd"), "20240501", ""},
        {"day", shown(45413, "yyyy-mm-dd hh:mm:ss"), "20240501", ""},
        {"day", number(45413), "20240501", ""},
        {"day", text("20240501"), "20240501", ""},
        {"day", text("2024-05-01"), "20240501", ""},
        {"day", text("2024/5/1"), "20240501", ""},
        {"day", text("2024.05.01"), "20240501", ""},
        {"day", text("2024-02-29"), "20240229", ""},
        {"day", text(""), "", ""},
        {"day", text("abc"), "", "的内容“abc”不是日期"},
        {"day", text("2024-13-01"), "", "的内容“2024-13-01”不是日期"},
        {"day", text("2023-02-29"), "", "的内容“2023-02-29”不是日期"},
        {"day", text("2024-05/01"), "", "的内容“2024-05/01”不是日期"},
        {"day", shown(45413.75, "yyyy-mm-dd hh:mm:ss"), "", "的内容“2024-05-01 18:00:00”不是日期"},
        {"day", shown(0.75, "hh:mm:ss"), "", "的内容“18:00:00”不是日期"},
        {"day", number(3000000), "", "的内容“3000000”不是日期"},
        {"day", number(-1), "", "的内容“-1”不是日期"},
        {"day", boolean(true), "", isTrue},
        {"day", text(std::string("2024\0" "0501", 9)), "", nul},
        {"day", error(0x07), "", "的内容“#DIV/0!”是错误值"},
    };
    // The same order as kFields, since the position here gives the column.
    const std::vector<std::string> names = {"xxdm", "xxmc", "provcode", "x1", "x2", "ok", "note", "day"};
    for (std::size_t c = 0; c < names.size(); ++c)
        sh.setText(1, static_cast<int>(c) + 1, names[c]);
    // A school code of its own for each case, five digits to fit xxdm, by which the filter later
    // picks that one row.
    const auto code = [](std::size_t k) { return std::to_string(10000 + k); };
    // The field must be in the list; an unknown name would silently give column 9.
    const auto column = [&](const std::string& f) {
        return static_cast<int>(std::find(names.begin(), names.end(), f) - names.begin()) + 1;
    };
    std::string records;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        // Row 1 holds the names, so case 0 stands in row 2.
        const int row = static_cast<int>(k) + 2;
        sh.setText(row, 1, code(k));
        records += cases[k].put(row, column(cases[k].field));
    }
    const auto file = dir / "gjj11.xls";
    // The bytes are taken only now, when every case has run: cells put into the sheet after this
    // would be missing from the file. The collected records are then added to the finished
    // workbook.
    test::writeFile(file, xlstest::withRecords(wb.bytes(), records));

    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(std::string(c.field) + " row " + std::to_string(k + 2));
        // A new empty table for each case, so the counts below are of this case alone.
        engine::Table t = makeTable(dir / "gjj11", {});
        if (!c.why.empty()) {
            try {
                xls::appendFromSheets(t, file, schoolOnly(code(k)));
                ADD_FAILURE() << "loaded";
            } catch (const xls::XlsError& e) {
                // The message speaks of a numeric field or just a field, depending on the type in
                // the table's structure.
                const engine::Field& f = t.structure()[static_cast<std::size_t>(t.field(c.field))];
                EXPECT_EQ(std::string(e.what()),
                          "EXCEL文件 " + file.string() + " 的工作表 gjj11 第 " + std::to_string(k + 2) + " 行第 " +
                              std::to_string(column(c.field)) + " 列" + c.why + "，不能装入表 gjj11 " +
                              (f.type == engine::FieldType::Numeric ? "的数值字段 " : "的字段 ") + c.field +
                              "，此表未装入");
            }
            EXPECT_EQ(t.size(), 0u);
            continue;
        }
        ASSERT_EQ(xls::appendFromSheets(t, file, schoolOnly(code(k))), 1u);
        const engine::Record r = t[0];
        EXPECT_EQ(r.trimmed("xxdm"), code(k));
        const int f = t.fieldIndex(c.field);
        const engine::FieldType type = t.structure()[static_cast<std::size_t>(f)].type;
        // Numbers, dates and logicals are compared as their stored bytes, trimmed. That tells a
        // blank field from a zero and shows the decimals filled in, as in 0.50.
        const std::string stored = type == engine::FieldType::Memo   ? r.memo(f)
                                   : type == engine::FieldType::Char ? r.trimmed(f)
                                                                     : engine::trim(std::string(r.bytes(f)));
        EXPECT_EQ(stored, c.stored);
    }
}

}  // namespace

namespace {

// The message log as a spreadsheet: one column, the field name, then every
// line in log order, spacers and footer included.
TEST_F(SheetCopy, MessageLogCopy)
{
    qv::engine::ensureTree();
    qv::model::MessageLog log;
    // The 10 is the number of spaces put before the title, as the cell in row 2 shows.
    log.start(10, "高基表数据校验报告");
    log.append("gjj231->学校(10001)第01行==>计应等于各项之和");
    log.spacer();
    log.append("***共有[ 1 ]条错误信息***");
    log.save();
    const auto file = dir / "xls" / "数据校验信息.xls";
    // Four records: title, message, spacer and footer. The field-name row comes on top of them, so
    // the footer stands in row 5.
    EXPECT_EQ(xls::copyToSheet(log.table(), file), 4u);
    const auto cells = xlstest::xlrdCells(file);
    EXPECT_EQ(xlrdCell(cells, 1, 1), "text\txx\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 2, 1), "text\t          高基表数据校验报告\t@");
    EXPECT_EQ(xlrdCell(cells, 3, 1), "text\tgjj231->学校(10001)第01行==>计应等于各项之和\t@");
    // The spacer is a formatted blank cell and not a missing one, which would come back as an
    // empty string; the line keeps its place in the sheet.
    EXPECT_EQ(xlrdCell(cells, 4, 1), "blank\t\t@");
    EXPECT_EQ(xlrdCell(cells, 5, 1), "text\t***共有[ 1 ]条错误信息***\t@");
}

}  // namespace
