// Registration of the spreadsheet export and load windows and programs.
#pragma once

#include <functional>

namespace qv::xls {
class TemplateWorkbook;
}

namespace qv::spreadsheet {

// Prints a filled workbook, every page, in the printing windows; the
// default goes to the printer chosen in the printer setup. Returns the
// previous one.
using WorkbookPrinter = std::function<void(xls::TemplateWorkbook&)>;
WorkbookPrinter setWorkbookPrinter(WorkbookPrinter printer);

void registerModule();    // windows and programs
void registerPrograms();  // recxlsqb alone (no windows)

void registerExportWindows();  // the plain copies and the template fills
void registerLoadWindows();    // xls_dbf, xls1tabn, xlstodbf

}  // namespace qv::spreadsheet
