#include "model/afresh.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"
#include "model/layout.h"

#include <algorithm>
#include <optional>
#include <string>

namespace qv::model {

namespace {

constexpr const char* kList = "xxnewtab";

// A remembered table: its folder under the root and its name, lower case
// ("data", "gjj212"), and the identity of the file the start made; none in
// a list written before identities were kept.
struct Entry {
    std::string folder, name;
    std::optional<engine::FileId> id;
    bool operator==(const Entry&) const = default;
    bool operator<(const Entry& o) const { return folder != o.folder ? folder < o.folder : name < o.name; }
};

// The table file of an entry as it is now, in any letter case.
std::optional<fs::path> fileOf(const Entry& e)
{
    return engine::Table::find(engine::root() / e.folder, e.name);
}

std::optional<engine::FileId> idOf(const Entry& e)
{
    const std::optional<fs::path> file = fileOf(e);
    return file ? engine::fileId(*file) : std::nullopt;
}

struct List {
    std::vector<Entry> entries;
    bool withIds = false;             // the list has the field of the identities
    std::optional<engine::FileId> own;  // the list's own file
};

List readList()
{
    List out;
    const std::optional<fs::path> file = engine::Table::find(engine::localDir(), kList);
    if (!file)
        return out;
    out.own = engine::fileId(*file);
    engine::Table t = engine::Table::open(*file);
    const int path = t.field("tabpath");
    const int id = t.fieldIndex("fileid");
    out.withIds = id >= 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const engine::Record r = t.record(i);
        if (r.deleted())
            continue;
        const std::string p = engine::asciiLower(r.trimmed(path));
        const std::size_t slash = p.find('/');
        if (slash == std::string::npos || slash == 0 || slash + 1 >= p.size())
            continue;
        out.entries.push_back(
            {p.substr(0, slash), p.substr(slash + 1), id >= 0 ? engine::parseFileId(r.trimmed(id)) : std::nullopt});
    }
    return out;
}

// Whether a time of one identity is later than that of another.
bool later(const engine::FileId& a, const engine::FileId& b)
{
    return a.sec != b.sec ? a.sec > b.sec : a.nsec > b.nsec;
}

void store(const std::vector<Entry>& entries)
{
    engine::Table list = createTable(layout(kList), tablePath(kList));
    for (const Entry& e : entries) {
        engine::Record r = list.appendBlank();
        r.setText("tabpath", e.folder + "/" + e.name);
        r.setText("fileid", engine::fileIdText(*e.id));
    }
    list.save();
}

}  // namespace

bool madeAfresh(const fs::path& path)
{
    std::string name = engine::asciiLower(path.filename().string());
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dbf") == 0)
        name.resize(name.size() - 4);
    for (const Entry& e : readList().entries) {
        std::error_code ec;
        if (e.id && e.name == name && fs::equivalent(path.parent_path(), engine::root() / e.folder, ec))
            return idOf(e) == e.id;
    }
    return false;
}

void rememberMadeAfresh(const std::vector<MadeTable>& made)
{
    const List before = readList();
    std::vector<Entry> now;
    for (const Entry& e : before.entries) {
        const std::optional<engine::FileId> id = idOf(e);
        if (!id)
            continue;
        if (e.id ? *id == *e.id : before.own && !later(*id, *before.own))
            now.push_back({e.folder, e.name, id});
    }
    for (const MadeTable& m : made) {
        const fs::path rel = m.path.lexically_relative(engine::root());
        Entry e{engine::asciiLower(rel.parent_path().string()), engine::asciiLower(rel.filename().string()),
                engine::fileId(m.file)};
        if (!e.id)
            throw engine::TableError("无法建立表文件 " + m.path.string() + ".dbf（" + m.file.string() + " 不存在）");
        std::erase_if(now, [&](const Entry& o) { return o.folder == e.folder && o.name == e.name; });
        now.push_back(std::move(e));
    }
    std::sort(now.begin(), now.end());
    std::vector<Entry> old = before.entries;
    std::sort(old.begin(), old.end());
    const bool unchanged = (now == old && (before.withIds || !before.own)) || (now.empty() && !before.own);
    if (!unchanged)
        store(now);
}

}  // namespace qv::model
