#include "common/ShownName.h"

#include <QLocale>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace ShownName {

namespace {

const QChar kFirstStrong(0x2068); // FSI: the part takes the direction of its own first letter
const QChar kPopIsolate(0x2069);  // PDI

// A letter written right to left, or a mark that sets or ends a direction.
bool turnsDirection(char32_t code)
{
    switch (QChar::direction(code)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirPDF:
    case QChar::DirRLI:
    case QChar::DirLRI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

bool needsIsolating(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (turnsDirection(code))
            return true;
    }
    return false;
}

// Whether the text's letters are all capitals or all small letters (at least one of them).
bool oneCase(QStringView text)
{
    bool upper = false;
    bool lower = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (u_istitle(UChar32(code)))
            return false;
        upper = upper || u_isUUppercase(UChar32(code));
        lower = lower || u_isULowercase(UChar32(code));
    }
    return upper != lower;
}

// Whether any part of the name is in one case. A report prints thousands of names, nearly
// all typed as they should be: those are handed back as they are, with no text made.
bool needsTidying(QStringView name)
{
    const qsizetype comma = name.indexOf(u", ");
    if (comma >= 0)
        return needsTidying(name.left(comma)) || needsTidying(name.mid(comma + 2));
    return oneCase(name);
}

} // namespace

QString tidied(const QString& name)
{
    if (!needsTidying(name))
        return name;
    // The two parts were typed apart: each is judged by itself.
    const qsizetype comma = name.indexOf(QStringLiteral(", "));
    if (comma >= 0)
        return tidied(name.left(comma)) + QStringLiteral(", ") + tidied(name.mid(comma + 2));
    if (!oneCase(name))
        return name;
    const QLocale locale;
    const QByteArray language =
        locale.language() == QLocale::C ? QByteArrayLiteral("en") : locale.name().toLatin1();
    const auto* source = reinterpret_cast<const UChar*>(name.utf16());
    // Full case mapping may lengthen a name (a ligature into its letters): measured first.
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strToTitle(nullptr, 0, source, int32_t(name.size()), nullptr,
                                        language.constData(), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return name;
    QString titled(length, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    u_strToTitle(reinterpret_cast<UChar*>(titled.data()), length, source, int32_t(name.size()),
                 nullptr, language.constData(), &status);
    return U_FAILURE(status) ? name : titled;
}

QString isolated(const QString& name)
{
    if (!needsIsolating(name))
        return name;
    const qsizetype comma = name.indexOf(QStringLiteral(", "));
    if (comma < 0)
        return kFirstStrong + name + kPopIsolate;
    return kFirstStrong + name.left(comma) + kPopIsolate + QStringLiteral(", ") + kFirstStrong +
           name.mid(comma + 2) + kPopIsolate;
}

} // namespace ShownName
