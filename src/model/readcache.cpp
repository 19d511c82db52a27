#include "model/readcache.h"

#include <sys/stat.h>

#include <map>
#include <utility>

namespace qv::model {

namespace {

struct Entry {
    off_t size = 0;
    timespec mtime{};
    std::shared_ptr<engine::Table> table;
    std::map<std::string, std::shared_ptr<void>, std::less<>> derived;
};

struct Cache {
    int depth = 0;
    std::map<std::string, Entry> tables;
};

Cache& cache()
{
    static Cache c;
    return c;
}

fs::path located(const fs::path& path)
{
    const std::optional<fs::path> found = engine::Table::find(path.parent_path(), path.filename().string());
    if (!found)
        throw engine::TableError("表文件 " + path.string() + " " + engine::Table::absence(path));
    return *found;
}

// The entry of a table file, read again when the file is not the one read.
Entry& entryOf(const fs::path& path)
{
    const fs::path file = located(path);
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        throw engine::TableError("无法读取表文件 " + file.string());
    Entry& e = cache().tables[file.string()];
    const bool same = e.table && e.size == st.st_size && e.mtime.tv_sec == st.st_mtim.tv_sec &&
                      e.mtime.tv_nsec == st.st_mtim.tv_nsec;
    if (!same) {
        e.table.reset();
        e.derived.clear();
        e.table = std::make_shared<engine::Table>(engine::Table::open(file));
        e.size = st.st_size;
        e.mtime = st.st_mtim;
    }
    return e;
}

}  // namespace

ReadSession::ReadSession()
{
    ++cache().depth;
}

ReadSession::~ReadSession()
{
    if (--cache().depth == 0)
        cache().tables.clear();
}

bool readSessionActive()
{
    return cache().depth > 0;
}

std::shared_ptr<engine::Table> sharedTable(const fs::path& path)
{
    if (!readSessionActive())
        return std::make_shared<engine::Table>(engine::Table::open(located(path)));
    return entryOf(path).table;
}

void release(const fs::path& path)
{
    if (!readSessionActive())
        return;
    const std::optional<fs::path> found = engine::Table::find(path.parent_path(), path.filename().string());
    if (found)
        cache().tables.erase(found->string());
}

std::shared_ptr<void> derivedFrom(const fs::path& path, std::string_view tag,
                                  const std::function<std::shared_ptr<void>(std::shared_ptr<engine::Table>)>& make)
{
    if (!readSessionActive())
        return make(sharedTable(path));
    Entry& e = entryOf(path);
    auto it = e.derived.find(tag);
    if (it == e.derived.end())
        it = e.derived.emplace(std::string(tag), make(e.table)).first;
    return it->second;
}

}  // namespace qv::model
