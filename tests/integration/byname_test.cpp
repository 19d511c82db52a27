// Programs run by name as an operator runs them: quenvar-run and
// quenvar-scripts in processes of their own, without a display.
#include "fixture.h"

#include "support/pdftext.h"
#include "support/rows.h"
#include "support/waits.h"

#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <csignal>
#include <fstream>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

struct Ended {
    bool signalled = false;  // ended by a signal
    bool timedOut = false;   // killed for running too long
    int code = -1;
    std::string out, err;
};

class ByName : public IntegrationTest {
protected:
    // Every command of `commands` run by `program` with --root, as many at
    // once as there are roots: command i on roots[i % roots.size()], those
    // on the same root one after the other in their order.
    // `inChild` is run in each child process before the program starts.
    static std::vector<Ended> runAll(const char* program, const std::vector<std::vector<std::string>>& commands,
                                     const std::vector<fs::path>& roots, const std::function<void()>& inChild = {})
    {
        std::vector<Ended> ended(commands.size());
        std::size_t left = commands.size();
        QEventLoop loop;
        std::function<void(std::size_t)> start = [&](std::size_t i) {
            const fs::path& at = roots[i % roots.size()];
            auto* p = new QProcess(&loop);
            p->setProcessEnvironment(environment(at));
            p->setWorkingDirectory(QString::fromStdString(at.string()));
            if (inChild)
                p->setChildProcessModifier(inChild);
            QStringList args;
            for (const std::string& a : commands[i])
                args << QString::fromStdString(a);
            args << QStringLiteral("--root") << QString::fromStdString(at.string());
            const auto end = [&, p, i] {
                Ended& e = ended[i];
                e.signalled = p->exitStatus() == QProcess::CrashExit;
                e.code = p->exitCode();
                e.out = p->readAllStandardOutput().toStdString();
                e.err = p->readAllStandardError().toStdString();
                p->deleteLater();
                if (i + roots.size() < commands.size())
                    start(i + roots.size());
                if (--left == 0)
                    loop.quit();
            };
            QObject::connect(p, &QProcess::finished, &loop, end);
            QObject::connect(p, &QProcess::errorOccurred, &loop, [p, end](QProcess::ProcessError error) {
                if (error == QProcess::FailedToStart) {
                    ADD_FAILURE() << p->program().toStdString() << " did not start";
                    end();
                }
            });
            QTimer::singleShot(qv::test::kWaitGuardMs, p, [p, &ended, i] {
                ended[i].timedOut = true;
                p->kill();
            });
            p->start(QString::fromUtf8(program), args);
        };
        for (std::size_t i = 0; i < roots.size() && i < commands.size(); ++i)
            start(i);
        if (left > 0)
            loop.exec();
        return ended;
    }

    static Ended runOne(const char* program, const std::vector<std::string>& command, const fs::path& at,
                        const std::function<void()>& inChild = {})
    {
        return runAll(program, {command}, {at}, inChild).front();
    }

    // No display of any kind, nothing of the machine started (no PATH), no
    // other root, the home in the root; no runtime folder, as in a run from
    // cron or a plain ssh login, and the temporary folder in the root.
    static QProcessEnvironment environment(const fs::path& root)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QUENVAR_ROOT", "XDG_RUNTIME_DIR"})
            env.remove(QString::fromLatin1(v));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("none"));
        env.insert(QStringLiteral("PATH"), QString::fromStdString((root / "没有程序").string()));
        env.insert(QStringLiteral("HOME"), QString::fromStdString(root.string()));
        fs::create_directories(root / "临时");
        env.insert(QStringLiteral("TMPDIR"), QString::fromStdString((root / "临时").string()));
        return env;
    }

    // A copy of the test's root, which this process does not hold.
    fs::path copyOfRoot(const std::string& name)
    {
        const fs::path to = copies.path() / name;
        fs::copy(root.path(), to, fs::copy_options::recursive);
        return to;
    }

    TempDir copies;
};

