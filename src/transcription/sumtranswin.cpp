// glz1: transcribes one chosen summary table by unit with a fresh log, always
// through its plain member, and shows the log.
#include "transcription/choicewin.h"
#include "transcription/module.h"

#include "engine/text.h"
#include "model/layout.h"
#include "shell/windows.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qv::transcription {

namespace {

Choice summaryTableChoice()
{
    std::vector<std::string> entries;
    for (const model::TableLayout* l : model::summaryTablesWithRows())
        entries.push_back(model::listEntry(*l));
    // The code of an entry: its first seven characters without blanks.
    const auto programOf = [](const std::string& entry) -> std::pair<std::string, progs::Args> {
        std::string code = engine::gbkSubstr(entry, 1, 7);
        code.erase(std::remove(code.begin(), code.end(), ' '), code.end());
        if (code.empty())
            return {};
        return {"ggl" + code, {true}};
    };
    return {"glz1", "综表过录", "请选择要对哪一张综表进行过录：", "过录", "正在进行综表过录,请稍候...", "xxerr3",
            std::move(entries), programOf};
}

}  // namespace

void registerSummaryWindows()
{
    windows::add("glz1", [](const progs::Args&) -> QWidget* { return choiceWindow(summaryTableChoice()); });
}

}  // namespace qv::transcription
