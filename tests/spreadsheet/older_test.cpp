// The older spreadsheet programs: the received code table into
// xls/gjj11.xls, and the summary tables into the templates kept in xls.
#include "spreadsheet/fixture.h"

#include "engine/paths.h"
#include "model/globals.h"
#include "model/layout.h"
#include "model/progs.h"
#include "model/tablelist.h"
#include "support/tempdir.h"
#include "xls/workbook.h"
#include "xls/xlstest.h"

#include <map>

namespace qv::spreadsheet::test {
namespace {

// Runs the programs excel1 and excel2 through progs::run and checks the workbooks they leave in
// the xls folder, the questions they ask and the notes they show. Each test first prepares tables,
// templates or earlier workbooks on disk and queues its answers, because a run takes its answers
// from that queue. Results are read back through xlrd as tab-separated cell lines, which the
// static helpers reduce to a last row, a map by position or the header row.
class Older : public SheetTest {
protected:
    static fs::path xls(const std::string& file) { return engine::xlsDir() / file; }

    static void receivedCodeTable(int rows)
    {
        const fs::path p = engine::receiveDir() / "gjj11";
        model::createTable(model::layout("gjj11"), p).save();
        addRowsAt(p, "10001", "11", rows);
    }

    // The rows of a sheet's lines ("row<TAB>col<TAB>kind<TAB>value") and the
    // columns of its first row.
    static int lastRow(const std::vector<std::string>& sheet)
    {
        // Stays 0 for a sheet without cells, since rows count from 1. Blank cells count too: the
        // kind is not looked at.
        int last = 0;
        for (const std::string& l : sheet)
            last = std::max(last, std::stoi(l.substr(0, l.find('\t'))));
        return last;
    }
    // "kind<TAB>value" of each cell of a sheet by (row, column).
    static std::map<std::pair<int, int>, std::string> cells(const std::vector<std::string>& sheet)
    {
        std::map<std::pair<int, int>, std::string> out;
        for (const std::string& l : sheet) {
            const auto t1 = l.find('\t'), t2 = l.find('\t', t1 + 1);
            // For "2<TAB>1<TAB>text<TAB>10001" the tabs are at 1 and 3, so the key is {2, 1} and
            // the value "text<TAB>10001". The kind stays in the value so that a test can tell a
            // text from a number.
            out[{std::stoi(l.substr(0, t1)), std::stoi(l.substr(t1 + 1, t2 - t1 - 1))}] = l.substr(t2 + 1);
        }
        return out;
    }
    static std::vector<std::string> firstRow(const std::vector<std::string>& sheet)
    {
        std::vector<std::string> out;
        for (const std::string& l : sheet)
            if (l.rfind("1\t", 0) == 0)
                out.push_back(l.substr(l.rfind('\t') + 1));
        return out;
    }
};

TEST_F(Older, Excel1CopiesTheReceivedCodeTableWithItsFieldNames)
{
    receivedCodeTable(3);
    // Set beforehand because the check for a cleared lock below could otherwise pass without
    // excel1 doing anything.
    model::globals().setLock(true);
    progs::run("excel1");
    EXPECT_TRUE(asked.empty());
    const auto sheets = xlrdSheets(xls("gjj11.xls"));
    ASSERT_EQ(sheets.size(), 1u);
    const engine::Structure& st = model::layout("gjj11").fields;
    std::vector<std::string> names;
    for (const engine::Field& f : st)
        names.push_back(f.name);
    EXPECT_EQ(firstRow(sheets[0]), names);
    EXPECT_EQ(lastRow(sheets[0]), 4);  // one row more than records
    // Row 1 holds the names, so the first record is on row 2. The school code must arrive as text,
    // not as a number.
    EXPECT_EQ(cells(sheets[0]).at({2, 1}), "text\t10001");
    EXPECT_EQ(waits, (std::vector<std::string>{"正在启动后台EXCEL，请稍候。。。", "正在传送数据到EXCEL，请稍候。。。",
                                               "正在保存EXCEL，请稍候。。。", "完成！"}));
    EXPECT_FALSE(model::globals().j1);

    // An empty table: the field-name row alone.
    empty("gjj11");  // our own code table is not the one copied
    {
        // The block ends the exclusive use of the table before excel1 has to open it.
        engine::Table received = engine::Table::open(engine::receiveDir() / "gjj11", engine::OpenMode::Exclusive);
        received.zap();
        received.save();
    }
    // The first run left a workbook. With the default answer, No, it would stay and the last row
    // would still be 4.
    answers = {ui::Answer::Yes};
    progs::run("excel1");
    EXPECT_EQ(lastRow(xlrdSheets(xls("gjj11.xls"))[0]), 1);
}

// Each column as many characters wide as its field is stored: names longer
// than their field, a field wider than 60 and one with decimals as they are.
TEST_F(Older, Excel1GivesEachColumnTheWidthOfItsField)
{
    // A copy, so the added field does not reach the shared layout.
    engine::Structure st = model::layout("gjj11").fields;
    st.push_back(engine::N("zs", 10, 2));  // a received table may hold more
    const fs::path p = engine::receiveDir() / "gjj11";
    engine::Table::create(p, st).save();
    addRowsAt(p, "10001", "11", 2);
    progs::run("excel1");
    // xlrd fills colinfo_map only with formatting_info, and gives widths in 256ths of a character.
    // A column without a width prints "-", which fails the comparison instead of stopping the
    // script.
    const std::string widths = xlstest::python(R"(import sys, xlrd
s = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)
for c in range(s.ncols):
    print(s.cell_value(0, c), s.colinfo_map[c].width / 256 if c in s.colinfo_map else '-')
)",
                                               {xls("gjj11.xls").string()});
    // Python's division gives a float, hence the ".0": a stored width of 2560 prints as 10.0.
    std::string want;
    for (const engine::Field& f : st)
        want += f.name + " " + std::to_string(f.width) + ".0\n";
    EXPECT_EQ(widths, want);
}

