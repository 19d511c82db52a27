// The spreadsheet program of the desktop, and printing a workbook's first
// sheet. Qt inside (qv_xlsdesktop); qv_xls itself stays free of it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qv::xls {

class TemplateWorkbook;

// "启动Excel失败！", two line breaks, "请检查你的系统是否正确安装EXCEL软件！".
const char* startFailureMessage();

// The command line of the desktop's default program for .xls workbooks
// (application/vnd.ms-excel), from the freedesktop.org lists
// (mimeapps.list, mimeinfo.cache and the programs' .desktop files under
// $XDG_CONFIG_HOME, $XDG_CONFIG_DIRS, $XDG_DATA_HOME and $XDG_DATA_DIRS),
// its field codes removed; without one, the first of the usual spreadsheet
// programs found on PATH (localc, libreoffice --calc, soffice --calc,
// gnumeric, et). Empty when there is none.
std::vector<std::string> spreadsheetProgram();

// Starts that program, with no workbook when `workbook` is empty. Throws
// XlsError with startFailureMessage() when there is none or it cannot be
// started; the program is never run through a shell.
void startSpreadsheetProgram(const std::filesystem::path& workbook = {});

// Prints pages `fromPage` to `toPage` (from 1; `toPage` 0: the last) of the
// first sheet of a workbook through the report writer (report/grid.h): rows
// as tall as their text, a sheet too wide for the page in parts side by side,
// landscape when it is wider than a portrait page; a table's workbook (named
// after it: bt<table>, d<table>, dgl<table>) with its heading on every page. To the PDF
// file `pdf` when given, else to the printer chosen in the printer setup (the
// system's default when none; a PDF choice makes it a new file of
// report::printFolder(), named after the workbook). Returns the pages sent; XlsError naming the
// file when it cannot be read or the printer or PDF cannot be written.
int printWorkbook(const std::filesystem::path& workbook, int fromPage = 1, int toPage = 1,
                  const std::filesystem::path& pdf = {});
// The same for a workbook being filled, before it is saved.
int printWorkbook(const TemplateWorkbook& workbook, int fromPage = 1, int toPage = 1,
                  const std::filesystem::path& pdf = {});
// What reads badly on the pages printWorkbook() prints, as
// report::layoutFaults() tells it of a form.
std::vector<std::string> printFaults(const TemplateWorkbook& workbook, double minPoints = 0);

}  // namespace qv::xls
