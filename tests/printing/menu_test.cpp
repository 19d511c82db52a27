// The print commands of the menu: the blank forms, one school's tables, the
// summary tables and the overlay tables, each print-out captured as a PDF.
#include "fixture.h"

#include "printing/fillers.h"
#include "shell/patterns.h"

#include <functional>
#include <numeric>

namespace qv::test {
namespace {

class MenuPrintTest : public PrintTest {
protected:
    static void run(const std::string& path)
    {
        shell::runCommand(path);
        flush();
    }
    static std::vector<report::Destination> destinations()
    {
        std::vector<report::Destination> v;
        for (const report::Capture& c : report::captures())
            v.push_back(c.destination);
        return v;
    }
};

TEST_F(MenuPrintTest, BlankFormsOfAllBaseTablesPrintAsOneBatch)
{
    run("预览打印报表 > 基表空表打印 > 全部基表空表打印");
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_FALSE(model::globals().j1);
    const std::vector<std::string> expected = {
        "epgjj11",   "epgjj211",  "epgjj212",  "epgjj213k", "epgjj213kx", "epgjj214k", "epgjj221",  "epgjj222",
        "epgjj231",  "epgjj232",  "epgjj24",   "epgjj25",   "epgjj261k",  "epgjj262k", "epgjj263k", "epgjj264k",
        "epgjj27k",  "epgjj28k",  "epgjj31k",  "epgjj32k",  "epgjj33",    "epgjj34",   "epgjj35",   "epgjj36",
        "epgjj37",   "epgjj38",   "epgjj411k", "epgjj412k", "epgjj42k",   "epgjj91",   "epgjj921k", "epgjj922k",
        "epgjj93"};
    EXPECT_EQ(sent(), expected);
    for (report::Destination d : destinations())
        EXPECT_EQ(d, report::Destination::Printer);
    // The forms carry their catalogue rows and their caption blocks.
    const std::string t231 = sentText(8), t211 = sentText(1), t213 = sentText(3), t213x = sentText(4);
    for (const char* w : {"高基231", "学生变动情况", "博士研究生", "硕士研究生", "增 加 学 生 数"})
        EXPECT_TRUE(has(t231, w)) << w << "\n" << t231;
    for (const char* w : {"研究生分专业(领域)学生数", "总 计", "学术型学位博士", "154"})
        EXPECT_TRUE(has(t211, w)) << w << "\n" << t211;
    EXPECT_TRUE(has(t213x, "（续）")) << t213x;
    EXPECT_FALSE(has(t213, "（续）")) << t213;
    EXPECT_TRUE(has(sentText(30), "学校产权（有国有土地使用证）")) << sentText(30);
    EXPECT_TRUE(has(sentText(29), "34.学校历史沿革")) << sentText(29);
}

TEST_F(MenuPrintTest, WithoutTheRowCatalogueEveryBlankFormStillPrints)
{
    fs::remove(engine::localDir() / "bhgjj.dbf");
    run("预览打印报表 > 基表空表打印 > 全部基表空表打印");
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(sent().size(), 33u);
    const std::string t231 = sentText(8);
    EXPECT_TRUE(has(t231, "学生变动情况"));
    EXPECT_FALSE(has(t231, "博士研究生"));
}

TEST_F(MenuPrintTest, SingleBlankFormsPreviewTheirOwnLayouts)
{
    run("预览打印报表 > 基表空表打印 > 高基2X 学生情况 > 高基213 成人本科、专科分专业学生数");
    run("预览打印报表 > 基表空表打印 > 高基2X 学生情况 > 高基214 网络本科、专科分专业学生数");
    run("预览打印报表 > 基表空表打印 > 高基3X 师资资源情况 > 高基31 教职工情况");
    run("预览打印报表 > 基表空表打印 > 分专业表续表打印(直接打印) > 高基212 普通本科、专科分专业学生数");
    EXPECT_EQ(sent(), (std::vector<std::string>{"epgjj213", "epgjj214", "epgjj31k", "epgjj212x"}));
    EXPECT_EQ(destinations(), (std::vector<report::Destination>{report::Destination::Preview,
                                                                 report::Destination::Preview,
                                                                 report::Destination::Preview,
                                                                 report::Destination::Printer}));
    EXPECT_EQ(rows("pgjj212"), 21u);
    EXPECT_TRUE(has(sentText(3), "普通本科、专科分专业学生数（续表）")) << sentText(3);
}

// A blank per-major form prints its catalogue rows and then all of its 14
// empty rows, on pages of at least four lines (a few empty rows over a page
// stay on it, drawn a little shorter), every page clean; a continuation
// sheet is one page of its 21 empty rows. As the single bar prints the form
// and as the run over all blank forms does.
TEST_F(MenuPrintTest, BlankPerMajorFormsPrintEveryEmptyRow)
{
    struct Case {
        const char* table;
        int pages;
    };
    for (const Case& c : {Case{"gjj211", 2}, Case{"gjj212", 1}, Case{"gjj213", 2}, Case{"gjj214", 1}, Case{"gjj25", 1}}) {
        SCOPED_TRACE(c.table);
        const std::vector<printing::CatalogueRow> rows = printing::catalogueRows("bhzydm1", c.table, "zydm", "zydmname");
        ASSERT_FALSE(rows.empty());
        for (printing::JobKind kind : {printing::JobKind::Blank, printing::JobKind::BlankBatch}) {
            const printing::Job job{kind, c.table};
            const fs::path form = root / (printing::jobName(job) + ".pdf");
            const std::vector<std::string> layouts = printing::layoutsOf(job);
            EXPECT_EQ(printing::runJob(job, {report::Destination::Pdf, 0, 0, form}),
                      c.pages * static_cast<int>(layouts.size()));
            EXPECT_TRUE(has(drawnText(form, c.pages), rows.back().key)) << drawnText(form, c.pages);
            for (const std::string& layout : layouts) {
                SCOPED_TRACE(layout);
                const std::vector<int> sheets = report::linesOnSheets(layout);
                EXPECT_EQ(static_cast<int>(sheets.size()), c.pages);
                EXPECT_EQ(std::accumulate(sheets.begin(), sheets.end(), 0), static_cast<int>(rows.size()) + 14);
                for (int lines : sheets)
                    EXPECT_GE(lines, 4);
                EXPECT_EQ(report::layoutFaults(layout, 6), std::vector<std::string>{});
            }
        }
        const printing::Job continuation{printing::JobKind::Continuation, c.table};
        EXPECT_EQ(printing::runJob(continuation, {report::Destination::Pdf, 0, 0, root / "x.pdf"}), 1);
        EXPECT_EQ(report::linesOnSheets(printing::layoutsOf(continuation).front()), std::vector<int>{21});
    }
}

// A missing print table or layout fails its job alone; the batch goes on and
// names what it could not print.
TEST_F(MenuPrintTest, FailedPrintsAreListedAndTheOthersGoOn)
{
    fs::remove(engine::localDir() / "pgjj24.dbf");
    test::writeFile(engine::reportsDir() / "epgjj34.qvr", "table local/pgjj34\ncolumn nosuch 10\n");
    run("预览打印报表 > 基表空表打印 > 全部基表空表打印");
    const std::vector<std::string> printed = sent();
    EXPECT_EQ(printed.size(), 31u);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "epgjj24"), 0);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "epgjj25"), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(has(messages[0], "以下报表未能打印：")) << messages[0];
    EXPECT_TRUE(has(messages[0], "epgjj24：")) << messages[0];
    EXPECT_TRUE(has(messages[0], "pgjj24")) << messages[0];
    EXPECT_TRUE(has(messages[0], "epgjj34：报表格式文件 reports/epgjj34.qvr 的栏目 nosuch")) << messages[0];
    EXPECT_FALSE(model::globals().j1);
}

