/*
 * Answers whether Ctrl or Shift is held, from a replaceable source function or, while none is set,
 * from a fresh query of the window system.
 */
#include "common/Keyboard.h"

#include <QGuiApplication>

namespace {
std::function<bool()>& ctrlSource()
{
    // Built on the first call, so a setter that runs during start-up already finds it ready.
    static std::function<bool()> source;
    return source;
}
std::function<bool()>& shiftSource()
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

bool ShiftDown()
{
    if (shiftSource())
        return shiftSource()();
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

void setShiftSource(std::function<bool()> source)
{
    shiftSource() = std::move(source);
}

} // namespace Keyboard
