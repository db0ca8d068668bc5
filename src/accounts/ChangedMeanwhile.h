#pragma once

// What a record window says when another office changed fields of the record it opened since
// it was opened, so that its save stored nothing.

#include <QString>
#include <vector>

namespace ChangedMeanwhile {

// A field as the window names it and its value now, as the window would show it.
struct Field {
    QString caption;
    QString now;
};

// "The Phone of account 1003 changed to 555-0199 after it was opened. Nothing was saved. Open
// the account again and repeat the change.", each field named in turn: `record` is what the
// fields are "of" ("account 1003"), `openAgain` what to open again ("account").
QString text(const QString& record, const QString& openAgain, const std::vector<Field>& fields);

} // namespace ChangedMeanwhile
