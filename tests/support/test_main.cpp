// The test programs' entry: one Qt application for the whole program, offscreen.

#include "common/FileTypes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// Read by the leak checker of a sanitizer build before the environment's options. It leaves
// thread-local storage unscanned: its tracer crashes reading the dynamic TLS of the
// image-format plugins Qt loads, before reporting anything. Unscanned, TLS can only add
// reports, never hide one.
extern "C" const char* __lsan_default_options()
{
    return "use_tls=0:suppressions=" PLATEWELL_LSAN_SUPPRESSIONS;
}

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A home of the tests' own: nothing a test does reaches the user's settings or files.
    // Qt wants the runtime folder to be its owner's alone.
    const QString home = QStringLiteral(PLATEWELL_TEST_HOME);
    const QString runtime = home + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    QApplication qt(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    FileTypes::init();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
