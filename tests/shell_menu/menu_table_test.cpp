// The menu as data: its size, its pads, and commands of every pad.
#include "shell/menu_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace qv::shell {
namespace {

struct Tally {
    int pullDowns = 0, commands = 0, submenus = 0, separators = 0, blanks = 0;
};

void tally(const std::vector<MenuLine>& lines, Tally& t)
{
    ++t.pullDowns;
    for (const MenuLine& l : lines) {
        switch (l.kind) {
        case LineKind::Command: ++t.commands; break;
        case LineKind::Submenu:
            ++t.submenus;
            tally(l.lines, t);
            break;
        case LineKind::Separator: ++t.separators; break;
        case LineKind::Blank: ++t.blanks; break;
        }
    }
}

std::string text(const progs::Arg& a)
{
    const std::string* s = std::get_if<std::string>(&a);
    return s ? *s : std::string("<flag>");
}

const Command& command(const std::string& path)
{
    const Command* c = findCommand(path);
    if (!c)
        throw std::runtime_error("no command " + path);
    return *c;
}

std::vector<std::string> programs(const Command& c)
{
    std::vector<std::string> out;
    for (const Step& s : c.steps)
        if (s.kind == Step::Kind::Program)
            out.push_back(s.name);
    return out;
}

std::vector<std::string> layouts(const Command& c, Step::Kind kind)
{
    std::vector<std::string> out;
    for (const Step& s : c.steps)
        if (s.kind == kind)
            out.push_back(s.name);
    return out;
}

TEST(MenuTable, HasElevenPadsFiftyThreePullDownsAndThreeHundredSeventySixLines)
{
    Tally t;
    for (const Pad& p : menuTable())
        if (!p.lines.empty())
            tally(p.lines, t);
    EXPECT_EQ(menuTable().size(), 11u);
    EXPECT_EQ(t.pullDowns, 53);
    EXPECT_EQ(t.commands, 284);
    EXPECT_EQ(t.submenus, 44);
    EXPECT_EQ(t.separators, 47);
    EXPECT_EQ(t.blanks, 1);
    EXPECT_EQ(allCommands().size(), 286u);
}

TEST(MenuTable, PadsHaveTheirPromptsLettersLockAndSize)
{
    struct P {
        const char* prompt;
        char letter;
        bool locked;
        std::size_t lines;
    };
    const P want[] = {{"代码管理", 'A', true, 20},   {"数据编辑", 'B', true, 4},     {"数据校验", 'C', true, 12},
                      {"数据汇总", 'D', true, 7},    {"基表过录", 'J', true, 4},     {"基表迭加", 'K', true, 4},
                      {"综表过录", 'E', true, 7},    {"预览打印报表", 'F', true, 12}, {"数据管理", 'G', true, 39},
                      {"系统帮助", 'I', false, 0},   {"返    回", 'R', true, 0}};
    ASSERT_EQ(menuTable().size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(want[i].prompt);
        const Pad& p = menuTable()[i];
        EXPECT_EQ(p.prompt, want[i].prompt);
        EXPECT_EQ(p.letter, want[i].letter);
        EXPECT_EQ(p.locked, want[i].locked);
        EXPECT_EQ(p.lines.size(), want[i].lines);
    }
    EXPECT_EQ(menuTable()[9].command.special, Special::Help);
    EXPECT_EQ(menuTable()[10].command.special, Special::Return);
    EXPECT_EQ(menuTable()[10].command.window, "provsele");
    const MenuLine& last = menuTable()[0].lines.back();
    EXPECT_EQ(last.kind, LineKind::Blank);
    EXPECT_EQ(last.prompt, " ");
}

TEST(MenuTable, EveryCommandHasAPatternAndATargetAndAPathOfItsOwn)
{
    std::set<std::string> paths;
    for (const CommandRef& r : allCommands()) {
        const std::string path = joinPath(r.path);
        SCOPED_TRACE(path);
        EXPECT_TRUE(paths.insert(path).second) << "two commands at one path";
        const Command& c = *r.command;
        switch (c.pattern) {
        case Pattern::None: ADD_FAILURE() << "no pattern"; break;
        case Pattern::Chooser:
            EXPECT_FALSE(c.window.empty());
            EXPECT_FALSE(c.builder.empty());
            EXPECT_FALSE(c.builderTable.empty());
            break;
        case Pattern::Window: EXPECT_FALSE(c.window.empty()); break;
        case Pattern::Batch:
            EXPECT_FALSE(c.steps.empty());
            EXPECT_FALSE(c.picture.empty());
            EXPECT_EQ(c.window.substr(0, 5), "xxerr");
            break;
        case Pattern::Report: EXPECT_FALSE(c.steps.empty()); break;
        case Pattern::Special:
            EXPECT_NE(c.special, Special::None);
            if (c.special != Special::Help && c.special != Special::StartSpreadsheet) {
                EXPECT_FALSE(c.window.empty());
            }
            break;
        }
    }
}

TEST(MenuTable, CommandsPerPadAndPatternAddUp)
{
    // chooser, window, batch, report, outside the patterns
    const std::map<std::string, std::array<int, 5>> want = {
        {"代码管理", {8, 8, 1, 2, 1}},   {"数据编辑", {31, 0, 0, 0, 0}},  {"数据校验", {1, 8, 2, 0, 4}},
        {"数据汇总", {0, 2, 6, 0, 0}},   {"基表过录", {0, 2, 1, 0, 0}},   {"基表迭加", {0, 2, 1, 0, 0}},
        {"综表过录", {0, 1, 7, 0, 0}},   {"预览打印报表", {1, 18, 0, 56, 0}}, {"数据管理", {1, 118, 0, 0, 2}},
        {"系统帮助", {0, 0, 0, 0, 1}},   {"返    回", {0, 0, 0, 0, 1}}};
    std::map<std::string, std::array<int, 5>> got;
    for (const CommandRef& r : allCommands()) {
        auto& row = got[r.path.front()];
        switch (r.command->pattern) {
        case Pattern::Chooser: ++row[0]; break;
        case Pattern::Window: ++row[1]; break;
        case Pattern::Batch: ++row[2]; break;
        case Pattern::Report: ++row[3]; break;
        case Pattern::Special: ++row[4]; break;
        case Pattern::None: break;
        }
    }
    EXPECT_EQ(got, want);
}

// A few commands of every pad: path, pattern, the window opened (or the
// message window of a batch) and the first program or layout.
TEST(MenuTable, CommandsOfEveryPad)
{
    struct Case {
        const char* path;
        Pattern pattern;
        const char* window;
        const char* first;  // first step's name ("" when none)
    };
    const Case cases[] = {
        {"代码管理 > 学校代码管理 > 学校代码编辑", Pattern::Chooser, "gjj11a", ""},
        {"代码管理 > 学校代码管理 > 学校代码校验", Pattern::Batch, "xxerr1", "chkgjj11"},
        {"代码管理 > 学校代码管理 > 学校代码打印(格式二)", Pattern::Report, "", "genpxxdm1"},
        {"代码管理 > 教育行政管理部门代码管理 > 教育行政管理部门代码编辑", Pattern::Chooser, "prov_coda", ""},
        {"代码管理 > 待接收目录学校举办者置换", Pattern::Window, "repjbzjs", ""},
        {"代码管理 > 代码表中多余代码检测", Pattern::Special, "gjddm", "chkgjddm"},
        {"数据编辑 > 高基2X 学生情况 > 高基231 学生变动情况", Pattern::Chooser, "gjj231a", ""},
        {"数据编辑 > 高基9X 补充资料 > 高基93 主要数据核查结果说明", Pattern::Chooser, "gjj93a", ""},
        {"数据编辑 > 高基4X 办学资源情况 > 高基412 资产情况", Pattern::Chooser, "gjj412a", ""},
        {"数据校验 > 数据完整性检测", Pattern::Batch, "xxerr4", "chkgjint"},
        {"数据校验 > 查数据库中的校数", Pattern::Special, "xxerr9", "datacl"},
        {"数据校验 > 全部数据校验（不校验机构代码）", Pattern::Window, "check_nj", ""},
        {"数据校验 > 单一学校校验 > 选择学校代码", Pattern::Chooser, "dmcheckx", ""},
        {"数据校验 > 单一学校校验 > 全部校验", Pattern::Batch, "xxerr1", "fullcheck"},
        {"数据校验 > 与上年数据核查(格式一) > 普通高等学校与上年数据核查(格式一)", Pattern::Special, "sndz", "chkgxhis1a"},
        {"数据校验 > 与上年数据核查(格式二) > 研究生培养机构与上年数据核查", Pattern::Window, "flag2yj", ""},
        {"数据校验 > 数据校验信息传送到EXCEL", Pattern::Window, "excelxxerr", ""},
        {"数据汇总 > 全部数据汇总", Pattern::Batch, "xxerr2", "gengjz11"},
        {"数据汇总 > 综表单表生成", Pattern::Window, "genz1", ""},
        {"数据汇总 > 基本情况表生成 > 研究生培养机构基本情况", Pattern::Batch, "xxerr2", "genyjjbqk"},
        {"基表过录 > 选择按何种代码过录", Pattern::Window, "djgllevl", ""},
        {"基表过录 > 全部基表过录", Pattern::Batch, "xxerr3", "gglgjjal"},
        {"基表迭加 > 选择按何种代码迭加", Pattern::Window, "djgllevl", ""},
        {"基表迭加 > 全部基表迭加", Pattern::Batch, "xxerr6", "gglgjjal"},
        {"基表迭加 > 单表基表迭加", Pattern::Window, "djj1", ""},
        {"综表过录 > 全部综表过录", Pattern::Batch, "xxerr3", "gglgjz12"},
        {"综表过录 > 全部综表过录(国家级)", Pattern::Batch, "xxerr3", "gglgjz12qg"},
        {"综表过录 > 综表单表过录(国家级) > 高综314过录", Pattern::Batch, "xxerr3", "gglgjz314qg"},
        {"预览打印报表 > 设置默认打印机", Pattern::Window, "commdlog", ""},
        {"预览打印报表 > 基表空表打印 > 高基11 学校(机构)基本情况", Pattern::Report, "", "\\Quenvar\\local\\pgjj11"},
        {"预览打印报表 > 基表空表打印 > 高基2X 学生情况 > 高基213 成人本科、专科分专业学生数", Pattern::Report, "", "genprepz"},
        {"预览打印报表 > 基表空表打印 > 分专业表续表打印(直接打印) > 高基211 研究生分专业学生数", Pattern::Report, "", "genprep1"},
        {"预览打印报表 > 基表打印 > 选择学校代码", Pattern::Chooser, "dmprdax", ""},
        {"预览打印报表 > 基表打印 > 分专业表 分页打印 > 高基25表分页打印", Pattern::Window, "prj25fy", ""},
        {"预览打印报表 > 基表打印 > 分专业表 分科预览打印 > 高基212表 分科预览打印", Pattern::Report, "", "genfkdy212"},
        {"预览打印报表 > 综表空表打印 > 综表空表选定表打印", Pattern::Window, "prze1tab", ""},
        {"预览打印报表 > 综表打印 > 全部综表预览打印（只打印有数据的综表）", Pattern::Window, "prznetabn", ""},
        {"预览打印报表 > 基本情况表打印 > 成人高校基本情况(成人本专科)", Pattern::Report, "", "crjbqk"},
        {"预览打印报表 > 综表过录表打印 > 过录表打印编号设定与零值选择", Pattern::Window, "glbh1", ""},
        {"预览打印报表 > 基表过录表打印 > 过录表打印编号设定与零值选择", Pattern::Window, "glbh", ""},
        {"预览打印报表 > 基表迭加表打印 > 基表迭加表选定表打印", Pattern::Window, "prjdtabn", ""},
        {"数据管理 > 数据清空 > 全部综表、过录表、打印表数据清空", Pattern::Window, "delzallx", ""},
        {"数据管理 > 数据删除 > 选择学校代码", Pattern::Chooser, "delxxdm", ""},
        {"数据管理 > 数据删除 > 删除一所学校的代码", Pattern::Window, "del1dm", ""},
        {"数据管理 > 数据上报 > 全部基表数据上报", Pattern::Special, "sderrgjj", "fullcheck"},
        {"数据管理 > 数据上报 > 基表单表数据上报 > 高基11 代码上报", Pattern::Window, "sendtabn", ""},
        {"数据管理 > 数据接收 > 基表单表数据接收 > 高基11 代码接收", Pattern::Window, "rececd", ""},
        {"数据管理 > 数据接收 > 全部基表数据接收(只接收科研机构)", Pattern::Window, "recej_nt8", ""},
        {"数据管理 > 数据查看 > 查看A盘中.dbf文件的内容", Pattern::Window, "dabrowa", ""},
        {"数据管理 > 调查年度设定", Pattern::Window, "year1", ""},
        {"数据管理 > 全部基表过录表(迭加)数据传送到EXCEL(带表头)并打印", Pattern::Window, "excljgbp", ""},
        {"数据管理 > 从EXCEL装入数据库 > 从EXCEL装入选定基表数据", Pattern::Window, "xls1tabn", ""},
        {"数据管理 > 启动EXCEL", Pattern::Special, "", ""},
        {"数据管理 > 链接到Harnel信息中心数据处", Pattern::Window, "hyplink", ""},
        {"系统帮助", Pattern::Special, "", ""},
        {"返    回", Pattern::Special, "provsele", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path);
        const Command* c = findCommand(k.path);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->pattern, k.pattern);
        EXPECT_EQ(c->window, k.window);
        EXPECT_EQ(c->steps.empty() ? std::string() : c->steps.front().name, k.first);
    }
}

