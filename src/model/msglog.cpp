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

std::string unfitLine(const engine::UnfitTable& e)
{
    const auto* cell = dynamic_cast<const engine::CellError*>(&e);
    if (!cell)
        return e.what();
    const std::string line = "表文件 " + e.file().string() + cell->fault();
    const auto* wide = dynamic_cast<const engine::WidthError*>(cell);
    if (!wide)
        return line + "，本步未能读完该表；请改正该表中的这一数值，或重新接收该表";
    // A table made anew in its layout takes the value, unless the layout's
    // field is too narrow for it as well.
    const std::string table = engine::asciiLower(e.file().stem().string());
    const engine::Field* shipped = nullptr;
    if (const TableLayout* l = findLayout(table))
        for (const engine::Field& f : l->fields)
            if (f.name == cell->field())
                shipped = &f;
    if (shipped && engine::holdsNumber(engine::storedField(*shipped), wide->value()))
        return line + "，未写入该表；将该文件移走后再启动本系统，即重新建立表 " + table;
    return line + "，未写入该表；该数值超出表 " + table + " 的宽度，请核对生成该表所依据的数据";
}

bool runStep(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const progs::Missing& e) {
        appendLine(std::string(e.what()) + "，本步未运行");
    } catch (const engine::UnfitTable& e) {
        appendLine(unfitLine(e));
    }
    return false;
}

}  // namespace qv::model
