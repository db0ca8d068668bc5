#pragma once

// The saved text files of report runs (last report files, backup files): UTF-8 without a
// byte-order mark, every line ending CR LF. Readers take CR LF, LF and CR, and a file that is
// not UTF-8 (older office machines wrote Mac OS Roman) is read as Mac OS Roman.

#include <QByteArray>
#include <QByteArrayView>
#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>

namespace SavedText {

// The bytes as text: UTF-8 when they are valid UTF-8, else Mac OS Roman.
QString decode(const QByteArray& bytes);
// The lines of the text; a line end after the last line starts no further line.
QStringList splitLines(const QString& text);
// The lines of a file; ok false (and no lines) when it cannot be read.
QStringList readLines(const QString& path, bool* ok = nullptr);

// Opens `file` (a QFile or a QSaveFile) to write, readable by its owner alone before a byte
// goes in, whatever the umask: a new file is made so and one already there is narrowed.
// Saved reports, backups and copies of the data list students' IDs, names and balances.
bool openOwnerOnly(QFileDevice& file, QIODevice::OpenMode mode = QIODevice::WriteOnly);

// Writes the lines to a new file at `path` (replacing one of that name), whole or not at all,
// owner-only. A line break inside a value is written as a blank, so one value stays one line.
// 0 when written, else the file error's number.
int writeLines(const QString& path, const QStringList& lines);
// The bytes writeLines writes for these lines, to be written (with more) by writeBytes: a
// file saved again with a few lines more makes the rest of its bytes once.
QByteArray lineBytes(const QStringList& lines);
// Writes the pieces, one after the other, as writeLines writes its lines' bytes.
int writeBytes(const QString& path, std::initializer_list<QByteArrayView> pieces);

// Adds `value` to the end of `text` with each of the control characters `blanked` (TAB, CR,
// LF) written as a blank: a value that must stay on its line, or in its column, of a file
// built as one text.
void appendBlanking(QString& text, const QString& value, QStringView blanked);
// Adds the fields joined by TAB, each TAB, CR or LF inside a field written as a blank: one
// line of a tab-separated file, every field in its column (no line end).
void appendTabFields(QString& text, const QStringList& fields);

// One field of a tab-separated line built as UTF-8, written as appendTabFields writes it: each
// TAB, CR or LF inside it as a blank (no separator).
void appendTabField(QByteArray& line, QStringView field);
// The same for a cell as the store hands it, UTF-8, and read as QString::fromUtf8 reads it:
// a sequence that is not UTF-8 becomes the replacement character and a byte-order mark that
// begins it is dropped. Most cells go in as they are, without becoming text on the way.
void appendTabFieldUtf8(QByteArray& line, QByteArrayView cell);

// A tab-separated file of many lines, each built straight into one buffer of UTF-8 that goes
// to the device a large piece at a time: CR LF ends every line, TAB separates its fields, and
// a TAB, CR or LF inside a field is written as a blank.
class TabLines {
public:
    // TAB between the fields of a line, or after each one (the last too).
    enum class Separator { Between, AfterEach };
    // A field as it is, or for a file a user opens in a spreadsheet: a field that a
    // spreadsheet would take for a formula written after an apostrophe, and one that begins
    // with a double quote in quotes, as SpreadsheetText writes them.
    enum class Form { Exact, Spreadsheet };

    explicit TabLines(QIODevice& device);
    // How the fields of the lines from the next one on are separated.
    void setSeparator(Separator separator) { m_tabAfterEach = separator == Separator::AfterEach; }
    // The next field of the line: text, a cell of the store (as appendTabFieldUtf8 takes it),
    // or fields already in the file's form (joined by TAB, blanked), made once for many lines.
    TabLines& text(QStringView field, Form form = Form::Exact);
    TabLines& utf8(QByteArrayView cell, Form form = Form::Exact);
    TabLines& written(QByteArrayView fields);
    // Ends the line; false once the device has failed to take what was written.
    bool endLine();
    // Hands what is left to the device; false when any of the file could not be written.
    bool flush();
    // Whether the device has failed to take a piece; what follows is dropped.
    bool failed() const { return m_failed; }

private:
    // Room for `size` more bytes, where they are to be written. The buffer is written through
    // a pointer of its own: a line of many short fields is a few stores each, no call.
    char* room(qsizetype size)
    {
        if (m_buffer.size() - m_used < size)
            return grow(size);
        char* at = m_start + m_used;
        m_used += size;
        return at;
    }
    char* grow(qsizetype size);
    void separate()
    {
        if (m_lineStarted && !m_tabAfterEach)
            *room(1) = '\t';
        m_lineStarted = true;
    }
    TabLines& ended()
    {
        if (m_tabAfterEach)
            *room(1) = '\t';
        return *this;
    }
    void putText(QStringView field);
    QIODevice& m_device;
    QByteArray m_buffer; // its size is the room; the first m_used bytes wait for the device
    char* m_start = nullptr;
    qsizetype m_used = 0;
    bool m_lineStarted = false;
    bool m_tabAfterEach = false;
    bool m_failed = false;
};

} // namespace SavedText
