// The export windows: the four plain copies (excelallj, excelaljg,
// excelallz, excelalzg) and the twelve template fills (exceljbt ...
// excelz1gb), on the folder frame of the shell.
#include "spreadsheet/fill.h"
#include "spreadsheet/module.h"
#include "spreadsheet/plain.h"

#include "model/globals.h"
#include "model/messages.h"
#include "shell/frame.h"
#include "shell/msgwin.h"
#include "shell/windows.h"
#include "xls/desktop.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::spreadsheet {

namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

void unlock() { model::globals().setLock(false); }

WorkbookPrinter& workbookPrinter()
{
    static WorkbookPrinter p = [](xls::TemplateWorkbook& wb, int from, int to) { xls::printWorkbook(wb, from, to); };
    return p;
}

// Leaves a window whose run has begun: the lock cleared, the window gone,
// also when the run fails.
struct EndOfRun {
    shell::Dialog* w;
    ~EndOfRun()
    {
        unlock();
        w->leave();
    }
};

void addNotice(shell::Dialog* w, std::string_view text) { w->body()->addWidget(new QLabel(qs(text), w)); }

void addButtons(shell::FolderExport* w, std::function<void()> confirm)
{
    w->addButton(shell::caption("确定", 'Y'), std::move(confirm))->setObjectName(QStringLiteral("ok"));
    w->addButton(shell::caption("返回", 'R'), [w] { w->cancel(); })->setObjectName(QStringLiteral("back"));
}

class PlainWindow : public shell::FolderExport {
public:
    explicit PlainWindow(const PlainSpec& spec) : FolderExport(spec.window, "数据传送到EXCEL"), spec_(spec)
    {
        std::string title(spec.title);
        if (spec.family == Family::Base) {
            const Level level = readLevel();
            model::recordLevelChoice(level);
            title = baseTitle(level);
        }
        auto* label = new QLabel(qs(title), this);
        label->setObjectName(QStringLiteral("title"));
        body()->addWidget(label);
        body()->addLayout(folderRow());
        addNotice(this, "在按“确定”之前，用户应关闭所有打开的Excel表。");
        addButtons(this, [this] { confirm(); });
    }

private:
    void confirm()
    {
        const std::optional<fs::path> folder = chosenFolder();
        if (!folder)
            return;
        hide();
        EndOfRun end{this};
        PlainJob job;
        job.spec = &spec_;
        job.folder = *folder;
        if (spec_.family == Family::Base)
            job.rows = recordedLevelFilter();
        job.trash = shell::moveToTrash;
        copyPlain(job);
    }

    const PlainSpec& spec_;
};

// The list of a one-table window: no typing, nothing chosen. In the base
// families' lists the drop-down opens when the list is entered by the keys.
class TableChooser : public QComboBox {
public:
    TableChooser(const std::vector<std::string>& items, bool dropOnEntry, QWidget* parent)
        : QComboBox(parent), dropOnEntry_(dropOnEntry)
    {
        setObjectName(QStringLiteral("tables"));
        setEditable(false);
        setMaxVisibleItems(20);
        for (const std::string& i : items)
            addItem(qs(i));
        setCurrentIndex(-1);
    }

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        QComboBox::focusInEvent(e);
        const Qt::FocusReason r = e->reason();
        if (dropOnEntry_ && (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason))
            QTimer::singleShot(0, this, [this] {
                if (hasFocus())
                    showPopup();
            });
    }

private:
    bool dropOnEntry_;
};

class FillWindow : public shell::FolderExport {
public:
    explicit FillWindow(const FillSpec& spec) : FolderExport(spec.window, spec.caption), spec_(spec)
    {
        const FillFamily& family = fillFamily(spec.family);
        auto* label = new QLabel(qs(spec.label), this);
        label->setObjectName(QStringLiteral("title"));
        body()->addWidget(label);
        if (spec.scope == FillScope::One) {
            addNotice(this, family.chooserLabel);
            const bool base = spec.family == Family::Base || spec.family == Family::BaseTranscription;
            chooser_ = new TableChooser(chooserItems(spec.family), base, this);
            body()->addWidget(chooser_);
        }
        body()->addLayout(folderRow());
        addNotice(this, "在按“确定”之前，用户应关闭所有打开的Excel表。");
        addNotice(this, "在传送过程中,请不要对Excel表进行操作。");
        addNotice(this, "按记录传送,速度较慢。");
        addButtons(this, [this] { confirm(); });
    }

private:
    void confirm()
    {
        const std::optional<fs::path> folder = chosenFolder();
        if (!folder)
            return;
        const Level level = readLevel();
        if (const std::optional<std::string> refused = levelRefusal(spec_.family, level)) {
            ui::warn(*refused);
            return;
        }
        const FillFamily& family = fillFamily(spec_.family);
        std::string chosen;
        if (chooser_) {
            if (chooser_->currentIndex() < 0) {
                ui::inform(family.emptyChoice);
                return;
            }
            chosen = itemTable(chooser_->currentText().toStdString(), family.itemWidth);
        }
        hide();
        EndOfRun end{this};
        FillJob job;
        job.spec = &spec_;
        job.folder = *folder;
        job.chosen = chosen;
        job.school = level.school;
        job.trash = shell::moveToTrash;
        // Every page of a workbook, however long.
        job.print = [](xls::TemplateWorkbook& wb) { workbookPrinter()(wb, 1, 0); };
        runFill(job);
    }

    const FillSpec& spec_;
    TableChooser* chooser_ = nullptr;
};

}  // namespace

WorkbookPrinter setWorkbookPrinter(WorkbookPrinter printer)
{
    WorkbookPrinter old = std::move(workbookPrinter());
    workbookPrinter() = std::move(printer);
    return old;
}

void registerExportWindows()
{
    for (const PlainSpec& s : plainSpecs())
        windows::add(s.window, [&s](const progs::Args&) -> QWidget* { return new PlainWindow(s); });
    for (const FillSpec& s : fillSpecs())
        windows::add(s.window, [&s](const progs::Args&) -> QWidget* { return new FillWindow(s); });
}

}  // namespace qv::spreadsheet
