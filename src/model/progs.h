// The program registry: batch programs (checks, builders, receives ...) are
// run by their names, so a menu command or a window needs no include of the
// module it starts.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace qv::progs {

using Arg = std::variant<bool, std::string>;
using Args = std::vector<Arg>;
using Program = std::function<void(const Args&)>;

// Thrown when a name has no program; what() is the user's message.
class Missing : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void add(std::string_view name, Program program);
bool has(std::string_view name);
std::vector<std::string> names();  // sorted

// The message of a name without a program: "程序 xxx 尚未提供".
std::string missingText(std::string_view name);

// Runs a program; an unknown name throws Missing (missingText()).
void run(std::string_view name, const Args& args = {});

template <typename... A>
    requires(sizeof...(A) > 0 && (!std::is_same_v<std::decay_t<A>, Args> && ...))
void run(std::string_view name, A&&... args)
{
    run(name, Args{Arg(std::forward<A>(args))...});
}

// Argument helpers for programs: the i-th flag or text, or the fallback when
// the caller gave fewer arguments.
bool flagArg(const Args& args, std::size_t i, bool fallback);
std::string textArg(const Args& args, std::size_t i, std::string fallback = {});

}  // namespace qv::progs
