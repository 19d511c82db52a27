// The four command patterns of the main menu and the commands outside them.
//
// A window or program that is not registered yet is reported with the
// registry's message and the lock is cleared; a program of a batch that is
// missing writes a line saying so into the log and the batch goes on, but for
// the first program of a batch without a run header, which starts the report
// itself: that one is reported and the batch does not run.
#pragma once

#include "shell/menu_table.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::shell {

// Lock, pick list from the command's code table, the chooser or picker.
void chooserCommand(const Command& c);
// Lock, one window.
void windowCommand(const Command& c);
// Lock, run picture, fresh log with the header, the programs in order, idle
// picture, the message window (which clears the lock on exit).
void batchCommand(const Command& c);
// Lock, print preparations and layouts (preview or printer), idle picture
// where the command asks for it, unlock. A print that fails (a program,
// layout or table missing) is skipped and the others go on; the failed ones
// are listed at the end.
void reportCommand(const Command& c);
// The commands outside the patterns.
void specialCommand(const Command& c);

// Runs a command by its pattern.
void runCommand(const Command& c);
// Runs the command at a prompt path ("数据汇总 > 全部数据汇总"); throws
// progs::Missing when the menu has no such command.
void runCommand(std::string_view path);

// ---- what the patterns hand to the report writer and the main window ----

enum class Output { Preview, Printer };

// Runs one stored report layout to the preview (returning when the preview
// is closed) or straight to the printer.
using LayoutRunner = std::function<void(const std::string& layout, Output output)>;
// Installs the runner; returns the previous one. The default goes to the
// report writer.
LayoutRunner setLayoutRunner(LayoutRunner runner);
void runLayout(const std::string& layout, Output output);

// The main window's background picture (nothing when there is no main window).
void setPicture(std::string_view name);

// Opens a window through the registry, the last step of a command or of a
// run; a window not built yet is said and the lock cleared. False then.
// A window that ends its run in a message window opens it with this and
// leaves the lock to it: the message window holds the lock until its exit.
bool openWindow(const std::string& name, const progs::Args& args = {});

// The programs of a batch, each through the program registry and
// model::runStep: a missing one, or a table one cannot fill or read, leaves
// its line in the log, and the batch goes on with its next program.
void runPrograms(const std::vector<Step>& steps);

}  // namespace qv::shell
