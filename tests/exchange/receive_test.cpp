// The merge receives: round trips school -> province -> national with memo
// fields, the receipt report's lines and marks, the mends of the merge, and
// what the merge makes of the kinds, the levels and the earlier variants.
#include "fixture.h"

#include "exchange/receive.h"
#include "exchange/send.h"

#include <functional>
#include <map>
#include <set>

namespace qv::test {
namespace {

class ReceiveTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        folder = root / "in";
        fs::create_directories(folder);
    }

    static void receiveAll(const fs::path& from, const std::string& codes = "rececd_n", const std::string& base = "recej_n")
    {
        model::LogSession session;
        exchange::mergeCodes(exchange::codeMerge(codes), from, from.string());
        exchange::mergeBaseTables(exchange::baseMerge(base), from, from.string());
        session.finish();
    }

    static void receiveOne(const std::string& table, const fs::path& from)
    {
        shell::setControl("xxflag1", {{"sendtab", table}});
        exchange::mergeBaseTables(exchange::baseMerge("recetabn"), from, from.string());
    }

    // Sends every base table of the level of use into a folder.
    static void sendAll(const fs::path& to)
    {
        fs::create_directories(to);
        exchange::recordSendLevel(exchange::readLevel());
        const std::optional<engine::Condition> rows = exchange::recordedRows();
        exchange::SendJob job;
        job.items = exchange::sendItems(exchange::SendWalk::BaseTables);
        job.folder = to;
        job.rows = rows && *rows ? &*rows : nullptr;
        exchange::sendTables(job);
    }

    static std::vector<std::string> baseTables()
    {
        std::vector<std::string> t = exchange::choiceTables();
        t.erase(t.begin());
        return t;
    }

    fs::path folder;
};

TEST_F(ReceiveTest, ASchoolsSendReceivedAtProvinceAndTheProvincesAtNationalGiveTheSameRows)
{
    const School own{"10001", "甲大学", "11"};
    const School other{"10002", "乙大学", "11"};
    addSchool(own, "J1");
    addSchool(other);
    for (const std::string& t : baseTables()) {
        addRows(t, own);
        addRows(t, other);
    }
    setLevel("3", "11", "北京", "10001");
    const fs::path schoolSend = root / "school-send";
    sendAll(schoolSend);
    std::map<std::string, std::vector<std::string>> sent;
    for (const std::string& t : exchange::choiceTables())
        sent[t] = rowsOf(t, "10001");
    EXPECT_NE(sent["gjj91"].front().find("说明10001：多行\n备注"), std::string::npos);

    TempDir province;
    useRoot(province.path());
    const School theirs{"10005", "戊大学", "11"};
    addSchool(theirs);
    addRows("gjj231", theirs);
    setLevel("2", "11", "北京");
    receiveAll(schoolSend);
    for (const std::string& t : exchange::choiceTables())
        EXPECT_EQ(rowsOf(t, "10001"), sent[t]) << t;
    EXPECT_TRUE(rowsOf("gjj231", "10002").empty());
    EXPECT_EQ(rowsOf("gjj231", "10005").size(), 3u);
    EXPECT_EQ(log().front(), std::string(30, ' ') + "[ 高基11--->gjj11 数据接收报告 ]");

    const fs::path provinceSend = province.path() / "province-send";
    sendAll(provinceSend);
    std::map<std::string, std::vector<std::string>> provinceRows;
    for (const std::string& t : exchange::choiceTables())
        provinceRows[t] = rowsOf(t, "10005");

    TempDir national;
    useRoot(national.path());
    setLevel("1", "00", "全国");
    receiveAll(provinceSend);
    for (const std::string& t : exchange::choiceTables()) {
        EXPECT_EQ(rowsOf(t, "10001"), sent[t]) << t;
        EXPECT_EQ(rowsOf(t, "10005"), provinceRows[t]) << t;
    }
    // a second pass replaces every school by the same rows
    receiveAll(provinceSend);
    for (const std::string& t : exchange::choiceTables())
        EXPECT_EQ(rowsOf(t, "10001"), sent[t]) << t;
    EXPECT_TRUE(logHas("已覆盖==>代码(10001)—>甲大学"));
    EXPECT_TRUE(logHas("已覆盖==>代码(10005)—>戊大学"));
}

