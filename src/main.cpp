// Platewell: the school food-service office program.

#include "accounts/AccountWindows.h"
#include "app/App.h"
#include "app/Menu.h"
#include "applications/ApplicationWindows.h"
#include "common/FileTypes.h"
#include "common/Paths.h"
#include "import/ImportWindows.h"
#include "lists/ListWindows.h"
#include "mail/MailWindows.h"
#include "register/Lunch.h"
#include "reports/ReportWindows.h"
#include "settings/SettingsWindows.h"
#include "tools/ToolWindows.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Platewell"));
    QApplication::setApplicationDisplayName(QStringLiteral("Platewell"));
    // The launcher's own close ends the run; hidden working windows must not.
    QApplication::setQuitOnLastWindowClosed(false);

    Paths::configure(QApplication::arguments());
    FileTypes::init();
    installApp(std::make_unique<class App>());
    // The one menubar and the application's handlers exist before any window.
    App().MenuBar = Menu();
    App::_ApplicationAddMenuHandlers();
    // The working windows built so far replace their stand-ins.
    ToolWindows::provide();
    AccountWindows::provide();
    ListWindows::provide();
    Lunch::provide();
    ApplicationWindows::provide();
    ReportWindows::provide();
    SettingsWindows::provide();
    MailWindows::provide();
    ImportWindows::provide();
    QObject::connect(&qt, &QCoreApplication::aboutToQuit, [] { App().Event_Close(); });
    // Start-up runs inside the event loop, so a quit anywhere in it ends the loop.
    QTimer::singleShot(0, [] { App().Event_Open(); });
    const int code = QApplication::exec();
    installApp(nullptr);
    return code;
}