TEST_F(ByName, EveryProgramRunWithoutArgumentsOnANationalRootEndsWithoutASignal)
{
    const Ended list = runOne(QUENVAR_RUN, {"--list"}, root.path());
    ASSERT_EQ(list.code, 0) << list.err;
    std::vector<std::vector<std::string>> commands;
    std::istringstream names(list.out);
    for (std::string n; std::getline(names, n);)
        commands.push_back({n});
    ASSERT_GT(commands.size(), 1u);

    std::vector<fs::path> roots;
    for (int i = 0; i < 4; ++i)
        roots.push_back(copyOfRoot("root" + std::to_string(i)));
    const std::vector<Ended> ended = runAll(QUENVAR_RUN, commands, roots);
    bool waitdisk = false;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const std::string& name = commands[i].front();
        const Ended& e = ended[i];
        SCOPED_TRACE(name + "\n" + e.out + e.err);
        EXPECT_FALSE(e.timedOut);
        EXPECT_FALSE(e.signalled);
        EXPECT_TRUE(e.code == 0 || e.code == 1) << e.code;
        if (e.code == 1)
            EXPECT_NE(e.err.find("程序 " + name + " 运行失败："), std::string::npos);
        if (name == "waitdisk") {
            waitdisk = true;
            EXPECT_NE(e.err.find("软盘驱动器中无软盘；等待软盘需要先启动图形界面程序"), std::string::npos);
        }
    }
    EXPECT_TRUE(waitdisk);
}

TEST_F(ByName, ThePreviewPrintsOfTheTranscriptionsPrintToPdfFiles)
{
    Schools schools;
    schools.add({{"xxdm", "10001"}, {"xxmc", "甲大学"}, {"provcode", "11"}, {"provname", "北京市"}, {"bxlx", "11"},
                 {"xzlb", "01"}, {"xxjbz", "360"}, {"xxjbzname", "教育部"}, {"xz", "1"}});
    appendRow("gjj211", schools.row("10001", "zydm", "112070101"), {{1, 37}});
    appendRow("gjj231", schools.row("10001", "bh", "01"), {{1, 23}});
    const fs::path at = copyOfRoot("printed");

    struct Case {
        std::vector<std::string> transcribe, print;
        std::string pdf, title, figure;
    };
    for (const Case& c : std::vector<Case>{
             {{"gglgjz131", ".F."},
              {"glprglal", "\\Quenvar\\local\\glgjz131.dbf", "\\Quenvar\\local\\pgjz131.dbf", "\\Quenvar\\reports\\pgjz131",
               "gjz131"},
              "pgjz131.pdf",
              "高等教育学校(机构)学生数(总计)",
              "37"},
             {{"gglgjjal", ".F.", "\\Quenvar\\data\\gjj231.dbf", "\\Quenvar\\local\\glgjj231.dbf", ".T.", ".F."},
              {"glprjgtb", "\\Quenvar\\local\\glgjj231.dbf", "\\Quenvar\\local\\pgjj231.dbf",
               "\\Quenvar\\reports\\glpgjj231", "gjj231"},
              "glpgjj231.pdf",
              "甲大学",
              "23"},
         }) {
        SCOPED_TRACE(c.print.front());
        const std::vector<Ended> ended = runAll(QUENVAR_RUN, {{"genzall"}, c.transcribe, c.print}, {at});
        for (const Ended& e : ended)
            ASSERT_EQ(e.code, 0) << e.out << e.err;
        const fs::path pdf = at / "打印" / c.pdf;
        ASSERT_TRUE(fs::exists(pdf)) << ended.back().out;
        const Ended& printed = ended.back();
        EXPECT_NE(printed.out.find("已打印到 PDF 文件，共 1 个：\n    " + c.pdf + "\n保存在文件夹 " +
                                   (at / "打印").string() + " 中。"),
                  std::string::npos)
            << printed.out;
        const std::string text = pdfText(pdf, 1, 1);
        EXPECT_NE(text.find(c.title), std::string::npos) << text;
        EXPECT_NE(text.find(c.figure), std::string::npos) << text;
    }
}

// Run without a runtime folder, the command programs write nothing on
// stderr: no line of Qt's in English.
TEST_F(ByName, TheCommandProgramsWriteNothingOnStderrWithoutARuntimeFolder)
{
    const fs::path at = copyOfRoot("cron");
    for (const auto& [program, command] : std::vector<std::pair<const char*, std::vector<std::string>>>{
             {QUENVAR_RUN, {"--list"}}, {QUENVAR_RUN, {"dataclj"}}, {QUENVAR_SCRIPTS, {"datazt"}}}) {
        SCOPED_TRACE(std::string(program) + " " + command.front());
        const Ended e = runOne(program, command, at);
        EXPECT_EQ(e.code, 0) << e.out << e.err;
        EXPECT_EQ(e.err, "");
    }
}

