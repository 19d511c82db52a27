#include "model/afresh.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"
#include "model/layout.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace qv::model {

namespace {

constexpr const char* kList = "xxnewtab";

// A remembered table: its folder under the root and its name, lower case
// ("data", "gjj212"), and the file the start made as the list records it:
// its mark (engine::fileMarkText), or its identity in a list of an earlier
// version (engine::fileIdText); none in a list written before either.
struct Entry {
    std::string folder, name;
    std::optional<std::string> recorded;
    bool operator==(const Entry&) const = default;
    bool operator<(const Entry& o) const { return folder != o.folder ? folder < o.folder : name < o.name; }
};

// The table file of an entry as it is now, in any letter case.
std::optional<fs::path> fileOf(const Entry& e)
{
    return engine::Table::find(engine::root() / e.folder, e.name);
}

// The list's file, as a message names it.
fs::path afreshListFile()
{
    return engine::localDir() / (std::string(kList) + ".dbf");
}

struct List {
    std::vector<Entry> entries;
    bool withIds = false;               // the list has the field of the identities
    std::optional<engine::FileId> own;  // the list's own file
    fs::path file;                      // where the list is, when it is there
    std::optional<std::string> unreadable;  // why it cannot be read
};

List readList()
{
    List out;
    const fs::path exact = afreshListFile();
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(exact, ec))) {
        out.file = exact;
        out.unreadable = exact.string() + " 是文件夹，不是表文件";
        return out;
    }
    const std::optional<fs::path> file = engine::Table::find(engine::localDir(), kList);
    if (!file)
        return out;
    out.file = *file;
    out.own = engine::fileId(*file);
    try {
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
            std::optional<std::string> recorded;
            if (id >= 0 && !r.trimmed(id).empty())
                recorded = r.trimmed(id);
            out.entries.push_back({p.substr(0, slash), p.substr(slash + 1), std::move(recorded)});
        }
    } catch (const engine::TableError& e) {
        out.entries.clear();
        out.withIds = false;
        out.unreadable = e.what();
    }
    return out;
}

// Whether a time of one identity is later than that of another.
bool later(const engine::FileId& a, const engine::FileId& b)
{
    return a.sec != b.sec ? a.sec > b.sec : a.nsec > b.nsec;
}

bool present(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// A list set aside: each file renamed, from and to (the list, then its
// memo file when it has one).
using Moves = std::vector<std::pair<fs::path, fs::path>>;

void renameOrThrow(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec)
        throw engine::TableError("无法将 " + from.string() + " 改名为 " + to.string() + "（" +
                                 engine::systemErrorText(ec.value()) + "）");
}

// Puts back what was set aside, the last first.
void putBack(const Moves& moves)
{
    for (auto m = moves.rbegin(); m != moves.rend(); ++m)
        renameOrThrow(m->second, m->first);
}

// Sets the list at `file` aside beside itself under the first name of
// xxnewtab.bad, xxnewtab.bad2, ... that neither a table file nor a memo file
// has, its memo file (in the letter case of the list's) with it.
Moves setAside(const fs::path& file)
{
    fs::path base;
    for (int n = 1; base.empty() || present(base.string() + ".dbf") || present(base.string() + ".fpt"); ++n)
        base = file.parent_path() / (std::string(kList) + ".bad" + (n > 1 ? std::to_string(n) : ""));
    Moves moves{{file, base.string() + ".dbf"}};
    for (const char* ext : {".fpt", ".FPT"}) {
        fs::path memo = file;
        memo.replace_extension(ext);
        std::error_code ec;
        if (fs::is_regular_file(fs::symlink_status(memo, ec))) {
            moves.emplace_back(memo, base.string() + ".fpt");
            break;
        }
    }
    Moves done;
    try {
        for (const auto& m : moves) {
            renameOrThrow(m.first, m.second);
            done.push_back(m);
        }
    } catch (const engine::TableError&) {
        putBack(done);
        throw;
    }
    return moves;
}

// What the start's box says of a list set aside.
std::string setAsideNote(const List& list, const Moves& moves)
{
    std::string s = "启动时记录新建空表的文件 " + list.file.string() + " 无法读取（" + *list.unreadable + "），已改名为 " +
                    moves.front().second.string();
    if (moves.size() > 1)
        s += "，其备注文件改名为 " + moves.back().second.string();
    return s + " 留存，并重新建立该文件；该文件所记此前启动时新建的空表，汇总时不再注明。";
}

// The list replaced in one write: a start stopped as it stores it leaves the
// old list or the new one.
void store(const std::vector<Entry>& entries)
{
    engine::Table::create(tablePath(kList), layout(kList).fields, [&](engine::Table& list) {
        for (const Entry& e : entries) {
            engine::Record r = list.appendBlank();
            r.setText("tabpath", e.folder + "/" + e.name);
            r.setText("fileid", *e.recorded);
        }
    });
}

}  // namespace

bool madeAfresh(const fs::path& path)
{
    std::string name = engine::asciiLower(path.filename().string());
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dbf") == 0)
        name.resize(name.size() - 4);
    for (const Entry& e : readList().entries) {
        std::error_code ec;
        if (e.recorded && e.name == name && fs::equivalent(path.parent_path(), engine::root() / e.folder, ec)) {
            const std::optional<fs::path> file = fileOf(e);
            return file && engine::isRecordedFile(*file, *e.recorded);
        }
    }
    return false;
}

std::string rememberMadeAfresh(const std::vector<MadeTable>& made)
{
    List before = readList();
    Moves aside;
    std::string note;
    if (before.unreadable) {
        aside = setAside(before.file);
        note = setAsideNote(before, aside);
        before = List{};
    }
    // A table kept is recorded by the mark its file bears now.
    std::vector<Entry> now;
    for (const Entry& e : before.entries) {
        const std::optional<fs::path> file = fileOf(e);
        const std::optional<engine::FileId> id = file ? engine::fileId(*file) : std::nullopt;
        if (!id)
            continue;
        if (e.recorded ? engine::isRecordedFile(*file, *e.recorded) : before.own && !later(*id, *before.own))
            if (const std::optional<engine::FileMark> mark = engine::fileMark(*file))
                now.push_back({e.folder, e.name, engine::fileMarkText(*mark)});
    }
    for (const MadeTable& m : made) {
        const fs::path rel = m.path.lexically_relative(engine::root());
        const std::optional<engine::FileMark> mark = engine::fileMark(m.file);
        if (!mark)
            throw engine::TableError("无法建立表文件 " + m.path.string() + ".dbf（" + m.file.string() + " 不存在）");
        Entry e{engine::asciiLower(rel.parent_path().string()), engine::asciiLower(rel.filename().string()),
                engine::fileMarkText(*mark)};
        std::erase_if(now, [&](const Entry& o) { return o.folder == e.folder && o.name == e.name; });
        now.push_back(std::move(e));
    }
    std::sort(now.begin(), now.end());
    std::vector<Entry> old = before.entries;
    std::sort(old.begin(), old.end());
    const bool unchanged = (now == old && (before.withIds || !before.own)) || (now.empty() && !before.own);
    if (unchanged && aside.empty())
        return {};
    try {
        store(now);
    } catch (const engine::TableError& e) {
        if (aside.empty())
            throw;
        try {
            putBack(aside);
        } catch (const engine::TableError& back) {
            throw engine::TableError(std::string(e.what()) + "；" + back.what());
        }
        throw;
    }
    return note;
}

}  // namespace qv::model
