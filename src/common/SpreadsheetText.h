#pragma once

// The text cells of the files an office opens in a spreadsheet. A spreadsheet takes a cell
// that begins with "=", "+", "-" or "@" (or with a tab or a carriage return) as a formula and
// works it out, so a name like "=HYPERLINK(…)" would become a link or a figure; such a cell
// is written with a leading apostrophe, which a spreadsheet keeps as text. A number ("-3.25",
// "+1") is written as it stands. Files that other programs read stay exact.

#include <QString>

namespace SpreadsheetText {

QString cell(const QString& value);

} // namespace SpreadsheetText
