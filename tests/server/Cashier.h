#pragma once

// A cashier's day at a register: the scanner types each student's ID into the register's
// window from a thread of its own, as a keyboard does whatever the program is doing, at a
// cashier's pace and now and then five in a burst. The register is watched meanwhile for the
// scans it refuses aloud ("... not taken").

#include "common/PlatformControls.h"
#include "register/Lunch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QInputDevice>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace Cashier {

struct Day {
    std::vector<int> typed; // in the order typed
    std::set<int> refused;  // said on the register's warning line
    bool caughtUp = false;  // the register showed the last scan typed once the day was over
};

// The scans a text names as not taken, added to `named`: the register names one ("1004 was
// not taken", "1004 not taken") or those it kept during a wait together ("1004, 1005, 1006
// were not taken", "1004, 1005, 1006 not taken").
inline void addNamedIn(const QString& text, std::set<int>& named)
{
    static const QRegularExpression told(
        QStringLiteral("((?:\\d+, )*\\d+) (?:was |were )?not taken"));
    for (auto m = told.globalMatch(text); m.hasNext();)
        for (const QString& id : m.next().captured(1).split(QStringLiteral(", ")))
            named.insert(id.toInt());
}

// Scans `ids` in turn until they run out or `ms` have passed, then saves the entry on screen.
inline Day scan(Lunch& lunch, const std::vector<int>& ids, qint64 ms)
{
    Day day;
    QWindow* window = lunch.windowHandle();
    if (!window)
        return day;
    // A key event names its keyboard, which is made on first use: on the window's thread.
    QInputDevice::primaryKeyboard();
    std::atomic<bool> done{false};
    std::thread keyboard([&] {
        auto* random = QRandomGenerator::global();
        const auto type = [window](Qt::Key key, const QString& text) {
            for (const QEvent::Type kind : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(window, new QKeyEvent(kind, key, Qt::NoModifier, text));
        };
        QElapsedTimer clock;
        clock.start();
        size_t next = 0;
        while (next < ids.size() && clock.elapsed() < ms) {
            const int burst = random->bounded(10) == 0 ? 5 : 1;
            for (int b = 0; b < burst && next < ids.size(); ++b, ++next) {
                for (const QChar digit : QString::number(ids[next]))
                    type(Qt::Key(Qt::Key_0 + digit.digitValue()), QString(digit));
                type(Qt::Key_Return, QStringLiteral("\r"));
                day.typed.push_back(ids[next]);
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(700 + random->bounded(600)));
        }
        done = true;
    });
    const auto watch = [&] { addNamedIn(lunch.Warning->text(), day.refused); };
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        watch();
    }
    keyboard.join();
    // What was typed last is taken once the register has caught up with the keyboard.
    const QString last = day.typed.empty() ? QString() : QString::number(day.typed.back());
    for (QDeadlineTimer patience(120000); lunch.ID->text() != last && !patience.hasExpired();) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        watch();
        if (day.refused.count(last.toInt()))
            break;
    }
    day.caughtUp = lunch.ID->text() == last || day.refused.count(last.toInt());
    for (QDeadlineTimer patience(120000); !lunch.ID->text().isEmpty() && !patience.hasExpired();) {
        lunch.Save->click();
        watch();
        QTest::qWait(200);
    }
    return day;
}

// The scans the register's boxes said it did not take, added to `refused`.
inline void addRefusedIn(const QStringList& boxes, std::set<int>& refused)
{
    for (const QString& box : boxes)
        addNamedIn(box, refused);
}

} // namespace Cashier
