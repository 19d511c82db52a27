// A temporary folder removed at the end of a test.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / std::filesystem::path(std::string(name)); }

private:
    std::filesystem::path path_;
};

// The folder a program starts in, and variables of its environment, set for
// a test while this lives; put back as they were at the end.
class StartFolder {
public:
    explicit StartFolder(const std::filesystem::path& current);
    ~StartFolder();
    StartFolder(const StartFolder&) = delete;
    StartFolder& operator=(const StartFolder&) = delete;

    void set(const std::string& variable, const std::string& value);
    void unset(const std::string& variable);

private:
    void save(const std::string& variable);
    std::filesystem::path before_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Writes bytes to a file (creating folders).
void writeFile(const std::filesystem::path& p, std::string_view bytes);
std::string readFile(const std::filesystem::path& p);

}  // namespace qv::test
