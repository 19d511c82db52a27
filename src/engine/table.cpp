#include "engine/numcell.h"
#include "engine/tableimpl.h"
#include "engine/text.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <deque>
#include <iostream>
#include <set>

namespace qv::engine {

namespace {

std::function<void(const fs::path&)>& beforeReplaceHook()
{
    static std::function<void(const fs::path&)> hook;
    return hook;
}

std::function<void(int)>& replaceStepHook()
{
    static std::function<void(int)> hook;
    return hook;
}

std::function<void()>& beforeWriteHook()
{
    static std::function<void()> hook;
    return hook;
}

// Before each write a save makes to its files.
void beforeWrite()
{
    if (beforeWriteHook())
        beforeWriteHook()();
}

std::function<void(const std::string&)>& noteHandler()
{
    static std::function<void(const std::string&)> handler;
    return handler;
}

bool syncsSkipped = false;

// An open file closed at the end of a scope.
struct OpenFile {
    explicit OpenFile(int f) : fd(f) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int fd;
};

// What the messages of a record's cells name it by (setRecordLabel).
struct RecordLabel {
    std::string word, field;
};
RecordLabel& recordLabel()
{
    static RecordLabel label;
    return label;
}

// What tells the layout a table file is read by (setLayoutLookup).
LayoutLookup& layoutLookup()
{
    static LayoutLookup lookup;
    return lookup;
}

std::uint32_t le32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) | std::uint32_t(u[1]) << 8 | std::uint32_t(u[2]) << 16 | std::uint32_t(u[3]) << 24;
}
std::uint32_t be32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[3]) | std::uint32_t(u[2]) << 8 | std::uint32_t(u[1]) << 16 | std::uint32_t(u[0]) << 24;
}
std::uint16_t le16(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(u[0] | u[1] << 8);
}
void putLe32(char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void putBe32(char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[3 - i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void putLe16(char* p, std::uint16_t v)
{
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}

std::string lowerStem(const fs::path& p)
{
    std::string n = p.filename().string();
    if (n.size() > 4 && asciiLower(n.substr(n.size() - 4)) == ".dbf")
        n.resize(n.size() - 4);
    return asciiLower(n);
}

// Finds the file `fileName` in `dir` in any letter case (a folder of that
// name when `folder`).
std::optional<fs::path> findCaseless(const fs::path& dir, const std::string& fileName, bool folder = false)
{
    const fs::path d = dir.empty() ? fs::path(".") : dir;
    std::error_code ec;
    const auto wanted = [folder](const fs::file_status& st) {
        return folder ? fs::is_directory(st) : fs::is_regular_file(st);
    };
    const fs::path exact = d / fs::path(fileName);
    if (wanted(fs::status(exact, ec)))
        return exact;
    const std::string want = asciiLower(fileName);
    for (fs::directory_iterator it(d, ec), end; !ec && it != end; it.increment(ec)) {
        if (asciiLower(it->path().filename().string()) == want && wanted(it->status(ec)))
            return it->path();
    }
    return std::nullopt;
}

[[noreturn]] void badFile(const std::string& file, const std::string& what)
{
    throw UnfitTable("文件 " + file + " 不是有效的表文件：" + what, file, UnfitTable::Fault::Damaged);
}

bool isMemoVersion(unsigned char v)
{
    return v == 0x83 || v == 0xF5 || v == 0x30 || v == 0x31 || v == 0x32;
}

// Parsed header of a table file.
struct Header {
    unsigned char version = 0;
    std::uint32_t count = 0;
    std::uint32_t headerLen = 0;
    std::uint32_t recLen = 0;
    std::vector<StoredField> fields;
};

Header parseHeader(const std::string& file, const char* data, std::size_t avail, std::uint64_t fileSize)
{
    if (fileSize < 32 || avail < 32)
        badFile(file, "文件太短");
    Header h;
    h.version = static_cast<unsigned char>(data[0]);
    switch (h.version) {
    case 0x03: case 0x83: case 0x30: case 0x31: case 0x32: case 0xF5: break;
    default: badFile(file, "未知的文件类型标志");
    }
    const auto mon = static_cast<unsigned char>(data[2]);
    const auto day = static_cast<unsigned char>(data[3]);
    if (mon > 12 || day > 31)
        badFile(file, "文件头的日期无效");
    h.count = le32(data + 4);
    h.headerLen = le16(data + 8);
    h.recLen = le16(data + 10);
    if (h.headerLen < 33 || h.headerLen > fileSize)
        badFile(file, "文件头长度与文件不符");
    // The descriptors end with 0x0D, or fill their part of the header exactly
    // (other writers leave the mark out); the later variants keep the 263-byte
    // container backlink behind them.
    const bool backlink = h.version == 0x30 || h.version == 0x31 || h.version == 0x32;
    const std::size_t end = h.headerLen - (backlink && h.headerLen >= 32 + 263 ? 263 : 0);
    const std::size_t limit = std::min<std::size_t>(end, avail);
    std::size_t pos = 32;
    int offset = 1;
    bool terminated = false;
    while (pos < limit) {
        if (data[pos] == 0x0D) {
            terminated = true;
            break;
        }
        if (pos + 32 > limit)
            break;
        const char* fd = data + pos;
        std::size_t nameLen = 0;
        while (nameLen < 11 && fd[nameLen] != '\0')
            ++nameLen;
        StoredField sf;
        sf.field.name = asciiLower(trim(fromGbk(std::string_view(fd, nameLen))));
        const char type = fd[11];
        sf.field.width = static_cast<unsigned char>(fd[16]);
        sf.field.decimals = static_cast<unsigned char>(fd[17]);
        sf.flags = static_cast<unsigned char>(fd[18]);
        const std::string where = "字段 " + sf.field.name;
        switch (type) {
        case 'C': case 'N': case 'F': case 'L': case 'D': case 'M': case 'I': case 'Y': case 'B': case 'T': case '0':
            sf.field.type = static_cast<FieldType>(type);
            break;
        default:
            badFile(file, where + " 的类型未知");
        }
        if (sf.field.name.empty())
            badFile(file, "字段名为空");
        if (sf.field.width == 0)
            badFile(file, where + " 的宽度为零");
        const int w = sf.field.width;
        bool ok = true;
        switch (sf.field.type) {
        case FieldType::Numeric:
        case FieldType::Float:
            ok = w <= 20 && (sf.field.decimals == 0 || sf.field.decimals < w);
            if (sf.field.decimals > Decimal::kMaxScale)
                ok = false;
            break;
        case FieldType::Logical: ok = w == 1; break;
        case FieldType::Date: ok = w == 8; break;
        case FieldType::Memo: ok = w == 4 || w == 10; break;
        case FieldType::Integer: ok = w == 4; break;
        case FieldType::Currency:
        case FieldType::DateTime: ok = w == 8; break;
        case FieldType::Double: ok = w == 8 && sf.field.decimals <= 18; break;
        default: break;
        }
        if (!ok)
            badFile(file, where + " 的宽度或小数位数无效");
        if (sf.field.type == FieldType::Memo && !isMemoVersion(h.version))
            badFile(file, where + " 是备注字段，但文件类型不带备注");
        if (sf.field.type == FieldType::Memo && (w == 4) != (h.version == 0x30 || h.version == 0x31 || h.version == 0x32))
            badFile(file, where + " 的备注指针宽度与文件类型不符");
        if (sf.field.type != FieldType::Char && sf.field.type != FieldType::Numeric &&
            sf.field.type != FieldType::Float && sf.field.type != FieldType::Logical &&
            sf.field.type != FieldType::Date && sf.field.type != FieldType::Memo &&
            !(h.version == 0x30 || h.version == 0x31 || h.version == 0x32))
            badFile(file, where + " 的类型不属于此文件类型");
        sf.field.decimals = (sf.field.type == FieldType::Numeric || sf.field.type == FieldType::Float ||
                             sf.field.type == FieldType::Double)
                                ? sf.field.decimals
                                : 0;
        sf.offset = offset;
        offset += w;
        if (h.fields.size() >= 255)
            badFile(file, "字段太多");
        h.fields.push_back(std::move(sf));
        pos += 32;
    }
    if (!terminated && pos != end)
        badFile(file, "字段说明没有结束标志");
    if (h.fields.empty())
        badFile(file, "没有字段");
    if (pos + (terminated ? 1 : 0) + (backlink ? 263 : 0) > h.headerLen)
        badFile(file, "文件头长度与字段说明不符");
    if (static_cast<std::uint32_t>(offset) != h.recLen)
        badFile(file, "记录长度与字段宽度之和不符");
    const std::uint64_t need = std::uint64_t(h.headerLen) + std::uint64_t(h.count) * h.recLen;
    if (need > fileSize)
        badFile(file, "文件被截断（记录数与文件长度不符）");
    // A header that counts fewer records than the file holds would leave the
    // rest unread: what follows the counted records (the end mark 0x1A, any
    // trailing bytes) must be shorter than a record.
    if (const std::uint64_t held = (fileSize - h.headerLen) / h.recLen; held > h.count)
        throw UnfitTable("文件 " + file + " 的记录数与文件长度不符：文件头记有 " + std::to_string(h.count) +
                             " 条记录，文件中有 " + std::to_string(held) + " 条",
                         file, UnfitTable::Fault::Damaged);
    for (std::size_t i = 0; i < h.fields.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (h.fields[i].field.name == h.fields[j].field.name)
                badFile(file, "字段 " + h.fields[i].field.name + " 重复");
    return h;
}

std::uint32_t memoPointer(const char* p, int width, bool* ok = nullptr)
{
    if (ok)
        *ok = true;
    if (width == 4)
        return le32(p);
    Decimal d;
    if (!tryParseNumber(p, width, d) || d.scale() != 0 || d.units() < 0 || d.units() > 0xFFFFFFF0LL) {
        if (ok)
            *ok = false;
        return 0;
    }
    return static_cast<std::uint32_t>(d.units());
}

void putMemoPointer(char* p, int width, std::uint32_t v)
{
    if (width == 4) {
        putLe32(p, v);
        return;
    }
    std::string s = v ? std::to_string(v) : std::string();
    s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
    std::memcpy(p, s.data(), static_cast<std::size_t>(width));
}

std::string sysError(const std::string& what)
{
    return what + "（" + systemErrorText(errno) + "）";
}

// A table file (or its memo file) that cannot be opened, by errno: the
// user may not read it or it is gone, a fault of that table; anything else
// (too many files open, the disk) is not the table's.
[[noreturn]] void cannotOpen(const std::string& what, const fs::path& table)
{
    const int err = errno;
    const std::string message = sysError(what);
    if (err == EACCES || err == EPERM)
        throw UnfitTable(message, table, UnfitTable::Fault::Denied);
    if (err == ENOENT || err == ENOTDIR)
        throw UnfitTable(message, table, UnfitTable::Fault::Missing);
    throw TableError(message);
}

// A field of a table file that is not of the kind a reader or writer takes
// it for: the file is not the table of its name.
[[noreturn]] void wrongKind(const Table::Impl& d, const Field& f, const std::string& kind)
{
    throw UnfitTable("表文件 " + d.path.string() + " 的字段 " + f.name + " 不是" + kind, d.path,
                     UnfitTable::Fault::Damaged);
}

// The kind of a layout's field as wrongKind names it.
std::string kindOf(FieldType t)
{
    switch (t) {
    case FieldType::Char: return "字符字段";
    case FieldType::Logical: return "逻辑字段";
    case FieldType::Date: return "日期字段";
    case FieldType::Memo: return "备注字段";
    default: return "数值字段";
    }
}

// Refuses a table file whose fields are not of the kinds its layout gives
// them (setLayoutLookup), before a record is read.
void checkKinds(const Table::Impl& d)
{
    const LayoutLookup& lookup = layoutLookup();
    if (!lookup)
        return;
    const Structure* layout = lookup(d.path);
    if (!layout)
        return;
    for (const Field& want : *layout) {
        const auto at = d.byName.find(asciiLower(want.name));
        if (at == d.byName.end())
            continue;
        const Field& have = d.fields[static_cast<std::size_t>(at->second)];
        if (!takesKind(have, want))
            wrongKind(d, have, kindOf(want.type));
    }
}

// " 第 5 条记录（学校 10001）": record i held, number `number` in the file (from 0).
std::string recordText(const Table::Impl& d, std::size_t i, std::size_t number)
{
    std::string s = " 第 " + std::to_string(number + 1) + " 条记录";
    const RecordLabel& label = recordLabel();
    if (label.field.empty())
        return s;
    const auto at = d.byName.find(label.field);
    if (at == d.byName.end())
        return s;
    const auto k = static_cast<std::size_t>(at->second);
    const std::string value =
        trim(std::string_view(d.rec(i) + d.offsets[k], static_cast<std::size_t>(d.fields[k].width)));
    if (!value.empty())
        s += "（" + label.word + " " + readableBytes(value) + "）";
    return s;
}

void writeAll(int fd, const char* p, std::size_t n, const fs::path& file)
{
    while (n > 0) {
        beforeWrite();
        const ssize_t w = ::write(fd, p, std::min<std::size_t>(n, 1 << 24));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            throw TableError(sysError("无法写入文件 " + file.string()));
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void lockOrThrow(int fd, OpenMode mode, const fs::path& file)
{
    const int op = (mode == OpenMode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    while (::flock(fd, op) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK) {
            if (mode == OpenMode::Exclusive)
                throw UnfitTable("表文件 " + file.string() + " 正被使用，无法独占打开", file, UnfitTable::Fault::Busy);
            throw UnfitTable("表文件 " + file.string() + " 正被独占使用，无法打开", file, UnfitTable::Fault::Busy);
        }
        throw TableError(sysError("无法锁定表文件 " + file.string()));
    }
}

// A lock on a folder. A save replaces files under an exclusive one; making
// and locking a temporary file and opening a table with its memo file take a
// shared one. So a reader never sees half of a pair switch, and the sweep of
// stale temporary files never takes one that is still being written.
class FolderLock {
public:
    FolderLock(const fs::path& dir, int op) : dir_(dir.empty() ? fs::path(".") : dir)
    {
        fd_ = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                return;  // no folder: the missing file is reported by the caller
            throw TableError(sysError("无法打开文件夹 " + dir_.string()));
        }
        take(op);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    void exclusive()
    {
        if (fd_ >= 0)
            ::flock(fd_, LOCK_UN);
        take(LOCK_EX);
    }

private:
    void take(int op)
    {
        while (fd_ >= 0 && ::flock(fd_, op) != 0) {
            if (errno == EINTR)
                continue;
            const std::string what = sysError("无法锁定文件夹 " + dir_.string());
            ::close(fd_);
            fd_ = -1;
            throw TableError(what);
        }
    }

    fs::path dir_;
    int fd_ = -1;
};

// A write past the limit of a file's size (ulimit -f) fails with EFBIG and
// is said as "文件太大", as a full disk is said, instead of raising the
// signal that ends the program on the spot with half a file written. Every
// program of ours writes through the engine, so the engine ignores the
// signal before main() of each of them starts.
const struct IgnoreFileSizeSignal {
    IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }
} ignoreFileSizeSignal;

// Writes n bytes at `at`: false with errno set when they are not all
// written (a write cut short at a size limit is tried again for the error).
bool writeAt(int fd, const char* p, std::size_t n, off_t at)
{
    while (n > 0) {
        const ssize_t w = ::pwrite(fd, p, n, at);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            if (w == 0)
                errno = EIO;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
        at += w;
    }
    return true;
}

// The status of a file a save is to replace (a link followed); none when
// nothing is there.
std::optional<struct stat> statOf(const fs::path& p)
{
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0)
        return std::nullopt;
    return st;
}

// Why a save may not replace a file, said after naming it: it has no write
// permission for anyone (a mark that holds for the superuser too, whom the
// system lets write anything), or the system does not let this process
// write it (another user's file); none when it may.
std::optional<std::string> unwritable(const fs::path& p, const struct stat& st)
{
    if ((st.st_mode & 0222) == 0)
        return " 是只读的，未写入该表；要写入该表，请先给该文件加上写权限（取消只读），再重做这一步";
    if (::faccessat(AT_FDCWD, p.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM))
        return " 当前用户无权写入，未写入该表；要写入该表，请以能写入该文件的用户运行本系统，或由该文件的所有者给当前用户"
               "加上写权限，再重做这一步";
    return std::nullopt;
}

// The owner and group of `old` given to the open file `fd` where this
// process may give them (the superuser any, a user a group of their own),
// then its permissions; a failure names `shown`.
void giveAccess(int fd, const std::optional<struct stat>& old, const fs::path& shown)
{
    if (!old)
        return;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw TableError(sysError("无法写入文件 " + shown.string()));
    if (st.st_uid != old->st_uid || st.st_gid != old->st_gid) {
        // where it may give neither, the new file is the user's, in the user's group
        [[maybe_unused]] const bool given = ::fchown(fd, old->st_uid, old->st_gid) == 0 ||
                                            ::fchown(fd, static_cast<uid_t>(-1), old->st_gid) == 0;
    }
    if (::fchmod(fd, old->st_mode & 07777) != 0)
        throw TableError(sysError("无法写入文件 " + shown.string()));
}

// Refuses to replace table file `table` (status `tableStat`) or its memo
// file `memo` (`memoStat`; none when it has none) when its user may not
// write it.
void refuseUnwritable(const fs::path& table, const std::optional<struct stat>& tableStat, const fs::path& memo,
                      const std::optional<struct stat>& memoStat)
{
    if (const std::optional<std::string> why = tableStat ? unwritable(table, *tableStat) : std::nullopt)
        throw UnfitTable("表文件 " + table.string() + *why, table);
    if (const std::optional<std::string> why = memoStat ? unwritable(memo, *memoStat) : std::nullopt)
        throw UnfitTable("表文件 " + table.string() + " 的备注文件 " + memo.string() + *why, table);
}

// A file being written beside its target (`shown`, the file a failure
// names: the person knows no scratch file); removed unless kept. Made with
// the permissions the umask gives a new file; keepAccess() gives it those
// of the file it replaces.
struct TempFile {
    fs::path path;
    fs::path shown;
    int fd = -1;
    bool keep = false;
    TempFile(const fs::path& p, const fs::path& target) : path(p), shown(target)
    {
        fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            throw TableError(sysError("无法写入文件 " + shown.string()));
    }
    // The owner, group and permissions of `old` (giveAccess). Before
    // anything is written, so that no one else reads the new file meanwhile
    // who may not read the old.
    void keepAccess(const std::optional<struct stat>& old) { giveAccess(fd, old, shown); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (!keep)
            ::unlink(path.c_str());
    }
    void sync()
    {
        if (!syncsSkipped && ::fsync(fd) != 0)
            throw TableError(sysError("无法写入文件 " + shown.string()));
    }
    // Renames the file; it stays ours (removed on failure) under the new name.
    void moveTo(const fs::path& to, const std::string& what)
    {
        if (::rename(path.c_str(), to.c_str()) != 0)
            throw TableError(sysError(what));
        path = to;
    }
};

void syncDir(const fs::path& dir)
{
    if (syncsSkipped)
        return;
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool present(const fs::path& p)
{
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

void removeFile(const fs::path& p)
{
    if (::unlink(p.c_str()) != 0 && errno != ENOENT)
        throw TableError(sysError("无法删除文件 " + p.string()));
}

std::vector<fs::path> filesOf(const fs::path& dir)
{
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(it->path());
    if (ec)
        throw TableError("无法读取文件夹 " + dir.string() + "（" + systemErrorText(ec.value()) + "）");
    return out;
}

std::string readAt(int fd, std::uint64_t at, std::size_t n, const std::string& file);

// ---- the record of a save ----
//
// A save first makes its record ".stem.save.XXXXXX", locked while the save
// runs, naming the files it writes: ".stem.dbf.XXXXXX" and, with a memo file,
// ".stem.fpt.XXXXXX" (the record's own suffix). Before a switch that puts a
// rebuilt memo file in place (see Table::Impl::writeFiles) the record adds
// who the two new files are, the memo file the switch removes and who
// stem.fpt is (none, or the memo file the table read), and is put in place
// again as ".stem.switch"; it goes last. A record appears whole or
// not at all (see placeRecord).
// A record no save holds is settled by the next save of its table, by an
// open that finds ".stem.switch" and by the sweep at start; a file that no
// record names is left where it is.

FileId idOf(const struct stat& st)
{
    return {static_cast<std::uint64_t>(st.st_ino), static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

struct SaveRecord {
    std::string table;   // the table file's name
    std::string suffix;  // of the record and of the new files
    bool memo = false;   // a new memo file is written
    bool switching = false;
    FileId newTable, newMemo;  // with `switching`
    // With `switching`: the memo file the table read before, which the switch
    // removes (none when it was stem.fpt, which the new one replaces).
    std::string oldMemo;
    // With `switching`: who stem.fpt was when the switch began (none when no
    // such file was there); another file of that name the switch does not
    // replace. Not known in the records of earlier versions.
    bool fptKnown = false;
    std::optional<FileId> fpt;
};

constexpr std::string_view kRecordMark = "quenvar save 1\n";
constexpr std::size_t kRecordMax = 4096;

std::uint64_t fnv1a(std::string_view s)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : s)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

std::string recordText(const SaveRecord& r)
{
    std::string s(kRecordMark);
    s += "table " + r.table + "\n";
    s += "suffix " + r.suffix + "\n";
    if (r.memo)
        s += "memo\n";
    if (r.switching)
        for (const FileId* id : {&r.newTable, &r.newMemo})
            s += "file " + fileIdText(*id) + "\n";
    if (r.switching && !r.oldMemo.empty())
        s += "oldmemo " + r.oldMemo + "\n";
    if (r.switching && r.fptKnown)
        s += "fpt " + (r.fpt ? fileIdText(*r.fpt) : std::string("none")) + "\n";
    s += "end " + std::to_string(fnv1a(s)) + "\n";
    return s;
}

bool isSuffix(std::string_view s)
{
    return s.size() == 6 &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

std::optional<SaveRecord> parseRecord(std::string_view s)
{
    if (s.substr(0, kRecordMark.size()) != kRecordMark || s.empty() || s.back() != '\n')
        return std::nullopt;
    const std::size_t last = s.rfind('\n', s.size() - 2);
    if (last == std::string_view::npos || s.substr(last + 1, 4) != "end " ||
        s.substr(last + 5, s.size() - last - 6) != std::to_string(fnv1a(s.substr(0, last + 1))))
        return std::nullopt;
    SaveRecord r;
    std::vector<FileId> ids;
    std::size_t at = kRecordMark.size();
    while (at <= last) {
        const std::size_t eol = s.find('\n', at);
        const std::string_view line = s.substr(at, eol - at);
        at = eol + 1;
        if (line.substr(0, 6) == "table ") {
            r.table = std::string(line.substr(6));
        } else if (line.substr(0, 7) == "suffix ") {
            r.suffix = std::string(line.substr(7));
        } else if (line == "memo") {
            r.memo = true;
        } else if (line.substr(0, 5) == "file ") {
            const std::optional<FileId> id = parseFileId(line.substr(5));
            if (!id)
                return std::nullopt;
            ids.push_back(*id);
        } else if (line.substr(0, 8) == "oldmemo ") {
            r.oldMemo = std::string(line.substr(8));
        } else if (line == "fpt none") {
            r.fptKnown = true;
        } else if (line.substr(0, 4) == "fpt ") {
            r.fpt = parseFileId(line.substr(4));
            if (!r.fpt)
                return std::nullopt;
            r.fptKnown = true;
        } else {
            return std::nullopt;
        }
    }
    const std::string lower = asciiLower(r.table);
    const std::string stem = lower.size() > 4 ? lower.substr(0, lower.size() - 4) : std::string();
    const std::string oldMemo = asciiLower(r.oldMemo);
    if (lower.size() <= 4 || lower.compare(lower.size() - 4, 4, ".dbf") != 0 ||
        r.table.find('/') != std::string::npos || !isSuffix(r.suffix) || !(ids.empty() || (ids.size() == 2 && r.memo)) ||
        !(r.oldMemo.empty() || (!ids.empty() && (oldMemo == stem + ".fpt" || oldMemo == stem + ".dbt") &&
                                r.oldMemo.find('/') == std::string::npos)) ||
        (r.fptKnown && ids.empty()))
        return std::nullopt;
    r.switching = !ids.empty();
    if (r.switching) {
        r.newTable = ids[0];
        r.newMemo = ids[1];
    }
    return r;
}

// The names of the files a save of table `stem` makes.
std::string saveFile(const std::string& stem, std::string_view kind, std::string_view suffix)
{
    return "." + stem + "." + std::string(kind) + "." + std::string(suffix);
}
fs::path switchRecord(const fs::path& dir, const std::string& stem) { return dir / ("." + stem + ".switch"); }

// Six letters or digits, a new pick each time.
std::string randomSuffix()
{
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw TableError(sysError("无法取得临时文件名"));
        got += static_cast<std::size_t>(n);
    }
    std::string out;
    for (const unsigned char b : bytes)
        out += kChars[b % (sizeof kChars - 1)];
    return out;
}

// A record file put in place whole and locked: written into a file of no
// name in its folder, then linked under its name, so that it is never seen
// half made. Where the file system has no such files it is made under its
// name and written at once; one a crash left empty there is removed by the
// next settling (see settleRecord).
struct PlacedRecord {
    int fd = -1;
    fs::path path;
};

enum class Placing { Done, Taken, NoAnonymous };

Placing linkRecord(const fs::path& dir, const fs::path& to, const fs::path& shown, const std::string& text, bool sync,
                   PlacedRecord& out)
{
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    if (fd < 0)
        return Placing::NoAnonymous;
    const auto fail = [&](const std::string& what) {
        ::close(fd);
        throw TableError(sysError(what));
    };
    beforeWrite();
    if (!writeAt(fd, text.data(), text.size(), 0) || (sync && ::fsync(fd) != 0))
        fail("无法写入文件 " + shown.string());
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        fail("无法写入文件 " + shown.string());
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EEXIST)
            return Placing::Taken;
        errno = err;
        if (err == ENOENT || err == EXDEV || err == EPERM || err == EOPNOTSUPP)
            return Placing::NoAnonymous;  // no /proc, or a file system that links no such file
        throw TableError(sysError("无法写入文件 " + shown.string()));
    }
    out = {fd, to};
    return Placing::Done;
}

Placing createRecord(const fs::path& to, const fs::path& shown, const std::string& text, bool sync, PlacedRecord& out)
{
    const int fd = ::open(to.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST)
            return Placing::Taken;
        throw TableError(sysError("无法写入文件 " + shown.string()));
    }
    const auto fail = [&](const std::string& what) {
        const std::string message = sysError(what);
        ::close(fd);
        ::unlink(to.c_str());
        throw TableError(message);
    };
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        fail("无法写入文件 " + shown.string());
    ::fchmod(fd, 0644);
    beforeWrite();
    if (!writeAt(fd, text.data(), text.size(), 0) || (sync && ::fsync(fd) != 0))
        fail("无法写入文件 " + shown.string());
    out = {fd, to};
    return Placing::Done;
}

// Places a record in `dir`: `make(suffix)` gives its name and its text for
// a new suffix at each try. A name that is not made from the suffix
// (`fixedName`) is refused when it is taken. A failure to write it names
// `shown`, the table the record is of.
PlacedRecord placeRecord(const fs::path& dir, const fs::path& shown, bool fixedName,
                         const std::function<std::pair<std::string, std::string>(const std::string&)>& make, bool sync)
{
    for (int tries = 0; tries < 100; ++tries) {
        const auto [name, text] = make(randomSuffix());
        const fs::path to = dir / name;
        PlacedRecord out;
        Placing p = linkRecord(dir, to, shown, text, sync, out);
        if (p == Placing::NoAnonymous)
            p = createRecord(to, shown, text, sync, out);
        if (p == Placing::Done)
            return out;
        if (fixedName)
            throw TableError("文件 " + to.string() + " 已存在，无法建立");
    }
    throw TableError("无法在 " + dir.string() + " 建立临时文件");
}

// The record of a save under way, held locked by it; removed unless kept.
class SaveLog {
public:
    SaveLog(const fs::path& dir, const std::string& stem, const std::string& table, bool memo) : dir_(dir), stem_(stem)
    {
        rec_.table = table;
        rec_.memo = memo;
        const PlacedRecord placed = placeRecord(dir, dir / table, false, [&](const std::string& suffix) {
            rec_.suffix = suffix;
            return std::pair(saveFile(stem, "save", suffix), recordText(rec_));
        }, false);
        fd_ = placed.fd;
        path_ = placed.path;
    }
    SaveLog(const SaveLog&) = delete;
    SaveLog& operator=(const SaveLog&) = delete;
    ~SaveLog()
    {
        if (!keep_)
            ::unlink(path_.c_str());
        ::close(fd_);
    }

    SaveRecord& record() { return rec_; }
    fs::path file(std::string_view kind) const { return dir_ / saveFile(stem_, kind, rec_.suffix); }
    // The record as it stands now put in place whole as `marker`, on the
    // disk, in place of the save's first record.
    void switchTo(const fs::path& marker)
    {
        const PlacedRecord placed = placeRecord(dir_, dir_ / rec_.table, true, [&](const std::string&) {
            return std::pair(marker.filename().string(), recordText(rec_));
        }, true);
        ::unlink(path_.c_str());  // one left beside the new one is settled with it
        ::close(fd_);
        fd_ = placed.fd;
        path_ = placed.path;
    }
    // From the switch on, a failure leaves the record for the next settling.
    void keep() { keep_ = true; }
    void remove()
    {
        keep_ = true;
        ::unlink(path_.c_str());  // one left is settled as a save that has finished
    }

private:
    fs::path dir_;
    std::string stem_;
    fs::path path_;
    int fd_ = -1;
    bool keep_ = false;
    SaveRecord rec_;
};

// The line for a file beside table `table` that a save left where it is.
std::string notItsMemo(const fs::path& file, const fs::path& table)
{
    return "文件 " + file.string() + " 不是表 " + table.string() + " 所用的备注文件，保存该表时未删除它";
}

// The files of `dir` named as a memo file of table `stem` (stem.fpt and
// stem.dbt in any letter case).
std::vector<fs::path> memoLike(const fs::path& dir, const std::string& stem)
{
    std::vector<fs::path> out;
    for (const fs::path& p : filesOf(dir)) {
        const std::string lower = asciiLower(p.filename().string());
        if (lower == stem + ".fpt" || lower == stem + ".dbt")
            out.push_back(p);
    }
    return out;
}

// The line of a save that does not replace a user's file named as the memo
// file its table is to have.
std::string userMemo(const fs::path& file, const fs::path& table)
{
    return "文件 " + file.string() + " 不是表 " + table.string() + " 所用的备注文件，表的新备注文件要用这个名字；" +
           "为不覆盖该文件，表未保存，请先移走该文件";
}

// Puts a switched table's new memo file `staged` in place as stem.fpt. The
// memo file the table read before (the record's `oldMemo`, a name in `dir`;
// none when it was stem.fpt itself) goes first, while the record still marks
// the switch as unfinished; another file named like a memo file of the table
// is left where it is and said in `notes`. A stem.fpt that is not the one
// the record found when the switch began is no file of the table's: it stays,
// and the switch stays unfinished (thrown).
void placeMemo(const fs::path& dir, const std::string& stem, const fs::path& staged, const SaveRecord& rec,
               const fs::path& table, const std::function<void()>& step, std::vector<std::string>& notes)
{
    const std::string fpt = stem + ".fpt";
    const std::string& used = rec.oldMemo;
    if (rec.fptKnown && present(dir / fpt) && (!rec.fpt || fileId(dir / fpt) != rec.fpt))
        throw TableError(userMemo(dir / fpt, table));
    if (!used.empty() && used != fpt && present(dir / used)) {
        removeFile(dir / used);
        step();
    }
    if (::rename(staged.c_str(), (dir / fpt).c_str()) != 0)
        throw TableError(sysError("无法替换备注文件 " + (dir / fpt).string()));
    step();
    for (const fs::path& p : memoLike(dir, stem))
        if (p.filename().string() != fpt)
            notes.push_back(notItsMemo(p, table));
}

std::string notOurs(const fs::path& p)
{
    return "文件 " + p.string() + " 不是本系统保存表时留下的，未作处理";
}

// What settling records found: the files they name, and a line for each one left.
struct Settled {
    std::set<std::string> named;
    std::vector<std::string> notes;
};

// Settles the record `name` of folder `dir` when no save holds it: a save
// that stopped before its switch is undone, one that stopped in it is
// finished where the table in place is the one it put there. Called under the
// folder's exclusive lock. Throws when a switch cannot be finished (the table
// cannot be read then).
void settleRecord(const fs::path& dir, const std::string& name, Settled& out)
{
    const fs::path file = dir / name;
    out.named.insert(name);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT)
            out.notes.push_back(notOurs(file));
        return;
    }
    const OpenFile closer{fd};
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular && st.st_size == 0) {
        // made by a save that stopped before it wrote it (where records
        // cannot be made whole first): it names no file yet
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(file.c_str()) != 0 && errno != ENOENT)
            out.notes.push_back(sysError("无法删除文件 " + file.string()));
        return;
    }
    std::optional<SaveRecord> rec;
    if (regular && static_cast<std::uint64_t>(st.st_size) <= kRecordMax)
        rec = parseRecord(readAt(fd, 0, kRecordMax, file.string()));
    // the record governs files of its own table and suffix only
    const std::string stem = rec ? lowerStem(fs::path(rec->table)) : std::string();
    const fs::path marker = rec ? switchRecord(dir, stem) : fs::path();
    if (!rec || (name != marker.filename().string() && name != saveFile(stem, "save", rec->suffix))) {
        out.notes.push_back(notOurs(file));
        return;
    }
    const fs::path tableTemp = dir / saveFile(stem, "dbf", rec->suffix);
    const fs::path memoTemp = dir / saveFile(stem, "fpt", rec->suffix);
    out.named.insert(tableTemp.filename().string());
    if (rec->memo)
        out.named.insert(memoTemp.filename().string());
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return;  // its save is still writing
    bool whole = true;
    const auto drop = [&](const fs::path& p) {
        struct stat s {};
        if (::lstat(p.c_str(), &s) != 0)
            return;
        if (!S_ISREG(s.st_mode)) {
            out.notes.push_back(notOurs(p));
            whole = false;
        } else if (::unlink(p.c_str()) != 0) {
            out.notes.push_back(sysError("无法删除文件 " + p.string()));
            whole = false;
        }
    };
    if (!rec->switching || present(tableTemp)) {
        // stopped before its switch, or replacing without one: the files in
        // place are whole (a memo file replaced first keeps the old texts)
        drop(tableTemp);
        if (rec->memo)
            drop(memoTemp);
    } else if (present(memoTemp)) {
        // stopped in its switch: finished when the table in place and the new
        // memo file are the ones the save wrote
        if (fileId(dir / rec->table) != rec->newTable || fileId(memoTemp) != rec->newMemo) {
            out.notes.push_back("表文件 " + (dir / rec->table).string() + " 在保存中断后已被替换，保存留下的 " +
                                memoTemp.string() + " 未作处理");
            if (name == marker.filename().string()) {
                const fs::path back = dir / saveFile(stem, "save", rec->suffix);
                if (::rename(file.c_str(), back.c_str()) == 0)
                    out.named.insert(back.filename().string());
            }
            return;
        }
        placeMemo(dir, stem, memoTemp, *rec, dir / rec->table, [] {}, out.notes);
    }
    if (whole && ::unlink(file.c_str()) != 0 && errno != ENOENT)
        out.notes.push_back(sysError("无法删除文件 " + file.string()));
}

