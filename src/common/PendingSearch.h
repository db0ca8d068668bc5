#pragma once

// The refill of a list for the text typed in its search field, run once the keys already
// waiting have been taken: keys typed faster than the list is refilled search only for the
// latest text, and what the list finally shows is the same.

#include <functional>

class QObject;

namespace PendingSearch {

// Runs the search after the events waiting now, in place of one still waiting for the field.
void schedule(QObject* field, std::function<void()> search);
// Drops the search waiting for the field: its list has been refilled another way.
void cancel(QObject* field);

} // namespace PendingSearch
