// The mark of a file, by which a program knows a file of its own again on a
// copy of the install root: a copy keeps it when it keeps the bytes and the
// time, or the time cut to a coarser clock (100 ns, a microsecond, 10 ms, the
// second, two seconds either way); a file written since, or put back with
// other bytes or at another time, does not.
#include "engine/table.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>

namespace qv::engine {
namespace {

using test::TempDir;

void setTime(const fs::path& file, timespec t)
{
    const timespec times[2] = {t, t};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

constexpr std::int64_t kHalf = 500'000'000;
constexpr std::int64_t kFine = 123'456'789;

TEST(FileMark, ACopyKeepingTheBytesAndTheTimeBearsTheMark)
{
    const std::string bytes = "\x30\x7e\x0c\x1c" + std::string(400, ' ') + "\x1a";
    struct Case {
        const char* name;
        timespec was, copy;  // the time of the file marked, of its copy
        bool keeps;
        std::function<std::string(std::string)> bytes = [](std::string b) { return b; };
    };
    const std::vector<Case> cases = {
        {"to the nanosecond", {1700000001, kHalf}, {1700000001, kHalf}, true},
        {"to the second", {1700000001, kHalf}, {1700000001, 0}, true},
        {"to the even second below", {1700000001, kHalf}, {1700000000, 0}, true},
        {"to the even second above", {1700000001, kHalf}, {1700000002, 0}, true},
        {"to the even second above an even second", {1700000000, kHalf}, {1700000002, 0}, true},
        {"an even second two seconds later", {1700000000, 0}, {1700000002, 0}, false},
        {"an even second two seconds earlier", {1700000000, 0}, {1699999998, 0}, false},
        {"an even second more than two seconds away", {1700000001, kHalf}, {1700000004, 0}, false},
        {"to 100 ns (NTFS, SMB)", {1700000001, kFine}, {1700000001, 123'456'700}, true},
        {"to the microsecond (SMB)", {1700000001, kFine}, {1700000001, 123'456'000}, true},
        {"to 10 ms (exFAT)", {1700000001, kFine}, {1700000001, 120'000'000}, true},
        {"to the second, the seconds even", {1700000000, kFine}, {1700000000, 0}, true},
        {"to 100 ns above", {1700000001, kFine}, {1700000001, 123'456'800}, false},
        {"10 ms below the time cut to 10 ms", {1700000001, kFine}, {1700000001, 110'000'000}, false},
        {"the microsecond above, cut to 100 ns", {1700000001, kFine}, {1700000001, 123'457'000}, false},
        {"a nanosecond below", {1700000001, kFine}, {1700000001, kFine - 1}, false},
        {"to 10 ms of the second before", {1700000001, kFine}, {1700000000, 990'000'000}, false},
        {"another nanosecond", {1700000001, kHalf}, {1700000001, kHalf + 1}, false},
        {"another second, the nanoseconds kept", {1700000001, kHalf}, {1700000002, kHalf}, false},
        {"other bytes of the same size", {1700000001, kHalf}, {1700000001, kHalf}, false,
         [](std::string b) {
             b[8] ^= 1;
             return b;
         }},
        {"one byte more", {1700000001, kHalf}, {1700000001, kHalf}, false, [](std::string b) { return b + " "; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.path() / "gjj212.dbf", copy = dir.path() / "copy" / "gjj212.dbf";
        test::writeFile(file, bytes);
        setTime(file, c.was);
        const std::optional<FileMark> mark = fileMark(file);
        ASSERT_TRUE(mark);
        const std::string recorded = fileMarkText(*mark);
        EXPECT_TRUE(isRecordedFile(file, recorded));
        test::writeFile(copy, c.bytes(bytes));
        setTime(copy, c.copy);
        EXPECT_EQ(isRecordedFile(copy, recorded), c.keeps) << recorded;
    }
}

// A mark is a line of text; the identity of an earlier list (inode, size,
// time) is still read, and only the file itself has it.
TEST(FileMark, TheRecordedTextNamesTheFileByItsMarkOrByItsIdentity)
{
    TempDir dir;
    const fs::path file = dir.path() / "gjj91.fpt", copy = dir.path() / "copy.fpt";
    test::writeFile(file, std::string(512, '\0'));
    setTime(file, {1700000001, kHalf});
    const FileMark mark = fileMark(file).value();
    EXPECT_EQ(mark.size, 512u);
    EXPECT_EQ(mark.sec, 1700000001);
    EXPECT_EQ(mark.nsec, kHalf);
    const std::string text = fileMarkText(mark);
    EXPECT_EQ(text.substr(0, text.rfind(' ')), "512 1700000001 500000000");
    EXPECT_EQ(text.size() - text.rfind(' ') - 1, 16u) << text;

    fs::copy_file(file, copy);
    setTime(copy, {1700000001, kHalf});
    const std::string identity = fileIdText(fileId(file).value());
    EXPECT_TRUE(isRecordedFile(file, identity));
    EXPECT_FALSE(isRecordedFile(copy, identity));
    EXPECT_TRUE(isRecordedFile(copy, text));

    for (const std::string& other : {std::string(), std::string("512 1700000001 500000000"), text + " 1",
                                     text.substr(0, text.size() - 1), std::string("gjj91")})
        EXPECT_FALSE(isRecordedFile(file, other)) << other;
    EXPECT_FALSE(isRecordedFile(dir.path() / "gone.fpt", text));
    fs::create_symlink(file, dir.path() / "link.fpt");
    EXPECT_FALSE(isRecordedFile(dir.path() / "link.fpt", text));
    EXPECT_FALSE(fileMark(dir.path() / "link.fpt"));
    EXPECT_FALSE(fileMark(dir.path()));
}

}  // namespace
}  // namespace qv::engine
