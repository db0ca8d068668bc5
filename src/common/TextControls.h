#pragma once

// A log that keeps its text as the program writes it, lines ended by single carriage returns,
// and shows each carriage return as a line break. What the program (and a test) reads back is
// the text as written, never the display's form (LineLabel is its label counterpart).

#include <QPlainTextEdit>
#include <QStringList>
#include <QTextEdit>

// Shows a text of any shape at once. A run of characters longer than any word (a note of one
// unbroken string, as a damaged file or a paste may hold) is wrapped anywhere: wrapping it at
// word ends takes the layout minutes. Ordinary text wraps at its words.
void showWrapped(QPlainTextEdit* edit, const QString& text);
void showWrapped(QTextEdit* edit, const QString& text);

// A read-only log: entries are added at its end or put in front of all of it.
class TextLog : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextLog(QWidget* parent = nullptr);

    // The whole text as written.
    QString text() const;
    // Adds the text at the end and shows it: the log is scrolled to its end.
    void append(const QString& text);
    // Puts the text in front of everything the log holds.
    void prepend(const QString& text);

private:
    // What was put in front, oldest first, and what was added at the end: the whole text is
    // the first list backwards followed by the second, so neither kind of entry moves the
    // text that is already there.
    QStringList m_front;
    QString m_back;
};
