// The message windows that show the log local/xxerr1 when a run ends
// (bxxerr1, xxerr1 .. xxerr9, sderrgjj), and excelxxerr, which copies the log
// into the spreadsheet file 数据校验信息.xls.
#pragma once

#include "shell/frame.h"
#include "shell/widgets.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace qv::shell {

// How a window counts the findings of the log.
enum class FindingCount {
    BelowHeader,  // every record but the header line
    All,          // every record (logs without a header)
    None,         // no count and no footer: the log is left as it is
};

// What the window's second button does (the first prints the log, except in
// sderrgjj, whose first button goes on to the send window).
enum class LeaveButton { Exit, ReturnToForm, Send };

struct MessageWindowSpec {
    std::string_view name;
    FindingCount count;
    int blanksNone;             // footer when nothing was found
    std::string_view textNone;
    int blanksSome;             // footer when something was found
    std::string_view textSome;  // before the count, or the whole text
    std::string_view textAfter; // after the count; empty: the count is not shown
    LeaveButton leave = LeaveButton::Exit;
};

// The eleven windows.
const std::vector<MessageWindowSpec>& messageWindows();
const MessageWindowSpec* findMessageWindow(std::string_view name);

// n of a log holding these lines; -1 for the windows without a count.
int findingCount(const MessageWindowSpec& w, std::size_t lines);
// The footer line for n findings ("" for the windows without a footer).
std::string footerLine(const MessageWindowSpec& w, int n);
// Appends two empty records and the footer to the log, as the window does
// when it opens; returns n (-1 and nothing written for the windows without).
int writeTrailer(const MessageWindowSpec& w);

// ---- what printing and the spreadsheet copy go through ----

// Prints lines of text, one per line, to the default printer.
using LinePrinter = std::function<void(const std::vector<std::string>& lines)>;
LinePrinter setLinePrinter(LinePrinter printer);  // returns the previous one
void printLines(const std::vector<std::string>& lines);


// ---- the windows ----

// A message window ends a run: it sets the menu lock when it opens and holds
// it until one of its buttons leaves it (退出 clears it; the return and send
// buttons hand it to the next window).
class MessageWindow : public Dialog {
    Q_OBJECT
public:
    explicit MessageWindow(const MessageWindowSpec& spec, QWidget* parent = nullptr);

    int findings() const { return findings_; }  // n, or -1
    const std::vector<std::string>& shownLines() const { return lines_; }

    void print();          // 打印
    void exit();           // 退出
    void returnToForm();   // 返回到本表数据编辑: the entry grid in xxdm1.chkform, if registered
    void send();           // 数据上报

private:
    const MessageWindowSpec& spec_;
    int findings_ = -1;
    std::vector<std::string> lines_;
    QTableWidget* grid_ = nullptr;
};

// The grid of a log's lines: one column without a caption or row numbers,
// read only, in a fixed-width font so that the blanks of a line align.
QTableWidget* logGrid(const std::vector<std::string>& lines, QWidget* parent);

// Moves a file to the desktop trash; an error naming the file when it cannot.
void moveToTrash(const std::filesystem::path& file);

// The frame of the windows that write spreadsheet files into a folder the
// user chooses: the folder box "数据传送到：" with its browse button (the
// chooser starts in the install root's xls), the two tests of the folder,
// and the return button's leaving.
class FolderExport : public Dialog {
    Q_OBJECT
public:
    FolderExport(std::string_view name, std::string_view title, QWidget* parent = nullptr);

    QLineEdit* folderBox() const { return folder_.box(); }
    // The label before the folder box (the load windows: "数据来源：").
    void setFolderLabel(std::string_view text) { folder_.setLabel(text); }
    void browse() { folder_.browse(); }  // 浏览...
    void cancel();   // 返回: clears the lock, leaves the window
    // 确定 of a window that writes into the folder: the folder tested (the
    // window stays open on a refusal), the window hidden, `run` given the
    // folder; then the lock is cleared and the window left, also when the
    // run fails.
    void runInFolder(const std::function<void(const std::filesystem::path&)>& run);

protected:
    // The row of the label, the folder box and 浏览..., for the window to place.
    QHBoxLayout* folderRow() const { return folder_.row(); }
    // The folder in the box; an empty box ("请按《浏览》按钮，选择数据存放路径！")
    // and a folder that does not exist ("目录不存在,请重新选择数据存放路径！")
    // are refused with their messages and give nullopt.
    std::optional<std::filesystem::path> chosenFolder() const { return folder_.checked(); }

private:
    FolderChooser folder_;
};

// The file name excelxxerr writes.
inline constexpr std::string_view kLogWorkbook = "数据校验信息.xls";

class LogToSpreadsheet : public FolderExport {
    Q_OBJECT
public:
    explicit LogToSpreadsheet(QWidget* parent = nullptr);

    void confirm();  // 确定
};

// Registers the message windows and excelxxerr under their names.
void registerMessageWindows();

}  // namespace qv::shell
