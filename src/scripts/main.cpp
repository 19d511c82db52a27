// quenvar-scripts: runs one maintenance or analysis script by name.
#include "scripts/script.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return qv::scripts::runCommand(args, std::cout, std::cerr);
}
