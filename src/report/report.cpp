/*
 * Turns report layouts, grids, text lines and tables into paged documents and sends them to a
 * printer, a PDF file or a preview, returning how many pages went out. The entry points build a
 * document and hand it to send, which picks the route; rangeOf turns the caller's page numbers
 * into indexes and paint draws those pages through Qt. Printer choice, capture folder, hooks and
 * the list of finished print-outs are process-wide statics read while sending, so they have to be
 * set beforehand. A separate route, paintEach, draws a document into a temporary PDF to measure
 * what was drawn and report layout faults.
 */
#include "report/report.h"

#include "engine/paths.h"
#include "engine/table.h"
#include "engine/text.h"
#include "report/document.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace qv::report {

namespace {

// An empty name stands for the system's default printer; a name ending in .pdf sends print jobs to
// files instead, see printsToPdf.
std::string& chosenPrinter()
{
    static std::string name;
    return name;
}

// An empty dir means capturing is off. The length of list also numbers the files, so entries must
// not be removed singly.
struct CaptureState {
    fs::path dir;
    std::vector<Capture> list;
};

CaptureState& capture()
{
    static CaptureState c;
    return c;
}

PreviewHook& hookSlot()
{
    static PreviewHook hook;
    return hook;
}

DialogHook& setupHookSlot()
{
    static DialogHook hook;
    return hook;
}

void needGui(const std::string& what)
{
    if (!QGuiApplication::instance())
        throw ReportError("打印 " + what + " 需要先启动图形界面程序");
}

// Both ends are included, so from 2 to 4 is three pages. The default, 0 to -1, is empty.
struct Range {
    int from = 0;  // from 0
    int to = -1;   // inclusive
    bool empty() const { return from > to; }
};

Range rangeOf(const Output& out, int pages)
{
    Range r;
    // Preview and Printer take the whole document even when the caller filled in page numbers.
    const bool ranged = out.destination == Destination::PrinterRange || out.destination == Destination::Pdf;
    r.from = ranged && out.fromPage > 0 ? out.fromPage - 1 : 0;
    // Cut to the document's length: pages 2 to 9 of 5 become indexes 1 to 4. Pages 7 to 9 of 5
    // become 6 to 4, which is empty, as is a document with no pages; callers skip those.
    r.to = ranged && out.toPage > 0 ? std::min(out.toPage, pages) - 1 : pages - 1;
    return r;
}

int paint(QPrinter& printer, const std::vector<const detail::Document*>& docs, const std::vector<Range>& ranges);

struct PrintOuts {
    std::vector<fs::path> pending;  // written since the last notice
    PrintOutNotice notice;
    int printing = 0;  // sends under way
    // True from queuing the timer until it fires, so ten files written in one run queue one timer.
    bool armed = false;
};

PrintOuts& printOuts()
{
    static PrintOuts p;
    return p;
}

void tellPrintOuts();

// The notice comes once control is back in the event loop, so that a run of
// prints gets one message; never in the middle of a send.
void armNotice()
{
    PrintOuts& p = printOuts();
    if (p.armed || !p.notice || !QCoreApplication::instance())
        return;
    p.armed = true;
    QTimer::singleShot(0, QCoreApplication::instance(), tellPrintOuts);
}

void tellPrintOuts()
{
    PrintOuts& p = printOuts();
    // Cleared first, since armNotice below would otherwise return at once and the notice would be
    // lost.
    p.armed = false;
    if (p.pending.empty() || !p.notice)
        return;
    // A nested event loop can fire the timer while a send is still under way; try again on the
    // next round.
    if (p.printing > 0) {
        armNotice();
        return;
    }
    // The list is emptied before the callback runs, so files noted from inside it start a new
    // batch and are not wiped afterwards.
    const std::vector<fs::path> files = std::move(p.pending);
    p.pending.clear();
    p.notice(printFolder(), files);
}

// Counts in the constructor and destructor so that a send that throws still lowers the count. A
// counter, not a flag, because a send may start inside another one.
struct Sending {
    Sending() { ++printOuts().printing; }
    ~Sending() { --printOuts().printing; }
};

// Puts the given documents one after the other into a single file. Needs at least one document,
// whose title names the job, and one range for each document.
void writePdf(const fs::path& file, const std::vector<const detail::Document*>& docs, const std::vector<Range>& ranges)
{
    // An error here is ignored on purpose: a folder that could not be made shows up when paint
    // fails to open the file.
    std::error_code ec;
    if (!file.parent_path().empty())
        fs::create_directories(file.parent_path(), ec);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file.string()));
    printer.setDocName(QString::fromStdString(docs.front()->title()));
    printer.setFullPage(false);
    try {
        paint(printer, docs, ranges);
    } catch (const ReportError&) {
        detail::dropCutPdf(file);  // a page Qt could not write is the file's failure
        throw;
    }
    detail::finishPdf(file);
}

