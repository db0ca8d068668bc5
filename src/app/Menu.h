#pragma once

// The menubar: File, Edit, Data Entry, Reports and Utilities.

#include <QMenuBar>

namespace Menu {

// A menubar for a window, bound to the application's commands.
QMenuBar* create(QWidget* parent);

} // namespace Menu