// Settles the records of saves of table `stem` that no save holds.
void settleSaves(const fs::path& dir, const std::string& stem, Settled& out)
{
    const std::string prefix = "." + stem + ".save.";
    const std::string marker = switchRecord(dir, stem).filename().string();
    for (const fs::path& p : filesOf(dir)) {
        const std::string name = p.filename().string();
        if (name == marker || (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0))
            settleRecord(dir, name, out);
    }
}

// Reads the whole of an open file (memo files).
std::string readWhole(int fd, const fs::path& p)
{
    std::string out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        const ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            throw TableError(sysError("无法读取文件 " + p.string()));
        if (r == 0)
            break;
        out.append(buf, static_cast<std::size_t>(r));
    }
    return out;
}

// Reads n bytes at `at` of an open memo file (fewer at its end).
std::string readAt(int fd, std::uint64_t at, std::size_t n, const std::string& file)
{
    std::string out(n, '\0');
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd, out.data() + done, n - done, static_cast<off_t>(at + done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            throw TableError(sysError("无法读取文件 " + file));
        if (r == 0)
            break;
        done += static_cast<std::size_t>(r);
    }
    out.resize(done);
    return out;
}

// Reads n bytes at `at` of an open table file. A file that ends before them
// was cut by another program since its length was taken.
void readTable(int fd, char* p, std::size_t n, std::uint64_t at, const std::string& file)
{
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd, p + done, std::min<std::size_t>(n - done, 1 << 26), static_cast<off_t>(at + done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            throw TableError(sysError("无法读取表文件 " + file));
        if (r == 0)
            throw UnfitTable("表文件 " + file + " 在读取时被其他程序截短", file, UnfitTable::Fault::Busy);
        done += static_cast<std::size_t>(r);
    }
}