TEST_F(ReceiveTest, TheReceiptReportMarksNewOverwrittenPossibleDuplicateAndMissingCodes)
{
    setLevel("1", "00", "全国");
    const School same{"10001", "甲大学"}, renamed{"10002", "乙大学"}, fresh{"10003", "丙大学"};
    for (const School& s : {same, renamed, fresh})
        addSchool(s);
    addRows("gjj231", same, 1);
    addRows("gjj231", renamed, 1);
    const std::vector<std::string> renamedRows = rowsOf("gjj231", "10002");
    incoming(folder, "gjj231",
             {{"10001", "  甲大学  "}, {"10002", "乙大学分校"}, {"10003", "丙大学"}, {"10004", "丁大学"}});
    receiveAll(folder);
    EXPECT_EQ(tableReport("gjj231"),
              (std::vector<std::string>{
                  "机中原有的数据—>              单位总数[         2]个",
                  "本次接收的数据(含覆盖数据)—>  单位总数[         2]个",
                  "本次覆盖的数据—>              单位总数[         1]个",
                  "本次接收的数据(不含覆盖数据)—>单位总数[         1]个",
                  "",
                  "%%标记‘已覆盖’时,此单位数据在本机中已经存在,并被新接收的此单位的数据覆盖%%",
                  "%%标记‘可能重代码’时,在本机中有相同学校代码数据,但学校名称或省码不同,未被系统接收%%",
                  "           %% 请用Harnel统一制定的学校编码置换待接收目录数据中5位学校代码 %%",
                  "%%标记‘缺代码’时，此单位有该表数据,但在高基11(代码)表中无此单位的代码,未被系统接收%%",
                  "",
                  "已覆盖==>代码(10001)—>  甲大学",
                  "可能重代码==>代码(10002)—>乙大学分校",
                  "缺代码==>代码(10004)—>丁大学",
              }));
    EXPECT_EQ(rowsOf("gjj231", "10001"), rowsOf("gjj231", "10001", folder));
    EXPECT_EQ(rowsOf("gjj231", "10002"), renamedRows);
    EXPECT_EQ(rowsOf("gjj231", "10003"), rowsOf("gjj231", "10003", folder));
    EXPECT_TRUE(rowsOf("gjj231", "10004").empty());
    // the tables whose files are missing say so and the run goes on
    EXPECT_TRUE(logHas("??[" + (folder / "gjj211.dbf").string() + "] 不存在  无法接收??"));
    EXPECT_TRUE(logHas("请先将此表数据拷入[" + folder.string() + "]目录中 再做接收"));

    // the one-table run: its own count labels, a fresh log
    receiveOne("gjj231", folder);
    const auto l = log();
    ASSERT_GE(l.size(), 7u);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], "");
    EXPECT_EQ(l[2], "gjj231.dbf===>数据接收报告");
    EXPECT_EQ(l[3], "机中原有的数据—>            单位总数[         3]个");
    EXPECT_EQ(l[4], "本次接收的数据(含覆盖数据)—>单位总数[         2]个");
    EXPECT_EQ(l[5], "本次覆盖的数据—>            单位总数[         2]个");
}

TEST_F(ReceiveTest, EveryRowOfAReceivedCodeGoesFirstAndACodeWithoutAKeyRowIsReported)
{
    setLevel("1", "00", "全国");
    const School fresh{"10003", "丙大学"}, keyless{"10005", "戊大学"};
    addSchool(fresh);
    addSchool(keyless);
    addRows("gjj231", fresh, 3, false);  // rows left without their key row
    {
        engine::Table t = engine::Table::create(folder / "gjj231", model::layout("gjj231").fields);
        fillRows(t, "gjj231", fresh, 1);
        fillRows(t, "gjj231", keyless, 2, false);
        t.save();
    }
    receiveOne("gjj231", folder);
    EXPECT_EQ(rowsOf("gjj231", "10003"), rowsOf("gjj231", "10003", folder));
    EXPECT_TRUE(rowsOf("gjj231", "10005").empty());
    EXPECT_TRUE(logHas("缺关键行==>代码(10005)—>戊大学"));
    EXPECT_TRUE(logHas("        此单位有该表数据,但没有bh为'01'的记录,未被系统接收"));
    EXPECT_EQ(live("gjj231"), 2u);
    engine::Table after = engine::Table::open(engine::dataDir() / "gjj231");
    EXPECT_EQ(after.size(), 2u);  // packed
}

