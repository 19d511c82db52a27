// The menu `tovk`. The families of like commands (one per base or summary
// table) are expanded from the lists of forms and summary tables below.
#include "shell/menu_table.h"

#include "model/layout.h"

#include <algorithm>

namespace qv::shell {

namespace {

using progs::Args;

// ---- paths as the survey writes them ----

std::string inData(std::string_view name) { return "\\Quenvar\\data\\" + std::string(name); }
std::string inLocal(std::string_view name) { return "\\Quenvar\\local\\" + std::string(name); }
std::string inReports(std::string_view name) { return "\\Quenvar\\reports\\" + std::string(name); }

const std::string kCodeTable = "\\Quenvar\\data\\gjj11";

// The variants of the commands that come in pairs.
enum class Scope { Jurisdiction, National };    // the summary and transcription runs
enum class BaseRun { Transcription, Overlay };  // 基表过录, 基表迭加
enum class Schools { Current, All };            // the full check run
enum class BlankForm { Previewed, Printed };    // one blank form, or all of them
enum class PerMajor { ByMajor, ByDiscipline };  // the per-major forms of a school's print
enum class Direction { Send, Receive };         // the single-table exchange
enum class RunPicture { Kept, Idle };           // after a report command
enum class WhileLocked { Disabled, Usable };    // a pad command

// ---- the base forms ----

enum class BlankPrep { Emptied, Rows, Majors, Rows3 };  // no rows; genpremp, genprepz, genpremp1

// What sets a form apart from the fixed-row forms that are transcribed and
// checked.
enum FormTrait : unsigned {
    kFixedRows = 0,
    kPerMajor = 1,        // keyed by major code
    kNotTranscribed = 2,  // not in the base transcription and overlay runs
    kNoCheck = 4,         // no check: its grid's check key does not return through bxxerr1
};

struct Form {
    std::string_view num;
    std::string_view title;
    int group;                     // 1: 高基11, 2..5: 2X, 3X, 4X, 9X
    BlankPrep blank;               // preparation of the blank form
    std::string_view blankSingle;  // layout of the single blank-form bar
    std::vector<std::string_view> blankBatch;  // layouts of the all-forms print
    unsigned traits = kFixedRows;  // FormTrait values

