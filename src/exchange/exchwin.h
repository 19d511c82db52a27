// What the exchange and data-management windows share: the exchange-folder
// chooser, the removable medium, the labels that depend on the level of use.
#pragma once

#include "exchange/exchange.h"

#include "shell/frame.h"

#include <QLineEdit>

#include <optional>
#include <string>

class QLabel;

namespace qv::exchange {

// The row "数据存放到：" / "数据来源：", the folder box and "浏览...".
class FolderChooser {
public:
    FolderChooser(shell::Dialog* window, const char* label, fs::path start);

    QLineEdit* box() const { return box_; }
    std::string text() const;  // without surrounding blanks

    // The folder named, or nullopt after the message of an empty box or a
    // folder that does not exist.
    std::optional<fs::path> checked() const;

private:
    void browse();

    shell::Dialog* window_;
    QLineEdit* box_;
    fs::path start_;
};

// The removable medium standing for drive A: (the shell's probe).
std::optional<fs::path> medium();

// A label of the window's body.
QLabel* addLine(shell::Dialog* window, const std::string& text, const char* objectName = nullptr);

void unlock();

QString qs(const std::string& s);

// Registration of the module's windows, one file each.
void registerSendWindows();
void registerReceiveWindows();
void registerManageWindows();
void registerViewWindows();

}  // namespace qv::exchange
