#include "common/TextControls.h"

#include "common/Prompt.h"

#include <QTextCursor>

TextLog::TextLog(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setUndoRedoEnabled(false);
}

QString TextLog::text() const
{
    QString whole;
    for (auto entry = m_front.crbegin(); entry != m_front.crend(); ++entry)
        whole += *entry;
    return whole + m_back;
}

void TextLog::append(const QString& text)
{
    m_back += text;
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(Prompt::displayText(text));
}

void TextLog::prepend(const QString& text)
{
    m_front << text;
    QTextCursor start(document());
    start.insertText(Prompt::displayText(text));
}