// The first block number a memo image of memoSize bytes leaves free.
void setMemoBase(Table::Impl& d)
{
    if (d.memoBlock == 0)
        return;
    const std::uint64_t blocks = d.memoSize / d.memoBlock + 1;
    d.extraBase = static_cast<std::uint32_t>(std::min<std::uint64_t>(blocks + 1, 0xF0000000u));
}

// Checks the memo pointers of the records held; `base` is the number in the
// file of the first of them (a stream's window).
void checkMemoPointers(const Table::Impl& d, const std::string& file, std::size_t base)
{
    const bool noBlocks = d.memoBlock == 0;
    const std::uint64_t block = noBlocks ? 64 : d.memoBlock;
    const std::uint64_t first = d.dbtMemo ? 1 : (512 + block - 1) / block;
    for (std::size_t i = 0; i < d.count; ++i) {
        for (const StoredField& sf : d.stored) {
            if (sf.field.type != FieldType::Memo)
                continue;
            bool ok = true;
            const std::uint32_t ptr = memoPointer(d.rec(i) + sf.offset, sf.field.width, &ok);
            if (ptr == 0 && ok)
                continue;
            const std::uint64_t at = std::uint64_t(ptr) * block;
            bool good = ok && !noBlocks && ptr >= first;
            if (good && d.dbtMemo) {
                good = at < d.memoSize;
            } else if (good) {
                good = at + 8 <= d.memoSize;
                if (good) {
                    const std::string head = d.memoFd >= 0 ? readAt(d.memoFd, at, 8, file) : d.memoData.substr(at, 8);
                    good = head.size() == 8 && be32(head.data() + 4) <= d.memoSize - at - 8;
                }
            }
            if (!good)
                throw CellError(d.tableName, d.path, sf.field.name,
                                recordText(d, i, base + i) + "的字段 " + sf.field.name + " 的备注指针无效（备注文件 " +
                                    file + "）",
                                UnfitTable::Fault::Damaged);
        }
    }
}

// Sets up the memo side of a table read from a file and checks every pointer.
void loadMemo(Table::Impl& d, const std::string& file, unsigned char version)
{
    d.dbtMemo = version == 0x83;
    if (d.dbtMemo) {
        d.memoBlock = 512;
    } else {
        if (d.memoData.size() < 512)
            throw UnfitTable("备注文件 " + file + " 已损坏：文件太短", d.path, UnfitTable::Fault::Damaged);
        d.memoBlock = (static_cast<unsigned char>(d.memoData[6]) << 8) | static_cast<unsigned char>(d.memoData[7]);
    }
    d.memoSize = d.memoData.size();
    checkMemoPointers(d, file, 0);
    if (d.memoBlock == 0)
        d.memoBlock = 64;  // unusable: every pointer into it was refused above
    setMemoBase(d);
}

bool isNumericType(FieldType t)
{
    return t == FieldType::Numeric || t == FieldType::Float;
}

// tryParseNumber, a number too large for a Decimal as no number.
bool numberIn(const char* p, int width, Decimal& v)
{
    try {
        return tryParseNumber(p, width, v);
    } catch (const std::overflow_error&) {
        return false;
    }
}

// The number of a numeric field as Record::setNum writes it, right-aligned;
// empty when it does not fit.
std::string numberText(const Field& f, const Decimal& v)
{
    std::string s = v.toString(f.decimals);
    if (s.size() > static_cast<std::size_t>(f.width))
        return {};
    s.insert(0, static_cast<std::size_t>(f.width) - s.size(), ' ');
    return s;
}

}  // namespace

bool holdsNumber(const Field& f, const Decimal& v)
{
    if (f.type == FieldType::Integer) {
        const std::int64_t x = v.rounded(0).toInt();
        return x >= INT32_MIN && x <= INT32_MAX;
    }
    return isNumericType(f.type) && !numberText(f, v).empty();
}

bool takesKind(const Field& have, const Field& want)
{
    const auto number = [](FieldType t) { return isNumericType(t) || t == FieldType::Integer; };
    return number(want.type) ? number(have.type) : have.type == want.type;
}

namespace {

// NULs that pad a field (Nuls::Padding) become the blanks they stand for: a
// number before them is written as we write numbers, when that is the number
// read (a text of digits that is no number keeps its bytes, NULs as blanks).
// Misplaced ones are left as they are. Returns what nulsIn finds.
Nuls clearPadding(const Field& f, char* p)
{
    const std::size_t w = static_cast<std::size_t>(f.width);
    const std::string_view bytes(p, w);
    const Nuls n = nulsIn(f.type, bytes);
    if (n != Nuls::Padding)
        return n;
    if (isNumericType(f.type) && bytes.find_first_not_of(std::string_view("\0 ", 2)) != std::string_view::npos) {
        Decimal v;
        if (numberIn(p, f.width, v) && v.rounded(f.decimals) == v) {
            if (const std::string s = numberText(f, v); !s.empty()) {
                std::memcpy(p, s.data(), w);
                return n;
            }
        }
    }
    std::replace(p, p + w, '\0', ' ');
    return n;
}

// Clears the NULs that pad the fields of the records held, so that every
// reader of their bytes reads blanks where another writer left NULs. A
// record without a NUL byte costs the search for one.
void clearPadding(Table::Impl& d)
{
    const std::size_t len = static_cast<std::size_t>(d.recLen);
    char* const base = d.recs.data();
    char* const end = base + d.count * len;
    for (char* p = base; p < end;) {
        p = static_cast<char*>(std::memchr(p, 0, static_cast<std::size_t>(end - p)));
        if (!p) [[likely]]
            break;
        const int at = static_cast<int>(static_cast<std::size_t>(p - base) % len);
        // the field the NUL is in (offsets ascend); none for the deleted flag
        const auto next = std::upper_bound(d.stored.begin(), d.stored.end(), at,
                                           [](int a, const StoredField& sf) { return a < sf.offset; });
        if (next == d.stored.begin()) {
            ++p;
            continue;
        }
        const StoredField& sf = *(next - 1);
        char* const field = p - at + sf.offset;
        clearPadding(sf.field, field);
        p = field + sf.field.width;
    }
}

std::unique_ptr<Table::Impl> parseTable(const std::string& file, const std::string& tableName, std::string_view bytes,
                                        const std::optional<std::string>& memo, const std::string& memoFile)
{
    const Header h = parseHeader(file, bytes.data(), bytes.size(), bytes.size());
    auto d = std::make_unique<Table::Impl>();
    d->tableName = tableName;
    d->buildLayout(h.fields);
    d->count = h.count;
    d->recs.assign(bytes.data() + h.headerLen, std::size_t(h.count) * h.recLen);
    clearPadding(*d);
    if (d->hasMemo) {
        const std::string memoName =
            memoFile.empty() ? fs::path(file).replace_extension(h.version == 0x83 ? ".dbt" : ".fpt").string() : memoFile;
        if (!memo)
            throw UnfitTable("表 " + tableName + " 的备注文件 " + memoName + " 不存在", file,
                             UnfitTable::Fault::Missing);
        d->memoData = *memo;
        loadMemo(*d, memoName, h.version);
    }
    return d;
}

// The memo file a table file reads its texts from, when it has memo fields
// and the file is there (a damaged header names none).
std::optional<fs::path> memoOf(const fs::path& table)
{
    const int fd = ::open(table.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const OpenFile closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    try {
        const std::string head = readAt(fd, 0, 65536 + 32, table.string());
        const Header h = parseHeader(table.string(), head.data(), head.size(), static_cast<std::uint64_t>(st.st_size));
        if (std::none_of(h.fields.begin(), h.fields.end(),
                         [](const StoredField& f) { return f.field.type == FieldType::Memo; }))
            return std::nullopt;
        return findCaseless(table.parent_path(), table.stem().string() + (h.version == 0x83 ? ".dbt" : ".fpt"));
    } catch (const TableError&) {
        return std::nullopt;
    }
}

// A line of a save for the user.
void tell(const std::string& line)
{
    if (noteHandler())
        noteHandler()(line);
    else
        std::cerr << line << '\n';
}

}  // namespace

std::optional<FileId> fileId(const fs::path& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return idOf(st);
}

bool placeFile(const fs::path& from, const fs::path& to)
{
    // A file of the name in another letter case is the same table's file.
    if (present(to) || findCaseless(to.parent_path(), to.filename().string()))
        return false;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST)
            return false;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            throw TableError(sysError("无法建立文件 " + to.string()));
        // A file system without it: a link is made only where nothing stands.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
        } else if (errno == EEXIST) {
            return false;
        } else if (errno != EPERM && errno != ENOTSUP) {
            throw TableError(sysError("无法建立文件 " + to.string()));
        } else if (::rename(from.c_str(), to.c_str()) != 0) {
            // without links either (FAT): nothing stood there a moment ago
            throw TableError(sysError("无法建立文件 " + to.string()));
        }
    }
    if (replaceStepHook())
        replaceStepHook()(0);
    return true;
}

