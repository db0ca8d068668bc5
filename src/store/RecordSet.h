#pragma once

// The rows of one query, read front to back. Cells keep the engine's type: null (an invalid
// QVariant), integer (qint64), real (double), text (QString) or blob (QByteArray).

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class RecordSet {
public:
    RecordSet() = default;
    RecordSet(QStringList columns, QStringList declaredTypes,
              std::vector<std::vector<QVariant>> rows);

    const QStringList& columns() const { return m_columns; }
    const QStringList& declaredTypes() const { return m_types; }
    qsizetype rowCount() const { return qsizetype(m_rows.size()); }

    bool eof() const { return m_pos >= rowCount(); }
    void moveFirst() { m_pos = 0; }
    void moveNext() { ++m_pos; }
    qsizetype position() const { return m_pos; }

    // Index of a column by name, ignoring case; -1 when absent.
    int columnIndex(QStringView name) const { return columnIndex(m_columns, name); }
    static int columnIndex(const QStringList& columns, QStringView name);

    // Cells of the current row; out of range reads as null. A cell read as text is read in
    // place: a list of thousands of rows reads every cell once.
    const QVariant& cell(int column) const;
    QVariant field(int column) const { return cell(column); }
    QVariant field(QStringView name) const { return field(columnIndex(name)); }
    QString text(QStringView name) const { return cellText(cell(columnIndex(name))); }
    QString text(int column) const { return cellText(cell(column)); }
    // A cell as text. A floating-point number is written in plain digits, as many as it
    // needs and never in exponent form: a balance of 1,000,000 reads "1000000", not "1e+06",
    // which every money reader would take for 1.
    static QString cellText(const QVariant& cell);
    // The text cellText makes of a floating-point cell.
    static QString realText(double value);
    // The text cellText makes of a floating-point cell, added as UTF-8 to the end of `text`.
    static void appendRealText(QByteArray& text, double value);
    qint64 integer(QStringView name) const { return field(name).toLongLong(); }
    double real(QStringView name) const { return field(name).toDouble(); }

    const std::vector<std::vector<QVariant>>& rows() const { return m_rows; }

private:
    QStringList m_columns;
    QStringList m_types;
    std::vector<std::vector<QVariant>> m_rows;
    qsizetype m_pos = 0;
};
