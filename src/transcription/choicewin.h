// The window of the single-table runs (glj1, djj1, glz1): a prompt, a list of
// tables that drops open with the focus, a run button and a return button.
// The run names the program of the chosen table, runs it under a wait window
// and hands over to the message window, which keeps the menu lock.
#pragma once

#include "model/progs.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace qv::transcription {

struct Choice {
    const char* name;     // "glz1"
    const char* caption;  // "综表过录"
    const char* prompt;   // "请选择要对哪一张综表进行过录："
    const char* run;      // the run button: "过录" (access key C)
    const char* wait;     // the wait window's text
    const char* report;   // the message window after a run
    std::vector<std::string> entries;
    // The program and arguments of a chosen entry; an empty name when the
    // entry names no table.
    std::function<std::pair<std::string, progs::Args>(const std::string& entry)> programOf;
};

QWidget* choiceWindow(Choice c);

}  // namespace qv::transcription
