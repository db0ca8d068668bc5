#pragma once

// The register: the window in which a cashier enters the breakfasts, lunches or snacks,
// milks and à la carte items that students take, for one meal kind per opening. Every typed
// or scanned entry goes through ProcessIDField and doLunch; the entry on screen lives in the
// window's labels until Flush commits it as pending Meal rows, lists it and backs it up.
//
// There is at most one register: the launcher and the menus make it through WorkWindows,
// and everything else finds the live one with Windows::find<Lunch>() and makes none.

#include "common/ElasticWindow.h"
#include "common/Money.h"
#include "store/DbConnection.h"
#include "store/KVB.h"

#include <QDateTime>
#include <QImage>
#include <QStringList>
#include <optional>
#include <vector>

class AlaCarte;
class AlaCarte1;
class AlaCarte2;
class BevelButton;
class CalendarDate;
class EHPictureButton;
class ElasticCanvas;
class KeyField;
class NotePlayer;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QTextEdit;
class QTreeWidget;
class Rectangle;
class ScanKeeper;
class SegmentedControl;
class SortableListbox;

class Lunch : public ElasticWindow {
    Q_OBJECT
public:
    // Made with its kind from App.trans; opened at once (its opening runs here).
    Lunch();
    ~Lunch() override;

    // Makes the register the window that the launcher's and the menus' openers make.
    static void provide();

    // ---- State kept between events --------------------------------------------------------
    qint64 transaction = 0; // entry mode: 1 meal, 2 milk, 3 à la carte
    bool BlockLunch = false;
    bool BlockBreak = false;
    bool BlockAla = false;
    bool BlockMilk = false;
    qint64 IDValue = 0;     // the account on screen as a number
    QString Trans;          // the kind letter of this opening: "L", "B" or "S"
    qint64 TransNumber = 0; // running number of the entries stored in this opening
    QString AlaCarteSTR;    // item text of the entry being committed
    QString f;              // the entry backup file of this opening

    // ---- Controls, in creation order --------------------------------------------------------
    ElasticCanvas* MealPic = nullptr;
    BevelButton* BevelButton1 = nullptr;
    CalendarDate* CalendarDate1 = nullptr;
    BevelButton* BevelButton2 = nullptr;
    Rectangle* Rectangle1 = nullptr;
    BevelButton* MealBtn = nullptr;
    BevelButton* AlaBtn = nullptr;
    BevelButton* Milkbtn = nullptr;
    QTreeWidget* AlaList = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* AlaTotal = nullptr;
    QLabel* StaticText7 = nullptr;
    QLabel* StaticText13 = nullptr;
    QCheckBox* KeepDefault = nullptr;
    QLabel* Status = nullptr;
    QLabel* Entry = nullptr;
    KeyField* EnterID = nullptr;
    QLabel* efBal = nullptr;
    QLabel* StaticText6 = nullptr;
    QTextEdit* EFNotes = nullptr;
    BevelButton* Save = nullptr;
    BevelButton* Clear = nullptr;
    BevelButton* ShowBalance = nullptr;
    BevelButton* MakeChange = nullptr;
    Rectangle* Rectangle3 = nullptr;
    BevelButton* MealBtn2 = nullptr;
    BevelButton* AlaBtn2 = nullptr;
    BevelButton* Milkbtn2 = nullptr;
    BevelButton* MakeChange1 = nullptr;
    BevelButton* ShowBalance1 = nullptr;
    BevelButton* Clear1 = nullptr;
    BevelButton* Save1 = nullptr;
    SortableListbox* BufferList = nullptr;
    QLabel* StaticText4 = nullptr;
    QLabel* TotalEntries = nullptr;
    SortableListbox* StudentList = nullptr;
    KeyField* FindName = nullptr;
    QComboBox* ShowClass = nullptr;
    BevelButton* AddMilk = nullptr;
    BevelButton* AddMeal = nullptr;
    BevelButton* AddMeal1 = nullptr;
    BevelButton* AddMilk1 = nullptr;
    QGroupBox* TransactionData = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* ID = nullptr;
    QLabel* name = nullptr;
    QLabel* Meals = nullptr;
    QLabel* Ala = nullptr;
    QLabel* StaticText9 = nullptr;
    QLabel* Milk = nullptr;
    QLabel* StaticText11 = nullptr;
    QLabel* Dep = nullptr;
    QLabel* Warning = nullptr;
    ElasticCanvas* LPicture = nullptr;
    EHPictureButton* PictureButton1 = nullptr;
    NotePlayer* NotePlayer1 = nullptr;
    AlaCarte1* AlaCarte24 = nullptr;
    SegmentedControl* SegmentedControl1 = nullptr;
    AlaCarte2* AlaCarte15 = nullptr;
    AlaCarte* AlaCarte8 = nullptr;
    BevelButton* BtnShowTrackData = nullptr;

