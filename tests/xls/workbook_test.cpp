// The .xls writer: what an independent reader (xlrd) and ours make of its files.
#include "engine/text.h"
#include "xlstest.h"
#include "xls/biff.h"
#include "xls/cfb.h"
#include "support/tempdir.h"
#include "xls/error.h"
#include "xls/reader.h"
#include "xls/workbook.h"

#include <gtest/gtest.h>

namespace {

using namespace qv;
using xlstest::xlrdCell;

TEST(Workbook, IndependentReadersSeeTextsNumbersAndMergedHeading)
{
    test::TempDir dir;
    xls::Workbook wb;
    xls::Sheet& sh = wb.addSheet("高基231");
    xls::Style title;
    title.font.bold = true;
    title.font.points = 16;
    title.halign = xls::HAlign::Center;
    const int t = wb.style(title);
    xls::Style boxed;
    boxed.box(xls::Line::Thin);
    boxed.format = "@";
    const int b = wb.style(boxed);
    EXPECT_EQ(wb.style(boxed), b);
    sh.setText(1, 1, "高基231  学生变动情况", t);
    sh.merge(1, 1, 1, 4);
    sh.setText(2, 1, "鄂尔多斯应用技术学院（筹）镕堃", b);  // GB2312 and GBK-only characters
    sh.setText(2, 2, "00123", b);
    sh.setText(2, 3, "尾空格  ");
    sh.setNumber(2, 4, 1234.5);
    sh.setNumber(3, 4, -7);
    sh.setNumber(3, 1, 0);
    sh.setBool(3, 2, true);
    sh.setColumnWidth(1, 30);
    sh.setRowHeight(1, 27);
    const auto file = dir / "out.xls";
    wb.save(file);

    const auto cells = xlstest::xlrdCells(file);
    EXPECT_EQ(xlrdCell(cells, 1, 1), "text\t高基231  学生变动情况\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 2, 1), "text\t鄂尔多斯应用技术学院（筹）镕堃\t@");
    EXPECT_EQ(xlrdCell(cells, 2, 2), "text\t00123\t@");
    EXPECT_EQ(xlrdCell(cells, 2, 3), "text\t尾空格  \tGeneral");
    EXPECT_EQ(xlrdCell(cells, 2, 4), "number\t1234.5\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 3, 4), "number\t-7.0\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 3, 1), "number\t0.0\tGeneral");
    EXPECT_EQ(xlrdCell(cells, 3, 2), "bool\t1\tGeneral");
    EXPECT_NE(std::find(cells.begin(), cells.end(), "merge\t1\t1\t1\t4"), cells.end());

    const xls::SheetValues v = xls::readFirstSheet(file);
    EXPECT_EQ(v.name, "高基231");
    EXPECT_EQ(v.at(1, 1).text, "高基231  学生变动情况");
    EXPECT_EQ(v.at(2, 1).text, "鄂尔多斯应用技术学院（筹）镕堃");
    EXPECT_EQ(v.at(2, 2).kind, xls::CellValue::Text);
    EXPECT_EQ(v.at(2, 2).text, "00123");
    EXPECT_EQ(v.at(2, 3).text, "尾空格  ");
    EXPECT_EQ(v.at(2, 4).kind, xls::CellValue::Number);
    EXPECT_DOUBLE_EQ(v.at(2, 4).number, 1234.5);
    EXPECT_DOUBLE_EQ(v.at(3, 4).number, -7);
    EXPECT_EQ(v.at(9, 9).kind, xls::CellValue::Empty);
}

// Many and long strings: the shared string table runs over CONTINUE records,
// with strings split across them in both character widths.
TEST(Workbook, LargeStringTableAndSeveralSheetsReadBack)
{
    test::TempDir dir;
    xls::Workbook wb;
    xls::Sheet& a = wb.addSheet("a");
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) {
        std::string s = (i % 3 == 0 ? "学校名称" : "code") + std::to_string(i);
        if (i % 500 == 7)
            s += std::string(3000, 'x');
        if (i % 700 == 11)
            for (int k = 0; k < 2000; ++k)
                s += "汉";
        texts.push_back(s);
        a.setText(i + 1, 1 + i % 3, s);
    }
    xls::Sheet& b = wb.addSheet("第二页");
    b.setNumber(1, 1, 42);
    const auto file = dir / "big.xls";
    wb.save(file);

