#include "model/install.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/afresh.h"
#include "model/globals.h"
#include "model/layout.h"
#include "model/messages.h"
#include "model/shipped.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qv::model {

namespace {

// Appends the records of one shipped TSV file (a header line of field names,
// then one line per record) to the table.
void loadTsv(engine::Table& table, std::string_view source, std::string_view bytes)
{
    const auto lines = tsvLines(bytes);
    if (lines.empty())
        return;
    std::vector<int> columns;
    for (const std::string& name : lines.front()) {
        const int f = table.fieldIndex(engine::asciiLower(engine::trim(name)));
        if (f < 0)
            throw engine::TableError("随程序提供的数据 " + std::string(source) + " 的字段 " + name + " 不在表 " +
                                     table.name() + " 中");
        columns.push_back(f);
    }
    for (std::size_t n = 1; n < lines.size(); ++n) {
        const auto& values = lines[n];
        engine::Record r = table.appendBlank();
        for (std::size_t c = 0; c < columns.size() && c < values.size(); ++c) {
            const int f = columns[c];
            const std::string& v = values[c];
            try {
                switch (table.structure()[static_cast<std::size_t>(f)].type) {
                case engine::FieldType::Numeric:
                case engine::FieldType::Float:
                case engine::FieldType::Integer:
                    r.setNum(f, engine::Decimal::parse(v));
                    break;
                case engine::FieldType::Logical:
                    r.setLogical(f, v == "T" || v == "t" || v == "true" || v == "1" || v == ".T.");
                    break;
                case engine::FieldType::Memo:
                    r.setMemo(f, v);
                    break;
                case engine::FieldType::Date:
                    r.setDate(f, v);
                    break;
                default:
                    r.setText(f, v);
                    break;
                }
            } catch (const std::invalid_argument&) {
                throw engine::TableError("随程序提供的数据 " + std::string(source) + " 第 " + std::to_string(n) +
                                         " 条记录的数值无效: " + v);
            }
        }
    }
}

// The shipped sources of a table: data/<dir>/<name>.tsv, else every
// data/<dir>/<name>/*.tsv in name order.
std::vector<std::pair<std::string, std::string_view>> sourcesOf(std::string_view dir, std::string_view name)
{
    std::vector<std::pair<std::string, std::string_view>> out;
    const std::string single = std::string(dir) + "/" + std::string(name) + ".tsv";
    if (std::string_view b = shippedFile(single); !b.empty()) {
        out.emplace_back(single, b);
        return out;
    }
    const std::string prefix = std::string(dir) + "/" + std::string(name) + "/";
    for (const auto& [path, bytes] : shippedFiles())
        if (path.rfind(prefix, 0) == 0 && path.size() > 4 && path.compare(path.size() - 4, 4, ".tsv") == 0)
            out.emplace_back(path, bytes);
    return out;
}

// Every table but the scratch tables that their programs make as they go.
bool installsAsTable(TableKind kind)
{
    return kind != TableKind::Other;
}

void writeBytes(const fs::path& path, std::string_view bytes)
{
    fs::create_directories(path.parent_path());
    engine::replaceFile(path, bytes);
}

// The table files of a folder, by lower-case name: read once, so that a
// first start does not scan a filling folder once for every table.
class Present {
public:
    bool has(const fs::path& dir, const std::string& name)
    {
        auto it = byDir_.find(dir);
        if (it == byDir_.end()) {
            std::set<std::string> names;
            std::error_code ec;
            for (fs::directory_iterator e(dir, ec), end; !ec && e != end; e.increment(ec))
                if (e->is_regular_file(ec))
                    names.insert(engine::asciiLower(e->path().filename().string()));
            it = byDir_.emplace(dir, std::move(names)).first;
        }
        return it->second.count(engine::asciiLower(name) + ".dbf") > 0;
    }

private:
    std::map<fs::path, std::set<std::string>> byDir_;
};

// The files a table installs into its place: the table file, and the memo
// file of a table with memo fields.
std::vector<std::string> installedExtensions(const TableLayout& l)
{
    const bool memo = std::any_of(l.fields.begin(), l.fields.end(),
                                  [](const engine::Field& f) { return f.type == engine::FieldType::Memo; });
    return memo ? std::vector<std::string>{".fpt", ".dbf"} : std::vector<std::string>{".dbf"};
}

// What stands where the files of the missing table at `path` belong: a
// folder in the place of either, or a file in the place of its memo file,
// which the table did not write and a new one would replace.
struct InPlace {
    std::vector<fs::path> folders, memos;
};
InPlace inPlaceOf(const TableLayout& l, const fs::path& path)
{
    InPlace out;
    for (const std::string& ext : installedExtensions(l)) {
        const fs::path p = path.string() + ext;
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(p, ec);
        if (fs::is_directory(st))
            out.folders.push_back(p);
        else if (ext == ".fpt" && fs::exists(st))
            out.memos.push_back(p);
    }
    return out;
}

// The scratch files of one table's install in temp: removed when the install
// stops before it has put them in place.
class Scratch {
public:
    explicit Scratch(fs::path base) : base_(std::move(base)) {}
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch()
    {
        for (const char* ext : {".dbf", ".fpt"}) {
            std::error_code ec;
            if (fs::is_regular_file(fs::symlink_status(file(ext), ec)))
                fs::remove(file(ext), ec);
        }
    }
    const fs::path& base() const { return base_; }
    fs::path file(std::string_view ext) const { return base_.string() + std::string(ext); }

private:
    fs::path base_;
};

// The table of `l` made in temp with its shipped records, not yet in place:
// a failed fill leaves no half-made table for the next start to take as
// installed, and nothing in temp.
struct Built {
    std::unique_ptr<Scratch> scratch;
    bool empty = true;  // the table holds no record
};
Built build(const TableLayout& l)
{
    Built out{std::make_unique<Scratch>(engine::tempDir() / ("install-" + l.name))};
    engine::Table t = createTable(l, out.scratch->base());
    const char* dir = l.kind == TableKind::Control ? "control" : "catalogues";
    for (const auto& [source, bytes] : sourcesOf(dir, l.name))
        loadTsv(t, source, bytes);
    t.save();
    out.empty = t.size() == 0;
    return out;
}

// Where a start puts the mark of a memo file it has put in place while the
// table file is not yet there beside it (engine::fileMarkText, which a copy
// of the root keeps).
fs::path halfPlacedNote(const TableLayout& l)
{
    return engine::tempDir() / ("install-" + l.name + ".placing");
}

void removeNote(const fs::path& note)
{
    std::error_code ec;
    fs::remove(note, ec);
}

// What a start stopped between the two renames of a table with a memo file
// left: its own memo file in place without the table file. That memo file
// is removed, so that the table is made as missing, on a copy of the root
// too; a memo file changed since, or anyone else's, is left as it is.
void undoHalfPlaced(const TableLayout& l)
{
    const fs::path note = halfPlacedNote(l);
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(note, ec)))
        return;
    const fs::path path = engine::root() / l.folder / l.name;
    std::ifstream in(note, std::ios::binary);
    std::string text;
    std::getline(in, text);
    const fs::path memo = path.string() + ".fpt";
    if (!engine::Table::exists(path) && engine::isRecordedFile(memo, text) && !fs::remove(memo, ec))
        throw engine::TableError("无法删除启动时未建成的表 " + l.name + " 的备注文件 " + memo.string() + "（" +
                                 engine::systemErrorText(ec.value()) + "）");
    removeNote(note);
}