TEST_F(ReceiveTest, TheCodeMergeRefreshesKnownSchoolsAndNeverWritesTheIncomingFile)
{
    setLevel("1", "00", "全国");
    addSchool({"10001", "甲大学"}, "J1");
    addSchool({"10002", "乙大学"});
    {
        engine::setRoot(root.path() / "other");
        engine::ensureTree();
        model::installShipped();
        addSchool({"10001", "  甲大学"}, "J9");
        addSchool({"10002", "乙大学", "11", "12"});
        addSchool({"50003", "丙学院", "11", "41", "911"}, "J3");
        addSchool({"", "无代码"});
        copyTable("gjj11", folder);
        engine::setRoot(root.path());
    }
    const std::string before = bytes(folder / "gjj11.dbf");
    exchange::mergeCodes(exchange::codeMerge("rececd_n"), folder, folder.string());
    EXPECT_EQ(bytes(folder / "gjj11.dbf"), before);
    const auto l = log();
    ASSERT_GE(l.size(), 30u);
    EXPECT_EQ(l[0], std::string(30, ' ') + "[ 高基11--->gjj11 数据接收报告 ]");
    EXPECT_EQ(l[1], "机中原有的数据—>            单位总数[         2]个");
    EXPECT_EQ(l[3], "        其中普通高校单位数[         2]个   其中普通高校中计校数学校[         2]所");
    EXPECT_EQ(l[6], "本次接收的数据(含覆盖数据)—>单位总数[         2]个");
    EXPECT_EQ(l[9], "        其中成人高校单位数[         1]个   其中成人高校中计校数学校[         1]所");
    EXPECT_EQ(l[11], "本次覆盖的数据—>            单位总数[         1]个");
    EXPECT_EQ(l[16], "本次接收的数据(不含覆盖数据)—>单位总数[         1]个");
    EXPECT_EQ(l[21], "");
    EXPECT_EQ(l[22], "%%标记‘已覆盖’时，此单位数据在本机中已经存在，并被新接收的此单位的数据覆盖%%");
    EXPECT_EQ(l[26], "已覆盖==>代码(10001)—>甲大学");
    const std::string pad(54, ' ');
    EXPECT_EQ(l[27], "可能重代码==>待接收数据 代码(10002)—>(乙大学" + pad + ")—>省市 11");
    EXPECT_EQ(l[28], "可能重代码==>待接收数据 代码(10002)—>办学类型(12)—> 学校举办者 360");
    EXPECT_EQ(l[29], "可能重代码==>本机库中数据 代码(10002)—>(乙大学" + pad + ")—>省市 11");
    EXPECT_EQ(l[30], "可能重代码==>本机库中数据 代码(10002)—>办学类型(11)—> 学校举办者 360");

    engine::Table t = model::openTable("gjj11");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t.record(0).text("xxmc").substr(0, 9), "甲大学");  // no leading blanks
    EXPECT_EQ(t.record(0).trimmed("tbr"), "填表人10001");
    EXPECT_EQ(t.record(0).trimmed("jgdm"), "J1");  // kept
    EXPECT_EQ(t.record(1).trimmed("bxlx"), "11");  // the possible duplicate is left alone
    EXPECT_EQ(t.record(2).trimmed("xxdm"), "50003");
    EXPECT_EQ(t.record(2).trimmed("jgdm"), "J3");  // a new school comes whole
}

