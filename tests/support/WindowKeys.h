#pragma once

// Keys typed into a window as the keyboard sends them: each reaches the window system's
// window first, and waits in the queue until the program takes its events again (a station
// waiting for its server takes none). Safe to call from a test's own thread, as a cashier
// types while the program's thread waits.

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QString>
#include <QWindow>

namespace WindowKeys {

inline void key(QWindow* window, Qt::Key key, const QString& text,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    for (const QEvent::Type kind : {QEvent::KeyPress, QEvent::KeyRelease})
        QCoreApplication::postEvent(window, new QKeyEvent(kind, key, modifiers, text));
}

// A card read: its digits, then Return.
inline void scan(QWindow* window, const QString& id)
{
    for (const QChar digit : id)
        key(window, Qt::Key(Qt::Key_0 + digit.digitValue()), QString(digit));
    key(window, Qt::Key_Return, QStringLiteral("\r"));
}

// Ctrl+W, the program's Close.
inline void close(QWindow* window)
{
    key(window, Qt::Key_W, QString(QChar(0x17)), Qt::ControlModifier);
}

} // namespace WindowKeys
