// Copy of a table to a plain spreadsheet file and append from one.
#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"
#include "xlstest.h"
#include "model/msglog.h"
#include "support/tempdir.h"
#include "xls/biff.h"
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

const engine::Structure kFields = {C("xxdm", 5), C("xxmc", 20), C("provcode", 2), N("x1", 10),
                                   N("x2", 8, 2), L("ok"), M("note"), D("day")};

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
        rec.setDate(rec.table().field("day"), r.day);
    }
    t.save();
    return t;
}

// Row filters: the field-name row left out; the rows of one school.
const xls::RowFilter kNotHeader = {{"xxdm", [](std::string_view s) { return s != "xxdm"; }}};
xls::RowFilter schoolOnly(std::string code)
{
    return {{"xxdm", [code](std::string_view s) { return s == code; }}};
}

class SheetCopy : public ::testing::Test {
protected:
    void SetUp() override { engine::setRoot(dir.path()); }
    test::TempDir dir;
};

TEST_F(SheetCopy, FieldRowThenRecordsAsThePlatformShowsThem)
{
    engine::Table t = makeTable(dir / "gjj11", {{"00123", "北京大学", "11", 5, "12.50", true, "长文本", "20240501"},
                                                {"10001", "鄂尔多斯学院", "15", 0, "-0.25", false, "", ""}});
    t.setDeleted(1, true);  // not yet purged: copied like any other
    const auto file = dir / "gjj11.xls";
    EXPECT_EQ(xls::copyToSheet(t, file), 2u);

    const auto cells = xlstest::xlrdCells(file);
    const char* names[] = {"xxdm", "xxmc", "provcode", "x1", "x2", "ok", "note", "day"};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(xlrdCell(cells, 1, c + 1), std::string("text\t") + names[c] + "\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 2, 1), "text\t00123\t@");
    EXPECT_EQ(xlrdCell(cells, 2, 2), "text\t北京大学\t@");
    EXPECT_EQ(xlrdCell(cells, 2, 4), "number\t5.0\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 2, 5), "number\t12.5\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 2, 6), "text\tT\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 2, 7), "text\tMemo\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 2, 8), "text\t2024-05-01\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 3, 2), "text\t鄂尔多斯学院\t@");
    EXPECT_EQ(xlrdCell(cells, 3, 4), "number\t0.0\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 3, 5), "number\t-0.25\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 3, 6), "text\tF\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 3, 7), "text\tmemo\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 4, 1), "");
}

TEST_F(SheetCopy, FieldListAndCondition)
{
    engine::Table t = makeTable(dir / "gjj24", {{"10001", "甲", "11", 1, "0", true, "", ""},
                                                {"10002", "乙", "12", 2, "0", true, "", ""},
                                                {"10003", "丙", "11", 3, "0", true, "", ""}});
    const auto file = dir / "gjj24.xls";
    EXPECT_EQ(xls::copyToSheet(t, file, [](const engine::Record& r) { return r.trimmed("provcode") == "11"; },
                               {"x1", "XXDM"}),
              2u);
    const xls::SheetValues v = xls::readFirstSheet(file);
    ASSERT_EQ(v.rowCount(), 3);
    EXPECT_EQ(v.columnCount(), 2);
    EXPECT_EQ(v.at(1, 1).text, "x1");
    EXPECT_EQ(v.at(1, 2).text, "xxdm");
    EXPECT_DOUBLE_EQ(v.at(2, 1).number, 1);
    EXPECT_EQ(v.at(3, 2).text, "10003");

    EXPECT_THROW(xls::copyToSheet(t, file, {}, {"nosuch"}), xls::XlsError);
}

TEST_F(SheetCopy, EmptyTableGivesTheFieldRowAlone)
{
    engine::Table t = makeTable(dir / "gjj28", {});
    const auto file = dir / "gjj28.xls";
    EXPECT_EQ(xls::copyToSheet(t, file), 0u);
    const xls::SheetValues v = xls::readFirstSheet(file);
    EXPECT_EQ(v.rowCount(), 1);
    EXPECT_EQ(v.at(1, 8).text, "day");
}

