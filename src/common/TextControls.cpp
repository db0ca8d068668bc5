#include "common/TextControls.h"

#include "common/Prompt.h"

#include <QScrollBar>
#include <QTextCursor>

namespace {
// Longer than any word a note holds, and short enough that breaking it at word ends is quick.
constexpr qsizetype kLongestWord = 256;

QTextOption::WrapMode wrapFor(const QString& text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongestWord)
            return QTextOption::WrapAnywhere;
    }
    return QTextOption::WrapAtWordBoundaryOrAnywhere;
}
} // namespace

void showWrapped(QPlainTextEdit* edit, const QString& text)
{
    edit->setWordWrapMode(wrapFor(text));
    edit->setPlainText(text);
}

void showWrapped(QTextEdit* edit, const QString& text)
{
    edit->setWordWrapMode(wrapFor(text));
    edit->setPlainText(text);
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
    // A log is read at its latest line: a new run shows its own lines, not an older run's.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TextLog::prepend(const QString& text)
{
    m_front << text;
    QTextCursor start(document());
    start.insertText(Prompt::displayText(text));
}
