// quenvar-run: runs one program of the registry by name, without windows.
#include "runner.h"

#include <QGuiApplication>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Prints are painted into PDF files; no window is shown and no display
    // is needed.
    char platform[] = "-platform";
    char offscreen[] = "offscreen";
    char* qtArgv[] = {argv[0], platform, offscreen, nullptr};
    int qtArgc = 3;
    qv::app::prepareRuntimeDir();
    QGuiApplication app(qtArgc, qtArgv);
    return qv::app::runByName(args, std::cout, std::cerr);
}
