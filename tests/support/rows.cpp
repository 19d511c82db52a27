#include "support/rows.h"

#include "engine/table.h"
#include "model/layout.h"
#include "model/msglog.h"

#include <algorithm>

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

std::string nationalText(const engine::Field& field)
{
    if (field.width <= 8)
        return std::string(static_cast<std::size_t>(field.width), '7');
    std::string name;
    for (int w = 0; w + 2 <= field.width; w += 2)
        name += "测";
    if (field.width % 2)
        name += "W";
    return name;
}

engine::Decimal nationalFigure(const engine::Field& field, int digits)
{
    const int whole = std::min(digits, field.width - (field.decimals > 0 ? field.decimals + 1 : 0));
    std::string v = std::string("987654321").substr(0, static_cast<std::size_t>(std::max(1, whole)));
    if (field.decimals > 0)
        v += "." + std::string(static_cast<std::size_t>(field.decimals), '5');
    return engine::Decimal::parse(v);
}

std::string schoolHistory(int n)
{
    const char* const events[] = {"由原交通大学、复旦大学等校的有关系科合并组建", "更名为华东理工大学",
                                   "被国务院确定为全国重点大学", "成为首批博士学位授予单位",
                                   "获批建设国家重点实验室3个（化学工程联合国家重点实验室等）",
                                   "新建奉贤校区，占地面积约1.2平方公里",
                                   "开设Chemical Engineering and Technology国际合作办学项目"};
    std::string out;
    int count = 0;
    for (int k = 0; count < n; ++k) {
        const std::string sentence =
            std::to_string(1952 + k % 70) + "年，学校" + events[k % 7] + (k % 5 == 4 ? "。\r\n" : "；");
        for (std::size_t i = 0; i < sentence.size() && count < n;) {
            std::size_t end = i + 1;  // one character of UTF-8
            while (end < sentence.size() && (static_cast<unsigned char>(sentence[end]) & 0xC0) == 0x80)
                ++end;
            out += sentence.substr(i, end - i);
            count += sentence[i] != '\r' && sentence[i] != '\n';
            i = end;
        }
    }
    return out;
}

void fillRecord(engine::Record& r, const std::function<std::string(const engine::Field&)>& text,
                const std::function<engine::Decimal(const engine::Field&)>& number)
{
    const engine::Structure& fields = r.table().structure();
    for (std::size_t f = 0; f < fields.size(); ++f) {
        const engine::Field& field = fields[f];
        const int i = static_cast<int>(f);
        switch (field.type) {
        case engine::FieldType::Char:
            r.setText(i, text(field));
            break;
        case engine::FieldType::Numeric:
        case engine::FieldType::Float:
            r.setNum(i, number(field));
            break;
        case engine::FieldType::Memo:
            r.setMemo(i, "沿革文字");
            break;
        default:
            break;
        }
    }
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
