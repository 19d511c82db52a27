// Sending tables upward: the level filter, the exchange files in our dialect
// with their memo files, the overwrite question and confirmations, the flag
// warnings, the space a send needs, and the sends that write nothing or fail.
#include "fixture.h"
#include "support/filelimit.h"
#include "support/others.h"

#include "exchange/send.h"

#include <deque>

namespace qv::test {
namespace {

// Sends tables into a folder under the test root and checks the files written, the texts shown and
// the result returned. The setup fills four tables for three schools and answers message boxes
// through a handler that notes each text and takes replies from a queue. The level set by a test
// becomes a row condition, the walk becomes a list of items, and both go into one job whose trash
// callback notes and deletes a file. A test therefore sets the level and queues its answers before
// it sends. Texts pile up from send to send, so a test that counts them clears them first.
class SendTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        folder = root / "ex";
        fs::create_directories(folder);
        for (const School& s : {a, b, c}) {
            addSchool(s);
            for (const char* t : {"gjj211", "gjj231", "gjj91", "gjj93"})
                addRows(t, s);
        }
        ui::setMessageHandler([this](const ui::Message& m) {
            messages.push_back(m.text);
            // A box with just an Ok button is noted in messages but takes nothing from the queue,
            // so the queue and asked hold real questions and their counts can be compared.
            if (m.buttons == ui::Buttons::Ok)
                return ui::Answer::Ok;
            asked.push_back(m.text);
            // With the queue used up a question gets its default answer; a test that expects no
            // question can leave answers empty and check asked.
            if (answers.empty())
                return m.defaultAnswer;
            const ui::Answer x = answers.front();
            answers.pop_front();
            return x;
        });
    }

    // Returns an empty result, without calling sendTables, when a filtered walk has no recorded
    // rows. That is the path of a school level without a school code.
    exchange::SendResult send(exchange::SendWalk walk, const std::vector<std::string>& chosen = {})
    {
        // Two kinds of empty matter here: no value at all refuses the send, while a value that
        // tests false is a condition that filters nothing.
        std::optional<engine::Condition> rows;
        if (exchange::filteredWalk(walk)) {
            exchange::recordSendLevel(exchange::readLevel());
            rows = exchange::recordedRows();
            if (!rows)
                return {};
        }
        exchange::SendJob job;
        job.items = exchange::sendItems(walk, chosen);
        job.folder = folder;
        // The job gets a pointer into the local rows, which stays valid because sendTables runs
        // before this function returns. A null pointer asks for whole tables.
        job.rows = rows && *rows ? &*rows : nullptr;
        job.askOverwriteAll = walk != exchange::SendWalk::OneTable;
        job.notes = walk != exchange::SendWalk::OneTable;
        // The name is noted before the file goes, in the letter case it had on disk, so a test can
        // tell GJJ11.DBF from gjj11.dbf.
        job.trash = [this](const fs::path& p) {
            trashed.push_back(p.filename().string());
            fs::remove(p);
        };
        return exchange::sendTables(job);
    }

    // How a send of every base table into a folder holding an earlier send
    // (or none) is answered: the overwrite question, then each file.
    struct Answered {
        const char* what;
        bool earlierFiles, fileByFile;
        std::deque<ui::Answer> answers;
    };
    // Three ways through a send of the 32 base tables: one Yes for the lot, a No followed by a Yes
    // for each file, and no question at all because the folder is empty.
    static std::vector<Answered> answerings()
    {
        // 33 answers are one for the overwrite question and 32 for the files. The first becomes
        // No, which turns the send to asking file by file.
        std::deque<ui::Answer> eachFile(33, ui::Answer::Yes);
        eachFile.front() = ui::Answer::No;
        return {{"全部覆盖", true, false, {ui::Answer::Yes}},
                {"file by file", true, true, eachFile},
                {"into an empty folder", false, false, {}}};
    }

