#pragma once

// The text cells of the files an office opens in a spreadsheet. A spreadsheet takes a cell
// that begins with "=", "+", "-" or "@" (or with a tab or a carriage return) as a formula and
// works it out, so a name like "=HYPERLINK(…)" would become a link or a figure; such a cell
// is written with a leading apostrophe, which a spreadsheet keeps as text. A number ("-3.25",
// "+1") is written as it stands. A cell that begins with a double quote would be read as a
// quoted cell, losing its quotes ("Bud" Lee as Bud Lee): it is written in quotes, each of its
// own doubled, as a spreadsheet writes it. Files that other programs read stay exact.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace SpreadsheetText {

QString cell(const QString& value);

// Whether cell() puts the apostrophe before the value: for the files built a field at a time,
// where most cells are decided by their first character without a text made for them.
bool marked(QStringView value);
// The same for a cell as the store hands it, UTF-8, read as QString::fromUtf8 reads it.
bool markedUtf8(QByteArrayView cell);
// Whether cell() writes the value in quotes; the same for a cell as the store hands it.
bool quoted(QStringView value);
bool quotedUtf8(QByteArrayView cell);

} // namespace SpreadsheetText
