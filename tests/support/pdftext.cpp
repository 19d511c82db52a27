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

namespace {

double attribute(const std::string& tag, const std::string& name)
{
    const auto at = tag.find(" " + name + "=\"");
    return at == std::string::npos ? 0 : std::stod(tag.substr(at + name.size() + 3));
}

}  // namespace

std::vector<PdfWord> pdfWords(const std::filesystem::path& pdf)
{
    const std::string html = commandOutput("pdftotext -bbox '" + pdf.string() + "' -");
    std::vector<PdfWord> out;
    int page = 0;
    double width = 0;
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        const std::size_t end = html.find('>', at);
        if (end == std::string::npos)
            break;
        const std::string tag = html.substr(at, end - at + 1);
        if (tag.rfind("<page ", 0) == 0) {
            ++page;
            width = attribute(tag, "width");
        } else if (tag.rfind("<word ", 0) == 0) {
            const std::size_t close = html.find("</word>", end);
            PdfWord w{html.substr(end + 1, close - end - 1), page, attribute(tag, "xMin"), attribute(tag, "yMin"),
                      attribute(tag, "xMax"), attribute(tag, "yMax"), width};
            out.push_back(std::move(w));
        }
    }
    return out;
}

}  // namespace qv::test
