#pragma once

// The letter writer and e-mail wizard: one window in which the office keeps letter and
// e-mail templates with merge fields, prints one merged letter per account of its recipient
// list (letter mode) or sends one merged e-mail per address over SMTP (e-mail mode), and keeps
// a log of the sends. Other windows hand it their accounts through the static entries.

#include "mail/LetterMerge.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class Anchors;
class BevelButton;
class EHPictureButton;
class PageGraphics;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTextEdit;
class QTreeWidget;
class UploadCURL;

class EmailWizard : public QWidget {
    Q_OBJECT
public:
    // ---- Entries of the other windows ------------------------------------------------------

    // One row of the recipient list: the account or family number, the name as "First Last",
    // and one e-mail address (empty for a printed letter).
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

    // A list of accounts of one kind ("Students" or "Families"): for e-mail when App.Emails
    // is true (the rows replace the list), else for printed letters to every account given.
    static void HandOff(const QString& searchType, const QList<Recipient>& recipients);
    // The List Wizard's "Email" and "Letters" buttons: the same for its current list, in a
    // new window (an open one is closed first, so nothing of an earlier task carries over;
    // nothing happens when it refuses to close).
    static void FromList(bool email);
    // One account with the template chosen by its subject in the caller's pop-up (the
    // student account window, the family manager); the rows are added to those there.
    static void AccountHandOff(const QString& searchType, bool email, const QList<Recipient>& rows,
                               const QString& subject);
    // One of those pop-ups set back to "Choose a letter" by the user.
    static void NoTemplateChosen();

    // The rows of one account of the List Wizard's list for e-mail (its "Email" text: several
    // addresses parted by ",", or a family's two joined by "*|*"): one per part that is one
    // address.
    static QList<Recipient> listEmailRows(const QString& id, const QString& name,
                                          const QString& emailText);
    // The rows of the student account window: one per ","-separated part of its e-mail text.
    static QList<Recipient> studentEmailRows(const QString& id, const QString& name,
                                             const QString& emailText);
    // The rows of the family manager: each of its two addresses longer than 7 characters.
    static QList<Recipient> familyEmailRows(const QString& id, const QString& name,
                                            const QString& first, const QString& second);

    // The one window, made (in the mode of App.Emails) when there is none.
    static EmailWizard* instance();
    static EmailWizard* find();

    ~EmailWizard() override;

    // ---- Controls --------------------------------------------------------------------------
    QTextEdit* Letter = nullptr;
    QComboBox* LetterPop = nullptr;
    BevelButton* Save = nullptr;
    BevelButton* Clealrl = nullptr;
    BevelButton* SendEmail = nullptr;
    BevelButton* StepLetter = nullptr;
    BevelButton* TestPrint = nullptr;
    QTreeWidget* EmailTo = nullptr;
    QLineEdit* Subject = nullptr;
    QLabel* Label1 = nullptr;
    QTextEdit* logfile = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* SearchType = nullptr;
    BevelButton* SendQTY = nullptr;
    BevelButton* BtnSaveLog = nullptr;
    QComboBox* SpecialPOPUP1 = nullptr;
    BevelButton* ViewHTML = nullptr;
    QLabel* FontST = nullptr;
    QLineEdit* leftM = nullptr;
    QLineEdit* RightM = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    BevelButton* Print = nullptr;
    BevelButton* BrowseAttachment = nullptr;
    QLineEdit* EFAttachment = nullptr;
    QLabel* toSend = nullptr;
    QLabel* Sent = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* AddField = nullptr;
    BevelButton* RemoveTemplate = nullptr;
    QLineEdit* LetterID = nullptr;
    EHPictureButton* PictureButton1 = nullptr;
    BevelButton* SendNext = nullptr;
    QLineEdit* NextQty = nullptr;

    // ---- State -----------------------------------------------------------------------------
    qint64 SendNextQTY = 0;
    qint64 RunningCount = 0;
    // Whether a send chain is running (its buttons do nothing meanwhile).
    bool sending() const { return m_sending; }
    // Seconds a mail server may keep a reply back before the send fails.
    static qint64 responseTimeout;

    // ---- Operations ------------------------------------------------------------------------
    void TurnOnEmail();
    void TurnOffEmail();
    void Clear();
    void StuffLetter();
    void GetFields();
    void BuildAddField();
    bool ReplaceFields();
    void processREGX(const QString& field, const QString& value);
    QString AddKZPlink() const;
    void DisplayLetterPeople();
    void PrintTestPrint();
    void PrintLetter(PageGraphics& g);
    void NextEmail();

    // The letter editor's text with its line ends as single carriage returns.
    QString letterText() const;
    void setLetterText(const QString& text);
    // The log's text, newest entry first, entries parted by carriage returns.
    QString logText() const { return m_log; }
    void addLog(const QString& entry);
    // The text block of a printed letter for the margin fields: left, top, width, height.
    QRect letterBlock() const;

    // The handlers of the controls.
    void LetterPop_Change();
    void Save_Action();
    void Clealrl_Action();
    void SendEmail_Action();
    void StepLetter_Action();
    void TestPrint_Action();
    void EmailTo_DoubleClick();
    void EmailTo_Change();
    void SendQTY_Action();
    void BtnSaveLog_Action();
    void SpecialPOPUP1_Change();
    void ViewHTML_Action();
    void Print_Action();
    void BrowseAttachment_Action();
    void AddField_Change();
    void RemoveTemplate_Action();
    void LetterID_TextChange();
    void SendNext_Action();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EmailWizard();
    void CreateControls();
    void Event_Open();
    // Title, controls and button places of the mode; every hand-off applies its own.
    void applyMode(bool email);
    void setToSend();
    void addRows(const QList<Recipient>& rows);
    // Loads the account of a row into App's current records; false when it is gone.
    bool loadRecipient(int row);
    void startChain(qint64 quantity);
    void endChain();
    void DoUpload(const struct MailMessage& message);
    // `failure`: code 0 when the message went; `refused` when the server refused it.
    void uploadDone(const struct MailFailure& failure, bool refused);
    int rowOfSerial(qint64 serial) const;

    Anchors* m_anchors = nullptr;
    QString m_log;
    bool m_email = false;
    bool m_sending = false;
    bool m_loadingTemplate = false;
    QPointer<UploadCURL> d;
    // Each row carries a serial number, so the row whose message went out is found again.
    qint64 m_nextSerial = 0;
    qint64 m_sendingSerial = -1;
    QString m_sendingAddress;
    // The last merge shown in the letter: the template and values it was made of, and the
    // text it gave. While the letter still shows that text, "View as HTML" shows the HTML
    // body that merge sends, its values escaped.
    struct Merge {
        QString templateText;
        QList<LetterMerge::Field> fields;
        QString merged;
    } m_merge;
};
