#pragma once

// The columns of the List Wizard's list, numbered from 0 as its tools read them, and the text
// equality of their menus and cells: letter case aside, whole texts, nothing trimmed.

#include <QString>

namespace ListColumns {

constexpr int ID = 0;
constexpr int Last = 1;
constexpr int First = 2;
constexpr int Balance = 3;
constexpr int Class = 4;
constexpr int Status = 5;
constexpr int Track = 6;
constexpr int Phone = 8;
constexpr int Address = 9;
constexpr int City = 10;
constexpr int State = 11;
constexpr int Zip = 12;
constexpr int Type = 14;
constexpr int Email = 15;
constexpr int PIN = 16;

inline bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace ListColumns
