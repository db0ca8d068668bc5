#pragma once

// The List Wizard's "Application Info" menu: searches of the current list by the students'
// meal-benefit application entries. The first three items (a method) open the Application
// Range dialog; "Any" lists the students with an entry, "All Free or Reduced without
// Applications" the free and reduced students with none.

#include <QString>

class QLabel;
class QMenu;

namespace ApplicationInfoMenu {

// Puts the five items into the menu (emptied first) and wires them to choose(); the labels
// are the List Wizard's list-kind and search-name labels.
void attach(QMenu* menu, QLabel* searchType, QLabel* display);

// What choosing an item does, on the List Wizard's current list.
void choose(const QString& item, QLabel* searchType, QLabel* display);

} // namespace ApplicationInfoMenu
