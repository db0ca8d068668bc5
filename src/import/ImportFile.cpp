#include "import/ImportFile.h"

#include <algorithm>

namespace {

// No spreadsheet writes a longer cell (Excel's limit): a quote that would open one was a
// character of its line, not the start of a quoted cell.
constexpr qsizetype kLongestCell = 32767;

// Reads the cells of one record from its lines, fed one after another.
class CellReader {
public:
    enum class State {
        Whole,  // the record's cells are read
        Open,   // the line ended inside a quoted cell: the next line goes on with it
        Broken, // a quote was not closed as a spreadsheet closes one
    };

    State feed(QStringView line)
    {
        qsizetype i = 0;
        const qsizetype n = line.size();
        // A quoted cell that went on past the end of the last line holds that line break.
        if (m_quoted)
            m_cell += QLatin1Char('\n');
        for (;;) {
            // Each pass starts a cell, or goes on with a quoted one.
            if (m_quoted) {
                while (i < n && m_quoted) {
                    if (line[i] != QLatin1Char('"')) {
                        m_cell += line[i++];
                    } else if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                        m_cell += QLatin1Char('"');
                        i += 2;
                    } else {
                        m_quoted = false;
                        ++i;
                    }
                }
                if (m_quoted)
                    return m_cell.size() > kLongestCell ? State::Broken : State::Open;
                if (i < n && line[i] != QLatin1Char('\t'))
                    return State::Broken;
            } else if (i < n && line[i] == QLatin1Char('"')) {
                m_quoted = true;
                ++i;
                continue;
            } else {
                // Cells are short: a plain look along them beats a search call per cell.
                const char16_t* const units = line.utf16();
                qsizetype end = i;
                while (end < n && units[end] != u'\t')
                    ++end;
                // A plain cell (the most of them) is made once, from its part of the line.
                if (m_cell.isEmpty()) {
                    m_cells << line.sliced(i, end - i).toString();
                    i = end;
                    if (i >= n)
                        return State::Whole;
                    ++i;
                    continue;
                }
                m_cell += line.sliced(i, end - i);
                i = end;
            }
            m_cells << m_cell;
            m_cell.clear();
            if (i >= n)
                return State::Whole;
            ++i;
        }
    }

    explicit CellReader(qsizetype cells) { m_cells.reserve(cells); }

    QStringList& cells() { return m_cells; }

private:
    QStringList m_cells;
    QString m_cell;
    bool m_quoted = false;
};

} // namespace

bool ImportFile::open(const QString& path)
{
    close();
    return m_file.open(path);
}

void ImportFile::close()
{
    m_file.close();
    m_ahead.clear();
    m_line = 0;
    m_cells = 0;
}

bool ImportFile::atEnd()
{
    return m_ahead.empty() && m_file.atEnd();
}

QString ImportFile::takeLine()
{
    ++m_line;
    if (m_ahead.empty())
        return m_file.readLine();
    QString line = std::move(m_ahead.front());
    m_ahead.pop_front();
    return line;
}

void ImportFile::giveBack(const QStringList& lines)
{
    m_line -= lines.size();
    for (auto line = lines.crbegin(); line != lines.crend(); ++line)
        m_ahead.push_front(*line);
}

ImportFile::Record ImportFile::next()
{
    Record record;
    const QString first = takeLine();
    record.line = m_line;
    if (first.isEmpty())
        return record;
    // Room for as many cells as the last record had: the lines of a file are most often
    // alike.
    CellReader reader(m_cells);
    CellReader::State state = reader.feed(first);
    QStringList more;
    while (state == CellReader::State::Open && !atEnd() && !failed()) {
        more << takeLine();
        state = reader.feed(more.back());
    }
    if (state == CellReader::State::Whole) {
        record.cells = std::move(reader.cells());
        record.lines += more.size();
    } else {
        // A quote never closed, or closed with more text after it: the line is taken as
        // written and the lines read after it are read again as records of their own.
        giveBack(more);
        record.cells = first.split(QLatin1Char('\t'));
    }
    m_cells = record.cells.size();
    return record;
}

bool ImportFile::fits(const QStringList& cells, qsizetype columns)
{
    return cells.size() <= columns ||
           std::all_of(cells.cbegin() + columns, cells.cend(),
                       [](const QString& cell) { return cell.isEmpty(); });
}
