// The full listing: its split into spreadsheet files and its printed lines.
#include "lastyear/fixture.h"
#include "lastyear/listing.h"

#include "engine/paths.h"
#include "model/layout.h"
#include "report/report.h"
#include "support/pdftext.h"
#include "xls/error.h"
#include "xls/reader.h"

namespace qv::lastyear::test {
namespace {

class Listing : public Years {};

TEST_F(Listing, SplitsAt16000And32000Rows)
{
    const fs::path f("/out");
    struct Case {
        std::size_t rows;
        std::vector<std::size_t> counts;
        const char* notice;
    };
    const std::string stem = "普通高等学校与上年数据对照";
    const Case cases[] = {
        {0, {0}, ""},
        {16000, {16000}, ""},
        {16001, {16000, 1}, "已超过16000行,超过的部分将转入[普通高等学校与上年数据对照1.xls]"},
        {32000, {16000, 16000}, "已超过16000行,超过的部分将转入[普通高等学校与上年数据对照1.xls]"},
        {32001, {16000, 16000, 1}, "已超过16000行,超过的部分将转入[普通高等学校与上年数据对照1和2.xls]"},
        {48383, {16000, 16000, 16383}, "已超过16000行,超过的部分将转入[普通高等学校与上年数据对照1和2.xls]"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rows);
        const auto parts = listingParts(f, stem, k.rows);
        std::vector<std::size_t> counts;
        std::size_t next = 0;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            counts.push_back(parts[i].count);
            EXPECT_EQ(parts[i].first, next);
            EXPECT_EQ(parts[i].file, listingFiles(f, stem)[i]);
            next += parts[i].count;
        }
        EXPECT_EQ(counts, k.counts);
        EXPECT_EQ(splitNotice(stem, k.rows), k.notice);
    }
    EXPECT_EQ(listingFiles(f, stem),
              (std::vector<fs::path>{f / (stem + ".xls"), f / (stem + "1.xls"), f / (stem + "2.xls")}));
    // A third file larger than a worksheet is refused before anything is written.
    try {
        listingParts(f, stem, 48384);
        FAIL() << "no error";
    } catch (const xls::XlsError& e) {
        EXPECT_NE(std::string(e.what()).find(stem + "2.xls"), std::string::npos);
    }
}

TEST_F(Listing, EachFileHasTheFieldNamesThenItsRowsInRecordOrder)
{
    fillListing(5);
    const fs::path out = root.path() / "xls";
    const std::vector<ListingPart> parts = {{out / "a.xls", 0, 2}, {out / "b.xls", 2, 2}, {out / "c.xls", 4, 1}};
    engine::Table t = model::openTable("sndz");
    writeListing(t, parts);
    const std::vector<std::string> names = {"编号", "学校代码", "学校名称", "内容", "上年", "本年", "差", "增长率"};
    std::vector<std::string> codes;
    for (const ListingPart& p : parts) {
        const xls::SheetValues s = xls::readFirstSheet(p.file);
        ASSERT_EQ(s.rowCount(), static_cast<int>(p.count) + 1) << p.file;
        for (int c = 1; c <= 8; ++c)
            EXPECT_EQ(s.at(1, c).text, names[static_cast<std::size_t>(c - 1)]);
        for (int r = 2; r <= s.rowCount(); ++r)
            codes.push_back(s.at(r, 2).text);
        EXPECT_EQ(s.at(2, 4).text, "在校生数（普通本科）");
        EXPECT_EQ(s.at(2, 8).number, -12.5);
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"10001", "10002", "10003", "10004", "10005"}));
}

TEST_F(Listing, PrintedLinesCarryEveryFieldInItsWidth)
{
    fillListing(1);
    engine::Table t = model::openTable("sndz");
    const auto lines = listingLines(t);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("编号 学校代码 学校名称", 0), 0u);
    const std::string row = lines[1];
    EXPECT_EQ(row.rfind("  21 10001    ", 0), 0u) << row;  // each column as wide as its name at least
    EXPECT_NE(row.find("在校生数（普通本科）"), std::string::npos);
    EXPECT_EQ(row.substr(row.size() - 6), "-12.50");
}

// On paper every field of a row stands on the page, the longest content and
// the widest figures too (the windows sndz, sndzcr and sndzmb print alike).
TEST_F(Listing, PrintedRowsKeepEveryFieldOnThePage)
{
    {
        engine::Table t = model::openTable("sndz", engine::OpenMode::Exclusive);
        t.zap();
        engine::Record r = t.appendBlank();
        r.setNum("编号", engine::Decimal(43));
        r.setText("学校代码", "10001");
        r.setText("学校名称", "某某省某某市某某职业技术学院");
        r.setText("内容", "非学校产权独立使用教学、实习仪器设备资产值");
        r.setText("上年", fixed(engine::Decimal::parse("99999999.99"), 14, 2));
        r.setText("本年", fixed(engine::Decimal::parse("123456789.12"), 14, 2));
        r.setNum("差", engine::Decimal::parse("-23456789.13"));
        r.setNum("增长率", engine::Decimal::parse("12345.67"));
        t.save();
    }
    engine::Table t = model::openTable("sndz");
    const fs::path pdf = engine::tempDir() / "sndz.pdf";
    report::printTextLines(listingLines(t), report::Output{report::Destination::Pdf, 0, 0, pdf}, "sndz");
    const std::vector<qv::test::PdfWord> words = qv::test::pdfWords(pdf);
    std::string all;
    for (const qv::test::PdfWord& w : words) {
        EXPECT_LE(w.xMax, w.pageWidth) << w.text;
        all += w.text + " ";
    }
    for (const char* v : {"43", "10001", "某某省某某市某某职业技术学院", "非学校产权独立使用教学、实习仪器设备资产值",
                          "99999999.99", "123456789.12", "-23456789.13", "12345.67", "增长率"})
        EXPECT_NE(all.find(v), std::string::npos) << v << "\n" << all;
}

}  // namespace
}  // namespace qv::lastyear::test
