#pragma once

// Column widths given as shares of a list's width ("16%,7%,..."), kept as the list is resized.

#include <QAbstractItemView>
#include <vector>

namespace ColumnShares {

// Gives column i shares[i] percent of the view's visible width, now and whenever that width
// changes; columns beyond the shares are left to the view (a stretched last column takes
// what remains).
void keep(QAbstractItemView* view, const std::vector<int>& shares);

} // namespace ColumnShares
