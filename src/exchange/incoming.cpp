#include "exchange/incoming.h"

#include "engine/paths.h"
#include "engine/text.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

namespace qv::exchange {

using engine::FieldType;

namespace {

// Types that convert into each other on a receive.
enum class Kind { Text, Number, Logical, Date, Memo, Other };

Kind kindOf(FieldType t)
{
    switch (t) {
    case FieldType::Char: return Kind::Text;
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::Currency:
    case FieldType::Double: return Kind::Number;
    case FieldType::Logical: return Kind::Logical;
    case FieldType::Date: return Kind::Date;
    case FieldType::Memo: return Kind::Memo;
    default: return Kind::Other;
    }
}

std::string typeName(FieldType t)
{
    return std::string(1, static_cast<char>(t));
}

bool listed(const std::vector<std::string>& l, const std::string& name)
{
    return std::find(l.begin(), l.end(), name) != l.end();
}

}  // namespace

Incoming openIncoming(const fs::path& folder, std::string_view name, const engine::Table& local,
                      const StructureRule& rule)
{
    Incoming in;
    in.file = exchangeFile(folder, name);
    if (!engine::Table::exists(in.file)) {
        in.status = Incoming::Status::Missing;
        return in;
    }
    if (sameFolder(in.file.parent_path(), local.path().parent_path()))
        throw engine::TableError("数据来源目录 " + folder.string() + " 是本机的数据目录，不能从中接收");
    try {
        in.table = engine::TableStream::open(in.file);
    } catch (const std::exception& e) {
        in.status = Incoming::Status::Unreadable;
        in.reason = unreadable(e);
        in.detail = failureDetail(e, in.file);
        return in;
    }
    const engine::Table& t = in.table->table();
    auto mismatch = [&](std::string what) {
        in.status = Incoming::Status::Mismatch;
        in.detail = std::move(what);
        in.table.reset();
    };
    for (const engine::Field& f : local.structure()) {
        const int j = t.fieldIndex(f.name);
        if (j < 0) {
            const bool needed = rule.allFields ? !listed(rule.optional, f.name) : listed(rule.required, f.name);
            if (needed) {
                mismatch("缺少字段 " + f.name);
                return in;
            }
            continue;
        }
        const engine::Field& g = t.structure()[static_cast<std::size_t>(j)];
        if (kindOf(g.type) != kindOf(f.type) || kindOf(f.type) == Kind::Other) {
            mismatch("字段 " + f.name + " 的类型为 " + typeName(g.type) + "，本机为 " + typeName(f.type));
            return in;
        }
    }
    for (const std::string& r : rule.required)
        if (!t.hasField(r)) {
            mismatch("缺少字段 " + r);
            return in;
        }
    if (rule.sameFieldCount && t.structure().size() != local.structure().size()) {
        mismatch("字段数为 " + std::to_string(t.structure().size()) + "，本机为 " +
                 std::to_string(local.structure().size()));
        return in;
    }
    in.status = Incoming::Status::Ok;
    return in;
}

RowFit::RowFit(const engine::Table& local, const engine::Table& incoming, const std::vector<std::string>& only)
{
    for (const engine::Field& f : local.structure()) {
        if (!only.empty() && !listed(only, f.name))
            continue;
        const int j = incoming.fieldIndex(f.name);
        if (j < 0)
            continue;
        const engine::Field& g = incoming.structure()[static_cast<std::size_t>(j)];
        const Kind k = kindOf(f.type);
        if (k == Kind::Other || k != kindOf(g.type))
            continue;
        const Check c{j, f, g.type, f.type == FieldType::Char && g.type == FieldType::Char && g.width > f.width};
        if (k == Kind::Text)
            texts_.push_back(c);
        if (k != Kind::Text || c.wider)
            checks_.push_back(c);
    }
}

namespace {

// What is wrong with the stored bytes of an incoming field of characters, a
// logical or a date ("" when nothing): NULs that pad it are blanks.
std::string badValue(const std::string& name, FieldType type, std::string_view raw)
{
    const bool misplaced = engine::nulsIn(type, raw) == engine::Nuls::Misplaced;
    const auto shown = [&] { return "“" + engine::trim(engine::fromGbk(raw)) + "”"; };
    switch (type) {
    case FieldType::Char:
        return misplaced ? "字段 " + name + " 的内容在文字之前或之中含有零字节（NUL）" : std::string();
    case FieldType::Logical:
        if (misplaced || raw.find_first_not_of(std::string_view("TtFfYyNn? \0", 11)) != std::string_view::npos)
            return "字段 " + name + " 的内容" + shown() + "不是逻辑值";
        return {};
    case FieldType::Date:
        if (misplaced)
            return "字段 " + name + " 的内容含有零字节（NUL），不是日期";
        if (raw.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos ||
            (raw.size() == 8 && raw.find_first_not_of("0123456789") == std::string_view::npos))
            return {};
        return "字段 " + name + " 的内容" + shown() + "不是日期";
    default:
        return {};
    }
}

}  // namespace

std::string RowFit::problem(const engine::Record& row) const
{
    const engine::Table& t = row.table();
    if (std::memchr(t.rawRecord(row.index()), 0, static_cast<std::size_t>(t.recordLength())))
        for (const Check& c : texts_)
            if (std::string p = badValue(c.to.name, c.type, row.bytes(c.from)); !p.empty())
                return p;
    for (const Check& c : checks_) {
        switch (kindOf(c.type)) {
        case Kind::Text:
            if (const std::string v = engine::trimRight(row.text(c.from)); engine::gbkWidth(v) > c.to.width)
                return "字段 " + c.to.name + " 的内容“" + v + "”超过本机宽度 " + std::to_string(c.to.width);
            continue;
        case Kind::Logical:
        case Kind::Date:
            if (std::string p = badValue(c.to.name, c.type, row.bytes(c.from)); !p.empty())
                return p;
            continue;
        case Kind::Memo:
            if (const std::string text = row.memo(c.from);
                text.find('\0') != std::string::npos &&
                engine::nulsIn(FieldType::Char, text) == engine::Nuls::Misplaced)
                return "字段 " + c.to.name + " 的备注在文字之前或之中含有零字节（NUL）";
            continue;
        case Kind::Number:
        case Kind::Other:
            break;
        }
        engine::Decimal v;
        try {
            v = row.num(c.from);
        } catch (const engine::TableError&) {
            const std::string_view raw = row.bytes(c.from);
            if (raw.find('\0') != std::string::npos)
                return "字段 " + c.to.name + " 的内容含有零字节（NUL），不是数值";
            return "字段 " + c.to.name + " 的内容“" + engine::trim(engine::fromGbk(raw)) + "”不是数值";
        }
        if (c.to.type == FieldType::Integer)
            continue;  // none of ours
        const int d = c.to.decimals;
        if (!(v.rounded(d) == v))
            return "字段 " + c.to.name + " 的数值 " + v.toString() + " 的小数位数超出本机的 " + std::to_string(d) + " 位";
        if (static_cast<int>(v.toString(d).size()) > c.to.width)
            return "字段 " + c.to.name + " 的数值 " + v.toString() + " 超出本机的宽度 " + std::to_string(c.to.width) +
                   (d > 0 ? "（小数 " + std::to_string(d) + " 位）" : "");
    }
    return {};
}

SchoolCount::SchoolCount(const engine::Table& incoming, fs::path file)
    : xxdm_(incoming.fieldIndex("xxdm")), file_(std::move(file))
{
}

void SchoolCount::row(const engine::Record& r)
{
    if (xxdm_ < 0)
        return;
    std::string converted;
    const std::optional<std::string_view> ascii = asciiCodeOf(r, xxdm_);
    const std::string_view code = ascii ? *ascii : std::string_view(converted = r.trimmed(xxdm_));
    if (code.empty() || code == last_)
        return;
    last_.assign(code);
    if (codes_.contains(code))
        return;
    codes_.emplace(code);
    check();
}

void SchoolCount::alone()
{
    ++alone_;
    check();
}

void SchoolCount::check() const
{
    if (codes_.size() + alone_ > kMostSchools)
        throw engine::TableError("文件 " + file_.string() + " 的学校超过 " + std::to_string(kMostSchools) +
                                 " 所，不是可接收的上报文件");
}

std::string failureDetail(const std::exception& e, const fs::path& file)
{
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return "内存不足，无法读取文件 " + file.string();
    return e.what();
}

std::string unreadable(const std::exception& e)
{
    using Fault = engine::UnfitTable::Fault;
    if (const auto* unfit = dynamic_cast<const engine::UnfitTable*>(&e)) {
        if (unfit->fault() == Fault::Busy)
            return "正被其他程序使用";
        if (unfit->fault() == Fault::Denied)
            return "没有读取权限";
    }
    return "文件已损坏";
}

std::optional<engine::Table> openOurs(model::MessageLog& log, const std::string& table,
                                      const std::vector<std::string>& fields)
{
    try {
        engine::Table t = engine::Table::open(engine::dataDir() / table, engine::OpenMode::Exclusive);
        for (const std::string& f : fields)
            t.field(f);
        return t;
    } catch (const engine::UnfitTable& e) {
        log.spacer();
        log.append(model::unfitLine(e, "表 " + table + " 未接收"));
        return std::nullopt;
    }
}

}  // namespace qv::exchange