    bool perMajor() const { return traits & kPerMajor; }
    bool transcribed() const { return !(traits & kNotTranscribed); }
    bool checked() const { return !(traits & kNoCheck); }
};

const std::vector<Form>& forms()
{
    static const std::vector<Form> f = {
        {"11", "学校(机构)基本情况", 1, BlankPrep::Emptied, "epgjj11", {"epgjj11"}, kNotTranscribed},
        {"211", "研究生分专业（领域）学生数", 2, BlankPrep::Majors, "epgjj211", {"epgjj211"}, kPerMajor},
        {"212", "普通本科、专科分专业学生数", 2, BlankPrep::Majors, "epgjj212", {"epgjj212"}, kPerMajor},
        {"213", "成人本科、专科分专业学生数", 2, BlankPrep::Majors, "epgjj213", {"epgjj213k", "epgjj213kx"}, kPerMajor},
        {"214", "网络本科、专科分专业学生数", 2, BlankPrep::Majors, "epgjj214", {"epgjj214k"}, kPerMajor},
        {"221", "在校学生年龄情况", 2, BlankPrep::Rows, "epgjj221", {"epgjj221"}},
        {"222", "招生、在校学生来源情况", 2, BlankPrep::Rows, "epgjj222", {"epgjj222"}},
        {"231", "学生变动情况", 2, BlankPrep::Rows, "epgjj231", {"epgjj231"}},
        {"232", "学生休退学的主要原因", 2, BlankPrep::Rows, "epgjj232", {"epgjj232"}},
        {"24", "在校学生中其他情况", 2, BlankPrep::Rows, "epgjj24", {"epgjj24"}},
        {"25", "在职人员攻读博士、硕士学位分专业（领域）学生数", 2, BlankPrep::Majors, "epgjj25", {"epgjj25"}, kPerMajor},
        {"261", "学历文凭考试、电大注册视听生、自考助学班分学科学生数", 2, BlankPrep::Rows, "epgjj261k", {"epgjj261k"}},
        {"262", "学历文凭考试、电大注册视听生、自考助学班在校（学）学生年龄情况", 2, BlankPrep::Rows, "epgjj262k", {"epgjj262k"}},
        {"263", "学历文凭考试、电大注册视听生、自考助学班在校（学）学生来源情况", 2, BlankPrep::Rows, "epgjj263k", {"epgjj263k"}},
        {"264", "学历文凭考试、电大注册视听生、自考助学班在校（学）学生中其他情况", 2, BlankPrep::Rows, "epgjj264k", {"epgjj264k"}},
        {"27", "其他学生情况", 2, BlankPrep::Rows, "epgjj27k", {"epgjj27k"}},
        {"28", "外国留学生情况", 2, BlankPrep::Rows, "epgjj28k", {"epgjj28k"}},
        {"31", "教职工情况", 3, BlankPrep::Rows, "epgjj31k", {"epgjj31k"}},
        {"32", "专任教师、聘请校外教师岗位分类情况", 3, BlankPrep::Rows, "epgjj32k", {"epgjj32k"}},
        {"33", "专任教师、聘请校外教师学历（位）情况", 3, BlankPrep::Rows, "epgjj33", {"epgjj33"}},
        {"34", "专任教师年龄情况", 3, BlankPrep::Rows, "epgjj34", {"epgjj34"}},
        {"35", "分学科专任教师数", 3, BlankPrep::Rows, "epgjj35", {"epgjj35"}},
        {"36", "专任教师变动情况", 3, BlankPrep::Rows, "epgjj36", {"epgjj36"}},
        {"37", "研究生指导教师情况", 3, BlankPrep::Rows, "epgjj37", {"epgjj37"}},
        {"38", "教职工中其他情况", 3, BlankPrep::Rows, "epgjj38", {"epgjj38"}},
        {"411", "资产情况", 4, BlankPrep::Rows, "epgjj411k", {"epgjj411k"}},
        {"412", "资产情况", 4, BlankPrep::Rows, "epgjj412k", {"epgjj412k"}},
        {"42", "校舍情况", 4, BlankPrep::Rows, "epgjj42k", {"epgjj42k"}},
        {"91", "补充资料", 5, BlankPrep::Rows, "epgjj91", {"epgjj91"}, kNotTranscribed},
        {"921", "民办高校、独立学院校园占地权属情况", 5, BlankPrep::Rows3, "epgjj921k", {"epgjj921k"}, kNotTranscribed},
        {"922", "民办高校、独立学院建筑面积权属情况", 5, BlankPrep::Rows3, "epgjj922k", {"epgjj922k"}, kNotTranscribed},
        {"93", "主要数据核查结果说明", 5, BlankPrep::Rows, "epgjj93", {"epgjj93"}, kNotTranscribed | kNoCheck},
    };
    return f;
}

const char* const kGroupPrompts[] = {"", "", "高基2X 学生情况", "高基3X 师资资源情况", "高基4X 办学资源情况",
                                     "高基9X 补充资料"};

std::string gjj(const Form& f) { return "gjj" + std::string(f.num); }
std::string formPrompt(const Form& f) { return "高基" + std::string(f.num) + " " + std::string(f.title); }

// The summary tables in the order of the all-tables run (their codes
// without "gjz"); the print and transcription orders are the same without
// 高综11.
const std::vector<std::string>& summaries()
{
    static const std::vector<std::string> s = [] {
        std::vector<std::string> codes;
        for (const model::TableLayout* l : model::summaryTables())
            codes.push_back(l->name.substr(3));
        return codes;
    }();
    return s;
}

// Summary tables whose national run uses the national variant of the program.
bool nationalVariant(std::string_view code)
{
    return code == "12" || code == "211" || code == "212" || code == "314" || code == "324";
}

// ---- lines and commands ----

MenuLine cmd(std::string prompt, Command c)
{
    MenuLine l;
    l.kind = LineKind::Command;
    l.prompt = std::move(prompt);
    l.command = std::move(c);
    return l;
}

MenuLine sub(std::string prompt, std::vector<MenuLine> lines)
{
    MenuLine l;
    l.kind = LineKind::Submenu;
    l.prompt = std::move(prompt);
    l.lines = std::move(lines);
    return l;
}

MenuLine sep()
{
    MenuLine l;
    l.kind = LineKind::Separator;
    return l;
}

MenuLine blankLine()
{
    MenuLine l;
    l.kind = LineKind::Blank;
    l.prompt = " ";
    return l;
}

Step prog(std::string name, Args args = {}) { return Step{Step::Kind::Program, std::move(name), std::move(args)}; }
Step preview(std::string layout) { return Step{Step::Kind::Preview, std::move(layout), {}}; }
Step print(std::string layout) { return Step{Step::Kind::Print, std::move(layout), {}}; }

Command chooser(std::string window, Args args = {}, std::string builder = "combtemp",
                std::string table = kCodeTable)
{
    Command c;
    c.pattern = Pattern::Chooser;
    c.window = std::move(window);
    c.windowArgs = std::move(args);
    c.builder = std::move(builder);
    c.builderTable = std::move(table);
    return c;
}

// A school picker: the pick list and the code table as its argument.
Command picker(std::string window) { return chooser(std::move(window), {kCodeTable}); }

Command window(std::string name, Args args = {})
{
    Command c;
    c.pattern = Pattern::Window;
    c.window = std::move(name);
    c.windowArgs = std::move(args);
    return c;
}

Command batch(std::string picture, int blanks, std::string title, std::vector<Step> steps, std::string msgwin)
{
    Command c;
    c.pattern = Pattern::Batch;
    c.picture = std::move(picture);
    c.headerBlanks = blanks;
    c.headerTitle = std::move(title);
    c.steps = std::move(steps);
    c.window = std::move(msgwin);
    return c;
}

Command report(std::vector<Step> steps, RunPicture picture)
{
    Command c;
    c.pattern = Pattern::Report;
    c.steps = std::move(steps);
    c.idleAfter = picture == RunPicture::Idle;
    return c;
}

Command special(Special s, std::vector<Step> steps = {}, std::string window = {})
{
    Command c;
    c.pattern = Pattern::Special;
    c.special = s;
    c.steps = std::move(steps);
    c.window = std::move(window);
    return c;
}

// One base-form line per form of a group, made by `make`.
template <typename Make>
std::vector<MenuLine> groupLines(int group, Make make)
{
    std::vector<MenuLine> out;
    for (const Form& f : forms())
        if (f.group == group)
            out.push_back(make(f));
    return out;
}

// The four group pull-downs 高基2X .. 高基9X.
template <typename Make>
std::vector<MenuLine> groupSubmenus(Make make)
{
    std::vector<MenuLine> out;
    for (int g = 2; g <= 5; ++g)
        out.push_back(sub(kGroupPrompts[g], groupLines(g, make)));
    return out;
}

// ---- the runs ----

// The full check run: the checks program runs the check of every table of
// its list in order, `first` in place of the institution-code check.
std::vector<Step> fullCheck(Schools schools, const std::string& first = "chkgjj11")
{
    return {prog("fullcheck", {schools == Schools::All, first})};
}

std::vector<Step> summaryRun(Scope scope)
{
    const bool national = scope == Scope::National;
    std::vector<Step> s;
    for (const std::string& code : summaries())
        s.push_back(prog("gengjz" + std::string(code) + (national && nationalVariant(code) ? "qg" : ""), {false}));
    return s;
}

std::vector<Step> transcriptionRun(Scope scope)
{
    const bool national = scope == Scope::National;
    std::vector<Step> s;
    for (const std::string& code : summaries())
        if (code != "11")
            s.push_back(prog("gglgjz" + std::string(code) + (national && nationalVariant(code) ? "qg" : ""), {false}));
    return s;
}

std::vector<Step> baseRun(BaseRun run)
{
    const bool transcription = run == BaseRun::Transcription;
    std::vector<Step> s;
    for (const Form& f : forms())
        if (f.transcribed())
            s.push_back(prog("gglgjjal", {false, inData(gjj(f) + ".dbf"), inLocal("gl" + gjj(f) + ".dbf"), transcription,
                                          f.perMajor()}));
    return s;
}

// ---- pad 1: 代码管理 ----

std::vector<MenuLine> codePad()
{
    Command check = batch("cccc.gif", 0, "", {prog("chkgjj11", {true, true})}, "xxerr1");
    return {
        sub("学校代码管理",
            {cmd("学校代码编辑", chooser("gjj11a")),
             cmd("学校代码校验", check),
             cmd("学校代码打印(格式一)", report({prog("genpxxdm", {kCodeTable}), preview("pxxjdm")}, RunPicture::Kept)),
             cmd("学校代码打印(格式二)", report({prog("genpxxdm1", {kCodeTable}), preview("pxxjdm1")}, RunPicture::Kept)),
             sep(),
             cmd("学校代码编辑(国家级)", chooser("gjj11aqg"))}),
        sub("教育行政管理部门代码管理",
            {cmd("教育行政管理部门代码编辑", chooser("prov_coda", {}, "combtem1", inLocal("prov_cod")))}),
        sub("学校举办者代码管理", {cmd("学校举办者代码编辑", chooser("xxjbza", {}, "combtem2", inLocal("xxjbz")))}),
        // The only way to the new-major editors: their pick lists are the catalogues' new majors.
        sub("专业代码管理", {cmd("研究生专业代码中新专业名称编辑", chooser("yjxzya", {}, "combtem3", inLocal("yjzydm"))),
                             cmd("高校专业代码中新专业名称编辑", chooser("gxxzya", {}, "combtem3", inLocal("gxzydm")))}),
        sep(),
        cmd("代码查看", window("cdxx")),
        sep(),
        cmd("5位学校代码置换", picker("repx5")),
        cmd("学校名称性质置换", picker("repxzdma")),
        sep(),
        cmd("待接收目录5位学校代码置换", window("repx5js")),
        cmd("待接收目录学校名称置换", window("repxmjs")),
        cmd("待接收目录办学类型置换", window("repbljs")),
        cmd("待接收目录学校举办者置换", window("repjbzjs")),
        sep(),
        cmd("代码表中多余代码检测", special(Special::Detect, {prog("chkgjddm")}, "gjddm")),
        cmd("代码表中学校名称置换", window("repxm11")),
        cmd("代码表中学校办学类型置换", window("repbl11")),
        cmd("代码表中学校举办者置换", window("repjbz11")),
        blankLine(),
    };
}

// ---- pad 2: 数据编辑 ----

std::vector<MenuLine> entryPad()
{
    return groupSubmenus([](const Form& f) { return cmd(formPrompt(f), chooser(gjj(f) + "a")); });
}

// ---- pad 3: 数据校验 ----

Command lastYear(std::vector<Step> steps, std::string window)
{
    Command c = special(Special::LastYear, std::move(steps), std::move(window));
    c.waitNote = "正在进行与上年数据核查，请稍候。。。";
    return c;
}

std::vector<MenuLine> checkPad()
{
    return {
        cmd("数据完整性检测", batch("wzx.gif", 0, "", {prog("chkgjint")}, "xxerr4")),
        cmd("查数据库中的校数", special(Special::SchoolCount, {prog("datacl")}, "xxerr9")),
        sep(),
        cmd("全部数据校验", window("check")),
        cmd("全部数据校验（不校验机构代码）", window("check_nj")),
        sep(),
        sub("单一学校校验",
            {cmd("选择学校代码", picker("dmcheckx")),
             sep(),
             cmd("全部校验", batch("cccc.gif", 45, "[基表数据检测报告]", fullCheck(Schools::Current), "xxerr1")),
             cmd("基表单表校验", window("chk1j"))}),
        sep(),
        sub("与上年数据核查(格式一)",
            {cmd("普通高等学校与上年数据核查(格式一)", lastYear({prog("chkgxhis1a"), prog("chkgxhis1a1")}, "sndz")),
             cmd("成人高等学校与上年数据核查(格式一)", lastYear({prog("chkcrhis1a")}, "sndzcr")),
             cmd("民办其他高等教育机构与上年数据核查(格式一)", lastYear({prog("chkmbhis1")}, "sndzmb"))}),
        sub("与上年数据核查(格式二)",
            {cmd("普通高等学校与上年数据核查", window("flag2gx")),
             cmd("成人高等学校与上年数据核查", window("flag2cr")),
             cmd("民办的其他高等教育机构与上年数据核查", window("flag2mb")),
             cmd("研究生培养机构与上年数据核查", window("flag2yj"))}),
        sep(),
        cmd("数据校验信息传送到EXCEL", window("excelxxerr")),
    };
}

// ---- pad 4: 数据汇总 ----

std::vector<MenuLine> summaryPad()
{
    auto basic = [](const char* program) { return batch("jbqk.gif", 0, "", {prog(program)}, "xxerr2"); };
    return {
        cmd("全部数据汇总", batch("kkkk.gif", 45, "[数据汇总报告]", summaryRun(Scope::Jurisdiction), "xxerr2")),
        sep(),
        cmd("综表单表生成", window("genz1")),
        sep(),
        sub("基本情况表生成",
            {cmd("选择按何种方式分类", window("jbqksort")),
             sep(),
             cmd("普通高校基本情况(普通本专科)", basic("gengxjbqk")),
             cmd("成人高校基本情况(成人本专科)", basic("gencrjbqk")),
             cmd("民办的其他高等教育机构基本情况", basic("genmbjbqk")),
             cmd("研究生培养机构基本情况", basic("genyjjbqk"))}),
        sep(),
        cmd("全部数据汇总(国家级)", batch("kkkk.gif", 45, "[数据汇总报告]", summaryRun(Scope::National), "xxerr2")),
    };
}

// ---- pads 5 to 7: 基表过录, 基表迭加, 综表过录 ----

std::vector<MenuLine> basePad(BaseRun run)
{
    const bool transcription = run == BaseRun::Transcription;
    const std::string word = transcription ? "过录" : "迭加";
    return {
        cmd("选择按何种代码" + word, window("djgllevl")),
        sep(),
        cmd("全部基表" + word, batch(transcription ? "gggg.gif" : "dddd.gif", 45, "[基表" + word + "表生成报告]",
                                     baseRun(run), transcription ? "xxerr3" : "xxerr6")),
        cmd("单表基表" + word, window(transcription ? "glj1" : "djj1")),
    };
}

std::vector<MenuLine> transcriptionPad()
{
    std::vector<MenuLine> national;
    for (const std::string& code : summaries())
        if (nationalVariant(code))
            national.push_back(cmd("高综" + std::string(code) + "过录",
                                   batch("gggg.gif", 0, "", {prog("gglgjz" + std::string(code) + "qg", {true})},
                                         "xxerr3")));
    return {
        cmd("全部综表过录", batch("gggg.gif", 45, "[综表过录表生成报告]", transcriptionRun(Scope::Jurisdiction), "xxerr3")),
        sep(),
        cmd("综表单表过录", window("glz1")),
        sep(),
        cmd("全部综表过录(国家级)", batch("gggg.gif", 45, "[综表过录表生成报告]", transcriptionRun(Scope::National), "xxerr3")),
        sep(),
        sub("综表单表过录(国家级)", std::move(national)),
    };
}

// ---- pad 8: 预览打印报表 ----

std::vector<Step> blankFormSteps(const Form& f, BlankForm form)
{
    std::vector<Step> s;
    const std::string table = inLocal("p" + gjj(f));
    switch (f.blank) {
    case BlankPrep::Emptied: s.push_back(Step{Step::Kind::Empty, table, {}}); break;
    case BlankPrep::Rows: s.push_back(prog("genpremp", {table, gjj(f)})); break;
    case BlankPrep::Majors: s.push_back(prog("genprepz", {table, gjj(f)})); break;
    case BlankPrep::Rows3: s.push_back(prog("genpremp1", {table, gjj(f)})); break;
    }
    if (form == BlankForm::Previewed)
        s.push_back(preview(std::string(f.blankSingle)));
    else
        for (std::string_view l : f.blankBatch)
            s.push_back(print(std::string(l)));
    return s;
}

std::vector<MenuLine> blankFormsMenu()
{
    std::vector<Step> all;
    for (const Form& f : forms())
        for (Step& s : blankFormSteps(f, BlankForm::Printed))
            all.push_back(std::move(s));

    std::vector<MenuLine> lines = {cmd("全部基表空表打印", report(std::move(all), RunPicture::Idle)), sep(),
                                   cmd(formPrompt(forms().front()), report(blankFormSteps(forms().front(), BlankForm::Previewed), RunPicture::Kept))};
    for (MenuLine& l : groupSubmenus([](const Form& f) { return cmd(formPrompt(f), report(blankFormSteps(f, BlankForm::Previewed), RunPicture::Kept)); }))
        lines.push_back(std::move(l));
    lines.push_back(sep());

    // Continuation sheets of the per-major forms; 211 has a shorter prompt.
    std::vector<MenuLine> sheets;
    for (const Form& f : forms())
        if (f.perMajor()) {
            const std::string prompt = f.num == "211" ? "高基211 研究生分专业学生数" : formPrompt(f);
            sheets.push_back(cmd(prompt, report({prog("genprep1", {inLocal("p" + gjj(f))}),
                                                 print("epgjj" + std::string(f.num) + "x")},
                                                RunPicture::Idle)));
        }
    lines.push_back(sub("分专业表续表打印(直接打印)", std::move(sheets)));
    return lines;
}

// One school's base tables, straight to the printer; by discipline or by major.
Command oneSchoolPrint(PerMajor perMajor)
{
    std::vector<Step> s;
    for (const Form& f : forms()) {
        const std::string t = gjj(f), p = inLocal("p" + t);
        if (perMajor == PerMajor::ByDiscipline && f.perMajor()) {
            s.push_back(prog("genfkdy" + std::string(f.num)));
            s.push_back(prog("genprdax", {inLocal(t + "fk"), p}));
            s.push_back(print("p" + t + "fk"));
            continue;
        }
        s.push_back(prog("genprdax", {inData(t), p}));
        s.push_back(print("p" + t));
        if (f.num == "91")
            s.push_back(print("pgjj91x"));
    }
    return report(std::move(s), RunPicture::Idle);
}

std::vector<MenuLine> basePrintMenu()
{
    std::vector<MenuLine> pages, disciplines;
    for (const Form& f : forms())
        if (f.perMajor()) {
            const std::string n(f.num), t = gjj(f);
            pages.push_back(cmd("高基" + n + "表分页打印", window("prj" + n + "fy")));
            disciplines.push_back(cmd("高基" + n + "表 分科预览打印",
                                      report({prog("genfkdy" + n), prog("genprdax", {inLocal(t + "fk"), inLocal("p" + t)}),
                                              preview("p" + t + "fk")},
                                             RunPicture::Idle)));
        }
    return {
        cmd("选择学校代码", picker("dmprdax")),
        sep(),
        cmd("一所学校全部基表打印（分专业表分专业打印）", oneSchoolPrint(PerMajor::ByMajor)),
        cmd("一所学校全部基表打印（分专业表分科打印）", oneSchoolPrint(PerMajor::ByDiscipline)),
        cmd("一所学校选定基表打印", window("prj1tabn")),
        sep(),
        cmd("全部基表直接打印（只打印有数据的基表）", window("prjnetabnp")),
        cmd("全部基表预览打印（只打印有数据的基表）", window("prjnetabn")),
        sep(),
        sub("分专业表 分页打印", std::move(pages)),
        sub("分专业表 分科预览打印", std::move(disciplines)),
    };
}

std::vector<MenuLine> blankSummaryMenu()
{
    std::vector<Step> all;
    for (const std::string& code : summaries()) {
        const std::string n(code), z = "gjz" + n, p = inLocal("p" + z);
        if (n == "11" || n == "315")
            continue;
        if (n == "921" || n == "922") {
            all.push_back(prog("genpremp1", {p, z}));
            all.push_back(print("p" + z + "k"));
            continue;
        }
        all.push_back(prog("genpremp", {p, z}));
        if (n == "12")
            all.push_back(Step{Step::Kind::Empty, inLocal("pgjz11"), {}});
        all.push_back(print("p" + z));
    }
    return {
        cmd("全部综表空表打印", report(std::move(all), RunPicture::Idle)),
        sep(),
        cmd("综表空表选定表打印", window("prze1tab")),
        cmd("高综921 民办高校、独立学院校园占地权属情况",
            report({prog("genpremp1", {inLocal("pgjz921"), std::string("gjz921")}), preview("pgjz921k")}, RunPicture::Kept)),
        cmd("高综922 民办高校、独立学院建筑面积权属情况",
            report({prog("genpremp1", {inLocal("pgjz922"), std::string("gjz922")}), preview("pgjz922k")}, RunPicture::Kept)),
    };
}

std::vector<MenuLine> summaryPrintMenu()
{
    std::vector<Step> all;
    for (const std::string& code : summaries()) {
        const std::string z = "gjz" + std::string(code);
        if (code == "11")
            continue;
        all.push_back(prog("genprdaz", {inData(z), inLocal("p" + z), code == "12"}));
        all.push_back(print("p" + z));
    }
    return {
        cmd("全部综表打印", report(std::move(all), RunPicture::Idle)),
        cmd("选定综表打印", window("prz1tabn")),
        sep(),
        cmd("全部综表直接打印（只打印有数据的综表）", window("prznetabnp")),
        cmd("全部综表预览打印（只打印有数据的综表）", window("prznetabn")),
    };
}

std::vector<MenuLine> basicPrintMenu()
{
    return {
        cmd("普通高校基本情况(普通本专科)", report({preview("gxjbqk")}, RunPicture::Kept)),
        cmd("成人高校基本情况(成人本专科)", report({preview("crjbqk")}, RunPicture::Kept)),
        cmd("民办的其他高等教育机构基本情况", report({preview("mbjbqk")}, RunPicture::Kept)),
        cmd("研究生培养机构基本情况", report({preview("yjjbqk")}, RunPicture::Kept)),
    };
}

std::vector<MenuLine> transcriptionPrintMenu()
{
    std::vector<Step> all;
    for (const std::string& code : summaries()) {
        const std::string z = "gjz" + std::string(code);
        if (code == "11")
            continue;
        std::vector<std::string> layouts = {"p" + z};
        if (code == "12")
            layouts = {"pgjz12gl"};
        if (code == "91")
            layouts = {"pgjz91gl", "pgjz91glx"};
        for (const std::string& l : layouts)
            all.push_back(prog("glprglqb", {inLocal("gl" + z + ".dbf"), inLocal("p" + z + ".dbf"), inReports(l), z}));
    }
    return {
        cmd("过录表打印编号设定与零值选择", window("glbh1")),
        sep(),
        cmd("全部综表过录表打印", report(std::move(all), RunPicture::Idle)),
        cmd("综表过录表选定表打印", window("przgtabn")),
    };
}

std::vector<MenuLine> baseTranscriptionPrintMenu()
{
    std::vector<Step> all;
    for (const Form& f : forms())
        if (f.transcribed()) {
            const std::string t = gjj(f);
            all.push_back(prog("glprjgqb", {inLocal("gl" + t + ".dbf"), inLocal("p" + t + ".dbf"), inReports("glp" + t), t}));
        }
    return {
        cmd("过录表打印编号设定与零值选择", window("glbh")),
        sep(),
        cmd("全部基表过录表打印", report(std::move(all), RunPicture::Idle)),
        cmd("基表过录表选定表打印", window("prjgtabn")),
    };
}

std::vector<MenuLine> overlayPrintMenu()
{
    std::vector<Step> all;
    for (const Form& f : forms())
        if (f.transcribed()) {
            const std::string t = gjj(f);
            all.push_back(prog("genprdaz", {inLocal("gl" + t), inLocal("p" + t), false}));
            all.push_back(print("glp" + t));
        }
    return {
        cmd("全部基表迭加表打印", report(std::move(all), RunPicture::Idle)),
        cmd("基表迭加表选定表打印", window("prjdtabn")),
    };
}

std::vector<MenuLine> printPad()
{
    return {
        cmd("设置默认打印机", window("commdlog")),
        sep(),
        sub("基表空表打印", blankFormsMenu()),
        sub("综表空表打印", blankSummaryMenu()),
        sep(),
        sub("基表打印", basePrintMenu()),
        sub("综表打印", summaryPrintMenu()),
        sub("基本情况表打印", basicPrintMenu()),
        sep(),
        sub("综表过录表打印", transcriptionPrintMenu()),
        sub("基表过录表打印", baseTranscriptionPrintMenu()),
        sub("基表迭加表打印", overlayPrintMenu()),
    };
}

// ---- pad 9: 数据管理 ----

// The single-table send or receive pull-down: 高基11, then the four groups.
std::vector<MenuLine> singleTableMenu(Direction direction)
{
    const bool send = direction == Direction::Send;
    const std::string target = send ? "sendtabn" : "recetabn";
    std::vector<MenuLine> lines;
    lines.push_back(send ? cmd("高基11 代码上报", window("sendtabn", {std::string("gjj11"), std::string("高基11")}))
                         : cmd("高基11 代码接收", window("rececd")));
    for (MenuLine& l : groupSubmenus([&](const Form& f) {
             return cmd(formPrompt(f), window(target, {gjj(f), "高基" + std::string(f.num)}));
         }))
        lines.push_back(std::move(l));
    return lines;
}

std::vector<MenuLine> managementPad()
{
    Command upload = special(Special::Upload, fullCheck(Schools::All, "chkgjj11_nj"), "sderrgjj");
    upload.picture = "cccc.gif";
    upload.headerBlanks = 25;
    upload.headerTitle = "[基表数据检测报告]";
    upload.question = "上报前是否进行数据校验?";
    upload.otherWindow = "sendgjj";

    Command startSheet = special(Special::StartSpreadsheet);
    startSheet.waitNote = "正在启动EXCEL，请稍候。。。";

    return {
        sub("数据清空",
            {cmd("全部基表数据清空", window("delalli")),
             cmd("全部基表数据、代码清空", window("delall")),
             cmd("选定基表数据清空", window("deltabn")),
             cmd("全部综表、过录表、打印表数据清空", window("delzallx"))}),
        sub("数据删除",
            {cmd("选择学校代码", picker("delxxdm")),
             sep(),
             cmd("删除一所学校的所有表（保留代码）", window("del1alld")),
             cmd("删除本省以外代码和基表数据", window("delbswda")),
             cmd("删除本校以外代码", window("delbxwcd")),
             cmd("删除一所学校的代码和所有表", window("del1all")),
             cmd("删除一所学校的选定表", window("del1tabn")),
             cmd("删除基表中所有代码为空的记录", window("del1kall")),
             sep(),
             cmd("删除一所学校的代码", window("del1dm"))}),
        sep(),
        sub("数据上报",
            {cmd("全部基表数据上报", upload),
             cmd("选定基表数据上报", window("sendtabn1")),
             sub("基表单表数据上报", singleTableMenu(Direction::Send)),
             sep(),
             cmd("全部综表数据上报", window("sendgjz")),
             sep(),
             cmd("全部基表过录表数据上报", window("sendglgjj")),
             sep(),
             cmd("全部综表过录表数据上报", window("sendglgjz"))}),
        sub("数据接收",
            {cmd("全部基表数据接收", window("recej_n")),
             sub("基表单表数据接收", singleTableMenu(Direction::Receive)),
             cmd("全部基表数据接收(只接收普高、成高)", window("recej_nt")),
             cmd("全部基表数据接收(只接收科研机构)", window("recej_nt8")),
             sep(),
             cmd("无条件接收全部基表", window("recewtj")),
             cmd("无条件接收地方所属院校全部基表", window("recwtjdf")),
             sep(),
             cmd("无条件接收民办普通高校全部基表", window("recwtjmbpg")),
             cmd("无条件接收地方所属公办普通高校全部基表", window("recwtjgbpg"))}),
        sub("数据查看",
            {cmd("查看数据库中的基表内容", window("dabrowj")),
             cmd("查看数据库中的综表内容", window("dabrowz")),
             cmd("查看基表过录表内容", window("dabrowjg")),
             cmd("查看综表过录表的内容", window("dabrowzg")),
             cmd("查看上报文件夹的内容", window("dabrows")),
             cmd("查看接收文件夹的内容", window("dabrowjs")),
             cmd("查看A盘中.dbf文件的内容", window("dabrowa"))}),
        sep(),
        cmd("资源管理器", window("explore")),
        cmd("重新索引", window("reindex1")),
        cmd("调查年度设定", window("year1")),
        sep(),
        cmd("全部基表数据传送到EXCEL", window("excelallj")),
        cmd("全部基表数据传送到EXCEL(带表头)", window("exceljbt")),
        cmd("全部基表数据传送到EXCEL(带表头)并打印", window("excljbtp")),
        cmd("选定基表单表数据传送到EXCEL(带表头)", window("excelj1bt")),
        sep(),
        cmd("全部基表过录(迭加)表数据传送到EXCEL", window("excelaljg")),
        cmd("全部基表过录表(迭加)数据传送到EXCEL(带表头)", window("exceljgb")),
        cmd("全部基表过录表(迭加)数据传送到EXCEL(带表头)并打印", window("excljgbp")),
        cmd("选定基表过录表(迭加)单表数据传送到EXCEL(带表头)", window("excelj1gb")),
        sep(),
        cmd("全部综表数据传送到EXCEL", window("excelallz")),
        cmd("全部综表数据传送到EXCEL(带表头)", window("excelzbt")),
        cmd("全部综表数据传送到EXCEL(带表头)并打印", window("exclzbtp")),
        cmd("选定综表单表数据传送到EXCEL(带表头)", window("excelz1bt")),
        sep(),
        cmd("全部基本情况表传送到EXCEL", window("exceljbqk")),
        cmd("全部基本情况表传送到EXCEL(带表头)", window("excjbqkb")),
        sep(),
        cmd("全部综表过录表数据传送到EXCEL", window("excelalzg")),
        cmd("全部综表过录表数据传送到EXCEL(带表头)", window("excelzgb")),
        cmd("全部综表过录表数据传送到EXCEL(带表头)并打印", window("exclzgbp")),
        cmd("综表过录表单表数据传送到EXCEL(带表头)", window("excelz1gb")),
        sep(),
        sub("从EXCEL装入数据库",
            {cmd("从EXCEL装入全部基表数据", window("xls_dbf")), cmd("从EXCEL装入选定基表数据", window("xls1tabn"))}),
        cmd("启动EXCEL", startSheet),
        sep(),
        cmd("发送电子邮件", window("se_email")),
        cmd("链接到Harnel信息中心数据处", window("hyplink")),
    };
}

Pad pullDownPad(std::string prompt, char letter, std::vector<MenuLine> lines)
{
    Pad p;
    p.prompt = std::move(prompt);
    p.letter = letter;
    p.lines = std::move(lines);
    return p;
}

Pad commandPad(std::string prompt, char letter, WhileLocked whileLocked, Command c)
{
    Pad p;
    p.prompt = std::move(prompt);
    p.letter = letter;
    p.locked = whileLocked == WhileLocked::Disabled;
    p.command = std::move(c);
    return p;
}

void collect(const std::vector<MenuLine>& lines, std::vector<std::string>& path, std::vector<CommandRef>& out)
{
    for (const MenuLine& l : lines) {
        if (l.kind == LineKind::Command) {
            path.push_back(l.prompt);
            out.push_back({path, &l.command});
            path.pop_back();
        } else if (l.kind == LineKind::Submenu) {
            path.push_back(l.prompt);
            collect(l.lines, path, out);
            path.pop_back();
        }
    }
}

}  // namespace

const std::vector<Pad>& menuTable()
{
    static const std::vector<Pad> pads = {
        pullDownPad("代码管理", 'A', codePad()),
        pullDownPad("数据编辑", 'B', entryPad()),
        pullDownPad("数据校验", 'C', checkPad()),
        pullDownPad("数据汇总", 'D', summaryPad()),
        pullDownPad("基表过录", 'J', basePad(BaseRun::Transcription)),
        pullDownPad("基表迭加", 'K', basePad(BaseRun::Overlay)),
        pullDownPad("综表过录", 'E', transcriptionPad()),
        pullDownPad("预览打印报表", 'F', printPad()),
        pullDownPad("数据管理", 'G', managementPad()),
        commandPad("系统帮助", 'I', WhileLocked::Usable, special(Special::Help)),
        commandPad("返    回", 'R', WhileLocked::Disabled, special(Special::Return, {}, "provsele")),
    };
    return pads;
}

std::vector<CommandRef> allCommands()
{
    std::vector<CommandRef> out;
    std::vector<std::string> path;
    for (const Pad& p : menuTable()) {
        path.assign(1, p.prompt);
        if (p.lines.empty())
            out.push_back({path, &p.command});
        else
            collect(p.lines, path, out);
    }
    return out;
}

bool isEntryGrid(std::string_view name)
{
    return std::any_of(forms().begin(), forms().end(),
                       [name](const Form& f) { return f.checked() && gjj(f) + "b" == name; });
}

std::string joinPath(const std::vector<std::string>& path)
{
    std::string s;
    for (const std::string& p : path) {
        if (!s.empty())
            s += " > ";
        s += p;
    }
    return s;
}

const Command* findCommand(std::string_view path)
{
    for (const CommandRef& r : allCommands())
        if (joinPath(r.path) == path)
            return r.command;
    return nullptr;
}

}  // namespace qv::shell