// A receive writes a table of ours with the permissions it had; one
// without write permission is not replaced, and the receive names it: the
// code merge as the table a run cannot fill (a run writes it as its line),
// the merge of a base table in its receipt report.
TEST_F(ReceiveTest, AReceiveKeepsThePermissionsOfOurTableAndLeavesAReadOnlyOneAsItIs)
{
    setLevel("1", "00", "全国");
    addSchool({"10001", "甲大学"});
    {
        engine::setRoot(root.path() / "other");
        engine::ensureTree();
        model::installShipped();
        addSchool({"10002", "乙大学"});
        copyTable("gjj11", folder);
        engine::setRoot(root.path());
    }
    incoming(folder, "gjj231", {{"10001", "甲大学"}});
    struct Case {
        const char* table;
        std::function<void()> receive;
        bool reported;  // in the receipt report, else thrown
    };
    for (const Case& c : std::vector<Case>{
             {"gjj11", [&] { exchange::mergeCodes(exchange::codeMerge("rececd_n"), folder, folder.string()); }, false},
             {"gjj231", [&] { receiveOne("gjj231", folder); }, true},
         }) {
        SCOPED_TRACE(c.table);
        const fs::path file = engine::dataDir() / (std::string(c.table) + ".dbf");
        const auto mode = [&] { return fs::status(file).permissions(); };
        fs::permissions(file, static_cast<fs::perms>(0640));
        const std::string before = bytes(file);
        c.receive();
        EXPECT_NE(bytes(file), before);
        EXPECT_EQ(mode(), static_cast<fs::perms>(0640));

        // received again: the same rows would be written over it
        fs::permissions(file, static_cast<fs::perms>(0444));
        const std::string kept = bytes(file);
        const std::string named =
            "表文件 " + file.string() + " 是只读的，未写入该表；要写入该表，请先给该文件加上写权限（取消只读），再重做这一步";
        clearLog();
        try {
            c.receive();
            EXPECT_TRUE(c.reported);
            EXPECT_TRUE(logHas("        " + named)) << ::testing::PrintToString(log());
        } catch (const engine::UnfitTable& e) {
            EXPECT_FALSE(c.reported);
            EXPECT_EQ(e.file(), file);
            EXPECT_EQ(e.what(), named);
        }
        EXPECT_EQ(bytes(file), kept);
        EXPECT_EQ(mode(), static_cast<fs::perms>(0444));
    }
}

TEST_F(ReceiveTest, ACodeTwiceAmongTheAcceptedRowsRefusesTheWholeFile)
{
    setLevel("2", "11", "北京");
    incoming(folder, "gjj11", {});
    {
        engine::Table t = engine::Table::open(folder / "gjj11", engine::OpenMode::Exclusive);
        for (const char* prov : {"11", "11", "12"}) {
            engine::Record r = t.appendBlank();
            r.setText("xxdm", std::string(prov) == "12" ? "10009" : "10003");
            r.setText("provcode", prov);
        }
        t.save();
    }
    const std::string ours = bytes(engine::dataDir() / "gjj11.dbf");
    exchange::mergeCodes(exchange::codeMerge("rececd_n"), folder, folder.string());
    EXPECT_TRUE(logHas("????[" + (folder / "gjj11").string() + "]  表内数据有重复记录 接收失败????"));
    EXPECT_TRUE(logHas(std::string(20, ' ') + "请删除重复记录后,再做接收!"));
    EXPECT_EQ(bytes(engine::dataDir() / "gjj11.dbf"), ours);
}

TEST_F(ReceiveTest, TheLevelAndTheKindsChooseWhatIsCountedAndReceived)
{
    for (const char* c : {"10001", "10002", "80003", "60004"})
        addSchool({c, std::string("学校") + c, c[4] == '2' ? "12" : "11"});
    incoming(folder, "gjj231",
             {{"10001", "学校10001"}, {"10002", "学校10002", "12"}, {"80003", "学校80003"}, {"60004", "学校60004"}});
    struct Case {
        std::string level, dist, school, merge;
        std::set<std::string> received;
    };
    for (const Case& k : std::vector<Case>{{"3", "11", "10001", "recej_n", {"10001"}},
                                           {"3", "11", "", "recej_n", {}},
                                           {"2", "11", "", "recej_n", {"10001", "80003", "60004"}},
                                           {"1", "00", "", "recej_nt", {"10001", "10002"}},
                                           {"1", "00", "", "recej_nt8", {"80003"}}}) {
        SCOPED_TRACE(k.level + k.school + k.merge);
        {
            engine::Table t = model::openTable("gjj231", engine::OpenMode::Exclusive);
            t.zap();
            t.save();
        }
        setLevel(k.level, k.dist, "", k.school);
        clearLog();
        exchange::mergeBaseTables(exchange::baseMerge(k.merge), folder, folder.string());
        EXPECT_EQ(codes("gjj231"), k.received);
        const auto r = tableReport("gjj231");
        ASSERT_GE(r.size(), 4u);
        EXPECT_EQ(r[3], "本次接收的数据(不含覆盖数据)—>单位总数[" + exchange::n10(k.received.size()) + "]个");
    }
}

