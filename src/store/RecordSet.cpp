#include "store/RecordSet.h"

#include <QLocale>

#include <cmath>
#include <optional>

namespace {
// The shortest plain text of an amount in cents below 100,000: the whole part, and the cents
// without their trailing zero. Nullopt for any other value.
std::optional<QString> amountText(double value)
{
    const double cents = std::round(value * 100);
    if (!(std::fabs(cents) < 1e7) || cents / 100 != value || (value == 0 && std::signbit(value)))
        return std::nullopt;
    const qint64 all = qint64(std::fabs(cents));
    QString text = QString::number(all / 100);
    if (const qint64 part = all % 100) {
        text += QLatin1Char('.');
        text += QLatin1Char(char('0' + part / 10));
        if (part % 10)
            text += QLatin1Char(char('0' + part % 10));
    }
    return cents < 0 ? QLatin1Char('-') + text : text;
}
} // namespace

QString RecordSet::cellText(const QVariant& value)
{
    // Texts, whole numbers and amounts, nearly every cell a run reads, are made directly.
    switch (value.typeId()) {
    case QMetaType::QString:
        return *static_cast<const QString*>(value.constData());
    case QMetaType::LongLong:
        return QString::number(*static_cast<const qint64*>(value.constData()));
    case QMetaType::Double: {
        const double number = *static_cast<const double*>(value.constData());
        if (std::optional<QString> text = amountText(number))
            return *text;
        return QString::number(number, 'f', QLocale::FloatingPointShortest);
    }
    default:
        break;
    }
    return value.toString();
}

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
