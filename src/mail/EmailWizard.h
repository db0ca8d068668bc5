#pragma once

// The letter writer and e-mail wizard: one window that lists the recipients of a letter or an
// e-mail (account ID, name, one address) beside the template being written. The List Wizard
// fills it from its list; the account windows hand it one account. This build holds the
// window's recipients, kind, count, template menu and merge-field menu; writing, printing and
// sending come later, and the account windows' hand-off still says so.

#include "common/PlatformControls.h"
#include "common/SortableListbox.h"
#include "common/WorkDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QTextEdit>

class Anchors;

class EmailWizard : public WorkDialog {
    Q_OBJECT
public:
    // ---- The account windows' hand-off ------------------------------------------------------

    // One row of the wizard's recipient list: the account or family number, the name as
    // "First Last", and one e-mail address (empty for a printed letter).
    struct Recipient {
        QString id;
        QString name;
        QString address;
    };

    // Whether the text may go to the wizard as an address: one that holds a line break, a
    // comma or a semicolon would reach further recipients or break the message's header.
    static bool safeAddress(const QString& address);
    // Whether the text is one address and nothing more: exactly one "@", and no control
    // character, "<" or ">" that could end the address or add another in a mail command.
    static bool oneAddress(const QString& address);

    // What the wizard was handed last: its recipient list and their kind.
    struct HandedOver {
        QString searchType;
        bool email = false;
        QList<Recipient> recipients;
    };
    static const HandedOver& LastHandOff();

    // Hands the template in App and the recipients, all of one kind ("Students" or
    // "Families"), to the wizard: for e-mail when App.Emails is true, else for printed
    // letters.
    static void HandOff(const QString& searchType, const QList<Recipient>& recipients);

    // ---- The window ---------------------------------------------------------------------------

    // The window's accessor: the open wizard, or a new one, shown and opened for the mode that
    // App.Emails (and App.EmailFromDataWnd) give.
    static EmailWizard* instance();
    // A new wizard for a new task: an open one is closed first through its own close
    // handling. nullptr when it refused to close; it then stays as it was.
    static EmailWizard* renew();

    EmailWizard();

    QTextEdit* Letter = nullptr;
    QComboBox* LetterPop = nullptr;
    SortableListbox* EmailTo = nullptr;
    QLineEdit* Subject = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* SearchType = nullptr;
    QComboBox* SpecialPOPUP1 = nullptr;
    QLabel* FontST = nullptr;
    QLineEdit* leftM = nullptr;
    QLineEdit* RightM = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    BevelButton* BrowseAttachment = nullptr;
    QLineEdit* EFAttachment = nullptr;
    QLabel* toSend = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* AddField = nullptr;
    EHPictureButton* PictureButton1 = nullptr;

    void Event_Open();
    // The merge-field menu for the kind of account that SearchType names.
    void BuildAddField();
    // The recipients of a letter: every row of the List Wizard's list, without an address.
    void DisplayLetterPeople();
    // Appends one recipient row.
    void AddRecipient(const Recipient& recipient);
    // Shows the number of recipients after "To Send:".
    void CountRecipients();

private:
    void createControls();
    Anchors* m_anchors = nullptr;
};
