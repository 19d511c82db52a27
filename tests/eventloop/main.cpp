// gtest main with the program's own application object in the place of the
// tests' QApplication: an error that no step catches reaches its handler as
// in the program. Death tests run in a process started afresh, since a
// fault there may end the process.
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qv::shell::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
