// The reader on what other programs write: dates and times, formula results,
// the cell records we do not write ourselves, and sheet sizes.
#include "xlstest.h"
#include "support/tempdir.h"
#include "xls/biff.h"
#include "xls/reader.h"
#include "xls/workbook.h"

#include <gtest/gtest.h>

namespace {

using namespace qv;
using xls::biff::Bytes;
using xlstest::record;
namespace id = xls::biff::id;

// A cell as the reader gives it: "n <value>", "l <logical value>", "t <text>"
// or "e <error>".
std::string shown(const xls::CellValue& v)
{
    if (v.kind == xls::CellValue::Text)
        return "t " + v.text;
    if (v.kind == xls::CellValue::Number) {
        char b[40];
        std::snprintf(b, sizeof b, "%s %.10g", v.logical ? "l" : "n", v.number);
        return b;
    }
    if (v.kind == xls::CellValue::Error)
        return "e " + v.text;
    return "empty";
}

TEST(Reader, NumbersShownAsDatesOrTimesAreReadAsText)
{
    const struct {
        const char* format;
        double value;
        const char* want;
    } cases[] = {
        {"YYYY-MM-DD", 45413.75, "t 2024-05-01"},
        {"M/D/YY", 45413, "t 2024-05-01"},  // built-in formats
        {"h:mm:ss", 45413.75, "t 18:00:00"},
        {"M/D/YY h:mm", 45413.75, "t 2024-05-01 18:00:00"},
        {"yyyy\"年\"m\"月\"d\"日\"", 45413, "t 2024-05-01"},
        {"[h]:mm", 0.5, "t 12:00:00"},
        {"mm:ss", 0.9999999, "t 00:00:00"},  // rounded to the second
        {"yyyy-mm-dd hh:mm:ss", 73110, "t 2100-03-01 00:00:00"},
        {"yyyy-mm-dd", 60, "t 1900-02-29"},  // the spreadsheet's own day
        {"yyyy-mm-dd", 61, "t 1900-03-01"},
        {"yyyy-mm-dd", 2958465, "t 9999-12-31"},
        {"yyyy-mm-dd", 2958466, "n 2958466"},  // no day any more
        {"yyyy-mm-dd", -1, "n -1"},
        {"0.00", 45413.75, "n 45413.75"},
        {"[Red]0.00", 45413.75, "n 45413.75"},
        {"\"day\" 0", 7, "n 7"},
        {"0%", 0.5, "n 0.5"},
        {"General", 45413, "n 45413"},
    };
    std::string program = "import sys, xlwt\nwb = xlwt.Workbook()\nws = wb.add_sheet('s')\n";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string f;
        for (char c : std::string(cases[i].format))
            f += c == '"' ? std::string("\\\"") : std::string(1, c);
        program += "ws.write(" + std::to_string(i) + ", 0, " + std::to_string(cases[i].value) +
                   ", xlwt.easyxf(num_format_str=u\"" + f + "\"))\n";
    }
    program += "ws.write(0, 1, True)\nws.write(1, 1, False)\nwb.save(sys.argv[1])\n"
               "wb.dates_1904 = True\nwb.save(sys.argv[2])\n";
    test::TempDir dir;
    const auto file = dir / "dates.xls", file1904 = dir / "dates1904.xls";
    xlstest::python(program, {file.string(), file1904.string()});

    const xls::SheetValues v = xls::readFirstSheet(file);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(shown(v.at(static_cast<int>(i) + 1, 1)), cases[i].want) << cases[i].format << " " << cases[i].value;
    EXPECT_EQ(shown(v.at(1, 2)), "l 1");
    EXPECT_EQ(shown(v.at(2, 2)), "l 0");
    EXPECT_EQ(shown(xls::readFirstSheet(file1904).at(1, 1)), "t 2028-05-02");
}

