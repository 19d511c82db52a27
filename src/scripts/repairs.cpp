// Bulk repairs of the base tables (allt1, repl1, gjj_43, rep9to6, dele11wy,
// addmemo) and the repairs of the college per-major table gjj212 (addyjs,
// delezs08, delezs09).
#include "scripts/common.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/tablelist.h"

#include <fstream>
#include <iterator>
#include <map>

namespace qv::scripts {

namespace {

using engine::Decimal;
using engine::Record;
using engine::Table;

// The tables of the table list (gjj11 among them) in a folder; those that
// are not there are told and passed over.
std::vector<fs::path> listedTables(Context& ctx, const fs::path& folder, bool notice = true)
{
    std::vector<fs::path> out;
    for (const std::string& t : model::tableList("gjj")) {
        const fs::path p = pathIn(folder, t);
        if (Table::exists(p))
            out.push_back(p);
        else if (notice)
            ctx.say("表 " + p.string() + " 不存在，跳过");
    }
    return out;
}

void allt1(Context& ctx)
{
    const std::vector<fs::path> tables = listedTables(ctx, engine::dataDir());
    ctx.backup(tables);
    for (const fs::path& p : tables) {
        Table t = Table::open(p, engine::OpenMode::Exclusive);
        const int provcode = t.field("provcode");
        // The rows are marked, not packed away: they can still be recalled.
        const auto match = [provcode](const Record& r) { return !r.deleted() && engine::eqExact(r.text(provcode), "15"); };
        const std::size_t n = t.count(match);
        t.remove(match);
        t.save();
        ctx.say(t.name() + "：标记删除 " + std::to_string(n) + " 行");
    }
}

void repl1(Context& ctx)
{
    const std::vector<fs::path> tables = listedTables(ctx, engine::dataDir());
    ctx.backup(tables);
    for (const fs::path& p : tables) {
        ctx.say(p.stem().string());
        ctx.say(p.string());
        Table t = Table::open(p, engine::OpenMode::Exclusive);
        const int xxjbz = t.field("xxjbz"), name = t.field("xxjbzname");
        std::size_t n = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            Record r = t.record(i);
            if (!engine::eqExact(r.text(xxjbz), "370"))
                continue;
            r.setText(xxjbz, "307");
            r.setText(name, "307国防科学技术工业委员会");
            ++n;
        }
        t.save();
        ctx.say(t.name() + "：改 " + std::to_string(n) + " 行");
    }
}

void gjj43(Context& ctx)
{
    const fs::path folder = ctx.outputFolder(0, "提取到的文件夹");
    // never over the tables of this year or of last year
    for (const fs::path& kept : {engine::dataDir(), engine::lastYearDir()}) {
        std::error_code ec;
        if (fs::equivalent(folder, kept, ec))
            throw engine::TableError("提取到的文件夹 " + folder.string() + " 是存放基表的文件夹，未提取");
    }
    for (const fs::path& p : listedTables(ctx, engine::dataDir())) {
        ctx.say(p.stem().string());
        ctx.say(p.string());
        Table t = Table::open(p, engine::OpenMode::Exclusive);
        const int provcode = t.field("provcode");
        Table out = engine::copyTo(t, folder / t.name(),
                                   [provcode](const Record& r) { return engine::eqExact(r.text(provcode), "43"); });
        ctx.wrote(out.path());
    }
}

void rep9to6(Context& ctx)
{
    const fs::path folder = engine::lastYearDir();
    std::vector<fs::path> tables;
    for (const std::string& t : model::tableList("gjj")) {
        const fs::path p = pathIn(folder, t);
        if (Table::exists(p))
            tables.push_back(p);
        else
            ctx.say(model::missingFileNotice(p, folder));
    }
    ctx.backup(tables);
    for (const fs::path& p : tables) {
        Table t = Table::open(p, engine::OpenMode::Exclusive);
        const int xxdm = t.field("xxdm");
        std::size_t n = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            Record r = t.record(i);
            const std::string code = r.text(xxdm);
            if (!engine::eqBegins(code, "9"))
                continue;
            r.setText(xxdm, "6" + engine::gbkSubstr(code, 2, 4));
            ++n;
        }
        t.save();
        ctx.say(t.name() + "：改 " + std::to_string(n) + " 行");
    }
}