TEST_F(MenuPrintTest, BlankSummaryFormsPrintAnEmptyCover)
{
    addRow("gjz11", "", {{"provname", "测试单位"}});
    run("预览打印报表 > 综表打印 > 全部综表打印");
    ASSERT_EQ(sent().size(), 78u);
    EXPECT_TRUE(has(sentText(0), "测试单位"));
    EXPECT_EQ(sent()[76], "pgjz921");
    EXPECT_EQ(rows("pgjz11"), 1u);

    report::setCapture(root / "out2");
    run("预览打印报表 > 综表空表打印 > 全部综表空表打印");
    const std::vector<std::string> blanks = sent();
    ASSERT_EQ(blanks.size(), 77u);  // all but 高综315
    EXPECT_EQ(std::count(blanks.begin(), blanks.end(), "pgjz315"), 0);
    EXPECT_EQ(blanks[75], "pgjz921k");
    EXPECT_EQ(rows("pgjz11"), 0u);
    EXPECT_FALSE(has(sentText(0), "测试单位"));
    EXPECT_TRUE(has(sentText(0), "填报单位"));
}

// After one school's print and the whole summary print have filled every
// print table, each blank form of the menu and of the blank-form windows
// prints no school, no unit and no figure of them.
TEST_F(MenuPrintTest, EveryBlankFormPrintsNoRowOfAnEarlierPrint)
{
    const std::string figure = "97531";
    const auto fillTables = [&](const std::vector<std::string>& tables, const char* unitField) {
        for (const std::string& t : tables) {
            Values v;
            {
                const engine::Table table = model::openTable(t);
                if (table.hasField(unitField))
                    v[unitField] = "测试单位";
                if (table.hasField("x1"))
                    v["x1"] = figure;
            }
            addRow(t, "10001", v);
        }
    };
    fillTables(printing::baseTableList(), "provname");
    fillTables({"gjz11"}, "provname");
    fillTables(printing::summaryTableList(), "provname");
    run("预览打印报表 > 基表打印 > 一所学校全部基表打印（分专业表分专业打印）");
    run("预览打印报表 > 综表打印 > 全部综表打印");
    ASSERT_TRUE(messages.empty()) << messages.front();
    ASSERT_EQ(sent().front(), "pgjj11");
    ASSERT_TRUE(has(sentText(0), "甲大学")) << sentText(0);

    // What the blank prints must not show, and the print tables that held it.
    const auto refill = [] {
        for (const std::string& t : printing::baseTableList())
            printing::fill({printing::JobKind::OneSchool, t});
        for (const std::string& t : printing::summaryTableList())
            printing::fill({printing::JobKind::Whole, t});
    };
    std::vector<std::string> commands;
    for (const shell::CommandRef& c : shell::allCommands())
        if (c.path.size() >= 2 && c.path[0] == "预览打印报表" &&
            (c.path[1] == "基表空表打印" || c.path[1] == "综表空表打印") && c.command->pattern == shell::Pattern::Report)
            commands.push_back(shell::joinPath(c.path));
    ASSERT_GE(commands.size(), 40u);
    int n = 0;
    const auto check = [&](const std::string& what, const std::function<void()>& print, bool quiet) {
        SCOPED_TRACE(what);
        refill();
        ASSERT_GT(rows("pgjj11"), 0u);
        ASSERT_GT(rows("pgjz131"), 0u);
        report::setCapture(root / ("blank" + std::to_string(++n)));
        print();
        if (quiet) {
            EXPECT_TRUE(messages.empty()) << messages.front();
        }
        messages.clear();
        ASSERT_FALSE(report::captures().empty());
        for (std::size_t i = 0; i < report::captures().size(); ++i) {
            const std::string text = sentText(i);
            for (const std::string& left : {std::string("甲大学"), std::string("测试单位"), figure})
                EXPECT_FALSE(has(text, left)) << report::captures()[i].job << " shows " << left << "\n" << text;
        }
    };
    for (const std::string& c : commands)
        check(c, [&] { run(c); }, true);
    for (const char* window : {"prje1tab", "prze1tab"})
        check(window, [&] {
            QWidget* w = windows::open(window);
            flush();
            ASSERT_NE(w, nullptr);
            auto* list = w->findChild<QListWidget*>(QStringLiteral("List1"));
            std::vector<std::string> all;
            for (int i = 0; i < list->count(); ++i)
                all.push_back(list->item(i)->text().toStdString());
            pick(w, all);
            alt(w, Qt::Key_Y);
        }, false);  // the tables of the list without a blank form are named
    // The blank-form jobs of the print programs, one after the other.
    for (printing::JobKind kind : {printing::JobKind::Blank, printing::JobKind::BlankBatch})
        check(kind == printing::JobKind::Blank ? "Blank" : "BlankBatch", [&] {
            std::vector<std::string> tables = printing::baseTableList();
            tables.insert(tables.end(), printing::summaryTableList().begin(), printing::summaryTableList().end());
            for (const std::string& t : tables)
                printing::runJob({kind, t}, printing::toPreview());
        }, true);
}

