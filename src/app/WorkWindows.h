#pragma once

// The working windows by class name ("Lunch", "MealReport", ...), for the launcher and the
// menus alike. Each has one shared instance, found among the program's open windows (hidden
// ones included); a window's subsystem provides the way to make it. A command whose window
// nothing provides is a fault of the program: it is logged as critical, which fails a test.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace WorkWindows {

using Accessor = std::function<QWidget*()>;

// Makes `accessor` the way to make the window of this name.
void provide(const QString& name, Accessor accessor);
// Every subsystem provides its windows (the program's start).
void provideAll();
// Forgets every accessor (a test's end).
void clear();
// The names of the windows provided, in name order.
QStringList names();
// The open window of this name, shown or hidden, without making one.
QWidget* existing(const QString& name);
// The window's one instance, made now when there is none; nullptr (and the critical log) when
// nothing provides it.
QWidget* fetch(const QString& name);

// The kind of work (a register's kind letter, a report's run) a window was opened for.
QString kindOf(const QWidget* window);
// A window that serves one kind at a time. One open for another kind is closed through its
// own close handling (its save check) and made anew; when that closing is refused, the
// window is returned as it is, still of its own kind. nullptr when nothing provides it.
QWidget* fetchFor(const QString& name, const QString& kind);
// Visible, restored when minimised, and frontmost; nothing for a window that could not be made.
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
