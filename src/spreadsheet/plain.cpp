#include "spreadsheet/plain.h"

#include "engine/paths.h"
#include "model/layout.h"
#include "model/messages.h"
#include "model/tablelist.h"
#include "xls/sheetcopy.h"

#include <algorithm>

namespace qv::spreadsheet {

const std::vector<PlainSpec>& plainSpecs()
{
    static const std::vector<PlainSpec> specs = {
        {"excelallj", Family::Base, {"gjj93"}, "", "基表的EXCEL文件已存在！是否全部覆盖？"},
        {"excelaljg", Family::BaseTranscription, {"gjj11", "gjj93"}, "将全部基表过录表数据传送到EXCEL",
         "基表过录表的EXCEL文件已存在！是否全部覆盖？"},
        {"excelallz", Family::Summary, {}, "将全部综表数据传送到EXCEL", "综表的EXCEL文件已存在！是否全部覆盖？"},
        {"excelalzg", Family::SummaryTranscription, {"gjz11"}, "将全部综表过录表数据传送到EXCEL",
         "综表过录表的EXCEL文件已存在！是否全部覆盖？"},
    };
    return specs;
}

const PlainSpec* findPlainSpec(std::string_view window)
{
    for (const PlainSpec& s : plainSpecs())
        if (s.window == window)
            return &s;
    return nullptr;
}

std::vector<PlainItem> plainItems(const PlainSpec& spec)
{
    std::vector<PlainItem> out;
    for (const std::string& t : model::tableList(prefixOf(spec.family))) {
        if (std::find(spec.except.begin(), spec.except.end(), t) != spec.except.end())
            continue;
        if (isTranscription(spec.family)) {
            const std::string gl = "gl" + t;
            out.push_back({gl, engine::localDir() / gl, gl + ".xls"});
        } else {
            out.push_back({t, engine::dataDir() / t, t + ".xls"});
        }
    }
    return out;
}

std::string baseTitle(const Level& level)
{
    if (level.level == "3")
        return "学校级数据传送到EXCEL：传送" + level.school + "的全部基表数据";
    if (level.level == "2")
        return "省级数据传送到EXCEL：传送" + level.dist + level.distName + "的全部基表数据";
    return "国家级数据传送到EXCEL：传送全部基表数据";
}

engine::Condition recordedLevelFilter()
{
    const auto [mark, name] = model::recordedLevelChoice();
    if (mark != "x" && mark != "s")
        return {};
    const std::string field = mark == "x" ? "xxdm" : "provcode";
    return [field, name](const engine::Record& r) {
        const int f = r.table().fieldIndex(field);
        return f >= 0 && r.trimmed(f) == name;
    };
}

PlainResult copyPlain(const PlainJob& job)
{
    PlainResult result;
    const std::vector<PlainItem> items = plainItems(*job.spec);
    auto target = [&](const PlainItem& i) { return job.folder / i.file; };

    bool confirmEach = true;
    if (!items.empty() && fs::exists(target(items.front()))) {
        switch (ui::ask(job.spec->question, ui::Buttons::YesNoCancel, ui::Answer::No)) {
        case ui::Answer::Yes:
            for (const PlainItem& i : items)
                if (fs::exists(target(i)))
                    job.trash(target(i));
            confirmEach = false;
            break;
        case ui::Answer::No:
            break;
        default:
            result.cancelled = true;
            return result;
        }
    }

    const int perSheet = job.rowsPerSheet > 0 ? job.rowsPerSheet : xls::kPlainSheetRows;
    std::vector<std::string> splitNotes;
    for (const PlainItem& i : items) {
        const fs::path file = target(i);
        std::optional<xls::SheetsWritten> w;
        const TableTransfer done = transferTable(i.source, file, false, [&](engine::Table& source) {
            if (!confirmEach || !fs::exists(file) ||
                ui::ask(file.string() + " 已存在，是否覆盖？", ui::Buttons::YesNo, ui::Answer::No) == ui::Answer::Yes)
                w = xls::copyToSheets(source, file, job.rows, {}, perSheet);
        });
        if (done.outcome == TableTransfer::Outcome::Missing) {
            result.missing.push_back(i.source.string() + ".dbf");
        } else if (!done.written()) {
            result.unreadable.push_back(done.line);
        } else if (!w) {
            result.kept.push_back(i.file);
        } else {
            result.written.push_back(i.file);
            if (w->sheets > 1) {
                result.split.push_back(i.file);
                splitNotes.push_back("表 " + i.table + " 的 " + std::to_string(w->records) + " 条记录超过一个工作表的 " +
                                     std::to_string(perSheet - 1) + " 行，已分为 " + std::to_string(w->sheets) +
                                     " 个工作表写入 " + i.file);
            }
        }
    }
    if (!splitNotes.empty()) {
        std::string text;
        for (const std::string& n : splitNotes)
            text += n + "。\n";
        text += "装入时各工作表都会装入。";
        ui::inform(text);
    }
    std::string notSent;
    if (!result.missing.empty()) {
        notSent = "下列表不存在，未传送到EXCEL：";
        for (const std::string& m : result.missing)
            notSent += "\n" + m;
    }
    if (!result.unreadable.empty()) {
        notSent += std::string(notSent.empty() ? "" : "\n") + "下列表无法读取，未传送到EXCEL：";
        for (const std::string& l : result.unreadable)
            notSent += "\n" + l;
    }
    if (!notSent.empty())
        ui::warn(notSent);
    ui::wait("完成！", ui::WaitEnd::NoWait);
    return result;
}

}  // namespace qv::spreadsheet
