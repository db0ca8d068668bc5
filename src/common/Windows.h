#pragma once

// The program's open windows, hidden ones included, frontmost first. Every window of the
// program registers itself when it is made; a window leaves the list when it is closed
// through close() here or destroyed. The launcher hides, counts and brings back windows
// through this list, and each window class finds its one shared instance in it. The labels
// of a registered window show their texts as plain text, never as markup.

#include <QList>
#include <QRect>
#include <QWidget>

namespace Windows {

// Registers a window (once; later calls do nothing).
void add(QWidget* window);
// Takes a window off the list without closing it.
void remove(QWidget* window);
// The registered windows, frontmost first; hidden windows included.
QList<QWidget*> list();
int count();
// Moves a window to the front of the list (showing a window does this by itself).
void toFront(QWidget* window);
// Closes a window through its own close handling. True when it closed (it leaves the list);
// false when its close handling refused.
bool close(QWidget* window);

// ---- On screen --------------------------------------------------------------------------
// Every window opens with its whole frame, title bar included, inside the available area of
// its screen: a saved or design place that would put any of it outside gives way to the
// centre of that area (a window owned by another is moved only as far as it must), and a window
// larger than the area opens at the area's size with its content scrolling where the content cannot
// follow a smaller window.

// From now on, every top-level window shown, and every one the program moves or resizes while
// it is shown, is kept on its screen (the program's start; the tests' too).
void keepOnScreen();
// Keeps one window on its screen now.
void fitOnScreen(QWidget* window);
// Where a frame goes on an area: where it stands when all of it lies inside, else centred (or,
// for a window that belongs to another, moved no further than it takes to be inside); a frame
// larger than the area is made the area's size on that axis.
enum class Placing { Centred, Nearest };
QRect placeOnScreen(const QRect& frame, const QRect& area, Placing placing = Placing::Centred);

// The existing window of a class, or nullptr.
template <class W> W* find()
{
    for (QWidget* window : list()) {
        if (auto* match = qobject_cast<W*>(window))
            return match;
    }
    return nullptr;
}

// A window class's one shared instance: the existing window, shown or hidden, or a new one.
template <class W> W* shared()
{
    if (W* existing = find<W>())
        return existing;
    return new W;
}

// The same, but a new window is shown and then opened (its Event_Open), as a command that
// reaches the window for the first time expects it.
template <class W> W* opened()
{
    if (W* existing = find<W>())
        return existing;
    auto* made = new W;
    made->show();
    made->Event_Open();
    return made;
}

} // namespace Windows
