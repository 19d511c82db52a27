#include "spreadsheet/load.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/messages.h"
#include "model/msglog.h"
#include "model/tablelist.h"

#include <algorithm>

namespace qv::spreadsheet {

const std::vector<std::string>& loadTables()
{
    static const std::vector<std::string> tables = {
        "gjj11",  "gjj211", "gjj212", "gjj213", "gjj214", "gjj221", "gjj222", "gjj231", "gjj232", "gjj24",  "gjj25",
        "gjj261", "gjj262", "gjj263", "gjj264", "gjj27",  "gjj28",  "gjj31",  "gjj32",  "gjj33",  "gjj34",  "gjj35",
        "gjj36",  "gjj37",  "gjj38",  "gjj411", "gjj412", "gjj42",  "gjj91",  "gjj921", "gjj922", "gjj93",
    };
    return tables;
}

std::vector<std::string> choosableLoadTables()
{
    std::vector<std::string> v = loadTables();
    v.pop_back();  // gjj93
    return v;
}

xls::RowFilter loadFilter(LoadRows rows, const Level& level)
{
    xls::RowFilter take{{"xxdm", [](std::string_view s) { return engine::asciiLower(s) != "xxdm"; }}};
    const auto equals = [](std::string value) { return [value](std::string_view s) { return s == value; }; };
    if (level.level == "3" && rows == LoadRows::LevelOfUse)
        take.push_back({"xxdm", equals(level.school)});
    else if (level.level == "3" || level.level == "2")
        take.push_back({"provcode", equals(level.dist)});
    return take;
}

std::optional<fs::path> sheetFile(const fs::path& folder, std::string_view table)
{
    const std::string name = std::string(table) + ".xls";
    std::error_code ec;
    if (fs::is_regular_file(folder / name, ec))
        return folder / name;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (engine::asciiLower(it->path().filename().string()) == name && it->is_regular_file(ec))
            return it->path();
    return std::nullopt;
}

namespace {

std::set<std::string> schoolsOf(engine::Table& t)
{
    std::set<std::string> out;
    const int f = t.fieldIndex("xxdm");
    if (f < 0)
        return out;
    for (std::size_t i = 0; i < t.size(); ++i)
        out.insert(t.record(i).trimmed(f));
    return out;
}

}  // namespace

PendingLoad readForLoad(std::string_view table, const fs::path& file, const xls::RowFilter& take)
{
    PendingLoad p;
    p.table = std::string(table);
    p.file = file;
    p.scratch = engine::tempDir() / ("xls_" + p.table);
    std::error_code ec;
    fs::create_directories(engine::tempDir(), ec);
    engine::Table target = engine::Table::open(engine::dataDir() / p.table);
    engine::Table scratch = engine::copyStructure(target, p.scratch);
    p.rows = xls::appendFromSheets(scratch, file, take, p.table);
    scratch.pack();
    scratch.save();
    if (p.rows > 0) {
        const std::set<std::string> there = schoolsOf(target);
        for (const std::string& s : schoolsOf(scratch))
            if (there.count(s))
                p.present.insert(s);
    }
    return p;
}

Doubles askAboutDoubles(const std::vector<PendingLoad>& pending)
{
    constexpr std::size_t kTablesShown = 8, kSchoolsShown = 5;
    std::string lines;
    std::size_t tables = 0;
    for (const PendingLoad& p : pending) {
        if (p.present.empty())
            continue;
        if (++tables > kTablesShown)
            continue;
        lines += "\n" + p.table + "：";
        std::size_t n = 0;
        for (const std::string& s : p.present) {
            if (n == kSchoolsShown)
                break;
            lines += (n++ ? "、" : "") + s;
        }
        if (p.present.size() > kSchoolsShown)
            lines += " 等 " + std::to_string(p.present.size()) + " 所学校";
    }
    if (tables == 0)
        return Doubles::AddAll;
    if (tables > kTablesShown)
        lines += "\n…… 共 " + std::to_string(tables) + " 个表";
    const std::string text = "数据库中已有下列学校的数据，再装入会使这些学校的记录重复：" + lines +
                             "\n是否仍然装入这些学校的数据？\n"
                             "选“是”全部装入，选“否”只装入数据库中还没有的学校的数据，选“取消”不装入任何数据。";
    switch (ui::ask(text, ui::Buttons::YesNoCancel, ui::Answer::No)) {
    case ui::Answer::Yes: return Doubles::AddAll;
    case ui::Answer::No: return Doubles::NewSchoolsOnly;
    default: return Doubles::Cancel;
    }
}

std::size_t appendPending(const PendingLoad& p, Doubles doubles)
{
    if (doubles == Doubles::Cancel || p.rows == 0)
        return 0;
    engine::Table scratch = engine::Table::open(p.scratch);
    engine::Table target = engine::Table::open(engine::dataDir() / p.table, engine::OpenMode::Exclusive);
    engine::Condition cond;
    if (doubles == Doubles::NewSchoolsOnly && !p.present.empty())
        cond = [&p](const engine::Record& r) { return !p.present.count(schoolOf(r)); };
    const std::size_t n = engine::appendFrom(target, scratch, cond);
    target.save();
    return n;
}

bool loadAllTables(const fs::path& folder)
{
    const xls::RowFilter take = loadFilter(LoadRows::LevelOfUse, readLevel());
    std::vector<std::string> report;
    std::vector<PendingLoad> pending;
    for (const std::string& t : loadTables()) {
        const fs::path table = engine::dataDir() / t;
        if (!engine::Table::exists(table)) {
            report.insert(report.end(), {"", table.string() + ".dbf  " + engine::Table::absence(table) + "  无法装入"});
            continue;
        }
        const std::optional<fs::path> file = sheetFile(folder, t);
        if (!file) {
            if (t != "gjj93")
                report.insert(report.end(), {"", "??[" + (folder / (t + ".xls")).string() + "] 不存在  无法装入??",
                                             "请先将此EXCEL表拷入[" + folder.string() + "]目录中 再做装入"});
            continue;
        }
        try {
            pending.push_back(readForLoad(t, *file, take));
        } catch (const engine::TableError& e) {
            report.insert(report.end(), {"", std::string(e.what()) + "  无法装入"});
        }
    }
    const Doubles doubles = askAboutDoubles(pending);
    if (doubles == Doubles::Cancel)
        return false;
    for (const PendingLoad& p : pending)
        appendPending(p, doubles);
    model::MessageLog log;
    log.clear();
    for (const std::string& line : report)
        log.append(line);
    log.save();
    return true;
}

ChosenLoad loadChosenTables(const std::vector<std::string>& tables, const fs::path& folder, LoadRows rows)
{
    ChosenLoad result;
    const xls::RowFilter take = loadFilter(rows, readLevel());
    std::vector<PendingLoad> pending;
    std::string stopMessage;
    for (const std::string& t : tables) {
        const std::optional<fs::path> file = sheetFile(folder, t);
        if (!file) {
            result.stoppedAt = t;
            stopMessage = "要装入数据库的EXCEL文件不存在，无法装入！";
            break;
        }
        const fs::path table = engine::dataDir() / t;
        if (!engine::Table::exists(table)) {
            result.stoppedAt = t;
            stopMessage = model::missingFile(table) + "，无法装入！";
            break;
        }
        ui::wait("正在将EXCEL表装入数据库，请稍候。。。");
        pending.push_back(readForLoad(t, *file, take));
    }
    const Doubles doubles = askAboutDoubles(pending);
    if (doubles == Doubles::Cancel) {
        ui::clearWait();  // the note of the reading
        result.cancelled = true;
        return result;
    }
    for (const PendingLoad& p : pending) {
        appendPending(p, doubles);
        result.loaded.push_back(p.table);
    }
    if (!stopMessage.empty())
        ui::inform(stopMessage);
    else
        ui::wait("装入完成！");
    return result;
}

}  // namespace qv::spreadsheet
