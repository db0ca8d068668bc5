#include "mail/LetterMerge.h"

#include "app/App.h"
#include "common/Money.h"

#include <cmath>

namespace LetterMerge {

QString moneyText(const QString& stored)
{
    return Money::fixedText(Money::toCents(stored));
}

QList<Field> studentFields(const class App& a)
{
    return {{"Address", a.Address},
            {"Ala_Carte", a.Ala_Carte},
            {"Balance", moneyText(a.Balance)},
            {"Breakfasts", a.Breakfasts},
            {"City", a.City},
            {"Deposit_Total", moneyText(a.Deposit_Total)},
            {"First", a.First},
            {"ID", a.ID},
            {"Last", a.Last},
            {"Lunches", a.Lunches},
            {"Milks", a.Milks},
            {"Note", a.Notes},
            {"Phone", a.Phone},
            {"Snacks", a.Snacks},
            {"State", a.ST},
            {"Status", a.Status},
            {"Teacher", a.Teacher},
            {"Track", a.Track},
            {"Zip", a.Zip},
            {"FamilyID", a.FamID},
            {"email", a.email},
            {"PIN", a.PIN},
            {"ApplicationDate", a.ApplicationDate},
            {"ApplicationMethod", a.ApplicationMethod}};
}

QList<Field> familyFields(const class App& a)
{
    return {{"Address", a.FamAddress},   {"Balance", moneyText(a.FamBalance)},
            {"City", a.FamCity},         {"First", a.FamFirst},
            {"FamilyID", a.FamID},       {"Last", a.FamLast},
            {"Phone", a.FamPhone},       {"Note", a.FamNote},
            {"State", a.FamState},       {"Email", a.FamEmail},
            {"Students", a.FamStudents}, {"Zip", a.FamZip},
            {"FamilyPIN", a.FamPIN}};
}

QStringList menuFields(bool students)
{
    if (students)
        return {"Address", "Ala_Carte", "Balance", "Breakfasts",      "City",    "Deposit_Total",
                "First",   "ID",        "Last",    "Lunches",         "Milks",   "Note",
                "Phone",   "Snacks",    "State",   "Status",          "Teacher", "Track",
                "Zip",     "FamilyID",  "email",   "ApplicationDate", "PIN",     "KZP Link"};
    return {"Address", "Balance", "City",  "First",    "FamilyID", "Last",      "Phone",
            "Note",    "State",   "Email", "Students", "Zip",      "FamilyPIN", "KZP Link"};
}

QString merge(QString text, const QList<Field>& fields, bool escapeHtml)
{
    for (const Field& field : fields) {
        const QString value = escapeHtml ? field.value.toHtmlEscaped() : field.value;
        text.replace(QLatin1Char('<') + field.name + QLatin1Char('>'), value);
    }
    return text;
}

QString StripSpecial(QString text)
{
    for (const char* marker : {"<i>", "</i>", "<b>", "</b>", "<br>"})
        text.remove(QLatin1String(marker));
    return text;
}

QString MakeHTML(const QString& text)
{
    QString html = QStringLiteral("<!DOCTYPE html><html><body style=font-family:arial;"
                                  "font-size:14px;width:610px;><p>") +
                   text + QStringLiteral("</p>");
    html.replace(QStringLiteral("\r\r"), QStringLiteral("</p><p>"));
    html.replace(QStringLiteral("\r"), QStringLiteral("<br>"));
    return html + QStringLiteral("</html>");
}

QString plainBody(const QString& templateText, const QList<Field>& fields)
{
    return merge(StripSpecial(templateText), fields);
}

QString htmlBody(const QString& templateText, const QList<Field>& fields)
{
    return MakeHTML(merge(templateText, fields, true));
}

QString filterEmail(QString address)
{
    address.remove(QLatin1Char('\n'));
    address.remove(QLatin1Char('\r'));
    address.remove(QLatin1Char(' '));
    return address;
}

QString KZPLink(const QString& url, const QString& schoolName)
{
    const QByteArray encoded = schoolName.toUtf8().toBase64();
    QStringList lines;
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        lines << QString::fromLatin1(encoded.mid(at, 76));
    return QStringLiteral("<a href=\"") + url + QLatin1Char('#') + lines.join(QLatin1Char('\r')) +
           QStringLiteral("\">View Account</a>");
}

qint64 leadingWhole(const QString& text)
{
    return Money::readWhole(text).value_or(0);
}

} // namespace LetterMerge