QPrinterInfo targetPrinter()
{
    // A chosen printer that no longer exists is an error, not a reason to fall back to the
    // default, which could put the pages on the wrong device.
    const std::string& chosen = chosenPrinter();
    if (!chosen.empty()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(chosen));
        if (info.isNull())
            throw ReportError("设定的打印机 " + chosen + " 不存在，请重新设置默认打印机");
        return info;
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        throw ReportError("没有可用的打印机，请先安装打印机，或在“设置默认打印机”中选择打印到文件(PDF)");
    return info;
}

// Paints the pages of `range` of each document onto one printer job.
int paint(QPrinter& printer, const std::vector<const detail::Document*>& docs, const std::vector<Range>& ranges)
{
    // Opened only at the first page to be painted, so a call whose ranges are all empty starts no
    // job and returns 0.
    QPainter painter;
    int sent = 0;
    for (std::size_t d = 0; d < docs.size(); ++d) {
        const Range& r = ranges[d];
        if (r.empty())
            continue;
        // Has to come before begin or newPage, because the layout applies to the page opened next.
        // This lets documents of different paper or orientation share one job.
        printer.setPageLayout(docs[d]->pageLayout());
        for (int page = r.from; page <= r.to; ++page) {
            // begin already opens the first page, so newPage is for the later ones only: documents
            // of 2 and 3 pages make one begin and four newPage calls.
            if (!painter.isActive()) {
                if (!painter.begin(&printer))
                    throw ReportError(detail::cannotOpen(docs[d]->title(), printer));
            } else if (!printer.newPage()) {
                throw ReportError(detail::cannotTurnPage(docs[d]->title(), printer));
            }
            docs[d]->paintPage(painter, printer, page);
            ++sent;
        }
    }
    if (painter.isActive())
        painter.end();
    return sent;
}

// The documents of a preview or a printer-bound job written into the
// capture folder.
int captureSend(const std::vector<const detail::Document*>& docs, const Output& out)
{
    CaptureState& c = capture();
    int sent = 0;
    for (const detail::Document* d : docs) {
        const Range r = rangeOf(out, d->pageCount());
        if (r.empty())
            continue;
        // Only a printer range is recorded with page numbers, counted from 1; 0 and 0 mean the
        // whole document.
        const bool part = out.destination == Destination::PrinterRange;
        char number[8];
        // The first document after setCapture gets 001. Skipped documents use up no number, since
        // the list grows only after a file is written.
        std::snprintf(number, sizeof number, "%03zu", c.list.size() + 1);
        const fs::path file = c.dir / (std::string(number) + "-" + d->title() + ".pdf");
        writePdf(file, {d}, {r});
        c.list.push_back({d->title(), out.destination, part ? r.from + 1 : 0, part ? r.to + 1 : 0, file});
        sent += r.to - r.from + 1;
    }
    return sent;
}

// Each document's pages of the range as a print-out of its own, a new file
// in the print folder.
int sendToPdfPrintOuts(const std::vector<const detail::Document*>& docs, const Output& out)
{
    int sent = 0;
    for (const detail::Document* d : docs) {
        const Range r = rangeOf(out, d->pageCount());
        if (r.empty())
            continue;
        // Judged by the pages really printed, not by the request: pages 1 to 9 of a 5-page
        // document are the whole, and the file name gets no page suffix.
        const bool part = r.from > 0 || r.to < d->pageCount() - 1;
        const fs::path file = newPdfPrintOut(d->title(), part ? r.from + 1 : 0, part ? r.to + 1 : 0);
        writePdf(file, {d}, {r});
        // Noted only after writePdf returned, so a file that failed is not announced.
        notePrintOut(file);
        sent += r.to - r.from + 1;
    }
    return sent;
}

