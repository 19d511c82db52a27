#include "model/msglog.h"

#include "engine/paths.h"
#include "engine/text.h"
#include "model/layout.h"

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

}  // namespace qv::model
