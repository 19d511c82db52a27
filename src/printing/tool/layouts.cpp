// quenvar-layouts DIR: writes into DIR every layout made from a record layout
// (report/generate.h), the layouts of the print tables included, whose file
// is missing there, to read or edit it.
#include "printing/layouts.h"
#include "report/generate.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "用法: quenvar-layouts 目录\n";
        return 2;
    }
    try {
        qv::printing::registerLayouts();
        for (const std::string& name : qv::report::writeMissingLayouts(argv[1]))
            std::cout << name << "\n";
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
