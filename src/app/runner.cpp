#include "runner.h"

#include "modules.h"

#include "engine/cmdline.h"
#include "engine/paths.h"
#include "engine/text.h"
#include "model/install.h"
#include "model/level.h"
#include "model/messages.h"
#include "model/msglog.h"
#include "model/readcache.h"
#include "shell/dialogs.h"
#include "shell/startup.h"

#include <QCoreApplication>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <optional>
#include <ostream>

namespace qv::app {

namespace fs = std::filesystem;

namespace {

void printHelp(std::ostream& out)
{
    out << "用法：quenvar-run 程序名 [--root 安装目录] [参数...]\n"
           "      quenvar-run --list    列出全部程序名\n"
           "安装目录缺省为 QUENVAR_ROOT 所指的文件夹，再缺省为 ~/Quenvar。\n"
           "参数按顺序交给程序：.T. 和 .F. 是逻辑值，其余是文字（如接收目录 ~/Quenvar/接收/）。\n"
           "程序按安装目录中设定的使用级别和行政辖区运行，信息写入 local/xxerr1，如同菜单中的运行。\n";
}

std::string levelLine(const model::Level& l)
{
    if (l.level == "1")
        return "国家级";
    if (l.level == "2")
        return "省级 " + l.dist + l.distName;
    return "学校级 " + l.school;
}

// Messages and wait texts go to the terminal; a question takes its default.
class TerminalMessages {
public:
    explicit TerminalMessages(std::ostream& out)
    {
        oldMessages_ = ui::setMessageHandler([&out](const ui::Message& m) {
            out << "【" << m.title << "】" << m.text;
            if (m.buttons != ui::Buttons::Ok)
                out << "（按缺省回答：" << answerText(m.defaultAnswer) << "）";
            out << "\n";
            return m.defaultAnswer;
        });
        oldWaits_ = ui::setWaitHandler([&out](const std::string& text, ui::WaitEnd) { out << text << "\n"; });
    }
    ~TerminalMessages()
    {
        ui::setMessageHandler(std::move(oldMessages_));
        ui::setWaitHandler(std::move(oldWaits_));
    }
    TerminalMessages(const TerminalMessages&) = delete;
    TerminalMessages& operator=(const TerminalMessages&) = delete;

private:
    static const char* answerText(ui::Answer a)
    {
        switch (a) {
        case ui::Answer::Ok: return "确定";
        case ui::Answer::Yes: return "是";
        case ui::Answer::No: return "否";
        case ui::Answer::Cancel: return "取消";
        }
        return "";
    }

    ui::MessageHandler oldMessages_;
    ui::WaitHandler oldWaits_;
};

void registerAll()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    shell::registerShell();
    registerModules();
}

}  // namespace

progs::Args programArgs(const std::vector<std::string>& words)
{
    progs::Args args;
    for (const std::string& w : words) {
        const std::string u = engine::asciiUpper(w);
        if (u == ".T." || u == ".F.")
            args.emplace_back(u == ".T.");
        else
            args.emplace_back(w);
    }
    return args;
}

int runByName(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    registerAll();
    const std::optional<engine::CommandLine> line = engine::parseCommandLine(args, {"--root"}, {"--list"}, err);
    if (!line)
        return 2;
    if (line->help) {
        printHelp(out);
        return 0;
    }
    if (line->has("--list")) {
        for (const std::string& n : progs::names())
            out << n << "\n";
        return 0;
    }
    const std::optional<std::string>& name = line->name;
    if (!name) {
        printHelp(err);
        return 2;
    }
    if (!progs::has(*name)) {
        err << progs::missingText(*name) << "，用 --list 查看全部程序\n";
        return 2;
    }
    TerminalMessages messages(out);
    fs::path root;
    try {
        TerminalMessages startMessages(err);
        root = model::prepareCommandRoot(line->folder("--root"));
    } catch (const std::exception& e) {
        err << e.what() << "\n";
        return 1;
    }
    // As at a start: a damaged settings table is said, and prints go to the
    // system's printer.
    try {
        shell::applyPrinterSetting();
    } catch (const std::exception& e) {
        err << e.what() << "\n";
    }
    std::vector<std::string> before;
    try {
        const model::Level level = model::readLevel();
        if (level.level != "1" && level.level != "2" && level.level != "3") {
            err << "安装目录 " << root.string() << " 没有设定使用级别，请先在系统中选择使用单位级别\n";
            return 1;
        }
        out << "安装目录 " << root.string() << "，使用级别：" << levelLine(level) << "\n";
        before = model::MessageLog().lines();
    } catch (const std::exception& e) {
        err << "无法准备安装目录 " << root.string() << "：" << e.what() << "\n";
        return 1;
    }

    std::vector<std::string> after;
    try {
        model::ReadSession tables;  // the program reads each table once
        model::LogSession log;      // the log in memory, stored once
        progs::run(*name, programArgs(line->words));
        // The notice of print-outs to PDF waits for the event loop.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        log.finish();
    } catch (const std::exception& e) {
        err << "程序 " << *name << " 运行失败：" << e.what() << "\n";
        return 1;
    }
    out << "程序 " << *name << " 运行完毕\n";
    try {
        after = model::MessageLog().lines();
    } catch (const std::exception& e) {
        err << "无法读出信息窗口的记录 local/xxerr1：" << e.what() << "\n";
        return 1;
    }
    if (after != before) {
        out << "信息窗口（local/xxerr1）：\n";
        for (const std::string& l : after)
            out << l << "\n";
    }
    return 0;
}

void prepareRuntimeDir()
{
    if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set && *set)
        return;
    const char* tmp = std::getenv("TMPDIR");
    const fs::path base = tmp && *tmp ? fs::path(tmp) : fs::path("/tmp");
    const uid_t uid = ::geteuid();
    const struct passwd* pw = ::getpwuid(uid);
    const fs::path usual = base / ("runtime-" + (pw ? std::string(pw->pw_name) : std::to_string(uid)));
    const auto isPrivate = [uid](const fs::path& dir) {
        struct stat st {};
        return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid &&
               (st.st_mode & 0777) == 0700;
    };
    if (!isPrivate(usual))
        ::mkdir(usual.c_str(), 0700);
    if (isPrivate(usual)) {
        ::setenv("XDG_RUNTIME_DIR", usual.c_str(), 1);
        return;
    }
    std::string own = (base / "quenvar-runtime-XXXXXX").string();
    if (::mkdtemp(own.data()))
        ::setenv("XDG_RUNTIME_DIR", own.c_str(), 1);
}

}  // namespace qv::app
