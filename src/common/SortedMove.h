#pragma once

// One entry of a sorted order whose key has changed, moved to its new place without sorting
// the order again: a key changed a little moves a short way, and nothing past it is touched.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace SortedMove {

// The place the entry at `from` takes among the others, as a sorted insert with it taken out
// would put it; `before(b)`: whether the entry b stays before it.
template <class Before>
size_t placeAmongOthers(const std::vector<int>& order, size_t from, const Before& before)
{
    const auto begin = order.begin();
    const auto at = begin + std::ptrdiff_t(from);
    const auto left = std::partition_point(begin, at, before);
    if (left != at)
        return size_t(left - begin);
    return size_t(std::partition_point(at + 1, order.end(), before) - begin) - 1;
}

// Moves the entry at `from` to the place `to`, the entries between shifting by one. Answers
// the first and last places whose entries changed.
inline std::pair<size_t, size_t> moveTo(std::vector<int>& order, size_t from, size_t to)
{
    const auto at = [&order](size_t place) { return order.begin() + std::ptrdiff_t(place); };
    if (from < to)
        std::rotate(at(from), at(from + 1), at(to + 1));
    else if (to < from)
        std::rotate(at(to), at(from), at(from + 1));
    return {std::min(from, to), std::max(from, to)};
}

} // namespace SortedMove
