#pragma once

// The Account Manager: the record form of one student account beside the list of accounts,
// its name search and filters, the letter template pop-ups and the commands. There is at most
// one; everything reaches it and its controls through Data::shared().

#include "common/CalendarSelector.h"
#include "common/ElasticWindow.h"
#include "common/PlatformControls.h"
#include "common/SortableListbox.h"
#include "store/KVB.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <array>
#include <functional>
#include <optional>

class QMenuBar;
class QPainter;

class Data : public ElasticWindow {
    Q_OBJECT
public:
    // The open Account Manager, or a new one, shown. nullptr when it could not be built (the
    // user has been told).
    static Data* shared();
    // A new window for the working-window registry, which shows it; nullptr as above.
    static QWidget* make();
    // Called with each control's name before the control is made; a test makes the building
    // fail there by throwing. Empty: nothing is called.
    static void setBuildCheck(std::function<void(const QString& name)> check);

    Data();
    ~Data() override;

    // ---- Properties -------------------------------------------------------------------------
    QString OpenRecord;
    qint64 ClickedRow = 0;
    QString ViewRecord;
    QByteArray CurrentImage;
    std::array<QString, 11> Siblingstr;

    // ---- Controls, in the order they are made ------------------------------------------------
    QGroupBox* GroupBox1 = nullptr; // "Money and Counts"
    QLabel *StaticText12 = nullptr, *StaticText13 = nullptr, *Last_Deposit = nullptr,
           *Deposit_Total = nullptr, *Last_Deposit_Date = nullptr, *StaticText14 = nullptr,
           *StaticText15 = nullptr, *StaticText16 = nullptr, *StaticText17 = nullptr,
           *StaticText18 = nullptr, *Lunches = nullptr, *Breakfasts = nullptr, *Milks = nullptr,
           *Snacks = nullptr, *Ala_Carte = nullptr, *StaticText19 = nullptr, *Balance = nullptr,
           *StaticText121 = nullptr, *FamBal = nullptr, *Last_Transaction_Date = nullptr;
    QGroupBox* GroupBox3 = nullptr; // "Block Activity"
    QCheckBox *Block_Lunch = nullptr, *Block_Breakfast = nullptr, *Block_Milk = nullptr,
              *Block_Ala = nullptr;
    QLabel *StaticText1 = nullptr, *StaticText2 = nullptr, *StaticText3 = nullptr,
           *StaticText4 = nullptr;
    QLineEdit *ID = nullptr, *Last = nullptr, *First = nullptr;
    QLabel *StaticText5 = nullptr, *StatusLabel = nullptr;
    QComboBox* Teacher = nullptr;
    QLabel* StaticStatus = nullptr;
    QLineEdit *Status = nullptr, *EFFamilyID = nullptr, *Track = nullptr, *Phone = nullptr;
    QLabel* StaticText7 = nullptr;
    QLineEdit* Address = nullptr;
    QLabel *StaticText8 = nullptr, *StaticText9 = nullptr, *StaticText10 = nullptr;
    QLineEdit *City = nullptr, *ST = nullptr, *Zip = nullptr, *email = nullptr;
    QLabel *TrackLabel = nullptr, *StaticTrack = nullptr;
    QPlainTextEdit* EFNotes = nullptr;
    SortableListbox* ListAccounts = nullptr;
    QLabel *View = nullptr, *Mode = nullptr;
    QPushButton* SaveNew = nullptr;
    QCheckBox* CommonData = nullptr;
    QFrame* Separator1 = nullptr;
    Canvas* APicture = nullptr;
    QLabel *StaticText22 = nullptr, *StaticText23 = nullptr;
    BevelButton *PrintWindow = nullptr, *Delete = nullptr, *ShowAll = nullptr, *ClearNew = nullptr,
                *ClearPic = nullptr;
    QLineEdit* PIN = nullptr;
    QLabel* StaticText24 = nullptr;
    BevelButton* EmailBtn = nullptr;
    QLineEdit* FindName = nullptr;
    BevelButton* Srch = nullptr; // toggles between "Last" and "First"
    MenuButton *ShowClass = nullptr, *ShowStatus = nullptr, *BevelButton5 = nullptr;
    QComboBox* Siblings = nullptr;
    BevelButton* GetPicture = nullptr;
    QLabel* Label1 = nullptr;
    EHPictureButton* PictureButton1 = nullptr;
    QLabel* TrackLabel1 = nullptr;
    QComboBox* Grade = nullptr;
    MenuButton* ShowGrade = nullptr;
    QComboBox* LetterPop = nullptr;
    QLabel* StaticText241 = nullptr;
    BevelButton* BtnApplicaiton = nullptr;
    QComboBox* LetterPop1 = nullptr;
    QLabel* Label2 = nullptr;
    CalendarSelector *EnrollmentDate = nullptr, *BirthDate = nullptr;

