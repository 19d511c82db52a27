// quenvar-run: an operator runs any program of the registry by name on an
// install root, with its arguments, without the menu and without a window.
// The program runs as in a batch of the menu: the tables read once, the
// message log kept in memory and stored at the end, and the level and
// jurisdiction those of the root's control tables. Prints go where the
// root's printer setup sends them; a preview, with no window to show it
// in, is a print-out to PDF in the root's folder 打印.
#pragma once

#include "model/progs.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace qv::app {

// The arguments of the program: ".T." and ".F." (any letter case) are flags,
// everything else is a text.
progs::Args programArgs(const std::vector<std::string>& words);

// The command line: quenvar-run NAME [--root DIR] [ARGUMENT...], --list or
// --help. Messages a program shows are printed with the answer it gets (the
// default one) on `out`; what the start finds (leftovers of stopped saves,
// tables made afresh) on `err`. Returns the exit status: 0 done, 1 the
// program failed or the root cannot be used, 2 a wrong command line or a
// name without a program.
int runByName(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Gives the process a runtime folder (XDG_RUNTIME_DIR) where it has none, as
// in a run from cron or a plain ssh login, before the Qt application is
// made: its start looks there for "flatpak-info" (whether it runs in a
// Flatpak sandbox) and, without the variable, warns in English. The folder
// is the one Qt falls back to, <temp>/runtime-<user>, made private; one of
// our own beside it when that one is another user's or not private.
void prepareRuntimeDir();

}  // namespace qv::app