TEST_F(MenuPrintTest, OneSchoolsTablesByMajorOrByDiscipline)
{
    addRow("gjj11", "10001", {{"provname", "北京"}});
    addRow("gjj91", "10001", {{"bh", "01"}, {"x1", "7"}});
    addRow("gjj211", "10001", {{"zydm", "001"}, {"zydmname2", "总  计"}, {"x1", "30"}});
    addRow("gjj211", "10001", {{"zydm", "112010100"}, {"zydmname2", "哲学专业"}, {"x1", "30"}});
    run("预览打印报表 > 基表打印 > 一所学校全部基表打印（分专业表分科打印）");
    EXPECT_TRUE(messages.empty()) << messages.front();
    std::vector<std::string> expected;
    for (const std::string& t : printing::baseTableList()) {
        expected.push_back("p" + t + (printing::isPerMajor(t) ? "fk" : ""));
        if (t == "gjj91")
            expected.push_back("pgjj91x");
    }
    EXPECT_EQ(sent(), expected);
    EXPECT_TRUE(has(sentText(0), "甲大学")) << sentText(0);       // the school's row of gjj11
    EXPECT_TRUE(has(sentText(1), "哲学 01 30")) << sentText(1);       // discipline 01 of 211
    EXPECT_FALSE(has(sentText(1), "哲学专业")) << sentText(1);

    report::setCapture(root / "out2");
    run("预览打印报表 > 基表打印 > 一所学校全部基表打印（分专业表分专业打印）");
    ASSERT_EQ(sent().size(), 33u);
    EXPECT_EQ(sent()[1], "pgjj211");
    EXPECT_TRUE(has(sentText(1), "哲学专业")) << sentText(1);
}

