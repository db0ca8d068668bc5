// Platewell: the school food-service office program.

#include "app/App.h"
#include "app/Menu.h"
#include "app/WorkWindows.h"
#include "common/FileTypes.h"
#include "common/Paths.h"
#include "common/WindowAccess.h"
#include "common/Windows.h"
#include "store/DbConnection.h"
#include "store/StationMemory.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    StationMemory::configure();
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Platewell"));
    QApplication::setApplicationDisplayName(QStringLiteral("Platewell"));
    // The installed menu entry, whose name and icon the desktop shows for the windows.
    QApplication::setDesktopFileName(QStringLiteral("platewell"));
    // The launcher's own close ends the run; hidden working windows must not.
    QApplication::setQuitOnLastWindowClosed(false);
    Windows::keepOnScreen();
    WindowAccess::keepAccessible();

#ifndef NDEBUG
    // Every write is an operation's: a debug build stops at a writer that forgot its
    // transaction.
    DbConnection::refuseWritesAlone(true);
#endif
    Paths::configure(QApplication::arguments());
    FileTypes::init();
    installApp(std::make_unique<class App>());
    // The one menubar and the application's handlers exist before any window.
    App().MenuBar = Menu();
    App::_ApplicationAddMenuHandlers();
    // Every working window, by its class name, for the launcher and the menus.
    WorkWindows::provideAll();
    QObject::connect(&qt, &QCoreApplication::aboutToQuit, [] { App().Event_Close(); });
    // Start-up runs inside the event loop, so a quit anywhere in it ends the loop.
    QTimer::singleShot(0, [] { App().Event_Open(); });
    const int code = QApplication::exec();
    installApp(nullptr);
    return code;
}
