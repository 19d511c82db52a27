#include "model/msglog.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/layout.h"
#include "model/progs.h"

#include <memory>
#include <string>

namespace qv::model {

namespace {

engine::Table openLog()
{
    const fs::path p = engine::localDir() / "xxerr1";
    fs::create_directories(p.parent_path());
    if (!engine::Table::exists(p))
        return engine::Table::create(p, {engine::C("xx", MessageLog::kWidth)}, engine::OpenMode::Shared);
    return engine::Table::open(p, engine::OpenMode::Shared);
}

// The log shared by every MessageLog while a LogSession lives.
struct Session {
    int depth = 0;
    std::shared_ptr<engine::Table> table;
};

Session& session()
{
    static Session s;
    return s;
}

std::shared_ptr<engine::Table> checkedLog()
{
    auto t = std::make_shared<engine::Table>(openLog());
    if (t->fieldIndex("xx") < 0)
        throw engine::TableError("信息表 local/xxerr1.dbf 缺少字段 xx");
    return t;
}

}  // namespace

MessageLog::MessageLog()
{
    Session& s = session();
    if (s.depth == 0) {
        table_ = checkedLog();
        return;
    }
    if (!s.table)
        s.table = checkedLog();
    table_ = s.table;
}

void MessageLog::clear()
{
    table_->zap();
}

void MessageLog::start(int blanks, std::string_view title)
{
    clear();
    append(std::string(static_cast<std::size_t>(blanks > 0 ? blanks : 0), ' ') + std::string(title));
}

void MessageLog::append(std::string_view line)
{
    engine::Record r = table_->appendBlank();
    r.setText(0, line);
}

void MessageLog::spacer()
{
    table_->appendBlank();
}

void MessageLog::save()
{
    if (session().depth > 0 && table_ == session().table)
        return;  // stored when the session ends
    table_->save();
}

std::vector<std::string> MessageLog::lines()
{
    std::vector<std::string> out;
    out.reserve(table_->size());
    for (std::size_t i = 0; i < table_->size(); ++i)
        out.push_back(engine::trimRight(table_->record(i).text(0)));
    return out;
}

int MessageLog::findings()
{
    int n = 0;
    for (std::size_t i = 1; i < table_->size(); ++i)
        if (!engine::trim(table_->record(i).text(0)).empty())
            ++n;
    return n;
}

LogSession::LogSession()
{
    ++session().depth;
}

void LogSession::finish()
{
    if (finished_)
        return;
    finished_ = true;
    Session& s = session();
    if (--s.depth > 0)
        return;
    const std::shared_ptr<engine::Table> t = std::move(s.table);
    if (t)
        t->save();
}

LogSession::~LogSession()
{
    // Reached without finish() only while a step's error unwinds: store what
    // was found so far; a second failure here cannot be reported beside the
    // first one, which is already on its way to the handler.
    try {
        finish();
    } catch (const std::exception&) {
    }
}

void startReport(int blanks, std::string_view title)
{
    MessageLog log;
    log.start(blanks, title);
    log.save();
}

void appendLine(std::string_view line)
{
    MessageLog log;
    log.append(line);
    log.save();
}

void appendFindings(const std::vector<std::string>& lines, bool fresh, int blanks, std::string_view title)
{
    MessageLog log;
    if (fresh)
        log.start(blanks, title);
    for (const std::string& l : lines)
        log.append(l);
    log.save();
}

namespace {

// A table the user keys or receives, whose file only a copy of it can
// stand in for; the program makes every other table of the root anew.
bool usersTable(const TableLayout* l)
{
    return !l || l->kind == TableKind::Base || l->kind == TableKind::Retired || l->kind == TableKind::Codes;
}

// What the user can do about a table file that a step cannot read. A copy
// of last year's table stands in for one of 上年数据.
std::string remedy(const engine::UnfitTable& e)
{
    using Fault = engine::UnfitTable::Fault;
    const bool lastYears = e.file().parent_path() == engine::lastYearDir();
    switch (e.fault()) {
    case Fault::Busy: return "请先退出正在使用该表的程序，再重新运行";
    case Fault::Denied: return "请更改该文件的权限，使本系统能读取它，再重新运行";
    case Fault::Figure:
        return lastYears ? "请改正该表中的这一数值，或重新拷贝上年的该表" : "请改正该表中的这一数值，或重新接收该表";
    default: break;
    }
    if (lastYears)
        return "请重新拷贝上年的该表";
    const std::string table = engine::asciiLower(e.file().stem().string());
    const TableLayout* l = findLayout(table);
    if (usersTable(l))
        return "请从备份恢复该文件，或重新接收该表";
    return "将该文件移走后再启动本系统，即重新建立表 " + table;
}

// The line of a figure an output cannot take: a table made anew in its
// layout takes it, unless the layout's field is too narrow for it as well.
std::string widthLine(const engine::WidthError& e)
{
    const std::string line = "表文件 " + e.file().string() + e.cellFault();
    const std::string table = engine::asciiLower(e.file().stem().string());
    const engine::Field* shipped = nullptr;
    if (const TableLayout* l = findLayout(table))
        for (const engine::Field& f : l->fields)
            if (f.name == e.field())
                shipped = &f;
    if (shipped && engine::holdsNumber(engine::storedField(*shipped), e.value()))
        return line + "，未写入该表；将该文件移走后再启动本系统，即重新建立表 " + table;
    return line + "，未写入该表；该数值超出表 " + table + " 的宽度，请核对生成该表所依据的数据";
}

// A program's name without the ending of its variant ("qg", "_nj").
std::string_view withoutEnding(std::string_view name, std::string_view ending)
{
    return name.ends_with(ending) ? name.substr(0, name.size() - ending.size()) : name;
}

}  // namespace

std::string unfitLine(const engine::UnfitTable& e, std::string_view left)
{
    using Fault = engine::UnfitTable::Fault;
    if (e.fault() == Fault::Stated)
        return e.what();
    if (const auto* wide = dynamic_cast<const engine::WidthError*>(&e))
        return widthLine(*wide);
    const auto* cell = dynamic_cast<const engine::CellError*>(&e);
    const std::string fault = cell ? "表文件 " + e.file().string() + cell->cellFault() : std::string(e.what());
    return fault + "，" + (left.empty() ? std::string("本步未能读完该表") : std::string(left)) + "；" + remedy(e);
}

std::string stepLeft(std::string_view program, const progs::Args& args)
{
    const std::string name = engine::asciiLower(program);
    const std::string_view p = name;
    if (p == "gglgjjal") {
        // the output as the survey writes its path: "\\Quenvar\\local\\glgjj212.dbf"
        std::string output = progs::textArg(args, 2);
        output = engine::asciiLower(fs::path(output.substr(output.find_last_of("\\/") + 1)).stem().string());
        return std::string(progs::flagArg(args, 3, true) ? "过录表 " : "迭加表 ") + output + " 未重新生成";
    }
    if (p.starts_with("gglgjz"))
        return "过录表 " + std::string(withoutEnding(p.substr(1), "qg")) + " 未重新生成";
    if (p.starts_with("gen")) {
        const std::string table(withoutEnding(p.substr(3), "qg"));
        if (const TableLayout* l = findLayout(table); l && l->kind == TableKind::Summary)
            return "综表 " + table + " 未重新生成";
    }
    for (const std::string_view check : {"chk", "bchk"})
        if (p.starts_with(check)) {
            const std::string table(withoutEnding(p.substr(check.size()), "_nj"));
            if (findLayout(table))
                return "表 " + table + " 的校验未做完";
        }
    return "程序 " + name + " 未运行完";
}

bool runStep(std::string_view left, const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const progs::Missing& e) {
        appendLine(std::string(e.what()) + "，本步未运行");
    } catch (const engine::UnfitTable& e) {
        appendLine(unfitLine(e, left));
    }
    return false;
}

}  // namespace qv::model
