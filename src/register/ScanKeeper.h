#pragma once

// Keeps what a scanner types while a box of the register is up. Those keys would go to
// the box: its Return would close it and the student would be lost without a sound, and a
// letter could press one of its buttons. A scan (its characters, ended by Return, Enter or
// Tab) is kept with the moment it was taken and a beep, and the box stays up for the cashier
// to read; the register takes the kept scans once the box has closed. Another window's box
// takes its keys as usual, while the register stays open behind it.
// It also keeps what was typed into the register during a wait for the server, handed over
// before a box comes up (which would block the register's keys), and everything typed after
// while anything is kept, so that the scans are taken in the order typed. A Ctrl+W typed
// during a wait is kept in its place among them, as the register's close.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class QKeyEvent;
class QMessageBox;

class ScanKeeper : public QObject {
    Q_OBJECT
public:
    struct Scan {
        QString text;
        QDateTime takenAt;
        bool ctrl = false;  // the Control key held with its end, as the register asks for a
                            // second count of the account on screen
        bool close = false; // not a scan: Ctrl+W, the register's close
    };

    // Watches the program's keys while it lives; takeKept is called when what is kept can be
    // taken: a box into which something was typed has closed, or keys were kept with no box
    // up.
    ScanKeeper(QObject* parent, std::function<void()> takeKept);

    bool empty() const { return m_scans.empty(); }
    Scan takeFirst();
    // What was typed into a box without an end to it; empty afterwards.
    QString takeTyping();
    // Whether anything typed into a box waits to be taken.
    bool holdsAny() const { return !m_scans.empty() || !m_typing.isEmpty(); }
    // Stops watching, and gives the texts of the scans not taken and of what was typed
    // without an end: what the register can no longer take.
    QStringList stop();
    // The box that is up over the program, if any.
    static QMessageBox* boxUp();
    // Calls boxClosed when that box closes, also when nothing is typed into it.
    void watch(QMessageBox* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the box is one of the register's (its parent), not another window's.
    bool registersOwn(const QMessageBox* box) const;
    // Whether a key sent to this object is for the register's own window, no box over it.
    bool forOwner(QObject* watched) const;
    // Keeps one key; false when it is not one a scan is made of (nor Ctrl+W).
    bool keep(const QKeyEvent& key, bool withBeep);

    std::deque<Scan> m_scans;
    QString m_typing;
    QPointer<QMessageBox> m_watched;
    std::function<void()> m_takeKept;
};