void replaceFile(const fs::path& path, std::string_view bytes)
{
    const fs::path staged = path.string() + ".new";
    if (::unlink(staged.c_str()) != 0 && errno != ENOENT)  // one a crash left
        throw TableError(sysError("无法写入文件 " + path.string()));
    TempFile tmp(staged, path);
    tmp.keepAccess(statOf(path));
    writeAll(tmp.fd, bytes.data(), bytes.size(), path);
    tmp.sync();
    tmp.moveTo(path, "无法写入文件 " + path.string());
    tmp.keep = true;
    syncDir(path.parent_path());
}

std::string fileIdText(const FileId& id)
{
    return std::to_string(id.ino) + " " + std::to_string(id.size) + " " + std::to_string(id.sec) + " " +
           std::to_string(id.nsec);
}

std::optional<FileId> parseFileId(std::string_view text)
{
    FileId id;
    char rest = 0;
    if (std::sscanf(std::string(text).c_str(), "%" SCNu64 " %" SCNu64 " %" SCNd64 " %" SCNd64 " %c", &id.ino,
                    &id.size, &id.sec, &id.nsec, &rest) != 4)
        return std::nullopt;
    return id;
}

namespace {

std::optional<FileMark> parseFileMark(std::string_view text)
{
    const std::string s(text);
    FileMark m;
    char digest[17] = {};
    int from = -1, end = -1;
    if (std::sscanf(s.c_str(), "%" SCNu64 " %" SCNd64 " %" SCNd64 " %n%16[0-9a-f]%n", &m.size, &m.sec, &m.nsec, &from,
                    digest, &end) != 4 ||
        end - from != 16 || static_cast<std::size_t>(end) != s.size() || m.nsec < 0 || m.nsec >= 1'000'000'000)
        return std::nullopt;
    m.digest = std::stoull(digest, nullptr, 16);
    return m;
}

// Whether a copy's modification time `sec`.`nsec` keeps the time of a mark:
// the time itself, or the time cut to the clock the copy's file system or
// archive keeps, the coarsest that the copy's time is a whole number of
// ticks of: a decimal fraction of a second (100 ns NTFS and SMB, 1 us SMB,
// 10 ms exFAT), the second (tar) or two seconds (FAT, which also rounds up).
bool keepsTime(const FileMark& mark, std::int64_t sec, std::int64_t nsec)
{
    constexpr std::int64_t kSecond = 1'000'000'000;
    if (sec == mark.sec && nsec == mark.nsec)
        return true;
    if (mark.sec < sec - 2 || mark.sec > sec + 2)
        return false;
    std::int64_t tick = 1;
    while (tick < kSecond && nsec % (tick * 10) == 0)
        tick *= 10;
    if (tick == kSecond && sec % 2 == 0)
        tick = 2 * kSecond;
    const std::int64_t cut = (mark.sec - sec) * kSecond + (mark.nsec - nsec);  // the mark's time past the copy's
    return cut < tick && (cut >= 0 || (tick == 2 * kSecond && cut > -tick));
}

}  // namespace

std::optional<FileMark> fileMark(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0 && (errno == ENOENT || errno == ELOOP || errno == ENOTDIR))
        return std::nullopt;
    if (fd < 0)
        throw TableError(sysError("无法读取文件 " + path.string()));
    const OpenFile file{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw TableError(sysError("无法读取文件 " + path.string()));
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    const FileId id = idOf(st);
    return FileMark{id.size, id.sec, id.nsec, fnv1a(readWhole(fd, path))};
}

std::string fileMarkText(const FileMark& mark)
{
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016" PRIx64, mark.digest);
    return std::to_string(mark.size) + " " + std::to_string(mark.sec) + " " + std::to_string(mark.nsec) + " " + digest;
}

bool isRecordedFile(const fs::path& path, std::string_view recorded)
{
    const std::optional<FileMark> mark = parseFileMark(recorded);
    if (!mark) {
        const std::optional<FileId> id = parseFileId(recorded);
        return id && fileId(path) == id;
    }
    const auto agrees = [&](std::uint64_t size, std::int64_t sec, std::int64_t nsec) {
        return size == mark->size && keepsTime(*mark, sec, nsec);
    };
    const std::optional<FileId> id = fileId(path);
    if (!id || !agrees(id->size, id->sec, id->nsec))
        return false;
    try {
        const std::optional<FileMark> now = fileMark(path);
        return now && agrees(now->size, now->sec, now->nsec) && now->digest == mark->digest;
    } catch (const TableError&) {
        return false;
    }
}

std::string systemErrorText(int err)
{
    switch (err) {
    case ENOSPC: return "磁盘空间不足";
    case EDQUOT: return "超出磁盘配额";
    case EACCES:
    case EPERM: return "没有访问权限";
    case ENOENT: return "文件或文件夹不存在";
    case EROFS: return "磁盘是只读的";
    case EIO: return "读写磁盘出错";
    case ENOMEM: return "内存不足";
    case EMFILE:
    case ENFILE: return "打开的文件太多";
    case EEXIST: return "文件已存在";
    case ENOTDIR: return "路径中有一项不是文件夹";
    case EISDIR: return "是文件夹，不是文件";
    case EBUSY: return "文件正被使用";
    case ENAMETOOLONG: return "文件名太长";
    case EFBIG: return "文件太大";
    case EXDEV: return "不能跨磁盘移动文件";
    case ELOOP: return "路径的符号链接太多";
    default: return "系统错误 " + std::to_string(err);
    }
}

void setRecordLabel(std::string word, std::string field)
{
    recordLabel() = {std::move(word), std::move(field)};
}

LayoutLookup setLayoutLookup(LayoutLookup lookup)
{
    LayoutLookup old = std::move(layoutLookup());
    layoutLookup() = std::move(lookup);
    return old;
}

NoteHandler setNoteHandler(NoteHandler handler)
{
    NoteHandler old = std::move(noteHandler());
    noteHandler() = std::move(handler);
    return old;
}

namespace testing {
void setBeforeReplace(std::function<void(const fs::path&)> hook)
{
    beforeReplaceHook() = std::move(hook);
}
void setReplaceStep(std::function<void(int)> hook)
{
    replaceStepHook() = std::move(hook);
}
void setBeforeWrite(std::function<void()> hook)
{
    beforeWriteHook() = std::move(hook);
}
void skipSyncs(bool skip)
{
    syncsSkipped = skip;
}
}  // namespace testing

// ---- RawBuffer ----

void RawBuffer::reserve(std::size_t n)
{
    if (n <= cap_)
        return;
    if (n < pagepool::kLeast && !mapped_) {
        char* p = static_cast<char*>(std::realloc(p_, n));
        if (!p)
            throw std::bad_alloc();
        p_ = p;
        cap_ = n;
        return;
    }
    pagepool::Block b;
    if (mapped_) {
        b = pagepool::grow({p_, cap_}, n);
    } else {
        b = pagepool::take(n);
        if (size_)
            std::memcpy(b.p, p_, size_);
        std::free(p_);
    }
    p_ = b.p;
    cap_ = b.size;
    mapped_ = true;
}

void RawBuffer::release()
{
    if (mapped_)
        pagepool::give({p_, cap_});
    else
        std::free(p_);
    p_ = nullptr;
    size_ = cap_ = 0;
    mapped_ = false;
}

// ---- field helpers ----

Field C(std::string name, int width) { return Field{std::move(name), FieldType::Char, width, 0}; }
Field N(std::string name, int width, int decimals) { return Field{std::move(name), FieldType::Numeric, width, decimals}; }
Field L(std::string name) { return Field{std::move(name), FieldType::Logical, 1, 0}; }
Field D(std::string name) { return Field{std::move(name), FieldType::Date, 8, 0}; }
Field M(std::string name) { return Field{std::move(name), FieldType::Memo, 4, 0}; }
Field I(std::string name) { return Field{std::move(name), FieldType::Integer, 4, 0}; }

// ---- Impl ----

Table::Impl::~Impl()
{
    if (fd >= 0)
        ::close(fd);
    if (memoFd >= 0)
        ::close(memoFd);
}

void Table::Impl::buildLayout(std::vector<StoredField> all)
{
    stored = std::move(all);
    fields.clear();
    offsets.clear();
    byName.clear();
    hasMemo = false;
    recLen = 1;
    for (const StoredField& sf : stored) {
        recLen = std::max(recLen, sf.offset + sf.field.width);
        if (sf.field.type == FieldType::NullFlags)
            continue;
        byName.emplace(sf.field.name, static_cast<int>(fields.size()));
        fields.push_back(sf.field);
        offsets.push_back(sf.offset);
        if (sf.field.type == FieldType::Memo)
            hasMemo = true;
    }
    blank.assign(static_cast<std::size_t>(recLen), ' ');
    for (const StoredField& sf : stored) {
        const FieldType t = sf.field.type;
        if (t == FieldType::Integer || t == FieldType::Currency || t == FieldType::Double ||
            t == FieldType::DateTime || t == FieldType::NullFlags || (t == FieldType::Memo && sf.field.width == 4))
            std::memset(blank.data() + sf.offset, 0, static_cast<std::size_t>(sf.field.width));
    }
}

void Table::Impl::noRecord(std::size_t i) const
{
    throw TableError("表 " + tableName + " 没有第 " + std::to_string(i + 1) + " 条记录");
}

void Table::Impl::noField(int f) const
{
    throw TableError("表 " + tableName + " 没有第 " + std::to_string(f + 1) + " 个字段");
}

int Table::Impl::fieldOf(std::string_view name) const
{
    auto it = byName.find(asciiLower(name));
    if (it == byName.end())
        throw UnfitTable("表文件 " + path.string() + " 没有字段 " + std::string(name), path, UnfitTable::Fault::Damaged);
    return it->second;
}

void Table::Impl::touch(std::size_t i)
{
    if (buffering && i < committedCount && !originals.count(i))
        originals.emplace(i, std::string(rec(i), static_cast<std::size_t>(recLen)));
    modified = true;
}

std::string Table::Impl::memoText(std::size_t i, int field) const
{
    const int w = fields[static_cast<std::size_t>(field)].width;
    const std::uint32_t ptr = memoPointer(rec(i) + offsets[static_cast<std::size_t>(field)], w);
    if (ptr == 0)
        return {};
    if (ptr >= extraBase) {
        const std::size_t k = ptr - extraBase;
        return k < extras.size() ? extras[k] : std::string();
    }
    const std::size_t at = std::size_t(ptr) * memoBlock;
    if (memoFd >= 0) {
        const std::string file = memoPath.string();
        if (dbtMemo) {
            std::string out;
            for (std::uint64_t p = at; p < memoSize; p += 512) {
                const std::string part = readAt(memoFd, p, static_cast<std::size_t>(std::min<std::uint64_t>(512, memoSize - p)), file);
                const std::size_t end = part.find('\x1A');
                out.append(part, 0, end);
                if (end != std::string::npos || part.empty())
                    break;
            }
            return out;
        }
        if (at + 8 > memoSize)
            return {};
        const std::string head = readAt(memoFd, at, 8, file);
        if (head.size() < 8)
            return {};
        const std::size_t len = std::min<std::uint64_t>(be32(head.data() + 4), memoSize - at - 8);
        return readAt(memoFd, at + 8, len, file);
    }
    if (dbtMemo) {
        if (at >= memoData.size())
            return {};
        const std::size_t end = memoData.find('\x1A', at);
        return memoData.substr(at, (end == std::string::npos ? memoData.size() : end) - at);
    }
    if (at + 8 > memoData.size())
        return {};
    const std::size_t len = std::min<std::size_t>(be32(memoData.data() + at + 4), memoData.size() - at - 8);
    return memoData.substr(at + 8, len);
}

void Table::Impl::setMemoText(std::size_t i, int field, std::string gbk)
{
    touch(i);
    char* p = rec(i) + offsets[static_cast<std::size_t>(field)];
    const int w = fields[static_cast<std::size_t>(field)].width;
    if (gbk.empty()) {
        putMemoPointer(p, w, 0);
        return;
    }
    extras.push_back(std::move(gbk));
    putMemoPointer(p, w, extraBase + static_cast<std::uint32_t>(extras.size() - 1));
}

void Table::Impl::writeFilesOf(bool fresh)
{
    if (inMemory || streamed)
        throw TableError("表 " + tableName + " 不是从文件打开的，不能保存");
    if (count > 0xFFFFFFFFull)
        throw TableError("表 " + tableName + " 的记录太多");
    bool textPointers = false;
    for (const Field& f : fields)
        if (f.type == FieldType::Memo && f.width == 10)
            textPointers = true;
    const bool backlink = !textPointers;

    // header
    const std::size_t nf = stored.size();
    const std::size_t headerLen = 32 + 32 * nf + 1 + (backlink ? 263 : 0);
    std::string header(headerLen, '\0');
    header[0] = static_cast<char>(textPointers ? 0xF5 : 0x30);
    const std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    header[1] = static_cast<char>(tm.tm_year % 256);
    header[2] = static_cast<char>(tm.tm_mon + 1);
    header[3] = static_cast<char>(tm.tm_mday);
    putLe32(header.data() + 4, static_cast<std::uint32_t>(count));
    putLe16(header.data() + 8, static_cast<std::uint16_t>(headerLen));
    putLe16(header.data() + 10, static_cast<std::uint16_t>(recLen));
    header[28] = static_cast<char>(hasMemo && backlink ? 0x02 : 0x00);
    header[29] = static_cast<char>(0x7A);
    for (std::size_t k = 0; k < nf; ++k) {
        char* fd = header.data() + 32 + 32 * k;
        const StoredField& sf = stored[k];
        const std::string name = sf.field.type == FieldType::NullFlags ? "_NullFlags" : asciiUpper(toGbk(sf.field.name));
        std::memcpy(fd, name.data(), std::min<std::size_t>(name.size(), 10));
        fd[11] = static_cast<char>(sf.field.type);
        putLe32(fd + 12, static_cast<std::uint32_t>(sf.offset));
        fd[16] = static_cast<char>(sf.field.width);
        fd[17] = static_cast<char>(sf.field.decimals);
        fd[18] = static_cast<char>(sf.flags);
    }
    header[32 + 32 * nf] = 0x0D;

    // Replacing a table with a memo file: the pair switches so that a crash at
    // any point leaves the old pair or the new one.
    // - The memo file read from disk is kept as it is, with the new texts
    //   appended behind it. It replaces the old memo file first, then the table
    //   file replaces the old table, which still reads its texts in between.
    // - When the memo file is rebuilt (most of a large one no longer in use, a
    //   .dbt, a new table made over an old one), the save's record notes who
    //   the new files are and becomes .stem.switch. The switch is the rename
    //   of the new table file over the old table; then the memo file the old
    //   table read goes, the new one becomes stem.fpt and the record goes
    //   (any other file named like a memo file of the table stays, and is
    //   said). A stem.fpt the table did not read is a user's: the save is
    //   refused before the switch, and a switch finished later leaves one
    //   put there since unfinished. Until the switch the old pair stands
    //   untouched. Settling the
    //   record of a save that stopped (see settleRecord) removes the new
    //   files when the new table file is still there, and else finishes the
    //   switch.
    // Every file a save makes is named by its record, so that what a crash
    // leaves is settled by the next save of the table or the sweep at start.
    const fs::path dir = path.parent_path();
    fs::path memoTarget;
    if (hasMemo) {
        if (!memoPath.empty() && asciiLower(memoPath.extension().string()) == ".fpt")
            memoTarget = memoPath;
        else
            memoTarget = dir / (tableName + ".fpt");
    }

    // The files the save replaces. A table its user may not write is not
    // replaced: refused before anything is written. The new files keep the
    // permissions and owners of the old ones (a new memo file those of the
    // table); a table made where none was has what the umask gives.
    const std::optional<fs::path> oldTable = fresh ? Table::find(dir, tableName) : std::optional<fs::path>(path);
    std::optional<struct stat> tableStat, memoStat;
    fs::path oldMemo = fresh ? fs::path() : memoPath;
    if (oldTable) {
        tableStat = statOf(*oldTable);
        if (fresh)
            oldMemo = memoOf(*oldTable).value_or(fs::path());
    }
    if (!oldMemo.empty())
        memoStat = statOf(oldMemo);
    if (oldTable)
        refuseUnwritable(*oldTable, tableStat, oldMemo, memoStat);
    if (!memoStat)
        memoStat = tableStat;

    // The memo image and the new pointers.
    std::string memoImage;
    std::vector<std::uint32_t> newPointers;  // per record, per memo field
    std::vector<int> memoFields;
    std::uint32_t block = 64;
    bool staged = false;
    if (hasMemo) {
        for (int f = 0; f < static_cast<int>(fields.size()); ++f)
            if (fields[static_cast<std::size_t>(f)].type == FieldType::Memo)
                memoFields.push_back(f);
        bool keep = !dbtMemo && !memoStale && memoTarget == memoPath && memoData.size() >= 512 && memoBlock > 0;
        if (keep && memoData.size() > (256u << 10)) {
            std::uint64_t used = 512;
            for (std::size_t i = 0; i < count; ++i)
                for (int f : memoFields) {
                    const std::uint32_t ptr = memoPointer(rec(i) + offsets[static_cast<std::size_t>(f)],
                                                          fields[static_cast<std::size_t>(f)].width);
                    if (ptr != 0 && ptr < extraBase)
                        used += (8 + memoText(i, f).size() + memoBlock - 1) / memoBlock * memoBlock;
                }
            keep = used * 2 >= memoData.size();
        }
        staged = !keep;
        if (staged)
            memoTarget = dir / (tableName + ".fpt");
        if (keep) {
            block = memoBlock;
            memoImage = memoData;
            memoImage.resize((memoImage.size() + block - 1) / block * block, '\0');
        } else {
            memoImage.assign(512, '\0');
        }
        newPointers.reserve(count * memoFields.size());
        for (std::size_t i = 0; i < count; ++i) {
            for (int f : memoFields) {
                const std::uint32_t ptr = memoPointer(rec(i) + offsets[static_cast<std::size_t>(f)],
                                                      fields[static_cast<std::size_t>(f)].width);
                if (keep && ptr != 0 && ptr < extraBase) {
                    newPointers.push_back(ptr);
                    continue;
                }
                const std::string text = memoText(i, f);
                if (text.empty()) {
                    newPointers.push_back(0);
                    continue;
                }
                if (memoImage.size() / block > 0xEFFFFFFFu)
                    throw TableError("表 " + tableName + " 的备注太多");
                newPointers.push_back(static_cast<std::uint32_t>(memoImage.size() / block));
                char head[8];
                putBe32(head, 1);
                putBe32(head + 4, static_cast<std::uint32_t>(text.size()));
                memoImage.append(head, 8);
                memoImage += text;
                memoImage.resize((memoImage.size() + block - 1) / block * block, '\0');
            }
        }
        putBe32(memoImage.data(), static_cast<std::uint32_t>(memoImage.size() / block));
        memoImage[6] = static_cast<char>((block >> 8) & 0xFF);
        memoImage[7] = static_cast<char>(block & 0xFF);
    }

    // The record first, naming the files that follow; declared in this order,
    // so that on a failure the memo file goes before the table file and the
    // record last.
    std::optional<FolderLock> lock(std::in_place, dir, LOCK_SH);
    SaveLog log(dir, tableName, path.filename().string(), hasMemo);
    TempFile tmp(log.file("dbf"), path);
    tmp.keepAccess(tableStat);
    std::optional<TempFile> memoTmp;
    if (hasMemo) {
        memoTmp.emplace(log.file("fpt"), memoTarget);
        memoTmp->keepAccess(memoStat);
    }
    lock.reset();
    if (hasMemo)
        writeAll(memoTmp->fd, memoImage.data(), memoImage.size(), memoTarget);
    writeAll(tmp.fd, header.data(), header.size(), path);
    if (!hasMemo) {
        writeAll(tmp.fd, recs.data(), count * static_cast<std::size_t>(recLen), path);
    } else {
        std::string chunk;
        const std::size_t per = std::max<std::size_t>(1, (1 << 20) / static_cast<std::size_t>(recLen));
        std::size_t k = 0;
        for (std::size_t i = 0; i < count; i += per) {
            const std::size_t n = std::min(per, count - i);
            chunk.assign(rec(i), n * static_cast<std::size_t>(recLen));
            for (std::size_t j = 0; j < n; ++j)
                for (int f : memoFields)
                    putMemoPointer(chunk.data() + j * static_cast<std::size_t>(recLen) + offsets[static_cast<std::size_t>(f)],
                                   fields[static_cast<std::size_t>(f)].width, newPointers[k++]);
            writeAll(tmp.fd, chunk.data(), chunk.size(), path);
        }
    }
    if (tail) {
        // records streamed in behind ours, their memo texts behind the image
        struct Sink : Tail {
            Impl& d;
            TempFile& table;
            TempFile* memoTmp;
            const fs::path& memoFile;
            std::uint64_t memoEnd;
            std::uint32_t block;
            std::uint64_t records = 0;
            std::string buffer;
            Sink(Impl& d, TempFile& t, TempFile* m, const fs::path& mf, std::uint64_t end, std::uint32_t b)
                : d(d), table(t), memoTmp(m), memoFile(mf), memoEnd(end), block(b)
            {
            }
            void flush()
            {
                writeAll(table.fd, buffer.data(), buffer.size(), d.path);
                buffer.clear();
            }
            void record(const char* bytes) override
            {
                buffer.append(bytes, static_cast<std::size_t>(d.recLen));
                ++records;
                if (buffer.size() >= (1u << 20))
                    flush();
            }
            void recordBlock(const char* bytes, std::size_t n) override
            {
                flush();
                writeAll(table.fd, bytes, n * static_cast<std::size_t>(d.recLen), d.path);
                records += n;
            }
            std::uint32_t memo(const std::string& gbk) override
            {
                if (memoEnd / block > 0xEFFFFFFFu)
                    throw TableError("表 " + d.tableName + " 的备注太多");
                const auto at = static_cast<std::uint32_t>(memoEnd / block);
                std::string b(8, '\0');
                putBe32(b.data(), 1);
                putBe32(b.data() + 4, static_cast<std::uint32_t>(gbk.size()));
                b += gbk;
                b.resize((b.size() + block - 1) / block * block, '\0');
                writeAll(memoTmp->fd, b.data(), b.size(), memoFile);
                memoEnd += b.size();
                return at;
            }
        } sink(*this, tmp, memoTmp ? &*memoTmp : nullptr, memoTarget, memoImage.size(), block);
        tail(sink);
        sink.flush();
        if (count + sink.records > 0xFFFFFFFFull)
            throw TableError("表 " + tableName + " 的记录太多");
        char n[4];
        putLe32(n, static_cast<std::uint32_t>(count + sink.records));
        beforeWrite();
        if (::pwrite(tmp.fd, n, 4, 4) != 4)
            throw TableError(sysError("无法写入文件 " + path.string()));
        if (hasMemo) {
            putBe32(n, static_cast<std::uint32_t>(sink.memoEnd / block));
            beforeWrite();
            if (::pwrite(memoTmp->fd, n, 4, 0) != 4)
                throw TableError(sysError("无法写入文件 " + memoTarget.string()));
        }
    }
    writeAll(tmp.fd, "\x1A", 1, path);
    if (hasMemo)
        memoTmp->sync();
    tmp.sync();
    if (beforeReplaceHook())
        beforeReplaceHook()(path);

    lock.emplace(dir, LOCK_EX);
    Settled earlier;  // what it leaves the sweep at start reports
    settleSaves(dir, tableName, earlier);
    const fs::path marker = switchRecord(dir, tableName);
    if (staged && present(marker))
        throw TableError(notOurs(marker) + "，表 " + tableName + " 无法保存，请移走该文件");
    lockOrThrow(tmp.fd, mode, path);
    // The memo file the table read before: the one file of its memo names
    // that the save may remove (the others are said, after the save).
    std::string usedMemo;
    if (!fresh) {
        if (!memoPath.empty())
            usedMemo = memoPath.filename().string();
    } else if (const std::optional<fs::path> old = Table::find(dir, tableName)) {
        if (const std::optional<fs::path> m = memoOf(*old))
            usedMemo = m->filename().string();
    }
    // a file of the name the new memo file takes that the table did not read
    // is a user's, and is never replaced
    const fs::path fpt = dir / (tableName + ".fpt");
    if (staged && present(fpt) && usedMemo != fpt.filename().string())
        throw TableError(userMemo(fpt, path));
    std::vector<std::string> notes;
    int steps = 0;
    const auto step = [&steps] {
        if (replaceStepHook())
            replaceStepHook()(steps++);
    };
    step();
    if (fresh) {
        // the old table under another letter case takes the new one's name first
        if (const std::optional<fs::path> old = Table::find(dir, tableName); old && *old != path) {
            if (::rename(old->c_str(), path.c_str()) != 0)
                throw TableError(sysError("无法替换表文件 " + old->string()));
            step();
        }
    }

    // the new file is ours now
    const auto adopt = [&] {
        tmp.keep = true;
        if (fd >= 0)
            ::close(fd);
        fd = tmp.fd;
        tmp.fd = -1;
        if (hasMemo) {
            memoTmp->keep = true;
            std::size_t k = 0;
            for (std::size_t i = 0; i < count; ++i)
                for (int f : memoFields)
                    putMemoPointer(rec(i) + offsets[static_cast<std::size_t>(f)],
                                   fields[static_cast<std::size_t>(f)].width, newPointers[k++]);
            memoData = std::move(memoImage);
            memoBlock = block;
            dbtMemo = false;
            extras.clear();
            extraBase = static_cast<std::uint32_t>(memoData.size() / memoBlock + 1);
            memoPath = memoTarget;
            memoStale = false;
        }
        modified = false;
    };
    if (staged) {
        struct stat st {};
        SaveRecord& r = log.record();
        r.switching = true;
        if (::fstat(tmp.fd, &st) != 0)
            throw TableError(sysError("无法写入文件 " + tmp.shown.string()));
        r.newTable = idOf(st);
        if (::fstat(memoTmp->fd, &st) != 0)
            throw TableError(sysError("无法写入文件 " + memoTmp->shown.string()));
        r.newMemo = idOf(st);
        if (usedMemo != tableName + ".fpt")
            r.oldMemo = usedMemo;
        r.fptKnown = true;
        r.fpt = fileId(fpt);
        log.switchTo(marker);
        step();
        syncDir(dir);
        if (::rename(tmp.path.c_str(), path.c_str()) != 0)
            throw TableError(sysError("无法替换表文件 " + path.string()));
        adopt();
        log.keep();
        step();
        placeMemo(dir, tableName, memoTmp->path, r, path, step, notes);
    } else {
        if (memoTmp) {
            memoTmp->moveTo(memoTarget, "无法替换备注文件 " + memoTarget.string());
            memoTmp->keep = true;
            step();
        }
        if (::rename(tmp.path.c_str(), path.c_str()) != 0)
            throw TableError(sysError("无法替换表文件 " + path.string()));
        adopt();
        step();
        if (fresh && !hasMemo) {
            // the memo file of the old table
            if (!usedMemo.empty() && present(dir / usedMemo)) {
                removeFile(dir / usedMemo);
                step();
            }
            for (const fs::path& p : memoLike(dir, tableName))
                notes.push_back(notItsMemo(p, path));
        }
    }
    log.remove();
    step();
    syncDir(dir);
    lock.reset();
    for (const std::string& line : notes)
        tell(line);
}

// ---- Table ----

Table::Table(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
Table::Table(Table&&) noexcept = default;
Table& Table::operator=(Table&&) noexcept = default;
Table::~Table() = default;

namespace {

// The name of a table's file: `name` with ".dbf" unless it ends so.
std::string tableFileName(std::string_view name)
{
    std::string n(name);
    if (!(n.size() > 4 && asciiLower(n.substr(n.size() - 4)) == ".dbf"))
        n += ".dbf";
    return n;
}

}  // namespace

std::optional<fs::path> Table::find(const fs::path& dir, std::string_view name)
{
    return findCaseless(dir, tableFileName(name));
}

std::string Table::absence(const fs::path& path)
{
    const bool folder = findCaseless(path.parent_path(), tableFileName(path.filename().string()), true).has_value();
    return folder ? "是文件夹，不是表文件" : "不存在";
}

bool Table::exists(const fs::path& path)
{
    return find(path.parent_path(), path.filename().string()).has_value();
}

namespace {

// A table file opened under the folder's lock, its header read and its memo
// file opened, its records not yet read.
struct OpenedFile {
    std::unique_ptr<Table::Impl> d;
    Header h;
    int memoFd = -1;
    ~OpenedFile()
    {
        if (memoFd >= 0)
            ::close(memoFd);
    }
};

void openFile(OpenedFile& o, const fs::path& path, OpenMode mode)
{
    // the table and its memo file are opened under the folder's lock, after a
    // save that stopped in its pair switch was settled
    const fs::path dir = path.parent_path();
    std::optional<FolderLock> lock(std::in_place, dir, LOCK_SH);
    if (const fs::path marker = switchRecord(dir, lowerStem(path)); present(marker)) {
        lock->exclusive();
        Settled settled;  // what it leaves the sweep at start reports
        settleRecord(dir, marker.filename().string(), settled);
    }
    const std::optional<fs::path> found = Table::find(dir, path.filename().string());
    if (!found) {
        fs::path file = path;
        if (asciiLower(file.extension().string()) != ".dbf")
            file += ".dbf";
        throw UnfitTable("表文件 " + file.string() + " " + Table::absence(file), file,
                         UnfitTable::Fault::Missing);
    }
    const std::string file = found->string();
    o.d = std::make_unique<Table::Impl>();
    Table::Impl* d = o.d.get();
    d->path = *found;
    d->tableName = lowerStem(*found);
    d->mode = mode;
    d->fd = ::open(found->c_str(), O_RDONLY | O_CLOEXEC);
    if (d->fd < 0)
        cannotOpen("无法打开表文件 " + file, *found);
    lockOrThrow(d->fd, mode, *found);

    struct stat st {};
    if (::fstat(d->fd, &st) != 0)
        throw TableError(sysError("无法读取表文件 " + file));
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(size, 65536 + 32)), '\0');
    readTable(d->fd, head.data(), head.size(), 0, file);
    o.h = parseHeader(file, head.data(), head.size(), size);
    d->buildLayout(o.h.fields);
    if (d->hasMemo) {
        const std::string memoName = found->stem().string() + (o.h.version == 0x83 ? ".dbt" : ".fpt");
        std::optional<fs::path> memo = findCaseless(dir, memoName);
        if (!memo)
            throw UnfitTable("表文件 " + file + " 的备注文件 " + memoName + " 不存在", *found,
                             UnfitTable::Fault::Missing);
        d->memoPath = *memo;
        o.memoFd = ::open(memo->c_str(), O_RDONLY | O_CLOEXEC);
        if (o.memoFd < 0)
            cannotOpen("无法打开文件 " + memo->string(), *found);
    }
}

// Reads n records from record `first` of an open table file into its buffer,
// NULs that pad their fields as blanks.
void readRecords(Table::Impl& d, std::uint64_t headerLen, std::size_t first, std::size_t n)
{
    const std::size_t len = static_cast<std::size_t>(d.recLen);
    d.recs.resize(n * len);
    d.count = n;
    readTable(d.fd, d.recs.data(), n * len, headerLen + first * len, d.path.string());
    clearPadding(d);
}

}  // namespace