TEST_F(ReceiveTest, TheEarlierReceivesRefusePresentSchoolsOrTakeOnlyLocalInstitutions)
{
    setLevel("2", "11", "北京");
    const School central{"10001", "甲大学", "11", "11", "360"}, local{"10002", "乙大学", "11", "11", "911"};
    addSchool(central);
    addSchool(local);
    addRows("gjj211", central, 1);
    addRows("gjj211", local, 1);
    incoming(folder, "gjj211", {central, local});

    // recejbfg: present schools stay as stored; the missing gjj212.dbf ends the run
    exchange::mergeBaseTables(exchange::baseMerge("recejbfg"), folder, folder.string());
    EXPECT_EQ(tableReport("gjj211"),
              (std::vector<std::string>{
                  "机中原有的数据—>            单位总数[         2]个",
                  "本次接收的数据—>            单位总数[         0]个",
                  "",
                  "           %%下列单位数据未被系统接收%%",
                  "%%标记‘已存在’时，此单位数据在本机中已经存在，请将其删除后再做接收%%",
                  "%%标记‘缺代码’时，此单位有该表数据,但在高基11(代码)表中无此单位的代码,未被系统接收%%",
                  "",
                  "已存在==>代码(10001)—>甲大学",
                  "已存在==>代码(10002)—>乙大学",
              }));
    EXPECT_EQ(log().back(), "请先将此表数据拷入[" + folder.string() + "]目录中 再做接收");
    EXPECT_TRUE(logHas("??[" + (folder / "gjj212.dbf").string() + "] 不存在  无法接收??"));
    EXPECT_TRUE(tableReport("gjj213").empty());

    // recejdf: the central sponsor is neither counted nor replaced
    clearLog();
    exchange::mergeBaseTables(exchange::baseMerge("recejdf"), folder, folder.string());
    const auto r = tableReport("gjj211");
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(r[1], "本次接收的数据(含覆盖数据)—>  单位总数[         1]个");
    EXPECT_TRUE(logHas("已覆盖==>代码(10002)—>乙大学"));
    EXPECT_FALSE(logHas("已覆盖==>代码(10001)—>甲大学"));

    // an incoming table with one field more: the structure line, nothing received
    incoming(folder, "gjj211", {local}, [] {
        engine::Structure s = model::layout("gjj211").fields;
        s.push_back(engine::N("x99", 5));
        return s;
    }());
    const std::string ours = bytes(engine::dataDir() / "gjj211.dbf");
    exchange::mergeBaseTables(exchange::baseMerge("recejdf"), folder, folder.string());
    EXPECT_TRUE(logHas("????[" + (folder / "gjj211.dbf").string() + "] 与本机的该表结构不匹配 接收失败????"));
    EXPECT_EQ(bytes(engine::dataDir() / "gjj211.dbf"), ours);
}