    const auto sheets = xls::readWorkbook(file);
    ASSERT_EQ(sheets.size(), 2u);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(sheets[0].at(i + 1, 1 + i % 3).text, texts[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(sheets[1].name, "第二页");
    EXPECT_DOUBLE_EQ(sheets[1].at(1, 1).number, 42);

    const std::string out = xlstest::python(R"(import sys, xlrd
b = xlrd.open_workbook(sys.argv[1])
s = b.sheet_by_index(0)
vals = [s.cell_value(i, i % 3) for i in range(3000)]
sys.stdout.buffer.write(('%d %d %d %s' % (len(vals), len(vals[7]), len(vals[11]), b.sheet_names()[1])).encode('utf-8'))
)",
                                            {file.string()});
    EXPECT_EQ(out, "3000 3005 2006 第二页");
}

// An Excel 5 workbook (BIFF5, code page 936, labels without a shared string
// table) as older programs save them.
TEST(Workbook, Excel5WorkbooksAreRead)
{
    using xls::biff::Bytes;
    auto build = [](unsigned codepage) {
        xls::biff::Stream st;
        auto bof = [](unsigned type) { return Bytes().u16(0x0500).u16(type).u16(0x0DBB).u16(0x07CC).s; };
        st.rec(xls::biff::id::Bof, bof(0x0005));
        st.rec(xls::biff::id::Codepage, Bytes().u16(codepage).s);
        for (int i = 0; i < 16; ++i)  // BIFF5 XF records
            st.rec(xls::biff::id::Xf, Bytes().u16(0).u16(0).u16(i < 15 ? 0xFFF5 : 0x0001).u16(0x20).u32(0).u32(0).s);
        const std::string gbkName = engine::toGbk("第一页");
        Bytes bs;
        bs.u32(0).u16(0).u8(static_cast<unsigned>(gbkName.size()));
        bs.s += gbkName;
        const std::size_t sheetAt = st.pos() + 4;
        st.rec(xls::biff::id::Boundsheet, bs.s);
        st.rec(xls::biff::id::Eof, {});
        const std::uint32_t at = static_cast<std::uint32_t>(st.pos());
        for (int k = 0; k < 4; ++k)
            st.bytes[sheetAt + k] = static_cast<char>((at >> (8 * k)) & 0xFF);
        st.rec(xls::biff::id::Bof, bof(0x0010));
        st.rec(xls::biff::id::Dimensions, Bytes().u16(0).u16(2).u16(0).u16(3).u16(0).s);
        auto label = [&](unsigned r, unsigned c, const std::string& utf8) {
            const std::string g = engine::toGbk(utf8);
            Bytes b;
            b.u16(r).u16(c).u16(15).u16(static_cast<unsigned>(g.size()));
            b.s += g;
            st.rec(xls::biff::id::Label, b.s);
        };
        label(0, 0, "xxdm");
        label(0, 1, "xxmc");
        label(1, 0, "00123");
        label(1, 1, "北京大学");
        st.rec(xls::biff::id::Number, Bytes().u16(1).u16(2).u16(15).f64(42.5).s);
        st.rec(xls::biff::id::Eof, {});
        return xls::cfb::write("Book", st.bytes);
    };
    test::TempDir dir;
    const auto file = dir / "old.xls";
    test::writeFile(file, build(936));

    const auto sheets = xls::readWorkbook(file);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, "第一页");
    EXPECT_EQ(sheets[0].at(1, 1).text, "xxdm");
    EXPECT_EQ(sheets[0].at(2, 1).text, "00123");
    EXPECT_EQ(sheets[0].at(2, 2).text, "北京大学");
    EXPECT_DOUBLE_EQ(sheets[0].at(2, 3).number, 42.5);

    // Texts in a code page we cannot read are refused, not garbled.
    test::writeFile(file, build(950));
    try {
        xls::readWorkbook(file);
        ADD_FAILURE() << "read";
    } catch (const xls::XlsError& e) {
        EXPECT_NE(std::string(e.what()).find(file.string() + "（代码页 950 不受支持"), std::string::npos) << e.what();
    }
}

TEST(Workbook, SameContentGivesSameBytes)
{
    auto make = [] {
        xls::Workbook wb;
        xls::Sheet& s = wb.addSheet("s");
        s.setText(1, 1, "表");
        s.setNumber(2, 2, 3);
        return wb.bytes();
    };
    EXPECT_EQ(make(), make());
}

TEST(Workbook, SheetNamesAreMadeAcceptable)
{
    xls::Workbook wb;
    EXPECT_EQ(wb.addSheet("高基/231:[表]*?").name(), "高基_231__表___");
    EXPECT_EQ(wb.addSheet(std::string(40, 'x')).name(), std::string(31, 'x'));
    EXPECT_EQ(wb.addSheet("").name(), "Sheet3");
}

TEST(Workbook, PlacesOutsideTheSheetAreRefused)
{
    xls::Workbook wb;
    xls::Sheet& s = wb.addSheet("s");
    EXPECT_THROW(s.setText(0, 1, "x"), xls::XlsError);
    EXPECT_THROW(s.setNumber(1, 257, 1), xls::XlsError);
    EXPECT_THROW(s.setNumber(65537, 1, 1), xls::XlsError);
}

TEST(Workbook, UnwritableFileIsNamed)
{
    test::TempDir dir;
    xls::Workbook wb;
    wb.addSheet("s").setText(1, 1, "x");
    const auto file = dir / "no" / "such" / "folder.xls";
    try {
        wb.save(file);
        FAIL() << "no error";
    } catch (const xls::XlsError& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
}

}  // namespace