Table Table::open(const fs::path& path, OpenMode mode)
{
    return openWhole(path, mode, Records::Read);
}

Table Table::openEmptied(const fs::path& path)
{
    Table t = openWhole(path, OpenMode::Exclusive, Records::None);
    t.d_->modified = true;
    return t;
}

Table Table::openWhole(const fs::path& path, OpenMode mode, Records records)
{
    try {
        OpenedFile o;
        openFile(o, path, mode);
        Impl& d = *o.d;
        if (records == Records::Read) {
            checkKinds(d);
            readRecords(d, o.h.headerLen, 0, o.h.count);
        }
        if (d.hasMemo) {
            d.memoData = readWhole(o.memoFd, d.memoPath);
            loadMemo(d, d.memoPath.string(), o.h.version);
        }
        return Table(std::move(o.d));
    } catch (const std::bad_alloc&) {
        throw TableError("内存不足，无法读入表文件 " + path.string());
    }
}

// ---- TableStream ----

TableStream::TableStream(Table window, std::uint64_t headerLen, std::size_t count, std::size_t windowRecords)
    : window_(std::move(window)), headerLen_(headerLen), count_(count), windowRecords_(windowRecords)
{
}
TableStream::TableStream(TableStream&&) noexcept = default;
TableStream& TableStream::operator=(TableStream&&) noexcept = default;
TableStream::~TableStream() = default;