// How a table built in temp went into place.
enum class Placed {
    Done,
    TableThere,  // a table file appeared in its place meanwhile: it stays, an ordinary table
    MemoThere,   // a file appeared in the place of its memo file meanwhile
};

// Puts the files of a table built in temp in place at `path` (without
// extension), the memo file first, never over a file that appeared there
// since the start looked: nothing of the table is in place then. While only
// the memo file is in place, a note in temp holds its mark, for the next
// start to undo a pair a kill left half in place.
Placed place(const TableLayout& l, const Scratch& scratch, const fs::path& path)
{
    const fs::path memoFrom = scratch.file(".fpt"), memo = path.string() + ".fpt";
    const std::optional<engine::FileId> memoId = engine::fileId(memoFrom);
    const fs::path note = halfPlacedNote(l);
    if (memoId) {
        const std::optional<engine::FileMark> mark = engine::fileMark(memoFrom);
        writeBytes(note, mark ? engine::fileMarkText(*mark) : std::string());
        if (!engine::placeFile(memoFrom, memo)) {
            removeNote(note);
            return engine::Table::exists(path) ? Placed::TableThere : Placed::MemoThere;
        }
    }
    if (!engine::placeFile(scratch.file(".dbf"), path.string() + ".dbf")) {
        // the memo file goes back to temp, unless it was written over meanwhile
        if (memoId && engine::fileId(memo) == memoId) {
            std::error_code ec;
            fs::rename(memo, memoFrom, ec);
            if (ec)
                throw engine::TableError("无法将备注文件 " + memo.string() + " 移回 " + memoFrom.string() + "（" +
                                         engine::systemErrorText(ec.value()) + "）");
        }
        removeNote(note);
        return Placed::TableThere;
    }
    if (memoId)
        removeNote(note);
    return Placed::Done;
}

}  // namespace