TEST(MenuTable, ChoosersRebuildTheirPickListAndPickersGetTheCodeTable)
{
    const Command& entry = command("数据编辑 > 高基3X 师资资源情况 > 高基35 分学科专任教师数");
    EXPECT_EQ(entry.builder, "combtemp");
    EXPECT_EQ(entry.builderTable, "\\Quenvar\\data\\gjj11");
    EXPECT_TRUE(entry.windowArgs.empty());
    const Command& sponsors = command("代码管理 > 学校举办者代码管理 > 学校举办者代码编辑");
    EXPECT_EQ(sponsors.builder, "combtem2");
    EXPECT_EQ(sponsors.builderTable, "\\Quenvar\\local\\xxjbz");
    for (const char* p : {"代码管理 > 5位学校代码置换", "代码管理 > 学校名称性质置换", "数据校验 > 单一学校校验 > 选择学校代码",
                          "预览打印报表 > 基表打印 > 选择学校代码", "数据管理 > 数据删除 > 选择学校代码"}) {
        SCOPED_TRACE(p);
        const Command& c = command(p);
        ASSERT_EQ(c.windowArgs.size(), 1u);
        EXPECT_EQ(text(c.windowArgs[0]), "\\Quenvar\\data\\gjj11");
    }
}

TEST(MenuTable, SingleTableSendAndReceivePassTableAndFormLabel)
{
    int send = 0, receive = 0;
    for (const CommandRef& r : allCommands()) {
        const Command& c = *r.command;
        if (c.window != "sendtabn" && c.window != "recetabn")
            continue;
        (c.window == "sendtabn" ? send : receive)++;
        ASSERT_EQ(c.windowArgs.size(), 2u);
        const std::string table = text(c.windowArgs[0]), label = text(c.windowArgs[1]);
        EXPECT_EQ("gjj" + label.substr(std::string("高基").size()), table);
        EXPECT_EQ(r.path.back().rfind(label + " ", 0), 0u) << joinPath(r.path);
    }
    EXPECT_EQ(send, 32);
    EXPECT_EQ(receive, 31);  // 高基11 opens rececd
    const Command& c = command("数据管理 > 数据上报 > 基表单表数据上报 > 高基9X 补充资料 > 高基922 民办高校、独立学院建筑面积权属情况");
    EXPECT_EQ(text(c.windowArgs[0]), "gjj922");
    EXPECT_EQ(text(c.windowArgs[1]), "高基922");
}