TableStream TableStream::open(const fs::path& path, std::size_t windowBytes)
try {
    OpenedFile o;
    openFile(o, path, OpenMode::Shared);
    Table::Impl& d = *o.d;
    d.streamed = true;
    if (d.hasMemo) {
        d.memoFd = o.memoFd;
        o.memoFd = -1;
        struct stat st {};
        if (::fstat(d.memoFd, &st) != 0)
            throw TableError(sysError("无法读取文件 " + d.memoPath.string()));
        d.memoSize = static_cast<std::uint64_t>(st.st_size);
        d.dbtMemo = o.h.version == 0x83;
        if (d.dbtMemo) {
            d.memoBlock = 512;
        } else {
            const std::string head = readAt(d.memoFd, 0, 512, d.memoPath.string());
            if (head.size() < 512)
                throw UnfitTable("备注文件 " + d.memoPath.string() + " 已损坏：文件太短", d.path,
                                 UnfitTable::Fault::Damaged);
            d.memoBlock = (static_cast<unsigned char>(head[6]) << 8) | static_cast<unsigned char>(head[7]);
        }
        setMemoBase(d);
    }
    const std::size_t per = std::max<std::size_t>(1, windowBytes / static_cast<std::size_t>(d.recLen));
    return TableStream(TableAccess::make(std::move(o.d)), o.h.headerLen, o.h.count, per);
} catch (const std::bad_alloc&) {
    throw TableError("内存不足，无法读入表文件 " + path.string());
}

void TableStream::load(std::size_t first, std::size_t n)
{
    Table::Impl& d = TableAccess::impl(window_);
    readRecords(d, headerLen_, first, n);
    for (std::size_t i = 0; i < n; ++i) {
        const char flag = d.rec(i)[0];
        if (flag != ' ' && flag != '*')
            throw UnfitTable("文件 " + d.path.string() + " 已损坏：第 " + std::to_string(first + i + 1) +
                                 " 条记录的删除标志无效",
                             d.path, UnfitTable::Fault::Damaged);
    }
    if (d.hasMemo)
        checkMemoPointers(d, d.memoPath.string(), first);
}

void TableStream::scan(std::size_t first, std::size_t last, const std::function<void(const Record&, std::size_t)>& fn)
{
    last = std::min(last, count_);
    for (std::size_t at = first; at < last; at += windowRecords_) {
        const std::size_t n = std::min(windowRecords_, last - at);
        load(at, n);
        for (std::size_t j = 0; j < n; ++j)
            fn(window_.record(j), at + j);
    }
    Table::Impl& d = TableAccess::impl(window_);
    d.count = 0;
    d.recs = RawBuffer();
}

Table TableStream::collect(const std::vector<std::size_t>& rows)
{
    const Table::Impl& w = TableAccess::impl(window_);
    auto d = std::make_unique<Table::Impl>();
    d->path = w.path;
    d->tableName = w.tableName;
    d->inMemory = true;
    d->buildLayout(w.stored);
    const std::size_t len = static_cast<std::size_t>(w.recLen);
    std::size_t k = 0;
    d->recs.resize(rows.size() * len);
    d->extraBase = 1;  // memo texts are held as extras
    scan([&](const Record& r, std::size_t i) {
        if (k >= rows.size() || rows[k] != i)
            return;
        const Table::Impl& wd = TableAccess::impl(r.table());
        std::memcpy(d->rec(k), wd.rec(r.index()), len);
        for (std::size_t f = 0; f < d->fields.size(); ++f)
            if (d->fields[f].type == FieldType::Memo) {
                std::string text = wd.memoText(r.index(), static_cast<int>(f));
                char* p = d->rec(k) + d->offsets[f];
                if (text.empty()) {
                    putMemoPointer(p, d->fields[f].width, 0);
                } else {
                    d->extras.push_back(std::move(text));
                    putMemoPointer(p, d->fields[f].width, d->extraBase + static_cast<std::uint32_t>(d->extras.size() - 1));
                }
            }
        ++k;
    });
    d->count = k;
    d->recs.resize(k * len);
    return TableAccess::make(std::move(d));
}

namespace {

// A name like those a save gives its files: ".stem.dbf.*", ".stem.fpt.*",
// ".stem.save.*", ".stem.switch".
bool likeSaveFile(const std::string& name)
{
    const std::string lower = asciiLower(name);
    if (lower.size() < 2 || lower[0] != '.')
        return false;
    if (lower.size() > 8 && lower.compare(lower.size() - 7, 7, ".switch") == 0)
        return true;
    for (const char* kind : {".dbf.", ".fpt.", ".save."})
        if (lower.find(kind, 2) != std::string::npos)
            return true;
    return false;
}

// ".stem.save.XXXXXX" or ".stem.switch".
bool recordName(const std::string& name)
{
    const std::size_t n = name.size();
    if (n < 2 || name[0] != '.')
        return false;
    return (n > 8 && name.compare(n - 7, 7, ".switch") == 0) ||
           (n > 13 && name.compare(n - 12, 6, ".save.") == 0 && isSuffix(std::string_view(name).substr(n - 6)));
}

// The line for a file of a save's name that no record names. Earlier
// versions of the program named their files so, without records: a
// stopped save of theirs left ".stem.dbf.XXXXXX" or ".stem.fpt.XXXXXX"
// while it wrote, ".stem.dbf.new" and ".stem.fpt.new" before its switch and
// ".stem.fpt.new" alone after it (the new table's memo file). Such a file
// beside its table is said to be one, with what the user may do.
std::string leftoverLine(const fs::path& dir, const std::string& name)
{
    const fs::path file = dir / name;
    const std::string lower = asciiLower(name);
    std::string stem, kind, suffix;
    for (const char* k : {".dbf.", ".fpt."}) {
        const std::size_t at = lower.rfind(k);
        if (at != std::string::npos && at > 1) {
            stem = lower.substr(1, at - 1);
            kind = std::string(k).substr(1, 3);
            suffix = lower.substr(at + 5);
            break;
        }
    }
    const bool earlierName = suffix == "new" || isSuffix(suffix);
    if (stem.empty() || !earlierName || !fileId(file) || !Table::find(dir, stem))
        return notOurs(file);
    const std::string earlier = "文件 " + file.string() + " 像是本系统较早的版本保存表 " + stem + " 时中断留下的";
    if (suffix != "new")
        return earlier + "临时文件，表 " + stem + " 没有用到它，未作处理；可以删除它";
    if (kind == "dbf" || present(dir / ("." + stem + ".dbf.new")))
        return earlier + (kind == "dbf" ? "新表文件" : "新备注文件") + "，表 " + stem +
               " 仍是那次保存前的样子，未作处理；可以删除它";
    return earlier + "新备注文件，那次保存已换上新的表 " + stem + "，未作处理；若表 " + stem +
           " 的备注不对，可先备份它现有的备注文件，再把这个文件改名为 " + stem + ".fpt";
}

}  // namespace

std::vector<std::string> sweepFolder(const fs::path& dir)
{
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        return {};
    FolderLock lock(dir, LOCK_EX);
    Settled settled;
    const std::vector<fs::path> files = filesOf(dir);
    for (const fs::path& p : files) {
        const std::string name = p.filename().string();
        if (!recordName(name))
            continue;
        try {
            settleRecord(dir, name, settled);
        } catch (const TableError& e) {
            settled.notes.push_back(e.what());
        }
    }
    for (const fs::path& p : files) {
        const std::string name = p.filename().string();
        if (likeSaveFile(name) && !settled.named.count(name) && present(p))
            settled.notes.push_back(leftoverLine(dir, name));
    }
    return settled.notes;
}

std::size_t saveAppending(Table&& table, TableStream& from, const std::vector<Span>& spans, const StreamTest& take,
                          const std::function<void(Record&, const Record&)>& finish)
{
    Table into = std::move(table);
    Table::Impl& dt = TableAccess::impl(into);
    if (dt.buffering)
        throw TableError("表 " + dt.tableName + " 处于缓冲编辑状态，不能追加");
    const RowCopier copier(into, from.table());
    std::size_t appended = 0;
    dt.tail = [&](Table::Impl::Tail& sink) {
        for (std::size_t s = 0; s < spans.size(); ++s)
            from.scan(spans[s].first, spans[s].last, [&](const Record& r, std::size_t i) {
                if (r.deleted() || !take(r, i, s))
                    return;
                // built as a scratch record behind ours, then written out
                const std::size_t extras = dt.extras.size();
                Record to = into.appendBlank();
                copier.copy(to, r);
                if (finish)
                    finish(to, r);
                char* p = dt.rec(to.index());
                for (std::size_t f = 0; f < dt.fields.size(); ++f) {
                    if (dt.fields[f].type != FieldType::Memo)
                        continue;
                    const int w = dt.fields[f].width;
                    const std::uint32_t ptr = memoPointer(p + dt.offsets[f], w);
                    if (ptr >= dt.extraBase)
                        putMemoPointer(p + dt.offsets[f], w, sink.memo(dt.extras[ptr - dt.extraBase]));
                }
                sink.record(p);
                dt.extras.resize(extras);
                --dt.count;
                ++appended;
            });
    };
    dt.modified = true;
    dt.writeFiles();
    return appended;
}

void saveRecords(Table&& table, const char* records, std::size_t n)
{
    Table into = std::move(table);
    Table::Impl& d = TableAccess::impl(into);
    into.zap();
    if (d.hasMemo) {
        // the pointers are translated as the table's own records are
        if (n > 0)
            std::memcpy(into.appendRecords(n), records, n * static_cast<std::size_t>(d.recLen));
    } else {
        d.tail = [&](Table::Impl::Tail& sink) { sink.recordBlock(records, n); };
    }
    d.writeFiles();
}

Table Table::openBytes(const std::string& name, std::string_view dbf, std::string_view memo)
{
    std::optional<std::string> m;
    if (!memo.empty())
        m = std::string(memo);
    auto d = parseTable(name, lowerStem(fs::path(name)), dbf, m, {});
    d->inMemory = true;
    d->path = fs::path(name);
    return Table(std::move(d));
}

Field storedField(Field f)
{
    f.name = asciiLower(trim(f.name));
    switch (f.type) {
    case FieldType::Char: f.decimals = 0; break;
    case FieldType::Logical: f.width = 1; f.decimals = 0; break;
    case FieldType::Date: f.width = 8; f.decimals = 0; break;
    case FieldType::Memo: f.width = 4; f.decimals = 0; break;
    case FieldType::Integer: f.width = 4; f.decimals = 0; break;
    case FieldType::Currency: f.width = 8; f.decimals = 0; break;
    case FieldType::DateTime: f.width = 8; f.decimals = 0; break;
    case FieldType::Double: f.width = 8; break;
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::NullFlags: break;
    }
    return f;
}

std::unique_ptr<Table::Impl> newTableImpl(const fs::path& path, const Structure& fields, OpenMode mode)
{
    const std::string name = lowerStem(path);
    auto fail = [&](const std::string& what) -> void { throw TableError("无法建立表 " + name + "：" + what); };
    if (fields.empty())
        fail("没有字段");
    if (fields.size() > 254)
        fail("字段太多");
    std::vector<StoredField> all;
    int offset = 1;
    for (const Field& f0 : fields) {
        StoredField sf;
        sf.field = storedField(f0);
        const Field& f = sf.field;
        const std::string where = "字段 " + f.name;
        if (f.name.empty() || gbkWidth(f.name) > 10)
            fail(where + " 的名字为空或超过 10 个字节");
        for (const StoredField& o : all)
            if (o.field.name == f.name)
                fail(where + " 重复");
        switch (f.type) {
        case FieldType::Char:
            if (f.width < 1 || f.width > 254)
                fail(where + " 的宽度无效");
            break;
        case FieldType::Numeric:
        case FieldType::Float:
            if (f.width < 1 || f.width > 20 || f.decimals < 0 || f.decimals > Decimal::kMaxScale ||
                (f.decimals > 0 && f.decimals > f.width - 2))
                fail(where + " 的宽度或小数位数无效");
            break;
        case FieldType::NullFlags: fail(where + " 的类型无效"); break;
        default: break;
        }
        sf.offset = offset;
        offset += f.width;
        all.push_back(std::move(sf));
    }
    if (offset > 65535)
        fail("记录太长");
    auto d = std::make_unique<Table::Impl>();
    d->tableName = name;
    d->path = path.parent_path() / (name + ".dbf");
    d->mode = mode;
    d->buildLayout(std::move(all));
    d->modified = true;
    return d;
}