TEST_F(Older, Excel1ReplacesAnEarlierWorkbookOnlyOnYes)
{
    receivedCodeTable(2);
    fs::create_directories(engine::xlsDir());
    qv::test::writeFile(xls("gjj11.xls"), "old");
    answers = {ui::Answer::No};
    progs::run("excel1");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, xls("gjj11.xls").string() + "已存在，要替换该文件吗？");
    EXPECT_EQ(asked[0].buttons, ui::Buttons::YesNo);
    EXPECT_EQ(asked[0].defaultAnswer, ui::Answer::No);
    EXPECT_EQ(asked[0].icon, ui::Icon::Warning);
    EXPECT_EQ(asked[0].title, "");
    EXPECT_EQ(qv::test::readFile(xls("gjj11.xls")), "old");
    EXPECT_EQ(waits.back(), "完成！");

    answers = {ui::Answer::Yes};
    progs::run("excel1");
    // Yes moves the earlier file to the trash; it is not simply overwritten.
    EXPECT_TRUE(inTrash("gjj11.xls"));
    EXPECT_EQ(lastRow(xlrdSheets(xls("gjj11.xls"))[0]), 3);
}

TEST_F(Older, Excel1WithoutAReceivedCodeTableSaysSoAndWritesNothing)
{
    model::globals().setLock(true);
    progs::run("excel1");
    EXPECT_EQ(messages, std::vector<std::string>{(engine::receiveDir() / "gjj11").string() + ".dbf 不存在，无法传送。"});
    EXPECT_FALSE(fs::exists(xls("gjj11.xls")));
    EXPECT_FALSE(model::globals().j1);

    // a folder in its place
    messages.clear();
    // A test for mere existence would take this folder for the table, so it needs its own message.
    fs::create_directory(engine::receiveDir() / "gjj11.dbf");
    progs::run("excel1");
    EXPECT_EQ(messages, std::vector<std::string>{(engine::receiveDir() / "gjj11").string() +
                                                 ".dbf 是文件夹，不是表文件，无法传送。"});
    EXPECT_FALSE(fs::exists(xls("gjj11.xls")));
}

