/*
 * Turns each key into an edit of the field and, except for Tab or an empty key, a list refill
 * scheduled through PendingSearch.
 */
#include "accounts/TypeAhead.h"

#include "common/PendingSearch.h"

#include <QLineEdit>

namespace TypeAhead {

bool KeyDown(QLineEdit* field, const QString& key, const Fill& fill,
             const std::function<void()>& afterTab)
{
    if (key == QStringLiteral("\t")) {
        field->clear();
        afterTab();
    } else if (key == QStringLiteral("\b")) {
        field->clear();
        PendingSearch::schedule(field, [fill] { fill(QString()); });
    } else if (!key.isEmpty()) {
        // The key is appended even though the text is selected: "S" then "m" gives "Sm".
        field->setText(field->text() + key);
        field->selectAll();
        PendingSearch::schedule(field, [fill, text = field->text()] { fill(text); });
    }
    return true;
}

} // namespace TypeAhead