    bool said(const std::string& text) const
    {
        return std::find(messages.begin(), messages.end(), text) != messages.end();
    }

    School a{"10001", "甲大学", "11"};
    School b{"10002", "乙大学", "11"};
    School c{"50003", "丙学院", "12"};
    fs::path folder;
    std::deque<ui::Answer> answers;
    std::vector<std::string> asked;
    std::vector<std::string> trashed;
};

// Runs the same send at the three levels and compares the rows in the exchange files with those of
// the tables they came from.
TEST_F(SendTest, EveryLevelSendsItsRowsOfEveryBaseTableInOurDialectWithMemos)
{
    struct Case {
        std::string level, dist, school;
        std::set<std::string> codes;
    };
    // Schools 10001 and 10002 share province 11 and 50003 lies in 12. Level 3 thus yields one
    // code, level 2 the two of the province, and level 1 all three.
    for (const Case& k : std::vector<Case>{{"3", "11", "10002", {"10002"}},
                                           {"2", "11", "10001", {"10001", "10002"}},
                                           {"1", "00", "10001", {"10001", "10002", "50003"}}}) {
        SCOPED_TRACE(k.level);
        // An emptied folder keeps the files of the level before from raising overwrite questions
        // or passing for new ones.
        fs::remove_all(folder);
        fs::create_directories(folder);
        setLevel(k.level, k.dist, "", k.school);
        const exchange::SendResult r = send(exchange::SendWalk::BaseTables);
        EXPECT_EQ(r.written.size(), 32u);
        for (const std::string& t : exchange::choiceTables()) {
            ASSERT_TRUE(fs::exists(folder / (t + ".dbf"))) << t;
            // Bytes 0 and 29 of the header carry the marks of the dialect. The cast matters for
            // values of 0x80 and above, where a signed char would compare as negative.
            EXPECT_EQ(static_cast<unsigned char>(bytes(folder / (t + ".dbf"))[0]), 0x30) << t;
            EXPECT_EQ(bytes(folder / (t + ".dbf"))[29], '\x7A') << t;
        }
        for (const char* t : {"gjj11", "gjj231", "gjj91", "gjj93"}) {
            EXPECT_EQ(codes(t, folder), k.codes) << t;
            for (const std::string& code : k.codes)
                EXPECT_EQ(rowsOf(t, code, folder), rowsOf(t, code)) << t << " " << code;
        }
        EXPECT_TRUE(fs::exists(folder / "gjj91.fpt"));
        EXPECT_TRUE(fs::exists(folder / "gjj93.fpt"));
        // The setup puts no rows in gjj221, yet its file is written: a table without rows is sent
        // as an empty one.
        EXPECT_EQ(live("gjj221", folder), 0u);
        EXPECT_EQ(waits.back(), "上报完成！");
    }
}

// The one-table walk is filtered by level as well, so a school sends its own rows, and the
// neighbouring tables are left out.
TEST_F(SendTest, TheOneTableSendTakesTheRowsItsLabelNames)
{
    setLevel("3", "11", "", "10001");
    send(exchange::SendWalk::OneTable, {"gjj231"});
    EXPECT_EQ(codes("gjj231", folder), std::set<std::string>{"10001"});
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(fs::exists(folder / "gjj211.dbf"));
    // A table name that climbs out of its directory is refused with an exception rather than a
    // message.
    EXPECT_THROW(send(exchange::SendWalk::OneTable, {"../gjj231"}), engine::TableError);
}

// Without a school code no row condition can be recorded for level 3, so the send ends before a
// file is made, and the user is told why.
TEST_F(SendTest, ASchoolLevelSendWithoutASchoolIsRefused)
{
    setLevel("3", "11", "", "");
    const exchange::SendResult r = send(exchange::SendWalk::BaseTables);
    EXPECT_TRUE(r.written.empty());
    EXPECT_TRUE(said("没有设定本校的学校代码，无法上报！"));
    EXPECT_FALSE(fs::exists(folder / "gjj11.dbf"));
}

