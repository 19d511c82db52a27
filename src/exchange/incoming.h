// An exchange file as a receive reads it: opened without trust. The file may
// be missing, unreadable (not a table, a memo pointer outside its memo file,
// held by another program, not to be read by this user), of another
// structure than ours, or hold values our fields cannot take; each is told,
// and nothing of ours is written for it. And our table as a receive opens it.
#pragma once

#include "exchange/exchange.h"
#include "model/msglog.h"

namespace qv::exchange {

struct Incoming {
    enum class Status { Ok, Missing, Unreadable, Mismatch };
    Status status = Status::Missing;
    fs::path file;                       // the file read (folder/<name>.dbf when missing)
    std::optional<engine::TableStream> table;  // Ok: the table, read a window at a time
    std::string reason;                  // Unreadable: why, as the heading says it (unreadable)
    std::string detail;                  // Unreadable, Mismatch: what is wrong
};

// What the structure test asks of an incoming table against ours.
struct StructureRule {
    // Fields the incoming table must hold: every field of ours when empty
    // and `allFields`; else these (a field both hold must always be of a
    // type that converts: text, number, logical, date, memo).
    bool allFields = true;
    std::vector<std::string> required;
    std::vector<std::string> optional;  // of ours, need not be there (with allFields)
    bool sameFieldCount = false;        // the field counts must match too
};

// Opens `<name>.dbf` of the folder (any letter case) and tests it against
// `local`. The exchange folder must not be our data folder. A file that does
// not open (too damaged, held by another program, not to be read), one that
// memory cannot hold, and one that holds more records than its header
// counts, is Unreadable.
Incoming openIncoming(const fs::path& folder, std::string_view name, const engine::Table& local,
                      const StructureRule& rule);

// Whether the values of an incoming row fit our fields unchanged: numbers
// that are numbers and fit width and decimals, texts that fit the width and
// hold no NUL byte before or inside them (engine::nulsIn; NULs behind them
// are blanks), logicals that are T, F, Y, N, ? or blank in either case,
// dates of eight digits or blank, memo texts without a NUL byte before or
// inside them.
class RowFit {
public:
    RowFit(const engine::Table& local, const engine::Table& incoming, const std::vector<std::string>& only = {});
    // "" when the row fits; else what does not fit ("字段 x1 的值 123456 ...").
    std::string problem(const engine::Record& row) const;

private:
    struct Check {
        int from;
        engine::Field to;
        engine::FieldType type;  // of the incoming field
        bool wider;  // text wider than ours
    };
    std::vector<Check> checks_;  // numbers, logicals, dates, memo texts, texts wider than ours
    std::vector<Check> texts_;   // every text, read for NULs when the record holds one
};

// The most schools one exchange file may bring (the survey has some 3,000):
// what a receive keeps of each stays bounded, whatever the file's size.
constexpr std::size_t kMostSchools = 100000;

// The bound of every receive as it reads a file: the schools the file holds,
// counted before any filter of the receive (level, kinds, sponsors), each
// code once, and each row without a code that the receive tells on a line
// of its own. More than kMostSchools refuse the file (thrown).
class SchoolCount {
public:
    SchoolCount(const engine::Table& incoming, fs::path file);
    // A live row of the file, as it is read.
    void row(const engine::Record& r);
    // A row without a code, told on its own line.
    void alone();

private:
    void check() const;

    int xxdm_;
    fs::path file_;
    CodeSet codes_;
    std::string last_;  // a school's rows mostly follow each other
    std::size_t alone_ = 0;
};

// The line of a receipt report for a failure while a table was received:
// what failed and the file, in Chinese (an allocation failure included).
std::string failureDetail(const std::exception& e, const fs::path& file);

// Why an exchange file could not be read, for the heading of its refusal:
// "正被其他程序使用" (held by another program, or cut while it was read),
// "没有读取权限" (this user may not read it), else "文件已损坏".
std::string unreadable(const std::exception& e);

// Our table `table` of the data folder, opened exclusively for a receive's
// step, with the fields the receive reads by name. A table file of ours the
// step cannot read (engine::UnfitTable: damaged, held by another program,
// one this user may not read, one without such a field) is, after an empty
// line, the line of model::unfitLine in the receipt report: what is wrong
// with the file, that the table was not received, what to do. None then: the
// receive goes on with its next table and ours stays as it was.
std::optional<engine::Table> openOurs(model::MessageLog& log, const std::string& table,
                                      const std::vector<std::string>& fields = {});

}  // namespace qv::exchange
