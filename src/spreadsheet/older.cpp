#include "spreadsheet/older.h"

#include "engine/paths.h"
#include "model/globals.h"
#include "model/messages.h"
#include "model/tablelist.h"
#include "xls/sheetcopy.h"
#include "xls/templates.h"

namespace qv::spreadsheet {

namespace {

constexpr std::string_view kStarting = "正在启动后台EXCEL，请稍候。。。";

void makeXlsDir()
{
    std::error_code ec;
    fs::create_directories(engine::xlsDir(), ec);
    if (ec)
        throw engine::TableError("无法建立文件夹 " + engine::xlsDir().string() + "：" + ec.message());
}

}  // namespace

OlderResult copyReceivedCodeTable(const Trash& trash)
{
    OlderResult result;
    makeXlsDir();
    const fs::path source = engine::receiveDir() / "gjj11";
    if (!engine::Table::exists(source)) {
        ui::warn(model::missingFile(source) + "，无法传送。");
        model::globals().setLock(false);
        return result;
    }
    engine::Table gjj11 = engine::Table::open(source);
    ui::wait(kStarting);
    ui::wait("正在传送数据到EXCEL，请稍候。。。");
    const fs::path file = engine::xlsDir() / "gjj11.xls";
    ui::wait("正在保存EXCEL，请稍候。。。");
    if (fs::exists(file)) {
        ui::Message m;
        m.icon = ui::Icon::Warning;
        m.buttons = ui::Buttons::YesNo;
        m.defaultAnswer = ui::Answer::No;
        m.text = file.string() + "已存在，要替换该文件吗？";
        m.title.clear();
        if (ui::show(m) == ui::Answer::Yes)
            trash(file);
        else
            result.cancelled = true;
    }
    if (!result.cancelled) {
        xls::copyToSheet(gjj11, file, {}, {}, xls::BlankNumbers::Zero, xls::ColumnWidths::OfField);
        result.written.push_back(file.filename().string());
    }
    ui::wait("完成！");
    model::globals().setLock(false);
    return result;
}

OlderResult fillSummaryTemplatesInXls(const Trash& trash)
{
    OlderResult result;
    makeXlsDir();
    const fs::path folder = engine::xlsDir();
    const std::vector<std::string> tables = model::tableList("gjz");
    if (fs::exists(folder / "dgjz11.xls")) {
        if (ui::ask("带表头的综表的EXCEL文件已存在！全部覆盖吗？", ui::Buttons::OkCancel, ui::Answer::Cancel) !=
            ui::Answer::Ok) {
            result.cancelled = true;
            return result;
        }
        for (const std::string& t : tables)
            if (fs::exists(folder / ("d" + t + ".xls")))
                trash(folder / ("d" + t + ".xls"));
    }

    ui::wait(kStarting);
    // The cover first, then the others in the list's order.
    std::vector<std::string> order;
    for (const std::string& t : tables)
        if (t == "gjz11")
            order.insert(order.begin(), t);
        else
            order.push_back(t);
    for (const std::string& t : order) {
        const fs::path own = folder / ("bt" + t + ".xls");
        if (!fs::exists(own) && !xls::findTemplate(t)) {
            ui::wait(own.string() + " 不存在，请将其拷贝到 " + folder.string() + " 文件夹后再做传送。",
                     ui::WaitEnd::KeyOrClick);
            result.skipped.push_back(t);
            continue;
        }
        const fs::path source = engine::dataDir() / t;
        if (!engine::Table::exists(source)) {
            ui::wait(model::missingFile(source) + "，无法传送。", ui::WaitEnd::KeyOrClick);
            result.skipped.push_back(t);
            continue;
        }
        engine::Table table = engine::Table::open(source);
        xls::FillOptions o;
        o.templateFile = own;
        o.textColumns = false;
        if (t == "gjz11")
            o.maps = {{7, 3, 0}};
        else
            o.firstField = 4;
        const std::string output = "d" + t + ".xls";
        xls::fillTableTemplate(t, table, folder / output, o);
        result.written.push_back(output);
    }
    ui::wait("完成！");
    return result;
}

}  // namespace qv::spreadsheet
