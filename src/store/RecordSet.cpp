#include "store/RecordSet.h"

#include <QLocale>

RecordSet::RecordSet(QStringList columns, QStringList declaredTypes,
                     std::vector<std::vector<QVariant>> rows)
    : m_columns(std::move(columns)), m_types(std::move(declaredTypes)), m_rows(std::move(rows))
{}

int RecordSet::columnIndex(const QStringList& columns, QStringView name)
{
    // Names are mostly asked for as the table spells them: that comparison is the cheap one.
    for (int i = 0; i < columns.size(); ++i) {
        if (QStringView(columns.at(i)) == name)
            return i;
    }
    for (int i = 0; i < columns.size(); ++i) {
        if (QStringView(columns.at(i)).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant RecordSet::field(int column) const
{
    if (eof() || column < 0)
        return {};
    const auto& row = m_rows[size_t(m_pos)];
    return size_t(column) < row.size() ? row[size_t(column)] : QVariant();
}

QString RecordSet::cellText(const QVariant& cell)
{
    if (cell.typeId() == QMetaType::Double)
        return QString::number(cell.toDouble(), 'f', QLocale::FloatingPointShortest);
    return cell.toString();
}
