#include "shell/msgwin.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/globals.h"
#include "model/layout.h"
#include "model/messages.h"
#include "model/msglog.h"
#include "model/progs.h"
#include "report/report.h"
#include "shell/menu_table.h"
#include "shell/patterns.h"
#include "shell/qtext.h"
#include "shell/windows.h"

#include "xls/sheetcopy.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <system_error>

namespace qv::shell {

namespace {

void reportWriterLines(const std::vector<std::string>& lines)
{
    if (report::printerAvailable()) {
        report::printTextLines(lines, report::Output{report::Destination::Printer, 0, 0, {}}, "报告");
        return;
    }
    // No printer: the report can go into a PDF file instead.
    if (ui::ask("没有可用的打印机。是否将报告保存为 PDF 文件？", ui::Buttons::YesNo, ui::Answer::Yes) != ui::Answer::Yes)
        return;
    std::error_code ec;
    std::filesystem::create_directories(report::printFolder(), ec);
    const QString start = qs(report::newPdfPrintOut("报告").string());
    const QString file = QFileDialog::getSaveFileName(QApplication::activeWindow(), QStringLiteral("保存为 PDF 文件"),
                                                      start, QStringLiteral("PDF 文件 (*.pdf)"));
    if (file.isEmpty())
        return;
    report::printTextLines(lines, report::Output{report::Destination::Pdf, 0, 0, file.toStdString()}, "报告");
    ui::inform("报告已保存为 PDF 文件 " + file.toStdString());
}

LinePrinter& linePrinter()
{
    static LinePrinter p = reportWriterLines;
    return p;
}


// The form named in xxdm1.chkform, when it is one a check key returns to.
void reopenForm(const std::string& name)
{
    if (name.empty()) {
        ui::inform("没有记录要返回的表单（xxdm1.chkform 为空）");
        unlockMenu();
        return;
    }
    if (!isEntryGrid(name)) {
        ui::inform("xxdm1.chkform 中的 " + name + " 不是数据编辑窗口，无法返回");
        unlockMenu();
        return;
    }
    openWindow(name);
}

}  // namespace

const std::vector<MessageWindowSpec>& messageWindows()
{
    using F = FindingCount;
    static const std::vector<MessageWindowSpec> w = {
        {"bxxerr1", F::BelowHeader, 45, "***本次校验没有发现错误***", 40, "***本次校验共有[ ", " ]条警示信息***",
         LeaveButton::ReturnToForm},
        {"xxerr1", F::BelowHeader, 45, "***本次校验没有发现错误***", 45, "***本次校验共有[ ", " ]条警示信息***"},
        {"xxerr2", F::BelowHeader, 45, "***本次汇总完毕，成功生成综表！***", 45, "***本次汇总共有[ ",
         " ]条警示信息，未生成正确综表！***"},
        {"xxerr3", F::BelowHeader, 45, "***本次过录表生成完毕***", 38, "***本次过录表生成共有[ ",
         " ]条警示信息，未生成正确过录表！***"},
        {"xxerr4", F::None, 0, "", 0, "", ""},
        {"xxerr5", F::BelowHeader, 56, "***本次县（乡）基表生成完毕***", 26, "***本次县（乡）基表生成共有[ ",
         " ]条警示信息，未生成正确县（乡）基表！***"},
        {"xxerr6", F::BelowHeader, 45, "***本次基表迭加完毕***", 26, "***本次基表迭加共有[ ",
         " ]条警示信息，未生成正确迭加表！***"},
        {"xxerr7", F::All, 45, "***本次数据接收成功***", 40, "***上述表未接收，其余表接收成功。***", ""},
        {"xxerr8", F::All, 45, "***本次数据装入成功***", 40, "***上述表未装入，其余表装入成功。***", ""},
        {"xxerr9", F::None, 0, "", 0, "", ""},
        {"sderrgjj", F::BelowHeader, 30, "***本次校验没有发现错误***", 26, "***本次校验共有[ ", " ]条警示信息***",
         LeaveButton::Send},
    };
    return w;
}

const MessageWindowSpec* findMessageWindow(std::string_view name)
{
    for (const MessageWindowSpec& w : messageWindows())
        if (w.name == name)
            return &w;
    return nullptr;
}

int findingCount(const MessageWindowSpec& w, std::size_t lines)
{
    switch (w.count) {
    case FindingCount::None: return -1;
    case FindingCount::All: return static_cast<int>(lines);
    case FindingCount::BelowHeader: return lines > 0 ? static_cast<int>(lines) - 1 : 0;
    }
    return -1;
}

std::string footerLine(const MessageWindowSpec& w, int n)
{
    if (w.count == FindingCount::None)
        return {};
    if (n <= 0)
        return std::string(static_cast<std::size_t>(w.blanksNone), ' ') + std::string(w.textNone);
    std::string s = std::string(static_cast<std::size_t>(w.blanksSome), ' ') + std::string(w.textSome);
    if (!w.textAfter.empty())
        s += std::to_string(n) + std::string(w.textAfter);
    return s;
}

int writeTrailer(const MessageWindowSpec& w)
{
    if (w.count == FindingCount::None)
        return -1;
    model::MessageLog log;
    const int n = findingCount(w, log.table().size());
    log.spacer();
    log.spacer();
    log.append(footerLine(w, n));
    log.save();
    return n;
}

// The desktop trash. Qt builds the trash inside the user's data folder and,
// when that folder is missing (a fresh account), beside the working folder
// instead; make sure the data folder is there first.
void moveToTrash(const std::filesystem::path& file)
{
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    if (!QFile::moveToTrash(qs(file.string())))
        throw std::runtime_error("无法将文件 " + file.string() + " 移到回收站");
}

LinePrinter setLinePrinter(LinePrinter printer)
{
    LinePrinter old = std::move(linePrinter());
    linePrinter() = printer ? std::move(printer) : LinePrinter(reportWriterLines);
    return old;
}

void printLines(const std::vector<std::string>& lines)
{
    linePrinter()(lines);
}

namespace {

// Keeps the log's column at least as wide as the grid (on its viewport), and
// moves along a line with the arrow keys (on the grid).
class LineWidth : public QObject {
public:
    LineWidth(QTableWidget* grid, std::function<void()> fit) : QObject(grid), grid_(grid), fit_(std::move(fit)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize) {
            fit_();
            return false;
        }
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        if ((ke->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier ||
            (ke->key() != Qt::Key_Left && ke->key() != Qt::Key_Right))
            return false;
        QScrollBar* bar = grid_->horizontalScrollBar();
        const int step = 8 * grid_->fontMetrics().averageCharWidth();
        bar->setValue(bar->value() + (ke->key() == Qt::Key_Right ? step : -step));
        return true;
    }

private:
    QTableWidget* grid_;
    std::function<void()> fit_;
};

}  // namespace

QTableWidget* logGrid(const std::vector<std::string>& lines, QWidget* parent)
{
    auto* grid = new QTableWidget(static_cast<int>(lines.size()), 1, parent);
    grid->setHorizontalHeaderLabels({QString()});
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    grid->setWordWrap(false);
    grid->setTextElideMode(Qt::ElideNone);
    // A line is read whole: the column is as wide as the longest line (at
    // least the grid's width) and the grid scrolls sideways, also by the
    // arrow keys.
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    int longest = 0;
    const QFontMetrics metrics(grid->font());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto* item = new QTableWidgetItem(qs(lines[i]));
        grid->setItem(static_cast<int>(i), 0, item);
        longest = std::max(longest, metrics.horizontalAdvance(item->text()));
    }
    const int lineWidth = longest + 4 * metrics.averageCharWidth();
    auto fit = [grid, lineWidth] { grid->setColumnWidth(0, std::max(lineWidth, grid->viewport()->width())); };
    fit();
    auto* width = new LineWidth(grid, fit);
    grid->viewport()->installEventFilter(width);
    grid->installEventFilter(width);
    return grid;
}

