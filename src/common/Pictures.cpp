/*
 * Serves the program's built-in images: each named accessor passes a fixed resource name to one
 * loader, which registers the resources on its first call and answers repeat requests from a
 * cache.
 */
#include "common/Pictures.h"

#include <QHash>

// The resources live in this static library; they must be registered before the first look.
static void registerPictures()
{
    // This macro declares an external function, so it must be expanded outside any namespace.
    Q_INIT_RESOURCE(pictures);
}

namespace Pictures {

QPixmap load(const QString& resourceName)
{
    static bool registered = false;
    if (!registered) {
        registerPictures();
        registered = true;
    }
    // Filled without a lock: QPixmap belongs to the GUI thread, so calls must come from there.
    static QHash<QString, QPixmap> cache;
    const auto found = cache.constFind(resourceName);
    if (found != cache.constEnd())
        return *found;
    QPixmap picture(QStringLiteral(":/") + resourceName);
    if (!picture.isNull())
        cache.insert(resourceName, picture);
    return picture;
}

} // namespace Pictures

QPixmap Lunchh()
{
    return Pictures::load(QStringLiteral("Lunch.jpg"));
}
QPixmap Snack()
{
    return Pictures::load(QStringLiteral("Snack.jpg"));
}
QPixmap Breakfast()
{
    return Pictures::load(QStringLiteral("Breakfast.jpg"));
}
QPixmap QMark()
{
    return Pictures::load(QStringLiteral("QMark.png"));
}
QPixmap Startup7()
{
    return Pictures::load(QStringLiteral("2022 Startup1.jpg"));
}
