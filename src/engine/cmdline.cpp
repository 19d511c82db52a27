#include "engine/cmdline.h"

#include <algorithm>
#include <ostream>

namespace qv::engine {

std::optional<std::string> CommandLine::folder(std::string_view option) const
{
    auto it = folders.find(option);
    if (it == folders.end())
        return std::nullopt;
    return it->second;
}

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args,
                                            std::initializer_list<std::string_view> folderOptions,
                                            std::initializer_list<std::string_view> switches, std::ostream& err)
{
    CommandLine line;
    const auto among = [](std::initializer_list<std::string_view> list, std::string_view s) {
        return std::find(list.begin(), list.end(), s) != list.end();
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            line.help = true;
            return line;
        }
        if (!a.starts_with("--")) {
            if (!line.name)
                line.name = a;
            else
                line.words.push_back(a);
            continue;
        }
        const std::size_t eq = a.find('=');
        const std::string option = a.substr(0, eq);
        if (among(folderOptions, option)) {
            if (eq != std::string::npos) {
                line.folders[option] = a.substr(eq + 1);
            } else if (i + 1 < args.size()) {
                line.folders[option] = args[++i];
            } else {
                err << "选项 " << option << " 后面缺少文件夹\n";
                return std::nullopt;
            }
        } else if (eq == std::string::npos && among(switches, a)) {
            line.switches.insert(a);
        } else {
            err << "不认识的选项 " << a << "，用 --help 查看用法\n";
            return std::nullopt;
        }
    }
    return line;
}

}  // namespace qv::engine
