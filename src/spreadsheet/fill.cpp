#include "spreadsheet/fill.h"

#include "engine/paths.h"
#include "model/messages.h"
#include "model/tablelist.h"
#include "xls/template.h"
#include "xls/templates.h"

#include <algorithm>

namespace qv::spreadsheet {

const FillFamily& fillFamily(Family f)
{
    static const FillFamily families[] = {
        {Family::Base, "d", "dgjj11.xls", "基表", "请选择基表！", "请选择要生成哪一张基表的数据：", 6},
        {Family::BaseTranscription, "dgl", "dglgjj212.xls", "基表过录表", "请选择基表！",
         "请选择要生成哪一张基表的数据：", 6},
        {Family::Summary, "d", "dgjz11.xls", "综表", "请选择表！", "请选择要生成哪一张综表：", 7},
        {Family::SummaryTranscription, "dgl", "dglgjz12.xls", "综表过录表", "请选择表！", "请选择要生成哪一张综表：",
         7},
    };
    for (const FillFamily& ff : families)
        if (ff.family == f)
            return ff;
    return families[0];
}

const std::vector<FillSpec>& fillSpecs()
{
    using F = Family;
    using S = FillScope;
    static const std::vector<FillSpec> specs = {
        {"exceljbt", F::Base, S::All, "数据传送到EXCEL", "将全部基表数据传送到带表头的EXCEL文件(dgjj**.xls)中"},
        {"excljbtp", F::Base, S::AllPrinted, "数据传送到EXCEL并打印",
         "将全部基表数据传送到带表头的EXCEL文件(dgjj**.xls)并打印"},
        {"excelj1bt", F::Base, S::One, "单表数据传送到EXCEL", "将基表数据传送到带表头的EXCEL文件(dgjj**.xls)中"},
        {"exceljgb", F::BaseTranscription, S::All, "数据传送到EXCEL",
         "将全部基表过录表数据传送到带表头的EXCEL文件(dglgjj**.xls)中"},
        {"excljgbp", F::BaseTranscription, S::AllPrinted, "数据传送到EXCEL并打印",
         "将全部基表过录表数据传送到带表头的EXCEL文件(dglgjj**.xls)并打印"},
        {"excelj1gb", F::BaseTranscription, S::One, "单表数据传送到EXCEL",
         "将基表过录表数据传送到带表头的EXCEL文件(dglgjj**.xls)中"},
        {"excelzbt", F::Summary, S::All, "数据传送到EXCEL", "将全部综表数据传送到带表头的EXCEL文件(dgjz**.xls)中"},
        {"exclzbtp", F::Summary, S::AllPrinted, "数据传送到EXCEL并打印",
         "将全部综表数据传送到带表头的EXCEL文件(dgjz**.xls)并打印"},
        {"excelz1bt", F::Summary, S::One, "数据传送到EXCEL", "将综表数据传送到带表头的EXCEL文件(dgjz**.xls)中"},
        {"excelzgb", F::SummaryTranscription, S::All, "数据传送到EXCEL",
         "将全部综表过录表数据传送到带表头的EXCEL文件(dglgjz**.xls)中"},
        {"exclzgbp", F::SummaryTranscription, S::AllPrinted, "数据传送到EXCEL并打印",
         "将全部综表过录表数据传送到带表头的EXCEL文件(dglgjz**.xls)并打印"},
        {"excelz1gb", F::SummaryTranscription, S::One, "单表数据传送到EXCEL",
         "将综表过录表数据传送到带表头的EXCEL文件(dglgjz**.xls)中"},
    };
    return specs;
}

const FillSpec* findFillSpec(std::string_view window)
{
    for (const FillSpec& s : fillSpecs())
        if (s.window == window)
            return &s;
    return nullptr;
}

std::optional<std::string> levelRefusal(Family family, const Level& level)
{
    switch (family) {
    case Family::Base:
        if (level.level == "3")
            return std::nullopt;
        if (level.level == "2")
            return "省级没有此功能！";
        if (level.level == "1")
            return "国家级没有此功能！";
        return "级别错误！";
    case Family::BaseTranscription:
        if (level.level == "1" || level.level == "2")
            return std::nullopt;
        if (level.level == "3")
            return "学校级没有此功能！";
        return "级别错误！";
    default:
        return std::nullopt;
    }
}

std::vector<std::string> chooserItems(Family family)
{
    switch (family) {
    case Family::Base:
        return baseCatalogue();
    case Family::BaseTranscription: {
        const auto& all = baseCatalogue();
        return {all.begin() + 1, all.begin() + 28};  // gjj211 .. gjj42
    }
    case Family::Summary:
        return summaryCatalogue();
    case Family::SummaryTranscription: {
        std::vector<std::string> v = summaryCatalogue();
        v.erase(v.begin());  // gjz11
        return v;
    }
    }
    return {};
}

namespace {

// The tables of the family in the table list's order.
std::vector<std::string> familyList(Family f)
{
    std::vector<std::string> out;
    for (const std::string& t : model::tableList(prefixOf(f))) {
        if (t == "gjj93")
            continue;
        if (f == Family::BaseTranscription && (t == "gjj11" || t == "gjj91"))
            continue;
        if (f == Family::SummaryTranscription && t == "gjz11")
            continue;
        out.push_back(t);
    }
    return out;
}

bool mapped(Family f, const std::string& t)
{
    return (f == Family::Base && (t == "gjj11" || t == "gjj91")) || (f == Family::Summary && t == "gjz11");
}

FillTable tableOf(const FillSpec& spec, const std::string& t)
{
    FillTable ft;
    ft.table = t;
    const bool majors = perMajor(t);
    switch (spec.family) {
    case Family::Base:
        ft.source = engine::dataDir() / t;
        ft.firstField = mapped(spec.family, t) ? 0 : majors ? 12 : 11;
        ft.ownSchool = true;
        // The mapped major code stays out but in the printing window.
        if (majors && spec.scope != FillScope::AllPrinted)
            ft.leaveOut = {"zydmdz", "zydmnamedz"};
        break;
    case Family::BaseTranscription:
        ft.source = engine::localDir() / ("gl" + t);
        ft.firstField = majors ? 14 : 13;
        break;
    case Family::Summary:
        ft.source = engine::dataDir() / t;
        ft.firstField = mapped(spec.family, t) ? 0 : 4;
        break;
    case Family::SummaryTranscription:
        ft.source = engine::localDir() / ("gl" + t);
        ft.firstField = 4;
        break;
    }
    ft.output = std::string(fillFamily(spec.family).output) + t + ".xls";
    return ft;
}

}  // namespace

std::vector<FillTable> fillTables(const FillSpec& spec, const std::string& chosen)
{
    std::vector<FillTable> out;
    if (spec.scope == FillScope::One) {
        if (!chosen.empty())
            out.push_back(tableOf(spec, chosen));
        return out;
    }
    const std::vector<std::string> list = familyList(spec.family);
    auto has = [&](const char* t) { return std::find(list.begin(), list.end(), t) != list.end(); };
    switch (spec.family) {
    case Family::Base:
    case Family::BaseTranscription:
        // The cell maps first and last, the fixed-row tables before the per-major ones.
        if (spec.family == Family::Base && has("gjj11"))
            out.push_back(tableOf(spec, "gjj11"));
        for (bool majors : {false, true})
            for (const std::string& t : list)
                if (!mapped(spec.family, t) && perMajor(t) == majors)
                    out.push_back(tableOf(spec, t));
        if (spec.family == Family::Base && has("gjj91"))
            out.push_back(tableOf(spec, "gjj91"));
        break;
    case Family::Summary:
        if (has("gjz11"))
            out.push_back(tableOf(spec, "gjz11"));
        for (const std::string& t : list)
            if (t != "gjz11")
                out.push_back(tableOf(spec, t));
        break;
    case Family::SummaryTranscription:
        for (const std::string& t : list)
            out.push_back(tableOf(spec, t));
        break;
    }
    return out;
}

std::vector<std::string> outputsToReplace(const FillSpec& spec, const std::string& chosen)
{
    const std::string prefix(fillFamily(spec.family).output);
    if (spec.scope == FillScope::One)
        return {prefix + chosen + ".xls"};
    std::vector<std::string> out;
    // The base transcriptions pass the names of gjj11 and gjj91 too.
    const Family names = spec.family == Family::BaseTranscription ? Family::Base : spec.family;
    for (const std::string& t : familyList(names))
        out.push_back(prefix + t + ".xls");
    return out;
}

FillResult runFill(const FillJob& job)
{
    FillResult result;
    const FillSpec& spec = *job.spec;
    const FillFamily& family = fillFamily(spec.family);
    const bool one = spec.scope == FillScope::One;

    const fs::path first = job.folder / (one ? std::string(family.output) + job.chosen + ".xls"
                                             : std::string(family.firstAll));
    if (fs::exists(first)) {
        const std::string question = "您选择的数据存放路径中,带表头的" + std::string(family.kind) +
                                     (one ? "的EXCEL文件已存在！请确定覆盖或取消？"
                                          : "的EXCEL文件已存在！请确定全部覆盖或取消？");
        if (ui::ask(question, ui::Buttons::OkCancel, ui::Answer::Cancel) != ui::Answer::Ok) {
            result.cancelled = true;
            return result;
        }
        for (const std::string& f : outputsToReplace(spec, job.chosen))
            if (fs::exists(job.folder / f))
                job.trash(job.folder / f);
    }

    const bool printed = spec.scope == FillScope::AllPrinted && job.print;
    ui::wait("正在启动后台EXCEL，请稍候。。。");
    for (const FillTable& t : fillTables(spec, job.chosen)) {
        if (!xls::findTemplate(t.table)) {
            ui::wait((engine::helpDir() / ("bt" + t.table + ".xls")).string() +
                         " 不存在，请将其拷贝到 \\Quenvar\\help\\ 文件夹后再做传送。",
                     ui::WaitEnd::KeyOrClick);
            result.skipped.push_back(t.table);
            continue;
        }
        const TableTransfer done = transferTable(t.source, job.folder / t.output, printed, [&](engine::Table& source) {
            xls::FillOptions o;
            o.firstField = t.firstField;
            o.leaveOut = t.leaveOut;
            if (t.ownSchool) {
                const std::string school = job.school;
                o.cond = [school](const engine::Record& r) { return schoolOf(r) == school; };
            }
            if (printed)
                o.beforeSave = job.print;
            xls::fillTableTemplate(t.table, source, job.folder / t.output, o);
        });
        if (done.written()) {
            result.written.push_back(t.output);
        } else {
            ui::wait(done.line, ui::WaitEnd::KeyOrClick);
            result.skipped.push_back(t.table);
        }
    }
    ui::wait("完成！");
    return result;
}

}  // namespace qv::spreadsheet
