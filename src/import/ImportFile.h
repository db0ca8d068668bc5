#pragma once

// The records of a student import file, cell by cell, read as a spreadsheet writes its
// tab-separated text: a line is a record and a tab ends a cell, but a cell that begins with a
// quote runs to its closing quote, and a tab, a line break or a doubled quote inside it
// belongs to the cell. Both import windows read their files, the header line included,
// through it.

#include "common/TextInputStream.h"

#include <QString>
#include <QStringList>
#include <deque>

class ImportFile {
public:
    struct Record {
        // No cell for an empty line.
        QStringList cells;
        // The file line the record begins on, from 1, and how many lines it takes.
        qint64 line = 0;
        qint64 lines = 1;
    };

    // False when the file cannot be opened for reading; refusal() names a file that is no plain
    // file or past the bound.
    bool open(const QString& path);
    const QString& refusal() const { return m_file.refusal(); }
    void close();

    // The next record; an empty one at the end of the file.
    Record next();
    // True once every record has been read.
    bool atEnd();
    // True when reading the file failed; the records read before stay valid.
    bool failed() const { return m_file.failed(); }

    // Whether a record can be taken by a mapping of `columns` file columns: a record with
    // more cells than that, all but empty ones past the last, has a cell split or a tab
    // too many, and every cell after the split would land in the wrong field.
    static bool fits(const QStringList& cells, qsizetype columns);

private:
    QString takeLine();
    // Gives lines read ahead back, to be read again in the same order.
    void giveBack(const QStringList& lines);

    TextInputStream m_file;
    std::deque<QString> m_ahead;
    qint64 m_line = 0;
    // The cells of the last record.
    qsizetype m_cells = 0;
};
