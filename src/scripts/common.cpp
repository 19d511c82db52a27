#include "scripts/common.h"

#include "engine/text.h"
#include "model/tablelist.h"
#include "xls/sheetcopy.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace qv::scripts {

char kindOf(const engine::Record& r, int xxdm)
{
    const std::string code = engine::trimLeft(r.text(xxdm));
    return code.empty() ? '\0' : code[0];
}

std::string sponsorOf(const engine::Record& r, int xxjbz)
{
    return engine::fitWidth(r.text(xxjbz), 3);
}

bool central(std::string_view s) { return s < "810"; }
bool local(std::string_view s) { return s > "810" && s < "999"; }
bool localOrPrivate(std::string_view s) { return s > "810"; }
bool localEducation(std::string_view s) { return s > "910" && s < "999"; }
bool localNonEducation(std::string_view s) { return s > "810" && s < "910"; }
bool privateSponsor(std::string_view s) { return s == "999"; }

std::string majorPart(std::string_view key)
{
    return engine::gbkSubstr(key, 4, 6);
}

fs::path pathIn(const fs::path& folder, std::string_view name)
{
    return model::tableFile(folder, name);
}

fs::path existingTable(const fs::path& folder, std::string_view name)
{
    const fs::path p = pathIn(folder, name);
    if (!engine::Table::exists(p))
        throw engine::TableError("表文件 " + p.string() + " 不存在");
    return p;
}

engine::Table openIn(const fs::path& folder, std::string_view name, engine::OpenMode mode)
{
    return engine::Table::open(pathIn(folder, name), mode);
}

engine::Structure fieldsOf(const engine::Table& t, const std::vector<std::string>& names)
{
    engine::Structure out;
    for (const std::string& n : names)
        out.push_back(t.structure()[static_cast<std::size_t>(t.field(n))]);
    return out;
}

engine::Table totalInOrder(engine::Table& from, const fs::path& sorted, const fs::path& to, const engine::KeyFn& order,
                           const engine::KeyFn& group, const engine::Condition& cond)
{
    engine::Table s = engine::sortTo(from, sorted, order, cond);
    return engine::totalTo(s, to, group);
}

std::optional<std::size_t> appendGrandTotal(engine::Table& into, engine::Table& from, const fs::path& scratch,
                                            const engine::Condition& cond)
{
    engine::Table total = engine::totalTo(from, scratch, [](const engine::Record&) { return std::string(); }, cond);
    if (total.size() == 0)
        return std::nullopt;
    engine::appendFrom(into, total);
    return into.size() - 1;
}

void setAll(engine::Table& t, const std::vector<std::pair<std::string, std::string>>& values)
{
    for (std::size_t i = 0; i < t.size(); ++i)
        for (const auto& [f, v] : values)
            t.record(i).setText(f, v);
}

void writeSheet(Context& ctx, engine::Table& t, const fs::path& xls, const std::vector<std::string>& fields)
{
    xls::copyToSheet(t, xls, {}, fields);
    ctx.wrote(xls);
}

std::vector<fs::path> tableFiles(const fs::path& table)
{
    const fs::path dir = table.parent_path().empty() ? fs::path(".") : table.parent_path();
    std::string stem = table.filename().string();
    const std::string lower = engine::asciiLower(stem);
    if (lower.size() > 4 && lower.ends_with(".dbf"))
        stem = stem.substr(0, stem.size() - 4);
    else if (fs::is_regular_file(table) && !engine::Table::exists(table))
        return {table};  // a workbook or another file
    if (!engine::Table::exists(dir / stem))
        return {};
    std::vector<fs::path> out;
    const std::string want = engine::asciiLower(stem);
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = engine::asciiLower(e.path().filename().string());
        for (const char* ext : {".dbf", ".fpt", ".dbt", ".cdx"})
            if (name == want + ext && e.is_regular_file())
                out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

void copyTableAs(const fs::path& table, std::string_view newName)
{
    const fs::path dir = table.parent_path();
    const std::vector<fs::path> files = tableFiles(table);
    if (files.empty())
        throw engine::TableError("表文件 " + table.string() + " 不存在");
    // the copy of a run before goes first, whatever its letter case
    for (const fs::path& old : tableFiles(dir / std::string(newName)))
        fs::remove(old);
    std::vector<fs::path> made;
    try {
        for (const fs::path& f : files) {
            const std::string ext = engine::asciiLower(f.extension().string());
            if (ext == ".cdx")
                continue;
            const fs::path to = dir / (std::string(newName) + ext);
            copyFile(f, to, "无法把 " + f.string() + " 复制为 " + to.string());
            made.push_back(to);
        }
    } catch (const engine::TableError&) {
        for (const fs::path& p : made) {  // no table file without its memo file
            std::error_code ec;
            fs::remove(p, ec);
        }
        throw;
    }
}

void copyFile(const fs::path& from, const fs::path& to, const std::string& failure)
{
    std::ifstream in(from, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.is_open() || in.bad())
        throw engine::TableError(failure + "（无法读取文件 " + from.string() + "）");
    try {
        engine::replaceFile(to, bytes);
    } catch (const engine::TableError& e) {
        throw engine::TableError(failure + "：" + e.what());
    }
}

}  // namespace qv::scripts
