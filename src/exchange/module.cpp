#include "exchange/module.h"

#include "exchange/exchwin.h"
#include "exchange/receive.h"

#include "model/progs.h"

namespace qv::exchange {

void registerPrograms()
{
    // Each takes the exchange folder's path as its last argument.
    auto folder = [](const progs::Args& args) { return progs::textArg(args, args.empty() ? 0 : args.size() - 1); };
    for (const CodeMergeSpec& s : codeMerges())
        progs::add(s.name, [&s, folder](const progs::Args& args) {
            const std::string f = folder(args);
            mergeCodes(s, f, f);
        });
    for (const BaseMergeSpec& s : baseMerges())
        progs::add(s.name, [&s, folder](const progs::Args& args) {
            const std::string f = folder(args);
            mergeBaseTables(s, f, f);
        });
    for (const AppendSpec& s : appendReceives())
        progs::add(s.name, [&s, folder](const progs::Args& args) {
            const std::string f = folder(args);
            appendTables(s, f, f);
        });
}

void registerModule()
{
    registerPrograms();
    registerSendWindows();
    registerReceiveWindows();
    registerManageWindows();
    registerViewWindows();
}

}  // namespace qv::exchange
