#pragma once

// Shows that the program is waiting for the database server (or for the data file another
// program holds locked): a busy cursor and a line across the window in front, painted at
// once, since the thread that waits is the one that paints.
// What is typed or clicked while it waits is not taken: it would otherwise run when the wait
// ends, in whatever window is in front by then (a scan typed into another window's fields);
// each scan thrown away so (its Return) beeps. A window that takes what is typed into it
// after a wait (the register, whose scans are never to be lost) has its keys let through.

class QString;
class QWidget;

namespace WaitNotice {

// Keys typed into this window (or its boxes) while a wait lasts reach it when the wait is
// over, in the order typed; clicks are still not taken. For as long as the window lives.
void letKeysThrough(QWidget* window);

// Called before any box or dialog comes up: the keys typed into those windows during a wait
// that has just ended are handed to them now, while no box blocks them (a window a modal box
// blocks gets no keys, and they would be lost). A window takes them into a queue of its own
// while handingOver() says so, since it is still in the middle of the step that waited.
void handOverTyped();
bool handingOver();

// What is waited for: the database server's answer, or the data file, whose write lock
// another program (another office on the same file) holds.
enum class Cause { Server, DataFile };

// A wait has lasted a moment; it lasts at most this many seconds before the server (or the
// lock) is given up on. Waits on other threads than the windows' are not shown.
void begin(double seconds, Cause cause = Cause::Server);
// The wait is over. Input that came during it is still thrown away (but for the windows that
// let it through) until the windows have taken in what was waiting for them.
void end();
// Whether the notice is on screen, and its text (for tests).
bool shown();
QString text();
// Whether what is typed or clicked now is thrown away: during a wait and a moment after it
// (for tests, which type as a user does once the notice has gone).
bool swallowing();

} // namespace WaitNotice
