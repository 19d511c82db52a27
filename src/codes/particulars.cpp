// The particulars of the three code editors.
#include "codes/editor.h"

#include "engine/text.h"
#include "model/layout.h"
#include "model/globals.h"
#include "shell/control.h"

namespace qv::codes {

namespace {

std::optional<engine::Record> lookUp(engine::Table& t, std::string_view codeField, std::string_view code)
{
    if (const std::optional<std::size_t> i = firstRow(t, codeField, code))
        return t.record(*i);
    return std::nullopt;
}

void handOverSchool(const std::string& code, CodeSource)
{
    engine::Table gjj11 = model::openTable("gjj11");
    const std::optional<engine::Record> r = lookUp(gjj11, "xxdm", code);
    auto value = [&](const char* f) { return r ? r->trimmed(f) : std::string(); };
    {
        engine::Table t = model::openTable("xxflag1");
        engine::Record f = t.record(0);
        f.setText("xxdm", code);
        for (const char* name : {"xxmc", "bxlxname", "xzlbname", "xxjbz", "xxjbzname", "xz"})
            f.setText(name, value(name));
        f.setText("combxxdm", code);
        f.setLogical("savecod1", false);
        t.save();
    }
    setCurrentSchool(code);
}

void handOverDepartment(const std::string& code, CodeSource)
{
    engine::Table prov = model::openTable("prov_cod");
    const std::optional<engine::Record> r = lookUp(prov, "code1", code);
    const std::string name = r ? r->trimmed("name1") : std::string();
    shell::setControl("xxflag1", {{"provcode", code}, {"provname", name}, {"combdist", code}});
    shell::setControl("xxdm1", {{"chkdist", code}, {"deldist", code}, {"xxqhm", code}});
}

void handOverSponsor(const std::string& code, CodeSource from)
{
    shell::setControl("xxflag1", {{"xxjbz", code}, {"xxjbzname", ""}});
    if (from == CodeSource::Picked) {
        shell::setControl("xxflag1", {{"combdist", code}});
        shell::setControl("xxdm1", {{"chkdist", code}, {"deldist", code}, {"xxqhm", code}});
    }
}

// The buttons of the department and sponsor editors.
std::vector<ButtonSpec> unitButtons(const std::string& nextTooltip)
{
    return {
        {"", "计算器", Action::Calculator},
        {"浏览\\<B", "保存并浏览表中全部数据，功能键ALT+B", Action::Browse},
        {"下一个\\<N", nextTooltip, Action::Next},
        {"代码校验\\<T", "保存并进行代码校验，功能键ALT+T", Action::Check, Enabled::Never},
        {"代码打印\\<P", "保存并预览打印代码，功能键ALT+P", Action::Print, Enabled::Never},
        {"保存\\<S", "保存，功能键ALT+S", Action::Save},
        {"作废\\<C", "作废本次输入或修改，重新输入，功能键ALT+C", Action::Cancel},
        {"退出\\<X", "退出本表，功能键ALT+X", Action::Exit},
    };
}

}  // namespace

void setCurrentSchool(const std::string& code)
{
    shell::setControl("xxdm1", {{"chkxxdm", code}, {"delxxdm", code}, {"xxdm", code}});
    shell::setControl("flag1", {{"xxdm", code}});
}

const EditorSpec& schoolSpec()
{
    static const EditorSpec s = [] {
        EditorSpec e;
        e.kind = EditorKind::School;
        e.chooser = "gjj11a";
        e.editor = "gjj11b";
        e.chooserTitle = "高基11  基本情况";
        e.editorTitle = "高基11  学校（机构）基本情况";
        e.table = "gjj11";
        e.codeField = "xxdm";
        e.nameField = "xxmc";
        e.mask = "99999";
        e.builder = "combtemp";
        e.pickLabel = "选择学校代码";
        e.typeLabel = "输入学校代码";
        e.codeLabel = "学校（机构）代码";
        e.addCaption = "添加学校";
        e.addTooltip = "若组合框中没有你要选择的学校时，点击此按钮";
        e.presetField = "combxxdm";
        e.pickEmpty = "学校代码为空，请重新选择或按《添加学校》按钮后输入学校代码！";
        e.pickShort = "学校代码不完整，请补充！";
        e.typedEmpty = "学校代码为空，请输入学校代码！";
        e.typedShort = "学校代码输入不完整，请补充！";
        e.badKind = "学校代码第一位输入错误，请重新输入！";
        e.columns = {
            {"xxmc", "学校（机构）名称"},          {"ywmc", "学校(机构)英文名称"},
            {"xxqhm", "学校(机构)地址代码", "999999"}, {"xxdz", "学校(机构)地址"},
            {"provcode", "学校(机构)行政辖区代码"}, {"provname", "学校(机构)行政辖区名称"},
            {"yzbm", "邮政编码", "999999"},        {"lxdh", "电话号码", "", 20},
            {"czdh", "传真号码", "", 20},          {"zydz", "校园(局域)网域名"},
            {"dzxx", "单位电子信箱"},              {"tbrdzxx", "填表人电子信箱"},
            {"xxxz", "校长"},                      {"tbr", "填表人"},
        };
        e.buttons = {
            {"|F2", "计算器，功能键F2", Action::Calculator},
            {"浏览\\<B|F3", "保存并浏览表中全部数据，功能键ALT+B", Action::Browse, Enabled::OnceSaved},
            {"下一所\\<N|F4", "保存，进入下一所学校，功能键ALT+N", Action::Next, Enabled::OnceSaved},
            {"代码校验\\<T|F5", "保存并进行代码校验，功能键ALT+T", Action::Check, Enabled::OnceSaved},
            {"代码打印\\<P|F6", "保存并预览打印代码，功能键ALT+P", Action::Print, Enabled::OnceSaved},
            {"保存置换\\<S|F7", "保存，同步置换，同步删除，功能键ALT+S", Action::SaveReplace},
            {"作废\\<C|F8", "作废本次输入或修改，重新输入，功能键ALT+C", Action::Cancel},
            {"退出\\<X|F9", "退出本表，功能键ALT+X", Action::Exit},
            {"分校合并\\<M|F10", "保存，分校合并高基11表，功能键F10或ALT+M", Action::Merge, Enabled::OnceSaved, "|F10"},
        };
        e.codeControl = "xxdm";
        e.browseTitle = "浏览高基11";
        e.handOver = handOverSchool;
        return e;
    }();
    return s;
}

// The national pair: no organisation-code box, a lighter 保存置换, the
// chain going on through the general pair, and a chooser of its own grid
// headings and read-only lists.
const EditorSpec& nationalSchoolSpec()
{
    static const EditorSpec s = [] {
        EditorSpec e = schoolSpec();
        e.chooser = "gjj11aqg";
        e.editor = "gjj11bqg";
        e.typedEditor = "gjj11b";
        e.reopenEditor = "gjj11b";
        e.nextChooser = "gjj11a";
        e.kind = EditorKind::NationalSchool;
        e.chooserColumns = e.columns;
        e.chooserColumns[4].header = "学校(机构)所属省市代码";
        e.chooserColumns[5].header = "学校(机构)所属省市名称";
        e.chooserTypes = {"10培养研究生的科研机构", "11普通高等学校：大学", "12普通高等学校：学院",
                          "13普通高等学校：高职（专科）", "21普通高等学校：", "41成人高等学校：",
                          "42成人高等学校：", "43成人高等学校：", "44成人高等学校：", "45成人高等学校：",
                          "46成人高等学校：", "49成人高等学校：", "51", "52"};
        e.chooserNatures = {"01综合大学", "02理工院校", "03农林院校", "04林业院校", "05医药院校",
                            "06师范院校", "07语文院校", "08财经院校", "09政法院校", "10体育院校",
                            "11艺术院校", "12民族院校", "13高职院校"};
        return e;
    }();
    return s;
}

const EditorSpec& departmentSpec()
{
    static const EditorSpec s = [] {
        EditorSpec e;
        e.kind = EditorKind::Unit;
        e.chooser = "prov_coda";
        e.editor = "prov_codb";
        e.chooserTitle = e.editorTitle = "教育行政管理部门代码编辑";
        e.table = "prov_cod";
        e.codeField = "code1";
        e.nameField = "name1";
        e.mask = "99";
        e.builder = "combtem1";
        e.pickLabel = "选择单位代码";
        e.codeLabel = "单位代码";
        // The pick window has no add button: the message names the one it has.
        e.pickEmpty = "单位代码为空，请重新选择单位代码后按《进入编辑》按钮！";
        e.pickShort = "单位代码不完整，请补充！";
        e.columns = {
            {"name1", "单位名称"}, {"yzbm", "邮政编码"}, {"dwdz", "详细地址"}, {"lxdh", "联系电话", "", 20},
            {"dzxx", "电子信箱"}, {"dwfzr", "单位负责人"}, {"tbr", "填表人"},
        };
        e.buttons = unitButtons("保存，进入下一个单位，功能键ALT+N");
        e.codeControl = "provcode";
        e.browseTitle = "浏览行政辖区代码表";
        e.handOver = handOverDepartment;
        e.onEditorExit = copyDepartments;
        e.validate = [](const std::string& code, const FieldGetter& row) { return validateDepartment(code, row); };
        return e;
    }();
    return s;
}

const EditorSpec& sponsorSpec()
{
    static const EditorSpec s = [] {
        EditorSpec e;
        e.kind = EditorKind::Unit;
        e.chooser = "xxjbza";
        e.editor = "xxjbzb";
        e.chooserTitle = e.editorTitle = "学校举办者代码编辑";
        e.table = "xxjbz";
        e.codeField = "xxjbz";
        e.nameField = "xxjbzname";
        e.mask = "999";
        e.builder = "combtem2";
        e.pickLabel = "选择学校举办者代码";
        e.typeLabel = "输入学校举办者代码";
        e.codeLabel = "学校举办者代码";
        e.addCaption = "添加举办者";
        e.addTooltip = "若组合框中没有你要选择的学校时，点击此按钮";
        e.pickEmpty = "学校举办者代码为空，请重新选择或按《添加学校举办者》按钮后输入学校举办者代码！";
        e.pickShort = "学校举办者代码不完整，请补充！";
        e.typedEmpty = "学校举办者代码为空，请输入学校举办者代码！";
        e.typedShort = "学校举办者代码输入不完整，请补充！";
        e.columns = {{"xxjbz", "学校举办者代码"}, {"xxjbzname", "学校举办者名称"}};
        e.buttons = unitButtons("保存，进入下一个单位，功能键ALT+N");
        e.codeControl = "xxjbz";
        e.browseTitle = "浏览学校举办者代码表";
        e.handOver = handOverSponsor;
        e.onEditorExit = rebuildSponsorList;
        e.onChooserExit = rebuildSponsorList;
        e.validate = [](const std::string& code, const FieldGetter& row) { return validateSponsor(code, row); };
        return e;
    }();
    return s;
}

namespace {

// The new-major pairs: a picker over the catalogue's new majors and an editor
// of their names; no code is added, removed or changed.
EditorSpec majorSpec(const std::string& chooser, const std::string& editor, const std::string& title,
                     const std::string& table, const std::string& mask, const std::string& pickedNameHeader,
                     const std::string& browseTitle)
{
    EditorSpec e;
    e.kind = EditorKind::NewMajor;
    e.chooser = chooser;
    e.editor = editor;
    e.chooserTitle = e.editorTitle = title;
    e.table = table;
    e.codeField = "zydm";
    e.nameField = "zydmname";
    e.pickCode = "zydmcode";
    e.pickName = "zydmname";
    e.mask = mask;
    e.minCode = 6;
    e.builder = "combtem3";
    e.pickLabel = "选择专业代码";
    e.codeLabel = "专业代码";
    e.pickEmpty = "专业代码为空，请重新选择！";
    e.pickShort = "专业代码不完整，请补充！";
    e.enterTooltip.clear();
    e.inView = [](const engine::Record& r) { return isNewMajor(r.trimmed("zydm")); };
    e.columns = {{"zydm", "专业代码"}, {"zydmname", "专业名称"}};
    e.chooserColumns = {{"zydm", "专业代码"}, {"zydmname", pickedNameHeader}};
    e.buttons = {
        {"", "计算器", Action::Calculator},
        {"浏览\\<B", "", Action::Browse},
        {"下一个\\<N", "", Action::Next},
        {"代码校验\\<T", "", Action::Check, Enabled::Never},
        {"代码打印\\<P", "", Action::Print, Enabled::Never},
        {"保存\\<S", "", Action::Save},
        {"作废\\<C", "", Action::Cancel},
        {"退出\\<X", "", Action::Exit},
    };
    e.codeControl = "zydmcode";
    e.browseTitle = browseTitle;
    e.handOver = [](const std::string& code, CodeSource) {
        shell::setControl("xxflag1", {{"zydmcode", code}, {"combzydm", code}, {"zydmname", ""}});
    };
    e.onEditorOpen = [] {
        auto& d = model::globals().d;
        d[11] = shell::controlText("xxflag1", "zydmcode");
        d[12] = shell::controlText("xxflag1", "zydmname");
    };
    e.validate = [](const std::string& code, const FieldGetter& row) { return validateMajor(code, row); };
    return e;
}

}  // namespace

const EditorSpec& graduateMajorSpec()
{
    static const EditorSpec s = majorSpec("yjxzya", "yjxzyb", "研究生专业代码中新专业名称编辑", "yjzydm", "999999",
                                          "专业代码名称", "浏览研究生专业代码表");
    return s;
}

const EditorSpec& collegeMajorSpec()
{
    static const EditorSpec s = [] {
        EditorSpec e = majorSpec("gxxzya", "gxxzyb", "高校专业代码中新专业名称编辑", "gxzydm", "9999999", "专业名称",
                                 "浏览高校专业代码表");
        e.chooserState = Qt::WindowMaximized;
        return e;
    }();
    return s;
}

}  // namespace qv::codes
