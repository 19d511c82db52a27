#include "xls/desktop.h"

#include "report/report.h"
#include "xls/error.h"
#include "xls/template.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <map>
#include <memory>

namespace qv::xls {

namespace {

// Column widths in characters of the default font and row heights in points,
// as a spreadsheet program measures them.
constexpr double kPointsPerCharacter = 5.6;
constexpr double kMargin = 36;  // points, each side

struct Placed {
    std::vector<double> x;  // left edge of column c (from 1) at x[c], x[last+1] the right edge
    std::vector<double> y;  // top of row r likewise
};

Placed place(const SheetView& v)
{
    Placed p;
    p.x.assign(static_cast<std::size_t>(v.lastColumn) + 2, 0);
    p.y.assign(static_cast<std::size_t>(v.lastRow) + 2, 0);
    for (int c = 1; c <= v.lastColumn; ++c)
        p.x[c + 1] = p.x[c] + v.columnWidth(c) * kPointsPerCharacter;
    for (int r = 1; r <= v.lastRow; ++r)
        p.y[r + 1] = p.y[r] + v.rowHeight(r);
    return p;
}

// Page breaks: the first row of each page.
std::vector<int> pageStarts(const SheetView& v, const Placed& p, double pageHeight)
{
    std::vector<int> starts{1};
    for (int r = 1; r <= v.lastRow; ++r) {
        const double top = p.y[starts.back()];
        if (p.y[r + 1] - top > pageHeight && r > starts.back())
            starts.push_back(r);
    }
    return starts;
}

void paintPage(QPainter& painter, const SheetView& v, const Placed& p, int firstRow, int lastRow,
               const std::string& family, double fontFactor)
{
    const double top = p.y[firstRow];
    std::map<std::pair<int, int>, SheetView::Merge> mergeAt;
    std::vector<std::vector<bool>> covered(static_cast<std::size_t>(v.lastRow) + 2,
                                           std::vector<bool>(static_cast<std::size_t>(v.lastColumn) + 2));
    for (const auto& m : v.merges) {
        mergeAt[{m.row1, m.col1}] = m;
        for (int r = m.row1; r <= m.row2; ++r)
            for (int c = m.col1; c <= m.col2; ++c)
                if (r != m.row1 || c != m.col1)
                    covered[r][c] = true;
    }
    QPen pen(Qt::black);
    pen.setWidthF(0.5);
    painter.setPen(pen);
    for (const SheetView::Cell& cell : v.cells) {
        if (cell.row < firstRow || cell.row > lastRow || covered[cell.row][cell.col])
            continue;
        int r2 = cell.row, c2 = cell.col;
        if (auto it = mergeAt.find({cell.row, cell.col}); it != mergeAt.end()) {
            r2 = std::min(it->second.row2, lastRow);
            c2 = it->second.col2;
        }
        const QRectF box(p.x[cell.col], p.y[cell.row] - top, p.x[c2 + 1] - p.x[cell.col],
                         p.y[r2 + 1] - p.y[cell.row]);
        if (cell.top)
            painter.drawLine(box.topLeft(), box.topRight());
        if (cell.bottom)
            painter.drawLine(box.bottomLeft(), box.bottomRight());
        if (cell.left)
            painter.drawLine(box.topLeft(), box.bottomLeft());
        if (cell.right)
            painter.drawLine(box.topRight(), box.bottomRight());
        // Borders of the other places of a merged range, drawn by their own
        // cells when they are in the sheet, are taken from the first cell.
        if (cell.text.empty())
            continue;
        QFont font(QString::fromStdString(family));
        font.setPointSizeF(std::max(4.0, cell.points) * fontFactor);
        font.setBold(cell.bold);
        painter.setFont(font);
        int flags = 0;
        switch (cell.halign) {
        case 1: flags |= Qt::AlignLeft; break;
        case 2: flags |= Qt::AlignHCenter; break;
        case 3: flags |= Qt::AlignRight; break;
        default: flags |= cell.number ? Qt::AlignRight : Qt::AlignLeft; break;
        }
        flags |= cell.valign == 0 ? Qt::AlignTop : cell.valign == 1 ? Qt::AlignVCenter : Qt::AlignBottom;
        if (cell.wrap || cell.text.find('\n') != std::string::npos)
            flags |= Qt::TextWordWrap;
        painter.drawText(box.adjusted(1.5, 0.5, -1.5, -0.5), flags, QString::fromStdString(cell.text));
    }
}

}  // namespace

int printWorkbook(const std::filesystem::path& workbook, int fromPage, int toPage, const std::filesystem::path& pdf)
{
    return printWorkbook(TemplateWorkbook::open(workbook), fromPage, toPage, pdf);
}

int printWorkbook(const TemplateWorkbook& wb, int fromPage, int toPage, const std::filesystem::path& pdf)
{
    const std::filesystem::path workbook = wb.name();
    const SheetView v = wb.view();
    const Placed p = place(v);
    const double sheetWidth = p.x.back(), sheetHeight = p.y.back();
    const QPageLayout::Orientation orientation =
        sheetWidth > QPageSize(QPageSize::A4).size(QPageSize::Point).width() - 2 * kMargin &&
                sheetWidth > sheetHeight
            ? QPageLayout::Landscape
            : QPageLayout::Portrait;
    const QPageLayout layout(QPageSize(QPageSize::A4), orientation, QMarginsF(kMargin, kMargin, kMargin, kMargin),
                             QPageLayout::Point);
    const QRectF paint = layout.paintRect(QPageLayout::Point);
    const double scale = sheetWidth > paint.width() ? paint.width() / sheetWidth : 1.0;
    const std::vector<int> starts = pageStarts(v, p, paint.height() / scale);
    const int pages = v.lastRow == 0 ? 1 : static_cast<int>(starts.size());
    const int from = std::max(1, fromPage);
    const int to = toPage <= 0 ? pages : std::min(toPage, pages);
    if (from > to)
        return 0;

    // Under a PDF printer choice the print-out is a new file of the print folder.
    std::filesystem::path file = pdf;
    const bool printOut = file.empty() && report::printsToPdf();
    if (printOut) {
        file = report::newPdfPrintOut(workbook.stem().string());
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    std::unique_ptr<QPagedPaintDevice> device;
    QPrinter* printer = nullptr;
    if (!file.empty()) {
        auto w = std::make_unique<QPdfWriter>(QString::fromStdString(file.string()));
        w->setResolution(300);
        w->setTitle(QString::fromStdString(workbook.filename().string()));
        device = std::move(w);
    } else {
        auto pr = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (const std::string name = report::printerChoice(); !name.empty())
            pr->setPrinterName(QString::fromStdString(name));
        pr->setDocName(QString::fromStdString(workbook.filename().string()));
        pr->setCopyCount(1);
        printer = pr.get();
        device = std::move(pr);
    }
    device->setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(device.get()))
        throw XlsError("无法打印EXCEL文件 " + workbook.string() +
                       (file.empty() ? std::string("（打印机不可用）") : "（无法写入 " + file.string() + "）"));
    const double dpi = painter.device()->logicalDpiX();
    const std::string family = report::bodyFontFamily();
    for (int page = from; page <= to; ++page) {
        if (page > from)
            device->newPage();
        painter.save();
        painter.scale(dpi / 72.0 * scale, dpi / 72.0 * scale);
        const int first = v.lastRow == 0 ? 1 : starts[static_cast<std::size_t>(page - 1)];
        const int last = page < pages ? starts[static_cast<std::size_t>(page)] - 1 : v.lastRow;
        paintPage(painter, v, p, first, last, family, 72.0 / dpi);
        painter.restore();
    }
    if (!painter.end() || (printer && printer->printerState() == QPrinter::Error))
        throw XlsError("无法打印EXCEL文件 " + workbook.string());
    if (printOut)
        report::notePrintOut(file);
    return to - from + 1;
}

}  // namespace qv::xls
