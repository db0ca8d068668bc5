#include "store/SqlQuery.h"

bool SqlQuery::readsOnly() const
{
    // Comments or anything else in front of the keyword are refused rather than parsed: a
    // WITH clause, for one, may lead into a DELETE.
    const QString text = sql.trimmed();
    if (!text.startsWith(QLatin1String("select"), Qt::CaseInsensitive))
        return false;
    return text.size() == 6 || !(text.at(6).isLetterOrNumber() || text.at(6) == QLatin1Char('_'));
}

QString SqlQuery::inList(const QStringList& values, QVariantList& params)
{
    QStringList marks;
    marks.reserve(values.size());
    for (const QString& value : values) {
        marks << QStringLiteral("?");
        params << value;
    }
    return marks.join(QLatin1Char(','));
}
