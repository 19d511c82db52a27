// Definition-driven column builders (p101, jhcdk): one row per key of a frame
// table and one numeric column per definition of a settings table.
#include "scripts/common.h"
#include "scripts/condition.h"

#include "engine/paths.h"
#include "engine/text.h"

#include <algorithm>
#include <unordered_map>

namespace qv::scripts {

namespace {

using engine::Decimal;
using engine::Record;
using engine::Table;
using engine::TableError;

// A table a setting names: from the install root when the text begins with
// a folder separator or a drive ("\Quenvar\data\gjj11"), else from the
// working folder. Parent references are refused.
fs::path settingPath(const fs::path& folder, std::string_view text)
{
    const std::string t = engine::trim(text);
    const bool fromRoot = !t.empty() && (t[0] == '\\' || t[0] == '/' || (t.size() >= 2 && t[1] == ':'));
    const fs::path onRoot = engine::resolve(t);  // refuses ".."
    if (fromRoot)
        return onRoot;
    return folder / onRoot.lexically_relative(engine::root());
}

fs::path tableAt(const fs::path& p)
{
    return pathIn(p.parent_path(), p.filename().string());
}

fs::path canonicalLower(const fs::path& p)
{
    fs::path c = fs::weakly_canonical(fs::absolute(p));
    std::string name = engine::asciiLower(c.filename().string());
    if (!name.ends_with(".dbf"))
        name += ".dbf";
    return c.parent_path() / name;
}

bool inside(const fs::path& p, const fs::path& folder)
{
    const fs::path rel = fs::weakly_canonical(fs::absolute(p)).parent_path().lexically_relative(
        fs::weakly_canonical(fs::absolute(folder)));
    return !rel.empty() && *rel.begin() != "..";
}

// The key as rows of different tables match it, and as the output is ordered by it.
std::string matchKey(const Record& r, int f)
{
    switch (r.table().structure()[static_cast<std::size_t>(f)].type) {
    case engine::FieldType::Char:
    case engine::FieldType::Date:
        return engine::trimRight(r.text(f));
    case engine::FieldType::Logical:
        return r.logical(f) ? "T" : "F";
    default:
        return r.num(f).toString();
    }
}

// A number as a text that sorts in numeric order: the sign, then the digits
// at fixed places.
std::string numberOrder(const Decimal& v)
{
    const bool negative = v < Decimal();
    std::string digits = (negative ? -v : v).toString(9);
    digits.insert(0, std::string(digits.size() < 40 ? 40 - digits.size() : 0, '0'));
    if (negative)
        for (char& c : digits)
            if (c >= '0' && c <= '9')
                c = static_cast<char>('9' - (c - '0'));
    return (negative ? "0" : "1") + digits;
}

std::string orderKey(const Record& r, int f)
{
    switch (r.table().structure()[static_cast<std::size_t>(f)].type) {
    case engine::FieldType::Char:
    case engine::FieldType::Date:
    case engine::FieldType::Logical:
        return matchKey(r, f);
    default:
        return numberOrder(r.num(f));
    }
}

struct Definition {
    std::size_t record;   // in the settings table, from 1
    Decimal bh;
    bool sum = false;     // "+": the kept rows summed per key first
    RowTest test;
    fs::path source;
    std::string field;
    std::string column;
};

// A name a table field can take: a letter, then letters, digits and
// underscores, 10 characters at most.
bool fieldName(std::string_view n)
{
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (n.empty() || n.size() > 10 || !letter(n[0]))
        return false;
    return std::all_of(n.begin(), n.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '_'; });
}

void build(Context& ctx, bool jhcdk)
{
    fs::path folder, settingsFile;
    if (jhcdk) {
        folder = engine::tempDir();
        fs::create_directories(folder);
        Table codes = openIn(engine::dataDir(), "gjj11");
        const int xxdm = codes.field("xxdm");
        engine::copyTo(
            codes, folder / "gjj11",
            [xxdm](const Record& r) { return engine::eqBegins(r.text(xxdm), "1") || engine::eqBegins(r.text(xxdm), "5"); },
            {"xxdm", "xxmc", "provcode", "provname", "bxlx", "bxlxname", "xzlb", "xzlbname", "xxjbz", "xxjbzname", "xz"});
        settingsFile = existingTable(engine::localDir(), "b102");
    } else {
        folder = ctx.folderOrCurrent(0, "工作文件夹");
        settingsFile = existingTable(folder, "b101");
    }

    // The settings and the column definitions in bh order.
    Table settings = Table::open(settingsFile);
    const std::string sname = settings.name();
    if (settings.size() == 0)
        throw TableError("设置表 " + settingsFile.string() + " 没有记录");
    const int bh = settings.field("bh"), tj = settings.field("tj"), km = settings.field("km"), zd = settings.field("zd");
    const int outfiel = jhcdk ? settings.field("outfiel") : -1;
    const std::string prefix = engine::trim(settings.record(0).text(tj));
    const fs::path frameFile = tableAt(settingPath(folder, settings.record(0).text(km)));
    const std::string outName = engine::trim(settings.record(0).text(zd));
    if (outName.empty())
        throw TableError("设置表 " + sname + " 第 1 条记录没有给出输出文件名");
    const fs::path outFile = settingPath(folder, outName + ".dbf");
    if (!inside(outFile, folder))
        throw TableError("输出文件 " + outFile.string() + " 不在工作文件夹 " + folder.string() + " 之内，未生成");

    std::vector<Definition> defs;
    for (std::size_t i = 0; i < settings.size(); ++i) {
        const Record r = settings.record(i);
        if (r.deleted() || !(r.num(bh) > Decimal()))
            continue;
        Definition d;
        d.record = i + 1;
        d.bh = r.num(bh);
        std::string cond = engine::trim(r.text(tj));
        d.sum = !cond.empty() && cond[0] == '+';
        if (d.sum)
            cond.erase(0, 1);
        try {
            d.test = RowTest::parse(cond);
        } catch (const TableError& e) {
            throw TableError("设置表 " + sname + " 第 " + std::to_string(d.record) + " 条记录：" + e.what());
        }
        d.source = tableAt(settingPath(folder, prefix + engine::trim(r.text(km))));
        d.field = engine::trim(r.text(zd));
        d.column = jhcdk ? engine::trim(r.text(outfiel)) : std::string();
        if (jhcdk && d.column.empty())
            throw TableError("设置表 " + sname + " 第 " + std::to_string(d.record) + " 条记录没有给出输出列名");
        if (jhcdk && !fieldName(d.column))
            throw TableError("设置表 " + sname + " 第 " + std::to_string(d.record) + " 条记录的输出列名“" + d.column +
                             "”不是有效的字段名（以字母开头，只含字母、数字和下划线，至多 10 个字符）");
        defs.push_back(std::move(d));
    }
    std::stable_sort(defs.begin(), defs.end(), [](const Definition& a, const Definition& b) { return a.bh < b.bh; });
    for (std::size_t k = 0; k < defs.size(); ++k)
        if (!jhcdk)
            defs[k].column = "x" + std::to_string(k + 1);

    // The output never stands for what the run reads or its own scratch tables.
    const fs::path legendFile = folder / "zb.dbf";
    std::vector<fs::path> kept = {settingsFile, frameFile, legendFile, folder / "zb1", folder / "zb2", folder / "zb3"};
    for (const Definition& d : defs)
        kept.push_back(d.source);
    const fs::path out = canonicalLower(outFile);
    for (const fs::path& k : kept)
        if (canonicalLower(k) == out)
            throw TableError("输出文件 " + outFile.string() + " 与本次读写的表 " + k.string() + " 相同，未生成");
    for (const Definition& d : defs)
        for (const char* scratch : {"zb1", "zb2", "zb3"})
            if (canonicalLower(d.source) == canonicalLower(folder / scratch))
                throw TableError("来源表 " + d.source.string() + " 与本次的工作表同名，未生成");

    // The frame's rows and the columns, each row's first place by key.
    Table frame = Table::open(frameFile);
    if (frame.structure().empty())
        throw TableError("框架表 " + frameFile.string() + " 没有字段");
    const std::string key = frame.structure().front().name;
    engine::Structure fields = frame.structure();
    for (const Definition& d : defs) {
        for (const engine::Field& f : fields)
            if (f.name == engine::asciiLower(d.column))
                throw TableError("设置表 " + sname + " 第 " + std::to_string(d.record) + " 条记录的输出列名 " + d.column +
                                 " 与框架表 " + frameFile.string() + " 的字段或另一输出列重名");
        fields.push_back(engine::N(d.column, 12, 2));
    }
    Table work = Table::create(folder / "zb1", fields);
    engine::appendFrom(work, frame);
    const int wk = work.field(key);
    std::unordered_map<std::string, std::size_t> firstRow;
    for (std::size_t i = 0; i < work.size(); ++i)
        firstRow.try_emplace(matchKey(work.record(i), wk), i);

    for (const Definition& d : defs) {
        Table src = Table::open(d.source);
        const engine::Condition keep = d.test.bind(src);
        const int sk = src.field(key);
        src.field(d.field);  // named in the message when it is missing
        const int column = work.field(d.column);
        auto fill = [&](Table& rows, const engine::Condition& cond) {
            const int sf = rows.field(d.field), rk = rows.field(key);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const Record r = rows.record(i);
                if (r.deleted() || (cond && !cond(r)))
                    continue;
                if (auto it = firstRow.find(matchKey(r, rk)); it != firstRow.end())
                    work.record(it->second).setNum(column, r.num(sf));
            }
        };
        if (d.sum) {
            const engine::KeyFn byKey = [sk](const Record& r) { return orderKey(r, sk); };
            Table sums = totalInOrder(src, folder / "zb2", folder / "zb3", byKey, byKey, keep);
            fill(sums, {});
        } else {
            fill(src, keep);
        }
    }
    work.save();

    Table legend = engine::sortTo(
        settings, legendFile,
        [bh](const Record& r) { return numberOrder(r.num(bh)); },
        [bh](const Record& r) { return r.num(bh) > Decimal(); });
    ctx.wrote(legend.path());
    Table result = engine::sortTo(work, outFile, [wk](const Record& r) { return orderKey(r, wk); });
    ctx.wrote(result.path());
}

}  // namespace

void addColumnScripts()
{
    add({.name = "p101",
         .title = "按工作文件夹中设置表 b101 的定义逐列取数，生成以框架表为行的输出表和说明表 zb",
         .folders = "[工作文件夹]（缺省为当前文件夹；输出只写在其中）",
         .maxFolders = 1,
         .run = [](Context& ctx) { build(ctx, false); }});
    add({.name = "jhcdk",
         .title = "同 p101，设置表为 local/b102（列名由 outfiel 给出），在 temp 中以普通、成人高校为框架",
         .run = [](Context& ctx) { build(ctx, true); }});
}

}  // namespace qv::scripts
