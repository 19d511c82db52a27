// The completeness check chkgjint.
#include "checks/students.h"

#include "model/progs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace qv::checks::test {
namespace {

const char* const kTables[] = {"gjj211", "gjj212", "gjj213", "gjj214", "gjj221", "gjj222", "gjj231",
                               "gjj232", "gjj24",  "gjj25",  "gjj261", "gjj262", "gjj263", "gjj264",
                               "gjj27",  "gjj28",  "gjj31",  "gjj32",  "gjj33",  "gjj34",  "gjj35",
                               "gjj36",  "gjj37",  "gjj38",  "gjj411", "gjj412", "gjj42",  "gjj91"};

bool perMajor(const std::string& t)
{
    return t == "gjj211" || t == "gjj212" || t == "gjj213" || t == "gjj214" || t == "gjj25";
}

// A key row of a school in a table.
void key(StudentRoot& r, const std::string& table, const std::string& code, const Fields& fields = {})
{
    Fields f = fields;
    if (perMajor(table))
        f["zydm"] = "001";
    r.row(table, code, perMajor(table) ? "" : "01", {}, f);
}

std::string w8(int n)
{
    char b[16];
    std::snprintf(b, sizeof b, "%8d", n);
    return b;
}

struct Counts {
    int all = 0, t10 = 0, t11 = 0, t12 = 0, t13 = 0, t14 = 0, t21 = 0, t22 = 0;
    int t41 = 0, t42 = 0, t43 = 0, t44 = 0, t45 = 0, t46 = 0, t49 = 0, t51 = 0, privRegular = 0, privAdult = 0;
};

// The count block as the log holds it (trailing blanks removed).
std::vector<std::string> block(const Counts& c)
{
    std::vector<std::string> b = {
        "本套数据中收录的单位总数☆☆>[" + w8(c.all) + "]个    培养研究生的科研机构☆☆☆☆☆>[" + w8(c.t10) + "]所",
        "普通高等学校☆☆☆☆☆☆☆☆>[" + w8(c.t11 + c.t12 + c.t13 + c.t14) + "]所    其中：民办普通高校◇◇◇◇◇◇>[" +
            w8(c.privRegular) + "]所",
        "  本科院校◇◇◇◇◇◇◇◇◇>[" + w8(c.t11 + c.t12) + "]所    专科院校◇◇◇◇◇◇◇◇◇◇◇>[" + w8(c.t13 + c.t14) + "]所",
        "  其中：高等职业学校◇◇◇◇>[" + w8(c.t14) + "]所",
        "  另有普通高校其他机构◇◇◇>[" + w8(c.t21 + c.t22) + "]个    其中：独立学院◇◇◇◇◇◇◇◇>[" + w8(c.t22) + "]",
        "成人高等学校☆☆☆☆☆☆☆☆>[" + w8(c.t41 + c.t42 + c.t43 + c.t44 + c.t45 + c.t46) +
            "]所    其中：民办成人高校◇◇◇◇◇◇>[" + w8(c.privAdult) + "]所",
        "  职工高校◇◇◇◇◇◇◇◇◇>[" + w8(c.t41) + "]所    农民高校◇◇◇◇◇◇◇◇◇◇◇>[" + w8(c.t42) + "]所",
        "  管理干部学院◇◇◇◇◇◇◇>[" + w8(c.t43) + "]所    教育学院◇◇◇◇◇◇◇◇◇◇◇>[" + w8(c.t44) + "]所",
        "  独立函授学院◇◇◇◇◇◇◇>[" + w8(c.t45) + "]所    广播电视大学◇◇◇◇◇◇◇◇◇>[" + w8(c.t46) + "]所",
        "  另有成人高校其他机构◇◇◇>[" + w8(c.t49) + "]个",
        "民办的其他高等教育机构☆☆☆>[" + w8(c.t51) + "]所",
    };
    return b;
}

const std::string kHeader = std::string(40, ' ') + "《高等教育基层统计报表》数据完整性检测报告";
const std::string kMissing = "%%本表中不包含下列单位数据，请检查是否合理或遗漏%%";

// The lines of one table's part of the report: from its title to the next title.
std::vector<std::string> part(const std::vector<std::string>& log, const std::string& table)
{
    const std::string title = table + ".dbf===>数据完整性检测报告";
    auto b = std::find(log.begin(), log.end(), title);
    if (b == log.end())
        return {};
    auto e = std::find_if(b + 1, log.end(), [](const std::string& l) {
        return l.find(".dbf===>数据完整性检测报告") != std::string::npos;
    });
    if (e != log.end())
        --e;  // the blank line before the next title
    return {b, e};
}

std::vector<std::string> partOf(const std::string& table, const Counts& c, const std::vector<std::string>& missing)
{
    std::string rule;
    for (int i = 0; i < 28; ++i)
        rule += "≈";
    std::vector<std::string> p = {table + ".dbf===>数据完整性检测报告", rule, "", ""};
    for (const std::string& l : block(c))
        p.push_back(l);
    p.push_back("");
    if (!missing.empty()) {
        p.push_back(kMissing);
        for (const std::string& m : missing)
            p.push_back(m);
    }
    return p;
}

void emptyTables(StudentRoot& r)
{
    for (const char* t : kTables)
        r.table(t);
}

TEST(Completeness, SchoolsOnlyInOneTableAreListedUnderEveryOther)
{
    StudentRoot r;
    emptyTables(r);
    r.school("10001");
    r.school("10002", {{"bxlx", "13"}, {"xxjbz", "999"}});
    r.school("50001", {{"bxlx", "46"}});
    r.school("50002", {{"bxlx", "49"}});
    r.school("60001");
    r.school("80001");
    r.school("90001");
    for (const char* c : {"90001", "80001", "60001", "50002", "50001", "10002", "10001"})
        key(r, "gjj91", c);

    Counts all;
    all.all = 7;
    all.t10 = 1;
    all.t11 = 1;
    all.t13 = 1;
    all.privRegular = 1;
    all.t46 = 1;
    all.t49 = 1;
    all.t51 = 1;
    std::vector<std::string> missing;
    for (const char* c : {"10001", "10002", "50001", "50002", "60001", "80001", "90001"})
        missing.push_back(std::string("学校(") + c + ")┄┄>测试学校" + c);

    progs::run("chkgjint");
    const std::vector<std::string> log = r.log();
    std::vector<std::string> head = {kHeader, ""};
    for (const std::string& l : block(all))
        head.push_back(l);
    head.push_back("");
    head.push_back("");
    ASSERT_GE(log.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + static_cast<long>(head.size())), head);

