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
#include <QWidget>
#include <map>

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
