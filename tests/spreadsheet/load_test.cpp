// Loading base tables from plain spreadsheet files: the round trip of every
// base table, the level filter, the load report, the question about schools
// already there, the chosen-tables load.
#include "spreadsheet/fixture.h"
#include "spreadsheet/fill.h"
#include "spreadsheet/load.h"
#include "spreadsheet/plain.h"

#include "engine/paths.h"
#include "model/level.h"
#include "model/msglog.h"
#include "shell/msgwin.h"
#include "support/tempdir.h"
#include "xls/error.h"
#include "xls/template.h"
#include "xls/workbook.h"
#include "xls/xlstest.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace qv::spreadsheet::test {
namespace {

class Load : public SheetTest {
protected:
    // The plain copy of the base tables at the level of use.
    void exportBase()
    {
        model::recordLevelChoice(model::readLevel());
        PlainJob job;
        job.spec = findPlainSpec("excelallj");
        job.folder = folder;
        job.rows = recordedLevelFilter();
        job.trash = shell::moveToTrash;
        answers.push_front(ui::Answer::Yes);
        copyPlain(job);
        answers.clear();
        asked.clear();
    }

    static std::vector<std::string> log() { return model::MessageLog().lines(); }

    // The message of a cell that refuses its table.
    static std::string refusal(const fs::path& file, const std::string& table, int row, int col, const std::string& why)
    {
        return "EXCEL文件 " + file.string() + " 的工作表 " + table + " 第 " + std::to_string(row) + " 行第 " +
               std::to_string(col) + " 列" + why + "，此表未装入";
    }

    static std::vector<std::string> codes(const std::string& table)
    {
        std::vector<std::string> out;
        engine::Table t = model::openTable(table);
        for (std::size_t i = 0; i < t.size(); ++i)
            out.push_back(t.record(i).trimmed("xxdm"));
        return out;
    }
};

TEST_F(Load, ExportThenLoadGivesEveryBaseTableItsRowsBack)
{
    setLevel("1", "00");
    std::map<std::string, std::vector<std::vector<std::string>>> before;
    for (const std::string& t : choosableLoadTables()) {
        const int n = t == "gjj11" || t == "gjj91" ? 1 : 3;
        addRows(t, "10001", "11", n);
        addRows(t, "20002", "13", n);
        before[t] = rowsOf(t);
        ASSERT_EQ(before[t].size(), static_cast<std::size_t>(2 * n)) << t;
    }
    exportBase();
    EXPECT_FALSE(fs::exists(folder / "gjj93.xls"));
    for (const std::string& t : choosableLoadTables())
        empty(t);
    {
        model::MessageLog l;
        l.start(0, "an earlier log");
        l.save();
    }
    ASSERT_TRUE(loadAllTables(folder));
    EXPECT_TRUE(asked.empty());
    // gjj93.xls, which the copy never writes, is not reported.
    EXPECT_TRUE(log().empty());
    for (const std::string& t : choosableLoadTables()) {
        const auto after = rowsOf(t);
        ASSERT_EQ(after.size(), before[t].size()) << t;
        const engine::Structure& st = model::layout(t).fields;
        for (std::size_t r = 0; r < after.size(); ++r)
            for (std::size_t f = 0; f < st.size(); ++f)
                EXPECT_EQ(after[r][f], before[t][r][f]) << t << " row " << r << " " << st[f].name;
    }
}

TEST_F(Load, TheLevelOfUseDecidesTheRowsTaken)
{
    setLevel("1", "00");
    addRows("gjj231", "10001", "11", 2);
    addRows("gjj231", "10002", "11", 1);
    addRows("gjj231", "20001", "13", 1);
    exportBase();
    struct Case {
        const char* level;
        LoadRows rows;
        std::vector<std::string> codes;
    } cases[] = {
        {"3", LoadRows::LevelOfUse, {"10001", "10001"}},
        {"2", LoadRows::LevelOfUse, {"10001", "10001", "10002"}},
        {"1", LoadRows::LevelOfUse, {"10001", "10001", "10002", "20001"}},
        {"3", LoadRows::Jurisdiction, {"10001", "10001", "10002"}},
        {"1", LoadRows::Jurisdiction, {"10001", "10001", "10002", "20001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + (c.rows == LoadRows::LevelOfUse ? " level" : " jurisdiction"));
        empty("gjj231");
        setLevel(c.level, "11", "北京", "10001");
        const ChosenLoad r = loadChosenTables({"gjj231"}, folder, c.rows);
        EXPECT_EQ(r.loaded, std::vector<std::string>{"gjj231"});
        EXPECT_EQ(codes("gjj231"), c.codes);  // never the field-name row
        EXPECT_EQ(waits.back(), "装入完成！");
    }
}

TEST_F(Load, TheReportNamesWhatIsMissingAndTheRestIsLoaded)
{
    setLevel("1", "00");
    for (const char* t : {"gjj211", "gjj231", "gjj24", "gjj42"})
        addRows(t, "10001", "11", 1);
    exportBase();
    for (const char* t : {"gjj211", "gjj231", "gjj24", "gjj42"})
        empty(t);
    fs::remove(folder / "gjj231.xls");
    fs::remove(engine::dataDir() / "gjj24.dbf");
    qv::test::writeFile(folder / "gjj28.xls", "not a workbook");
    ASSERT_TRUE(loadAllTables(folder));
    const auto lines = log();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "??[" + (folder / "gjj231.xls").string() + "] 不存在  无法装入??");
    EXPECT_EQ(lines[2], "请先将此EXCEL表拷入[" + folder.string() + "]目录中 再做装入");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], (engine::dataDir() / "gjj24").string() + ".dbf  不存在  无法装入");
    EXPECT_EQ(lines[5], "");
    EXPECT_NE(lines[6].find("gjj28.xls"), std::string::npos);
    EXPECT_TRUE(lines[6].ends_with("  无法装入"));
    EXPECT_EQ(codes("gjj211"), std::vector<std::string>{"10001"});
    EXPECT_EQ(codes("gjj42"), std::vector<std::string>{"10001"});  // after the missing ones
}

