// The system dialogs explore, hyplink, se_email, year1, reindex1, the printer
// window commdlog and the copies window dyfs, the floppy wait, the calculator
// and the shell settings.
#include "engine/paths.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/messages.h"
#include "report/report.h"
#include "shell/control.h"
#include "shell/dialogs.h"
#include "shell/frame.h"
#include "shell/widgets.h"
#include "shell/windows.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace qv::shell {

namespace fs = std::filesystem;

// ---- settings, addresses, calculator ----

std::string setting(std::string_view field)
{
    return controlText("sysset", field);
}

// Changes this one field of sysset; setUpPrinter stores its choice this way, and setting() reads
// it back.
void setSetting(std::string_view field, std::string_view value)
{
    setControl("sysset", {{field, value}});
}

namespace {

// The dialog in use sits in a function-local static, built on the first call, so it is ready
// whatever the order in which static objects start. setPrinterDialog swaps it through the returned
// reference.
PrinterDialog& printerDialog()
{
    static PrinterDialog d = report::printerSetup;
    return d;
}

// The desktop's opener: xdg-open where there is one, watched, so that a
// file no program takes is said instead of nothing happening.
bool openOnDesktop(const std::string& url)
{
    // An empty path means that xdg-open is not on the PATH; the answer of QDesktopServices is then
    // the whole report.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
    // The process outlives this call, so it belongs to the application and deletes itself once it
    // has finished or failed to start.
    auto* run = new QProcess(qApp);
    run->setProcessChannelMode(QProcess::ForwardedChannels);
    // By the time a failure shows here openOnDesktop has long returned true, so the handler tells
    // the user itself. Callers tell only of a false result, so the two reports do not overlap.
    QObject::connect(run, &QProcess::finished, run, [run, url](int code, QProcess::ExitStatus status) {
        run->deleteLater();
        if (status != QProcess::NormalExit || code != 0)
            guard([url] { notOpened(url); });
    });
    run->start(opener, {QString::fromStdString(url)});
    // A process that never started emits no finished signal, so the handler above would not
    // release it.
    if (!run->waitForStarted()) {
        run->deleteLater();
        return false;
    }
    return true;
}

UrlOpener& urlOpener()
{
    static UrlOpener o = openOnDesktop;
    return o;
}

// The default probe takes the first mounted, ready volume whose root lies under /media/ or
// /run/media/. A volume at /media/user/DISK counts, one at /mnt/disk does not.
MediumProbe& mediumProbe()
{
    static MediumProbe p = [] () -> std::optional<fs::path> {
        for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
            if (!s.isValid() || !s.isReady())
                continue;
            const QString root = s.rootPath();
            if (root.startsWith(QStringLiteral("/media/")) || root.startsWith(QStringLiteral("/run/media/")))
                return fs::path(root.toStdString());
        }
        return std::nullopt;
    };
    return p;
}

}  // namespace

// With the desktop's opener true means only that xdg-open was started; if it fails afterwards,
// openOnDesktop reports that itself.
bool openUrl(const std::string& url)
{
    return urlOpener()(url);
}

// Gives back the opener used so far, so that a caller can put it in again later. An empty function
// brings back openOnDesktop, which keeps openUrl from calling an empty one.
UrlOpener setUrlOpener(UrlOpener opener)
{
    UrlOpener old = std::move(urlOpener());
    urlOpener() = opener ? std::move(opener) : UrlOpener(openOnDesktop);
    return old;
}

// Chooses the message by the kind of address: a web or mail address is named whole, a folder by
// its path, a file by its name with the folder it lies in.
void notOpened(const std::string& url)
{
    const QUrl u(QString::fromStdString(url));
    if (!u.isLocalFile()) {
        ui::inform("无法打开 " + url + "：系统中没有打开它的程序。");
        return;
    }
    const fs::path p = fs::path(u.toLocalFile().toStdString());
    // With an error code is_directory does not throw; a path that cannot be examined counts as no
    // folder and gets the message for files.
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
        ui::inform("无法打开文件夹：系统中没有浏览文件夹的程序。\n文件夹位置：" + p.string());
        return;
    }
    ui::inform("无法打开文件 " + p.filename().string() + "：系统中没有打开这类文件的程序。\n文件位置：" +
               p.parent_path().string());
}

