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
    if (family != QLatin1String("System"))
        font.setFamily(family);
    if (designSize > 0)
        font.setPointSize(points(designSize));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace Design
