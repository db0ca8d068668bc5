/*
 * Tells GoogleTest how to print Qt values in failure messages, through PrintTo or a stream
 * operator in the global namespace, where the Qt types live. The rectangle operator builds on
 * those for points and sizes, so it stands after them.
 */
#pragma once

// Lets test failures show Qt texts as text, days as dates, and places and sizes as numbers.

#include <QDate>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *out << (i ? ",\n  \"" : "\"") << list.at(i).toStdString() << '"';
    *out << '}';
}

inline void PrintTo(const QDate& day, std::ostream* out)
{
    *out << day.toString(Qt::ISODate).toStdString();
}

inline std::ostream& operator<<(std::ostream& out, const QPoint& point)
{
    return out << '(' << point.x() << ", " << point.y() << ')';
}

inline std::ostream& operator<<(std::ostream& out, const QSize& size)
{
    return out << size.width() << " x " << size.height();
}

// QRect(1, 2, 30, 40) prints as (1, 2) 30 x 40.
inline std::ostream& operator<<(std::ostream& out, const QRect& rect)
{
    return out << rect.topLeft() << ' ' << rect.size();
}
