// How the tests wait: each wait ends when what it waits for comes (a window
// active or shown, a condition met, a process ended, a program started).
// The guard only ends a wait for what never comes: far beyond what the
// slowest loaded machine takes, and well within the time limit of a test.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qv::test {

inline constexpr int kWaitGuardMs = 120'000;

// A named pipe at `path` that a program the test starts writes into once it
// runs (a script's "> path"), made and opened before the program starts.
// written() waits until the program has written it and closed it, and gives
// what it wrote; none when nothing came within the guard.
class PipeMark {
public:
    explicit PipeMark(std::filesystem::path path);
    ~PipeMark();
    PipeMark(const PipeMark&) = delete;
    PipeMark& operator=(const PipeMark&) = delete;

    std::optional<std::string> written();

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

}  // namespace qv::test