    // The 62 controls in creation order (the note player among them).
    const QObjectList& controls() const { return m_controls; }

    // ---- Control handlers -------------------------------------------------------------------
    void BevelButton1_Action();
    void BevelButton2_Action();
    void Rectangle1_Open(QWidget* control);
    void MealBtn_Action();
    void MealBtn_MouseExit();
    void AlaBtn_Action();
    void Milkbtn_Action();
    void AlaList_DoubleClick();
    bool EnterID_KeyDown(const QString& key);
    void EnterID_Open();
    void Save_Action();
    void Clear_Action();
    void ShowBalance_Action();
    void MakeChange_Action();
    void MakeChange_Open(QWidget* control);
    bool Rectangle3_KeyDown(const QString& key);
    void Rectangle3_Open();
    void MealBtn2_Action();
    void AlaBtn2_Action();
    void Milkbtn2_Action();
    void MakeChange1_Action();
    void ShowBalance1_Action();
    void Clear1_Action();
    void Save1_Action();
    void Save1_Open(QWidget* control);
    void BufferList_DoubleClick();
    bool BufferList_SortColumn(int column);
    void BufferList_Open();
    void StudentList_DoubleClick();
    bool FindName_KeyDown(const QString& key);
    void ShowClass_Change();
    void AddMilk_Action();
    void AddMeal_Action();
    void SegmentedControl1_Action(int index);
    void BtnShowTrackData_Action();

    // ---- Window events ----------------------------------------------------------------------
    // The close: commits the entry on screen, writes the window backup and gives the launcher
    // and the menus back. False (the window stays) when the entry on screen could not be
    // stored.
    bool Event_Close();

    // ---- Methods ----------------------------------------------------------------------------
    void doLunch(const QString& entry);
    // Commits the entry on screen as pending rows, all of them or none; false (the entry stays
    // on screen, nothing listed or backed up) when the store refused them. With `sums`, the
    // scanned account's pending sum is read right after the commit, in the same exchange with
    // a server, for the balance that follows.
    bool Flush(const KVB::PendingRead* sums = nullptr);
    void IncMeals();
    void IncMilk();
    bool CheckBlockLunch();
    void AddItem();
    // Money text of the text's number to the cent (half a cent away from zero), with a zero
    // before the point: "1.50", "0.13", "-1.50".
    static QString Dollars(const QString& text);
    void ShowBal(Money::Cents balance);
    void Stuff(const QString& amount, const QString& mealTrans);
    void CheckWarning();
    void BreakBlock();
    bool CheckBlockMilk();
    bool CheckBlockAla();
    bool CheckBlockBreak();
    void ClearLunch();
    // What a Clear does ("Clear" buttons, "CLR", "CLTR"): books the cash taken for the
    // account on screen, then clears the display; false (the display kept) when the cash
    // could not be stored.
    bool ClearTaken();
    void ShowChange();
    // Takes the make-change result for the account it was counted for: the cash into Dep, the
    // message into Warning. Refused (with a message) unless that account is on screen.
    bool TakeChange(const QString& account, const QString& deposit, const QString& message);
    void ShowStudentStatus();
    void ClearEnter();
    void dupLoop();
    static bool isStr(const QString& text);
    // Whether an entry that begins with a letter (upper-cased) is one the register reads for
    // the student on screen: an item letter, "CLTR", "AMK" or "AML".
    static bool isItemWord(const QString& word);
    // Refuses an entry the register cannot read: the warning line quotes it, two beeps, and
    // the entry field is emptied for the next scan.
    void refuseUnread(const QString& entry);
    static QString FilterNumber(const QString& text);
    // The projected balance of the account on screen, in cents.
    Money::Cents CheckBalance();
    // Takes the entry field as scanned now, or at the moment given (a scan kept while a box
    // was up).
    void ProcessIDField();
    void ProcessIDField(const QDateTime& takenAt);
    void PopulateTeacher();
    void BackupMeal();
    void CreateStuffBackup();
    void SaveStuffBackupItem(const QString& kind, const QString& amount, const QString& mealID,
                             const QString& name, qint64 mealTrans, const QString& mealDate,
                             qint64 transNumber, const QString& alaCarte);
    void UpdateState();

