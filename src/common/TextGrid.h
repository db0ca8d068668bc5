#pragma once

// A grid of text rows for a table view: fixed headings, a text and a bold flag per cell and a
// tag per row. Rows are set all at once, so a grid of many thousand rows fills in one step
// instead of one redraw per cell.

#include <QAbstractTableModel>
#include <QFont>
#include <QStringList>
#include <QVariant>
#include <vector>

class TextGrid : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Row {
        QVariant tag;
        QStringList cells; // one per column; missing cells read as empty
        quint64 bold = 0;  // bit n: column n is bold (the first 64 columns can be)
    };

    explicit TextGrid(const QStringList& headings, QObject* parent = nullptr);

    // ---- The grid as a list control -------------------------------------------------------
    int rows() const { return int(m_rows.size()); }
    int columns() const { return int(m_headings.size()); }
    void removeAllRows();
    // Replaces every row in one step.
    void setRows(std::vector<Row> rows);
    QString cell(int row, int column) const;
    bool bold(int row, int column) const;
    QVariant rowTag(int row) const;
    void setAlignment(int column, Qt::Alignment alignment);
    // The font of every cell; bold cells take its bold form.
    void setFont(const QFont& font) { m_font = font; }

    // ---- QAbstractTableModel --------------------------------------------------------------
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    bool inside(int row, int column) const
    {
        return row >= 0 && row < rows() && column >= 0 && column < columns();
    }
    QStringList m_headings;
    std::vector<Qt::Alignment> m_alignments;
    std::vector<Row> m_rows;
    QFont m_font;
};