TEST(MenuTable, SummaryRunsBuildSeventyNineTablesAndDifferOnlyInTheNationalVariants)
{
    const auto all = programs(command("数据汇总 > 全部数据汇总"));
    const auto national = programs(command("数据汇总 > 全部数据汇总(国家级)"));
    ASSERT_EQ(all.size(), 79u);
    ASSERT_EQ(national.size(), 79u);
    EXPECT_EQ(all.front(), "gengjz11");
    EXPECT_EQ(all[24], "gengjz411");
    EXPECT_EQ(all.back(), "gengjz922");
    std::vector<std::size_t> differ;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] != national[i]) {
            differ.push_back(i + 1);
            EXPECT_EQ(national[i], all[i] + "qg");
        }
    EXPECT_EQ(differ, (std::vector<std::size_t>{2, 8, 9, 18, 23}));
    const Command& c = command("数据汇总 > 全部数据汇总");
    EXPECT_EQ(c.headerBlanks, 45);
    EXPECT_EQ(c.headerTitle, "[数据汇总报告]");
    EXPECT_EQ(c.picture, "kkkk.gif");
    for (const Step& s : c.steps)
        EXPECT_FALSE(progs::flagArg(s.args, 0, true));
}

TEST(MenuTable, TranscriptionRunsCoverSeventyEightTables)
{
    const auto all = programs(command("综表过录 > 全部综表过录"));
    const auto national = programs(command("综表过录 > 全部综表过录(国家级)"));
    ASSERT_EQ(all.size(), 78u);
    EXPECT_EQ(all.front(), "gglgjz12");
    EXPECT_EQ(all.back(), "gglgjz922");
    std::vector<std::size_t> differ;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] != national[i])
            differ.push_back(i + 1);
    EXPECT_EQ(differ, (std::vector<std::size_t>{1, 7, 8, 17, 22}));
    const Command& one = command("综表过录 > 综表单表过录(国家级) > 高综12过录");
    EXPECT_TRUE(one.headerTitle.empty());  // the program writes its own header
    EXPECT_TRUE(progs::flagArg(one.steps.front().args, 0, false));
}