TEST_F(SendTest, YesToTheOverwriteQuestionBinsTheOldFilesWithTheirMemosAndWritesAll)
{
    setLevel("1", "00");
    // The old file is in capitals to show that the search for earlier files ignores letter case;
    // the binned name keeps the capitals.
    test::writeFile(folder / "GJJ11.DBF", "old");
    test::writeFile(folder / "gjj91.dbf", "old");
    test::writeFile(folder / "gjj91.fpt", "old memo");
    answers = {ui::Answer::Yes};
    const exchange::SendResult r = send(exchange::SendWalk::BaseTables);
    EXPECT_EQ(asked, std::vector<std::string>{"您选择的数据存放路径中，上报文件已存在！是否全部覆盖？"});
    // Sorted because the order in which old files are binned is not part of what is checked.
    std::sort(trashed.begin(), trashed.end());
    EXPECT_EQ(trashed, (std::vector<std::string>{"GJJ11.DBF", "gjj91.dbf", "gjj91.fpt"}));
    EXPECT_EQ(r.written.size(), 32u);
    EXPECT_EQ(codes("gjj11", folder).size(), 3u);
    EXPECT_EQ(rowsOf("gjj91", "10001", folder), rowsOf("gjj91", "10001"));
}

TEST_F(SendTest, NoToEveryQuestionLeavesTheFolderAndSaysNothingWasWritten)
{
    setLevel("1", "00");
    // every file of the walk is there already
    send(exchange::SendWalk::BaseTables);
    const std::string before = bytes(folder / "gjj231.dbf");
    // A row added after the first send makes the table differ from its exchange file, so unchanged
    // bytes prove that the file was not written again.
    addRows("gjj231", {"10009", "新学校"});
    messages.clear();
    asked.clear();
    // One No for the overwrite question and one for each of the 32 files; all 32 then appear in
    // kept and none in written.
    answers = std::deque<ui::Answer>(33, ui::Answer::No);
    const exchange::SendResult r = send(exchange::SendWalk::BaseTables);
    EXPECT_EQ(asked.size(), 33u);  // the question, then each file
    EXPECT_TRUE(r.written.empty());
    EXPECT_EQ(r.kept.size(), 32u);
    EXPECT_EQ(bytes(folder / "gjj231.dbf"), before);
    EXPECT_TRUE(said("本次没有写入任何上报文件！"));
    EXPECT_NE(waits.back(), "上报完成！");

    messages.clear();
    asked.clear();
    // Cancel at the first question ends the send there: no question per file follows.
    answers = {ui::Answer::Cancel};
    EXPECT_TRUE(send(exchange::SendWalk::BaseTables).cancelled);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(bytes(folder / "gjj231.dbf"), before);
}

// The overwrite question depends on gjj11, the first file of the walk. It is absent here, so just
// the one file that exists is asked about, and the other 31 of the 32 are written.
TEST_F(SendTest, WithoutTheFirstFileEachExistingFileIsConfirmedOnItsOwn)
{
    setLevel("1", "00");
    test::writeFile(folder / "gjj231.dbf", "old");
    answers = {ui::Answer::No};
    const exchange::SendResult r = send(exchange::SendWalk::BaseTables);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("gjj231.dbf 已存在，是否覆盖？"), std::string::npos) << asked[0];
    EXPECT_EQ(r.kept, std::vector<std::string>{"gjj231"});
    EXPECT_EQ(bytes(folder / "gjj231.dbf"), "old");
    EXPECT_EQ(r.written.size(), 31u);
    EXPECT_EQ(waits.back(), "上报完成！");
}

