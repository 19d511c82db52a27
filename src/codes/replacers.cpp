#include "codes/replacers.h"

#include "codes/codetables.h"
#include "engine/paths.h"
#include "engine/text.h"
#include "model/layout.h"

#include <algorithm>

namespace qv::codes {

using engine::eqExact;
using engine::trim;

namespace {

// The fields of `values` the table has, by position.
std::vector<std::pair<int, std::string>> present(engine::Table& t, const FieldValues& values)
{
    std::vector<std::pair<int, std::string>> out;
    for (const auto& [name, value] : values)
        if (const int f = t.fieldIndex(name); f >= 0)
            out.emplace_back(f, value);
    return out;
}

// Writes the values into the rows of the code; the rows written.
std::size_t rewriteRows(engine::Table& t, std::string_view code, const FieldValues& values)
{
    const int key = t.field("xxdm");
    const auto fields = present(t, values);
    std::size_t rows = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        engine::Record r = t.record(i);
        if (!eqExact(r.text(key), code))
            continue;
        for (const auto& [f, v] : fields)
            r.setText(f, v);
        ++rows;
    }
    return rows;
}

// A row (deleted ones included) whose field equals the value exactly.
bool anyRowHolds(engine::Table& t, const char* field, std::string_view value)
{
    const int f = t.field(field);
    for (std::size_t i = 0; i < t.size(); ++i)
        if (eqExact(t.record(i).text(f), value))
            return true;
    return false;
}

std::vector<std::string> walkedTables(bool walk)
{
    return walk ? baseTables(true) : std::vector<std::string>{"gjj11"};
}

}  // namespace

// ---- the walk ----

std::size_t rewriteFolder(const fs::path& folder, const SchoolRewrite& w, bool walk, const WalkNotices& notices)
{
    const std::string code = trim(w.code);
    std::size_t rows = 0;
    std::vector<std::string> names = walkedTables(walk);
    if (walk && std::find(names.begin(), names.end(), "gjj11") == names.end())
        names.insert(names.begin(), "gjj11");
    for (const std::string& name : names) {
        const fs::path file = tableFile(folder, name);
        if (!engine::Table::exists(file)) {
            if (notices.missing)
                notices.missing(file);
            continue;
        }
        try {
            engine::Table t = engine::Table::open(file);
            const std::size_t n = rewriteRows(t, code, name == "gjj11" ? w.codeTable : w.baseTables);
            t.save();
            rows += n;
        } catch (const engine::TableError& e) {
            if (notices.damaged)
                notices.damaged(e.what());
        }
    }
    return rows;
}

// ---- the replacers of a folder ----

std::optional<std::string> listText(ReplacedValue v, std::string_view code)
{
    const bool type = v == ReplacedValue::Type;
    if (!type && v != ReplacedValue::Sponsor)
        return std::nullopt;
    engine::Table t = model::openTable(type ? "bxlxcode" : "xxjbzcode");
    if (const std::optional<std::size_t> i = firstRow(t, type ? "bxlx" : "xxjbz", code))
        return t.record(*i).trimmed(type ? "bxlxname" : "xxjbzname");
    return std::nullopt;
}

SchoolRewrite rewriteOf(ReplacedValue v, std::string_view code, std::string_view newValue, std::string_view text)
{
    SchoolRewrite w;
    w.code = trim(code);
    const std::string value = trim(newValue);
    const std::string t = trim(text);
    switch (v) {
    case ReplacedValue::Code:
        w.codeTable = w.baseTables = {{"xxdm", value}};
        break;
    case ReplacedValue::Name:
        w.codeTable = w.baseTables = {{"xxmc", value}};
        break;
    case ReplacedValue::Type:
        w.codeTable = {{"bxlx", value}, {"bxlxname", t}};
        w.baseTables = {{"bxlx", value}};
        break;
    case ReplacedValue::Sponsor:
        w.codeTable = {{"xxjbz", value}, {"xxjbzname", t}};
        w.baseTables = {{"xxjbz", value}, {"xxjbzname", sponsorNamePart(t)}};
        break;
    }
    return w;
}

