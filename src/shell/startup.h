// Start-up of the program: install root, shipped files, globals, handlers,
// the cover; and the registration of the shell's windows and programs.
#pragma once

#include <QApplication>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv::shell {

// Registers the windows (cover tovktjst, exit, provsele, the pickers, the
// system dialogs, the printer and copies windows) and the programs
// (combtemp) of the shell. Idempotent.
void registerShell();

// Prepares the root and the run: setRoot, ensureTree, installShipped, the
// globals of a fresh start, the message handlers when `realHandlers`, the
// printer kept by the printer setup.
void prepare(const std::filesystem::path& root, bool realHandlers = true);

// prepare() at a start of the window program, without installing message
// handlers; false, after a box saying why, when the root cannot be used:
// held by another program (a warning naming it, the root left untouched)
// or failing to be prepared.
bool startOn(const std::filesystem::path& root);

// Makes and shows the main window (maximised), binds F1 and opens the cover.
class MainWindow;
MainWindow* startWindows();

// The whole run after QApplication exists: prepare, main window, cover, the
// event loop. Returns the exit code.
int run(const std::optional<std::string>& rootArgument);

// The help: help/hq.chm when present, else help/index.html, opened with the
// system's program; without one a message says so. Bound to F1 for the
// whole run by run().
void openHelp();

// Loads Qt's own Chinese texts (qtbase_zh_CN); once per run, by run().
void installTranslations();
std::filesystem::path helpFile();

// Qt takes the system's locale from the environment while the application
// is made. This sets a Chinese one for that moment and puts the
// environment (and the C library's locale) back afterwards, so that dates,
// sizes and Qt's own texts are Chinese whatever LANG says, and programs
// started later get the user's own.
class ChineseLocale {
protected:
    ChineseLocale();
    void restore();

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The application of the run: an exception that escapes an event handler
// reaches handleError instead of ending the program.
class Application : private ChineseLocale, public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace qv::shell
