#include "model/afresh.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"
#include "model/layout.h"

#include <algorithm>
#include <optional>

namespace qv::model {

namespace {

constexpr const char* kList = "xxnewtab";

// A remembered table: its folder under the root and its name, lower case
// ("data", "gjj212").
struct Entry {
    std::string folder, name;
    bool operator==(const Entry&) const = default;
    bool operator<(const Entry& o) const { return folder != o.folder ? folder < o.folder : name < o.name; }
};

struct Remembered {
    fs::path root;
    std::vector<Entry> entries;
};

std::optional<Remembered>& cache()
{
    static std::optional<Remembered> r;
    return r;
}

std::vector<Entry> readList()
{
    std::vector<Entry> out;
    const fs::path list = tablePath(kList);
    if (!engine::Table::exists(list))
        return out;
    engine::Table t = engine::Table::open(list);
    const int f = t.field("tabpath");
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t.record(i).deleted())
            continue;
        const std::string p = engine::asciiLower(t.record(i).trimmed(f));
        const std::size_t slash = p.find('/');
        if (slash != std::string::npos && slash > 0 && slash + 1 < p.size())
            out.push_back({p.substr(0, slash), p.substr(slash + 1)});
    }
    return out;
}

const std::vector<Entry>& remembered()
{
    std::optional<Remembered>& c = cache();
    if (!c || c->root != engine::root())
        c = Remembered{engine::root(), readList()};
    return c->entries;
}

fs::path pathOf(const Entry& e)
{
    return engine::root() / e.folder / e.name;
}

// The remembered entry that `path` names.
const Entry* entryOf(const fs::path& path)
{
    const std::vector<Entry>& all = remembered();
    if (all.empty())
        return nullptr;
    std::string name = engine::asciiLower(path.filename().string());
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dbf") == 0)
        name.resize(name.size() - 4);
    for (const Entry& e : all) {
        std::error_code ec;
        if (e.name == name && fs::equivalent(path.parent_path(), engine::root() / e.folder, ec))
            return &e;
    }
    return nullptr;
}

bool holdsNoRecord(const fs::path& path)
{
    return engine::TableStream::open(path).size() == 0;
}

bool madeAfreshAndEmpty(const fs::path& path)
{
    return entryOf(path) && holdsNoRecord(path);
}

}  // namespace

bool tableThere(const fs::path& path)
{
    return engine::Table::exists(path) && !madeAfreshAndEmpty(path);
}

std::string afreshNote(const fs::path& path)
{
    return engine::Table::exists(path) && madeAfreshAndEmpty(path) ? "（启动时已新建为空表）" : "";
}

std::string missingWord(const fs::path& path)
{
    return "不存在" + afreshNote(path);
}

std::string missingFile(const fs::path& path)
{
    return path.string() + ".dbf " + missingWord(path);
}

void rememberMadeAfresh(const std::vector<fs::path>& madeEmpty)
{
    const std::vector<Entry> before = remembered();
    std::vector<Entry> now;
    for (const Entry& e : before)
        if (engine::Table::exists(pathOf(e)) && holdsNoRecord(pathOf(e)))
            now.push_back(e);
    for (const fs::path& p : madeEmpty) {
        std::error_code ec;
        const fs::path rel = fs::relative(p, engine::root(), ec);
        if (ec || rel.empty() || !rel.has_parent_path())
            continue;
        now.push_back({engine::asciiLower(rel.parent_path().string()), engine::asciiLower(rel.filename().string())});
    }
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    std::vector<Entry> old = before;
    std::sort(old.begin(), old.end());
    if (now == old)
        return;
    engine::Table list = createTable(layout(kList), tablePath(kList));
    for (const Entry& e : now)
        list.appendBlank().setText("tabpath", e.folder + "/" + e.name);
    list.save();
    cache() = Remembered{engine::root(), now};
}

}  // namespace qv::model
