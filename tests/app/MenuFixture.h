#pragma once

// The fixture of the menu tests: the one menubar bound to the application, the Ctrl key under
// the test's hand, and stand-in working windows that record what they read when made.

#include "support/PlatewellTest.h"

#include "app/Menu.h"
#include "app/WorkWindows.h"
#include "common/Dates.h"
#include "common/Keyboard.h"
#include "launcher/About.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>
#include <map>
#include <vector>

// Whether the widget is the scrolling area a window too large for its screen puts its
// content in, or a part of it.
inline bool scrollsForTheScreen(const QWidget* widget)
{
    for (int up = 0; up < 3 && widget; ++up, widget = widget->parentWidget()) {
        if (qobject_cast<const QScrollArea*>(widget) &&
            widget->objectName() == QLatin1String("screenScroll"))
            return true;
    }
    return false;
}

// A control named by the path from its window, the same on every screen: each step the
// object's name, or its class and place among its siblings of that class.
inline QString pathOf(const QWidget* control, const QWidget* window)
{
    QStringList steps;
    for (const QWidget* at = control; at && at != window; at = at->parentWidget()) {
        if (at != control && scrollsForTheScreen(at))
            continue;
        QString step = at->objectName();
        if (step.isEmpty()) {
            int place = 0;
            if (const QWidget* parent = at->parentWidget()) {
                for (const QObject* sibling : parent->children()) {
                    if (sibling == at)
                        break;
                    place += sibling->metaObject() == at->metaObject() ? 1 : 0;
                }
            }
            step = QLatin1String(at->metaObject()->className()) + QLatin1Char('#') +
                   QString::number(place);
        }
        steps.prepend(step);
    }
    return QLatin1String(window->metaObject()->className()) + QLatin1Char('/') +
           steps.join(QLatin1Char('/'));
}

// What a working window's opening read of the application.
struct OpeningState {
    QString trans, Which;
    bool loadingBackup = false, RebuildMealFlag = false, ImportDepositFlag = false,
         SIPdeposit = false;
};

class MenuTest : public PlatewellTest {
protected:
    void SetUp() override
    {
        PlatewellTest::SetUp();
        App().MenuBar = Menu();
        App::_ApplicationAddMenuHandlers();
        Keyboard::setCtrlSource([this] { return ctrl; });
    }
    void TearDown() override
    {
        WorkWindows::clear();
        Keyboard::setCtrlSource({});
        PlatewellTest::TearDown();
    }

    // Provides a stand-in for the named window; it counts how often it is made.
    void provide(const QString& name)
    {
        WorkWindows::provide(name, [this, name] {
            auto* window = new QWidget;
            window->setObjectName(name);
            for (const char* button : {"btnRebuildMeal", "BtnImportDeposit"}) {
                auto* hidden = new QPushButton(window);
                hidden->setObjectName(QString::fromLatin1(button));
                hidden->setVisible(false);
            }
            const class App& app = App();
            opened[name] = {app.trans,
                            app.Which,
                            app.loadingBackup,
                            app.RebuildMealFlag,
                            app.ImportDepositFlag,
                            app.SIPdeposit};
            ++made[name];
            return window;
        });
    }
    QWidget* window(const QString& name) { return WorkWindows::existing(name); }

    // The real windows the program provides, on a fresh data file, at lunch time (when the
    // breakfast register warns).
    void provideRealWindows()
    {
        createDataFile();
        openStore();
        App().SetExternals();
        Dates::setClock([] { return QDateTime(QDate(2026, 3, 16), QTime(11, 30)); });
        WorkWindows::provideAll();
    }

    // The program's top-level windows on screen (menus and tool tips place themselves).
    static QList<QWidget*> shownWindows()
    {
        QList<QWidget*> shown;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = window->windowType();
            if (window->isVisible() && type != Qt::Popup && type != Qt::ToolTip)
                shown << window;
        }
        return shown;
    }

    static void closeAllBut(QWidget* keep)
    {
        std::vector<QPointer<QWidget>> open;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window != keep && !window->parentWidget())
                open.emplace_back(window);
        }
        for (const QPointer<QWidget>& window : open)
            delete window.data();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens a window by its class name: those that serve one kind of work for it, the rest
    // as a command opens them.
    void openWindow(const QString& name)
    {
        // Its opening warns that no backup was made first.
        if (name == QLatin1String("ResetApplicationStatus"))
            prompts->onMessage();
        if (name == QLatin1String("Lunch"))
            WorkWindows::openRegister(QStringLiteral("L"));
        else if (name == QLatin1String("MealReport"))
            WorkWindows::openMealReport(QStringLiteral("Lunch Report"));
        else if (name == QLatin1String("DepositReport"))
            WorkWindows::openDepositReport(QStringLiteral("Deposit"));
        else
            WorkWindows::show(WorkWindows::fetch(name));
    }

    // The launcher shown and in front, as the user sees it.
    About* showLauncher()
    {
        About* about = About::instance();
        about->show();
        QApplication::setActiveWindow(about);
        return about;
    }

    bool ctrl = false;
    std::map<QString, OpeningState> opened;
    std::map<QString, int> made;
};