TEST(MenuTable, BaseRunsPassPathsAndFlagsForTwentySevenTables)
{
    const Command& t = command("基表过录 > 全部基表过录");
    const Command& o = command("基表迭加 > 全部基表迭加");
    ASSERT_EQ(t.steps.size(), 27u);
    ASSERT_EQ(o.steps.size(), 27u);
    EXPECT_EQ(t.headerTitle, "[基表过录表生成报告]");
    EXPECT_EQ(o.headerTitle, "[基表迭加表生成报告]");
    EXPECT_EQ(t.picture, "gggg.gif");
    EXPECT_EQ(o.picture, "dddd.gif");
    const auto& first = t.steps.front().args;  // gjj211, per major
    ASSERT_EQ(first.size(), 5u);
    EXPECT_FALSE(progs::flagArg(first, 0, true));
    EXPECT_EQ(text(first[1]), "\\Quenvar\\data\\gjj211.dbf");
    EXPECT_EQ(text(first[2]), "\\Quenvar\\local\\glgjj211.dbf");
    EXPECT_TRUE(progs::flagArg(first, 3, false));
    EXPECT_TRUE(progs::flagArg(first, 4, false));
    EXPECT_FALSE(progs::flagArg(o.steps.front().args, 3, true));
    const auto& rows = t.steps[4].args;  // gjj221, fixed rows
    EXPECT_EQ(text(rows[1]), "\\Quenvar\\data\\gjj221.dbf");
    EXPECT_FALSE(progs::flagArg(rows, 4, true));
    EXPECT_EQ(text(t.steps[9].args[1]), "\\Quenvar\\data\\gjj25.dbf");
    EXPECT_TRUE(progs::flagArg(t.steps[9].args, 4, false));
    EXPECT_EQ(text(t.steps.back().args[1]), "\\Quenvar\\data\\gjj42.dbf");
}

