// Inside the report writer: a paged document that the outputs paint.
#pragma once

#include "report/grid.h"
#include "report/layoutfile.h"
#include "report/report.h"

#include <QFont>
#include <QPageLayout>
#include <QRectF>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QPaintDevice;
class QPainter;
class QPagedPaintDevice;
class QPrinter;

namespace qv::report::detail {

class Document {
public:
    virtual ~Document() = default;
    virtual QPageLayout pageLayout() const = 0;
    virtual int pageCount() const = 0;
    // Paints page `page` (from 0) with `painter` active on `device`, whose
    // page layout is pageLayout().
    virtual void paintPage(QPainter& painter, QPagedPaintDevice& device, int page) const = 0;
    virtual std::string title() const = 0;
};

// The cells of a layout's print table, formatted.
struct Sheet {
    std::vector<std::vector<std::string>> rows;  // one text per column
    std::vector<Align> align;                    // per column
    std::map<std::string, std::string> values;   // {field} and {alias.field}: first records
    std::set<std::string> zeros;                 // those of the keys that are numbers equal to 0
};

Sheet loadSheet(const ReportLayout& layout);

std::unique_ptr<Document> tableDocument(ReportLayout layout, Sheet sheet);
std::unique_ptr<Document> textDocument(std::vector<std::string> lines, std::string title);
std::unique_ptr<Document> gridDocument(Grid grid);

// The parts of a table too wide for its page, as ranges [first, end) of its
// value columns (those from `rowColumns` on), each printed on a sheet of its
// own beside the row columns. A table that reads shrunk to the page is one
// part; so is one whose row columns take more than half of it. A part ends
// where `opens` (by column, and one past the last) lets the next begin, when
// one of its columns does.
std::vector<std::pair<std::size_t, std::size_t>> columnParts(const std::vector<double>& widths,
                                                             std::size_t rowColumns, const std::vector<bool>& opens,
                                                             double pageWidth);
// The least scale a table is shrunk to before it prints in parts.
constexpr double kLeastScale = 0.75;
// The left edges of columns of these widths, then the right edge: shrunk
// by `scale` and centred across `pageWidth`.
std::vector<double> centredEdges(const std::vector<double>& widths, double pageWidth, double scale);
// Columns of these widths shrunk together to `pageWidth` when wider, none
// narrower than its `least`: one that would be keeps its least and the
// others shrink the more (all together, should the least be too wide).
std::vector<double> fittedWidths(const std::vector<double>& widths, const std::vector<double>& least,
                                 double pageWidth);

// Where the pages of a table's lines start, the first at 0, and how tall
// each page draws its lines (1: as laid out). A page ends where it parts
// the fewest groups (a line and the more indented lines under it, by the
// leading blanks of `names`, one a line), among the breaks that fill at
// least two thirds of it, the latest of those; and never leaves one or two
// lines alone on the next page. `room(start, page)` is how many lines from
// `start` page `page` (from 0) holds, at least one.
// The lines from `written` on (a blank form's room to write in) are all
// printed: those that run over a page stay on it, its lines drawn shorter,
// when no line is drawn shorter than `least` of its height; else they go on
// to the next page, which then holds at least four lines.
struct PageBreaks {
    std::vector<int> starts;
    std::vector<double> heights;  // by page
};
PageBreaks pageBreaks(const std::vector<std::string>& names, int written,
                      const std::function<int(int start, std::size_t page)>& room, double least = 1);

// A text a page drew: where (device units), in which box it was clipped,
// what, in which size.
struct DrawnText {
    QRectF box;
    QRectF clip;
    std::string text;
    double points = 0;
};
// What a page drew: its texts, and a box across the part for each line of
// its table's body (device units).
struct DrawnPage {
    std::vector<DrawnText> texts;
    std::vector<QRectF> lines;
};
// Draws `text` in `r` (clipped to it) with the painter's font; listed while
// a page is painted by paintRecorded().
void drawText(QPainter& p, const QRectF& r, int flags, const QString& text);
// Lists a body line drawn in `r` while a page is painted by paintRecorded().
void recordLine(const QRectF& r);
// Paints page `page` of `doc` on `device` (painter active on it) and returns
// what it drew.
DrawnPage paintRecorded(const Document& doc, QPainter& painter, QPagedPaintDevice& device, int page);
// What reads badly on the pages of `doc` (see layoutFaults()).
std::vector<std::string> documentFaults(const Document& doc, double minPoints);
// Paints every page of `doc` into a scratch PDF and shows `see` what each
// drew, with the printable area and the device units of a millimetre.
void paintEach(const Document& doc,
               const std::function<void(int page, const DrawnPage& drawn, const QRectF& area, double perMm)>& see);

// Texts are measured where they will be drawn: at the printer's resolution.
constexpr double kMeasureDpi = 1200;  // that of the PDF printer
const QPaintDevice& measuringDevice();

// The fonts of every report: outlines, and no shaping, so that every glyph
// drawn is one the font's cmap names (shaped variants carry no text in a PDF).
QFont reportFont(const std::string& family, double points, bool bold = false);

// Code points that Qt writes for a glyph shared with a better one: blanks
// read as control codes, ideographs as radicals (see pdftext.cpp).
const std::map<char16_t, char16_t>& preferredCodes();
// Finishes a PDF file Qt wrote: one it could not write whole (a full disk, a
// file too large) is removed, and a ReportError names it and why; else its
// text maps are rewritten so that its text reads as drawn.
void finishPdf(const fs::path& pdf);
// Removes the PDF file of a print that failed half way, when there is one;
// a full disk or a file too large that stopped Qt (it does not say) is
// thrown as the ReportError of the file.
void dropCutPdf(const fs::path& pdf);

// What a print says when its output does not open, or takes no next page:
// the document and the file (or the printer) it was to go to.
std::string cannotOpen(const std::string& title, const QPrinter& printer);
std::string cannotTurnPage(const std::string& title, const QPrinter& printer);

// Shows the modal preview (needs a QApplication); implemented with Qt Widgets.
// A print from it that fails throws ReportError once the preview is closed.
void showPreview(const Document& doc);
// The size of the preview window on a screen of `available` geometry.
QSize previewSize(const QRect& available);
const PreviewHook& previewHook();
// The printer-setup dialog (Qt Widgets): the printer name chosen, or nothing
// when cancelled. `current` empty: the system's default printer.
std::optional<std::string> showPrinterSetup(const std::string& current);
const DialogHook& printerSetupHook();

}  // namespace qv::report::detail
