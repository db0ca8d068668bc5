/*
 * Builds placeholder windows from a small table, finds them again by class name and, on closing,
 * resets the shared App state. shared() reuses what find() sees in Windows::list() before it makes
 * a new one, and the constructor registers each window there, which is what makes that reuse work.
 * Closing destroys the window, so a pointer kept by a caller is good only until then.
 */
#include "launcher/StandInWindow.h"

#include "app/App.h"
#include "common/Windows.h"

#include <QCloseEvent>

namespace {
struct Kind {
    const char* className;
    const char* title; // empty: the opener sets it
    qint64 code;
};

constexpr Kind kKinds[] = {
    {"Data", "Account Manager", 2},
    {"PrefsWnd", "Preferences", 5},
    {"Deposit", "Deposit", 8},
    {"DepositReport", "Deposit Report", 9},
    {"MealReport", "", 10},
    {"Lists", "List Wizard", 12},
    {"History", "History", 13},
    {"Families", "Family Manager", 0},
    {"SummariesWnd", "Summaries", 0},
    {"LastReport", "Last Report Manager", 0},
    {"ListWizardSearch", "List Wizard Search", 0},
};
} // namespace

StandInWindow* StandInWindow::find(const QString& className)
{
    for (QWidget* window : Windows::list()) {
        auto* standIn = qobject_cast<StandInWindow*>(window);
        if (standIn && standIn->className == className)
            return standIn;
    }
    return nullptr;
}

bool StandInWindow::knows(const QString& className)
{
    for (const Kind& kind : kKinds) {
        if (className == QLatin1String(kind.className))
            return true;
    }
    return false;
}

StandInWindow* StandInWindow::shared(const QString& className)
{
    if (StandInWindow* existing = find(className))
        return existing;
    for (const Kind& kind : kKinds) {
        if (className == QLatin1String(kind.className))
            return new StandInWindow(className, QLatin1String(kind.title), kind.code);
    }
    // Reached for names outside the table. "Lunch" is one of them, so although the constructor has
    // a case for it, such a window comes from create().
    return nullptr;
}

StandInWindow* StandInWindow::create(const QString& className, const QString& title, qint64 code)
{
    return new StandInWindow(className, title, code);
}

StandInWindow::StandInWindow(const QString& name, const QString& title, qint64 windowCode)
    : QWidget(nullptr, Qt::Window), className(name), code(windowCode)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(name);
    setWindowTitle(title);
    resize(640, 420);
    // The opening of the register and the report windows takes their kind from App.
    class App& app = App();
    // Read once, at construction: a later change of App.trans or App.Which does not alter a window
    // that shared() hands out again.
    if (name == QLatin1String("Lunch"))
        setProperty("openedFor", app.trans);
    else if (name == QLatin1String("MealReport"))
        setProperty("openedFor", app.Which);
    m_note = new QLabel(this);
    m_note->setGeometry(20, 20, 600, 60);
    m_note->setWordWrap(true);
    m_note->setText(QStringLiteral("%1 is not part of this build yet.").arg(name));
    Windows::add(this);
}

void StandInWindow::closeEvent(QCloseEvent* event)
{
    // Tested before any App state changes, so a refused close leaves the bookkeeping as it was.
    if (refuseClose) {
        event->ignore();
        return;
    }
    class App& app = App();
    // A window with code 0, such as Families, skips all of this. Deposit (8) resets WhichWindow,
    // and DepositReport (9) clears both flags below as well.
    if (code != 0) {
        app.WhichWindow = 0;
        if (className == QLatin1String("MealReport") || className == QLatin1String("DepositReport"))
            app.loadingBackup = false;
        if (className == QLatin1String("DepositReport"))
            app.SIPdeposit = false;
        app.ShowSchool();
    }
    event->accept();
}