namespace {

// The table file a new table of the name `name` replaces, opened and held
// under an exclusive lock while it is replaced (-1 when it cannot be
// opened); one another program has open is refused.
int holdReplaced(const fs::path& old, const std::string& name)
{
    const int fd = ::open(old.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        throw TableError("表 " + name + " 正被使用，无法重建");
    }
    return fd;
}

}  // namespace

Table writeNew(Table t)
{
    Table::Impl* d = &TableAccess::impl(t);
    const std::optional<fs::path> old = Table::find(d->path.parent_path(), d->tableName);
    const OpenFile held{old ? holdReplaced(*old, d->tableName) : -1};
    d->writeFiles(true);
    return t;
}

TablesAside::TablesAside(fs::path dir) : dir_(std::move(dir))
{
    std::string name = (dir_ / ".quenvar.XXXXXX").string();
    if (!::mkdtemp(name.data()))
        throw TableError(sysError("无法在文件夹 " + dir_.string() + " 中写入文件"));
    scratch_ = name;
}

TablesAside::~TablesAside()
{
    std::error_code ec;
    if (!scratch_.empty())
        fs::remove_all(scratch_, ec);
}

fs::path TablesAside::made(const std::string& name)
{
    const std::string n = asciiLower(name);
    if (std::find(names_.begin(), names_.end(), n) == names_.end())
        names_.push_back(n);
    return scratch_ / n;
}

std::string TablesAside::shown(const std::string& text) const
{
    if (scratch_.empty())
        return text;
    const std::string from = scratch_.string(), to = scratch_.parent_path().string();
    std::string s = text;
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

void TablesAside::place()
{
    struct Place {
        std::string name;
        fs::path made, madeMemo;  // madeMemo empty: the table has none
        fs::path to, fpt;         // its places
        std::optional<fs::path> old;
        fs::path oldMemo;         // the memo file the old table reads, if any
    };
    std::vector<Place> places;
    std::deque<OpenFile> held;
    const auto access = [](const fs::path& file, const std::optional<struct stat>& old, const fs::path& shown) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw TableError(sysError("无法写入文件 " + shown.string()));
        const OpenFile closer{fd};
        giveAccess(fd, old, shown);
    };
    // every place tested before anything moves
    for (const std::string& name : names_) {
        Place p{name, scratch_ / (name + ".dbf"), {}, dir_ / (name + ".dbf"), dir_ / (name + ".fpt"), {}, {}};
        if (!present(p.made))
            throw TableError("表 " + name + " 未建成，无法放入文件夹 " + dir_.string());
        p.madeMemo = memoOf(p.made).value_or(fs::path());
        p.old = Table::find(dir_, name);
        std::optional<struct stat> tableStat, memoStat;
        if (p.old) {
            held.emplace_back(holdReplaced(*p.old, name));
            tableStat = statOf(*p.old);
            p.oldMemo = memoOf(*p.old).value_or(fs::path());
            if (!p.oldMemo.empty())
                memoStat = statOf(p.oldMemo);
            refuseUnwritable(*p.old, tableStat, p.oldMemo, memoStat);
        } else if (present(p.to)) {
            throw TableError("无法写入表文件 " + p.to.string() + "：该处" +
                             (fs::is_directory(p.to) ? "是一个文件夹" : "不是文件"));
        }
        if (!p.madeMemo.empty() && present(p.fpt) && p.oldMemo.filename() != p.fpt.filename())
            throw TableError(userMemo(p.fpt, p.to));
        access(p.made, tableStat, p.to);
        if (!p.madeMemo.empty())
            access(p.madeMemo, memoStat ? memoStat : tableStat, p.fpt);
        places.push_back(std::move(p));
    }
    for (const Place& p : places) {
        // the old table file takes the new one's name first (its letter case)
        if (p.old && *p.old != p.to && ::rename(p.old->c_str(), p.to.c_str()) != 0)
            throw TableError(sysError("无法替换表文件 " + p.old->string()));
        if (!p.madeMemo.empty()) {
            if (!p.oldMemo.empty() && p.oldMemo.filename() != p.fpt.filename())
                removeFile(p.oldMemo);
            if (::rename(p.madeMemo.c_str(), p.fpt.c_str()) != 0)
                throw TableError(sysError("无法替换备注文件 " + p.fpt.string()));
        }
        if (::rename(p.made.c_str(), p.to.c_str()) != 0)
            throw TableError(sysError("无法替换表文件 " + p.to.string()));
        ++placed_;
        if (p.madeMemo.empty() && !p.oldMemo.empty())
            removeFile(p.oldMemo);
    }
    syncDir(dir_);
    discard();
}

void TablesAside::discard()
{
    if (scratch_.empty())
        return;
    std::error_code ec;
    fs::remove_all(scratch_, ec);
    if (ec)
        throw TableError("无法删除文件夹 " + scratch_.string() + "（" + systemErrorText(ec.value()) + "）");
    scratch_.clear();
}

Table Table::create(const fs::path& path, const Structure& fields, OpenMode mode)
{
    return writeNew(TableAccess::make(newTableImpl(path, fields, mode)));
}

Table Table::create(const fs::path& path, const Structure& fields, const std::function<void(Table&)>& fill)
{
    Table t = TableAccess::make(newTableImpl(path, fields, OpenMode::Exclusive));
    fill(t);
    return writeNew(std::move(t));
}

const fs::path& Table::path() const { return d_->path; }
std::string Table::name() const { return d_->tableName; }
const Structure& Table::structure() const { return d_->fields; }

int Table::fieldIndex(std::string_view name) const
{
    auto it = d_->byName.find(asciiLower(name));
    return it == d_->byName.end() ? -1 : it->second;
}

int Table::field(std::string_view name) const { return d_->fieldOf(name); }
std::size_t Table::size() const { return d_->count; }

Record Table::appendBlank()
{
    Impl& d = *d_;
    d.recs.resize((d.count + 1) * static_cast<std::size_t>(d.recLen));
    std::memcpy(d.rec(d.count), d.blank.data(), static_cast<std::size_t>(d.recLen));
    ++d.count;
    d.modified = true;
    return Record(this, d.count - 1);
}

char* Table::appendRecords(std::size_t n, std::string_view like)
{
    Impl& d = *d_;
    const std::size_t len = static_cast<std::size_t>(d.recLen);
    if (like.empty())
        like = d.blank;
    if (like.size() != len)
        throw TableError("表 " + d.tableName + " 的记录长度为 " + std::to_string(len) + "，追加的不是整条记录");
    const std::size_t at = d.count * len;
    d.recs.resize(at + n * len);
    char* first = d.recs.data() + at;
    for (std::size_t i = 0; i < n; ++i)
        std::memcpy(first + i * len, like.data(), len);
    d.count += n;
    d.modified = true;
    return first;
}

std::string_view Table::blankRecord() const
{
    return d_->blank;
}

char* Table::recordBytes(std::size_t i)
{
    d_->checkRecord(i);
    d_->touch(i);
    return d_->rec(i);
}

void Table::setDeleted(std::size_t i, bool deleted)
{
    d_->checkRecord(i);
    d_->touch(i);
    d_->rec(i)[0] = deleted ? '*' : ' ';
}

void Table::remove(const Condition& cond)
{
    const std::size_t n = d_->count;
    for (std::size_t i = 0; i < n; ++i) {
        Record r(this, i);
        if (!cond || cond(r))
            setDeleted(i, true);
    }
}

void Table::pack()
{
    Impl& d = *d_;
    if (d.buffering)
        throw TableError("表 " + d.tableName + " 处于缓冲编辑状态，不能压缩");
    std::size_t out = 0;
    const std::size_t len = static_cast<std::size_t>(d.recLen);
    for (std::size_t i = 0; i < d.count; ++i) {
        if (d.rec(i)[0] == '*') {
            if (d.hasMemo && !d.memoStale)
                for (std::size_t f = 0; f < d.fields.size(); ++f)
                    if (d.fields[f].type == FieldType::Memo &&
                        memoPointer(d.rec(i) + d.offsets[f], d.fields[f].width) != 0)
                        d.memoStale = true;
            continue;
        }
        if (out != i)
            std::memmove(d.rec(out), d.rec(i), len);
        ++out;
    }
    if (out != d.count) {
        d.count = out;
        d.recs.resize(out * len);
        d.modified = true;
    }
}

void Table::zap()
{
    Impl& d = *d_;
    if (d.buffering)
        throw TableError("表 " + d.tableName + " 处于缓冲编辑状态，不能清空");
    d.count = 0;
    d.recs.resize(0);
    d.modified = true;
}

void Table::save()
{
    if (d_->buffering) {
        commit();
        return;
    }
    if (d_->modified)
        d_->writeFiles();
}

void Table::Impl::writeFiles(bool fresh)
{
    try {
        writeFilesOf(fresh);
    } catch (const std::bad_alloc&) {
        throw TableError("内存不足，无法保存表文件 " + path.string());
    }
}

bool Table::modified() const { return d_->modified; }

void Table::setBuffering(bool on)
{
    Impl& d = *d_;
    if (on == d.buffering)
        return;
    if (on) {
        d.committedCount = d.count;
        d.originals.clear();
    } else {
        // switching off keeps what is held, as unsaved changes of the table
        d.originals.clear();
    }
    d.buffering = on;
}

bool Table::buffering() const { return d_->buffering; }

std::vector<std::size_t> Table::pendingRecords() const
{
    const Impl& d = *d_;
    std::vector<std::size_t> out;
    if (!d.buffering)
        return out;
    for (const auto& [i, bytes] : d.originals)
        if (std::memcmp(d.rec(i), bytes.data(), bytes.size()) != 0)
            out.push_back(i);
    for (std::size_t i = d.committedCount; i < d.count; ++i)
        out.push_back(i);
    return out;
}

void Table::commit()
{
    Impl& d = *d_;
    if (!d.buffering) {
        save();
        return;
    }
    if (d.modified)
        d.writeFiles();  // throws with everything still held
    d.originals.clear();
    d.committedCount = d.count;
}

void Table::revert()
{
    Impl& d = *d_;
    if (!d.buffering)
        return;
    for (const auto& [i, bytes] : d.originals)
        std::memcpy(d.rec(i), bytes.data(), bytes.size());
    d.originals.clear();
    d.count = d.committedCount;
    d.recs.resize(d.count * static_cast<std::size_t>(d.recLen));
    d.modified = false;
}

std::size_t Table::count(const Condition& cond) const
{
    if (!cond)
        return d_->count;
    std::size_t n = 0;
    auto* self = const_cast<Table*>(this);
    for (std::size_t i = 0, end = d_->count; i < end; ++i) {
        Record r(self, i);
        if (cond(r))
            ++n;
    }
    return n;
}

void Table::forEach(const std::function<void(Record&)>& fn)
{
    for (std::size_t i = 0, end = d_->count; i < end; ++i) {
        Record r(this, i);
        fn(r);
    }
}

void Table::forEach(const Condition& cond, const std::function<void(Record&)>& fn)
{
    for (std::size_t i = 0, end = d_->count; i < end; ++i) {
        Record r(this, i);
        if (!cond || cond(r))
            fn(r);
    }
}

const char* Table::rawRecord(std::size_t i) const
{
    d_->checkRecord(i);
    return d_->rec(i);
}

int Table::recordLength() const { return d_->recLen; }

int Table::fieldOffset(int field) const
{
    d_->checkField(field);
    return d_->offsets[static_cast<std::size_t>(field)];
}

// ---- Record ----

bool Record::deleted() const
{
    t_->d_->checkRecord(i_);
    return t_->d_->rec(i_)[0] == '*';
}

#define QV_CELL(field)                                                                   \
    const Table::Impl& d = *t_->d_;                                                      \
    d.checkRecord(i_);                                                                   \
    d.checkField(field);                                                                 \
    const Field& f = d.fields[static_cast<std::size_t>(field)];                          \
    const char* p = d.rec(i_) + d.offsets[static_cast<std::size_t>(field)];              \
    (void)f;                                                                             \
    (void)p

std::string Record::text(int field) const
{
    QV_CELL(field);
    switch (f.type) {
    case FieldType::Char:
        return fromGbk(std::string_view(p, static_cast<std::size_t>(f.width)));
    case FieldType::Date: {
        const std::string s(p, 8);
        return trim(s).empty() ? std::string() : s;
    }
    case FieldType::Memo:
        return memo(field);
    default:
        return display(field);
    }
}

std::string Record::trimmed(int field) const { return trim(text(field)); }

Decimal Record::num(int field) const
{
    const Table::Impl& d = *t_->d_;
    d.checkRecord(i_);
    d.checkField(field);
    const Field& f = d.fields[static_cast<std::size_t>(field)];
    if (f.type == FieldType::Numeric || f.type == FieldType::Float) [[likely]] {
        const char* p = d.rec(i_) + d.offsets[static_cast<std::size_t>(field)];
        Decimal v;
        if (parseCellFast(p, f.width, v)) [[likely]]
            return v;
    }
    return numOther(field);
}

std::optional<Decimal> Record::tryNum(int field) const
{
    QV_CELL(field);
    if (f.type == FieldType::Numeric || f.type == FieldType::Float) {
        Decimal v;
        if (parseCellFast(p, f.width, v) || numberIn(p, f.width, v))
            return v;
        return std::nullopt;
    }
    try {
        return numOther(field);
    } catch (const NumberError&) {
        return std::nullopt;  // a double out of range
    }
}

bool Record::blank(int field) const
{
    QV_CELL(field);
    return std::all_of(p, p + f.width, [](char c) { return c == ' '; });
}

void Record::notANumber(int field) const
{
    QV_CELL(field);
    throw NumberError(d.tableName, d.path, f.name,
                      recordText(d, i_, i_) + "的字段 " + f.name + " 不是数值：\"" +
                          readableBytes(std::string_view(p, static_cast<std::size_t>(f.width))) + "\"",
                      UnfitTable::Fault::Figure, i_);
}