int send(const std::vector<const detail::Document*>& docs, const Output& out)
{
    if (docs.empty())
        return 0;
    needGui(docs.front()->title());
    const Sending sending;
    // Capturing replaces printers and previews alike. A Pdf destination goes on as usual, because
    // it names its own file.
    if (!capture().dir.empty() && out.destination != Destination::Pdf)
        return captureSend(docs, out);
    switch (out.destination) {
    case Destination::Preview: {
        // Without windows (a program run by name) a preview is a print-out.
        if (const QCoreApplication* app = QCoreApplication::instance(); !app || !app->inherits("QApplication"))
            return sendToPdfPrintOuts(docs, out);
        int shown = 0;
        for (const detail::Document* d : docs) {
            detail::showPreview(*d);
            // Counts the document's full length, as a preview ignores page numbers.
            shown += d->pageCount();
        }
        return shown;
    }
    case Destination::Pdf: {
        if (out.pdf.empty())
            throw ReportError("没有指定 PDF 文件名: " + docs.front()->title());
        // All documents go into one file, each with its own range. The ranges are worked out first
        // so that, when none holds a page, the function returns 0 without touching an existing
        // file.
        std::vector<Range> ranges;
        bool any = false;
        for (const detail::Document* d : docs) {
            ranges.push_back(rangeOf(out, d->pageCount()));
            any = any || !ranges.back().empty();
        }
        if (!any)
            return 0;
        int sent = 0;
        for (const Range& r : ranges)
            sent += r.empty() ? 0 : r.to - r.from + 1;
        writePdf(out.pdf, docs, ranges);
        return sent;
    }
    case Destination::Printer:
    case Destination::PrinterRange: {
        if (printsToPdf())
            return sendToPdfPrintOuts(docs, out);
        const QPrinterInfo info = targetPrinter();
        int sent = 0;
        // Each document is a print-out of its own, holding only the pages of
        // the range (the job is not limited again by a page range).
        for (const detail::Document* d : docs) {
            const Range r = rangeOf(out, d->pageCount());
            if (r.empty())
                continue;
            QPrinter printer(info, QPrinter::HighResolution);
            printer.setDocName(QString::fromStdString(d->title()));
            printer.setFullPage(false);
            sent += paint(printer, {d}, {r});
        }
        return sent;
    }
    }
    // Reached only by a value outside the enumeration.
    return 0;
}

std::unique_ptr<detail::Document> loadDocument(const std::string& name)
{
    ReportLayout layout = loadLayout(name);
    // The sheet is loaded from the layout before the layout is moved into the document; the order
    // matters.
    detail::Sheet sheet = detail::loadSheet(layout);
    return detail::tableDocument(std::move(layout), std::move(sheet));
}

}  // namespace

namespace detail {

namespace {

std::string outputOf(const QPrinter& printer)
{
    // Qt leaves the output file name empty when printing to a real printer, which tells the two
    // cases apart.
    if (!printer.outputFileName().isEmpty())
        return "文件 " + printer.outputFileName().toStdString();
    return "打印机 " + printer.printerName().toStdString();
}

}  // namespace

std::string cannotOpen(const std::string& title, const QPrinter& printer)
{
    return "无法打开打印输出 " + title + "（" + outputOf(printer) + "）";
}

std::string cannotTurnPage(const std::string& title, const QPrinter& printer)
{
    return "打印 " + title + " 时无法换页（" + outputOf(printer) + "）";
}

const PreviewHook& previewHook() { return hookSlot(); }
const DialogHook& printerSetupHook() { return setupHookSlot(); }

}  // namespace detail