TEST(MenuTable, CheckRunsAreTheFullCheckRunWithTheirFlags)
{
    // The checks' own list gives the run its order; the menu names the run.
    const Command& one = command("数据校验 > 单一学校校验 > 全部校验");
    const Command& upload = command("数据管理 > 数据上报 > 全部基表数据上报");
    ASSERT_EQ(programs(one), std::vector<std::string>{"fullcheck"});
    ASSERT_EQ(programs(upload), std::vector<std::string>{"fullcheck"});
    EXPECT_FALSE(progs::flagArg(one.steps[0].args, 0, true));
    EXPECT_EQ(progs::textArg(one.steps[0].args, 1), "chkgjj11");
    EXPECT_TRUE(progs::flagArg(upload.steps[0].args, 0, false));
    EXPECT_EQ(progs::textArg(upload.steps[0].args, 1), "chkgjj11_nj");
    EXPECT_EQ(one.headerBlanks, 45);
    EXPECT_EQ(upload.headerBlanks, 25);
    EXPECT_EQ(upload.headerTitle, "[基表数据检测报告]");
    EXPECT_EQ(upload.otherWindow, "sendgjj");
}

TEST(MenuTable, BlankFormsPrintThirtyThreeLayoutsAndSeventySevenSummaryForms)
{
    const Command& base = command("预览打印报表 > 基表空表打印 > 全部基表空表打印");
    const auto printed = layouts(base, Step::Kind::Print);
    ASSERT_EQ(printed.size(), 33u);
    EXPECT_EQ(printed.front(), "epgjj11");
    EXPECT_EQ(printed[3], "epgjj213k");
    EXPECT_EQ(printed[4], "epgjj213kx");
    EXPECT_EQ(printed[5], "epgjj214k");
    EXPECT_EQ(programs(base).size(), 31u);
    // 高基11 has no rows to prepare: its print table is emptied.
    EXPECT_EQ(base.steps[0].kind, Step::Kind::Empty);
    EXPECT_EQ(base.steps[0].name, "\\Quenvar\\local\\pgjj11");
    EXPECT_TRUE(base.idleAfter);
    EXPECT_EQ(layouts(command("预览打印报表 > 基表空表打印 > 高基2X 学生情况 > 高基214 网络本科、专科分专业学生数"),
                      Step::Kind::Preview),
              std::vector<std::string>{"epgjj214"});

    const Command& summary = command("预览打印报表 > 综表空表打印 > 全部综表空表打印");
    const auto forms = layouts(summary, Step::Kind::Print);
    ASSERT_EQ(forms.size(), 77u);
    EXPECT_EQ(std::count(forms.begin(), forms.end(), "pgjz315"), 0);
    EXPECT_EQ(forms.front(), "pgjz12");
    EXPECT_EQ(forms[forms.size() - 2], "pgjz921k");
    // The cover sheet is emptied after the blank 高综12 is prepared.
    ASSERT_GE(summary.steps.size(), 3u);
    EXPECT_EQ(summary.steps[0].name, "genpremp");
    EXPECT_EQ(summary.steps[1].kind, Step::Kind::Empty);
    EXPECT_EQ(summary.steps[1].name, "\\Quenvar\\local\\pgjz11");
}

