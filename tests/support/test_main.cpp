// The test programs' entry: one Qt application for the whole program, offscreen.

#include "common/FileTypes.h"

#include <QApplication>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#endif

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#if defined(__SANITIZE_ADDRESS__)
    // Qt unloads its JPEG plugin at exit, and with it libjpeg, whose thread-local block the
    // leak checker then reads after it is gone and crashes. Kept loaded, the check runs.
    dlopen("libjpeg.so.62", RTLD_NOW | RTLD_NODELETE);
#endif
    QApplication qt(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    FileTypes::init();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
