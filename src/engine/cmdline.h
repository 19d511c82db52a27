// The command lines of the operator's programs (quenvar-scripts,
// quenvar-run): a name, the words after it, options that take a folder
// ("--root DIR" or "--root=DIR") and switches ("--yes").
#pragma once

#include <initializer_list>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qv::engine {

struct CommandLine {
    bool help = false;                  // --help or -h: nothing after it is read
    std::optional<std::string> name;    // the first word
    std::vector<std::string> words;     // the words after it, in order
    std::map<std::string, std::string, std::less<>> folders;  // by option
    std::set<std::string, std::less<>> switches;

    std::optional<std::string> folder(std::string_view option) const;
    bool has(std::string_view option) const { return switches.count(option) > 0; }
};

// Reads a command line; an unknown option or a folder option without its
// folder is said on `err` (in Chinese) and gives nothing.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args,
                                            std::initializer_list<std::string_view> folderOptions,
                                            std::initializer_list<std::string_view> switches, std::ostream& err);

}  // namespace qv::engine