    // The 89 controls in the order they were made.
    const QList<QWidget*>& controls() const { return m_controls; }

    // ---- Window events ----------------------------------------------------------------------
    void Event_Close();
    void Event_EnableMenuItems();

    // ---- Opening handlers ---------------------------------------------------------------------
    void Teacher_Open();
    void ListAccounts_Open();
    void APicture_Open();
    void ShowStatus_Open();
    void BevelButton5_Open();
    void ShowGrade_Open() {}
    void LetterPop_Open(QComboBox* popup);
    void EnrollmentDate_Open();
    void BirthDate_Open();

    // ---- Control handlers ---------------------------------------------------------------------
    bool ListAccounts_SortColumn(int column);
    void BtnApplicaiton_Action();
    void LetterPop_Change(QComboBox* popup);
    void EmailBtn_Action();
    void ClearNew_Action();
    void SaveNew_Action();
    void Delete_Action();
    void GetPicture_Action();
    void ClearPic_Action();
    void PrintWindow_Action() { PrintAccountInfo(); }
    // A dropped picture file is shown, not stored: only Get Picture's file is saved.
    bool APicture_DropObject(const QString& file);
    void ListAccounts_DoubleClick();
    // Draws a marked row's cell in dark red; false leaves the cell to the list.
    bool ListAccounts_CellTextPaint(QPainter* g, int row, int column, const QRect& text,
                                    const QString& cell);
    void ShowAll_Action();
    bool FindName_KeyDown(const QString& key);
    void Srch_Action();
    void ShowClass_Action(const QString& item);
    void ShowGrade_Action(const QString& item);
    void ShowStatus_Action(qint64 item);
    void BevelButton5_Action(const QString& item);
    void Status_LostFocus() { ShowRate(); }
    void Track_LostFocus() { ShowTrack(); }
    void Siblings_Change();

    // ---- Modes and the form -------------------------------------------------------------------
    void TurnOffBrowse();
    void TurnOnBrowse();
    void TurnOffEntry();
    void TurnOnEntry();
    void ClearData();
    void PopulateTeacher();
    void FillFields();
    void UnloadFields();
    bool CheckSave();
    // The first of the five required fields, in the form's order, that does not pass, and
    // what it needs; nullopt when all of them pass.
    struct Unfit {
        QWidget* field;
        QString need;
    };
    std::optional<Unfit> firstUnfit() const;
    // Beeps twice and says that the typed account cannot be kept: the message's own words, the
    // field that does not pass, and "PLEASE TRY AGAIN!!!"; the keyboard goes to that field.
    void refuseUnfit(const QString& words, const Unfit& unfit);
    bool checkDupID();
    void AddNew();
    void InsertNewItem();
    void UpdateListAccounts();
    bool GetClickedSelection(qint64 row);
    void ShowSingleRecord();
    void PopulateSiblings();
    void ShowRate();
    void ShowTrack();
    void ShowStatus1() {}
    // The chosen file's picture, its bytes pending in CurrentImage; null when none was taken.
    QImage LoadImage();
    void PrintAccountInfo();

    // The largest photo file Get Picture takes.
    static constexpr qint64 kMaxPhotoBytes = 8 * 1024 * 1024;
    // Whether the bytes begin as a picture type Get Picture offers (JPEG, BMP, PICT,
    // JPEG 2000, TIFF).
    static bool isOfferedPicture(const QByteArray& bytes);

protected:
    // Picture files dragged onto the photo well.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The window's opening, once the resizing base has recorded every control.
    void Open() override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The account as this window loaded it. Other windows load students into App too, so the
    // save compares with this copy, writes its own account and hands back untouched figures
    // exactly as they were read, which lets the store keep what was posted since.
    struct Loaded {
        QString id, status, teacher, extra, marked, depositTotal, famID, balance;
        // Each read-only figure label: the text shown and the value it was shown from.
        QList<std::pair<QLabel*, std::pair<QString, QString>>> figures;
        // The whole account as it was opened, and as the form gave it then: the save writes
        // only what the form changed.
        KVB::AccountTexts opened;
        KVB::AccountTexts shown;
    };
    // The form's fields as UnloadFields gives them, App's properties left as they are.
    KVB::AccountTexts formTexts();
    std::optional<Loaded> m_loaded;

    // The save of the loaded account; false (told) when nothing was written.
    void saveOpenAccount();
    // PIN is typed hidden, with a toggle that shows it.
    void revealablePin();
    // The list's cells are painted through ListAccounts_CellTextPaint.
    void installListPainter();
    // An e-mail text with a control character could add a recipient or a mail command.
    bool hasUnsendableAddress() const;
    void listStudents(const QString& condition, const QVariantList& values = {});

    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void _CreateControls2();
    // Makes the controls of one chunk from the settings table, rows first to last.
    void createRows(int first, int last);
    void bindEvents();

    QList<QWidget*> m_controls;
    QMenuBar* m_menuBar = nullptr;
};
