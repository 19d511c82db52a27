// quenvar-run: runs one program of the registry by name, without windows.
#include "runner.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return qv::app::runByName(args, std::cout, std::cerr);
}
