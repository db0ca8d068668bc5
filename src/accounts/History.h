#pragma once

// The account history viewer: the office picks a student or family (the lists narrow by last
// name as it is typed), a time frame, a day or an à la carte item, and sees the posted rows
// of the History table; it can thin them by kind, show the items of à la carte sales, print
// the list, mail it to the family, export it as text and repair old "/" dates.

#include "common/Anchors.h"
#include "common/CalendarDate.h"
#include "common/PlatformControls.h"
#include "common/SortableListbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <memory>

class App;
class KVB;
class PageGraphics;
class RecordSet;
class UploadCURL;
struct MailFailure;

class History : public QWidget {
    Q_OBJECT
public:
    // The one window: the existing one, shown or hidden, or a new one that has run its
    // opening. Callers show it.
    static History* shared();

    // ---- Controls, in creation order -----------------------------------------------------
    QGroupBox* GroupBox2 = nullptr;
    CalendarDate* SingleDaySearch = nullptr;
    QComboBox* RemoveType = nullptr;
    QPushButton* BeginHistorySearch = nullptr;
    QComboBox* SearchAla = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    CalendarDate* CDBegin = nullptr;
    CalendarDate* CDEnd = nullptr;
    BevelButton* Reset = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* SearchHistoryID = nullptr;
    QPushButton* ClearHistory = nullptr;
    QPushButton* PrintHistory = nullptr;
    SortableListbox* HistoryList = nullptr;
    QLabel* HName = nullptr;
    QLabel* HID = nullptr;
    QPushButton* EmailHistory = nullptr;
    QRadioButton* PrintAll = nullptr;
    // The sender of the latest e-mail while it runs; each send outlives the window.
    QPointer<UploadCURL> SMTPSocket1;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* WhichList = nullptr;
    QCheckBox* PrintAlaCarte = nullptr;
    BevelButton* ShowAlaCarte = nullptr;
    BevelButton* HideAlaCarte = nullptr;
    BevelButton* BevelButton1 = nullptr;
    SortableListbox* FamilyList = nullptr;
    SortableListbox* StudentList = nullptr;
    QLineEdit* FindStudent = nullptr;
    QLineEdit* FindName = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QRadioButton* PrintOnly = nullptr;
    QLineEdit* PrintQtY = nullptr;
    // Shows the help mark and opens the manual's page for the window's title by itself.
    EHPictureButton* PictureButton1 = nullptr;
    BevelButton* BevelButton2 = nullptr;

    // True until the first mouse press on SearchAla: its changes before then search nothing.
    bool OpenFlag = true;

    // ---- Handlers ------------------------------------------------------------------------
    void RemoveType_Change();
    void BeginHistorySearch_Action();
    void SearchAla_Change();
    void SearchAla_Open();
    bool SearchAla_MouseDown(qint64 x, qint64 y);
    void Reset_Action();
    void ClearHistory_Action();
    void PrintHistory_Action();
    void HistoryList_Open();
    bool HistoryList_SortColumn(int column);
    void HistoryList_DoubleClick();
    void EmailHistory_Action();
    void SMTPSocket1_ServerError(qint64 code, const QString& reply, const MailFailure& failure);
    void SMTPSocket1_MailSent();
    void SMTPSocket1_Error(qint64 code, const MailFailure& failure);
    void PrintAlaCarte_Open();
    void ShowAlaCarte_Action();
    void HideAlaCarte_Action();
    void BevelButton1_Action();
    bool FamilyList_SortColumn(int column);
    void FamilyList_Open();
    void FamilyList_DoubleClick();
    bool StudentList_SortColumn(int column);
    void StudentList_Open();
    void StudentList_DoubleClick();
    bool FindStudent_KeyDown(const QString& key);
    bool FindName_KeyDown(const QString& key);
    void BevelButton2_Action();

    // ---- Methods -------------------------------------------------------------------------
    void Event_Close();
    void Event_Open();
    bool DisplayHistorySearch(const QString& text);
    void HistoryDump();
    // The printout's pages, drawn on g, dated `when`.
    void HistoryDump(PageGraphics& g, const QDateTime& when);
    void RemoveDateInfo();
    void DisplayHistory(RecordSet* rs);
    void Clear();
    void ShowClicked(const QString& accountID);
    void RemoveAlaCarte();

    // The kind text of a History row's Trans code (column 2 of the list).
    static QString KindText(const QString& trans, const QString& alaCarte);
    // The amount as column 3 shows it: money, or a status code or teacher's name as stored.
    static QString AmountText(const QString& trans, const QString& amount);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    History();
    void Layout();
    void CreateControls();
    // The date text (year-month-day) of a date entry.
    static QString dayText(const CalendarDate* entry);
    // The list's headings; its second column holds the accounts' names in a day's listing.
    void showHeadings(bool names);
    // Where the current student's or family's texts stand in App.
    struct PickedAccount {
        QString App::*first;
        QString App::*last;
        QString App::*id;
        QString App::*email;
    };
    // The shared road of the two double-clicks: the account's history, then its name, number
    // and address as the store's look-up leaves them in App.
    void showPicked(SortableListbox* list, void (KVB::*load)(const QString&),
                    const PickedAccount& picked);
    // A listing's rows into the list, by DisplayHistory.
    void showRows(std::unique_ptr<RecordSet> rs);
    // The shared road of the two name searches.
    bool nameSearch(QLineEdit* field, SortableListbox* list, const QString& key);
    void fillFamilies(const QString& sql, const QVariantList& params = {});
    // Every account into the student list.
    void fillEveryStudent();

    Anchors* m_anchors = nullptr;
};
