#pragma once

// The à la carte text of a History row: the number of items, ":::", then per item its
// letter, ":*:", its name, ":*:", its price and ":::". A deposit keeps its payment reference
// in the same column, without ":::". Fields are counted from 1; one past the end is empty.

#include "common/Money.h"

#include <QString>

namespace AlaCarteText {

inline const QString kItemBreak = QStringLiteral(":::");
inline const QString kPartBreak = QStringLiteral(":*:");

// Whether the text is an item list at all.
inline bool isItemList(const QString& text)
{
    return text.contains(kItemBreak);
}
// The item count: the whole part of the number that starts the text (0 when none).
inline qint64 count(const QString& text)
{
    return Money::clampedRead(text.section(kItemBreak, 0, 0));
}
// Item k of the text, k counted from 1 (the first item is field 2).
inline QString field(const QString& text, qint64 k)
{
    return text.section(kItemBreak, int(k - 1), int(k - 1));
}
inline QString name(const QString& item)
{
    return item.section(kPartBreak, 1, 1);
}
inline QString price(const QString& item)
{
    return item.section(kPartBreak, 2, 2);
}

} // namespace AlaCarteText