// A base table removed from a root in use: the start of a program run by
// name names it on stderr; a summary run builds from it, saying so in its log.
TEST_F(ByName, TheStartNamesOnStderrABaseTableItMadeAfresh)
{
    const std::string named = "启动时下列基层报表的表文件不存在，已新建为空表；在重新录入、接收或装入数据以前，这些表中没有数据，"
                              "读这些表的校验、过录等程序都按空表处理，数据汇总按空表生成综表并在汇总报告中注明：\n";
    for (const auto& [program, command] : std::vector<std::pair<const char*, std::vector<std::string>>>{
             {QUENVAR_RUN, {"genzall"}}, {QUENVAR_SCRIPTS, {"datazt"}}}) {
        SCOPED_TRACE(std::string(program) + " " + command.front());
        const fs::path at = copyOfRoot(command.front());
        fs::remove(at / "data" / "gjj212.dbf");
        const Ended e = runOne(program, command, at);
        EXPECT_EQ(e.code, 0) << e.out << e.err;
        const fs::path gjj212 = at / "data" / "gjj212";
        EXPECT_NE(e.err.find(named + gjj212.string() + ".dbf"), std::string::npos) << e.err;
        EXPECT_EQ(e.out.find(named), std::string::npos) << e.out;
        if (command.front() == "genzall") {
            EXPECT_NE(e.out.find(gjj212.string() + ".dbf 是启动时新建的空表（原表文件不存在），综表gjz311 按空表生成"),
                      std::string::npos)
                << e.out;
            EXPECT_EQ(e.out.find("不存在  无法生成综表"), std::string::npos) << e.out;
        }
    }
}

// A folder where a shipped table belongs: the start of a program run by name
// names it on stderr and goes on; the run that needs the table names the
// folder in its log; nothing is left in temp.
TEST_F(ByName, TheStartNamesOnStderrAFolderWhereATableBelongs)
{
    const fs::path at = copyOfRoot("folder");
    const fs::path folder = at / "data" / "gjz134.dbf";
    fs::remove(folder);
    fs::create_directory(folder);
    for (int run = 0; run < 2; ++run) {
        const Ended e = runOne(QUENVAR_RUN, {"genzall"}, at);
        EXPECT_EQ(e.code, 0) << e.out << e.err;
        EXPECT_EQ(e.err, "【信息窗口】启动时下列表文件的位置上是文件夹，这些表未能建立，文件夹未作改动；"
                         "将这些文件夹移走或改名后再启动，即可建立这些表：\n" +
                             folder.string() + "\n");
        if (run == 0) {  // the log is printed when the run changed it
            EXPECT_NE(e.out.find(folder.string() + " 是文件夹，不是表文件  无法生成综表gjz134"), std::string::npos)
                << e.out;
        }
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_TRUE(fs::is_empty(at / "temp"));
    }
}

// For a child process of this one, which the engine has ignore the signal of
// a file too large: the signal as a program finds it where nothing set it,
// and files no larger than `bytes`.
std::function<void()> limitedTo(rlim_t bytes)
{
    return [bytes] {
        ::signal(SIGXFSZ, SIG_DFL);
        rlimit r{};
        ::getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &r);
    };
}

// Files under `at` that a write stopped half way would leave: a file
// written beside its target, a save's hidden file, anything in temp.
std::vector<std::string> halfWritten(const fs::path& at)
{
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(at)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && (name.ends_with(".new") || (name[0] == '.' && name != ".quenvar.lock") ||
                                    e.path().parent_path() == at / "temp"))
            out.push_back(e.path().string());
    }
    return out;
}

