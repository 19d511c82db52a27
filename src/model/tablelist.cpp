#include "model/tablelist.h"

#include "engine/text.h"
#include "model/layout.h"

#include <algorithm>

namespace qv::model {

std::vector<std::string> tableList(std::string_view prefix)
{
    engine::Table list = openTable("bhgjj1");
    const int tabcode = list.field("tabcode");
    const int bh = list.field("bh");
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        engine::Record r = list.record(i);
        if (r.trimmed(bh) != "01")
            continue;
        const std::string name = engine::asciiLower(r.trimmed(tabcode));
        const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        });
        if (plain && name.starts_with(prefix))
            out.push_back(name);
    }
    return out;
}

}  // namespace qv::model
