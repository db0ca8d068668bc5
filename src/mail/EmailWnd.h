#pragma once

// The bulk account e-mail window: one row per e-mail address found on the List Wizard's
// list, beside the two stored messages (delinquent accounts, general). This build lists the
// recipients and shows the messages; composing and sending come later.

#include "common/SortableListbox.h"
#include "common/WorkDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

class EmailWnd : public WorkDialog {
    Q_OBJECT
public:
    // The window's accessor: the open one, or a new one, shown and opened.
    static EmailWnd* instance();

    EmailWnd();

    QLabel* StaticText3 = nullptr;
    SortableListbox* emailto = nullptr;
    QLabel* StaticText1 = nullptr;
    QLineEdit* subject = nullptr;
    QPlainTextEdit* msg1 = nullptr;
    QPlainTextEdit* msg2 = nullptr;

    void Event_Open();
    // Fills the recipient list from the List Wizard's list: one row per address.
    void stufflist();
};
