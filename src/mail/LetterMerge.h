#pragma once

// The texts of the letter writer that need no window: the merge fields of a student or a
// family, the merge itself, the plain-text and HTML bodies of an e-mail, and the clean form
// of an address.

#include <QList>
#include <QString>
#include <QStringList>

class App;

namespace LetterMerge {

struct Field {
    QString name;
    QString value;
};

// The merged fields in the order of the merge, from the current records of `app`: the 24
// student fields, or the 13 family fields. Money fields read as whole cents ("###0.00").
QList<Field> studentFields(const class App& app);
QList<Field> familyFields(const class App& app);
// The rows of the merge-field menu after its first row, "KZP Link" last.
QStringList menuFields(bool students);

// The money form of a stored amount: "-3.50", "1234.50", "0.00" (never "-0.00").
QString moneyText(const QString& stored);

// Every "<name>" of each field, in order, replaced by its value as it stands (no character of
// the value is special). For the HTML body the values are escaped as HTML first; the text
// around them is left as typed.
QString merge(QString text, const QList<Field>& fields, bool escapeHtml = false);

// The plain-text body: the bold and italic markers and "<br>" taken out.
QString StripSpecial(QString text);
// The HTML body: blank lines part paragraphs, line ends become breaks.
QString MakeHTML(const QString& text);
// The two bodies of a merged e-mail. Only the template's own markers and links are markup: the
// values keep their "<b>" in the plain text and are escaped in the HTML.
QString plainBody(const QString& templateText, const QList<Field>& fields);
QString htmlBody(const QString& templateText, const QList<Field>& fields);
// The address without line feeds, carriage returns and blanks.
QString filterEmail(QString address);
// The "KZP Link" merge row: an anchor to the school's account page of the parent service.
QString KZPLink(const QString& url, const QString& schoolName);

// A number at the start of a field's text, truncated toward zero; 0 when there is none.
qint64 leadingWhole(const QString& text);

} // namespace LetterMerge