int runReports(const std::vector<std::string>& layoutNames, const Output& out)
{
    // Each layout reads its table when its turn comes: a preview closed by
    // the user comes before the next layout opens its print table.
    if (out.destination == Destination::Preview) {
        int shown = 0;
        for (const std::string& name : layoutNames) {
            const auto doc = loadDocument(name);
            shown += send({doc.get()}, out);
        }
        return shown;
    }
    // Everything is loaded before anything is sent, so a layout that fails to load stops the run
    // with nothing printed. docs owns the documents and raw borrows them; the pointers stay valid
    // while docs grows because each document sits in its own allocation.
    std::vector<std::unique_ptr<detail::Document>> docs;
    std::vector<const detail::Document*> raw;
    for (const std::string& name : layoutNames) {
        docs.push_back(loadDocument(name));
        raw.push_back(docs.back().get());
    }
    return send(raw, out);
}

int runReport(const std::string& layoutName, const Output& out)
{
    return runReports({layoutName}, out);
}

int runReport(const std::string& layoutName, Destination destination, int fromPage, int toPage, const fs::path& pdf)
{
    return runReport(layoutName, Output{destination, fromPage, toPage, pdf});
}

int pageCount(const std::string& layoutName)
{
    return loadDocument(layoutName)->pageCount();
}

std::vector<std::string> layoutFaults(const std::string& layoutName, double minPoints)
{
    return detail::documentFaults(*loadDocument(layoutName), minPoints);
}

std::vector<int> linesOnSheets(const std::string& layoutName)
{
    // Gets one entry for each page in page order: the number of table lines drawn on it.
    std::vector<int> lines;
    detail::paintEach(*loadDocument(layoutName), [&](int, const detail::DrawnPage& drawn, const QRectF&, double) {
        lines.push_back(static_cast<int>(drawn.lines.size()));
    });
    return lines;
}

int printGrid(const Grid& grid, const Output& out)
{
    const auto doc = detail::gridDocument(grid);
    return send({doc.get()}, out);
}

std::vector<std::string> gridFaults(const Grid& grid, double minPoints)
{
    return detail::documentFaults(*detail::gridDocument(grid), minPoints);
}

namespace detail {

// Paints onto a real high-resolution PDF printer, so that the measurements come from the same kind
// of device as a print-out, and calls see after each page. The temporary file is removed whether
// painting succeeds or throws.
void paintEach(const Document& doc,
               const std::function<void(int page, const DrawnPage& drawn, const QRectF& area, double perMm)>& see)
{
    needGui(doc.title());
    const fs::path file = engine::tempDir() / ("检查-" + doc.title() + ".pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file.string()));
    printer.setFullPage(false);
    printer.setPageLayout(doc.pageLayout());
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError("无法打开打印输出 " + file.string());
    const QSizeF mm = doc.pageLayout().paintRect(QPageLayout::Millimeter).size();
    // Device units in a millimetre: at 1200 dpi, 1200 / 25.4 is about 47.2.
    const double perMm = printer.logicalDpiX() / 25.4;
    // Starts at 0,0 because, with full page off, the painter's origin is the corner of the
    // printable area.
    const QRectF area(0, 0, mm.width() * perMm, mm.height() * perMm);
    try {
        for (int n = 0; n < doc.pageCount(); ++n) {
            if (n > 0)
                printer.newPage();
            see(n, paintRecorded(doc, painter, printer, n), area, perMm);
        }
    } catch (...) {
        // Also reached when the callback throws. The painter must end first, as an open file
        // cannot be deleted on every platform.
        painter.end();
        std::error_code ec;
        fs::remove(file, ec);
        throw;
    }
    painter.end();
    std::error_code ec;
    fs::remove(file, ec);
}

std::vector<std::string> documentFaults(const Document& doc, double minPoints)
{
    std::vector<std::string> faults;
    paintEach(doc, [&](int n, const DrawnPage& drawn, const QRectF& page, double perMm) {
        const double slack = 0.2 * perMm;  // what a glyph's side bearing may overhang
        const auto within = [slack](const QRectF& outer, const QRectF& inner) {
            return outer.adjusted(-slack, -slack, slack, slack).contains(inner);
        };
        const auto across = [slack](const QRectF& a, const QRectF& b) {
            // Disjoint boxes intersect in an empty rectangle and give false. The overlap must
            // exceed the slack in both directions, so neighbours that merely share an edge do not
            // count.
            const QRectF both = a.intersected(b);
            return both.width() > slack && both.height() > slack;
        };
        const std::vector<DrawnText>& texts = drawn.texts;
        const std::string where = doc.title() + " 第" + std::to_string(n + 1) + "页：";
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const DrawnText& t = texts[i];
            // A text off the page is reported once as that, and not again as cut off by its clip.
            if (!within(page, t.box))
                faults.push_back(where + "“" + t.text + "”超出页面");
            else if (!within(t.clip, t.box))
                faults.push_back(where + "“" + t.text + "”显示不全");
            // The small tolerance keeps a size equal to the minimum from failing through rounding.
            // Four characters are shown: 7.5 becomes 7.50.
            if (t.points < minPoints - 1e-6)
                faults.push_back(where + "“" + t.text + "”只有 " + std::to_string(t.points).substr(0, 4) + " 磅");
            // Starting at i + 1 compares each pair once.
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                if (across(t.box, texts[j].box))
                    faults.push_back(where + "“" + t.text + "”与“" + texts[j].text + "”重叠");
            // A text over a line of the table is one of its cells.
            for (const QRectF& line : drawn.lines)
                if (across(t.box, line) && !within(line, t.box))
                    faults.push_back(where + "“" + t.text + "”压在表格的行上");
        }
        // Lines are numbered from 1 within the page, not through the document.
        for (std::size_t k = 0; k < drawn.lines.size(); ++k)
            if (!within(page, drawn.lines[k]))
                faults.push_back(where + "表格第 " + std::to_string(k + 1) + " 行超出页面");
    });
    return faults;
}

}  // namespace detail

