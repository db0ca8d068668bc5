#pragma once

// The letter writer and e-mail wizard as the account windows reach it: they choose a
// template, load it into App (subject, letter, template number) and hand it over with the
// recipients. The wizard itself is not part of this build yet; a hand-off says so.

#include <QList>
#include <QString>

namespace EmailWizard {

// One row of the wizard's recipient list: the account or family number, the name as
// "First Last", and one e-mail address (empty for a printed letter).
struct Recipient {
    QString id;
    QString name;
    QString address;
};

// Whether the text may go to the wizard as an address: one that holds a line break, a comma
// or a semicolon would reach further recipients or break the message's header.
bool safeAddress(const QString& address);

// What the wizard was handed last: its recipient list and their kind.
struct HandedOver {
    QString searchType;
    bool email = false;
    QList<Recipient> recipients;
};
const HandedOver& LastHandOff();

// Hands the template in App and the recipients, all of one kind ("Students" or
// "Families"), to the wizard: for e-mail when App.Emails is true, else for printed letters.
void HandOff(const QString& searchType, const QList<Recipient>& recipients);

} // namespace EmailWizard