// x2 stands for the first warning and x3 for the second. A table without records counts as neither
// flag set and gives both.
TEST_F(SendTest, TheFlagWarningsFollowTheFirstRecordOfGjj93)
{
    struct Case {
        bool empty, checked, compared;
        std::vector<std::string> said;
    };
    for (const Case& k : std::vector<Case>{
             {true, false, false, {"未进行全部数据校验，建议先校验！", "未进行与上年数据核查，建议先核查！"}},
             {false, true, false, {"未进行与上年数据核查，建议先核查！"}},
             {false, true, true, {}}}) {
        {
            // The inner block closes the exclusively opened table before the warnings are asked
            // for, which need to read it.
            engine::Table t = model::openTable("gjj93", engine::OpenMode::Exclusive);
            if (k.empty) {
                t.zap();
            } else {
                // The first case zaps the table, so the second finds it empty and needs a blank
                // record before record 0 can be set.
                if (t.size() == 0)
                    t.appendBlank();
                t.record(0).setLogical("x2", k.checked);
                t.record(0).setLogical("x3", k.compared);
            }
            t.save();
        }
        messages.clear();
        exchange::warnUncheckedFlags();
        EXPECT_EQ(messages, k.said);
    }
}

// With a condition the size comes from filtered copies made in the temporary directory, so it can
// be checked against the files left there. gjj231 adds one file to the sum and gjj91 two, table
// and memo.
TEST_F(SendTest, TheSpaceOfASendCountsMemoFilesOfTheFilteredCopies)
{
    setLevel("3", "11", "", "10001");
    exchange::recordSendLevel(exchange::readLevel());
    const std::optional<engine::Condition> rows = exchange::recordedRows();
    ASSERT_TRUE(rows);
    const auto items = exchange::sendItems(exchange::SendWalk::ChosenTables, {"gjj91", "gjj231"});
    const std::uintmax_t n = exchange::sendBytes(items, &*rows);
    const fs::path temp = engine::tempDir();
    EXPECT_EQ(n, fs::file_size(temp / "gjj91.dbf") + fs::file_size(temp / "gjj91.fpt") + fs::file_size(temp / "gjj231.dbf"));
    EXPECT_EQ(codes("gjj91", temp), std::set<std::string>{"10001"});
    // whole tables: the files of data, memo included
    const auto whole = exchange::sendItems(exchange::SendWalk::OneTable, {"gjj91"});
    EXPECT_EQ(exchange::sendBytes(whole, nullptr),
              fs::file_size(engine::dataDir() / "gjj91.dbf") + fs::file_size(engine::dataDir() / "gjj91.fpt"));
}