// ---- MessageWindow ----

MessageWindow::MessageWindow(const MessageWindowSpec& spec, QWidget* parent)
    : Dialog(spec.name, "报告", parent), spec_(spec)
{
    // The window ends its run: it holds the lock until it is left.
    model::globals().setLock(true);
    findings_ = writeTrailer(spec_);
    lines_ = model::MessageLog().lines();

    grid_ = logGrid(lines_, this);
    grid_->setMinimumSize(760, 420);
    body()->addWidget(grid_);

    switch (spec_.leave) {
    case LeaveButton::Exit:
        addButton(caption("打印", 'P'), [this] { print(); });
        addButton(caption("退出", 'X'), [this] { exit(); });
        break;
    case LeaveButton::ReturnToForm:
        addButton(caption("打印", 'P'), [this] { print(); });
        addButton(caption("返回到本表数据编辑", 'R'), [this] { returnToForm(); });
        break;
    case LeaveButton::Send:
        addButton(caption("数据上报", 'S'), [this] { send(); });
        addButton(caption("退出", 'X'), [this] { exit(); });
        break;
    }
}

void MessageWindow::print()
{
    // A print that cannot be made is said; the window stays for another try.
    try {
        printLines(model::MessageLog().lines());
    } catch (const progs::Missing& e) {
        ui::inform(e.what());
    } catch (const report::ReportError& e) {
        ui::warn(e.what());
    }
}

