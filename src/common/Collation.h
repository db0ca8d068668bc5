#pragma once

// Names in the order people read them: the collation of the user's language (QLocale(), by
// ICU's collator for it), letters first, then accents, then case, so that "Brown, İnci",
// "Brown, Özlem" and "Brown, Şule" come before "Brown, Yusuf". The C locale, which orders by
// character code, reads as English. The lists sorted in memory and SQL's "ORDER BY Last
// COLLATE NAMES" (every connection of the program and of the server has that collation) use
// the same collator, so they order alike.

#include <QString>
#include <QStringView>
#include <Qt>
#include <functional>
#include <vector>

class QLocale;
struct sqlite3;

namespace Collation {

// Below zero, zero or above zero as a comes before, with or after b.
int compare(QStringView a, QStringView b);

// Compares with the collator of the moment: a sort takes one and keeps it for all of its
// comparisons.
class Comparer {
public:
    Comparer();
    int operator()(QStringView a, QStringView b) const;

private:
    const void* m_collator;
};

// The rows of the texts in the collation's order, rising or falling; texts that collate
// equal keep their order. Row r of the result is texts[result[r]].
std::vector<int> order(const std::vector<QString>& texts,
                       Qt::SortOrder direction = Qt::AscendingOrder);

// The same for `count` texts that `textOf` gives, those `missing` tells (a NULL; none when
// not given) before every other in the rising order, as the engine's ORDER BY puts NULL.
std::vector<int> order(size_t count, const std::function<QStringView(size_t)>& textOf,
                       const std::function<bool(size_t)>& missing,
                       Qt::SortOrder direction = Qt::AscendingOrder);

// Each of `count` texts' place among the distinct texts in the collation's order, rising from
// 0 (texts that collate equal share one), and the number of places.
struct Ranks {
    std::vector<int> of;
    int places = 0;
};
Ranks ranks(size_t count, const std::function<QStringView(size_t)>& textOf);
// The rows by their ranks, rising or falling, rows of one rank in their own order.
std::vector<int> byRank(const std::vector<int>& rankOf, int distinctRanks,
                        Qt::SortOrder direction = Qt::AscendingOrder);

// The rows by the texts, then by `then` where they collate equal, rising, a null text (a
// missing value) before every other as the engine's ORDER BY puts NULL; rows equal in both
// keep their order: a list of accounts by last name and first name.
std::vector<int> order(const std::vector<QString>& texts, const std::vector<QString>& then);

// Makes the collator of the calling thread the one of the current default locale (or of the
// thread's own, see below); the SQL collation uses it without asking for the locale at every
// comparison. The connections call it before each statement.
void follow();

// From now on the calling thread collates in this locale, whatever the default locale: each of
// the server's sessions sorts names in its station's language.
void followOnThisThread(const QLocale& locale);

// Adds the collation NAMES to a connection; false when the engine could not add it.
bool registerCollation(sqlite3* db);

} // namespace Collation
