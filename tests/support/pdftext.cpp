#include "support/pdftext.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace qv::test {

std::string commandOutput(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe.get()))
        out.append(buf, n);
    return out;
}

std::string pdfText(const std::filesystem::path& pdf, int first, int last, PdfText mode)
{
    std::string cmd = mode == PdfText::Layout ? "pdftotext -layout" : "pdftotext -raw";
    if (first > 0)
        cmd += " -f " + std::to_string(first) + " -l " + std::to_string(last);
    return commandOutput(cmd + " '" + pdf.string() + "' -");
}

int pdfPages(const std::filesystem::path& pdf)
{
    const std::string info = commandOutput("pdfinfo '" + pdf.string() + "'");
    const auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

}  // namespace qv::test
