// Runs a Python program with the system's Python, for the readers and
// writers of other makers (python3-dbfread, python3-xlrd ...).
#pragma once

#include <string>
#include <vector>

namespace qv::test {

// Runs `program` with the arguments and returns what it printed (both
// streams); a failed run fails the test and shows the output.
std::string runPython(const std::string& program, const std::vector<std::string>& args = {});

}  // namespace qv::test
