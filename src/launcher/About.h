#pragma once

// The launcher: the program's default window for the whole run, with the build label, the
// run mode and the school's labels. Closing it ends the program.

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>

class About : public QMainWindow {
    Q_OBJECT
public:
    // The one launcher, made on first use.
    static About* instance();

    // Starts the ten-minute online-payment poll when its preference is on, else stops it.
    void SIPTimerCheck();
    // Asks the payment service for new payments (built with the online services).
    void SIPInfoUpdate();

    QLabel* Version = nullptr;
    QLabel* Type = nullptr;
    QLabel* master = nullptr;
    QLabel* Registered = nullptr;
    QLabel* schooladdrs = nullptr;
    QLabel* csz = nullptr;
    QLabel* phone = nullptr;
    QTimer* SIPTimer = nullptr;

    // controls the menu enabling reads
    QPushButton* FamilyManagerBtn = nullptr;
    QPushButton* LunchRptBtn = nullptr;
    QPushButton* BreakfastRptBtn = nullptr;
    QPushButton* SnackRptBtn = nullptr;
    QPushButton* DepositRptBtn = nullptr;
    QPushButton* PreferencesBtn = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    About();
};