TEST_F(SheetCopy, MoreRowsThanAnExcel5SheetAreRefusedNamingTheFile)
{
    engine::Table t = engine::Table::create(dir / "big", {C("a", 1)});
    for (int i = 0; i < xls::kPlainSheetRows; ++i)
        t.appendBlank();
    const auto file = dir / "big.xls";
    try {
        xls::copyToSheet(t, file);
        FAIL() << "no error";
    } catch (const xls::XlsError& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(file));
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

TEST_F(SheetCopy, AppendsAnotherProgramsFileByPositionDroppingTheFieldRow)
{
    const auto file = dir / "gjj11.xls";
    xlstest::python(kXlwtFile, {file.string()});
    engine::Table t = makeTable(dir / "gjj11", {{"99999", "已有", "11", 1, "0", false, "", ""}});
    EXPECT_EQ(xls::appendFromSheet(t, file, kNotHeader), 3u);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].trimmed("xxdm"), "99999");  // rows already there stay
    EXPECT_EQ(t[1].text("xxdm"), "00123");
    EXPECT_EQ(t[1].trimmed("xxmc"), "北京大学");
    EXPECT_EQ(t[1].num("x1"), Decimal(5));
    EXPECT_EQ(t[1].num("x2"), Decimal::parse("12.5"));
    EXPECT_TRUE(t[1].logical("ok"));
    EXPECT_EQ(t[1].memo("note"), "备注一");
    EXPECT_EQ(t[1].text("day"), "20240501");
    EXPECT_EQ(t[2].trimmed("xxdm"), "10002");  // a code typed as a number
    EXPECT_EQ(t[2].num("x1"), Decimal(7));     // a number typed as text
    EXPECT_EQ(t[2].num("x2"), Decimal::parse("1.25"));
    EXPECT_TRUE(t[2].logical("ok"));
    EXPECT_EQ(t[3].text("day"), "20230901");
    EXPECT_FALSE(t[3].logical("ok"));

    // Twice: the rows come in twice; a filter on the province.
    xls::RowFilter province13 = kNotHeader;
    province13.push_back({"provcode", [](std::string_view s) { return s == "13"; }});
    EXPECT_EQ(xls::appendFromSheet(t, file, province13), 1u);
    EXPECT_EQ(t.size(), 5u);
    EXPECT_EQ(t[4].trimmed("xxdm"), "20003");
}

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
    EXPECT_EQ(xls::appendFromSheet(t, file, {}, xls::Columns::ByName), 1u);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].text("xxdm"), "01234");
    EXPECT_EQ(t[0].num("x1"), Decimal(4));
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
    for (std::size_t i = 0; i < 2; ++i)
        for (const char* f : {"xxdm", "xxmc", "provcode", "x1", "x2", "ok", "day"})
            EXPECT_EQ(back[i].display(back.field(f)), t[i].display(t.field(f))) << f;
}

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
        EXPECT_NE(m.find("第 2 行第 4 列"), std::string::npos) << m;
        EXPECT_EQ(m.find("xlsload_"), std::string::npos) << m;  // our scratch table is no word of the user's
    }
    EXPECT_EQ(t.size(), 0u);
}

TEST_F(SheetCopy, ACellThatIsNoNumberInANumericColumnRefusesTheTableNamingSheetRowAndColumn)
{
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
        try {
            xls::appendFromSheets(t, file, kNotHeader);
            ADD_FAILURE() << "loaded";
        } catch (const xls::XlsError& e) {
            EXPECT_EQ(std::string(e.what()), "EXCEL文件 " + file.string() + " 的工作表 gjj11 第 3 行第 4 列的内容“" +
                                                 k.shown + "”不是数值，不能装入表 gjj11 的数值字段 x1，此表未装入");
        }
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
            EXPECT_EQ(t.size(), 0u);
        }
    }

    // Results stored by a program that calculates.
    using xls::biff::Bytes;
    namespace id = xls::biff::id;
    const auto formula = [](int row, int col, const std::string& result) {
        Bytes b;
        b.u16(row - 1).u16(col - 1).u16(15);
        b.s += result;
        b.u16(0).u32(0).u16(0);  // flags, cache, an empty expression
        return xlstest::record(id::Formula, b.s);
    };
    const auto text = [&](int row, int col, std::u16string_view v) {
        return formula(row, col, Bytes().u8(0).u8(0).u8(0).u8(0).u16(0).u16(0xFFFF).s) +
               xlstest::record(id::String, Bytes().str16(v).s);
    };
    xls::Workbook wb;
    xls::Sheet& sh = wb.addSheet("gjj11");
    sh.setText(1, 1, "10001");
    sh.setText(2, 1, "10002");
    const std::string records = formula(1, 4, Bytes().f64(5).s) + text(1, 2, u"北京大学") + text(2, 4, u"5");
    const auto file = dir / "calculated.xls";
    test::writeFile(file, xlstest::withRecords(wb.bytes(), records));
    engine::Table t = makeTable(dir / "gjj11", {});
    EXPECT_EQ(xls::appendFromSheets(t, file, schoolOnly("10001")), 1u);
    EXPECT_EQ(t[0].num("x1"), Decimal(5));
    EXPECT_EQ(t[0].trimmed("xxmc"), "北京大学");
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

}  // namespace

namespace {

// The message log as a spreadsheet: one column, the field name, then every
// line in log order, spacers and footer included.
TEST_F(SheetCopy, MessageLogCopy)
{
    qv::engine::ensureTree();
    qv::model::MessageLog log;
    log.start(10, "高基表数据校验报告");
    log.append("gjj231->学校(10001)第01行==>计应等于各项之和");
    log.spacer();
    log.append("***共有[ 1 ]条错误信息***");
    log.save();
    const auto file = dir / "xls" / "数据校验信息.xls";
    EXPECT_EQ(xls::copyToSheet(log.table(), file), 4u);
    const auto cells = xlstest::xlrdCells(file);
    EXPECT_EQ(xlrdCell(cells, 1, 1), "text\txx\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 2, 1), "text\t          高基表数据校验报告\t@");
    EXPECT_EQ(xlrdCell(cells, 3, 1), "text\tgjj231->学校(10001)第01行==>计应等于各项之和\t@");
    EXPECT_EQ(xlrdCell(cells, 4, 1), "blank\t\t@");
    EXPECT_EQ(xlrdCell(cells, 5, 1), "text\t***共有[ 1 ]条错误信息***\t@");
}

}  // namespace
