#include "common/Keyboard.h"

#include <QGuiApplication>

namespace {
std::function<bool()>& ctrlSource()
{
    static std::function<bool()> source;
    return source;
}
} // namespace

namespace Keyboard {

bool CtrlDown()
{
    if (ctrlSource())
        return ctrlSource()();
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

void setCtrlSource(std::function<bool()> source)
{
    ctrlSource() = std::move(source);
}

} // namespace Keyboard
