#pragma once

// Throws away the pending entries of one kind (this station's, or every station's in a
// program without a station number), or of every kind, so that entry can start over.

#include "common/PlatformControls.h"
#include "common/WorkDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

class ClearMeals : public WorkDialog {
    Q_OBJECT
public:
    ClearMeals();

    QLabel* StaticText1 = nullptr;
    QComboBox* PopupMenu1 = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* PushButton1 = nullptr;
    QLabel* StaticText2 = nullptr;
    EHPictureButton* PictureButton1 = nullptr;

    // The explanation above the choice, its paragraphs broken by CR LF.
    static QString explanationText();

    void PopupMenu1_Open();
    void PopupMenu1_MouseExit();
    void Cancel_Action();
    void PushButton1_Action();

protected:
    void Event_Close() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
