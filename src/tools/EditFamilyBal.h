#pragma once

// Looks a family account up by its number and overwrites its balance; a changed balance
// leaves a "CFB" history row for the family.

#include "common/PlatformControls.h"
#include "common/WorkDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class EditFamilyBal : public WorkDialog {
    Q_OBJECT
public:
    EditFamilyBal();

    QLabel* EditID = nullptr;
    QPushButton* SearchEdit = nullptr;
    QLineEdit* EditField1 = nullptr;
    QPushButton* SaveEdit = nullptr;
    QLabel* StaticText9 = nullptr;
    QLineEdit* EditBalance = nullptr;
    EHPictureButton* PictureButton1 = nullptr;
    QLabel* Label1 = nullptr;

    void SearchEdit_Action();
    void SaveEdit_Action();

protected:
    void Event_Open();
    void Event_Close() override;

private:
    // The family the form shows and its balance as stored when it was looked up; Save writes
    // for this family only, and only while its stored balance is still this one.
    QString m_family;
    QString m_loadedBalance;
    void clearForm();
};
