#pragma once

// The working windows by class name ("Lunch", "MealReport", ...), for the launcher and the
// menus alike. Each has one shared instance, found among the program's open windows (hidden
// ones included); a window's subsystem provides the way to make it. Until then the launcher's
// windows are stand-ins, and a window with neither cannot be opened.

#include <QString>
#include <QWidget>
#include <functional>

namespace WorkWindows {

using Accessor = std::function<QWidget*()>;

// Makes `accessor` the way to make the window of this name.
void provide(const QString& name, Accessor accessor);
// Forgets every accessor (a test's end).
void clear();
bool available(const QString& name);
// The open window of this name, shown or hidden, without making one.
QWidget* existing(const QString& name);
// The window's one instance, made now when there is none; nullptr when not available.
QWidget* fetch(const QString& name);

// The kind of work (a register's kind letter, a report's run) a window was opened for.
QString kindOf(const QWidget* window);
// A window that serves one kind at a time. One open for another kind is closed through its
// own close handling (its save check) and made anew; when that closing is refused, the
// window is returned as it is, still of its own kind. nullptr when not available.
QWidget* fetchFor(const QString& name, const QString& kind);
// Visible and frontmost; nothing for a window that could not be made.
void show(QWidget* window);

// The register for a kind letter ("L", "B", "S") and the meal report for a run ("Lunch
// Report", "Trial Snack", ...). App's kind (trans and Transaction, or Which) and current
// window follow the window shown, which is of another kind when that one refused to close.
QWidget* openRegister(const QString& kind);
QWidget* openMealReport(const QString& run);
// The deposit report for a run ("Deposit" posts, "Trial" does not); the import and
// online-payment flags it reads when it is made are cleared first.
QWidget* openDepositReport(const QString& run);

} // namespace WorkWindows
