// Programs run by name as an operator runs them: quenvar-run and
// quenvar-scripts in processes of their own, without a display.
#include "fixture.h"

#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <filesystem>
#include <functional>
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
    static std::vector<Ended> runAll(const char* program, const std::vector<std::vector<std::string>>& commands,
                                     const std::vector<fs::path>& roots)
    {
        std::vector<Ended> ended(commands.size());
        std::size_t left = commands.size();
        QEventLoop loop;
        std::function<void(std::size_t)> start = [&](std::size_t i) {
            const fs::path& at = roots[i % roots.size()];
            auto* p = new QProcess(&loop);
            p->setProcessEnvironment(environment(at));
            p->setWorkingDirectory(QString::fromStdString(at.string()));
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
            QTimer::singleShot(120000, p, [p, &ended, i] {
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

    static Ended runOne(const char* program, const std::vector<std::string>& command, const fs::path& at)
    {
        return runAll(program, {command}, {at}).front();
    }

    // No display of any kind, nothing of the machine started (no PATH), no
    // other root, the home in the root.
    static QProcessEnvironment environment(const fs::path& root)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QUENVAR_ROOT"})
            env.remove(QString::fromLatin1(v));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("none"));
        env.insert(QStringLiteral("PATH"), QString::fromStdString((root / "没有程序").string()));
        env.insert(QStringLiteral("HOME"), QString::fromStdString(root.string()));
        return env;
    }

};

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
