// Sending tables upward: one exchange file per table in the chosen folder,
// in the dialect we store (with its memo file). No Qt inside; questions and
// notes go through the message seam.
#pragma once

#include "exchange/exchange.h"

#include <functional>

namespace qv::exchange {

// The six send windows' walks.
enum class SendWalk {
    BaseTables,            // sendgjj: every base table of the table list, gjj11 included
    ChosenTables,          // sendtabn1: the tables chosen in the window
    OneTable,              // sendtabn
    SummaryTables,         // sendgjz
    BaseTranscriptions,    // sendglgjj: gl + every base table but 11, 91, 921, 922, 93
    SummaryTranscriptions, // sendglgjz: gl + every summary table, gjz11 included
};

// One table to send: where it is read and the name of its exchange file.
struct SendItem {
    std::string table;  // "gjj231", "glgjz131"
    fs::path source;    // data/gjj231, local/glgjz131
};

// The tables of a walk (`chosen`: the tables of ChosenTables and OneTable).
std::vector<SendItem> sendItems(SendWalk walk, const std::vector<std::string>& chosen = {});

// Whether a walk takes the rows of the level of use (the others send whole tables).
bool filteredWalk(SendWalk walk);

// The level choice a send window makes when it opens: written into
// xxflag1.sendbs and sendname ('x' and the school, 's' and the jurisdiction,
// 'g' at national level).
void recordSendLevel(const Level& level);

// The rows the recorded choice sends; a message (and nullopt) when it
// selects nothing it could stand for: no level recorded, or at school level
// no school.
std::optional<engine::Condition> recordedRows();

// The warnings of sendgjj: the full check and the last-year comparison not
// recorded as done in the first record of gjj93.
void warnUncheckedFlags();

// The bytes a send puts into its folder: table and memo files. Filtered
// walks measure scratch copies temp/<table> made with `rows`; a table that
// cannot be read counts nothing (the send says what is wrong with it).
std::uintmax_t sendBytes(const std::vector<SendItem>& items, const engine::Condition* rows);

// The free space of the folder's file system.
std::uintmax_t freeBytes(const fs::path& folder);

// How the walk meets exchange files already in the folder.
struct SendJob {
    std::vector<SendItem> items;
    fs::path folder;
    const engine::Condition* rows = nullptr;  // nullptr: whole tables
    bool askOverwriteAll = true;   // the overwrite question when the first file exists
    bool notes = true;             // "正在上报数据，请稍候。。。" and "上报完成！"
    // Moves a file to the recycle bin; throws when it cannot.
    std::function<void(const fs::path&)> trash;
};

struct SendResult {
    bool cancelled = false;           // Cancel to the overwrite question
    std::vector<std::string> written;
    std::vector<std::string> kept;    // the user kept the existing file
    std::vector<std::string> missing; // no source table
    std::string failure;              // what stopped the send (nothing written then)
};

// Writes the exchange files (questions, notes and the closing message
// through the message seam). Every table is made aside first, and the files
// go into the folder only once all are made: a send stopped by a table it
// cannot read or by a write that fails leaves the folder as it was, whatever
// was answered, and its message names the table and says that nothing was
// sent. A folder holding the tables sent is refused. A walk that wrote
// nothing says so.
SendResult sendTables(const SendJob& job);

}  // namespace qv::exchange
