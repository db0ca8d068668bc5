#pragma once

// The working windows that menu commands open, by class name ("Lunch", "MealReport", ...).
// Each window has one shared instance, made on its first fetch; a window's subsystem
// provides its accessor here. A command whose window is not provided yet tells the user the
// feature is not available.

#include <QString>
#include <QWidget>
#include <functional>

namespace WorkWindows {

using Accessor = std::function<QWidget*()>;

// Makes `accessor` the way to the window of this name (it returns the one instance and
// creates it when there is none).
void provide(const QString& name, Accessor accessor);
// Forgets every accessor (the run's end, or a test's).
void clear();
bool available(const QString& name);
// The window as it exists now, without creating it.
QWidget* existing(const QString& name);
// The window's one instance, created now when there is none; nullptr when not provided.
QWidget* fetch(const QString& name);

} // namespace WorkWindows