// A cell that cannot go into its field refuses its table, whatever else the
// file holds: a text or a formula's text in a numeric column; an error
// value, a formula without its result or with an empty text for it (as
// programs that do not calculate store every result), a number that is not
// finite in any column.
TEST_F(Load, ACellThatCannotGoIntoItsFieldRefusesItsTableNamingWorkbookSheetRowAndColumn)
{
    using namespace xlstest;
    const auto emptyText = [](xls::Sheet&, int r, int c) { return formulaEmptyText(r, c); };
    const auto textResult = [](std::u16string_view text) {
        return [text = std::u16string(text)](xls::Sheet&, int r, int c) { return formulaText(r, c, text); };
    };
    const std::string saveResults = "，请用电子表格程序打开并保存此工作簿";
    const std::string unknown =
        "的公式保存的结果是空文本，可能未经计算" + saveResults + "（结果确为空的请删去公式），不能装入表 ";

    struct Case {
        const char* what;
        const char* table;
        const char* field;
        std::function<std::string(xls::Sheet&, int row, int col)> put;  // records to add
        std::string why;
    };
    const std::vector<Case> cases = {
        {"a text", "gjj231", "x1", [](xls::Sheet& sh, int r, int c) { sh.setText(r, c, "12a"); return std::string(); },
         "的内容“12a”不是数值，不能装入表 gjj231 的数值字段 x1"},
        {"an error value", "gjj231", "x1", [](xls::Sheet&, int r, int c) { return errorCell(r, c, 0x07); },
         "的内容“#DIV/0!”不是数值，不能装入表 gjj231 的数值字段 x1"},
        {"a formula's error", "gjj231", "x1",
         [](xls::Sheet&, int r, int c) { return formulaError(r, c, 0x07); },
         "的内容“#DIV/0!”不是数值，不能装入表 gjj231 的数值字段 x1"},
        {"a formula without its result", "gjj231", "x1",
         [](xls::Sheet&, int r, int c) { return formulaWithoutResult(r, c); },
         "的公式没有保存计算结果" + saveResults + "，不能装入表 gjj231 的数值字段 x1"},
        {"a formula's empty text in a figure", "gjj231", "x1", emptyText, unknown + "gjj231 的数值字段 x1"},
        {"a formula's empty text in the row code", "gjj231", "bh", emptyText, unknown + "gjj231 的字段 bh"},
        {"a formula's empty text in the row name", "gjj231", "bhname", emptyText, unknown + "gjj231 的字段 bhname"},
        {"a formula's empty text in a memo", "gjj91", "x34", emptyText, unknown + "gjj91 的字段 x34"},
        {"a formula's empty text in a logical column", "gjj93", "x2", emptyText, unknown + "gjj93 的字段 x2"},
        {"a formula's empty text given after it", "gjj231", "bhname", textResult(u""),
         unknown + "gjj231 的字段 bhname"},
        {"a formula's text in a numeric column", "gjj231", "x1", textResult(u"5"),
         "的公式结果是文本“5”，不是数值，不能装入表 gjj231 的数值字段 x1"},
        {"an infinite number", "gjj231", "x1",
         [](xls::Sheet& sh, int r, int c) { sh.setNumber(r, c, -HUGE_VAL); return std::string(); },
         "的数值是无穷大或无效的数，不能装入表 gjj231 的数值字段 x1"},
        {"NaN", "gjj231", "x1",
         [](xls::Sheet& sh, int r, int c) { sh.setNumber(r, c, std::nan("")); return std::string(); },
         "的数值是无穷大或无效的数，不能装入表 gjj231 的数值字段 x1"},
        {"an error value in a character column", "gjj231", "provcode",
         [](xls::Sheet&, int r, int c) { return errorCell(r, c, 0x2A); },
         "的内容“#N/A”是错误值，不能装入表 gjj231 的字段 provcode"},
    };
    setLevel("1", "00");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string table = k.table;
        empty(table);
        addRows(table, "10009", "11", table == "gjj231" ? 2 : 1);
        const auto before = rowsOf(table);
        const int col = column(table, k.field);
        const fs::path file =
            writePlainFile(table, {{"10001", "11"}, {"10002", "11"}}, [&](xls::Sheet& sh, int r, int c) {
                return r == 3 && c == col ? std::optional<std::string>(k.put(sh, r, c)) : std::nullopt;
            });
        ASSERT_TRUE(loadAllTables(folder));
        EXPECT_EQ(rowsOf(table), before);  // nothing of that table
        const auto lines = log();
        const std::string want = refusal(file, table, 3, col, k.why) + "  无法装入";
        EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want;
        fs::remove(file);
    }
}