TEST_F(Older, Excel2FillsEverySummaryTableIntoXls)
{
    // Summary rows carry a jurisdiction but no school code.
    addRowsAt(model::tablePath("gjz11"), "", "11", 1);
    addRowsAt(model::tablePath("gjz131"), "", "11", 3);
    // A template of the user's own in xls is the one filled.
    fs::create_directories(engine::xlsDir());
    {
        xls::Workbook wb;
        // This title exists only in the user's template, so finding it in dgjz131.xls proves which
        // template was filled.
        wb.addSheet("Sheet1").setText(1, 1, "自备表头");
        wb.save(xls("btgjz131.xls"));
    }
    model::globals().setLock(true);
    progs::run("excel2");
    EXPECT_TRUE(asked.empty());
    // Only two tables were given rows above, yet each one listed must get its workbook.
    for (const std::string& t : model::tableList("gjz"))
        EXPECT_TRUE(fs::exists(xls("d" + t + ".xls"))) << t;
    EXPECT_EQ(waits.front(), "正在启动后台EXCEL，请稍候。。。");
    EXPECT_EQ(waits.back(), "完成！");
    EXPECT_TRUE(model::globals().j1);  // the lock is not touched

    // The cover: fields 3 to the last of its first row in row 7 from column A.
    const auto cover = cells(xlrdSheets(xls("dgjz11.xls"))[0]);
    const auto row = rowsOf("gjz11")[0];
    const std::size_t n = model::layout("gjz11").fields.size();
    // f counts from 0, so the third field (f = 2) belongs in column 1 and the last (f = n - 1) in
    // column n - 2. The kind is cut off, leaving the bare value to compare.
    for (std::size_t f = 2; f < n; ++f)
        EXPECT_EQ(cover.at({7, static_cast<int>(f) - 1}).substr(cover.at({7, static_cast<int>(f) - 1}).find('\t') + 1),
                  row[f])
            << f;
    // The column after the last field may be absent or a formatted blank, but must hold no value.
    EXPECT_FALSE(cover.count({7, static_cast<int>(n) - 1}) && cover.at({7, static_cast<int>(n) - 1}).rfind("blank", 0) != 0);
    // The others from their start row, field 4 first, into the template of xls.
    const auto z = cells(xlrdSheets(xls("dgjz131.xls"))[0]);
    EXPECT_EQ(z.at({1, 1}), "text\t自备表头");
    const auto rows = rowsOf("gjz131");
    // Index 3 is the fourth field. Three records fill rows 8 to 10, so row 11 must have no cell.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(z.at({8 + i, 1}), "text\t" + rows[static_cast<std::size_t>(i)][3]) << i;
    EXPECT_FALSE(z.count({11, 1}));
}

TEST_F(Older, Excel2AsksBeforeReplacingAndCancelWritesNothing)
{
    fs::create_directories(engine::xlsDir());
    qv::test::writeFile(xls("dgjz11.xls"), "old11");
    qv::test::writeFile(xls("dgjz131.xls"), "old131");
    // Not a summary workbook: it must neither be replaced nor go to the trash.
    qv::test::writeFile(xls("dgjj231.xls"), "not ours");
    answers = {ui::Answer::Cancel};
    progs::run("excel2");
    // Two workbooks are in the way, but one question covers them all.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "带表头的综表的EXCEL文件已存在！全部覆盖吗？");
    EXPECT_EQ(asked[0].buttons, ui::Buttons::OkCancel);
    EXPECT_EQ(asked[0].defaultAnswer, ui::Answer::Cancel);
    EXPECT_EQ(asked[0].title, "信息窗口");
    EXPECT_EQ(qv::test::readFile(xls("dgjz131.xls")), "old131");
    EXPECT_FALSE(fs::exists(xls("dgjz12.xls")));
    // Cancel comes before the first note, so the question precedes all work.
    EXPECT_TRUE(waits.empty());

    answers = {ui::Answer::Ok};
    progs::run("excel2");
    EXPECT_TRUE(inTrash("dgjz11.xls"));
    EXPECT_TRUE(inTrash("dgjz131.xls"));
    EXPECT_FALSE(inTrash("dgjj231.xls"));
    EXPECT_TRUE(fs::exists(xls("dgjz12.xls")));
}

TEST_F(Older, Excel2SkipsATableWithoutItsTableFileOrTemplate)
{
    fs::remove(model::tablePath("gjz12").string() + ".dbf");
    {
        engine::Table list = model::openTable("bhgjj1", engine::OpenMode::Exclusive);
        engine::Record r = list.appendBlank();
        // Listing gjz99 makes excel2 look for its template, which this test does not supply.
        r.setText("tabcode", "gjz99");
        r.setText("bh", "01");
        list.save();
    }
    progs::run("excel2");
    EXPECT_TRUE(noted(model::tablePath("gjz12").string() + ".dbf 不存在，无法传送。", ui::WaitEnd::KeyOrClick));
    EXPECT_TRUE(noted(xls("btgjz99.xls").string() + " 不存在，请将其拷贝到 " + engine::xlsDir().string() +
                          " 文件夹后再做传送。",
                      ui::WaitEnd::KeyOrClick));
    EXPECT_FALSE(fs::exists(xls("dgjz12.xls")));
    EXPECT_FALSE(fs::exists(xls("dgjz99.xls")));
    // A skipped table does not end the run.
    EXPECT_TRUE(fs::exists(xls("dgjz131.xls")));
}

}  // namespace
}  // namespace qv::spreadsheet::test