void dele11wy(Context& ctx)
{
    const fs::path p = existingTable(engine::dataDir(), "gjj11");
    ctx.backup({p});
    Table t = Table::open(p, engine::OpenMode::Exclusive);
    std::vector<int> fields;
    for (const char* f : {"xz", "ywmc", "xxdz", "xxqhm", "yzbm", "lxdh", "czdh", "zydz", "tbr", "dzxx", "tbrdzxx", "xxxz"})
        if (t.hasField(f))
            fields.push_back(t.field(f));
    for (std::size_t i = 0; i < t.size(); ++i)
        for (int f : fields)
            t.record(i).setText(f, "");
    t.save();
    ctx.say("gjj11：清空 " + std::to_string(t.size()) + " 行的说明和联系字段");
}

bool validUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (n < 0 || i + static_cast<std::size_t>(n) >= s.size())
            return false;
        for (int k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2)
                return false;
        i += n + 1;
    }
    return true;
}

void addmemo(Context& ctx)
{
    const fs::path memoFile = engine::helpDir() / "memo1.txt";
    std::ifstream in(memoFile, std::ios::binary);
    if (!in)
        throw engine::TableError("文件 " + memoFile.string() + " 不存在或无法读取，未改动 gjj91");
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // written here in UTF-8, or by the other installations in GBK
    const std::string text = validUtf8(bytes) ? bytes : engine::fromGbk(bytes);

    const fs::path p91 = existingTable(engine::dataDir(), "gjj91");
    Table codes = openIn(engine::dataDir(), "gjj11");
    ctx.backup({p91});
    Table t = Table::open(p91, engine::OpenMode::Exclusive);
    t.zap();
    const int xxdm = codes.field("xxdm");
    engine::appendFrom(t, codes, [xxdm](const Record& r) { return !engine::eqBegins(r.text(xxdm), "8"); });
    const int bh = t.field("bh"), bhname = t.field("bhname"), memo = t.field("x34");
    for (std::size_t i = 0; i < t.size(); ++i) {
        Record r = t.record(i);
        r.setText(bhname, "总计");
        r.setText(bh, "01");
        r.setMemo(memo, r.memo(memo) + text);
    }
    t.save();
    ctx.say("gjj91：" + std::to_string(t.size()) + " 行");
}

// ---- gjj212 ----

enum class Repair { Addyjs, Delezs08, Delezs09 };

std::string category(const Record& r, int zydm)
{
    return engine::gbkSubstr(r.text(zydm), 1, 3);
}

bool summaryRow(const Record& r, int zydm)
{
    return engine::trim(engine::gbkSubstr(r.text(zydm), 4, 1000)).empty();
}

