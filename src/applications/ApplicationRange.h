#pragma once

// "Application Range": the small floating window that finishes the List Wizard's application
// search for one method. Its one button's menu picks a month of the school year or the whole
// data file; the List Wizard's list then holds the free and reduced students with an entry
// of that method in that month (of any year) or at any time.

#include "common/PlatformControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QWidget>

class ApplicationRange : public QWidget {
    Q_OBJECT
public:
    // The dialog, made (and centred) when there is none.
    static ApplicationRange* instance();
    // Puts the method in and shows the dialog, not modal; the search writes the List Wizard's
    // list-kind and search-name labels.
    static ApplicationRange* open(const QString& method, QLabel* searchType, QLabel* display);

    QLineEdit* ApplicationType = nullptr;
    BevelButton* BTNApplicationSearch = nullptr;

    // The search for a menu item ("08-August" ... "07-July", "Entire Database").
    void BTNApplicationSearch_Action(const QString& item);

private:
    ApplicationRange();
    void BTNApplicationSearch_Open();
    void Event_Open();

    QPointer<QLabel> m_searchType;
    QPointer<QLabel> m_display;
};
