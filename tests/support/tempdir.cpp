#include "support/tempdir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace qv::test {

TempDir::TempDir()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "quenvar-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = tmpl;
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

StartFolder::StartFolder(const std::filesystem::path& current) : before_(std::filesystem::current_path())
{
    std::filesystem::current_path(current);
}

StartFolder::~StartFolder()
{
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second)
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            ::unsetenv(it->first.c_str());
    }
    std::error_code ec;
    std::filesystem::current_path(before_, ec);
}

void StartFolder::save(const std::string& variable)
{
    const char* old = std::getenv(variable.c_str());
    saved_.emplace_back(variable, old ? std::optional<std::string>(old) : std::nullopt);
}

void StartFolder::set(const std::string& variable, const std::string& value)
{
    save(variable);
    ::setenv(variable.c_str(), value.c_str(), 1);
}

void StartFolder::unset(const std::string& variable)
{
    save(variable);
    ::unsetenv(variable.c_str());
}

void writeFile(const std::filesystem::path& p, std::string_view bytes)
{
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + p.string());
}

std::string readFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + p.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace qv::test