std::vector<std::string> installShipped()
{
    std::vector<std::string> made;
    for (const fs::path& p : engine::ensureTree())
        made.push_back(fs::relative(p, engine::root()).string());
    // What saves stopped by a crash left is settled; a file the sweep leaves
    // or cannot remove is said, and the start goes on.
    std::string left;
    for (const fs::path& dir : {engine::dataDir(), engine::localDir(), engine::lastYearDir()}) {
        try {
            for (const std::string& line : engine::sweepFolder(dir))
                left += "\n" + line;
        } catch (const engine::TableError& e) {
            left += "\n" + std::string(e.what());
        }
    }
    if (!left.empty())
        ui::warn("启动时整理表文件夹：" + left);
    // So is a table an earlier start left half in place.
    for (const TableLayout& l : layouts())
        if (installsAsTable(l.kind) && installedExtensions(l).size() > 1)
            undoHalfPlaced(l);

    // A root in use (a table of data was there before) is told of every
    // table the start makes; the base tables made empty are remembered.
    Present present;
    const bool inUse = std::any_of(layouts().begin(), layouts().end(), [&](const TableLayout& l) {
        return installsAsTable(l.kind) && l.folder == "data" && present.has(engine::root() / l.folder, l.name);
    });
    std::vector<fs::path> madeBase, madeEmpty, madeFilled, folders, memos;
    // The base tables made empty wait in temp until the list names them.
    struct Waiting {
        const TableLayout* layout;
        fs::path path;
        Built built;
    };
    std::vector<Waiting> waiting;
    // Puts a table in place; false when a file appeared in its place meanwhile.
    const auto putInPlace = [&](const TableLayout& l, const Built& built, const fs::path& path) {
        switch (place(l, *built.scratch, path)) {
        case Placed::Done:
            made.push_back(l.folder + "/" + l.name + ".dbf");
            return true;
        case Placed::MemoThere: memos.push_back(path.string() + ".fpt"); return false;
        case Placed::TableThere: return false;
        }
        return false;
    };
    for (const TableLayout& l : layouts()) {
        if (!installsAsTable(l.kind))
            continue;
        const fs::path path = engine::root() / l.folder / l.name;
        if (present.has(path.parent_path(), l.name))
            continue;
        // A folder or a file where the table's files belong is left as it is.
        const InPlace blocking = inPlaceOf(l, path);
        if (!blocking.folders.empty() || !blocking.memos.empty()) {
            folders.insert(folders.end(), blocking.folders.begin(), blocking.folders.end());
            memos.insert(memos.end(), blocking.memos.begin(), blocking.memos.end());
            continue;
        }
        Built built = build(l);
        if (inUse && built.empty && l.kind == TableKind::Base) {
            waiting.push_back({&l, path, std::move(built)});
            continue;
        }
        if (putInPlace(l, built, path) && inUse)
            (!built.empty ? madeFilled : madeEmpty).push_back(path);
    }
    std::vector<MadeTable> named;
    for (const Waiting& w : waiting)
        named.push_back({w.path, w.built.scratch->file(".dbf")});
    const std::string listNote = rememberMadeAfresh(named);
    for (const Waiting& w : waiting)
        if (putInPlace(*w.layout, w.built, w.path))
            madeBase.push_back(w.path);

    const auto listed = [](const std::vector<fs::path>& paths, const char* ext) {
        std::string s;
        for (const fs::path& p : paths)
            s += "\n" + p.string() + ext;
        return s;
    };
    std::vector<std::string> said;
    if (!madeBase.empty())
        said.push_back("启动时下列基层报表的表文件不存在，已新建为空表；在重新录入、接收或装入数据以前，这些表中没有数据，"
                       "读这些表的校验、过录等程序都按空表处理，数据汇总按空表生成综表并在汇总报告中注明：" +
                       listed(madeBase, ".dbf"));
    if (!madeEmpty.empty())
        said.push_back("启动时下列表文件不存在，已新建为空表：" + listed(madeEmpty, ".dbf"));
    if (!madeFilled.empty())
        said.push_back("启动时下列表文件不存在，已按随程序提供的内容重新建立：" + listed(madeFilled, ".dbf"));
    if (!folders.empty())
        said.push_back("启动时下列表文件的位置上是文件夹，这些表未能建立，文件夹未作改动；将这些文件夹移走或改名后再启动，"
                       "即可建立这些表：" +
                       listed(folders, ""));
    if (!memos.empty())
        said.push_back("启动时下列表文件不存在，而其备注文件的位置上已有文件；为不覆盖这些文件，这些表未能建立，文件未作改动；"
                       "将这些文件移走或改名后再启动，即可建立这些表：" +
                       listed(memos, ""));
    if (!listNote.empty())
        said.push_back(listNote);
    std::string text;
    for (const std::string& part : said)
        text += (text.empty() ? "" : "\n\n") + part;
    if (!text.empty())
        ui::warn(text);

    // Reports, pictures and help pages are copied as they are.
    for (const auto& [rel, bytes] : shippedFiles()) {
        for (const char* dir : {"reports/", "graphics/", "help/"}) {
            if (rel.rfind(dir, 0) != 0)
                continue;
            const fs::path target = engine::root() / fs::path(rel);
            if (!fs::exists(target)) {
                writeBytes(target, bytes);
                made.push_back(rel);
            }
        }
    }
    return made;
}

