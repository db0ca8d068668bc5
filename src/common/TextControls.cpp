#include "common/TextControls.h"

#include "common/Prompt.h"

#include <QPainter>
#include <QStyle>
#include <QTextCursor>

TextLabel::TextLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void TextLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    drawFrame(&painter);
    const int inner = margin();
    const QRect area = contentsRect().adjusted(inner, inner, -inner, -inner);
    int flags = int(QStyle::visualAlignment(layoutDirection(), alignment()));
    if (wordWrap())
        flags |= Qt::TextWordWrap;
    style()->drawItemText(&painter, area, flags, palette(), isEnabled(),
                          Prompt::displayText(text()), foregroundRole());
}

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