std::string lengthRefusal(ReplacedValue v, std::string_view newValue)
{
    const int width = engine::gbkWidth(trim(newValue));
    switch (v) {
    case ReplacedValue::Code: return width < 5 ? "学校代码位数不够，请输入！" : "";
    case ReplacedValue::Name: return width < 8 ? "学校名称字数不够，请输入！" : "";
    case ReplacedValue::Type: return width < 2 ? "学校办学类型位数不够，请输入！" : "";
    case ReplacedValue::Sponsor: return width < 3 ? "学校举办者位数不够，请输入！" : "";
    }
    return {};
}

NewValueTest testNewValue(ReplacedValue v, engine::Table& gjj11, std::string_view code, std::string_view newValue)
{
    const std::string value = trim(newValue);
    NewValueTest out;
    auto anyRow = [&](const char* field) { return anyRowHolds(gjj11, field, value); };
    auto schoolHolds = [&](const char* field) {
        const std::optional<std::size_t> i = firstRow(gjj11, "xxdm", code);
        return i && eqExact(gjj11.record(*i).trimmed(field), value);
    };
    switch (v) {
    case ReplacedValue::Code:
        if (anyRow("xxdm"))
            out.message = "置换的学校代码已存在，请重新输入！";
        break;
    case ReplacedValue::Name:
        if (anyRow("xxmc"))
            out.message = "置换的学校名称已存在，请重新输入！";
        break;
    case ReplacedValue::Type: out.silent = schoolHolds("bxlx"); break;
    case ReplacedValue::Sponsor: out.silent = schoolHolds("xxjbz"); break;
    }
    return out;
}

// ---- repx5 ----

std::string codeRefusal(std::string_view oldCode, std::string_view newCode)
{
    const std::string from = trim(oldCode);
    const std::string to = trim(newCode);
    if (from.empty())
        return "原5位学校代码为空，请选择！";
    if (engine::gbkWidth(to) < 5)
        return "置换的学校代码位数不够，请输入！";
    {
        engine::Table gjj11 = model::openTable("gjj11");
        if (const NewValueTest t = testNewValue(ReplacedValue::Code, gjj11, from, to); t.refused())
            return t.message;
    }
    // The first digit is the institution kind, which every table groups by.
    if (to[0] != from[0])
        return "置换的学校代码第一位与原学校代码不同，不能改变学校类别，请重新输入！";
    // Rows already carrying the code would merge with the school's for good.
    for (const std::string& name : baseTables(false)) {
        const fs::path p = engine::dataDir() / name;
        if (!engine::Table::exists(p))
            continue;
        engine::Table t = engine::Table::open(p);
        if (anyRowHolds(t, "xxdm", to))
            return "置换的学校代码在" + name + "表数据中已存在，请重新输入！";
    }
    return {};
}

std::size_t replaceSchoolCode(std::string_view oldCode, std::string_view newCode,
                              const std::function<void(const fs::path&)>& missing)
{
    const std::string from = trim(oldCode);
    const std::string to = trim(newCode);
    const FieldValues values = {{"xxdm", to}};
    std::vector<engine::Table> changed;
    std::size_t rows = 0;
    for (const std::string& name : baseTables(true)) {
        const fs::path p = engine::dataDir() / name;
        if (!engine::Table::exists(p)) {
            if (missing)
                missing(tableFile(engine::dataDir(), name));
            continue;
        }
        engine::Table t = engine::Table::open(p);
        if (const std::size_t n = rewriteRows(t, from, values)) {
            rows += n;
            changed.push_back(std::move(t));
        }
    }
    for (engine::Table& t : changed)
        t.save();

    // The control tables that remember the school follow it.
    static const std::vector<std::pair<const char*, std::vector<const char*>>> memory = {
        {"xxflag1", {"xxdm", "combxxdm"}},
        {"xxflag2", {"xxdm"}},
        {"flag1", {"xxdm"}},
        {"xxdm1", {"chkxxdm", "delxxdm", "xxdm"}},
    };
    for (const auto& [table, fields] : memory) {
        engine::Table t = model::openTable(table);
        if (t.size() == 0)
            continue;
        engine::Record r = t.record(0);
        for (const char* f : fields)
            if (t.hasField(f) && eqExact(r.trimmed(f), from))
                r.setText(f, to);
        t.save();
    }
    return rows;
}

}  // namespace qv::codes
