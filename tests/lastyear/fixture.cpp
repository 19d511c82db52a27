/*
 * Builds the two years of tables that the comparison tests run on, and damages them on request.
 * SetUp leaves last year's tables empty, the row helpers then open a table, append and save in one
 * call, so the program under test finds the data on disk. The damage cases edit a file's bytes
 * directly or hold a lock on it, and each can also word the fault that the program should report.
 * That lock lives in a static descriptor shared by the whole process, which is why releaseDamage()
 * must run before a locked table is used again and at the end of a test.
 */
#include "lastyear/fixture.h"

#include "engine/paths.h"
#include "lastyear/module.h"
#include "model/layout.h"
#include "model/msglog.h"
#include "shell/msgwin.h"

#include "engine/dbfbytes.h"
#include "support/tempdir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qv::lastyear::test {

namespace {

// The tables SetUp makes for last year. gjj41 is not among them, so tests that need it create it
// themselves.
const char* kTables[] = {"gjj231", "gjj261", "gjj31", "gjj36", "gjj37", "gjj411", "gjj412", "gjj42"};

}  // namespace

void Years::SetUp()
{
    ShellTest::SetUp();
    for (const char* t : kTables)
        model::createTable(model::layout(t), dir(Year::Last) / t).save();
    shell::registerMessageWindows();
    registerModule();
}

void Years::TearDown()
{
    // The locked descriptor is static and would outlive the test, keeping its file open and
    // locked, so it is closed before the base class tears down.
    releaseDamage();
    ShellTest::TearDown();
}

fs::path Years::dir(Year y)
{
    return y == Year::This ? engine::dataDir() : engine::lastYearDir();
}

void Years::row(Year y, const std::string& table, const School& s, const std::string& bh, const Cells& cells)
{
    // The table must exist already. It is opened and saved on each call, so rows stand in the file
    // in the order of the calls, which matters where a later row overrides an earlier one.
    engine::Table t = engine::Table::open(dir(y) / table, engine::OpenMode::Exclusive);
    engine::Record r = t.appendBlank();
    r.setText("xxdm", s.code);
    r.setText("xxmc", s.name.empty() ? "学校" + s.code : s.name);
    r.setText("bxlx", s.type);
    r.setText("xzlb", s.category);
    r.setText("xxjbz", s.sponsor);
    r.setText("bh", bh);
    for (const auto& [f, v] : cells)
        r.setNum(f, engine::Decimal::parse(v));
    t.save();
}

void Years::remove(Year y, const std::string& table)
{
    // The extension is added here because the other helpers pass table paths without it.
    fs::remove(dir(y) / (table + ".dbf"));
}

void Years::thresholds(const std::map<std::string, int>& values)
{
    engine::Table t = model::openTable("flag2", engine::OpenMode::Exclusive);
    for (const auto& [f, v] : values)
        t.record(0).setNum(f, engine::Decimal(v));
    t.save();
}

std::vector<std::string> Years::log()
{
    return model::MessageLog().lines();
}

void Years::gjj93(int records)
{
    engine::Table t = model::openTable("gjj93", engine::OpenMode::Exclusive);
    // Emptied first, so that the count is exactly `records` whatever an earlier call left.
    t.zap();
    for (int i = 0; i < records; ++i)
        t.appendBlank();
    t.save();
}

std::vector<bool> Years::flags93()
{
    engine::Table t = model::openTable("gjj93");
    std::vector<bool> out;
    for (std::size_t i = 0; i < t.size(); ++i)
        out.push_back(t.record(i).logical("x3"));
    return out;
}

void Years::fillListing(std::size_t n)
{
    engine::Table t = model::openTable("sndz", engine::OpenMode::Exclusive);
    t.zap();
    for (std::size_t i = 1; i <= n; ++i) {
        engine::Record r = t.appendBlank();
        r.setNum("编号", engine::Decimal(21));
        // The remainder keeps the code at five digits for large n: row 89999 gets 99999 and row
        // 90000 starts again at 10000.
        r.setText("学校代码", std::to_string(10000 + i % 90000));
        r.setText("学校名称", "学校");
        r.setText("内容", "在校生数（普通本科）");
        r.setText("上年", fixed(engine::Decimal(100), 10));
        r.setNum("增长率", engine::Decimal::parse("-12.5"));
    }
    t.save();
}

