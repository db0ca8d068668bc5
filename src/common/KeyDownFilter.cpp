#include "common/KeyDownFilter.h"

#include "common/FieldEvents.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

KeyDownFilter* KeyDownFilter::install(QLineEdit* field, Handler handler)
{
    return new KeyDownFilter(field, std::move(handler));
}

KeyDownFilter::KeyDownFilter(QLineEdit* field, Handler handler)
    : QObject(field), m_field(field), m_handler(std::move(handler))
{
    field->installEventFilter(this);
    field->setAcceptDrops(true);
    // The field's own menu would paste past the handler.
    field->setContextMenuPolicy(Qt::NoContextMenu);
}

bool KeyDownFilter::offer(const QString& text)
{
    return !text.isEmpty() && m_handler && m_handler(text);
}

namespace {
// The key as the handler takes it: Tab and Backspace as their characters, a typed character
// as itself; empty for a key that types nothing (arrows, Home, Ctrl with a letter), which
// the field handles as usual.
QString typedKey(const QKeyEvent* key)
{
    const QString text = FieldEvents::keyText(*key);
    if (text == QStringLiteral("\t") || text == QStringLiteral("\b"))
        return text;
    for (const QChar c : text) {
        if (!c.isPrint())
            return {};
    }
    return text;
}

// Keys that would change the field's text behind the handler's back.
bool editsText(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Delete || key->matches(QKeySequence::Cut) ||
           key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo);
}
} // namespace

bool KeyDownFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Paste, Tab and Backspace must come here as key presses, not go to a shortcut.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste) || key->key() == Qt::Key_Tab ||
            key->key() == Qt::Key_Backspace)
            event->accept();
        return false;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste)) {
            offer(QApplication::clipboard()->text());
            return true;
        }
        if (editsText(key))
            return true;
        if (!offer(typedKey(key)))
            return false;
        FieldEvents::tabGoesOn(m_field, *key);
        return true;
    }
    case QEvent::InputMethod: {
        auto* input = static_cast<QInputMethodEvent*>(event);
        return offer(input->commitString());
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (drag->mimeData()->hasText())
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        offer(drop->mimeData()->text());
        drop->acceptProposedAction();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // X11's middle-button paste of the selection.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::MiddleButton)
            return false;
        offer(QApplication::clipboard()->text(QClipboard::Selection));
        return true;
    }
    default:
        return false;
    }
}
