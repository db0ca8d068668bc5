#pragma once

// Reads a text file line by line as the imports need it: a line ends at CR, LF or CR LF, a
// line end after the last line starts no further line, and a read at the end of the file
// gives an empty line. Each line is UTF-8 when it is valid UTF-8, else Windows-1252 (what a
// spreadsheet saves as Windows text, and Latin-1's printable characters with it), so no
// control character comes of a letter or a typographic quote; only the five bytes that code
// page leaves unused become the replacement character. A file that begins with a UTF-16
// byte-order mark (as spreadsheets save "Unicode text") is read as UTF-16. A byte-order mark
// is never part of the first line.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <optional>

class TextInputStream {
public:
    // False when the file cannot be opened for reading. Only a plain file is read (a pipe or a
    // device might never end), and only up to a bound: refusal() names one refused so.
    bool open(const QString& path);
    const QString& refusal() const { return m_refusal; }
    void close();

    // The next line without its line end; the empty text at the end of the file.
    QString readLine();
    // True once every line has been read (at once for an empty file).
    bool atEnd();
    // True when reading the file failed; what was read before stays valid.
    bool failed() const { return m_failed; }

private:
    // Reads more of the file into the buffer; false at the end or on failure.
    bool fill();

    QFile m_file;
    // Set for a UTF-16 file: its text is turned into UTF-8 as it is read.
    std::optional<QStringDecoder> m_utf16;
    std::optional<QStringEncoder> m_utf8;
    QByteArray m_buffer;
    qsizetype m_at = 0;
    bool m_started = false;
    bool m_failed = false;
    QString m_refusal;
};