// Under a limit on the size of files (ulimit -f) the start of a program on
// a new root and a print to a PDF file end with the message of the file
// too large, never by the signal, and leave nothing half written.
TEST_F(ByName, UnderALimitOnFileSizesAStartOrAPrintSaysWhichFileIsTooLarge)
{
    const fs::path printed = copyOfRoot("printed");
    const std::vector<std::string> transcribe = {"gglgjjal", ".F.", "\\Quenvar\\data\\gjj231.dbf",
                                                 "\\Quenvar\\local\\glgjj231.dbf", ".T.", ".F."};
    for (const Ended& e : runAll(QUENVAR_RUN, {{"genzall"}, transcribe}, {printed}))
        ASSERT_EQ(e.code, 0) << e.out << e.err;
    const fs::path pdf = printed / "打印" / "glpgjj231.pdf";
    struct Case {
        const char* program;
        std::vector<std::string> command;
        fs::path at;
        rlim_t bytes;
        std::string said;
    };
    for (const Case& c : std::vector<Case>{
             {QUENVAR_RUN, {"dataclj"}, copies / "new-run", 16384, "无法写入文件 " + (copies / "new-run").string()},
             {QUENVAR_SCRIPTS, {"datazt"}, copies / "new-scripts", 16384,
              "无法写入文件 " + (copies / "new-scripts").string()},
             {QUENVAR_RUN,
              {"glprjgtb", "\\Quenvar\\local\\glgjj231.dbf", "\\Quenvar\\local\\pgjj231.dbf",
               "\\Quenvar\\reports\\glpgjj231", "gjj231"},
              printed, 8192, "程序 glprjgtb 运行失败：无法写入 PDF 文件 " + pdf.string() + "（文件太大）"},
         }) {
        SCOPED_TRACE(std::string(c.program) + " " + c.command.front());
        fs::create_directories(c.at);
        const Ended e = runOne(c.program, c.command, c.at, limitedTo(c.bytes));
        EXPECT_FALSE(e.signalled);
        EXPECT_EQ(e.code, 1) << e.out << e.err;
        EXPECT_NE(e.err.find(c.said), std::string::npos) << e.err;
        EXPECT_NE(e.err.find("（文件太大）"), std::string::npos) << e.err;
        EXPECT_EQ(halfWritten(c.at), std::vector<std::string>{});
    }
    EXPECT_FALSE(fs::exists(pdf));
}

// The program of the windows too has the signal ignored once it has started.
TEST_F(ByName, TheWindowProgramIgnoresTheSignalOfAFileTooLarge)
{
    const fs::path at = copyOfRoot("window");
    QProcess p;
    QProcessEnvironment env = environment(at);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setChildProcessModifier(limitedTo(RLIM_INFINITY));
    p.start(QString::fromUtf8(QUENVAR), {QStringLiteral("--root"), QString::fromStdString(at.string())});
    ASSERT_TRUE(p.waitForStarted(qv::test::kWaitGuardMs));
    const std::string status = "/proc/" + std::to_string(p.processId()) + "/status";
    const auto ignored = [&] {
        std::ifstream in(status);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("SigIgn:", 0) == 0)
                return (std::stoull(line.substr(7), nullptr, 16) >> (SIGXFSZ - 1) & 1) != 0;
        return false;
    };
    bool seen = false;
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return p.state() != QProcess::Running || (seen = ignored()); }, qv::test::kWaitGuardMs));
    p.kill();
    p.waitForFinished();
    EXPECT_TRUE(seen);
}

TEST_F(ByName, ASecondProcessOnTheRootThisOneHoldsIsRefused)
{
    // This process started on the test's root and holds it.
    const std::vector<std::string> before = log();
    const std::string refusal = "安装目录 " + root.path().string() + " 正由另一个 Quenvar 程序使用";
    for (const auto& [program, command] : std::vector<std::pair<const char*, std::vector<std::string>>>{
             {QUENVAR_RUN, {"chkgjj11", ".T.", ".T."}}, {QUENVAR_SCRIPTS, {"datazt"}}}) {
        const Ended e = runOne(program, command, root.path());
        EXPECT_EQ(e.code, 1) << program << "\n" << e.out << e.err;
        EXPECT_NE(e.err.find(refusal), std::string::npos) << program << "\n" << e.err;
    }
    EXPECT_EQ(log(), before);
    EXPECT_FALSE(fs::exists(engine::tempDir() / "zt6.dbf"));
}

}  // namespace
}  // namespace qv::test
