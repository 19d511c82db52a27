// Who may read and write a table once it is saved: every writer that
// replaces a table keeps the permissions and owners of its files, a table
// its user may not write is refused before anything is written, and a table
// made where none was has what the umask gives. Tables made aside and put in
// place together follow the same rules, and nothing moves where one place is
// refused. A limit on file sizes ends a save with an error naming the file,
// never with the signal.
#include "child.h"
#include "engine/table.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>

namespace qv::engine {
namespace {

using test::TempDir;

Structure memoTable() { return {C("xxdm", 5), N("x1", 6), M("note")}; }

// A memo table of `n` records, each with a memo text.
void memoRows(const fs::path& path, int n)
{
    Table t = Table::create(path, memoTable());
    for (int i = 0; i < n; ++i) {
        Record r = t.appendBlank();
        r.setText("xxdm", std::to_string(10001 + i));
        r.setNum("x1", Decimal(n - i));
        r.setMemo("note", "第" + std::to_string(i) + "条备注");
    }
    t.save();
}

// Every file of a folder with its bytes, a folder in it as "<folder>".
std::map<std::string, std::string> filesIn(const fs::path& dir)
{
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out[e.path().filename().string()] = e.is_directory() ? "<folder>" : test::readFile(e.path());
    return out;
}

unsigned modeOf(const fs::path& p)
{
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// A writer that replaces the memo table "t" of a folder (which also holds
// the memo table "src").
struct Writer {
    const char* what;
    std::function<void(const fs::path&)> write;
};

std::function<void(const fs::path&)> edited(std::function<void(Table&)> change)
{
    return [change](const fs::path& d) {
        Table t = Table::open(d / "t", OpenMode::Exclusive);
        change(t);
        t.save();
    };
}

std::function<void(const fs::path&)> fromSource(std::function<void(Table&, const fs::path&)> op)
{
    return [op](const fs::path& d) {
        Table from = Table::open(d / "src");
        op(from, d / "t");
    };
}

const std::vector<Writer>& writers()
{
    const auto byCode = [](const Record& r) { return r.text("xxdm"); };
    static const std::vector<Writer> list = {
        {"save", edited([](Table& t) { t[0].setNum("x1", Decimal(99)); })},
        {"save keeping the memo file", edited([](Table& t) { t.appendBlank().setMemo("note", "新的"); })},
        {"save rebuilding the memo file", edited([](Table& t) {
             t.setDeleted(0, true);
             t.pack();
         })},
        {"commit of a buffer", [](const fs::path& d) {
             Table t = Table::open(d / "t", OpenMode::Exclusive);
             t.setBuffering(true);
             t[1].setText("xxdm", "20002");
             t.commit();
         }},
        {"zap", edited([](Table& t) { t.zap(); })},
        {"saveRecords", [](const fs::path& d) {
             Table t = Table::open(d / "t", OpenMode::Exclusive);
             const std::string rec(t.rawRecord(0), static_cast<std::size_t>(t.recordLength()));
             saveRecords(std::move(t), rec.data(), 1);
         }},
        {"saveAppending", [](const fs::path& d) {
             TableStream from = TableStream::open(d / "src");
             saveAppending(Table::open(d / "t", OpenMode::Exclusive), from, {Span{0, from.size()}},
                           [](const Record&, std::size_t, std::size_t) { return true; });
         }},
        {"create over it", [](const fs::path& d) { Table::create(d / "t", memoTable()); }},
        {"create and fill over it", [](const fs::path& d) {
             Table::create(d / "t", {C("xxdm", 5), M("note")}, [](Table& t) { t.appendBlank().setMemo("note", "填"); });
         }},
        {"copyTo into it", fromSource([](Table& from, const fs::path& to) { copyTo(from, to); })},
        {"sortTo into it", fromSource([byCode](Table& from, const fs::path& to) { sortTo(from, to, byCode); })},
        {"totalTo into it", fromSource([byCode](Table& from, const fs::path& to) { totalTo(from, to, byCode); })},
        {"a copy made aside put in its place", [](const fs::path& d) {
             TablesAside aside(d);
             Table from = Table::open(d / "src");
             copyTo(from, aside.made("t"));
             aside.place();
         }},
    };
    return list;
}

void prepare(const fs::path& d)
{
    memoRows(d / "t", 3);
    memoRows(d / "src", 2);
}

TEST(EngineAccess, EveryWriterKeepsThePermissionsOfTheTableAndOfItsMemoFile)
{
    for (const Writer& w : writers()) {
        for (const auto& [table, memo] : std::vector<std::pair<unsigned, unsigned>>{{0640, 0660}, {0600, 0604}}) {
            SCOPED_TRACE(std::string(w.what) + " " + std::to_string(table) + " " + std::to_string(memo));
            TempDir dir;
            prepare(dir.path());
            fs::permissions(dir / "t.dbf", static_cast<fs::perms>(table));
            fs::permissions(dir / "t.fpt", static_cast<fs::perms>(memo));
            const std::string before = test::readFile(dir / "t.dbf");
            w.write(dir.path());
            EXPECT_NE(test::readFile(dir / "t.dbf"), before);
            EXPECT_EQ(modeOf(dir / "t.dbf"), table);
            EXPECT_EQ(modeOf(dir / "t.fpt"), memo);
        }
    }
}

TEST(EngineAccess, ATableOrMemoFileWithoutWritePermissionIsRefusedNamingItAndNothingIsWritten)
{
    for (const Writer& w : writers()) {
        for (const char* readOnly : {"t.dbf", "t.fpt"}) {
            SCOPED_TRACE(std::string(w.what) + ", " + readOnly + " read-only");
            TempDir dir;
            prepare(dir.path());
            fs::permissions(dir / readOnly, static_cast<fs::perms>(0444));
            const auto before = filesIn(dir.path());
            try {
                w.write(dir.path());
                ADD_FAILURE() << "written";
            } catch (const UnfitTable& e) {
                EXPECT_EQ(e.file(), dir / "t.dbf");
                const std::string named = readOnly == std::string("t.dbf")
                                              ? "表文件 " + (dir / "t.dbf").string() + " 是只读的，"
                                              : "表文件 " + (dir / "t.dbf").string() + " 的备注文件 " +
                                                    (dir / "t.fpt").string() + " 是只读的，";
                EXPECT_EQ(std::string(e.what()),
                          named + "未写入该表；要写入该表，请先给该文件加上写权限（取消只读），再重做这一步");
            }
            EXPECT_EQ(filesIn(dir.path()), before);
            EXPECT_EQ(modeOf(dir / readOnly), 0444u);
        }
    }
}

// A table of upper-case names made anew takes the permissions of the old
// files under their new names.
TEST(EngineAccess, ATableMadeOverOneOfUpperCaseNamesKeepsItsPermissions)
{
    TempDir dir;
    memoRows(dir / "t", 2);
    fs::rename(dir / "t.dbf", dir / "T.DBF");
    fs::rename(dir / "t.fpt", dir / "T.FPT");
    fs::permissions(dir / "T.DBF", static_cast<fs::perms>(0640));
    fs::permissions(dir / "T.FPT", static_cast<fs::perms>(0600));
    Table::create(dir / "t", memoTable());
    EXPECT_EQ(modeOf(dir / "t.dbf"), 0640u);
    EXPECT_EQ(modeOf(dir / "t.fpt"), 0600u);
}

TEST(EngineAccess, ATableMadeWhereNoneWasHasWhatTheUmaskGives)
{
    for (const unsigned mask : {027u, 002u, 077u}) {
        SCOPED_TRACE(mask);
        TempDir dir;
        const mode_t was = ::umask(static_cast<mode_t>(mask));
        memoRows(dir / "t", 1);
        ::umask(was);
        EXPECT_EQ(modeOf(dir / "t.dbf"), 0666u & ~mask);
        EXPECT_EQ(modeOf(dir / "t.fpt"), 0666u & ~mask);
    }
}

// The superuser's save gives the new files the owner and group of the old;
// a user may not write a table of another user's that others may only read,
// even in a folder they may write, and is told that the file is not theirs
// to write (not that it is read-only).
TEST(EngineAccess, OwnersAreKeptAndAnotherUsersTableIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of another user are made by the superuser";
    const uid_t nobody = 65534;
    TempDir dir;
    prepare(dir.path());
    for (const char* f : {"t.dbf", "t.fpt"})
        ASSERT_EQ(::chown((dir / f).c_str(), nobody, nobody), 0);
    edited([](Table& t) { t.appendBlank().setMemo("note", "新的"); })(dir.path());
    for (const char* f : {"t.dbf", "t.fpt"}) {
        struct stat st {};
        ASSERT_EQ(::stat((dir / f).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, nobody) << f;
        EXPECT_EQ(st.st_gid, nobody) << f;
    }

    const std::string denied = " 当前用户无权写入，未写入该表；要写入该表，请以能写入该文件的用户运行本系统，或由该文件的"
                               "所有者给当前用户加上写权限，再重做这一步";
    for (const char* theirs : {"t.dbf", "t.fpt"}) {
        SCOPED_TRACE(theirs);
        TempDir open;
        prepare(open.path());
        fs::permissions(open.path(), fs::perms::all);
        if (theirs == std::string("t.fpt"))
            fs::permissions(open / "t.dbf", fs::perms::all);
        const std::string said = theirs == std::string("t.dbf")
                                     ? "表文件 " + (open / "t.dbf").string() + denied
                                     : "表文件 " + (open / "t.dbf").string() + " 的备注文件 " + (open / "t.fpt").string() + denied;
        const auto before = filesIn(open.path());
        test::Child child([&](const test::Child::Pause&) {
            if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                throw std::runtime_error("setuid");
            try {
                edited([](Table& t) { t[0].setNum("x1", Decimal(7)); })(open.path());
            } catch (const UnfitTable& e) {
                if (e.file() == open / "t.dbf" && e.what() == said)
                    return;
                std::fprintf(stderr, "%s\n", e.what());
            }
            throw std::runtime_error("not refused");
        });
        EXPECT_TRUE(child.succeeded());
        EXPECT_EQ(filesIn(open.path()), before);
    }
}

// In a child process whose files may not grow past a few kilobytes: a save
// of a table that grows past them, with the signal left as the engine sets
// it. What the child saw comes back as its exit status: 0 for the message
// that names the file and says it is too large.
int savedUnderLimit(const std::function<void()>& save, const std::vector<std::string>& named)
{
    test::Child child([&](const test::Child::Pause&) {
        rlimit small{};
        ::getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 8192;
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
            throw std::runtime_error("setrlimit");
        try {
            save();
        } catch (const TableError& e) {
            for (const std::string& file : named)
                if (std::string(e.what()) == "无法写入文件 " + file + "（文件太大）")
                    return;
            std::fprintf(stderr, "%s\n", e.what());
        }
        throw std::runtime_error("no message of a file too large");
    });
    return child.wait();
}

TEST(EngineAccess, AFileTooLargeIsAnErrorNamingTheFileAndLeavesTheOldOneAndNoOther)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> save;
        std::vector<std::string> files;  // one of which the message names
    };
    const std::vector<Case> cases = {
        {"a table grown",
         edited([](Table& t) {
             for (int i = 0; i < 1000; ++i)
                 t.appendBlank().setText("xxdm", std::to_string(i));
         }),
         {"t.dbf"}},
        {"a memo file grown", edited([](Table& t) { t[0].setMemo("note", std::string(20000, 'a')); }), {"t.fpt"}},
        {"a table made over it",
         [](const fs::path& d) {
             Table::create(d / "t", memoTable(), [](Table& t) {
                 for (int i = 0; i < 1000; ++i)
                     t.appendBlank().setMemo("note", "备注" + std::to_string(i));
             });
         },
         {"t.dbf", "t.fpt"}},
        {"a file replaced whole", [](const fs::path& d) { replaceFile(d / "t.dbf", std::string(20000, 'x')); },
         {"t.dbf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        prepare(dir.path());
        const auto before = filesIn(dir.path());
        std::vector<std::string> named;
        for (const std::string& f : c.files)
            named.push_back((dir / f).string());
        const int status = savedUnderLimit([&] { c.save(dir.path()); }, named);
        EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(filesIn(dir.path()), before);
    }
}

// Tables made aside replace the tables of the folder under any letter case,
// memo files with them, and are the bytes of the same copies made in place.
TEST(EngineAccess, TablesMadeAsideTakeTheirPlacesTogether)
{
    TempDir src, folder, direct;
    memoRows(src / "memo", 3);
    Table::create(src / "plain", {C("xxdm", 5), N("x1", 6)}, [](Table& t) { t.appendBlank().setText("xxdm", "10001"); });
    // earlier tables: "a" under upper-case names, "m" with its memo file,
    // "p" with a memo file its new table has no use for; "f" is new
    memoRows(folder / "a", 1);
    fs::rename(folder / "a.dbf", folder / "A.DBF");
    fs::rename(folder / "a.fpt", folder / "A.FPT");
    memoRows(folder / "m", 1);
    memoRows(folder / "p", 2);
    const std::vector<std::pair<std::string, std::string>> made = {
        {"a", "memo"}, {"m", "memo"}, {"p", "plain"}, {"f", "plain"}};
    TablesAside aside(folder.path());
    for (const auto& [name, from] : made) {
        Table t = Table::open(src / from);
        copyTo(t, aside.made(name));
        copyTo(t, direct / name);
    }
    EXPECT_EQ(filesIn(folder.path()).size(), 6u + 1u);  // the scratch folder beside the earlier files
    EXPECT_EQ(aside.placed(), 0u);
    aside.place();
    EXPECT_EQ(aside.placed(), 4u);
    EXPECT_EQ(filesIn(folder.path()), filesIn(direct.path()));
    EXPECT_EQ(Table::open(folder / "a").record(2).memo("note"), "第2条备注");
}

// A place that a save would refuse refuses the whole: nothing is moved, the
// places before it included, and the scratch folder goes.
TEST(EngineAccess, TablesMadeAsideMoveNoneWhereAPlaceIsRefused)
{
    int held = -1;
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::function<std::string(const fs::path&)> said;
    };
    const std::vector<Case> cases = {
        {"held by another program",
         [&held](const fs::path& d) {
             held = ::open((d / "m.dbf").c_str(), O_RDONLY | O_CLOEXEC);
             ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
         },
         [](const fs::path&) { return std::string("表 m 正被使用，无法重建"); }},
        {"a memo file its table does not read", [](const fs::path& d) { test::writeFile(d / "f.fpt", "notes"); },
         [](const fs::path& d) {
             return "文件 " + (d / "f.fpt").string() + " 不是表 " + (d / "f.dbf").string() +
                    " 所用的备注文件，表的新备注文件要用这个名字；为不覆盖该文件，表未保存，请先移走该文件";
         }},
        {"a folder", [](const fs::path& d) { fs::create_directory(d / "f.dbf"); },
         [](const fs::path& d) { return "无法写入表文件 " + (d / "f.dbf").string() + "：该处是一个文件夹"; }},
        {"a read-only table", [](const fs::path& d) { fs::permissions(d / "m.dbf", fs::perms(0444)); },
         [](const fs::path& d) {
             return "表文件 " + (d / "m.dbf").string() +
                    " 是只读的，未写入该表；要写入该表，请先给该文件加上写权限（取消只读），再重做这一步";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir src, folder;
        memoRows(src / "memo", 2);
        memoRows(folder / "a", 1);
        memoRows(folder / "m", 1);
        c.make(folder.path());
        const auto before = filesIn(folder.path());
        {
            TablesAside aside(folder.path());
            for (const char* name : {"a", "m", "f"}) {
                Table t = Table::open(src / "memo");
                copyTo(t, aside.made(name));
            }
            try {
                aside.place();
                ADD_FAILURE() << "placed";
            } catch (const TableError& e) {
                EXPECT_EQ(std::string(e.what()), c.said(folder.path()));
            }
            EXPECT_EQ(aside.placed(), 0u);
        }
        EXPECT_EQ(filesIn(folder.path()), before);
        if (held >= 0)
            ::close(held);
        held = -1;
    }
}

// A failure to make a table names the file it was to become, and the
// scratch folder goes with what is in it.
TEST(EngineAccess, TablesMadeAsideAreNamedByTheirPlaces)
{
    TempDir folder;
    {
        TablesAside aside(folder.path());
        const fs::path made = aside.made("gjj231");
        EXPECT_EQ(aside.shown("无法写入文件 " + made.string() + ".dbf（文件太大）"),
                  "无法写入文件 " + (folder / "gjj231.dbf").string() + "（文件太大）");
        Table::create(made, {C("xxdm", 5)});
        EXPECT_EQ(filesIn(folder.path()).size(), 1u);
        aside.discard();
        EXPECT_TRUE(fs::is_empty(folder.path()));
        EXPECT_EQ(aside.shown("文件 " + made.string()), "文件 " + made.string());
    }
    TempDir closed;
    {
        TablesAside aside(closed.path());
        Table::create(aside.made("t"), {C("xxdm", 5)});
    }
    EXPECT_TRUE(fs::is_empty(closed.path()));
}

TEST(EngineAccess, AFileReplacedWholeKeepsItsPermissions)
{
    TempDir dir;
    test::writeFile(dir / "a.xls", "old");
    fs::permissions(dir / "a.xls", static_cast<fs::perms>(0640));
    replaceFile(dir / "a.xls", "new");
    EXPECT_EQ(test::readFile(dir / "a.xls"), "new");
    EXPECT_EQ(modeOf(dir / "a.xls"), 0640u);
    EXPECT_EQ(filesIn(dir.path()).size(), 1u);
}

}  // namespace
}  // namespace qv::engine