std::optional<fs::path> removableMedium()
{
    return mediumProbe()();
}

// Returns the former probe for putting back. The new one is stored as it is given, with no default
// in its place, so it must be callable.
MediumProbe setMediumProbe(MediumProbe probe)
{
    MediumProbe old = std::move(mediumProbe());
    mediumProbe() = std::move(probe);
    return old;
}

// The choice goes into sysset only after the dialog was accepted; a cancelled one leaves the
// stored printer as it was. applyPrinterSetting is the way back from the table to the report code.
bool setUpPrinter()
{
    if (!printerDialog()())
        return false;
    setSetting("printer", report::printerChoice());
    return true;
}

PrinterDialog setPrinterDialog(PrinterDialog dialog)
{
    PrinterDialog old = std::move(printerDialog());
    printerDialog() = dialog ? std::move(dialog) : PrinterDialog(report::printerSetup);
    return old;
}

// Hands the stored printer to the report code and names tellPrintOuts as the receiver of its
// notices about printed files.
void applyPrinterSetting()
{
    report::setPrinterChoice(setting("printer"));
    report::setPrintOutNotice(tellPrintOuts);
}

// Files directly in the folder are listed by name, others with their full path. At most ten are
// named: for twelve files the text gives the total 12, ten names and a line of dots.
void tellPrintOuts(const fs::path& folder, const std::vector<fs::path>& files)
{
    constexpr std::size_t kNamed = 10;
    std::string text = "已打印到 PDF 文件，共 " + std::to_string(files.size()) + " 个：\n";
    for (std::size_t i = 0; i < files.size() && i < kNamed; ++i)
        text += "    " + (files[i].parent_path() == folder ? files[i].filename() : files[i]).string() + "\n";
    if (files.size() > kNamed)
        text += "    ……\n";
    text += "保存在文件夹 " + folder.string() + " 中。";
    ui::inform(text);
}

namespace {

// Tries the programs in this order and goes on to the next when one is absent or does not start. A
// detached calculator keeps running after this program ends.
bool launchCalculatorOnPath()
{
    for (const char* name : {"gnome-calculator", "kcalc", "galculator", "xcalc"}) {
        const QString exe = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!exe.isEmpty() && QProcess::startDetached(exe, {}))
            return true;
    }
    return false;
}

CalculatorLauncher& calculatorLauncher()
{
    static CalculatorLauncher l = launchCalculatorOnPath;
    return l;
}

}  // namespace

// As with the opener, an empty launcher stands for the default, and the former one is returned.
CalculatorLauncher setCalculatorLauncher(CalculatorLauncher launcher)
{
    CalculatorLauncher old = std::move(calculatorLauncher());
    calculatorLauncher() = launcher ? std::move(launcher) : CalculatorLauncher(launchCalculatorOnPath);
    return old;
}

void startCalculator()
{
    if (calculatorLauncher()())
        return;
    ui::inform("没有找到计算器程序（gnome-calculator、kcalc、galculator 或 xcalc），请先安装其中之一。");
}

// ---- floppy wait ----

namespace {

// F11 cancels the wait.
class WaitKeys : public QObject {
public:
    // Set by the filter while waitDisk runs the event loop, and read there to end the pause.
    bool cancelled = false;
    // Installed on the application, so it sees F11 whichever widget has the focus. Returning true
    // swallows the key; every other event passes on.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F11) {
            cancelled = true;
            return true;
        }
        return false;
    }
};

}  // namespace

