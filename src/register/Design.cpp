#include "register/Design.h"

#include <QApplication>

namespace Design {

int points(int designSize)
{
    return qRound(designSize * 72.0 / 96.0);
}

QFont font(const QString& family, int designSize, bool bold, bool italic)
{
    QFont font = QApplication::font();
    // The layout was drawn in narrow faces; where the face is missing, a face of the same
    // metrics keeps the captions inside their controls.
    QStringList families;
    if (family != QLatin1String("System"))
        families << family;
    families << QStringLiteral("Arial") << QStringLiteral("Liberation Sans")
             << QStringLiteral("Helvetica") << font.family();
    font.setFamilies(families);
    if (designSize > 0)
        font.setPointSize(points(designSize));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace Design