int printTextLines(const std::vector<std::string>& lines, const Output& out, const std::string& title)
{
    const auto doc = detail::textDocument(lines, title.empty() ? std::string("打印") : title);
    return send({doc.get()}, out);
}

int printTable(engine::Table& table, const Output& out, const std::vector<std::string>& fields)
{
    const auto& structure = table.structure();
    std::vector<int> index;
    // No field names means every field, in the table's own order.
    if (fields.empty()) {
        for (std::size_t f = 0; f < structure.size(); ++f)
            index.push_back(static_cast<int>(f));
    } else {
        for (const std::string& name : fields)
            index.push_back(table.field(engine::asciiLower(name)));
    }
    std::vector<int> width;
    for (int f : index) {
        const engine::Field& field = structure[static_cast<std::size_t>(f)];
        // A memo gets a fixed 40 columns instead of its field width. A column is never narrower
        // than its heading: a field 3 wide whose name takes 6 gets 6.
        const int w = field.type == engine::FieldType::Memo ? 40 : field.width;
        width.push_back(std::max(w, engine::gbkWidth(field.name)));
    }
    // Heading and records go through this same function, which keeps their columns aligned. Blanks
    // at the end of the line are dropped.
    const auto lineOf = [&](const std::function<std::string(std::size_t)>& cell) {
        std::string line;
        for (std::size_t c = 0; c < index.size(); ++c) {
            if (c > 0)
                line += ' ';
            line += engine::fitWidth(cell(c), width[c]);
        }
        return engine::trimRight(line);
    };
    std::vector<std::string> lines;
    // Added before any record, so an empty table still prints its heading.
    lines.push_back(lineOf([&](std::size_t c) { return structure[static_cast<std::size_t>(index[c])].name; }));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const engine::Record r = table.record(i);
        if (r.deleted())
            continue;
        lines.push_back(lineOf([&](std::size_t c) {
            const int f = index[c];
            const engine::Field& field = structure[static_cast<std::size_t>(f)];
            if (field.type == engine::FieldType::Memo)
                return r.memo(f);
            // Char values are passed on as they come; the types after this point are trimmed and
            // padded on the left.
            const std::string v = r.display(f);
            if (field.type == engine::FieldType::Char)
                return v;
            // Numbers right-aligned in their field, as the platform lists them.
            const std::string t = engine::trim(v);
            // 12.50 in a column of 8 gets three blanks in front. max keeps a value wider than its
            // column from turning into a huge unsigned count.
            return std::string(static_cast<std::size_t>(std::max(0, width[c] - engine::gbkWidth(t))), ' ') + t;
        }));
    }
    return printTextLines(lines, out, table.name());
}

