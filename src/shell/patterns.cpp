#include "shell/patterns.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "model/globals.h"
#include "model/install.h"
#include "model/messages.h"
#include "model/msglog.h"
#include "model/readcache.h"
#include "model/layout.h"
#include "model/progs.h"
#include "report/jobs.h"
#include "report/layoutfile.h"
#include "report/report.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"
#include "shell/windows.h"
#include "xls/desktop.h"
#include "xls/error.h"

#include <utility>

namespace qv::shell {

namespace {

void lock(bool on) { model::globals().setLock(on); }

// The report writer's entry for one layout.
void reportWriterLayout(const std::string& layout, Output output);

LayoutRunner& layoutRunner()
{
    static LayoutRunner r = reportWriterLayout;
    return r;
}

// Puts the idle picture back when a run ends, also when it fails.
class RunPicture {
public:
    explicit RunPicture(const std::string& picture) : on_(!picture.empty())
    {
        if (on_)
            setPicture(picture);
    }
    ~RunPicture() { end(); }
    void end()
    {
        if (on_)
            setPicture(kIdlePicture);
        on_ = false;
    }

private:
    bool on_;
};

// Empties a table the command itself clears (delete every row and pack).
void emptyTable(const std::string& surveyPath)
{
    engine::Table t = model::openOutput(engine::resolve(surveyPath));
    t.save();
}

// The layout a program runs itself (a transcription print), named among its
// arguments; empty for a program that only prepares a print.
std::string layoutOfProgram(const Step& s)
{
    if (s.kind == Step::Kind::Program)
        for (const progs::Arg& a : s.args)
            if (const auto* text = std::get_if<std::string>(&a); text && text->find("\\reports\\") != std::string::npos)
                return report::layoutName(*text);
    return {};
}

bool isLayout(const Step& s) { return s.kind == Step::Kind::Preview || s.kind == Step::Kind::Print; }

// The end of the job that starts at `first`: its preparations, then its
// layouts; a program that runs its own layout ends the job it is in.
std::size_t jobEnd(const std::vector<Step>& steps, std::size_t first)
{
    std::size_t end = first;
    while (end < steps.size() && !isLayout(steps[end]))
        if (!layoutOfProgram(steps[end++]).empty())
            return end;
    while (end < steps.size() && isLayout(steps[end]))
        ++end;
    return end;
}

void reportWriterLayout(const std::string& layout, Output output)
{
    report::runReport(layout, output == Output::Preview ? report::Destination::Preview : report::Destination::Printer);
}

}  // namespace

LayoutRunner setLayoutRunner(LayoutRunner runner)
{
    LayoutRunner old = std::move(layoutRunner());
    layoutRunner() = runner ? std::move(runner) : LayoutRunner(reportWriterLayout);
    return old;
}

void runLayout(const std::string& layout, Output output)
{
    layoutRunner()(layout, output);
}

void setPicture(std::string_view name)
{
    if (MainWindow* w = MainWindow::instance())
        w->setRunPicture(name);
}

bool openWindow(const std::string& name, const progs::Args& args)
{
    try {
        windows::open(name, args);
        return true;
    } catch (const progs::Missing& e) {
        ui::inform(e.what());
        lock(false);
        return false;
    }
}

void runPrograms(const std::vector<Step>& steps)
{
    for (const Step& s : steps)
        if (s.kind == Step::Kind::Program)
            model::runStep(model::stepLeft(s.name, s.args), [&] { progs::run(s.name, s.args); });
}

void chooserCommand(const Command& c)
{
    lock(true);
    try {
        progs::run(c.builder, {c.builderTable});
    } catch (const progs::Missing& e) {
        ui::inform(e.what());
        lock(false);
        return;
    }
    openWindow(c.window, c.windowArgs);
}

void windowCommand(const Command& c)
{
    lock(true);
    openWindow(c.window, c.windowArgs);
}

void batchCommand(const Command& c)
{
    lock(true);
    if (c.headerTitle.empty() && !c.steps.empty() && !progs::has(c.steps.front().name)) {
        // The first program starts the report itself: without it there is no
        // report to show, and the log keeps the last one.
        ui::inform(progs::missingText(c.steps.front().name));
        lock(false);
        return;
    }
    {
        RunPicture picture(c.picture);
        model::ReadSession tables;  // the steps read each table once
        model::LogSession log;      // the steps share the log in memory; stored once
        if (!c.headerTitle.empty())
            model::startReport(c.headerBlanks, c.headerTitle);
        runPrograms(c.steps);
        log.finish();
    }
    openWindow(c.window);
}

void reportCommand(const Command& c)
{
    lock(true);
    // The steps in jobs, one per print: its preparations, then its layouts
    // or the program that runs its layout itself. A job that fails is skipped
    // whole and named at the end; the rest go on.
    report::JobRun run;
    for (std::size_t first = 0; first < c.steps.size();) {
        const std::size_t end = jobEnd(c.steps, first);
        std::string name;
        for (std::size_t i = first; i < end; ++i) {
            const std::string layout = isLayout(c.steps[i]) ? c.steps[i].name : layoutOfProgram(c.steps[i]);
            if (!layout.empty())
                name += (name.empty() ? "" : "、") + layout;
        }
        if (name.empty())
            name = c.steps[first].name;
        run.run(name, [&] {
            for (std::size_t i = first; i < end; ++i) {
                const Step& s = c.steps[i];
                switch (s.kind) {
                case Step::Kind::Program: progs::run(s.name, s.args); break;
                case Step::Kind::Preview: runLayout(s.name, Output::Preview); break;
                case Step::Kind::Print: runLayout(s.name, Output::Printer); break;
                case Step::Kind::Empty: emptyTable(s.name); break;
                }
            }
        });
        first = end;
    }
    if (c.idleAfter)
        setPicture(kIdlePicture);
    lock(false);
    run.tell();
}

void specialCommand(const Command& c)
{
    switch (c.special) {
    case Special::None:
        return;

    case Special::Detect:
        try {
            for (const Step& s : c.steps)
                progs::run(s.name, s.args);
        } catch (const progs::Missing& e) {
            ui::inform(e.what());
            return;
        }
        lock(true);
        openWindow(c.window);
        return;

    case Special::SchoolCount: {
        Command run = c;
        run.picture.clear();
        batchCommand(run);
        return;
    }

    case Special::LastYear:
        if (ui::ask(model::lastYearQuestion(), ui::Buttons::YesNo, ui::Answer::No) != ui::Answer::Yes) {
            lock(false);
            return;
        }
        lock(true);
        ui::wait(c.waitNote, ui::WaitEnd::NoWait);
        try {
            for (const Step& s : c.steps)
                progs::run(s.name, s.args);
        } catch (const progs::Missing& e) {
            ui::clearWait();
            ui::inform(e.what());
            lock(false);
            return;
        }
        ui::clearWait();
        openWindow(c.window);
        return;

    case Special::Upload:
        switch (ui::ask(c.question, ui::Buttons::YesNoCancel, ui::Answer::No)) {
        case ui::Answer::Yes: batchCommand(c); return;
        case ui::Answer::No:
            lock(true);
            openWindow(c.otherWindow);
            return;
        default: return;
        }

    case Special::StartSpreadsheet: {
        ui::wait(c.waitNote, ui::WaitEnd::NoWait);
        bool started = true;
        try {
            xls::startSpreadsheetProgram();
        } catch (const xls::XlsError&) {
            started = false;
        }
        ui::clearWait();
        if (!started)
            ui::show(ui::Message{ui::Icon::Warning, ui::Buttons::Ok, ui::Answer::Ok, xls::startFailureMessage(), ""});
        return;
    }

    case Special::Help:
        openHelp();
        return;

    case Special::Return: {
        MainWindow* w = MainWindow::instance();
        if (w)
            w->setWindowTitle(MainWindow::caption());
        lock(true);
        if (w)
            w->removeMenu();
        try {
            windows::open(c.window);
        } catch (const progs::Missing& e) {
            // Without the level window the menu comes back rather than
            // leaving the user with a bar that cannot be opened.
            ui::inform(e.what());
            if (w)
                w->installMenu();
            lock(false);
        }
        return;
    }
    }
}

void runCommand(const Command& c)
{
    // A command that fails leaves the menu lock as it found it.
    const bool locked = model::globals().j1;
    try {
        switch (c.pattern) {
        case Pattern::None: return;
        case Pattern::Chooser: chooserCommand(c); return;
        case Pattern::Window: windowCommand(c); return;
        case Pattern::Batch: batchCommand(c); return;
        case Pattern::Report: reportCommand(c); return;
        case Pattern::Special: specialCommand(c); return;
        }
    } catch (...) {
        lock(locked);
        throw;
    }
}

void runCommand(std::string_view path)
{
    const Command* c = findCommand(path);
    if (!c)
        throw progs::Missing("菜单中没有命令 " + std::string(path));
    runCommand(*c);
}

}  // namespace qv::shell
