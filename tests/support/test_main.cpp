// The test programs' entry: one Qt application for the whole program, offscreen.

#include "common/FileTypes.h"
#include "common/WindowAccess.h"
#include "common/Windows.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#endif

// Read by the leak checker of a sanitizer build before the environment's options. Its walk
// of the threads' dynamic thread-local blocks crashes the checker itself on some runs (it reads
// blocks the loader has let go), so thread-local storage is left out of the roots; what the
// loader and the platform libraries keep there is in the suppressions.
extern "C" const char* __lsan_default_options()
{
    return "use_tls=0:suppressions=" PLATEWELL_LSAN_SUPPRESSIONS;
}

namespace {

QtMessageHandler g_qtHandler = nullptr;

// A critical message of the program's own ("platewell." categories) marks a fault that no
// dialog shows, such as a command whose window nothing provides: it fails the test.
void failOnCritical(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if ((type == QtCriticalMsg || type == QtFatalMsg) && context.category &&
        QByteArray(context.category).startsWith("platewell."))
        ADD_FAILURE() << context.category << ": " << text.toStdString();
    if (g_qtHandler)
        g_qtHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

// A file of the tests' home that holds `content`, named by it, or an empty name when it can't
// be written. Test programs start side by side and read these files as they start, so a file
// is never replaced, even by the same bytes: it is written whole under a name of its own and
// then linked to its place, which fails if a program beside this one got there first. A file
// of that name holds the same bytes, since the name comes from them.
QString sharedFile(const QString& home, const QString& stem, const QString& extension,
                   const QByteArray& content)
{
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex().left(16));
    const QString path = QStringLiteral("%1/%2-%3.%4").arg(home, stem, digest, extension);
    if (QFile::exists(path))
        return path;
    QTemporaryFile part(home + QStringLiteral("/%1-XXXXXX.part").arg(stem));
    if (!part.open() || part.write(content) != content.size() || !part.flush())
        return {};
    if (::link(QFile::encodeName(part.fileName()).constData(),
               QFile::encodeName(path).constData()) != 0 &&
        errno != EEXIST)
        return {};
    return path;
}

// The offscreen platform with one screen of a small school laptop, 1024 x 768, whose windows
// have frames: the windows are tried on the smallest screen they must fit. A test that needs
// another screen runs the program again with PLATEWELL_TEST_SCREEN ("1366x768"), and with
// QT_SCALE_FACTOR for a display scale.
void useSmallOffscreenScreen(const QString& home)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return;
    int width = 1024;
    int height = 768;
    const QList<QByteArray> asked = qgetenv("PLATEWELL_TEST_SCREEN").split('x');
    if (asked.size() == 2 && asked[0].toInt() > 0 && asked[1].toInt() > 0) {
        width = asked[0].toInt();
        height = asked[1].toInt();
    }
    const QString config =
        sharedFile(home, QStringLiteral("offscreen-screen-%1x%2").arg(width).arg(height),
                   QStringLiteral("json"),
                   QStringLiteral(R"({"windowFrameMargins": true, "screens": [{"name": "laptop",
        "x": 0, "y": 0, "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96,
        "dpr": 1}]})")
                       .arg(width)
                       .arg(height)
                       .toUtf8());
    if (!config.isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
}

// The Liberation fonts (fonts-liberation2, which scripts/setup-debian installs), and no other:
// text is measured and laid out alike whatever fonts the machine has. A family that is not
// there is drawn in Liberation Sans, which has Helvetica's metrics (the printouts are laid out
// for them); Times in Liberation Serif. Without those fonts the machine's own are used.
void useOnlyTheTestFonts(const QString& home)
{
    const QString folder = QStringLiteral("/usr/share/fonts/truetype/liberation2");
    if (!QFile::exists(folder + QStringLiteral("/LiberationSans-Regular.ttf")))
        return;
    // How the machine draws its fonts (hinting, antialiasing, the small sizes left unhinted)
    // is kept: those rules choose no family, and a caption is measured as a desktop draws it.
    QString drawing;
    const QDir rules(QStringLiteral("/etc/fonts/conf.d"));
    for (const QString& name : rules.entryList(
             {QStringLiteral("1?-*.conf"), QStringLiteral("2?-*.conf")}, QDir::Files, QDir::Name))
        drawing += QStringLiteral("  <include ignore_missing=\"yes\">%1</include>\n")
                       .arg(rules.filePath(name).toHtmlEscaped());
    // The generic family goes last in every request, before the generic names are resolved.
    const QString fonts = sharedFile(home, QStringLiteral("fonts"), QStringLiteral("conf"),
                                     QStringLiteral(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>%1</dir>
  <cachedir>%2</cachedir>
%3  <alias><family>Times</family><default><family>serif</family></default></alias>
  <match target="pattern">
    <test qual="all" name="family" compare="not_eq"><string>serif</string></test>
    <test qual="all" name="family" compare="not_eq"><string>monospace</string></test>
    <edit name="family" mode="append_last"><string>sans-serif</string></edit>
  </match>
  <alias><family>sans-serif</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias><family>serif</family><prefer><family>Liberation Serif</family></prefer></alias>
  <alias><family>monospace</family><prefer><family>Liberation Mono</family></prefer></alias>
</fontconfig>
)")
                                         .arg(folder, home + QStringLiteral("/fontconfig"), drawing)
                                         .toUtf8());
    if (!fonts.isEmpty())
        qputenv("FONTCONFIG_FILE", QFile::encodeName(fonts));
}

} // namespace

int main(int argc, char** argv)
{
    // A home of the tests' own: nothing a test does reaches the user's settings or files.
    // Qt wants the runtime folder to be its owner's alone.
    const QString home = QStringLiteral(PLATEWELL_TEST_HOME);
    const QString runtime = home + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    useSmallOffscreenScreen(home);
    useOnlyTheTestFonts(home);
#if defined(__SANITIZE_ADDRESS__)
    // Qt unloads its JPEG plugin at exit, and with it libjpeg, whose thread-local block the
    // leak checker then reads after it is gone and crashes. Kept loaded, the check runs.
    dlopen("libjpeg.so.62", RTLD_NOW | RTLD_NODELETE);
#endif
    QApplication qt(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    Windows::keepOnScreen();
    WindowAccess::keepAccessible();
    FileTypes::init();
    g_qtHandler = qInstallMessageHandler(failOnCritical);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