TEST(MenuTable, SchoolAndSummaryPrintsFollowTheirTables)
{
    const Command& byMajor = command("预览打印报表 > 基表打印 > 一所学校全部基表打印（分专业表分专业打印）");
    const Command& byDiscipline = command("预览打印报表 > 基表打印 > 一所学校全部基表打印（分专业表分科打印）");
    const auto m = layouts(byMajor, Step::Kind::Print), d = layouts(byDiscipline, Step::Kind::Print);
    ASSERT_EQ(m.size(), 33u);  // 高基91 twice
    ASSERT_EQ(d.size(), 33u);
    std::vector<std::size_t> differ;
    for (std::size_t i = 0; i < m.size(); ++i)
        if (m[i] != d[i])
            differ.push_back(i);
    EXPECT_EQ(differ, (std::vector<std::size_t>{1, 2, 3, 4, 10}));
    EXPECT_EQ(d[1], "pgjj211fk");
    const Step& school11 = byMajor.steps.front();
    EXPECT_EQ(school11.name, "genprdax");
    EXPECT_EQ(text(school11.args[0]), "\\Quenvar\\data\\gjj11");
    EXPECT_EQ(text(school11.args[1]), "\\Quenvar\\local\\pgjj11");

    const Command& summaries = command("预览打印报表 > 综表打印 > 全部综表打印");
    ASSERT_EQ(summaries.steps.size(), 156u);
    EXPECT_TRUE(progs::flagArg(summaries.steps[0].args, 2, false));   // 高综12 with its cover sheet
    EXPECT_FALSE(progs::flagArg(summaries.steps[2].args, 2, true));

    const Command& transcriptions = command("预览打印报表 > 综表过录表打印 > 全部综表过录表打印");
    ASSERT_EQ(transcriptions.steps.size(), 79u);
    EXPECT_EQ(text(transcriptions.steps[0].args[2]), "\\Quenvar\\reports\\pgjz12gl");
    int ninetyOne = 0;
    for (const Step& s : transcriptions.steps)
        if (text(s.args[3]) == "gjz91")
            ++ninetyOne;
    EXPECT_EQ(ninetyOne, 2);
    const Command& base = command("预览打印报表 > 基表过录表打印 > 全部基表过录表打印");
    ASSERT_EQ(base.steps.size(), 27u);
    EXPECT_EQ(text(base.steps[0].args[0]), "\\Quenvar\\local\\glgjj211.dbf");
    EXPECT_EQ(text(base.steps[0].args[2]), "\\Quenvar\\reports\\glpgjj211");
    EXPECT_EQ(text(base.steps[0].args[3]), "gjj211");
    EXPECT_EQ(layouts(command("预览打印报表 > 基表迭加表打印 > 全部基表迭加表打印"), Step::Kind::Print).size(), 27u);
}

TEST(MenuTable, ReportCommandsSetTheIdlePictureWhenTheyPrintOrBuildDisciplines)
{
    for (const CommandRef& r : allCommands()) {
        const Command& c = *r.command;
        if (c.pattern != Pattern::Report)
            continue;
        SCOPED_TRACE(joinPath(r.path));
        const bool printer = !layouts(c, Step::Kind::Print).empty() ||
                             (!c.steps.empty() && (c.steps.front().name == "glprglqb" || c.steps.front().name == "glprjgqb"));
        const bool discipline = r.path.size() > 2 && r.path[2] == "分专业表 分科预览打印";
        EXPECT_EQ(c.idleAfter, printer || discipline);
    }
}

}  // namespace
}  // namespace qv::shell