// Tests before it waits, so a medium already in place gives true with no message shown. The
// argument has no name and no effect: any mounted removable medium ends the wait.
bool waitDisk(std::string_view)
{
    bool shown = false;
    for (;;) {
        if (removableMedium()) {
            if (shown)
                ui::clearWait();
            return true;
        }
        // The wait is a window and the key F11: none in a run by name.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            throw std::runtime_error("软盘驱动器中无软盘；等待软盘需要先启动图形界面程序");
        // Put up in the first round only; the flag also tells the two ways out whether there is a
        // message to clear.
        if (!shown)
            ui::wait("软盘驱动器中无软盘，按 F11 键取消", ui::WaitEnd::NoWait);
        shown = true;
        // About a second between two tests; F11 ends the wait.
        WaitKeys keys;
        // The filter is a local object, so it is taken off again below, before it goes out of
        // scope at the end of the round.
        qApp->installEventFilter(&keys);
        QElapsedTimer pause;
        pause.start();
        // Events are handled in short slices during the pause, so that F11 arrives and the elapsed
        // time is looked at often.
        while (!keys.cancelled && pause.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        qApp->removeEventFilter(&keys);
        if (keys.cancelled) {
            ui::clearWait();
            return false;
        }
    }
}

// ---- the dialogs ----

namespace {

QWidget* makeExplore(const progs::Args&)
{
    auto* d = new Dialog("explore");
    d->addPictureButton("return1.gif", [d] { d->leaveToMenu(); });
    d->addPictureButton("explore.gif", [d] {
        // The window is left first and d is not used after this, so a message about a failed
        // opening comes after the window's end.
        d->leaveToMenu();
        // The system drive's root, whatever folder the program runs from.
        const std::string url = QUrl::fromLocalFile(QDir::rootPath()).toString().toStdString();
        if (!openUrl(url))
            notOpened(url);
    });
    return d;
}

QWidget* makeHyplink(const progs::Args&)
{
    auto* d = new Dialog("hyplink", "超级链接");
    const std::string portal = setting("portal");
    // Both places of %1 are filled by the one arg(). Escaping keeps a quote or an ampersand in the
    // stored address from breaking the link's markup.
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(QString::fromStdString(portal).toHtmlEscaped()), d);
    link->setObjectName(QStringLiteral("link"));
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // A label opens outside links by itself only when told to. Here it only emits the signal, so
    // the link takes the same path through openUrl as the button.
    QObject::connect(link, &QLabel::linkActivated, d,
                     [](const QString& url) {
                         guard("hyplink", [url] {
                             if (!openUrl(url.toStdString()))
                                 notOpened(url.toStdString());
                         });
                     });
    d->body()->addWidget(link);
    d->addButton(caption("链接到Harnel信息中心数据处", 'L'), [] {
        // Read anew at each press, so the button follows a portal changed meanwhile, while the
        // link above keeps the address it was built with.
        const std::string url = setting("portal");
        if (url.empty()) {
            ui::inform("没有设定信息中心的网址（控制表 sysset 的 portal）。");
            return;
        }
        if (!openUrl(url))
            notOpened(url);
    });
    d->addButton(caption("返回", 'R'), [d] { d->leaveToMenu(); });
    return d;
}

QWidget* makeEmail(const progs::Args&)
{
    auto* d = new Dialog("se_email", "发送电子邮件");
    d->body()->addWidget(new QLabel(QStringLiteral("注：发送路径必须是'\\Quenvar\\上报\\'"), d));
    d->addButton(caption("确定", 'Y'), [d] {
        d->leaveToMenu();
        const QString to = QString::fromStdString(setting("mailto"));
        // The subject holds Chinese characters and a blank, which may not stand bare in a mail
        // address; the blank becomes %20.
        const QString subject = QString::fromUtf8(QUrl::toPercentEncoding(QStringLiteral("上报数据 ")));
        const std::string mail = (QStringLiteral("mailto:") + to + QStringLiteral("?subject=") + subject).toStdString();
        if (!openUrl(mail))
            notOpened(mail);
    });
    d->addButton(caption("返回", 'R'), [d] { d->leaveToMenu(); });
    return d;
}

// The survey year: the year box writes year1 and year2 when it is left.
class YearDialog : public Dialog {
public:
    // Both boxes are filled from the first record of year1; with an empty table they stay blank.
    YearDialog() : Dialog("year1", "调查年度设定")
    {
        auto* row1 = new QHBoxLayout;
        row1->addWidget(new QLabel(QStringLiteral("请输入调查年度"), this));
        year_ = new MaskedEdit("9999", this);
        year_->setObjectName(QStringLiteral("year1"));
        row1->addWidget(year_);
        body()->addLayout(row1);
        auto* row2 = new QHBoxLayout;
        next_ = new MaskedEdit("9999", this);
        next_->setObjectName(QStringLiteral("year2"));
        // This box only shows the year that store() works out; it cannot be typed in.
        next_->setReadOnly(true);
        next_->setEnabled(false);
        row2->addWidget(next_);
        row2->addWidget(new QLabel(QStringLiteral("学年初"), this));
        body()->addLayout(row2);
        engine::Table t = model::openTable("year1");
        if (t.size() > 0) {
            year_->setValue(t.record(0).trimmed("year1"));
            next_->setValue(t.record(0).trimmed("year2"));
        }
        ok_ = addButton(caption("确定", 'Y'), [this] {
            // Leaving the box for the button has just refused this very text:
            // said once is enough.
            if (refused_ && *refused_ == year_->value())
                return;
            if (!store())
                return;
            leaveToMenu();
        });
        // A press on the button takes the focus from the year box, so store() runs here first and
        // again in the button's handler. After a good year the second run writes the same values
        // once more.
        connect(year_, &MaskedEdit::left, this, [this] { guard("year1", [this] { store(); }); });
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        Dialog::showEvent(e);
        year_->setFocus();
    }

private:
    // Stores the year and the next one; a year that is not four digits is refused.
    bool store()
    {
        const std::string y = year_->value();
        // The length and digit tests come before std::stoi, which would throw on an empty or
        // non-numeric text.
        if (y.size() != 4 || !std::all_of(y.begin(), y.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            refused_ = y;
            ui::inform("调查年度必须是四位数字，请重新输入！");
            year_->setFocus();
            return false;
        }
        refused_.reset();
        // The next year is padded with blanks on the left to four places: 2023 gives 2024, and
        // 0998 gives 999 behind one blank. After 9999 there are five digits, and the test keeps 4
        // - size from wrapping round.
        std::string next = std::to_string(std::stoi(y) + 1);
        next.insert(0, next.size() < 4 ? 4 - next.size() : 0, ' ');
        setControl("year1", {{"year1", y}, {"year2", next}});
        next_->setValue(engine::trim(next));
        return true;
    }

    MaskedEdit* year_;
    MaskedEdit* next_;
    QPushButton* ok_;
    // Empty until a first refusal and again after a good year. Being optional, it tells a blank
    // box already refused from one not yet looked at.
    std::optional<std::string> refused_;  // the text last refused
};

// Indexes are built in memory whenever a table is used, so a reindex comes
// down to opening every base table exclusively: that reads each file whole
// and proves it free. Tables that are missing or cannot be opened are named
// in one message at the end; the others are done silently.
void reindexBaseTables()
{
    engine::Table list = model::openTable("bhgjj1");
    std::vector<std::string> missing;
    std::vector<std::string> failed;
    for (std::size_t i = 0; i < list.size(); ++i) {
        engine::Record r = list.record(i);
        const std::string tab = r.trimmed("tabcode");
        // Only rows with bh 01 and a tabcode beginning with gjj are taken. rfind with position 0
        // is a test of the beginning: gjj1 passes, xgjj1 does not.
        if (tab.rfind("gjj", 0) != 0 || r.trimmed("bh") != "01")
            continue;
        const fs::path path = engine::dataDir() / tab;
        // Looked up before opening, so that a table that is not there goes into its own list and
        // not among those that failed to open.
        if (!engine::Table::exists(path)) {
            missing.push_back(tab);
            continue;
        }
        try {
            // Opening is the whole work: t is not read, and its scope ends before the next table's
            // turn.
            engine::Table t = engine::Table::open(path, engine::OpenMode::Exclusive);
        } catch (const engine::TableError& e) {
            // A TableError costs just this one table and the loop goes on; another kind of
            // exception would end the run without the summary.
            failed.push_back(e.what());
        }
    }
    std::string text;
    if (!missing.empty()) {
        text = "以下基表不存在，未重新索引：";
        for (const std::string& m : missing)
            text += "\n" + m;
    }
    if (!failed.empty()) {
        text += std::string(text.empty() ? "" : "\n") + "以下基表无法独占打开，未重新索引：";
        for (const std::string& f : failed)
            text += "\n" + f;
    }
    if (!text.empty())
        ui::inform(text);
}

QWidget* makeReindex(const progs::Args&)
{
    auto* d = new Dialog("reindex1", "重新索引");
    d->body()->addWidget(new QLabel(QStringLiteral("基表数据重新索引？"), d));
    d->addButton(caption("确定", 'Y'), [d] {
        // The menu stays as it is until unlockMenu() below, which comes after the tables have been
        // gone through and the summary was shown.
        d->leave();
        reindexBaseTables();
        unlockMenu();
    });
    d->addButton(caption("放弃", 'X'), [d] { d->leaveToMenu(); });
    return d;
}

// The printer window: no caption, the printer setup and the return.
QWidget* makePrinterWindow(const progs::Args&)
{
    auto* d = new Dialog("commdlog");
    d->body()->addWidget(new QLabel(QStringLiteral("设置默认打印机："), d));
    // The answer does not matter here: accepted or cancelled, the window stays open until the
    // return button.
    d->addButton(caption("打印机设置", 'P'), [] { setUpPrinter(); });
    d->addButton(caption("返回", 'R'), [d] { d->leaveToMenu(); });
    return d;
}

// The copies window: a two-digit box bound to xxdm1.copies. Leaving the box
// writes a number of copies from 1 to 99; 确定 refuses any other.
class CopiesDialog : public Dialog {
public:
    CopiesDialog() : Dialog("dyfs")
    {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("请输入打印份数："), this));
        copies_ = new MaskedEdit("99", this);
        copies_->setObjectName(QStringLiteral("copies"));
        row->addWidget(copies_);
        body()->addLayout(row);
        // A stored 0 stands for no number, and the box is then left blank.
        if (const std::string n = controlText("xxdm1", "copies"); n != "0")
            copies_->setValue(n);
        addButton(caption("确定", 'Y'), [this] {
            if (!store()) {
                ui::inform("输入错误，请重新输入！");
                copies_->setFocus();
                return;
            }
            leaveToMenu();
        });
        // The result is dropped: leaving the box with an unusable number says nothing and keeps
        // the stored one. The message belongs to the button alone.
        connect(copies_, &MaskedEdit::left, this, [this] { guard("dyfs", [this] { store(); }); });
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        Dialog::showEvent(e);
        copies_->setFocus();
    }

private:
    // Writes the number typed; false (nothing written) when it is not 1 to 99.
    bool store()
    {
        const std::string typed = engine::trim(copies_->value());
        // Empty and non-digit texts are turned away before std::stoi can throw on them; the
        // two-place mask keeps the number small.
        if (typed.empty() || !std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        const int n = std::stoi(typed);
        if (n < 1 || n > 99)
            return false;
        // The number is written without leading zeros, so 05 typed is stored as 5.
        setControl("xxdm1", {{"copies", std::to_string(n)}});
        return true;
    }

    MaskedEdit* copies_;
};

}  // namespace

// The windows are entered as functions that build a new one at each call, so nothing is created at
// registration.
void registerSystemDialogs()
{
    windows::add("explore", makeExplore);
    windows::add("hyplink", makeHyplink);
    windows::add("se_email", makeEmail);
    windows::add("year1", [](const progs::Args&) -> QWidget* { return new YearDialog; });
    windows::add("reindex1", makeReindex);
    windows::add("commdlog", makePrinterWindow);
    windows::add("dyfs", [](const progs::Args&) -> QWidget* { return new CopiesDialog; });
    // The answer is dropped, so a run by name ends alike after a medium was found and after F11.
    progs::add("waitdisk", [](const progs::Args& args) { waitDisk(progs::textArg(args, 0, "A")); });
    progs::add("calculator", [](const progs::Args&) { startCalculator(); });
}

}  // namespace qv::shell