    for (const char* t : kTables)
        EXPECT_EQ(part(log, t), std::string(t) == "gjj91" ? partOf(t, all, {}) : partOf(t, Counts{}, missing)) << t;
    EXPECT_EQ(log.back(), "");  // gjj91, the last part, lacks no school
}

TEST(Completeness, HeaderOfTheFirstTableAndKeyRowsCountedAsTheyStand)
{
    StudentRoot r;
    emptyTables(r);
    r.school("10001");
    r.school("10002");
    for (const char* t : kTables)
        key(r, t, "10001");
    key(r, "gjj231", "10002", {{"bxlx", "22"}});
    key(r, "gjj31", "10002", {{"bxlx", "21"}});
    key(r, "gjj24", "10002");
    key(r, "gjj24", "10002");
    r.row("gjj24", "10002", "02", {});  // not a key row

    progs::run("chkgjint");
    const std::vector<std::string> log = r.log();
    Counts gathered;
    gathered.all = 2;
    gathered.t11 = 1;
    gathered.t22 = 1;  // as gjj231 carries it, the earlier table
    EXPECT_EQ(std::vector<std::string>(log.begin() + 2, log.begin() + 13), block(gathered));

    Counts one;
    one.all = 1;
    one.t11 = 1;
    const std::vector<std::string> lacks = {"学校(10002)┄┄>测试学校10002"};
    EXPECT_EQ(part(log, "gjj211"), partOf("gjj211", one, lacks));
    Counts t31 = one;
    t31.all = 2;
    t31.t21 = 1;
    EXPECT_EQ(part(log, "gjj31"), partOf("gjj31", t31, {}));
    Counts t24 = one;
    t24.all = 3;
    t24.t11 = 3;
    EXPECT_EQ(part(log, "gjj24"), partOf("gjj24", t24, {}));
}

TEST(Completeness, AMissingTableStopsTheCheck)
{
    StudentRoot r;
    emptyTables(r);
    r.school("10001");
    key(r, "gjj211", "10001");
    r.remove("gjj232");
    progs::run("chkgjint");
    EXPECT_EQ(r.log(), (std::vector<std::string>{kHeader, r.path("data", "gjj232") + ".dbf 不存在  无法检测"}));
}

TEST(Completeness, ATableItCannotReadStopsTheCheckWithItsLine)
{
    StudentRoot r;
    emptyTables(r);
    r.school("10001");
    key(r, "gjj211", "10001");
    const std::string file = r.path("data", "gjj232") + ".dbf";
    std::filesystem::resize_file(file, 20);
    progs::run("chkgjint");
    EXPECT_EQ(r.log(), (std::vector<std::string>{kHeader, "文件 " + file + " 不是有效的表文件：文件太短，无法检测；请从备份恢复该文件，或重新接收该表"}));
}

}  // namespace
}  // namespace qv::checks::test
