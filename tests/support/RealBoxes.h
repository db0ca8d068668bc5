#pragma once

// A responder that shows each message as a real QMessageBox over the window in front, as the
// program does, and closes it as a cashier does: read for a while, then Return pressed on the
// keyboard. A window a modal box blocks gets no keys, so only a real box shows what becomes
// of what was typed while it came up. Questions are answered with their default button the
// same way. Installed while it lives; every text is recorded.

#include "support/ReadingResponder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

class RealBoxes : public ReadingResponder {
public:
    explicit RealBoxes(int readingMs = 300) : m_readingMs(readingMs) {}

    void message(const QString& text, Prompt::Icon) override { show(text); }
    Prompt::Choice question(const Prompt::Question& q) override
    {
        show(q.message);
        return Prompt::Choice::Default;
    }

private:
    void show(const QString& text)
    {
        boxes << text;
        QMessageBox box(QMessageBox::Warning, QString(), Prompt::displayText(text), QMessageBox::Ok,
                        QApplication::activeWindow());
        const QPointer<QMessageBox> shown(&box);
        // The cashier presses Return once the box has been read: the key reaches the box's
        // window as the keyboard sends it.
        QTimer::singleShot(m_readingMs, &box, [shown] {
            if (!shown || !shown->windowHandle())
                return;
            for (const QEvent::Type kind : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(
                    shown->windowHandle(),
                    new QKeyEvent(kind, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
        });
        // A box that a key did not close fails the test instead of holding it up.
        QTimer::singleShot(m_readingMs + 30000, &box, [shown] {
            if (!shown)
                return;
            ADD_FAILURE() << "a box was not closed by Return";
            shown->done(0);
        });
        box.exec();
    }

    int m_readingMs;
};
