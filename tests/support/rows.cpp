#include "support/rows.h"

#include "engine/table.h"
#include "model/layout.h"
#include "model/msglog.h"

namespace qv::test {

void appendRow(const std::string& table, const Fields& text, const Cells& cells)
{
    if (!engine::Table::exists(model::tablePath(table)))
        model::createTable(table).save();
    engine::Table t = engine::Table::open(model::tablePath(table), engine::OpenMode::Exclusive);
    engine::Record r = t.appendBlank();
    for (const auto& [f, v] : text) {
        const int i = t.fieldIndex(f);
        if (i < 0)
            continue;
        if (t.structure()[static_cast<std::size_t>(i)].type == engine::FieldType::Memo)
            r.setMemo(i, v);
        else
            r.setText(i, v);
    }
    for (const auto& [i, v] : cells)
        r.setNum("x" + std::to_string(i), engine::Decimal(v));
    t.save();
}

std::vector<std::string> logLines()
{
    return model::MessageLog().lines();
}

void seedLog(const std::vector<std::string>& lines)
{
    model::MessageLog l;
    l.clear();
    for (const std::string& s : lines)
        l.append(s);
    l.save();
}

void Schools::add(Fields fields, const Fields& overrides)
{
    for (const auto& [k, v] : overrides)
        fields[k] = v;
    schools_[fields["xxdm"]] = fields;
    appendRow("gjj11", fields, {});
}

Fields Schools::row(const std::string& code, const std::string& keyField, const std::string& key) const
{
    Fields f;
    if (auto known = schools_.find(code); known != schools_.end())
        for (const std::string& h : model::schoolHeaderNames())
            if (auto it = known->second.find(h); it != known->second.end())
                f[h] = it->second;
    f["xxdm"] = code;
    f[keyField] = key;
    return f;
}

}  // namespace qv::test