TEST_F(ReceiveTest, TheEarlierCodeReceiveOverwritesASchoolByItsCodeAlone)
{
    setLevel("1", "00", "全国");
    addSchool({"10001", "甲大学"}, "J1");
    addSchool({"50002", "乙学院", "11", "41", "911"});
    {
        engine::setRoot(root.path() / "other");
        engine::ensureTree();
        model::installShipped();
        addSchool({"10001", "甲大学新", "11", "12"}, "J9");  // another name and type: still the same school
        addSchool({"10003", "丙大学"});
        addSchool({"90004", "丁机构", "11", "11", "999"});
        addSchool({"", "无代码"});
        copyTable("gjj11", folder);
        engine::setRoot(root.path());
    }
    exchange::mergeCodes(exchange::codeMerge("rececd"), folder, folder.string());
    const std::string in(33, ' ');
    auto block = [&](const std::string& label, std::vector<int> n) {
        std::vector<std::string> b = {label + exchange::n10(static_cast<std::size_t>(n[0])) + "]个"};
        const std::vector<std::pair<const char*, const char*>> subs = {
            {"其中科研机构单位数[", "]所"},       {"其中普通高校单位数[", "]个"}, {"其中普通高校中计校数学校[", "]所"},
            {"其中成人高校单位数[", "]个"},       {"其中成人高校中计校数学校[", "]所"},
            {"其中民办的其他高等教育机构数[", "]所"}};
        for (std::size_t i = 0; i < subs.size(); ++i)
            b.push_back(in + subs[i].first + exchange::n10(static_cast<std::size_t>(n[i + 1])) + subs[i].second);
        return b;
    };
    std::vector<std::string> expected = {std::string(30, ' ') + "[ 高基11--->gjj11 数据接收报告 ]"};
    for (const auto& b : {block("机中原有的数据—>            单位总数[", {2, 0, 1, 1, 1, 1, 0}),
                          block("本次接收的数据(含覆盖数据)—>单位总数[", {3, 0, 2, 2, 0, 0, 1}),
                          block("本次覆盖的数据—>            单位总数[", {1, 0, 1, 1, 0, 0, 0})})
        expected.insert(expected.end(), b.begin(), b.end());
    expected.insert(expected.end(),
                    {"", "%%标记‘已覆盖’时，此单位数据在本机中已经存在，并被新接收的此单位的数据覆盖%%", "",
                     "已覆盖==>代码(10001)—>甲大学新", "        代码(10001)—>甲大学",
                     "          已被 (10001)—>甲大学新" + std::string(52, ' ') + "  覆盖"});
    EXPECT_EQ(log(), expected);

    engine::Table t = model::openTable("gjj11");
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t.record(0).trimmed("xxmc"), "甲大学新");
    EXPECT_EQ(t.record(0).trimmed("bxlx"), "12");
    EXPECT_EQ(t.record(0).trimmed("jgdm"), "J1");  // kept
    EXPECT_EQ(codes("gjj11"), (std::set<std::string>{"10001", "50002", "10003", "90004"}));
}

TEST_F(ReceiveTest, TheEarlierCodeReceiveTellsTheReplacedNameOnlyOfARenamedSchool)
{
    setLevel("1", "00", "全国");
    addSchool({"10001", "甲大学"});
    addSchool({"10002", "乙大学"});
    {
        engine::setRoot(root.path() / "other");
        engine::ensureTree();
        model::installShipped();
        addSchool({"10001", "甲大学"});
        addSchool({"10002", "乙大学新"});
        copyTable("gjj11", folder);
        engine::setRoot(root.path());
    }
    exchange::mergeCodes(exchange::codeMerge("rececd"), folder, folder.string());
    const auto l = log();
    const auto from = std::find(l.begin(), l.end(), "已覆盖==>代码(10001)—>甲大学");
    ASSERT_NE(from, l.end());
    EXPECT_EQ(std::vector<std::string>(from, l.end()),
              (std::vector<std::string>{"已覆盖==>代码(10001)—>甲大学", "已覆盖==>代码(10002)—>乙大学新",
                                        "        代码(10002)—>乙大学",
                                        "          已被 (10002)—>乙大学新" + std::string(52, ' ') + "  覆盖"}));
}

