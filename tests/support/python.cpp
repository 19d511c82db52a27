#include "support/python.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>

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
    cmd += " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) {
        ADD_FAILURE() << "cannot run " << cmd;
        return {};
    }
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    const int rc = ::pclose(p);
    EXPECT_EQ(rc, 0) << out;
    return out;
}

}  // namespace qv::test
