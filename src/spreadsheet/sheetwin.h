// The frame of the spreadsheet windows on the shell's folder frame: the
// title label, the folder row, the notices, 确定 and 返回, and the run that
// follows the window's checks.
#pragma once

#include "shell/msgwin.h"

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qv::spreadsheet {

class SheetWindow : public shell::FolderExport {
protected:
    SheetWindow(std::string_view name, std::string_view caption, const std::string& title);

    void addNotice(std::string_view text);
    // The folder row, the notices below it, then 确定 and 返回. 确定 tests
    // the folder (the window stays open after its message) and hands it to
    // confirmed().
    void finish(std::initializer_list<std::string_view> notices);
    virtual void confirmed(const std::filesystem::path& folder) = 0;

    // Hides the window and runs; the window is gone after and the lock
    // cleared, whatever the run does.
    void runAndLeave(const std::function<void()>& run);
};

}  // namespace qv::spreadsheet