// A send that cannot complete, stopped by a table it cannot read, a full
// disk, a limit on file sizes or an earlier file it may not replace, leaves
// the folder exactly as it was, whatever was answered, and says which
// table stopped it and that nothing was sent.
TEST_F(SendTest, ASendThatCannotCompleteLeavesTheFolderAsItWasWhateverWasAnswered)
{
    setLevel("1", "00");
    // The size limit has to stop the send at gjj231 and at no smaller file before it, so this
    // table is made the largest.
    addRows("gjj231", a, 200);  // the largest exchange file
    send(exchange::SendWalk::BaseTables);
    const fs::path earlier = root / "earlier";
    fs::copy(folder, earlier);
    const EarlierSend sent = earlierSend(earlier);
    const fs::path& source = sent.source;
    const std::string& sound = sent.sound;
    const fs::path target = folder / "gjj231.dbf";
    // The held file and the limit live outside the stops, so that a stop can set them up and the
    // loop can end them after the send.
    test::HeldFile held;
    std::optional<FileSizeLimit> limit;
    struct Stop {
        const char* what;
        std::function<void()> make;
        std::string said;
        bool overEarlierFiles = false;  // only where the earlier files stay: answered file by file
    };
    // Each stop has an action that brings it about and the first part of the text expected. Four
    // of them run with the three answerings and the last with one, 13 sends in all.
    const std::vector<Stop> stops = {
        {"a base table cut short", [&] { fs::resize_file(source, sound.size() - 100); },
         "文件 " + source.string() + " 不是有效的表文件：文件被截断（记录数与文件长度不符），表 gjj231 未上报；" +
             "请从备份恢复该文件，或重新接收该表"},
        {"a base table another program holds", [&] { held.hold(source); },
         "表文件 " + source.string() + " 正被独占使用，无法打开，表 gjj231 未上报；请先退出正在使用该表的程序，再重新运行"},
        {"a full disk",
         [] {
             // The hook throws as the new gjj231.dbf is about to take its place, late enough for
             // other files to have been prepared.
             engine::testing::setBeforeReplace([](const fs::path& p) {
                 if (p.filename() == "gjj231.dbf")
                     throw engine::TableError("无法写入文件 " + p.string() + "（设备上没有空间）");
             });
         },
         "上报文件 " + target.string() + " 写入失败：无法写入文件 " + target.string() + "（设备上没有空间）"},
        {"a limit on file sizes", [&] { limit.emplace(sent.below); },
         "上报文件 " + target.string() + " 写入失败：无法写入文件 " + target.string() + "（文件太大）"},
        {"an earlier file that may not be replaced",
         [&] { fs::permissions(folder / "gjj232.dbf", static_cast<fs::perms>(0444)); },
         "表文件 " + (folder / "gjj232.dbf").string() +
             " 是只读的，未写入该表；要写入该表，请先给该文件加上写权限（取消只读），再重做这一步",
         true},
    };
    for (const Stop& stop : stops) {
        for (const Answered& k : answerings()) {
            if (stop.overEarlierFiles && !k.fileByFile)
                continue;
            SCOPED_TRACE(std::string(stop.what) + ", " + k.what);
            fs::remove_all(folder);
            if (k.earlierFiles)
                fs::copy(earlier, folder);
            else
                fs::create_directories(folder);
            stop.make();
            // Taken after the stop is made, because the read-only stop changes a file in this very
            // folder.
            const auto before = entries(folder);
            messages.clear();
            waits.clear();
            trashed.clear();
            answers = k.answers;
            const exchange::SendResult r = send(exchange::SendWalk::BaseTables);
            // Limit, hook and hold end before the source is written back; otherwise they could
            // stop the repair as well and spoil the next round.
            limit.reset();
            engine::testing::setBeforeReplace({});
            held.release();
            test::writeFile(source, sound);

            EXPECT_EQ(entries(folder), before);
            EXPECT_TRUE(r.written.empty());
            // Even after 全部覆盖 no old file is binned, so binning must wait until the send can no
            // longer fail on a table.
            EXPECT_TRUE(trashed.empty());
            EXPECT_EQ(r.failure, stop.said + "\n本次没有上报任何表，目录中原有的上报文件保持原样。");
            ASSERT_FALSE(messages.empty());
            EXPECT_EQ(messages.back(), r.failure);
            EXPECT_TRUE(std::find(waits.begin(), waits.end(), "上报完成！") == waits.end());
        }
    }
}

