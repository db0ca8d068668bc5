#pragma once

// What a register made of the scans typed while it waited: each is stored once, or named as not
// taken (by its ID, in a box or on the warning line); and the Ctrl+W typed after them was acted
// on. The register's warning line is read as each of its steps leaves it.

#include "register/Lunch.h"
#include "support/RealBoxes.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <map>
#include <gtest/gtest.h>

class TakenOrNamed {
public:
    explicit TakenOrNamed(Lunch& lunch) : m_lunch(&lunch)
    {
        // A timer of no interval runs between any two events, so between two steps.
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            if (m_lunch && (m_warnings.isEmpty() || m_warnings.last() != m_lunch->Warning->text()))
                m_warnings << m_lunch->Warning->text();
        });
        m_watch.start(0);
    }

    // Waits until the Ctrl+W was acted on: the register closed, or a box said why it stays
    // open. Then, left open, the register saves the entry on screen (once its store answers).
    void untilClosedOrKeptOpen(const RealBoxes& boxes, int patienceMs)
    {
        for (QDeadlineTimer patience(patienceMs);
             open() && !staysOpen(boxes) && !patience.hasExpired();)
            QTest::qWait(50);
        m_watch.stop();
        EXPECT_TRUE(!open() || staysOpen(boxes)) << boxes.boxes.join(u'|').toStdString();
        for (QDeadlineTimer patience(patienceMs);
             open() && !m_lunch->ID->text().isEmpty() && !patience.hasExpired();) {
            m_lunch->Save->click();
            QTest::qWait(200);
        }
    }

    // Each of the IDs was stored once or named; none was stored twice.
    void expect(const QStringList& ids, std::map<QString, qint64> stored,
                const RealBoxes& boxes) const
    {
        const QStringList said = boxes.boxes + m_warnings;
        for (const QString& id : ids) {
            const bool named = std::any_of(said.begin(), said.end(), [&id](const QString& text) {
                return text.contains(id) && text.contains(u"not taken");
            });
            EXPECT_LE(stored[id], 1) << id.toStdString();
            EXPECT_TRUE(stored[id] == 1 || named) << id.toStdString() << " neither stored nor "
                                                  << "named: " << said.join(u'|').toStdString();
        }
    }

private:
    bool open() const { return m_lunch && m_lunch->isVisible(); }
    static bool staysOpen(const RealBoxes& boxes)
    {
        return std::any_of(boxes.boxes.begin(), boxes.boxes.end(), [](const QString& text) {
            return text.contains(u"so the register stays open");
        });
    }

    QPointer<Lunch> m_lunch;
    QStringList m_warnings;
    QTimer m_watch;
};