// Formula results and the cell records other programs write: LABEL and
// RSTRING, RK and MULRK, error values; a result text running over into a
// CONTINUE record, a result text that is not there.
TEST(Reader, CellRecordsOfOtherPrograms)
{
    xls::Workbook wb;
    wb.addSheet("s").setText(1, 1, "xxdm");
    auto at = [](unsigned row, unsigned col) { return Bytes().u16(row).u16(col).u16(15); };
    auto formula = [&](unsigned row, unsigned col, const std::string& result) {
        Bytes b = at(row, col);
        b.s += result;
        b.u16(0).u32(0).u16(0);  // flags, cache, an empty expression
        return record(id::Formula, b.s);
    };
    auto special = [](unsigned kind, unsigned value) { return Bytes().u8(kind).u8(0).u8(value).u8(0).u16(0).u16(0xFFFF).s; };
    const std::u16string longText(5000, u'汉');
    std::string records;
    records += formula(1, 0, Bytes().f64(3.25).s);
    records += formula(1, 1, special(0, 0)) + record(id::String, Bytes().str16(u"结果").s);
    records += formula(1, 2, special(1, 1));
    records += formula(1, 3, special(2, 7));  // #DIV/0!
    {
        // 10,000 bytes of characters: 8,220 in the STRING, the rest continued.
        Bytes head;
        head.u16(5000).u8(1);
        std::string chars = Bytes().str16(longText).s.substr(3);
        records += formula(1, 4, special(0, 0));
        records += record(id::String, head.s + chars.substr(0, 8220));
        records += record(id::Continue, "\x01" + chars.substr(8220));
    }
    records += formula(1, 5, special(0, 0));  // no STRING after it
    records += formula(1, 6, special(3, 0));  // an empty text
    records += formula(1, 7, special(9, 0));  // no kind of result
    records += record(id::Label, (at(2, 0).str16(u"标签")).s);
    records += record(id::Rstring, (at(2, 1).str16(u"富文本")).u16(1).u16(0).u16(0).s);
    records += record(id::Boolerr, (at(2, 2).u8(7).u8(1)).s);
    records += record(id::Boolerr, (at(2, 3).u8(0x2A).u8(1)).s);
    records += record(id::Boolerr, (at(2, 4).u8(0x99).u8(1)).s);
    records += record(id::Rk, (at(3, 0).u32((1234u << 2) | 3)).s);
    records += record(id::Mulrk, Bytes().u16(3).u16(1).u16(15).u32((5u << 2) | 2).u16(15).u32((7u << 2) | 2).u16(2).s);
    test::TempDir dir;
    const auto file = dir / "other.xls";
    test::writeFile(file, xlstest::withRecords(wb.bytes(), records));

    const xls::SheetValues v = xls::readFirstSheet(file);
    EXPECT_EQ(shown(v.at(2, 1)), "n 3.25");
    EXPECT_EQ(shown(v.at(2, 2)), "t 结果");
    EXPECT_EQ(shown(v.at(2, 3)), "l 1");
    EXPECT_EQ(shown(v.at(2, 4)), "e #DIV/0!");
    EXPECT_TRUE(v.at(2, 5).text == xls::biff::utf8(longText)) << v.at(2, 5).text.size();
    EXPECT_EQ(shown(v.at(3, 1)), "t 标签");
    EXPECT_EQ(shown(v.at(3, 2)), "t 富文本");
    EXPECT_EQ(shown(v.at(2, 6)), "e ");
    EXPECT_EQ(shown(v.at(2, 7)), "t ");
    EXPECT_EQ(shown(v.at(2, 8)), "e ");
    for (int c = 1; c <= 8; ++c)
        EXPECT_TRUE(v.at(2, c).formula) << c;
    EXPECT_FALSE(v.at(3, 1).formula);
    EXPECT_FALSE(v.at(4, 1).formula);
    EXPECT_EQ(shown(v.at(3, 3)), "e #DIV/0!");
    EXPECT_EQ(shown(v.at(3, 4)), "e #N/A");
    EXPECT_EQ(shown(v.at(3, 5)), "e #N/A");
    EXPECT_EQ(shown(v.at(4, 1)), "n 12.34");
    EXPECT_EQ(shown(v.at(4, 2)), "n 5");
    EXPECT_EQ(shown(v.at(4, 3)), "n 7");
    EXPECT_EQ(v.rowCount(), 4);
    EXPECT_EQ(v.columnCount(), 8);
}

// The size of a sheet is that of the cells present, whatever its DIMENSIONS
// record says; a formatted blank counts.
TEST(Reader, SheetSizeIsThatOfTheCellsPresent)
{
    xls::Workbook wb;
    xls::Sheet& s = wb.addSheet("s");
    s.setText(1, 1, "xxdm");
    s.setNumber(2, 2, 1);
    xls::Style boxed;
    boxed.box(xls::Line::Thin);
    s.setBlank(3, 4, wb.style(boxed));
    const std::string bytes =
        xlstest::editStream(wb.bytes(), [](std::string& stream, const std::vector<xls::biff::Record>& recs) {
            for (const auto& r : recs)
                if (r.id == id::Dimensions)
                    stream.replace(r.offset + 4, 14, Bytes().u32(0).u32(60000).u16(0).u16(200).u16(0).s);
        });
    test::TempDir dir;
    const auto file = dir / "dims.xls";
    test::writeFile(file, bytes);
    const xls::SheetValues v = xls::readFirstSheet(file);
    EXPECT_EQ(v.rowCount(), 3);
    EXPECT_EQ(v.columnCount(), 4);
    EXPECT_EQ(v.at(2, 2).number, 1);
    EXPECT_EQ(v.at(3, 4).kind, xls::CellValue::Empty);
}

}  // namespace
