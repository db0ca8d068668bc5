#pragma once

// The record-info export: for every account of the List Wizard's list, the fields ticked in
// the export filter, loaded from the store (not copied from the list), one line per account
// under a header of the ticked fields, every heading and value followed by a tab.

#include "lists/ListFile.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace RecordInfoExport {

// The export filter's 24 boxes: 0 to 22 are fields, 23 adds the family balance of students.
constexpr int kBoxes = 24;
struct Box {
    bool ticked = false;
    QString caption;
};
using Boxes = std::array<Box, kBoxes>;

// The field captions in box order; box 23's caption is the option's.
const QStringList& captions();
// The boxes that name no field of a family and are hidden on a family list.
bool familyField(int box);

enum class Kind { Student, Family };

// The header line's cells: the captions of the ticked boxes that name a field, in box order,
// and "Family Balance" when box 23 is ticked.
QStringList header(const Boxes& boxes);

// Writes the header and one line for each ID of the list, in order; `progress` runs with the
// row's index after each line. App ends holding the last account loaded, and after a student
// export with the family balance the last family loaded. An account the store no longer holds
// gives its list ID and empty fields; a family that is missing gives an empty balance.
// False when a line could not be written or the store could not be read.
bool write(ListFile& file, Kind kind, const Boxes& boxes, const QStringList& ids,
           const std::function<void(qint64 row)>& progress);

} // namespace RecordInfoExport
