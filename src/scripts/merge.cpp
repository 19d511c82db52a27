// Merge of province folders (app, app1, app2, appn): the base tables of one
// sub-folder per province appended to the tables of the same name.
#include "scripts/common.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/tablelist.h"

#include <map>
#include <set>

namespace qv::scripts {

namespace {

using engine::Record;
using engine::Table;

struct Member {
    std::string name;
    bool codes = true;       // gjj11 merged too
    bool ownFolder = false;  // lists and tables in one folder given first
};

// The school codes of a table's rows (marked ones too, when `deleted`).
std::set<std::string> codesOf(Table& t, bool deleted)
{
    std::set<std::string> out;
    const int xxdm = t.field("xxdm");
    for (std::size_t i = 0; i < t.size(); ++i)
        if (deleted || !t.record(i).deleted())
            out.insert(engine::trim(t.record(i).text(xxdm)));
    return out;
}

std::string someOf(const std::vector<std::string>& codes)
{
    std::string s;
    for (std::size_t i = 0; i < codes.size() && i < 5; ++i)
        s += (i ? "、" : "") + codes[i];
    if (codes.size() > 5)
        s += " 等 " + std::to_string(codes.size()) + " 所";
    return s;
}

void merge(Context& ctx, const Member& m)
{
    fs::path lists = engine::localDir(), target = engine::dataDir(), source;
    if (m.ownFolder) {
        lists = target = ctx.folder(0, "合并的目标文件夹");
        source = ctx.folder(1, "各省文件夹所在的文件夹");
    } else {
        source = ctx.folder(0, "各省文件夹所在的文件夹");
    }

    // The provinces (the list's first record is never merged) and the tables.
    std::vector<std::string> provinces;
    {
        Table prov = openIn(lists, "prov");
        const int uprov = prov.field("uprov");
        for (std::size_t i = 1; i < prov.size(); ++i)
            if (!prov.record(i).deleted())
                provinces.push_back(engine::trim(prov.record(i).text(uprov)));
    }
    std::vector<std::string> tables;
    for (const std::string& t : model::tableList(lists, "gjj"))
        if (m.codes || t != "gjj11")
            tables.push_back(t);

    // What goes where, and whether a target already holds a province's schools.
    struct Step {
        std::string province, table;
        fs::path from;
    };
    std::vector<Step> steps;
    std::vector<fs::path> targets;
    std::vector<std::string> refusals;
    std::map<std::string, std::set<std::string>> held;
    for (const std::string& t : tables) {
        const fs::path to = pathIn(target, t);
        if (!Table::exists(to))
            throw engine::TableError("目标表 " + to.string() + " 不存在，未合并任何表");
        targets.push_back(to);
        Table tt = Table::open(to);
        held[t] = codesOf(tt, true);
    }
    for (const std::string& p : provinces) {
        const fs::path folder = source / p;
        for (const std::string& t : tables) {
            const std::optional<fs::path> from = fs::is_directory(folder) ? Table::find(folder, t) : std::nullopt;
            if (!from) {
                ctx.say("省 " + p + " 没有表 " + (folder / (t + ".dbf")).string() + "，跳过");
                continue;
            }
            Table src = Table::open(*from);
            std::vector<std::string> twice;
            for (const std::string& c : codesOf(src, false))
                if (!held[t].insert(c).second)
                    twice.push_back(c);
            if (!twice.empty())
                refusals.push_back("表 " + pathIn(target, t).string() + " 已有省 " + p + " 的学校 " + someOf(twice));
            steps.push_back({p, t, *from});
        }
    }
    if (!refusals.empty()) {
        std::string text = "未合并任何表：";
        for (const std::string& r : refusals)
            text += "\n" + r;
        throw engine::TableError(text);
    }

    ctx.backup(targets);
    std::map<std::string, std::size_t> rows;
    for (const Step& s : steps) {
        Table to = Table::open(pathIn(target, s.table), engine::OpenMode::Exclusive);
        Table from = Table::open(s.from);
        rows[s.province] += engine::appendFrom(to, from);
        to.save();
    }
    for (const std::string& p : provinces)
        if (rows.count(p))
            ctx.say("省 " + p + "：并入 " + std::to_string(rows[p]) + " 行");
}

}  // namespace

void addMergeScripts()
{
    const std::string provinces = "各省文件夹所在的文件夹（每省一个以省代码命名的子文件夹）";
    for (const auto& [m, title, folders] : std::vector<std::tuple<Member, std::string, std::string>>{
             {{"app", true, false}, "把各省文件夹中的基表（含 gjj11）并入 data 中的表", provinces},
             {{"app1", true, true}, "把各省文件夹中的基表（含 gjj11）并入目标文件夹中的同名表",
              "目标文件夹（放 prov、bhgjj1 和各基表） " + provinces},
             {{"app2", false, false}, "把各省文件夹中的基表（不含 gjj11）并入 data 中的表", provinces},
             {{"appn", false, false}, "同 app2", provinces}})
        add({.name = m.name,
             .title = title,
             .folders = folders,
             .minFolders = m.ownFolder ? 2u : 1u,
             .maxFolders = m.ownFolder ? 2u : 1u,
             .changesData = true,
             .run = [m](Context& ctx) { merge(ctx, m); }});
}

}  // namespace qv::scripts
