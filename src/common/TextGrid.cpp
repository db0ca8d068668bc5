/*
 * Serves rows held in memory to a table view, which reads them through data() and headerData().
 * The headings fix the column count, and the alignments are sized to match, so one range check
 * covers both lists. The row and cell getters answer a place outside the grid with an empty value.
 */
#include "common/TextGrid.h"

TextGrid::TextGrid(const QStringList& headings, QObject* parent)
    : QAbstractTableModel(parent), m_headings(headings),
      m_alignments(size_t(headings.size()), Qt::AlignLeft | Qt::AlignVCenter)
{}

void TextGrid::removeAllRows()
{
    setRows({});
}

void TextGrid::setRows(std::vector<Row> rows)
{
    // The swap stands between the two reset calls, so attached views drop their indexes and read
    // the new row count afterwards.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QString TextGrid::cell(int row, int column) const
{
    if (!inside(row, column))
        return {};
    const QStringList& cells = m_rows[size_t(row)].cells;
    // A row may hold fewer cells than there are headings, so being inside the grid does not prove
    // that the cell exists.
    return column < cells.size() ? cells.at(column) : QString();
}

bool TextGrid::bold(int row, int column) const
{
    if (!inside(row, column))
        return false;
    // The column is tested first because shifting a 64-bit value by 64 or more is undefined. A
    // mask of 5 makes columns 0 and 2 bold.
    return column < 64 && (m_rows[size_t(row)].bold >> column & 1) != 0;
}

QVariant TextGrid::rowTag(int row) const
{
    return row >= 0 && row < rows() ? m_rows[size_t(row)].tag : QVariant();
}

void TextGrid::setAlignment(int column, Qt::Alignment alignment)
{
    if (column >= 0 && column < columns())
        m_alignments[size_t(column)] = alignment | Qt::AlignVCenter;
}

int TextGrid::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : rows();
}

int TextGrid::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns();
}

QVariant TextGrid::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !inside(index.row(), index.column()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cell(index.row(), index.column());
    case Qt::FontRole: {
        QFont font = m_font;
        font.setBold(bold(index.row(), index.column()));
        return font;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_alignments[size_t(index.column())]);
    default:
        return {};
    }
}

QVariant TextGrid::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columns())
        return {};
    if (role == Qt::DisplayRole)
        return m_headings.at(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_alignments[size_t(section)]);
    return {};
}
