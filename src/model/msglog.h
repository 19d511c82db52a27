// The message log local/xxerr1: one line of text per record in field `xx`.
// A step empties it and writes a header line, then appends one line per finding.
#pragma once

#include "engine/table.h"
#include "model/progs.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv::model {

class MessageLog {
public:
    static constexpr int kWidth = 254;  // bytes of field `xx`

    // Opens the log of the install root for one step (creating it when missing).
    MessageLog();

    // Empties the log and writes the header: `blanks` blanks and the title.
    void start(int blanks, std::string_view title);
    void clear();                    // empties the log, no header
    void append(std::string_view line);  // cut to the field's width
    void spacer();                       // an empty line
    void save();                         // stores the lines written so far

    std::vector<std::string> lines();    // every line, trailing blanks removed
    // Lines below the header (the count the message windows show): every
    // non-empty line after the first.
    int findings();

    engine::Table& table() { return *table_; }

private:
    std::shared_ptr<engine::Table> table_;
};

// While a session lives, every MessageLog of the program works on one log
// held in memory and save() stores nothing; finish() (or the end of the
// session) stores it once. A run of many steps that each append to a long
// log reads and writes it once instead of once per step. Sessions nest; the
// outermost one stores.
class LogSession {
public:
    LogSession();
    ~LogSession();
    LogSession(const LogSession&) = delete;
    LogSession& operator=(const LogSession&) = delete;
    void finish();

private:
    bool finished_ = false;
};

// One-call helpers for programs: each opens, writes and saves the log.
void startReport(int blanks, std::string_view title);
void appendLine(std::string_view line);
// A program's findings: with `fresh` the log emptied and headed by `blanks`
// blanks and the title first.
void appendFindings(const std::vector<std::string>& lines, bool fresh, int blanks, std::string_view title);

// The line of a table a run cannot fill or read: what is wrong with its
// file (the record and the field where one applies, the bytes readable),
// what became of the step (`left`, as stepLeft says it), and what the user
// can do. An output the step could not fill says "未写入该表" itself.
std::string unfitLine(const engine::UnfitTable& e, std::string_view left);

// What a step of a run leaves undone when it stops at a table it cannot
// read, told by its program and arguments: "综表 gjz131 未重新生成", "过录表
// glgjz131 未重新生成", "迭加表 glgjj212 未重新生成", "表 gjj31 的校验未做完";
// "程序 <name> 未运行完" for any other program.
std::string stepLeft(std::string_view program, const progs::Args& args);

// Runs one step of a run of several programs, `left` being what it leaves
// undone when it stops (stepLeft). A program that is not provided ("程序
// <name> 尚未提供，本步未运行") or a table it cannot fill or read (unfitLine)
// is a line of the log, and the run goes on with its next step; false then.
// Every other error (a full disk, a root that cannot be written) ends the run.
bool runStep(std::string_view left, const std::function<void()>& step);

}  // namespace qv::model