    // The meal name of this register's kind: "Lunch", "Breakfast", "Snack" (empty for none).
    QString Meal() const;

protected:
    // The register's opening, raised by the base between its recording and its first sizing.
    void Open() override;
    void Resized() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void _CreateControls2();
    void openControls();
    template <class Control>
    Control* make(const char* controlName, QWidget* parent, const QRect& place);

    // The mode buttons of the layout in use.
    struct ModeButtons {
        BevelButton* meal;
        BevelButton* milk;
        BevelButton* ala;
    };
    ModeButtons modeButtons() const;
    // The cash in Dep for the account on screen (or its family) as a pending deposit row, with
    // a key of its own; false when the family cannot be read (the store holds the error).
    // `cash` is left empty when there is none.
    struct StoredRow;
    bool cashRow(std::optional<StoredRow>& cash);
    void pressMode(const ModeButtons& group, BevelButton* pressed);
    void modeButton_Action(const ModeButtons& group, BevelButton* pressed, qint64 mode);
    void closingSteps();
    // The same-student rule: the entry is the account on screen while a meal is counted.
    bool isAccountOnScreen(const QString& entry) const;
    // Takes the entry field unless it repeats the account on screen without the Control key;
    // a repeat not taken is emptied from the field.
    void takeUnlessRepeat(bool ctrl, const QDateTime& takenAt);
    void fillStudents();
    // Reads the picker, the teachers and the pending entries again.
    void readLists();
    QString backupName() const;

    // What the register's look-up loads of the current account, kept so a scan that is not
    // taken leaves the account on screen current.
    struct CurrentAccount {
        QStringList texts;
        QImage pict;
    };
    CurrentAccount currentAccount() const;
    void restoreAccount(const CurrentAccount& account);

    // One pending row of the entry on screen: each meal, milk and the items (stored by Stuff,
    // listed and backed up once the commit holds) and its cash (a deposit, neither). Its key
    // makes writing it again store nothing more.
    struct StoredRow {
        QString amount, id, name, date, items;
        qint64 mealTrans = 0;
        qint64 number = 0;
        QString key;
        bool cash = false;
    };
    std::vector<StoredRow> m_stored;
    bool m_storeFailed = false;
    // The scanned account's day counter is kept by the store, to go with the entry on screen
    // that the scan stores next, as its transaction's first write: one exchange with a server,
    // one sync of its disk, for both.
    bool m_counterAhead = false;
    // The scanned account's pending sum, read with the entry the scan stored, for the next
    // balance of that account; read afresh whenever it is not there.
    struct SumsRead {
        QString id;
        Money::Cents cents = 0;
    };
    std::optional<SumsRead> m_sumsRead;
    // Writes one row with its key; sent ahead inside the entry's savepoint, whose release
    // reports its failure.
    bool storeRow(const StoredRow& row, DbConnection::Sent sent = DbConnection::Sent::Waited);
    // Lists stored rows at the top of the pending list, newest first, and backs them up.
    void listStored(const std::vector<StoredRow>& rows);

