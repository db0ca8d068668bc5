/*
 * Reports the Control key, live or as fixed.
 */
#include "common/Keys.h"

#include <QGuiApplication>

namespace Keys {

namespace {
std::optional<bool> g_fixed;
}

bool controlDown()
{
    // Tests presence, not value: a fixed false also answers.
    if (g_fixed)
        return *g_fixed;
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

void setControlDownForTest(std::optional<bool> down) { g_fixed = down; }

} // namespace Keys
