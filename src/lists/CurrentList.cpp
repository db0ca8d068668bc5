/*
 * Holds one replaceable callback and calls it at each table() request, so the answer is nullptr
 * while none is set.
 */
#include "lists/CurrentList.h"

namespace {
std::function<SortableListbox*()>& source()
{
    static std::function<SortableListbox*()> s;
    return s;
}
} // namespace

namespace CurrentList {

SortableListbox* table()
{
    return source() ? source()() : nullptr;
}

void setSource(std::function<SortableListbox*()> s)
{
    source() = std::move(s);
}

} // namespace CurrentList
