#include "store/RecordSet.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <optional>

namespace {
// The shortest plain text of an amount in cents below 100,000: the whole part, and the cents
// without their trailing zero, written to `out` (room for 16). Its length; 0 for any other
// value.
int amountText(double value, char* out)
{
    const double cents = std::round(value * 100);
    if (!(std::fabs(cents) < 1e7) || cents / 100 != value || (value == 0 && std::signbit(value)))
        return 0;
    const qint64 all = qint64(std::fabs(cents));
    char* at = out;
    if (cents < 0)
        *at++ = '-';
    at = std::to_chars(at, out + 16, all / 100).ptr;
    if (const qint64 part = all % 100) {
        *at++ = '.';
        *at++ = char('0' + part / 10);
        if (part % 10)
            *at++ = char('0' + part % 10);
    }
    return int(at - out);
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
    case QMetaType::Double:
        return realText(*static_cast<const double*>(value.constData()));
    default:
        break;
    }
    return value.toString();
}

QString RecordSet::realText(double value)
{
    char amount[16];
    if (const int size = amountText(value, amount))
        return QString::fromLatin1(amount, size);
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

void RecordSet::appendRealText(QByteArray& text, double value)
{
    char amount[16];
    if (const int size = amountText(value, amount))
        text.append(amount, size);
    else
        text += QByteArray::number(value, 'f', QLocale::FloatingPointShortest);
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

const QVariant& RecordSet::cell(int column) const
{
    static const QVariant null;
    if (eof() || column < 0)
        return null;
    const auto& row = m_rows[size_t(m_pos)];
    return size_t(column) < row.size() ? row[size_t(column)] : null;
}
