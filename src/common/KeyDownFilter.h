#pragma once

// Hands every key a text field receives to the window's KeyDown handler before the field
// sees it, Tab and Backspace included. Pasted and dropped text takes the same road, as one
// key of that text, so nothing reaches the field except what the handler writes into it.
// The handler answers true when it consumed the key; otherwise the field handles it.

#include <QObject>
#include <QString>
#include <functional>

class QLineEdit;

class KeyDownFilter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(const QString& key)>;

    // Installs itself on the field (and owns itself through it).
    static KeyDownFilter* install(QLineEdit* field, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyDownFilter(QLineEdit* field, Handler handler);
    bool offer(const QString& text);

    QLineEdit* m_field;
    Handler m_handler;
};
