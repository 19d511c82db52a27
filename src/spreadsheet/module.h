// Registration of the spreadsheet export and load windows and programs.
#pragma once

#include <functional>

namespace qv::xls {
class TemplateWorkbook;
}

namespace qv::spreadsheet {

// Prints pages `from` to `to` (0: the last) of a filled workbook; the
// printing windows print every page. The default goes to the printer chosen
// in the printer setup. Returns the previous one.
using WorkbookPrinter = std::function<void(xls::TemplateWorkbook&, int from, int to)>;
WorkbookPrinter setWorkbookPrinter(WorkbookPrinter printer);

void registerModule();    // windows and programs
void registerPrograms();  // recxlsqb alone (no windows)

void registerExportWindows();  // the plain copies and the template fills
void registerLoadWindows();    // xls_dbf, xls1tabn, xlstodbf

}  // namespace qv::spreadsheet
