// A function run in a forked child process. It may pause where it calls the
// function it is given: the parent waits for that, does its part and lets the
// child go on.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <stdexcept>

namespace qv::test {

class Child {
public:
    using Pause = std::function<void()>;

    // The child's exit status is 0 when `body` returns, 2 when it throws.
    explicit Child(const std::function<void(const Pause&)>& body)
    {
        if (::pipe(toChild_) != 0 || ::pipe(toParent_) != 0)
            throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ < 0)
            throw std::runtime_error("fork");
        if (pid_ == 0) {
            ::close(toChild_[1]);
            ::close(toParent_[0]);
            int rc = 0;
            try {
                body([this] {
                    char c = 'p';
                    if (::write(toParent_[1], &c, 1) != 1 || ::read(toChild_[0], &c, 1) != 1)
                        throw std::runtime_error("pipe");
                });
            } catch (...) {
                rc = 2;
            }
            ::_exit(rc);
        }
        ::close(toChild_[0]);
        ::close(toParent_[1]);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child()
    {
        if (!reaped_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        ::close(toChild_[1]);
        ::close(toParent_[0]);
    }

    // True once the child pauses; false when it ends without pausing.
    bool paused()
    {
        char c = 0;
        return ::read(toParent_[0], &c, 1) == 1;
    }
    void resume()
    {
        const char c = 'r';
        if (::write(toChild_[1], &c, 1) != 1)
            throw std::runtime_error("pipe");
    }
    // Waits for the child's end; its status as waitpid gives it.
    int wait()
    {
        if (!reaped_) {
            while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
            }
            reaped_ = true;
        }
        return status_;
    }
    bool succeeded() { return WIFEXITED(wait()) && WEXITSTATUS(wait()) == 0; }
    bool killed() { return WIFSIGNALED(wait()) && WTERMSIG(wait()) == SIGKILL; }

private:
    pid_t pid_ = -1;
    int toChild_[2] = {-1, -1};
    int toParent_[2] = {-1, -1};
    int status_ = 0;
    bool reaped_ = false;
};

}  // namespace qv::test
