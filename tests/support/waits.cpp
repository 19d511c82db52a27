#include "support/waits.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <utility>

namespace qv::test {

PipeMark::PipeMark(std::filesystem::path path) : path_(std::move(path))
{
    std::filesystem::remove(path_);
    if (::mkfifo(path_.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo " + path_.string());
    // Not blocked by the writer that has not come yet; a writer blocks in its
    // open until this end is there.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        throw std::runtime_error("open " + path_.string());
}

PipeMark::~PipeMark()
{
    if (fd_ >= 0)
        ::close(fd_);
    // A writer still waiting in its open is let through (its write then fails)
    // rather than left waiting.
    if (const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
        ::close(fd);
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

std::optional<std::string> PipeMark::written()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point guard = Clock::now() + std::chrono::milliseconds(kWaitGuardMs);
    std::string out;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(guard - Clock::now()).count();
        if (left <= 0)
            return std::nullopt;
        // Readable once a writer has written, hung up once it has closed; a
        // writer not yet come is neither.
        pollfd p{fd_, POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw std::runtime_error("poll " + path_.string());
        if (n == 0)
            continue;
        char buf[4096];
        const ssize_t got = ::read(fd_, buf, sizeof buf);
        if (got > 0)
            out.append(buf, static_cast<std::size_t>(got));
        else if (got == 0)
            return out;  // the writer has closed
        else if (errno != EAGAIN && errno != EINTR)
            throw std::runtime_error("read " + path_.string());
    }
}

}  // namespace qv::test
