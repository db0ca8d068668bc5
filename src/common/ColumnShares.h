#pragma once

// Column widths given as shares of a list's width ("16%,7%,..."), kept as the list is resized;
// and columns fitted to what they hold.

#include <QAbstractItemView>
#include <vector>

namespace ColumnShares {

// Gives column i shares[i] percent of the view's visible width, now and whenever that width
// changes; columns beyond the shares are left to the view (a stretched last column takes
// what remains).
void keep(QAbstractItemView* view, const std::vector<int>& shares);

// From now on, whenever the rows or the view's width change, a column whose cells or heading
// are cut is widened with the room of columns wider than what they hold, as far as that room
// goes; a cell still cut shows its whole text as its tool tip. Hidden columns, columns of no
// width and columns that size themselves are left as they are.
void fitContents(QAbstractItemView* view);

} // namespace ColumnShares
