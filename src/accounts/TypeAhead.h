#pragma once

// The type-ahead name searches over a list: the field's key handler takes every key. Tab
// empties the field; Backspace empties it and lists every row; any other key is added to the
// text, which is then selected, and the list is refilled with the rows whose last name
// begins with it. The refill runs once the keys already waiting are taken (PendingSearch).

#include <QString>
#include <functional>

class QLineEdit;

namespace TypeAhead {

// Refills the list: with the rows whose last name begins with the text, or every row when
// the text is empty.
using Fill = std::function<void(const QString& text)>;

// Answers one key of the field (always taken); `afterTab` runs once Tab has emptied it.
bool KeyDown(QLineEdit* field, const QString& key, const Fill& fill,
             const std::function<void()>& afterTab);

} // namespace TypeAhead
