#pragma once

// The deposit window: money paid in at the office for a student, a family or milk tickets is
// looked up, previewed and stored as a pending deposit ("D") row of Meal, which the deposit
// report posts later. Its list shows this station's pending deposits; a row can be taken
// back. Closing the window writes a backup file of the list.

#include "common/ElasticWindow.h"
#include "common/Money.h"
#include "store/KVB.h"
#include "ui_Deposit.h"

#include <optional>

class QMenuBar;

class Deposit : public ElasticWindow, public Ui::DepositForm {
    Q_OBJECT
public:
    explicit Deposit(QWidget* parent = nullptr);
    ~Deposit() override;

    // ---- Window state -----------------------------------------------------------------------
    QString Trans;
    qint64 TransNumber = 0;
    QString TransName;
    QString DepMsg;
    bool DepType = false;

    // ---- Methods ------------------------------------------------------------------------------
    void ReadAll();
    void SumDeposits();
    // The account look-up for the ID field; its preview text, or the failure text.
    QString FillInfoNew();
    bool FillInfo2();
    // The plain look-up of the ID field as a student, or as a family when DepType is set; the
    // account text, or empty (the display cleared) when there is none.
    QString FillInfo();
    // Stores the deposit entered as a pending row and lists it at the top; false (and the
    // entry kept) when it could not be stored.
    bool AppendDeposit(QStringList row, Money::Cents amount);
    void BackupDeposit();

    // ---- Handlers -----------------------------------------------------------------------------
    bool IDNumber_KeyDown(const QString& key);
    void IDNumber_LostFocus();
    // The amount or the reference field took the focus, by the reason given.
    void DepositAmount_GotFocus(QWidget* field, Qt::FocusReason reason);
    void DepositAmount_LostFocus();
    void Accept_Action();
    void Milk_Action();
    void BevelButton1_Action();
    void ListDeposit_Open();
    bool ListDeposit_SortColumn(int column);
    void ListDeposit_DoubleClick(int row);
    void StudentList_DoubleClick(int row);
    bool FindName_KeyDown(const QString& key);
    void Reference_Open() { Reference->setCurrentText(QString()); }
    void Event_Close();

protected:
    void Open() override;
    void Resized() override;
    void Resizing() override { Resized(); }
    void closeEvent(QCloseEvent* event) override;

private:
    // The account the last look-up settled on, kept apart from the ID field's text.
    struct Account {
        enum Kind { None, Student, Family, Milk } kind = None;
        QString id; // as stored in the pending row: "12", "F7" or "-5"
        QString balance;
    };
    // Looks the ID field up unless the account it shows is settled already.
    void lookUp();
    // Shows the account just read (the family's ID into the ID field when asked) and answers
    // its account text.
    QString showAccount(bool family, bool familyID);
    void showPreview(const QString& text);
    void refreshCounts();
    bool isMilk() const;
    // The day changed under the window, whose deposits are now dated with it: said when the
    // preview is free, and again once the next deposit is stored.
    void sayNewDay(const QDate& day);
    QString m_dayNotice;

    QMenuBar* m_menuBar = nullptr;
    // The pending deposits could not be read when the window opened (the database server
    // did not answer): the window closes again at once, leaving nothing behind. Also set as
    // the window is deleted: its field handlers have nothing more to do.
    bool m_unread = false;
    Account m_account;
    // True while the ID field shows what the last look-up settled on, unedited.
    bool m_settled = false;
    // The last key in the ID field was a Tab in an empty field: the keyboard goes on past the
    // amount and the reference.
    bool m_tabPastAmount = false;

    // A deposit not known to be stored when the server connection broke: before anything is
    // stored again, it is written again with its key, which stores it once whatever became
    // of the first write.
    struct Unsure {
        QStringList row;
        Money::Cents amount = 0;
        QString name;
        QString date;
        qint64 number = 0;
        QString reference;
        QString key;
    };
    std::optional<Unsure> m_unsure;
    // Writes the deposit with its key; true when it is stored (then it is listed, unless a
    // deposit report posted it meanwhile).
    bool write(const Unsure& deposit);
    // A deposit written again was found no longer pending: what became of it (posted, or
    // deleted by the office), said once.
    std::optional<KVB::LeftQueue> m_gone;
    static QString leftText(KVB::LeftQueue left);
    void sayLeftMeanwhile(const Unsure& deposit);
    // "The deposit of 7.00 for Adams, Ann (1002)".
    static QString described(const Unsure& deposit);
    // While a deposit is in doubt the fields hold it alone: what they hold now against it.
    enum class InFields { Same, Changed, Other };
    InFields inFields(const Unsure& deposit) const;
    // Accept with a deposit in doubt: it is written again first, and what became of it said.
    // True when the fields then hold another account's deposit, to be accepted after it;
    // false when Accept has done all it does (the fields kept when they hold something not
    // saved).
    bool settleBeforeAccept();
    // Said after the next deposit is stored: what became of the one in doubt before it.
    QString m_settledNotice;
    void clearFields();
    // Whether the unsure deposit is stored now (then it is listed); nullopt while it cannot
    // be written.
    std::optional<bool> settleUnsure();
    // Says that the server cannot be reached, what became of the deposit and what to do.
    void sayServerLost(const QString& what);
};