TEST_F(ReceiveTest, TheEarlierCodeReceiveRefusesMissingDoubledAndOtherFiles)
{
    setLevel("1", "00", "全国");
    addSchool({"10001", "甲大学"});
    const std::string bracket = (folder / "gjj11").string();
    struct Case {
        const char* what;
        std::function<void()> make;
        std::vector<std::string> lines;  // below the title
    };
    const std::vector<Case> cases = {
        {"missing", [] {},
         {"", (folder / "gjj11.dbf").string() + "--->不存在，无法接收！",
          "gjj11--->请先将该表数据拷入[" + folder.string() + "]目录中，再做接收！"}},
        {"a code twice",
         [&] {
             engine::Table t = engine::Table::create(folder / "gjj11", model::layout("gjj11").fields);
             for (int i = 0; i < 2; ++i)
                 t.appendBlank().setText("xxdm", "10003");
             t.save();
         },
         {"", "????[" + bracket + "]  表内数据有重复记录 接收失败????", "",
          std::string(20, ' ') + "请删除重复记录后,再做接收!"}},
        {"one field more",
         [&] {
             engine::Structure s = model::layout("gjj11").fields;
             s.push_back(engine::N("x99", 5));
             engine::Table t = engine::Table::create(folder / "gjj11", s);
             t.appendBlank().setText("xxdm", "10003");
             t.save();
         },
         {"", "????[" + bracket + "] 与本机的该表结构不匹配 接收失败????"}},
    };
    const std::string ours = bytes(engine::dataDir() / "gjj11.dbf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(folder / "gjj11.dbf");
        c.make();
        exchange::mergeCodes(exchange::codeMerge("rececd"), folder, folder.string());
        auto l = log();
        ASSERT_GT(l.size(), c.lines.size());
        EXPECT_EQ(std::vector<std::string>(l.begin() + 1, l.begin() + 1 + static_cast<long>(c.lines.size())), c.lines);
        EXPECT_EQ(bytes(engine::dataDir() / "gjj11.dbf"), ours);
    }
}

TEST_F(ReceiveTest, TheEarlierBaseReceiveReplacesPresentSchoolsAndStopsAtAMissingFile)
{
    setLevel("1", "00", "全国");
    const School own{"10001", "甲大学"}, fresh{"10002", "乙大学"};
    addSchool(own);
    addSchool(fresh);
    addRows("gjj211", own, 2);
    addRows("gjj213", own, 1);
    incoming(folder, "gjj211", {{"10001", "甲大学(新)"}, fresh, {"10009", "庚大学"}});
    incoming(folder, "gjj213", {fresh});  // after the missing gjj212: never read
    const std::string gjj213 = bytes(engine::dataDir() / "gjj213.dbf");

    exchange::mergeBaseTables(exchange::baseMerge("recej"), folder, folder.string());
    EXPECT_EQ(tableReport("gjj211"),
              (std::vector<std::string>{
                  "机中原有的数据—>            单位总数[         1]个",
                  "本次接收的数据(含覆盖数据)—>单位总数[         2]个",
                  "本次覆盖的数据—>            单位总数[         1]个",
                  "",
                  "%%标记‘已覆盖’时，此单位数据在本机中已经存在，并被覆盖%%",
                  "%%标记‘缺代码’时，此单位有该表数据,但在11(代码)表中无此单位的代码,未被系统接收%%",
                  "",
                  "已覆盖==>代码(10001)—>甲大学(新)",
                  "缺代码==>代码(10009)—>庚大学",
              }));
    EXPECT_EQ(rowsOf("gjj211", "10001"), rowsOf("gjj211", "10001", folder));  // replaced whole
    EXPECT_EQ(rowsOf("gjj211", "10002").size(), 3u);
    EXPECT_TRUE(rowsOf("gjj211", "10009").empty());
    EXPECT_TRUE(logHas("??[" + (folder / "gjj212.dbf").string() + "] 不存在  无法接收??"));
    EXPECT_EQ(log().back(), "请先将此表数据拷入[" + folder.string() + "]目录中 再做接收");
    EXPECT_EQ(bytes(engine::dataDir() / "gjj213.dbf"), gjj213);
}