void prepareRoot(const std::filesystem::path& root)
{
    // What a save leaves beside a table for the user is said in a box.
    engine::setNoteHandler([](const std::string& line) { ui::warn(line); });
    // A record of a base table is the row of a school: a cell's message names it.
    engine::setRecordLabel("学校", "xxdm");
    // A table of the root is read as its layout has it: a field of another
    // kind is refused where the table is opened, for every reader.
    engine::setLayoutLookup(layoutOfFile);
    engine::holdRoot(root);
    engine::setRoot(root);
    engine::ensureTree();
    installShipped();
    resetGlobals();
}

fs::path prepareCommandRoot(const std::optional<std::string>& rootArgument)
{
    const fs::path root = engine::chooseRoot(rootArgument);
    if (!fs::is_directory(root))
        throw engine::TableError("安装目录 " + root.string() + " 不存在或不是文件夹");
    try {
        prepareRoot(root);
    } catch (const engine::RootBusy&) {
        throw;
    } catch (const std::exception& e) {
        throw engine::TableError("无法准备安装目录 " + root.string() + "：" + e.what());
    }
    return root;
}

std::string lastYearQuestion()
{
    const fs::path folder = engine::lastYearDir() / "";
    return "是否已将上年数据拷贝到[" + folder.string() + "]目录中?";
}

}  // namespace qv::model
