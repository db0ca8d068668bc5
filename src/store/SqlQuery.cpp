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
    // Written into one text of its final size: a look-up by the numbers of a whole list
    // makes a mark for each of tens of thousands of accounts.
    QString marks(values.isEmpty() ? 0 : 2 * values.size() - 1, QLatin1Char(','));
    params.reserve(params.size() + values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        marks[2 * i] = QLatin1Char('?');
        params << values.at(i);
    }
    return marks;
}
