#include "app/WorkWindows.h"

#include "accounts/AccountWindows.h"
#include "app/App.h"
#include "applications/ApplicationWindows.h"
#include "common/Windows.h"
#include "import/ImportWindows.h"
#include "lists/ListWindows.h"
#include "mail/MailWindows.h"
#include "register/Lunch.h"
#include "reports/ReportWindows.h"
#include "settings/SettingsWindows.h"
#include "tools/ToolWindows.h"

#include <QLoggingCategory>
#include <map>

namespace {
Q_LOGGING_CATEGORY(lcWorkWindows, "platewell.windows")

const char* const kOpenedFor = "openedFor";

std::map<QString, WorkWindows::Accessor>& accessors()
{
    static std::map<QString, WorkWindows::Accessor> entries;
    return entries;
}

QString mealOfKind(const QString& kind)
{
    if (kind == QLatin1String("B"))
        return QStringLiteral("Breakfast");
    if (kind == QLatin1String("S"))
        return QStringLiteral("Snack");
    return QStringLiteral("Lunch");
}
} // namespace

namespace WorkWindows {

void provide(const QString& name, Accessor accessor)
{
    accessors()[name] = std::move(accessor);
}

void provideAll()
{
    ToolWindows::provide();
    AccountWindows::provide();
    ListWindows::provide();
    Lunch::provide();
    ApplicationWindows::provide();
    ReportWindows::provide();
    SettingsWindows::provide();
    MailWindows::provide();
    ImportWindows::provide();
}

void clear()
{
    accessors().clear();
}

QStringList names()
{
    QStringList provided;
    for (const auto& entry : accessors())
        provided << entry.first;
    return provided;
}

QWidget* existing(const QString& name)
{
    for (QWidget* window : Windows::list()) {
        if (window->objectName() == name)
            return window;
    }
    return nullptr;
}

QWidget* fetch(const QString& name)
{
    if (QWidget* open = existing(name))
        return open;
    const auto found = accessors().find(name);
    if (found == accessors().end() || !found->second) {
        // Every command's window is built and provided at start: reaching this is a fault.
        qCCritical(lcWorkWindows).noquote() << "No window class is provided for" << name;
        return nullptr;
    }
    QWidget* made = found->second();
    if (made) {
        made->setObjectName(name);
        Windows::add(made);
    }
    return made;
}

QString kindOf(const QWidget* window)
{
    return window ? window->property(kOpenedFor).toString() : QString();
}

QWidget* fetchFor(const QString& name, const QString& kind)
{
    QWidget* open = existing(name);
    if (open && kindOf(open) != kind && !Windows::close(open))
        return open;
    QWidget* window = fetch(name);
    if (window && kindOf(window).isEmpty())
        window->setProperty(kOpenedFor, kind);
    return window;
}

void show(QWidget* window)
{
    // A window that could not be made has told the user so already.
    if (!window)
        return;
    // A minimised window is shown as it was left, iconified: it is restored first, keeping
    // its maximised or full-screen state.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    Windows::toFront(window);
}

QWidget* openRegister(const QString& kind)
{
    class App& app = App();
    app.trans = kind; // the register reads its kind when it is made
    QWidget* window = fetchFor(QStringLiteral("Lunch"), kind);
    if (!window)
        return nullptr;
    // Set after the fetch: a register of another kind that closed meanwhile cleared it.
    app.WhichWindow = 1;
    const QString shown = kindOf(window);
    if (shown == kind)
        window->setWindowTitle(mealOfKind(kind) + QStringLiteral(" Transactions"));
    app.trans = shown;
    app.Transaction = mealOfKind(shown);
    show(window);
    return window;
}

QWidget* openMealReport(const QString& run)
{
    class App& app = App();
    app.Which = run;
    // Read when the window is made: a report opened from a button or a menu is never a
    // reload from a backup.
    app.loadingBackup = false;
    QWidget* window = fetchFor(QStringLiteral("MealReport"), run);
    if (!window)
        return nullptr;
    app.WhichWindow = 10;
    const QString shown = kindOf(window);
    if (shown == run)
        window->setWindowTitle(run);
    app.Which = shown;
    show(window);
    return window;
}

QWidget* openDepositReport(const QString& run)
{
    class App& app = App();
    app.Which = run;
    app.loadingBackup = false;
    app.ImportDepositFlag = false;
    app.SIPdeposit = false;
    QWidget* window = fetchFor(QStringLiteral("DepositReport"), run);
    if (!window)
        return nullptr;
    app.WhichWindow = 9;
    app.Which = kindOf(window); // one kept for another run stays as it is
    // A trial says so in its title, as the meal report's trials do.
    if (app.Which == run && run == QLatin1String("Trial"))
        window->setWindowTitle(QStringLiteral("Trial Deposit"));
    show(window);
    return window;
}

} // namespace WorkWindows
