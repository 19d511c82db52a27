#include "support/python.h"

#include "support/pdftext.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace qv::test {

namespace {

std::string quote(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

std::string runPython(const std::string& program, const std::vector<std::string>& args)
{
    TempDir dir;
    const auto script = dir / "run.py";
    writeFile(script, program);
    std::string cmd = "/usr/bin/python3 -W ignore " + quote(script.string());
    for (const std::string& a : args)
        cmd += " " + quote(a);
    // The exit status comes last, on a line of its own.
    std::string out = commandOutput(cmd + " 2>&1; echo \"exit $?\"");
    const std::size_t last = out.rfind("exit ");
    const std::string status = last == std::string::npos ? std::string() : out.substr(last);
    out.resize(last == std::string::npos ? out.size() : last);
    EXPECT_EQ(status, "exit 0\n") << out;
    return out;
}

}  // namespace qv::test