// A table of ours that a receive cannot read (cut short, held by another
// program, one this user may not read) is one line of the receipt report
// after an empty one: its file, what is wrong, that the table was not
// received, what to do. That table stays as it was and the receive goes on
// with its next table. Without gjj11 the merge of the base tables can judge
// no school, and receives none.
TEST_F(ReceiveTest, ATableOfOursThatCannotBeReadIsOneLineAndTheReceiveGoesOn)
{
    setLevel("1", "00", "全国");
    const School a{"10001", "甲大学"}, b{"10002", "乙大学"};
    addSchool(a);
    addSchool(b);
    const std::vector<std::string> tables = {"gjj222", "gjj231", "gjj232"};
    for (const std::string& t : tables) {
        addRows(t, a);
        incoming(folder, t, {b});
    }
    std::map<std::string, std::string> sound;
    for (const std::string t : {"gjj11", "gjj222", "gjj231", "gjj232"})
        sound[t] = bytes(engine::dataDir() / (t + ".dbf"));

    struct Damage {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::function<std::string(const fs::path&, bool exclusive)> fault;
        std::string remedy;
        bool anotherUser = false;  // the receive run by a user whom modes stop
    };
    const std::vector<Damage> damages = {
        {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 10); },
         [](const fs::path& f, bool) {
             return "文件 " + f.string() + " 不是有效的表文件：文件被截断（记录数与文件长度不符）";
         },
         "请从备份恢复该文件，或重新接收该表"},
        {"held by another program", [this](const fs::path& f) { lockByAnotherProgram(f); },
         [](const fs::path& f, bool exclusive) {
             return "表文件 " + f.string() + (exclusive ? " 正被使用，无法独占打开" : " 正被独占使用，无法打开");
         },
         "请先退出正在使用该表的程序，再重新运行"},
        {"not to be read by this user", [](const fs::path& f) { fs::permissions(f, fs::perms::none); },
         [](const fs::path& f, bool) { return "无法打开表文件 " + f.string() + "（没有访问权限）"; },
         "请更改该文件的权限，使本系统能读取它，再重新运行", true},
    };
    const auto appendAll = [&] { exchange::appendTables(exchange::appendReceive("recwtj"), folder, folder.string()); };
    struct Receive {
        const char* what;
        std::string table;  // ours that cannot be read
        std::function<void()> run;
        std::vector<std::pair<bool, std::string>> said;  // opened exclusively?, what the line says became of the step
        std::set<std::string> received;                  // the tables that take school b
    };
    const std::vector<Receive> receives = {
        {"the all-tables merge", "gjj231", [&] { receiveAll(folder); }, {{true, "表 gjj231 未接收"}},
         {"gjj222", "gjj232"}},
        {"the one-table merge", "gjj231", [&] { receiveOne("gjj231", folder); }, {{true, "表 gjj231 未接收"}}, {}},
        {"the unconditional receive", "gjj231", appendAll, {{true, "表 gjj231 未接收"}}, {"gjj222", "gjj232"}},
        {"the all-tables merge, gjj11", "gjj11", [&] { receiveAll(folder); },
         {{true, "表 gjj11 未接收"}, {false, "本次未接收任何基表"}}, {}},
        {"the unconditional receive, gjj11", "gjj11", appendAll, {{true, "表 gjj11 未接收"}},
         {"gjj222", "gjj231", "gjj232"}},
    };
    for (const Damage& d : damages)
        for (const Receive& r : receives) {
            SCOPED_TRACE(std::string(d.what) + ", " + r.what);
            releaseLock();
            for (const auto& [t, b0] : sound) {
                const fs::path f = engine::dataDir() / (t + ".dbf");
                fs::permissions(f, static_cast<fs::perms>(0644));
                writeFile(f, b0);
            }
            clearLog();
            const fs::path file = engine::dataDir() / (r.table + ".dbf");
            d.make(file);
            const std::string damaged = bytes(file);
            if (d.anotherUser)
                EXPECT_TRUE(asAnotherUser(r.run));
            else
                EXPECT_NO_THROW(r.run());

            const std::vector<std::string> l = log();
            for (const auto& [exclusive, left] : r.said) {
                const std::string line = d.fault(file, exclusive) + "，" + left + "；" + d.remedy;
                const auto at = std::find(l.begin(), l.end(), line);
                ASSERT_NE(at, l.end()) << line << "\n" << ::testing::PrintToString(l);
                EXPECT_EQ(std::count(l.begin(), l.end(), line), 1);
                ASSERT_NE(at, l.begin());
                EXPECT_EQ(*(at - 1), "");
            }
            fs::permissions(file, static_cast<fs::perms>(0644));
            EXPECT_EQ(bytes(file), damaged);
            for (const std::string& t : tables)
                if (t != r.table)
                    EXPECT_EQ(codes(t).count(b.code), r.received.count(t)) << t;
        }
}

}  // namespace
}  // namespace qv::test