TEST_F(MenuPrintTest, OverlayTablesPrintWhole)
{
    addRow("glgjj231", "", {{"bhname", "  大学：博士研究生"}, {"bh", "01"}, {"x1", "120"}});
    run("预览打印报表 > 基表迭加表打印 > 全部基表迭加表打印");
    ASSERT_EQ(sent().size(), 27u);
    EXPECT_EQ(sent()[6], "glpgjj231");
    EXPECT_TRUE(has(sentText(6), "大学：博士研究生 01 120")) << sentText(6);
}

// A table cut short loses its own print-outs alone: the all-tables prints
// go on with the next table, print what the sound run prints but those, and
// name just those.
TEST_F(MenuPrintTest, ACutTableLosesItsOwnPrintOutsAlone)
{
    shell::setControl("xxdm1", {{"glbh", "99"}, {"glbh1", "99"}});
    struct Case {
        const char* command;
        const char* table;
        std::vector<std::string> lost;
    };
    const std::vector<Case> cases = {
        {"预览打印报表 > 综表打印 > 全部综表打印", "gjz131", {"pgjz131"}},
        {"预览打印报表 > 综表过录表打印 > 全部综表过录表打印", "glgjz211", {"pgjz211"}},
        {"预览打印报表 > 综表过录表打印 > 全部综表过录表打印", "glgjz91", {"pgjz91gl", "pgjz91glx"}},
        {"预览打印报表 > 基表过录表打印 > 全部基表过录表打印", "glgjj212", {"glpgjj212"}},
        {"预览打印报表 > 基表迭加表打印 > 全部基表迭加表打印", "glgjj212", {"glpgjj212"}},
        {"预览打印报表 > 基表打印 > 一所学校全部基表打印（分专业表分专业打印）", "gjj212", {"pgjj212"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " over " + c.table);
        addRow(c.table, "10001", {});
        addRow(c.table, "10001", {});
        report::setCapture(root / ("sound" + std::to_string(++n)));
        run(c.command);
        ASSERT_TRUE(messages.empty()) << messages.front();
        std::vector<std::string> expected;
        for (const std::string& s : sent())
            if (std::find(c.lost.begin(), c.lost.end(), s) == c.lost.end())
                expected.push_back(s);
        ASSERT_EQ(expected.size() + c.lost.size(), sent().size());

        const fs::path file = model::tablePath(c.table).string() + ".dbf";
        const fs::path kept = root / "kept.dbf";
        fs::copy_file(file, kept, fs::copy_options::overwrite_existing);
        fs::resize_file(file, fs::file_size(file) - 10);
        report::setCapture(root / ("cut" + std::to_string(n)));
        run(c.command);
        EXPECT_EQ(sent(), expected);
        ASSERT_EQ(messages.size(), 1u);
        std::string named;
        for (const std::string& l : c.lost)
            named += (named.empty() ? "" : "、") + l;
        const std::string box = messages[0];
        EXPECT_EQ(box.rfind("以下报表未能打印：\n" + named + "：", 0), 0u) << box;
        EXPECT_EQ(std::count(box.begin(), box.end(), '\n'), 1) << box;
        EXPECT_TRUE(has(box, std::string(c.table) + ".dbf")) << box;
        EXPECT_FALSE(model::globals().j1);
        messages.clear();
        fs::copy_file(kept, file, fs::copy_options::overwrite_existing);
    }
}

}  // namespace
}  // namespace qv::test
