#include "common/ShownName.h"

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

} // namespace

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
