#pragma once

// Rows of cells as the engine hands them (UTF-8, a number as its text), one after another in
// one buffer with where each cell ends: a district's rows are kept for a file to be written
// from them without a value, a string or a buffer made for each cell.

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

class CellRows {
public:
    explicit CellRows(int columns = 0) : m_columns(columns) {}

    int columns() const { return m_columns; }
    size_t rows() const { return m_columns > 0 ? m_ends.size() / size_t(m_columns) : 0; }
    QByteArrayView cell(size_t row, int column) const
    {
        const size_t at = row * size_t(m_columns) + size_t(column);
        const qsizetype start = at == 0 ? 0 : m_ends[at - 1];
        return QByteArrayView(m_text).sliced(start, m_ends[at] - start);
    }

    // The cell being written: bytes go on its end until endCell (an empty cell is endCell
    // alone). text() is for a writer that appends to a byte array itself.
    void append(QByteArrayView bytes) { m_text.append(bytes); }
    QByteArray& text() { return m_text; }
    void endCell() { m_ends.push_back(m_text.size()); }

private:
    int m_columns;
    QByteArray m_text;
    std::vector<qsizetype> m_ends;
};
