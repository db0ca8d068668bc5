#pragma once

// The values of one run of a repeated statement, each in its own type: numbers as numbers,
// text made UTF-8 once, into a buffer of its place that is kept from row to row, so a run of
// many thousand rows binds them without making a string for each.

#include "store/DbConnection.h"

#include <QByteArray>
#include <QStringView>
#include <vector>

class RowValues {
public:
    // Starts the next row: the values are added in the order of the statement's parameters.
    void clear() { m_values.clear(); }
    RowValues& text(QStringView text);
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