void repair212(Context& ctx, Repair what)
{
    const fs::path folder = ctx.folder(0, "gjj212 所在的文件夹");
    const fs::path file = existingTable(folder, "gjj212");
    ctx.backup({file});
    copyTableAs(file, "gjj212a");
    ctx.wrote(folder / "gjj212a.dbf");

    Table t = Table::open(file, engine::OpenMode::Exclusive);
    const int xxdm = t.field("xxdm"), zydm = t.field("zydm");
    const int x3 = t.field("x3"), x4 = t.field("x4"), x5 = t.field("x5");
    // The school's first rows '001' and of the group totals '210' and '220'.
    std::map<std::pair<std::string, std::string>, std::size_t> totals;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const Record r = t.record(i);
        for (const char* k : {"001 ", "210 ", "220 "})
            if (engine::eqBegins(r.text(zydm), k))
                totals.try_emplace({engine::trim(r.text(xxdm)), std::string(k, 3)}, i);
    }
    struct Before {
        std::string school, category;
        Decimal x3, x4, x5;
    };
    const std::vector<std::string> cleared =
        what == Repair::Addyjs ? std::vector<std::string>{"213"}
        : what == Repair::Delezs08 ? std::vector<std::string>{"224", "213"}
                                   : std::vector<std::string>{"224"};
    // The summary rows of the categories as they were (for the clearings:
    // those with x3 other than 0), category by category.
    std::vector<Before> before;
    for (const std::string& c : cleared)
        for (std::size_t i = 0; i < t.size(); ++i) {
            const Record r = t.record(i);
            if (category(r, zydm) != c || !summaryRow(r, zydm))
                continue;
            if (what != Repair::Addyjs && r.num(x3).isZero())
                continue;
            before.push_back({engine::trim(r.text(xxdm)), c, r.num(x3), r.num(x4), r.num(x5)});
        }
    std::size_t changed = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        Record r = t.record(i);
        const std::string c = category(r, zydm);
        if (std::find(cleared.begin(), cleared.end(), c) == cleared.end())
            continue;
        if (what == Repair::Addyjs) {
            r.setNum(x4, r.num(x3));
        } else {
            for (int f : {x3, x4, x5})
                r.setNum(f, 0);
        }
        ++changed;
    }
    // The school total and the group total follow the change.
    std::size_t adjusted = 0;
    for (const Before& b : before) {
        const std::string group = b.category.substr(0, 2) + "0";
        for (const std::string& k : {std::string("001"), group}) {
            auto it = totals.find({b.school, k});
            if (it == totals.end())
                continue;
            Record r = t.record(it->second);
            if (what == Repair::Addyjs) {
                r.setNum(x4, r.num(x4) + (b.x3 - b.x4));
            } else {
                r.setNum(x3, r.num(x3) - b.x3);
                r.setNum(x4, r.num(x4) - b.x4);
                r.setNum(x5, r.num(x5) - b.x5);
            }
            ++adjusted;
        }
    }
    t.save();
    ctx.say("gjj212：改 " + std::to_string(changed) + " 行，调整合计 " + std::to_string(adjusted) + " 处");
}

}  // namespace

void addRepairScripts()
{
    auto changing = [](std::string name, std::string title, std::function<void(Context&)> fn) {
        return Script{.name = std::move(name), .title = std::move(title), .changesData = true, .run = std::move(fn)};
    };
    add(changing("allt1", "将 data 中各基表（含 gjj11）省份代码为 15 的行标记删除（不压缩表）", allt1));
    add(changing("repl1", "把 data 中各基表的举办者 370 改为 307（国防科学技术工业委员会）", repl1));
    add({.name = "gjj_43",
         .title = "把 data 中各基表省份代码为 43 的行提取到给定文件夹的同名表（替换已有的）",
         .folders = "提取到的文件夹（没有时建立）",
         .minFolders = 1,
         .maxFolders = 1,
         .run = gjj43});
    add(changing("rep9to6", "把上年数据中各基表 9 开头的学校代码改为 6 开头", rep9to6));
    add(changing("dele11wy", "清空 data/gjj11 中各校的英文名、地址、联系方式等说明字段", dele11wy));
    add(changing("addmemo", "按 gjj11 重建 data/gjj91（不含 8 开头），历史沿革取 help/memo1.txt", addmemo));
    for (const auto& [name, what, title] : std::vector<std::tuple<std::string, Repair, std::string>>{
             {"addyjs", Repair::Addyjs, "gjj212 中 213 类的 x4 改为 x3，并调整学校合计与 210 合计"},
             {"delezs08", Repair::Delezs08, "gjj212 中 224、213 类的 x3 至 x5 清零，并调整合计"},
             {"delezs09", Repair::Delezs09, "gjj212 中 224 类的 x3 至 x5 清零，并调整合计"}}) {
        Script s = changing(name, title, [w = what](Context& ctx) { repair212(ctx, w); });
        s.folders = "gjj212 所在的文件夹（先另存为同一文件夹的 gjj212a）";
        s.minFolders = s.maxFolders = 1;
        add(std::move(s));
    }
}

}  // namespace qv::scripts
