#include "engine/paths.h"

#include "engine/table.h"
#include "engine/text.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace qv::engine {

namespace {

fs::path& rootSlot()
{
    static fs::path r;
    return r;
}

// Our spelling of the tree's folders; survey paths may spell them in any case.
const std::vector<std::string>& folderNames()
{
    static const std::vector<std::string> names{"data",     "local", "temp", "reports", "graphics",
                                                "help",     "forms", "menus", "progs",  "接收",
                                                "上报",     "xls",   "上年数据"};
    return names;
}

// The lock file of the root this process holds, open for the rest of the
// run (closed across exec, so that no program started from here keeps it).
int& heldLock()
{
    static int fd = -1;
    return fd;
}

const std::vector<std::string>& treeFolders()
{
    static const std::vector<std::string> names{"data", "local", "temp", "reports", "graphics",
                                                "help", "接收",  "上报", "xls",     "上年数据"};
    return names;
}

// A root given relative to the folder the program starts in, made absolute
// there: every path built from it then names the same file wherever it is
// opened (the print dialog puts a relative output file under the home folder).
// "." steps are dropped; ".." stays, for the system to follow.
fs::path absoluteRoot(const fs::path& given)
{
    if (given.is_absolute())
        return given;
    fs::path out = fs::absolute(given);
    fs::path kept;
    for (const fs::path& part : out)
        if (part != "." && !part.empty())
            kept /= part;
    return kept;
}

}  // namespace

fs::path chooseRoot(const std::optional<std::string>& rootArgument)
{
    if (rootArgument && !rootArgument->empty())
        return absoluteRoot(fs::path(*rootArgument));
    if (const char* env = std::getenv("QUENVAR_ROOT"); env && *env)
        return absoluteRoot(fs::path(env));
    if (const char* home = std::getenv("HOME"); home && *home)
        return absoluteRoot(fs::path(home) / "Quenvar");
    return fs::current_path() / "Quenvar";
}

void setRoot(const fs::path& r)
{
    rootSlot() = r;
}

const fs::path& root()
{
    fs::path& r = rootSlot();
    if (r.empty())
        r = chooseRoot(std::nullopt);
    return r;
}

fs::path dataDir() { return root() / "data"; }
fs::path localDir() { return root() / "local"; }
fs::path tempDir() { return root() / "temp"; }
fs::path reportsDir() { return root() / "reports"; }
fs::path graphicsDir() { return root() / "graphics"; }
fs::path helpDir() { return root() / "help"; }
fs::path receiveDir() { return root() / "接收"; }
fs::path uploadDir() { return root() / "上报"; }
fs::path xlsDir() { return root() / "xls"; }
fs::path lastYearDir() { return root() / "上年数据"; }

fs::path resolve(std::string_view surveyPath)
{
    std::string s(surveyPath);
    for (char& c : s)
        if (c == '\\')
            c = '/';
    // a drive letter means the drive the program runs from
    if (s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')))
        s.erase(0, 2);

    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i <= s.size()) {
        const std::size_t j = std::min(s.find('/', i), s.size());
        std::string part = s.substr(i, j - i);
        i = j + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            throw TableError("路径 " + std::string(surveyPath) + " 含有上级目录，不允许使用");
        parts.push_back(std::move(part));
    }
    if (!parts.empty() && asciiLower(parts.front()) == "quenvar")
        parts.erase(parts.begin());
    if (!parts.empty()) {
        const std::string first = asciiLower(parts.front());
        for (const std::string& name : folderNames())
            if (first == name)
                parts.front() = name;
    }
    fs::path p = root();
    for (const std::string& part : parts)
        p /= fs::path(part);
    return p;
}

std::vector<fs::path> ensureTree()
{
    std::vector<fs::path> made;
    std::error_code ec;
    fs::create_directories(root(), ec);
    for (const std::string& name : treeFolders()) {
        const fs::path p = root() / fs::path(name);
        if (fs::is_directory(p))
            continue;
        if (!fs::create_directories(p, ec) && !fs::is_directory(p))
            throw TableError("无法建立文件夹 " + p.string() + "（" + systemErrorText(ec.value()) + "）");
        made.push_back(p);
    }
    return made;
}

void holdRoot(const fs::path& root)
{
    std::error_code ec;
    fs::create_directories(root, ec);
    const fs::path file = root / ".quenvar.lock";
    int fd;
    while ((fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644)) < 0 && errno == EINTR) {
    }
    if (fd < 0)
        throw TableError("无法建立安装目录的锁文件 " + file.string() + "（" + systemErrorText(errno) + "）");
    int& held = heldLock();
    struct stat mine{}, now{};
    if (held >= 0 && ::fstat(held, &mine) == 0 && ::fstat(fd, &now) == 0 && mine.st_dev == now.st_dev &&
        mine.st_ino == now.st_ino) {
        ::close(fd);
        return;
    }
    int rc;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            throw RootBusy("安装目录 " + root.string() + " 正由另一个 Quenvar 程序使用，不能同时运行两个程序；请先退出那个程序。");
        throw TableError("无法锁定安装目录的锁文件 " + file.string() + "（" + systemErrorText(err) + "）");
    }
    if (held >= 0)
        ::close(held);
    held = fd;
}

}  // namespace qv::engine
