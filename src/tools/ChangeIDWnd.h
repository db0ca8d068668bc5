#pragma once

// Gives one student account a new ID: its history, pending entries, photo, account row and
// its family's member list move to the new number together.

#include "common/PlatformControls.h"
#include "common/WorkDialog.h"

#include <QLabel>
#include <QLineEdit>

class ChangeIDWnd : public WorkDialog {
    Q_OBJECT
public:
    ChangeIDWnd();

    QLabel* Label1 = nullptr;
    QLineEdit* OldID = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* AccountName = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* NewID = nullptr;
    BevelButton* Save = nullptr;
    EHPictureButton* PictureButton1 = nullptr;

    // The warning above the fields, its paragraphs broken by CR LF.
    static QString warningText();

    // Both answer false: the key still reaches its field.
    bool OldID_KeyDown(const QString& key);
    bool NewID_KeyDown(const QString& key);
    void Save_Action();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_passingKey = false;
};
