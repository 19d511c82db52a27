#include "model/tablelist.h"

#include "engine/table.h"
#include "engine/text.h"
#include "model/layout.h"

#include <algorithm>

namespace qv::model {

std::vector<std::string> tableList(std::string_view prefix)
{
    return tableList(tablePath("bhgjj1").parent_path(), prefix);
}

std::vector<std::string> tableList(const fs::path& listFolder, std::string_view prefix)
{
    const fs::path file = tableFile(listFolder, "bhgjj1");
    if (!engine::Table::exists(file))
        throw engine::TableError("表文件 " + file.string() + " " + engine::Table::absence(file));
    engine::Table list = engine::Table::open(file);
    const int tabcode = list.field("tabcode");
    const int bh = list.field("bh");
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        engine::Record r = list.record(i);
        if (r.trimmed(bh) != "01")
            continue;
        const std::string name = engine::asciiLower(r.trimmed(tabcode));
        const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        });
        if (plain && name.starts_with(prefix))
            out.push_back(name);
    }
    return out;
}

fs::path tableFile(const fs::path& folder, std::string_view name)
{
    if (std::optional<fs::path> p = engine::Table::find(folder, name))
        return *p;
    return folder / (std::string(name) + ".dbf");
}

std::string missingFile(const fs::path& path)
{
    return path.string() + ".dbf " + engine::Table::absence(path);
}

std::string missingFileNotice(const fs::path& file, const fs::path& folder)
{
    return file.string() + " 不存在，请将其拷贝到 " + folder.string() + " 文件夹后再做置换。";
}

}  // namespace qv::model