namespace {

// The lock of "another program": an open file description of its own.
int& otherProgramsLock()
{
    // -1 means that no lock is held. The function returns a reference so that callers can store a
    // new descriptor in it.
    static int fd = -1;
    return fd;
}

std::uint32_t recordCount(const fs::path& f)
{
    const std::string b = qv::test::readFile(f);
    std::uint32_t n = 0;
    // The count is the little-endian 32-bit number at bytes 4 to 7, so the loop takes the highest
    // byte first: 06 00 00 00 gives 6.
    for (int k = 3; k >= 0; --k)
        n = n << 8 | static_cast<unsigned char>(b[4 + static_cast<std::size_t>(k)]);
    return n;
}

void patch(const fs::path& f, std::size_t at, const std::string& bytes)
{
    std::string b = qv::test::readFile(f);
    // Overwrites as many bytes as it inserts, so the file keeps its length and only the header
    // disagrees with it.
    b.replace(at, bytes.size(), bytes);
    qv::test::writeFile(f, b);
}

}  // namespace

void releaseDamage()
{
    // Closing the only descriptor of the open file also drops its flock. With no lock held this
    // does nothing, so it may be called at any time.
    if (otherProgramsLock() >= 0)
        ::close(otherProgramsLock());
    otherProgramsLock() = -1;
}

const std::vector<Damage>& damages()
{
    // The order matters to callers that pair these entries with tables by index.
    static const std::vector<Damage> v = {
        {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 10); },
         [](const fs::path& f) { return "文件 " + f.string() + " 不是有效的表文件：文件被截断（记录数与文件长度不符）"; }},
        {"a header that counts a record fewer than the file holds",
         [](const fs::path& f) { patch(f, 4, qv::test::le32(recordCount(f) - 1)); },
         [](const fs::path& f) {
             // Must run before `make`: the header still holds the true count then. With 6 records
             // the line says 5 in the header and 6 in the file.
             const std::uint32_t held = recordCount(f);
             return "文件 " + f.string() + " 的记录数与文件长度不符：文件头记有 " + std::to_string(held - 1) +
                    " 条记录，文件中有 " + std::to_string(held) + " 条";
         }},
        {"a header that lies about the record length", [](const fs::path& f) { patch(f, 10, std::string("\x10\x00", 2)); },
         [](const fs::path& f) { return "文件 " + f.string() + " 不是有效的表文件：记录长度与字段宽度之和不符"; }},
        {"held by another program",
         [](const fs::path& f) {
             // An earlier lock is closed first, since storing the new descriptor would lose the
             // old one and leave its file locked.
             releaseDamage();
             otherProgramsLock() = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
             ASSERT_GE(otherProgramsLock(), 0);
             // flock belongs to the open file description, so this lock conflicts with a separate
             // open even within the same process. LOCK_NB makes a conflict fail the test instead
             // of hanging it.
             ASSERT_EQ(::flock(otherProgramsLock(), LOCK_EX | LOCK_NB), 0);
         },
         [](const fs::path& f) { return "表文件 " + f.string() + " 正被独占使用，无法打开"; }, true},
    };
    return v;
}

std::string unreadable(const Damage& damage, const std::string& fault, Year year)
{
    // A table in use needs no restoring, so the advice is the same for both years; the year
    // decides only for a damaged file.
    if (damage.busy)
        return fault + "，无法检测；请先退出正在使用该表的程序，再重新运行";
    return fault + "，无法检测；" + (year == Year::Last ? "请重新拷贝上年的该表" : "请从备份恢复该文件，或重新接收该表");
}

std::string rule()
{
    // The dash takes several bytes, so the string is built by appending; its length in bytes is
    // more than 68.
    std::string s;
    for (int i = 0; i < 68; ++i)
        s += "—";
    return s;
}

}  // namespace qv::lastyear::test