int printTable(const fs::path& tablePath, const Output& out, const std::vector<std::string>& fields)
{
    engine::Table t = engine::Table::open(tablePath);
    return printTable(t, out, fields);
}

// Blanks are trimmed, so a blank name goes back to the default printer.
void setPrinterChoice(const std::string& printerName) { chosenPrinter() = engine::trim(printerName); }

std::string printerChoice() { return chosenPrinter(); }

// The choice acts only as a switch: print-outs are named by newPdfPrintOut, not by the chosen
// path. A bare .pdf is too short to count and is taken as a printer name.
bool printsToPdf()
{
    const std::string& c = chosenPrinter();
    return c.size() > 4 && engine::asciiLower(c.substr(c.size() - 4)) == ".pdf";
}

fs::path printFolder() { return engine::root() / "打印"; }

fs::path defaultPdfChoice() { return printFolder() / "打印.pdf"; }

// Page numbers count from 1, and fromPage 0 means no page suffix. Pages 2 and 0 give -第2页, pages 2
// and 4 give -第2至4页.
fs::path newPdfPrintOut(const std::string& job, int fromPage, int toPage)
{
    std::string name = job.empty() ? std::string("打印") : job;
    if (toPage <= 0)
        toPage = fromPage;
    if (fromPage > 0)
        name += fromPage == toPage ? "-第" + std::to_string(fromPage) + "页"
                                   : "-第" + std::to_string(fromPage) + "至" + std::to_string(toPage) + "页";
    const fs::path dir = printFolder();
    fs::path file = dir / (name + ".pdf");
    // The first name has no number and the next is -2. Nothing is created here, so the file must
    // be written before asking for another name, or the same one comes back.
    for (int n = 2; fs::exists(file); ++n)
        file = dir / (name + "-" + std::to_string(n) + ".pdf");
    return file;
}

// Without a notice set the file still joins the list, where pendingPrintOuts can see it.
void notePrintOut(const fs::path& file)
{
    printOuts().pending.push_back(file);
    armNotice();
}

std::vector<fs::path> pendingPrintOuts() { return printOuts().pending; }

// Drops files still waiting, so the new notice hears only of later ones. A timer already queued
// finds an empty list and does nothing.
void setPrintOutNotice(PrintOutNotice notice)
{
    printOuts().notice = std::move(notice);
    printOuts().pending.clear();
}

bool printerAvailable()
{
    // A PDF choice always prints.
    if (printsToPdf())
        return true;
    // Follows targetPrinter: a chosen printer that is gone gives false even if a default printer
    // exists.
    const std::string& chosen = chosenPrinter();
    if (!chosen.empty())
        return !QPrinterInfo::printerInfo(QString::fromStdString(chosen)).isNull();
    return !QPrinterInfo::defaultPrinter().isNull();
}

std::vector<std::string> printerNames()
{
    std::vector<std::string> out;
    for (const QString& n : QPrinterInfo::availablePrinterNames())
        out.push_back(n.toStdString());
    return out;
}

// An empty path turns capturing off. Clearing the list also restarts the file numbers at 001.
void setCapture(const fs::path& dir)
{
    capture().dir = dir;
    capture().list.clear();
}

// Refers to the live list, which later sends extend and setCapture clears; copy it to keep a
// result.
const std::vector<Capture>& captures() { return capture().list; }

void setPreviewHook(PreviewHook hook) { hookSlot() = std::move(hook); }

void setPrinterSetupHook(DialogHook hook) { setupHookSlot() = std::move(hook); }

bool printerSetup()
{
    // No value leaves the current choice as it was; an empty string is a real answer and selects
    // the default printer.
    const std::optional<std::string> chosen = detail::showPrinterSetup(printerChoice());
    if (!chosen)
        return false;
    setPrinterChoice(*chosen);
    return true;
}

}  // namespace qv::report
