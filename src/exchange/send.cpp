#include "exchange/send.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/messages.h"
#include "model/msglog.h"

#include <algorithm>
#include <system_error>

namespace qv::exchange {

using engine::trim;

namespace {

constexpr const char* kSending = "正在上报数据，请稍候。。。";
constexpr const char* kDone = "上报完成！";

bool untranscribed(const std::string& t)
{
    return t == "gjj11" || t == "gjj91" || t == "gjj921" || t == "gjj922" || t == "gjj93";
}

// Moves a table file and its memo file to the bin, counting each in `moved`.
void removeFiles(const fs::path& file, const std::function<void(const fs::path&)>& trash, std::size_t& moved)
{
    trash(file);
    ++moved;
    // the memo file goes with its table, so that the bin holds a table that opens
    const std::string stem = engine::asciiLower(file.stem().string());
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(file.parent_path(), ec)) {
        const std::string n = engine::asciiLower(e.path().filename().string());
        if (n == stem + ".fpt" || n == stem + ".dbt") {
            trash(e.path());
            ++moved;
        }
    }
}

// What a send that stopped left of the folder: `placed` tables put in it,
// `trashed` earlier files moved to the bin.
std::string folderLeft(std::size_t placed, std::size_t trashed)
{
    if (placed > 0)
        return "已有 " + std::to_string(placed) + " 个表的上报文件放入目录，其余的表未上报。";
    if (trashed > 0)
        return "本次没有上报任何表；目录中原有的上报文件有 " + std::to_string(trashed) + " 个已移到回收站。";
    return "本次没有上报任何表，目录中原有的上报文件保持原样。";
}

}  // namespace

std::vector<SendItem> sendItems(SendWalk walk, const std::vector<std::string>& chosen)
{
    std::vector<SendItem> out;
    auto data = [&](const std::string& t) { out.push_back({t, engine::dataDir() / t}); };
    auto local = [&](const std::string& t) { out.push_back({"gl" + t, engine::localDir() / ("gl" + t)}); };
    switch (walk) {
    case SendWalk::BaseTables:
        for (const std::string& t : tableWalk("gjj"))
            data(t);
        break;
    case SendWalk::ChosenTables:
    case SendWalk::OneTable:
        for (const std::string& t : chosen) {
            if (!isBaseTable(t))
                throw engine::TableError("表 " + t + " 不是基表，不能上报");
            data(engine::asciiLower(trim(t)));
        }
        break;
    case SendWalk::SummaryTables:
        for (const std::string& t : tableWalk("gjz"))
            data(t);
        break;
    case SendWalk::BaseTranscriptions:
        for (const std::string& t : tableWalk("gjj"))
            if (!untranscribed(t))
                local(t);
        break;
    case SendWalk::SummaryTranscriptions:
        for (const std::string& t : tableWalk("gjz"))
            local(t);
        break;
    }
    return out;
}

bool filteredWalk(SendWalk walk)
{
    return walk == SendWalk::BaseTables || walk == SendWalk::ChosenTables || walk == SendWalk::OneTable;
}

void recordSendLevel(const Level& level)
{
    model::recordLevelChoice(level);
}

std::optional<engine::Condition> recordedRows()
{
    const auto [bs, name] = model::recordedLevelChoice();
    if (bs == "g")
        return engine::Condition{};
    if (bs == "x" || bs == "s") {
        if (name.empty()) {
            ui::warn(bs == "x" ? "没有设定本校的学校代码，无法上报！" : "没有设定本省的省码，无法上报！");
            return std::nullopt;
        }
        const std::string field = bs == "x" ? "xxdm" : "provcode";
        return engine::Condition([field, name](const engine::Record& r) { return r.trimmed(field) == name; });
    }
    ui::warn("没有设定使用级别，无法上报！");
    return std::nullopt;
}

void warnUncheckedFlags()
{
    bool checked = false;
    bool compared = false;
    const fs::path p = model::tablePath("gjj93");
    if (engine::Table::exists(p)) {
        engine::Table t = engine::Table::open(p);
        if (t.size() > 0 && t.hasField("x2") && t.hasField("x3")) {
            checked = t.record(0).logical("x2");
            compared = t.record(0).logical("x3");
        }
    }
    if (!checked)
        ui::warn("未进行全部数据校验，建议先校验！");
    if (!compared)
        ui::warn("未进行与上年数据核查，建议先核查！");
}

