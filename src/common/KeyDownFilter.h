#pragma once

// The KeyDown handler of a search field whose text only the handler writes: every typed key
// (as FieldEvents gives it), Tab and Backspace included, reaches the handler before the
// field sees it, and pasted and dropped text takes the same road, as one key of that text.
// Keys that type nothing (arrows, Home) are left to the field; Delete, Cut and Undo, which
// would change the text behind the handler's back, do nothing. The handler answers true when
// it consumed the key.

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
