// The report writer: runs the layouts of reports/ over their print tables to
// the preview, the printer, a page range of the printer or a PDF file.
//
// A layout opens its print table itself (see report/layoutfile.h for the
// file format); callers fill the print table, close it, then run the layout.
// A layout made from a record layout (report/generate.h) that reports/ lacks
// is written there on its first run.
// Needs a QGuiApplication (a QApplication for the preview); no Qt Widgets
// header is included here.
#pragma once

#include "report/error.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QObject;

namespace qv::engine {
class Table;
}

namespace qv::report {

namespace fs = std::filesystem;

enum class Destination {
    Preview,       // modal preview window; returns when the user closes it. Without
                   // windows (a QGuiApplication only) a print-out to PDF, as Printer
                   // under a PDF choice
    Printer,       // the chosen (else the system's default) printer, no dialog
    PrinterRange,  // as Printer, pages fromPage..toPage only
    Pdf,           // a PDF file (pages fromPage..toPage when given)
};

// Where a job goes and which pages of it. Pages count from 1; 0 means
// "from the first" / "to the last".
struct Output {
    Destination destination = Destination::Preview;
    int fromPage = 0;
    int toPage = 0;
    fs::path pdf;  // Destination::Pdf only
};

// Runs one layout (its name as the print jobs call it, "pgjj231"; a path to
// it is taken by its last part). Returns the number of pages sent; a range
// beyond the last page sends nothing.
int runReport(const std::string& layoutName, const Output& out);
int runReport(const std::string& layoutName, Destination destination, int fromPage = 0, int toPage = 0,
              const fs::path& pdf = {});

// Runs several layouts one after the other over the same fill of their print
// tables: to the printer each is a print-out of its own, to the preview each
// a preview of its own (the next opens when the last is closed), to a PDF
// all go into the one file in order. Page ranges count within each layout.
int runReports(const std::vector<std::string>& layoutNames, const Output& out);

// Pages the layout gives over its print table as it is now.
int pageCount(const std::string& layoutName);

// The least size of a text the prints draw, in points: a column of a table
// is made as wide as its widest text and its heads need for it; where the
// page cannot hold that, the names take two lines first.
constexpr double kLeastPoints = 6;

// What reads badly on the pages of a layout over its print table as it is
// now: a text over another or over a line of the table it is not in, a text
// or a line beyond the printable area, a text cut by the box it is drawn in,
// a text drawn smaller than `minPoints`; one line each, naming the page and
// the text.
// Empty when every page is clean.
std::vector<std::string> layoutFaults(const std::string& layoutName, double minPoints = kLeastPoints);
// The lines of its table each sheet of a layout draws over its print table
// as it is now, blank ones included.
std::vector<int> linesOnSheets(const std::string& layoutName);

// Prints plain text lines as they are, one line per line of the page, in a
// monospaced CJK font (blanks align as they do on the screen): the message
// log, listings. `title` names the job in the preview and the print queue.
int printTextLines(const std::vector<std::string>& lines, const Output& out, const std::string& title = {});

// Prints every record of a table as a plain list: a line of field names, then
// one line per record (deleted records left out), each field as wide as the
// wider of its width and its name; no record numbers. `fields` empty: all.
int printTable(engine::Table& table, const Output& out, const std::vector<std::string>& fields = {});
int printTable(const fs::path& tablePath, const Output& out, const std::vector<std::string>& fields = {});

// The printer chosen in the printer setup, used by every later print job to
// the printer in this process; empty means the system's default printer.
// A choice naming a file that ends in ".pdf" prints to PDF files instead:
// each print-out is a new file in printFolder(), named after the job and,
// for a page range, its pages ("pgjj212-第3页.pdf"), never over an earlier one.
void setPrinterChoice(const std::string& printerName);
std::string printerChoice();
bool printsToPdf();
// The folder of every print-out to PDF: 打印 in the install root.
fs::path printFolder();
// The PDF choice the printer setup offers where there is no printer:
// 打印/打印.pdf in the install root.
fs::path defaultPdfChoice();
// A file for a new print-out of `job` in printFolder() (pages from 1; 0, 0:
// the whole job): "<job>.pdf", or "<job>-2.pdf" and on when that exists.
fs::path newPdfPrintOut(const std::string& job, int fromPage = 0, int toPage = 0);
// Records a print-out written into printFolder(). Once control is back in
// the event loop, the notice is called once with every print-out recorded
// since the last call: one message after a run of prints.
void notePrintOut(const fs::path& file);
using PrintOutNotice = std::function<void(const fs::path& folder, const std::vector<fs::path>& files)>;
void setPrintOutNotice(PrintOutNotice notice);  // empties the record
// The print-outs recorded and not yet told, in the order written.
std::vector<fs::path> pendingPrintOuts();
// Names of the printers the system knows (for the setup window).
std::vector<std::string> printerNames();
// True when a print to the printer has somewhere to go: a PDF choice, the
// chosen printer when it exists, or (none chosen) the system's default printer.
bool printerAvailable();

// Shows the platform's printer-setup dialog on the chosen printer; the printer
// chosen there becomes the printer choice, or the file chosen when the dialog
// prints to a PDF file. False when it was cancelled.
// Needs a QApplication. Keeping the choice across runs is the caller's.
bool printerSetup();

// Test seam: while a capture folder is set, the preview and the printer are
// left alone: each preview or print-out is written as a PDF file into the
// folder instead ("003-pgjj212.pdf") and listed in captures() in the order
// sent, with where it was meant to go and its pages (from 1; 0: all). Off
// when `dir` is empty; setting it empties the list.
struct Capture {
    std::string job;  // the layout's name
    Destination destination = Destination::Preview;
    int fromPage = 0, toPage = 0;
    fs::path pdf;
};
void setCapture(const fs::path& dir);
const std::vector<Capture>& captures();

// Test seam: called once each preview window has shown its pages, with the
// dialog and the number of pages it shows. The hook may close the dialog
// (e.g. QMetaObject::invokeMethod(dialog, "reject")). Empty: no hook.
using PreviewHook = std::function<void(QObject* dialog, int pages)>;
void setPreviewHook(PreviewHook hook);
// Likewise for the printer-setup dialog, called once it is shown.
using DialogHook = std::function<void(QObject* dialog)>;
void setPrinterSetupHook(DialogHook hook);

// The CJK font families used: first found of "Noto Sans CJK SC",
// "Noto Serif CJK SC", "WenQuanYi Micro Hei", else the default family;
// the monospaced one for text lines likewise.
std::string bodyFontFamily();
std::string monoFontFamily();

}  // namespace qv::report
