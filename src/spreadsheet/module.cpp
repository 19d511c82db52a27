#include "spreadsheet/module.h"

#include "spreadsheet/load.h"
#include "spreadsheet/older.h"

#include "model/progs.h"
#include "shell/msgwin.h"

namespace qv::spreadsheet {

void registerPrograms()
{
    // The all-tables load; its one argument is the folder.
    progs::add("recxlsqb", [](const progs::Args& args) { loadAllTables(progs::textArg(args, 0)); });
    // The older programs, without arguments.
    progs::add("excel1", [](const progs::Args&) { copyReceivedCodeTable(shell::moveToTrash); });
    progs::add("excel2", [](const progs::Args&) { fillSummaryTemplatesInXls(shell::moveToTrash); });
}

void registerModule()
{
    registerPrograms();
    registerExportWindows();
    registerLoadWindows();
}

}  // namespace qv::spreadsheet