void MessageWindow::exit()
{
    unlockMenu();
    leave();
}

void MessageWindow::returnToForm()
{
    std::string form;
    {
        engine::Table t = model::openTable("xxdm1");
        if (t.size() > 0)
            form = t.record(0).trimmed("chkform");
    }
    leave();
    reopenForm(form);
}

void MessageWindow::send()
{
    leave();
    openWindow("sendgjj");
}

// ---- FolderExport ----

FolderExport::FolderExport(std::string_view name, std::string_view title, QWidget* parent)
    : Dialog(name, title, parent), folder_(this, "数据传送到：", engine::xlsDir())
{
}

void FolderExport::cancel()
{
    unlockMenu();
    leave();
}

void FolderExport::runInFolder(const std::function<void(const std::filesystem::path&)>& run)
{
    const std::optional<std::filesystem::path> folder = chosenFolder();
    if (!folder)
        return;
    hide();
    struct Leave {
        FolderExport* w;
        ~Leave()
        {
            unlockMenu();
            w->leave();
        }
    } leaving{this};
    run(*folder);
}

// ---- LogToSpreadsheet ----

LogToSpreadsheet::LogToSpreadsheet(QWidget* parent) : FolderExport("excelxxerr", "数据传送到EXCEL", parent)
{
    body()->addLayout(folderRow());
    body()->addWidget(new QLabel(QStringLiteral("将数据校验信息传送到名为“数据校验信息.xls”的EXCEL文件中"), this));
    body()->addWidget(new QLabel(QStringLiteral("在按“确定”之前，用户应关闭所有打开的Excel表。"), this));
    addButton(caption("确定", 'Y'), [this] { confirm(); });
    addButton(caption("返回", 'R'), [this] { cancel(); });
}

void LogToSpreadsheet::confirm()
{
    namespace fs = std::filesystem;
    const std::optional<fs::path> chosen = chosenFolder();
    if (!chosen)
        return;
    const fs::path& folder = *chosen;
    hide();
    struct Leave {
        LogToSpreadsheet* w;
        ~Leave() { w->leave(); }
    } leaving{this};

    // The file goes into the folder, whether or not the text ends in a separator.
    const fs::path target = folder / fs::path(std::string(kLogWorkbook));
    bool write = true;
    if (fs::exists(target)) {
        switch (ui::ask("数据校验信息的EXCEL文件已存在！是否覆盖？", ui::Buttons::YesNoCancel, ui::Answer::No)) {
        case ui::Answer::Yes:
            moveToTrash(target);
            break;
        case ui::Answer::No:
            write = ui::ask(target.string() + " 已存在，是否覆盖？", ui::Buttons::YesNo, ui::Answer::No) ==
                    ui::Answer::Yes;
            break;
        default:
            unlockMenu();
            return;
        }
    }
    if (write) {
        model::MessageLog log;
        xls::copyToSheet(log.table(), target);
    }
    // The menu is free before the notice waits: the click that ends it counts.
    unlockMenu();
    ui::wait("完成！", ui::WaitEnd::KeyOrClick);
}

void registerMessageWindows()
{
    for (const MessageWindowSpec& w : messageWindows())
        windows::add(w.name, [&w](const progs::Args&) { return new MessageWindow(w); });
    windows::add("excelxxerr", [](const progs::Args&) { return new LogToSpreadsheet; });
}

}  // namespace qv::shell
