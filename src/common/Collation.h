#pragma once

// Names in the order people read them: the collation of the user's language (QLocale(), by
// QCollator), letters first, then accents, then case, so that "Brown, İnci", "Brown, Özlem"
// and "Brown, Şule" come before "Brown, Yusuf". The C locale, which orders by character code,
// reads as English. The lists sorted in memory and SQL's "ORDER BY Last COLLATE NAMES" (every
// connection of the program and of the server has that collation) order alike.

#include <QString>
#include <QStringView>
#include <Qt>
#include <vector>

class QCollator;
struct sqlite3;

namespace Collation {

// The collator of the calling thread for the current default locale.
const QCollator& names();

// Below zero, zero or above zero as a comes before, with or after b.
int compare(QStringView a, QStringView b);

// The rows of the texts in the collation's order, rising or falling; texts that collate
// equal keep their order. Row r of the result is texts[result[r]].
std::vector<int> order(const std::vector<QString>& texts,
                       Qt::SortOrder direction = Qt::AscendingOrder);

// The SQL that orders by a column as names: "Last COLLATE NAMES".
QString sql(QStringView column);

// Adds the collation NAMES to a connection; false when the engine could not add it.
bool registerCollation(sqlite3* db);

} // namespace Collation
