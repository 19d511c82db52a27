// What another program and another user do to the files of a test's install
// root: a table held by another program, a step run by a user whom the modes
// of files stop.
#pragma once

#include "engine/child.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

namespace qv::test {

// A file held by another program: locked through an open file description
// of its own until release() or the end of the holder.
class HeldFile {
public:
    HeldFile() = default;
    ~HeldFile() { release(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    void hold(const std::filesystem::path& file)
    {
        release();
        fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd_, 0);
        ASSERT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
    }

    void release()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// Runs `body` in a child process as a user whom the modes of files stop
// (nobody, when the test runs as the superuser), the install root `root`
// opened to every user but for the files of no permission at all; true when
// `body` returned.
inline bool asAnotherUser(const std::filesystem::path& root, const std::function<void()>& body)
{
    namespace fs = std::filesystem;
    const auto open = [](const fs::path& p) {
        const fs::perms was = fs::status(p).permissions();
        if (was == fs::perms::none)
            return;
        fs::permissions(p, fs::is_directory(p) ? fs::perms::all : was | fs::perms::owner_read | fs::perms::owner_write |
                                                                    fs::perms::group_read | fs::perms::group_write |
                                                                    fs::perms::others_read | fs::perms::others_write);
    };
    open(root);
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
        open(e.path());
    Child child([&](const Child::Pause&) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            throw std::runtime_error("setuid");
        body();
    });
    return child.succeeded();
}

}  // namespace qv::test
