#include "scripts/script.h"

#include "scripts/common.h"

#include "engine/cmdline.h"
#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"
#include "model/install.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <optional>
#include <ostream>

namespace qv::scripts {

namespace {

std::vector<Script>& registry()
{
    static std::vector<Script> r;
    return r;
}

std::string stamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char b[32];
    std::strftime(b, sizeof b, "%Y%m%d-%H%M%S", &tm);
    return b;
}

// A folder of its own for this run's backup under `parent`.
fs::path freshFolder(const fs::path& parent, const std::string& script)
{
    const std::string base = script + "-" + stamp();
    fs::path p = parent / base;
    for (int n = 2; fs::exists(p); ++n)
        p = parent / (base + "-" + std::to_string(n));
    return p;
}

// Where a file's copy goes in the backup: its place under the root, or its
// whole path under "其他".
fs::path backupPlace(const fs::path& file)
{
    const fs::path abs = fs::weakly_canonical(fs::absolute(file));
    const fs::path root = fs::weakly_canonical(fs::absolute(engine::root()));
    const fs::path rel = abs.lexically_relative(root);
    if (!rel.empty() && *rel.begin() != "..")
        return rel;
    return fs::path("其他") / abs.relative_path();
}

void printHelp(std::ostream& out)
{
    out << "用法：quenvar-scripts 名称 [--root 安装目录] [--backup 备份文件夹] [--yes] [文件夹...]\n"
           "安装目录缺省为 QUENVAR_ROOT 所指的文件夹，再缺省为 ~/Quenvar。\n"
           "标有 * 的脚本会修改数据：须加 --yes 才运行，运行前把它要修改的每个表备份到\n"
           "安装目录下 temp/备份/<名称>-<时间>（给了 --backup 时在该文件夹下）。\n"
           "\n脚本：\n";
    for (const Script& s : all()) {
        std::string name = s.name;
        if (name.size() < 10)
            name.resize(10, ' ');
        out << "  " << name << (s.changesData ? " * " : "   ") << s.title << "\n";
        if (!s.folders.empty())
            out << "               文件夹：" << s.folders << "\n";
    }
}

}  // namespace

// ---- the run ----

Context::Context(std::string script, std::vector<std::string> folders, fs::path backupDir, std::ostream& out)
    : script_(std::move(script)), folders_(std::move(folders)), backupDir_(std::move(backupDir)), out_(out)
{
}

fs::path Context::folder(std::size_t i, std::string_view what) const
{
    if (i >= folders_.size() || folders_[i].empty())
        throw engine::TableError("脚本 " + script_ + " 缺少文件夹参数：" + std::string(what));
    const fs::path p(folders_[i]);
    if (!fs::is_directory(p))
        throw engine::TableError(std::string(what) + " " + p.string() + " 不存在或不是文件夹");
    return p;
}

fs::path Context::folderOrCurrent(std::size_t i, std::string_view what) const
{
    if (i < folders_.size())
        return folder(i, what);
    return fs::current_path();
}

fs::path Context::outputFolder(std::size_t i, std::string_view what) const
{
    if (i >= folders_.size() || folders_[i].empty())
        throw engine::TableError("脚本 " + script_ + " 缺少文件夹参数：" + std::string(what));
    const fs::path p(folders_[i]);
    std::error_code ec;
    fs::create_directories(p, ec);
    if (!fs::is_directory(p))
        throw engine::TableError("无法建立" + std::string(what) + " " + p.string());
    return p;
}

std::size_t Context::backup(const std::vector<fs::path>& tables)
{
    std::size_t copied = 0;
    for (const fs::path& t : tables) {
        for (const fs::path& f : tableFiles(t)) {
            const fs::path to = backupDir_ / backupPlace(f);
            std::error_code ec;
            fs::create_directories(to.parent_path(), ec);
            copyFile(f, to, "无法备份 " + f.string() + " 到 " + to.string());
            ++copied;
        }
    }
    backedUp_ = true;
    say("已备份 " + std::to_string(copied) + " 个文件到 " + backupDir_.string());
    return copied;
}

void Context::say(std::string_view line)
{
    out_ << line << "\n";
}

void Context::wrote(const fs::path& file)
{
    say("已写出 " + file.string());
}

// ---- the registry ----

void add(Script script)
{
    registry().push_back(std::move(script));
}

const Script* find(std::string_view name)
{
    for (const Script& s : registry())
        if (s.name == name)
            return &s;
    return nullptr;
}

const std::vector<Script>& all()
{
    return registry();
}

void registerAll()
{
    if (!registry().empty())
        return;
    addCountScripts();
    addSizeScripts();
    addMajorScripts();
    addMergeScripts();
    addRepairScripts();
    addAnalysisScripts();
    addColumnScripts();
    addFillerScripts();
}

// ---- the command line ----

int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    registerAll();
    const std::optional<engine::CommandLine> line = engine::parseCommandLine(args, {"--root", "--backup"}, {"--yes"}, err);
    if (!line)
        return 2;
    if (line->help) {
        printHelp(out);
        return 0;
    }
    const std::optional<std::string>& name = line->name;
    const std::vector<std::string>& folders = line->words;
    const std::optional<std::string> rootArg = line->folder("--root"), backupArg = line->folder("--backup");
    const bool yes = line->has("--yes");
    if (!name) {
        printHelp(err);
        return 2;
    }
    const Script* s = find(*name);
    if (!s) {
        err << "没有名为 " << *name << " 的脚本，用 --help 查看全部脚本\n";
        return 2;
    }
    if (folders.size() < s->minFolders || folders.size() > s->maxFolders) {
        err << "脚本 " << s->name << " 的文件夹参数不对：" << (s->folders.empty() ? "不带文件夹" : s->folders) << "\n";
        return 2;
    }
    if (s->changesData && !yes) {
        err << "脚本 " << s->name << " 会修改数据，未运行。确认后加 --yes 再运行；运行前会备份它要修改的每个表。\n";
        return 1;
    }
    try {
        model::prepareCommandRoot(rootArg);
    } catch (const std::exception& e) {
        err << e.what() << "\n";
        return 1;
    }
    const fs::path backupParent = backupArg ? fs::path(*backupArg) : engine::tempDir() / "备份";
    Context ctx(s->name, folders, freshFolder(backupParent, s->name), out);
    try {
        s->run(ctx);
    } catch (const std::exception& e) {
        err << "脚本 " << s->name << " 运行失败：" << e.what() << "\n";
        if (ctx.backedUp())
            err << "运行前的表备份在 " << ctx.backupDir().string() << "\n";
        return 1;
    }
    out << "脚本 " << s->name << " 运行完毕\n";
    return 0;
}

}  // namespace qv::scripts
