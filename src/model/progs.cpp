#include "model/progs.h"

#include <map>

namespace qv::progs {

namespace {

std::map<std::string, Program, std::less<>>& registry()
{
    static std::map<std::string, Program, std::less<>> r;
    return r;
}

}  // namespace

void add(std::string_view name, Program program)
{
    registry()[std::string(name)] = std::move(program);
}

bool has(std::string_view name)
{
    return registry().find(name) != registry().end();
}

std::vector<std::string> names()
{
    std::vector<std::string> out;
    for (const auto& [n, p] : registry())
        out.push_back(n);
    return out;
}

std::string missingText(std::string_view name)
{
    return "程序 " + std::string(name) + " 尚未提供";
}

void run(std::string_view name, const Args& args)
{
    auto it = registry().find(name);
    if (it == registry().end())
        throw Missing(missingText(name));
    it->second(args);
}

bool flagArg(const Args& args, std::size_t i, bool fallback)
{
    if (i >= args.size())
        return fallback;
    if (const bool* b = std::get_if<bool>(&args[i]))
        return *b;
    return fallback;
}

std::string textArg(const Args& args, std::size_t i, std::string fallback)
{
    if (i >= args.size())
        return fallback;
    if (const std::string* s = std::get_if<std::string>(&args[i]))
        return *s;
    return fallback;
}

}  // namespace qv::progs
