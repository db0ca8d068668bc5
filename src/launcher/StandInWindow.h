#pragma once

// A working window the launcher opens before the real one is built: it has the real
// window's class name, title and current-window code, and does the real window's closing
// bookkeeping, so the launcher's buttons and the window counts behave as they will.

#include <QLabel>
#include <QWidget>

class StandInWindow : public QWidget {
    Q_OBJECT
public:
    // The shared instance of the window class of this name: the existing one, shown or
    // hidden, or a new one (whose opening reads App.trans or App.Which as the real one does).
    static StandInWindow* shared(const QString& className);
    // The existing window of that class, or nullptr.
    static StandInWindow* find(const QString& className);
    // Whether there is a stand-in for that window class.
    static bool knows(const QString& className);
    // A new stand-in for any window class, also one that is built (tests stand one in).
    static StandInWindow* create(const QString& className, const QString& title, qint64 code);

    const QString className;
    // Its current-window code (0 for windows without one).
    const qint64 code;

    // When set, the window refuses to close, as a window whose own save check was cancelled.
    bool refuseClose = false;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    StandInWindow(const QString& className, const QString& title, qint64 code);
    QLabel* m_note = nullptr;
};
