// The export windows: the four plain copies (excelallj, excelaljg,
// excelallz, excelalzg) and the twelve template fills (exceljbt ...
// excelz1gb).
#include "spreadsheet/fill.h"
#include "spreadsheet/module.h"
#include "spreadsheet/plain.h"
#include "spreadsheet/sheetwin.h"

#include "model/messages.h"
#include "shell/windows.h"
#include "xls/desktop.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::spreadsheet {

namespace {

WorkbookPrinter& workbookPrinter()
{
    static WorkbookPrinter p = [](xls::TemplateWorkbook& wb, int from, int to) { xls::printWorkbook(wb, from, to); };
    return p;
}

// The title of a plain-copy window; excelallj records its level filter.
std::string plainTitle(const PlainSpec& spec)
{
    if (spec.family != Family::Base)
        return std::string(spec.title);
    const Level level = readLevel();
    model::recordLevelChoice(level);
    return baseTitle(level);
}

class PlainWindow : public SheetWindow {
public:
    explicit PlainWindow(const PlainSpec& spec)
        : SheetWindow(spec.window, "数据传送到EXCEL", plainTitle(spec)), spec_(spec)
    {
        finish({"在按“确定”之前，用户应关闭所有打开的Excel表。"});
    }

private:
    void confirmed(const fs::path& folder) override
    {
        runAndLeave([&] {
            PlainJob job;
            job.spec = &spec_;
            job.folder = folder;
            if (spec_.family == Family::Base)
                job.rows = recordedLevelFilter();
            job.trash = shell::moveToTrash;
            copyPlain(job);
        });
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
            addItem(QString::fromStdString(i));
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

class FillWindow : public SheetWindow {
public:
    explicit FillWindow(const FillSpec& spec)
        : SheetWindow(spec.window, spec.caption, std::string(spec.label)), spec_(spec)
    {
        if (spec.scope == FillScope::One) {
            addNotice(fillFamily(spec.family).chooserLabel);
            const bool base = spec.family == Family::Base || spec.family == Family::BaseTranscription;
            chooser_ = new TableChooser(chooserItems(spec.family), base, this);
            body()->addWidget(chooser_);
        }
        finish({"在按“确定”之前，用户应关闭所有打开的Excel表。", "在传送过程中,请不要对Excel表进行操作。",
                "按记录传送,速度较慢。"});
    }

private:
    void confirmed(const fs::path& folder) override
    {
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
        runAndLeave([&] {
            FillJob job;
            job.spec = &spec_;
            job.folder = folder;
            job.chosen = chosen;
            job.school = level.school;
            job.trash = shell::moveToTrash;
            // Every page of a workbook, however long.
            job.print = [](xls::TemplateWorkbook& wb) { workbookPrinter()(wb, 1, 0); };
            runFill(job);
        });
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