// A cell that cannot go into its field refuses its table only in a row the
// load takes, or in a column that decides which rows it takes: the school
// code (which also finds the field-name row) and, where the level filter
// reads it, the jurisdiction. Each window at each level over one file:
// rows of the current school 10001, of 10002 of the same province and of
// 20001 of another, one cell of them a formula whose result the file does
// not tell.
TEST_F(Load, ACellThatCannotGoIntoItsFieldRefusesOnlyInARowTakenOrInAColumnThatDecidesTheRows)
{
    const std::string table = "gjj231";
    const std::vector<std::pair<std::string, std::string>> schools = {
        {"10001", "11"}, {"10001", "11"}, {"10002", "11"}, {"20001", "13"}};
    struct Place {
        const char* what;
        int row;
        const char* field;
    };
    const std::vector<Place> places = {
        {"a figure of the current school", 2, "x1"},
        {"a figure of another school of the province", 4, "x1"},
        {"a figure of a school of another province", 5, "x1"},
        {"the code of a school of another province", 5, "xxdm"},
        {"the jurisdiction of another school of the province", 4, "provcode"},
        {"the jurisdiction of a school of another province", 5, "provcode"},
    };
    enum class Window { LoadAll, LoadChosen, LoadOne };
    struct Case {
        const char* level;
        Window window;
        std::vector<std::string> taken;  // the codes loaded from a good file
        const char* refused;             // per place: 'R' the table is refused, '-' loaded
    };
    const std::vector<std::string> school = {"10001", "10001"}, province = {"10001", "10001", "10002"},
                                   all = {"10001", "10001", "10002", "20001"};
    const std::vector<Case> cases = {
        {"3", Window::LoadAll, school, "R--R--"},        {"3", Window::LoadChosen, school, "R--R--"},
        {"3", Window::LoadOne, province, "RR-RRR"},      {"2", Window::LoadAll, province, "RR-RRR"},
        {"2", Window::LoadChosen, province, "RR-RRR"},   {"2", Window::LoadOne, province, "RR-RRR"},
        {"1", Window::LoadAll, all, "RRRRRR"},           {"1", Window::LoadChosen, all, "RRRRRR"},
        {"1", Window::LoadOne, all, "RRRRRR"},
    };
    const std::string why = "的公式保存的结果是空文本，可能未经计算，请用电子表格程序打开并保存此工作簿"
                            "（结果确为空的请删去公式），不能装入表 gjj231 ";
    const auto load = [&](Window w) {
        if (w == Window::LoadAll) {
            EXPECT_TRUE(loadAllTables(folder));  // the other files missing
            for (const std::string& line : log())
                if (line.find((folder / (table + ".xls")).string() + " ") != std::string::npos)
                    return line;
            return std::string();
        }
        try {
            loadChosenTables({table}, folder, w == Window::LoadOne ? LoadRows::Jurisdiction : LoadRows::LevelOfUse);
        } catch (const xls::XlsError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    for (const Case& k : cases) {
        setLevel(k.level, "11", "北京", "10001");
        const char* const windows[] = {"recxlsqb", "xls1tabn", "xlstodbf"};
        SCOPED_TRACE(std::string("level ") + k.level + " " + windows[static_cast<int>(k.window)]);
        empty(table);
        writePlainFile(table, schools);
        EXPECT_EQ(load(k.window), "");
        EXPECT_EQ(codes(table), k.taken);
        for (std::size_t p = 0; p < places.size(); ++p) {
            SCOPED_TRACE(places[p].what);
            empty(table);
            const int col = column(table, places[p].field);
            const fs::path file = writePlainFile(table, schools, [&](xls::Sheet&, int r, int c) {
                return r == places[p].row && c == col ? std::optional<std::string>(xlstest::formulaEmptyText(r, c)) : std::nullopt;
            });
            const std::string said = load(k.window);
            if (k.refused[p] == 'R') {
                EXPECT_EQ(said, refusal(file, table, places[p].row, col,
                                        why + (std::string(places[p].field) == "x1" ? "的数值字段 " : "的字段 ") +
                                            places[p].field) +
                                    (k.window == Window::LoadAll ? "  无法装入" : ""));
                EXPECT_TRUE(codes(table).empty());
            } else {
                EXPECT_EQ(said, "");
                EXPECT_EQ(codes(table), k.taken);
            }
        }
    }
}

// The case as it was met: at school level, a 231 workbook whose rows of
// another school hold a formula without its result in x1 (row 11, column
// 13) loads the school's own nine rows with no line.
TEST_F(Load, ASchoolLevelLoadPassesOverAFormulaWithoutItsResultInAnotherSchoolsRows)
{
    setLevel("3", "63", "青海", "10119");
    exportBase();  // every file, of the field names alone
    std::vector<std::pair<std::string, std::string>> schools(9, {"10119", "63"});
    schools.insert(schools.end(), 9, {"10123", "63"});
    ASSERT_EQ(column("gjj231", "x1"), 13);
    writePlainFile("gjj231", schools, [](xls::Sheet&, int r, int c) {
        return r == 11 && c == 13 ? std::optional<std::string>(xlstest::formulaEmptyText(r, c)) : std::nullopt;
    });
    ASSERT_TRUE(loadAllTables(folder));
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(codes("gjj231"), std::vector<std::string>(9, "10119"));
}

// The cases as they were met: a text in the logical column x2 of a 93
// workbook, a text of NUL characters in a numeric column of a 231 workbook.
// Each refuses its table with the cell named; the other tables load.
TEST_F(Load, ATextThatIsNoLogicalValueOrHoldsANulRefusesItsTable)
{
    setLevel("1", "00");
    addRows("gjj24", "10001", "11", 1);
    exportBase();
    empty("gjj24");
    const auto texts = [](int row, int col, const std::string& text) {
        return [=](xls::Sheet& sh, int r, int c) -> std::optional<std::string> {
            if (r != row || c != col)
                return std::nullopt;
            sh.setText(r, c, text);
            return std::string();
        };
    };
    const fs::path f93 = writePlainFile("gjj93", {{"10001", "11"}}, texts(2, column("gjj93", "x2"), "12a4"));
    const fs::path f231 = writePlainFile("gjj231", {{"10001", "11"}, {"10001", "11"}},
                                         texts(3, column("gjj231", "x1"), std::string(4, '\0')));
    ASSERT_TRUE(loadAllTables(folder));
    EXPECT_EQ(log(), (std::vector<std::string>{
                         "",
                         refusal(f231, "gjj231", 3, 13, "的内容含有编码为 0 的空字符，不能装入表 gjj231 的数值字段 x1") +
                             "  无法装入",
                         "",
                         refusal(f93, "gjj93", 2, 14, "的内容“12a4”不是逻辑值，不能装入表 gjj93 的字段 x2") + "  无法装入",
                     }));
    EXPECT_TRUE(codes("gjj231").empty());
    EXPECT_TRUE(codes("gjj93").empty());
    EXPECT_EQ(codes("gjj24"), std::vector<std::string>{"10001"});
}

// The workbooks the header-template fill writes for a school, and the
// templates themselves, load at school level as they always have: their
// titles stand in the school-code column, cut to the field, and leave their
// rows out; only the code table's workbook holds a row of the school (its
// first four fields on row 7).
TEST_F(Load, TheHeaderWorkbooksOfASchoolAndTheTemplatesLoadWithoutARefusal)
{
    setLevel("3", "11", "北京", "10001");
    for (const std::string& t : choosableLoadTables())
        addRows(t, "10001", "11", 1);
    FillJob job;
    job.spec = findFillSpec("exceljbt");
    job.folder = folder;
    job.school = "10001";
    job.trash = shell::moveToTrash;
    job.print = [](xls::TemplateWorkbook&) {};
    runFill(job);
    const auto school = rowsOf("gjj11").at(0);
    const fs::path filled = folder / "filled", templates = folder / "templates";
    fs::create_directories(filled);
    fs::create_directories(templates);
    for (const std::string& t : choosableLoadTables()) {
        fs::copy_file(folder / ("d" + t + ".xls"), filled / (t + ".xls"));
        fs::copy_file(engine::helpDir() / ("bt" + t + ".xls"), templates / (t + ".xls"));
    }
    for (const fs::path& from : {filled, templates})
        for (const std::string& t : choosableLoadTables()) {
            SCOPED_TRACE(from.filename().string() + " " + t);
            empty(t);
            EXPECT_NO_THROW(loadChosenTables({t}, from, LoadRows::LevelOfUse));
            const auto rows = rowsOf(t);
            if (t != "gjj11" || from == templates) {
                EXPECT_TRUE(rows.empty());
                continue;
            }
            ASSERT_EQ(rows.size(), 1u);
            for (std::size_t f = 0; f < 4; ++f)
                EXPECT_EQ(rows[0][f], school[f]) << f;
        }
}

TEST_F(Load, ASchoolAlreadyThereIsAddedOnlyWhenTheUserSaysSo)
{
    setLevel("1", "00");
    addRows("gjj231", "10001", "11", 2);
    addRows("gjj231", "10002", "11", 1);
    addRows("gjj24", "10003", "11", 1);
    exportBase();
    const auto withBoth = rowsOf("gjj231");
    auto reset = [&] {
        empty("gjj231");
        empty("gjj24");
        addRows("gjj231", "10001", "11", 2);  // this school is there already
        asked.clear();
    };

    reset();
    answers = {ui::Answer::No};
    ASSERT_TRUE(loadAllTables(folder));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text,
              "数据库中已有下列学校的数据，再装入会使这些学校的记录重复：\ngjj231：10001\n是否仍然装入这些学校的数据？\n"
              "选“是”全部装入，选“否”只装入数据库中还没有的学校的数据，选“取消”不装入任何数据。");
    EXPECT_EQ(asked[0].buttons, ui::Buttons::YesNoCancel);
    EXPECT_EQ(asked[0].defaultAnswer, ui::Answer::No);
    EXPECT_EQ(codes("gjj231"), (std::vector<std::string>{"10001", "10001", "10002"}));
    EXPECT_EQ(codes("gjj24"), std::vector<std::string>{"10003"});

    reset();
    answers = {ui::Answer::Yes};
    ASSERT_TRUE(loadAllTables(folder));
    EXPECT_EQ(codes("gjj231"), (std::vector<std::string>{"10001", "10001", "10001", "10001", "10002"}));

    reset();
    {
        model::MessageLog l;
        l.start(0, "an earlier log");
        l.save();
    }
    answers = {ui::Answer::Cancel};
    EXPECT_FALSE(loadAllTables(folder));
    EXPECT_EQ(codes("gjj231"), (std::vector<std::string>{"10001", "10001"}));
    EXPECT_TRUE(codes("gjj24").empty());
    EXPECT_EQ(log(), std::vector<std::string>{"an earlier log"});

    // Nothing there yet: no question.
    empty("gjj231");
    asked.clear();
    loadChosenTables({"gjj231"}, folder, LoadRows::LevelOfUse);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(rowsOf("gjj231"), withBoth);
}

TEST_F(Load, TheChosenTablesLoadStopsAtAMissingFile)
{
    setLevel("1", "00");
    for (const char* t : {"gjj211", "gjj24"})
        addRows(t, "10001", "11", 1);
    exportBase();
    empty("gjj211");
    empty("gjj24");
    fs::remove(folder / "gjj231.xls");
    const ChosenLoad r = loadChosenTables({"gjj211", "gjj231", "gjj24"}, folder, LoadRows::LevelOfUse);
    EXPECT_EQ(r.stoppedAt, "gjj231");
    EXPECT_EQ(r.loaded, std::vector<std::string>{"gjj211"});
    EXPECT_EQ(codes("gjj211"), std::vector<std::string>{"10001"});
    EXPECT_TRUE(codes("gjj24").empty());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "要装入数据库的EXCEL文件不存在，无法装入！");
    EXPECT_EQ(asked[0].icon, ui::Icon::Information);
}

