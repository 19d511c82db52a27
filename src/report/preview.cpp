// The preview window: the only part of the report writer that uses Qt Widgets.
#include "report/document.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <system_error>

namespace qv::report::detail {

namespace {

// The print button of the preview: Return presses it as Space does, as on
// the buttons of other windows.
class PrintButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QPushButton::keyPressEvent(e);
    }
};

// The preview's print tool, an icon at the end of its tool bar that a narrow
// window folds away, becomes a button with its text and key at the front of
// the tool bar, the first control Tab reaches. Ctrl+P and Alt+P print too.
void showPrintButton(QPrintPreviewDialog& dialog)
{
    const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    QAction* action = nullptr;
    for (QAction* a : dialog.findChildren<QAction*>())
        if (a->text() == print)
            action = a;
    auto* bar = dialog.findChild<QToolBar*>();
    if (!action || !bar)
        throw ReportError(dialog.windowTitle().toStdString() + " 的窗口缺少打印工具");
    action->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_P), QKeySequence(Qt::ALT | Qt::Key_P)});
    action->setShortcutContext(Qt::WindowShortcut);
    action->setText(QStringLiteral("打印(&P)"));
    action->setToolTip(QStringLiteral("打印 (Ctrl+P, Alt+P)"));
    // The action keeps its keys where the tool bar no longer shows it.
    bar->removeAction(action);
    dialog.addAction(action);

    auto* button = new PrintButton(action->icon(), action->text(), bar);
    button->setObjectName(QStringLiteral("printButton"));
    // The text shows Alt+P; the action takes the key and prints at once.
    button->setShortcut(QKeySequence());
    button->setAutoDefault(false);
    button->setToolTip(action->toolTip());
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    bar->insertWidget(bar->actions().value(0), button);
    // Made last, the button ends the focus chain, as the page area does:
    // with the page area moved after it, Tab from where the window opens
    // goes to the print button, the page area, the zoom box, the page box.
    if (auto* area = dialog.findChild<QGraphicsView*>())
        QWidget::setTabOrder(button, area);
}

}  // namespace

QSize previewSize(const QRect& available)
{
    // Most of the screen, with room for the window's frame.
    return {available.width() * 9 / 10, available.height() * 9 / 10};
}

void showPreview(const Document& doc)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw ReportError("预览报表 " + doc.title() + " 需要窗口环境");
    // Printing from the preview starts on the chosen printer; under a PDF
    // choice, or with no printer at all, on a new file of the print folder.
    QPrinter printer(QPrinter::HighResolution);
    if (const std::string chosen = printerChoice(); !chosen.empty() && !printsToPdf()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(chosen));
        if (!info.isNull())
            printer.setPrinterName(info.printerName());
    }
    fs::path pdf;
    const auto opened = fs::file_time_type::clock::now();
    if (printsToPdf() || QPrinterInfo::availablePrinterNames().isEmpty()) {
        pdf = newPdfPrintOut(doc.title());
        std::error_code ec;
        fs::create_directories(pdf.parent_path(), ec);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
    }
    printer.setPageLayout(doc.pageLayout());
    printer.setDocName(QString::fromStdString(doc.title()));
    printer.setFullPage(false);

    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowTitle(QString::fromStdString("预览 " + doc.title()));
    showPrintButton(dialog);
    dialog.resize(previewSize(dialog.screen()->availableGeometry()));
    int painted = 0;
    bool hooked = false;
    std::string failed;  // what a print from the preview could not do
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
        target->setPageLayout(doc.pageLayout());
        QPainter painter;
        if (!painter.begin(target)) {
            failed = cannotOpen(doc.title(), *target);
            return;
        }
        // A range chosen in the print dialog of the preview counts from 1.
        const int first = target->fromPage() > 0 ? target->fromPage() - 1 : 0;
        const int last = target->toPage() > 0 ? std::min(target->toPage(), doc.pageCount()) - 1 : doc.pageCount() - 1;
        for (int page = first; page <= last; ++page) {
            if (page > first && !target->newPage()) {
                failed = cannotTurnPage(doc.title(), *target);
                break;
            }
            doc.paintPage(painter, *target, page);
        }
        painter.end();
        if (!failed.empty())
            return;
        painted = doc.pageCount();
        if (!hooked && previewHook()) {
            hooked = true;
            QTimer::singleShot(0, &dialog, [&] { previewHook()(&dialog, painted); });
        }
    });
    dialog.exec();
    if (!failed.empty())
        throw ReportError(failed);
    // The file the preview printed to (the user may have named another).
    if (!pdf.empty()) {
        const fs::path written = printer.outputFileName().toStdString();
        std::error_code ec;
        if (!written.empty() && fs::exists(written, ec) && fs::last_write_time(written, ec) >= opened) {
            finishPdf(written);
            notePrintOut(written);
        }
    }
}

std::optional<std::string> showPrinterSetup(const std::string& current)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw ReportError("设置默认打印机需要窗口环境");
    QPrinter printer(QPrinter::HighResolution);
    const QString chosen = QString::fromStdString(current);
    if (chosen.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(chosen);
    } else if (!current.empty()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(chosen);
        if (!info.isNull())
            printer.setPrinterName(info.printerName());
    }
    if (QPrinterInfo::availablePrinterNames().isEmpty() && printer.outputFileName().isEmpty()) {
        // No printer: the dialog offers the PDF file, in a folder of the root
        // (made now: the dialog refuses a file it could not write).
        const fs::path pdf = defaultPdfChoice();
        std::error_code ec;
        fs::create_directories(pdf.parent_path(), ec);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
    }
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(QStringLiteral("打印机设置"));
    // Printing to a PDF file stands in for a printer where there is none.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (printerSetupHook())
        QTimer::singleShot(0, &dialog, [&] { printerSetupHook()(&dialog); });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        QString file = printer.outputFileName();
        if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            file += QStringLiteral(".pdf");
        return file.toStdString();
    }
    return printer.printerName().toStdString();
}

}  // namespace qv::report::detail
