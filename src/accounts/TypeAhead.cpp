#include "accounts/TypeAhead.h"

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
        fill(QString());
    } else if (!key.isEmpty()) {
        field->setText(field->text() + key);
        field->selectAll();
        fill(field->text());
    }
    return true;
}

} // namespace TypeAhead