// A folder in the place of a table of ours is named as such by both loads.
TEST_F(Load, AFolderInThePlaceOfATableIsNamedAsSuch)
{
    setLevel("1", "00");
    exportBase();
    fs::remove(engine::dataDir() / "gjj24.dbf");
    fs::create_directory(engine::dataDir() / "gjj24.dbf");
    const std::string table = (engine::dataDir() / "gjj24").string();
    ASSERT_TRUE(loadAllTables(folder));
    EXPECT_EQ(log(), (std::vector<std::string>{"", table + ".dbf  是文件夹，不是表文件  无法装入"}));

    const ChosenLoad r = loadChosenTables({"gjj24"}, folder, LoadRows::LevelOfUse);
    EXPECT_EQ(r.stoppedAt, "gjj24");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, table + ".dbf 是文件夹，不是表文件，无法装入！");
    EXPECT_TRUE(fs::is_directory(engine::dataDir() / "gjj24.dbf"));
}

TEST_F(Load, AFileOfTheFieldNamesAloneLoadsNothingAndTheNameIsFoundInAnyCase)
{
    setLevel("1", "00");
    exportBase();  // every table empty: field-name rows alone
    fs::rename(folder / "gjj231.xls", folder / "GJJ231.XLS");
    ASSERT_EQ(sheetFile(folder, "gjj231"), folder / "GJJ231.XLS");
    ASSERT_TRUE(loadAllTables(folder));
    EXPECT_TRUE(log().empty());
    for (const std::string& t : choosableLoadTables())
        EXPECT_EQ(model::openTable(t).size(), 0u) << t;
}

TEST_F(Load, ASheetSplitCopyComesBackWhole)
{
    setLevel("1", "00");
    addRows("gjj212", "10001", "11", 7);
    const auto before = rowsOf("gjj212");
    PlainJob job;
    job.spec = findPlainSpec("excelallj");
    job.folder = folder;
    job.trash = shell::moveToTrash;
    job.rowsPerSheet = 3;
    EXPECT_EQ(copyPlain(job).split, std::vector<std::string>{"gjj212.xls"});
    empty("gjj212");
    loadChosenTables({"gjj212"}, folder, LoadRows::LevelOfUse);
    EXPECT_EQ(rowsOf("gjj212"), before);
}

}  // namespace
}  // namespace qv::spreadsheet::test