std::uintmax_t sendBytes(const std::vector<SendItem>& items, const engine::Condition* rows)
{
    std::uintmax_t n = 0;
    for (const SendItem& i : items) {
        if (!engine::Table::exists(i.source))
            continue;
        if (!rows) {
            n += tableBytes(i.source);
            continue;
        }
        std::optional<engine::Table> read;
        try {
            read.emplace(engine::Table::open(i.source));
        } catch (const engine::UnfitTable&) {
            continue;  // counts nothing: the send stops at it and says what is wrong with it
        }
        engine::Table& from = *read;
        const fs::path scratch = engine::tempDir() / i.table;
        engine::copyTo(from, scratch, *rows);
        n += tableBytes(scratch);
    }
    return n;
}

std::uintmax_t freeBytes(const fs::path& folder)
{
    std::error_code ec;
    const fs::space_info s = fs::space(folder, ec);
    return ec ? 0 : s.available;
}

SendResult sendTables(const SendJob& job)
{
    SendResult result;
    if (job.items.empty())
        return result;
    // the exchange files would take the place of the tables they are made from
    for (const SendItem& i : job.items)
        if (sameFolder(job.folder, i.source.parent_path())) {
            result.failure = "数据存放路径不能是本机存放这些表的目录 " + i.source.parent_path().string() +
                             "，本次没有上报任何表，请重新选择！";
            ui::warn(result.failure);
            return result;
        }
    bool confirmEach = true;
    if (job.askOverwriteAll && engine::Table::exists(job.folder / job.items.front().table)) {
        switch (ui::ask("您选择的数据存放路径中，上报文件已存在！是否全部覆盖？", ui::Buttons::YesNoCancel,
                        ui::Answer::No)) {
        case ui::Answer::Yes:
            if (job.notes)
                ui::wait(kSending);
            confirmEach = false;
            break;
        case ui::Answer::No:
            break;
        default:
            result.cancelled = true;
            return result;
        }
    } else if (job.notes) {
        ui::wait(kSending);
    }

    // Every table is made aside before the first file of the folder is
    // replaced, and put in place only once all are made: a send that stops
    // leaves the folder as it was.
    std::optional<engine::TablesAside> aside;
    std::vector<std::string> made;
    const SendItem* making = nullptr;
    std::size_t trashed = 0;
    try {
        for (const SendItem& i : job.items) {
            if (!engine::Table::exists(i.source)) {
                result.missing.push_back(i.table);
                continue;
            }
            if (confirmEach) {
                if (std::optional<fs::path> old = engine::Table::find(job.folder, i.table)) {
                    if (ui::ask("文件 " + old->string() + " 已存在，是否覆盖？", ui::Buttons::YesNo, ui::Answer::No) !=
                        ui::Answer::Yes) {
                        result.kept.push_back(i.table);
                        continue;
                    }
                }
            }
            making = &i;
            if (!aside)
                aside.emplace(job.folder);
            engine::Table from = engine::Table::open(i.source);
            if (job.rows)
                engine::copyTo(from, aside->made(i.table), *job.rows);
            else
                engine::copyTo(from, aside->made(i.table));
            made.push_back(i.table);
        }
        making = nullptr;
        if (!confirmEach)
            for (const SendItem& i : job.items)
                if (std::optional<fs::path> f = engine::Table::find(job.folder, i.table))
                    removeFiles(*f, job.trash, trashed);
        if (aside)
            aside->place();
        result.written = std::move(made);
    } catch (const std::exception& e) {
        const auto* unfit = dynamic_cast<const engine::UnfitTable*>(&e);
        const std::string what = aside ? aside->shown(e.what()) : e.what();
        if (making && unfit)
            result.failure = model::unfitLine(*unfit, "表 " + making->table + " 未上报");
        else if (making)
            result.failure = "上报文件 " + (job.folder / (making->table + ".dbf")).string() + " 写入失败：" + what;
        else
            result.failure = what;
        result.failure += "\n" + folderLeft(aside ? aside->placed() : 0, trashed);
        if (aside) {
            try {
                aside->discard();
            } catch (const engine::TableError& left) {
                result.failure += "\n" + std::string(left.what());
            }
        }
    }

    ui::clearWait();
    if (!result.failure.empty()) {
        ui::warn(result.failure);
        return result;
    }
    if (!result.missing.empty()) {
        std::string text = "以下表不存在，未上报：";
        for (const std::string& m : result.missing)
            text += "\n" + m;
        ui::warn(text);
    }
    if (result.written.empty())
        ui::inform("本次没有写入任何上报文件！");
    else if (job.notes)
        ui::wait(kDone);
    return result;
}

}  // namespace qv::exchange