// On sound tables every exchange file is the copy of its table the engine
// makes, whatever was answered; a file replaced keeps its permissions, and
// one of another letter case leaves no file beside the new one.
TEST_F(SendTest, TheFilesOfASoundSendAreTheCopiesOfItsTablesWhateverWasAnswered)
{
    setLevel("1", "00");
    send(exchange::SendWalk::BaseTables);
    const fs::path earlier = root / "earlier";
    fs::copy(folder, earlier);
    // Added after the earlier send, so that old and new files of gjj211 differ and a file left
    // unreplaced would show.
    addRows("gjj211", {"10009", "新学校"});
    const fs::path direct = root / "direct";
    fs::create_directories(direct);
    // The expected files are made by the engine directly, without the send, one for each item of
    // the walk.
    for (const exchange::SendItem& i : exchange::sendItems(exchange::SendWalk::BaseTables)) {
        engine::Table from = engine::Table::open(i.source);
        engine::copyTo(from, direct / i.table);
    }
    for (const Answered& k : answerings()) {
        SCOPED_TRACE(k.what);
        fs::remove_all(folder);
        if (k.earlierFiles) {
            fs::copy(earlier, folder);
            fs::permissions(folder / "gjj231.dbf", static_cast<fs::perms>(0600));
            // An old file in capitals that survived beside gjj211.dbf would be an extra entry and
            // fail the comparison with the direct copies.
            fs::rename(folder / "gjj211.dbf", folder / "GJJ211.DBF");
        } else {
            fs::create_directories(folder);
        }
        answers = k.answers;
        const exchange::SendResult r = send(exchange::SendWalk::BaseTables);
        EXPECT_EQ(r.written.size(), 32u);
        EXPECT_TRUE(r.failure.empty()) << r.failure;
        EXPECT_EQ(entries(folder), entries(direct));
        // Permissions are checked where a file is replaced in place; after 全部覆盖 the old one has
        // gone to the bin first.
        if (k.fileByFile) {
            EXPECT_EQ(fs::status(folder / "gjj231.dbf").permissions(), static_cast<fs::perms>(0600));
        }
    }
}

// Into the folder of the tables it sends, a send would put its copies in
// their places: it is refused, and they stay as they are.
TEST_F(SendTest, TheFolderOfTheTablesSentIsNoSendFolder)
{
    setLevel("3", "11", "", "10001");
    folder = engine::dataDir();
    const auto before = entries(folder);
    // A Yes is waiting, so a send that went as far as the overwrite question would be allowed to
    // replace the tables.
    answers = {ui::Answer::Yes};
    const exchange::SendResult r = send(exchange::SendWalk::BaseTables);
    EXPECT_TRUE(r.written.empty());
    EXPECT_TRUE(trashed.empty());
    EXPECT_EQ(entries(folder), before);
    EXPECT_EQ(messages.back(), "数据存放路径不能是本机存放这些表的目录 " + engine::dataDir().string() +
                                   "，本次没有上报任何表，请重新选择！");
}

// Missing tables do not stop a send: they are listed in one message and the rest is written. When
// nothing is left to write, a second message says so.
TEST_F(SendTest, TablesThatAreNotThereAreNamedAndANothingWrittenSendSaysSo)
{
    for (const char* t : {"gjz11.dbf", "gjz12.dbf"})
        fs::remove(engine::dataDir() / t);
    exchange::SendResult r = send(exchange::SendWalk::SummaryTables);
    EXPECT_EQ(r.missing, (std::vector<std::string>{"gjz11", "gjz12"}));
    EXPECT_EQ(r.written.size(), exchange::sendItems(exchange::SendWalk::SummaryTables).size() - 2);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], "以下表不存在，未上报：\ngjz11\ngjz12");
    EXPECT_EQ(waits.back(), "上报完成！");

    // the transcription walks: gl before the table's code, five base tables left out
    const auto items = exchange::sendItems(exchange::SendWalk::BaseTranscriptions);
    // 32 base tables less the five left out give 27.
    EXPECT_EQ(items.size(), 27u);
    EXPECT_EQ(items.front().table, "glgjj211");
    EXPECT_EQ(items.front().source, engine::localDir() / "glgjj211");
    EXPECT_EQ(exchange::sendItems(exchange::SendWalk::SummaryTranscriptions).front().table, "glgjz11");
    // The source of an item is a path without extension, so .dbf is added to reach the file.
    for (const auto& i : items)
        fs::remove(fs::path(i.source.string() + ".dbf"));
    messages.clear();
    r = send(exchange::SendWalk::BaseTranscriptions);
    EXPECT_TRUE(r.written.empty());
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "本次没有写入任何上报文件！");
}

}  // namespace
}  // namespace qv::test
