// What the exchange and data-management windows share: the exchange-folder
// chooser, the removable medium, the labels that depend on the level of use.
#pragma once

#include "exchange/exchange.h"

#include "shell/frame.h"
#include "shell/qtext.h"
#include "shell/widgets.h"

#include <optional>
#include <string>

class QLabel;

namespace qv::exchange {

// The row "数据存放到：" / "数据来源：", the folder box and "浏览..." in the
// window's body; a text "A:\..." names the removable medium.
class FolderChooser : public shell::FolderChooser {
public:
    FolderChooser(shell::Dialog* window, const char* label, fs::path start);
};

// The removable medium standing for drive A: (the shell's probe).
std::optional<fs::path> medium();

// A label of the window's body.
QLabel* addLine(shell::Dialog* window, const std::string& text, const char* objectName = nullptr);

using shell::qs;

// Registration of the module's windows, one file each.
void registerSendWindows();
void registerReceiveWindows();
void registerManageWindows();
void registerViewWindows();

}  // namespace qv::exchange