    // ---- A database server that cannot be reached: the register stays open, keeps the entry
    // on screen and stores it exactly once when the server is back.
    // Says so, and what became of the entry on screen and of the scan `notTaken` (empty when
    // none): in a box the first time in an outage, on the warning line after that.
    void sayServerLost(const QString& notTaken);
    // The rows of an entry whose commit went unanswered are written again, with their keys,
    // before the register does anything else: whatever became of the first write, each is
    // stored once. True when they are stored now (then they are listed and the entry leaves
    // the screen), false when there are none, nullopt while they cannot be written.
    std::optional<bool> settleUnsure();
    // settleUnsure, saying why it could not write them and that the scan `notTaken` (empty
    // when none) was not taken; true when nothing is in doubt any more.
    bool settledOrSaid(const QString& notTaken);
    // Says that the account scanned as `scanned` could not be looked up (the data file or the
    // server refused the look-up itself), that the scan was not taken and that the entry on
    // screen stays: in plain words first, the engine's own after them.
    void sayLookupFailed(const QString& scanned);
    // Says why the entry on screen was not stored (a lost server, a full disk whose report
    // is given, or another failure), and what became of the scan `notTaken`.
    void sayNotStored(const std::optional<QString>& fullDisk, const QString& notTaken);
    // Whether the screen holds an entry to store: counts, items or cash for an account.
    bool entryOnScreen() const;
    // Flush for the buttons that commit the entry on screen, saying a lost server or a full
    // disk.
    bool flushOrSay();
    // ---- A full database disk: nothing can be saved; the entry on screen stays there.
    // The failed statement's report, then what happened to the entry on screen and to the scan
    // `notTaken` (empty when none) and what to do; the warning line says it in short.
    QString diskFullText(const QString& report, const QString& notTaken);
    // Says it in a box, once for the scan or button that met it.
    void sayDiskFull(const QString& report, const QString& notTaken);
    // What became of the entry on screen (kept, saved with the next scan `once`; not said
    // when `once` is empty) and of the scan `notTaken`: in whole sentences for the box, in
    // short for the warning line.
    void sayKept(QStringList& said, QStringList& shown, const QString& once,
                 const QString& notTaken) const;
    // Scans kept while the register waited (or a box was up) that it could not take, named
    // together until the cashier scans by hand again; set while a kept scan is taken.
    mutable QStringList m_keptNotTaken;
    bool m_takingKept = false;
    std::vector<StoredRow> m_unsure;
    bool m_serverLostSaid = false;
    // Why the last write of the entry failed, kept past the undoing that follows it.
    DbConnection::Lost m_lostAs = DbConnection::Lost::No;

    // ---- Dating: an entry keeps the moment its account was scanned, whenever it is stored.
    QDateTime m_takenAt; // the moment of the scan being processed
    QDateTime m_entryAt; // the moment the account on screen was scanned
    QDateTime entryMoment() const;
    // The day changed under the register: said on the warning line, again after the next scan.
    void sayNewDay(const QDate& day);
    QString m_dayNotice;
    // An entry whose commit went unanswered that is stored now: said on the next scan's
    // warning line, since the entry has left the screen.
    QString m_savedNotice;
    // The account of the entry just stored had been deleted by another office while it was
    // on screen: said at once and on the next scan's warning line.
    QString m_deletedNotice;

    // ---- Scans typed while a box is up: kept, and taken once it has closed and the register
    // is between its own steps; those the register cannot take any more are refused aloud.
    ScanKeeper* m_keeper = nullptr;
    int m_busy = 0;
    class Busy {
    public:
        explicit Busy(Lunch& lunch);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        Lunch& m_lunch;
    };
    void takeKeptScans();
    void refuseKeptScans();

    qint64 RecordExists = 0; // today's count of the last look-up, -1 when not found
    QObjectList m_controls;
};