Decimal Record::numOther(int field) const
{
    QV_CELL(field);
    switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float: {
        // the cells the quick parse leaves: signs, left-aligned numbers, bad bytes
        Decimal v;
        const bool ok = numberIn(p, f.width, v);
        if (!ok)
            notANumber(field);
        return v;
    }
    case FieldType::Integer:
        return Decimal(static_cast<std::int32_t>(le32(p)));
    case FieldType::Currency: {
        std::uint64_t u = 0;
        for (int k = 7; k >= 0; --k)
            u = (u << 8) | static_cast<unsigned char>(p[k]);
        return Decimal::fromUnits(static_cast<std::int64_t>(u), 4);
    }
    case FieldType::Double: {
        double x;
        std::memcpy(&x, p, 8);
        if (!std::isfinite(x) || std::fabs(x) > 9e17)
            throw NumberError(d.tableName, d.path, f.name, recordText(d, i_, i_) + "的字段 " + f.name + " 的数值超出范围",
                              UnfitTable::Fault::Figure, i_);
        // printed with every place a 64-bit decimal holds, then rounded half
        // away from zero to the field's decimals like every other number
        const double mag = std::fabs(x);
        const int whole = mag < 1 ? 1 : static_cast<int>(std::floor(std::log10(mag))) + 1;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", std::clamp(18 - whole, 0, Decimal::kMaxScale), x);
        return Decimal::parse(buf).rounded(std::min(f.decimals, Decimal::kMaxScale));
    }
    default:
        wrongKind(d, f, "数值字段");
    }
}

bool Record::logical(int field) const
{
    QV_CELL(field);
    if (f.type != FieldType::Logical)
        wrongKind(d, f, "逻辑字段");
    return *p == 'T' || *p == 't' || *p == 'Y' || *p == 'y';
}

std::string Record::memo(int field) const
{
    QV_CELL(field);
    if (f.type != FieldType::Memo)
        wrongKind(d, f, "备注字段");
    return fromGbk(d.memoText(i_, field));
}

std::string Record::display(int field) const
{
    QV_CELL(field);
    switch (f.type) {
    case FieldType::Char:
        return text(field);
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::Currency:
    case FieldType::Double:
        return num(field).toString(f.type == FieldType::Currency ? 4 : f.decimals);
    case FieldType::Logical:
        return logical(field) ? "T" : "F";
    case FieldType::Date: {
        const std::string s = text(field);
        return s.empty() ? std::string() : s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2);
    }
    case FieldType::DateTime: {
        const std::int64_t jd = static_cast<std::int32_t>(le32(p));
        const std::int64_t ms = static_cast<std::int32_t>(le32(p + 4));
        if (jd == 0)
            return {};
        // Julian day number to the civil date
        std::int64_t a = jd + 32044;
        const std::int64_t b = (4 * a + 3) / 146097;
        const std::int64_t c = a - 146097 * b / 4;
        const std::int64_t dd = (4 * c + 3) / 1461;
        const std::int64_t e = c - 1461 * dd / 4;
        const std::int64_t m = (5 * e + 2) / 153;
        const std::int64_t day = e - (153 * m + 2) / 5 + 1;
        const std::int64_t month = m + 3 - 12 * (m / 10);
        const std::int64_t year = 100 * b + dd - 4800 + m / 10;
        const std::int64_t secs = (ms + 500) / 1000;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", static_cast<long long>(year),
                      static_cast<long long>(month), static_cast<long long>(day),
                      static_cast<long long>(secs / 3600 % 24), static_cast<long long>(secs / 60 % 60),
                      static_cast<long long>(secs % 60));
        return buf;
    }
    case FieldType::Memo:
        return d.memoText(i_, field).empty() ? "memo" : "Memo";
    case FieldType::NullFlags:
        break;
    }
    return {};
}

std::string Record::text(std::string_view name) const { return text(t_->d_->fieldOf(name)); }
std::string Record::trimmed(std::string_view name) const { return trimmed(t_->d_->fieldOf(name)); }
Decimal Record::num(std::string_view name) const { return num(t_->d_->fieldOf(name)); }
bool Record::logical(std::string_view name) const { return logical(t_->d_->fieldOf(name)); }
std::string Record::memo(std::string_view name) const { return memo(t_->d_->fieldOf(name)); }

#define QV_WCELL(field)                                                                  \
    Table::Impl& d = *t_->d_;                                                            \
    d.checkRecord(i_);                                                                   \
    d.checkField(field);                                                                 \
    const Field& f = d.fields[static_cast<std::size_t>(field)];                          \
    char* p = d.rec(i_) + d.offsets[static_cast<std::size_t>(field)];                    \
    (void)p

std::string_view Record::bytes(int field) const
{
    QV_CELL(field);
    return std::string_view(p, static_cast<std::size_t>(f.width));
}

void Record::setBytes(int field, std::string_view gbk)
{
    QV_WCELL(field);
    if (f.type != FieldType::Char)
        wrongKind(d, f, "字符字段");
    const std::string g = fitGbk(std::string(gbk), f.width);
    d.touch(i_);
    std::memcpy(p, g.data(), g.size());
}

void Record::setText(int field, std::string_view utf8)
{
    QV_WCELL(field);
    switch (f.type) {
    case FieldType::Char: {
        const std::string g = fitGbk(toGbk(utf8), f.width);
        d.touch(i_);
        std::memcpy(p, g.data(), g.size());
        return;
    }
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Integer: {
        Decimal v;
        try {
            v = Decimal::parse(utf8);
        } catch (const std::exception&) {
            throw TableError("表 " + d.tableName + " 的字段 " + f.name + " 不能存入非数值 \"" + std::string(utf8) + "\"");
        }
        setNum(field, v);
        return;
    }
    case FieldType::Logical: {
        setLogical(field, logicalOfText(utf8).value_or(false));
        return;
    }
    case FieldType::Date:
        setDate(field, utf8);
        return;
    case FieldType::Memo:
        setMemo(field, utf8);
        return;
    default:
        throw TableError("表 " + d.tableName + " 的字段 " + f.name + " 只能读取，不能写入");
    }
}

WidthError widthError(const Table& t, std::size_t record, int field, const Decimal& v)
{
    const Field& f = t.structure().at(static_cast<std::size_t>(field));
    return WidthError(t.name(), t.path(), f.name,
                      " 第 " + std::to_string(record + 1) + " 行的字段 " + f.name + " 放不下数值 " + v.toString() +
                          "（宽度 " + std::to_string(f.width) + "，小数 " + std::to_string(f.decimals) + "）",
                      v);
}

void Record::setNum(int field, const Decimal& v)
{
    QV_WCELL(field);
    const auto tooWide = [&] { return widthError(*t_, i_, field, v); };
    if (f.type == FieldType::Integer) {
        const Decimal r = v.rounded(0);
        const std::int64_t x = r.toInt();
        if (x < INT32_MIN || x > INT32_MAX)
            throw tooWide();
        d.touch(i_);
        putLe32(p, static_cast<std::uint32_t>(static_cast<std::int32_t>(x)));
        return;
    }
    if (!isNumericType(f.type))
        wrongKind(d, f, "可写的数值字段");
    const std::string s = numberText(f, v);
    if (s.empty())
        throw tooWide();
    d.touch(i_);
    std::memcpy(p, s.data(), s.size());
}

void Record::setLogical(int field, bool v)
{
    QV_WCELL(field);
    if (f.type != FieldType::Logical)
        wrongKind(d, f, "逻辑字段");
    d.touch(i_);
    *p = v ? 'T' : 'F';
}

void Record::setMemo(int field, std::string_view utf8)
{
    QV_WCELL(field);
    if (f.type != FieldType::Memo)
        wrongKind(d, f, "备注字段");
    d.setMemoText(i_, field, toGbk(utf8));
}

void Record::setDate(int field, std::string_view yyyymmdd)
{
    QV_WCELL(field);
    if (f.type != FieldType::Date)
        wrongKind(d, f, "日期字段");
    const std::string s = trim(yyyymmdd);
    bool ok = s.empty() || s.size() == 8;
    for (char c : s)
        ok = ok && c >= '0' && c <= '9';
    if (!ok)
        throw TableError("表 " + d.tableName + " 的字段 " + f.name + " 不能存入日期 \"" + std::string(yyyymmdd) + "\"");
    d.touch(i_);
    std::memcpy(p, s.empty() ? "        " : s.data(), 8);
}

void Record::setText(std::string_view name, std::string_view utf8) { setText(t_->d_->fieldOf(name), utf8); }
void Record::setNum(std::string_view name, const Decimal& v) { setNum(t_->d_->fieldOf(name), v); }
void Record::setLogical(std::string_view name, bool v) { setLogical(t_->d_->fieldOf(name), v); }
void Record::setMemo(std::string_view name, std::string_view utf8) { setMemo(t_->d_->fieldOf(name), utf8); }

void Record::assignByName(const Record& from)
{
    RowCopier(*t_, *from.t_).copy(*this, from);
}

// ---- RowCopier ----

namespace {

// The number a text begins with, as the platform's VAL() reads it: "12.5kg"
// is 12.5, a text without a leading number is 0.
Decimal leadingNumber(const std::string& text)
{
    std::size_t n = 0;
    if (n < text.size() && (text[n] == '-' || text[n] == '+'))
        ++n;
    bool point = false;
    std::size_t digits = 0;
    for (; n < text.size(); ++n) {
        if (text[n] >= '0' && text[n] <= '9')
            ++digits;
        else if (text[n] == '.' && !point)
            point = true;
        else
            break;
    }
    Decimal v;
    if (digits == 0 || !tryParseNumber(text.data(), static_cast<int>(n), v))
        return Decimal();
    return v;
}

}  // namespace

std::optional<bool> logicalOfText(std::string_view text)
{
    const std::string t = asciiUpper(trim(text));
    if (t == "T" || t == ".T." || t == "Y" || t == "TRUE")
        return true;
    if (t == "F" || t == ".F." || t == "N" || t == "FALSE")
        return false;
    return std::nullopt;
}

Nuls nulsIn(FieldType type, std::string_view bytes)
{
    if (bytes.find('\0') == std::string_view::npos)
        return Nuls::None;
    const auto padding = [](char c) { return c == '\0' || c == ' '; };
    switch (type) {
    case FieldType::Char:
    case FieldType::Numeric:
    case FieldType::Float: {
        // the value ends with its last byte that is neither NUL nor blank
        std::size_t end = bytes.size();
        while (end > 0 && padding(bytes[end - 1]))
            --end;
        return bytes.substr(0, end).find('\0') == std::string_view::npos ? Nuls::Padding : Nuls::Misplaced;
    }
    case FieldType::Logical:
    case FieldType::Date:
        return std::all_of(bytes.begin(), bytes.end(), padding) ? Nuls::Padding : Nuls::Misplaced;
    default:
        return Nuls::None;
    }
}

namespace {

std::string valueName(FieldType type)
{
    switch (type) {
    case FieldType::Char: return "文字";
    case FieldType::Logical: return "逻辑值";
    case FieldType::Date: return "日期";
    case FieldType::Memo: return "备注文字";
    default: return "数值";
    }
}

[[noreturn]] void misplacedNuls(const Record& from, int field)
{
    const Table::Impl& d = TableAccess::impl(from.table());
    const Field& f = d.fields[static_cast<std::size_t>(field)];
    throw CellError(d.tableName, d.path, f.name,
                    recordText(d, from.index(), from.index()) + "的字段 " + f.name + " 含有零字节（NUL），不是" +
                        valueName(f.type),
                    UnfitTable::Fault::Figure, from.index());
}

// The stored bytes of a field of characters or a date, NULs that pad it as
// blanks.
std::string withoutNuls(const Record& from, int field)
{
    std::string b(from.bytes(field));
    if (b.find('\0') == std::string::npos)
        return b;
    if (clearPadding(from.table().structure()[static_cast<std::size_t>(field)], b.data()) == Nuls::Misplaced)
        misplacedNuls(from, field);
    return b;
}

}  // namespace

RowCopier::RowCopier(const Table& to, const Table& from)
{
    const Structure& ts = to.structure();
    for (int k = 0; k < static_cast<int>(ts.size()); ++k) {
        const int j = from.fieldIndex(ts[static_cast<std::size_t>(k)].name);
        if (j < 0)
            continue;
        const Field& a = ts[static_cast<std::size_t>(k)];
        const Field& b = from.structure()[static_cast<std::size_t>(j)];
        const bool raw = a.type == b.type && a.width == b.width && a.decimals == b.decimals && a.type != FieldType::Memo;
        const bool nuls = isNumericType(a.type) || a.type == FieldType::Char || a.type == FieldType::Logical ||
                          a.type == FieldType::Date;
        steps_.push_back({k, j, raw, raw && nuls});
    }
}

void RowCopier::copy(Record& to, const Record& from) const
{
    Table::Impl& dt = TableAccess::impl(to.table());
    const Table::Impl& df = TableAccess::impl(from.table());
    dt.checkRecord(to.index());
    df.checkRecord(from.index());
    dt.touch(to.index());
    // most records hold no NUL: their fields are not looked at for one
    const bool nuls = std::memchr(df.rec(from.index()), 0, static_cast<std::size_t>(df.recLen)) != nullptr;
    for (const Step& s : steps_) {
        const Field& a = dt.fields[static_cast<std::size_t>(s.to)];
        const Field& b = df.fields[static_cast<std::size_t>(s.from)];
        if (s.raw) {
            const char* src = df.rec(from.index()) + df.offsets[static_cast<std::size_t>(s.from)];
            char* dst = dt.rec(to.index()) + dt.offsets[static_cast<std::size_t>(s.to)];
            const std::size_t w = static_cast<std::size_t>(a.width);
            if (nuls && s.nuls && std::memchr(src, 0, w)) [[unlikely]] {
                if (nulsIn(a.type, std::string_view(src, w)) == Nuls::Misplaced)
                    misplacedNuls(from, s.from);
                std::memcpy(dst, src, w);
                clearPadding(a, dst);
                continue;
            }
            std::memcpy(dst, src, w);
            continue;
        }
        const bool aNum = isNumericType(a.type) || a.type == FieldType::Integer;
        const bool bNum = isNumericType(b.type) || b.type == FieldType::Integer || b.type == FieldType::Currency ||
                          b.type == FieldType::Double;
        if (aNum && bNum)
            to.setNum(s.to, from.num(s.from));
        else if (a.type == FieldType::Memo && b.type == FieldType::Memo) {
            std::string text = df.memoText(from.index(), s.from);
            if (text.find('\0') != std::string::npos) [[unlikely]] {
                if (nulsIn(FieldType::Char, text) == Nuls::Misplaced)
                    misplacedNuls(from, s.from);
                std::erase(text, '\0');
            }
            dt.setMemoText(to.index(), s.to, std::move(text));
        }
        else if (a.type == FieldType::Logical && b.type == FieldType::Logical)
            to.setLogical(s.to, from.logical(s.from));
        else if (a.type == FieldType::Char && (b.type == FieldType::Char || b.type == FieldType::Date)) {
            // bytewise: the stored bytes are kept, valid GBK or not, and a
            // cut never splits a character
            if (nuls) [[unlikely]]
                to.setBytes(s.to, withoutNuls(from, s.from));
            else
                to.setBytes(s.to, from.bytes(s.from));
        } else if (a.type == FieldType::Date && (b.type == FieldType::Date || b.type == FieldType::Char))
            to.setDate(s.to, trim(fromGbk(withoutNuls(from, s.from))).substr(0, 8));
        else if (a.type == FieldType::Char)
            to.setText(s.to, from.display(s.from));
        else if (a.type == FieldType::Memo)
            to.setMemo(s.to, from.text(s.from));
        else if (aNum && b.type == FieldType::Char)
            to.setNum(s.to, leadingNumber(from.trimmed(s.from)));
        // other pairs of types have no conversion and are left blank
    }
}

}  // namespace qv::engine
