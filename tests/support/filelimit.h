// A limit on the size of the files a test's process writes (ulimit -f). The
// engine has the signal of a file too large ignored, so a write past it
// fails with an error and never ends the test.
#pragma once

#include <sys/resource.h>

namespace qv::test {

// Writes past `bytes` of any file fail while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &was_);
        rlimit now = was_;
        now.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &now);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &was_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit was_{};
};

}  // namespace qv::test
