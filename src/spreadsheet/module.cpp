#include "spreadsheet/module.h"

#include "spreadsheet/load.h"

#include "model/progs.h"

namespace qv::spreadsheet {

void registerPrograms()
{
    // The all-tables load; its one argument is the folder.
    progs::add("recxlsqb", [](const progs::Args& args) { loadAllTables(progs::textArg(args, 0)); });
}

void registerModule()
{
    registerPrograms();
    registerExportWindows();
    registerLoadWindows();
}

}  // namespace qv::spreadsheet
