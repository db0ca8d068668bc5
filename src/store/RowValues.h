#pragma once

// The values of one run of a repeated statement, each in its own type: numbers as numbers,
// text made UTF-8 once, into a buffer of its place that is kept from row to row, so a run of
// many thousand rows binds them without making a string for each.

#include "store/DbConnection.h"

#include <QByteArray>
#include <QStringView>
#include <optional>
#include <vector>

class RowValues {
public:
    // The whole number a text spells in plain decimal ("0", "-12"; not "012", "+1" or " 1").
    static std::optional<qint64> plainWhole(QStringView text);
    static std::optional<qint64> plainWhole(QByteArrayView utf8);

    // Starts the next row: the values are added in the order of the statement's parameters.
    void clear() { m_values.clear(); }
    RowValues& text(QStringView text);
    // A text for a column: in one that stores number text as the number it spells, a whole
    // number in plain decimal is bound as that number (what the column would make of it);
    // anything else as the text, which the column reads as ever.
    RowValues& columnText(QStringView text, bool readsNumbers);
    RowValues& utf8(QByteArrayView bytes);
    RowValues& integer(qint64 number);
    RowValues& real(double number);
    RowValues& null();
    const std::vector<DbConnection::Repeated::Value>& values() const { return m_values; }

private:
    std::vector<DbConnection::Repeated::Value> m_values;
    // The UTF-8 of each place's text; a buffer keeps its bytes where they are when the list
    // of buffers grows.
    std::vector<QByteArray> m_buffers;
};
