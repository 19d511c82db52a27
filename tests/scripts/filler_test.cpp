// The workbook filler of the other statistics collection.
#include "fixture.h"

#include "xls/reader.h"
#include "xls/workbook.h"

namespace qv::scripts::test {
namespace {

using engine::Table;

class Filler : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        xls::Workbook wb;
        wb.addSheet("说明").setText(1, 1, "另一统计");
        for (const char* name : {"合计本年", "合计九五", "地方本年分", "地方九五分", "部委本年分", "部委九五分"}) {
            xls::Sheet& s = wb.addSheet(name);
            s.setText(1, 1, std::string(name) + "表头");
            s.setText(9, 6, "留F");    // a column left out
            s.setText(10, 13, "留M");  // likewise
            s.setNumber(30, 30, 1);    // outside what is written
        }
        wb.save(book.path() / "住房生成.xls");
        // a text, then five numbers, then a text
        const engine::Structure fields = {engine::C("a", 4), engine::N("b", 5), engine::N("c", 5), engine::N("d", 5),
                                          engine::N("e", 5), engine::N("f", 5, 1), engine::C("g", 4)};
        for (const char* t : {"rmtq4", "rmtq5", "rmtq7", "rmtq11", "rmtq8", "rmtq12"}) {
            Table tab = Table::create(tables.path() / (std::string(t) + ".dbf"), fields);
            for (int n = 1; n <= 2; ++n) {
                engine::Record r = tab.appendBlank();
                r.setText("a", "a" + std::to_string(n));
                for (const char* f : {"b", "c", "d", "e"})
                    r.setNum(f, n * 10 + (f[0] - 'a'));
                r.setNum("f", engine::Decimal::parse("1.5"));
                r.setText("g", "g" + std::to_string(n));
            }
            tab.save();
        }
    }

    const xls::SheetValues& sheet(const std::vector<xls::SheetValues>& all, const std::string& name)
    {
        for (const auto& s : all)
            if (s.name == name)
                return s;
        throw std::runtime_error("no sheet " + name);
    }

    qv::test::TempDir book, tables;
};

TEST_F(Filler, SixTablesIntoTheirSheetsPastTheColumnsLeftOut)
{
    ASSERT_EQ(runYes({"p102", book.path().string(), tables.path().string()}), 0) << err.str();
    const auto all = xls::readWorkbook(book / "住房生成.xls");
    ASSERT_EQ(all.size(), 7u);
    // 合计本年: from field 2 (b) into B9, column F left out
    const auto& s = sheet(all, "合计本年");
    EXPECT_DOUBLE_EQ(s.at(9, 2).number, 11);
    EXPECT_DOUBLE_EQ(s.at(9, 5).number, 14);
    EXPECT_EQ(s.at(9, 6).text, "留F");
    EXPECT_DOUBLE_EQ(s.at(9, 7).number, 1.5);
    EXPECT_EQ(s.at(9, 8).text, "g1  ");  // text as stored
    EXPECT_DOUBLE_EQ(s.at(10, 2).number, 21);
    EXPECT_EQ(s.at(9, 1).kind, xls::CellValue::Empty);
    EXPECT_EQ(s.at(1, 1).text, "合计本年表头");
    EXPECT_DOUBLE_EQ(s.at(30, 30).number, 1);
    // 合计九五: from field 4 (d) into L10, M and N left out
    const auto& n = sheet(all, "合计九五");
    EXPECT_DOUBLE_EQ(n.at(10, 12).number, 13);
    EXPECT_EQ(n.at(10, 13).text, "留M");
    EXPECT_EQ(n.at(10, 14).kind, xls::CellValue::Empty);
    EXPECT_DOUBLE_EQ(n.at(10, 15).number, 14);
    EXPECT_DOUBLE_EQ(n.at(10, 16).number, 1.5);
    EXPECT_EQ(n.at(10, 17).text, "g1  ");
    EXPECT_DOUBLE_EQ(n.at(11, 12).number, 23);
    // 部委本年分: nothing left out
    const auto& w = sheet(all, "部委本年分");
    EXPECT_DOUBLE_EQ(w.at(9, 2).number, 13);
    EXPECT_DOUBLE_EQ(w.at(9, 3).number, 14);
    EXPECT_DOUBLE_EQ(w.at(9, 4).number, 1.5);
    EXPECT_EQ(w.at(9, 5).text, "g1  ");
    EXPECT_EQ(sheet(all, "说明").at(1, 1).text, "另一统计");
    // the workbook as it was is in the backup
    const auto b = backups();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(xls::readFirstSheet(b[0] / "其他" / fs::absolute(book.path()).relative_path() / "住房生成.xls")
                  .at(1, 1)
                  .text,
              "另一统计");
}

TEST_F(Filler, ASheetMissingWritesNothing)
{
    EXPECT_EQ(run({"p102", book.path().string(), tables.path().string()}), 1);  // without --yes
    xls::Workbook wb;
    wb.addSheet("合计本年");
    wb.save(book.path() / "住房生成.xls");
    const std::string before = qv::test::readFile(book / "住房生成.xls");
    EXPECT_EQ(runYes({"p102", book.path().string(), tables.path().string()}), 1);
    EXPECT_NE(err.str().find("合计九五"), std::string::npos);
    EXPECT_EQ(qv::test::readFile(book / "住房生成.xls"), before);
    fs::remove(tables / "rmtq12.dbf");
    EXPECT_EQ(runYes({"p102", book.path().string(), tables.path().string()}), 1);
    EXPECT_NE(err.str().find("rmtq12"), std::string::npos);
}

}  // namespace
}  // namespace qv::scripts::test
