#pragma once

// "Application Information": the meal-benefit application entries of one student. The office
// adds, opens, saves and deletes entries; the latest entry sets the student's status, and it
// can be copied to the student's siblings.

#include "common/PlatformControls.h"
#include "common/WorkDialog.h"
#include "store/KVB.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <optional>

class ApplicationInfo : public WorkDialog {
    Q_OBJECT
public:
    // The account editor's fields the window is opened from: the student's number and names,
    // read when it opens, and the status field that the latest entry's status goes back to.
    struct Editor {
        QPointer<QLineEdit> ID;
        QPointer<QLineEdit> First;
        QPointer<QLineEdit> Last;
        QPointer<QLineEdit> Status;
    };

    // The account editor's application button: beeps and opens nothing unless a saved
    // student is loaded (App.ID above 0); otherwise shows the window (made when there is
    // none) for the student the editor shows, with that student's entries listed.
    static ApplicationInfo* openFor(const Editor& editor);
    // The open window, or a new one, shown.
    static ApplicationInfo* instance();

    // ---- Controls ---------------------------------------------------------------------------
    QLabel* AppDatelalbel = nullptr;
    QLineEdit* EFApplicationDate = nullptr;
    QComboBox* PoPAppMethod = nullptr;
    BevelButton* BtnDate = nullptr;
    QLabel* AppDatelalbel1 = nullptr;
    QLineEdit* EFApplicationLink = nullptr; // hidden: the shown student's account number
    QLabel* LabelFirst = nullptr;
    QLabel* LabelLast = nullptr;
    QPushButton* BtnUpdate = nullptr; // "Add New" or "Save"
    QPlainTextEdit* EFApplicationNotes = nullptr;
    QLineEdit* EFNumber = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* BtnDelete = nullptr;
    QPushButton* BtnClear = nullptr;
    QComboBox* PopStatus = nullptr;
    QTreeWidget* listAppEntries = nullptr;
    QLabel* AppDatelalbel2 = nullptr;
    QPushButton* btnLeaveUpdate = nullptr;
    EHPictureButton* PictureButton1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* CBApplicationYear = nullptr;
    QComboBox* POPSiblings = nullptr;
    QPushButton* BtnLeaveUpdateSiblings = nullptr;

    // ---- Properties -------------------------------------------------------------------------
    // The handle of the entry opened into the form; empty when none is.
    QString OpenRecord;
    // Set while the latest entry is copied to the siblings.
    bool PostSiblings = false;

    // ---- Handlers ---------------------------------------------------------------------------
    void BtnDate_Action();
    void EFApplicationLink_TextChange();
    void BtnUpdate_Action();
    void BtnDelete_Action();
    void BtnClear_Action();
    void listAppEntries_DoubleClick();
    void btnLeaveUpdate_Action();
    void POPSiblings_Change(int item);
    void BtnLeaveUpdateSiblings_Action();

    // ---- Methods ----------------------------------------------------------------------------
    void Clear();
    void Stuff();
    void Unload();
    bool CheckSave() const;
    void PopulateSiblings();

private:
    ApplicationInfo();
    void createControls();
    void CBApplicationYear_Open();
    void Event_Open();
    // The latest entry's status goes to the current student and to the account editor, each
    // only while it is the student this window shows.
    void handBackStatus(const QString& status);

    Editor m_editor;
    // The entry as it was opened, and as the form gave it then: a save writes only what the
    // form changed since.
    struct Opened {
        KVB::ApplicationTexts stored;
        KVB::ApplicationTexts shown;
    };
    std::optional<Opened> m_opened;
};
