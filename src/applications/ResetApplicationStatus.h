#pragma once

// "Reset Application Status": lists the students of a free or reduced status without a
// current meal-benefit application as of a date, and moves the ticked ones to a paid status,
// each with its history row and, on request, an administrative application entry. It offers
// a backup copy of the data first.

#include "common/CalendarDate.h"
#include "common/PlatformControls.h"
#include "common/SortableListbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

class Anchors;

class ResetApplicationStatus : public QWidget {
    Q_OBJECT
public:
    // A new window for the working-window registry, which shows it.
    static QWidget* make();

    // ---- Controls ---------------------------------------------------------------------------
    SortableListbox* LIstViolators = nullptr;
    CalendarDate* ViolationDate = nullptr;
    BevelButton* BevelButton1 = nullptr; // "Reset Status"
    QComboBox* StatusViolationPOP = nullptr;
    BevelButton* CheckAll = nullptr;
    BevelButton* UnCheckAll = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* StatusResetPOP = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* LabelAnalyzationType = nullptr;
    QLineEdit* EFAnalyzeWhich = nullptr;
    QLabel* LabelCount = nullptr;
    QCheckBox* CBUnenroll = nullptr;
    BevelButton* BackupBtn = nullptr; // "Create Backup File"
    EHPictureButton* PictureButton1 = nullptr;

    // ---- Handlers ---------------------------------------------------------------------------
    // A click on any cell of a row flips that row's tick once.
    void LIstViolators_CellClick(qint64 row);
    void BevelButton1_Action();
    void StatusViolationPOP_Change(int item);
    void CheckAll_Action();
    void UnCheckAll_Action();
    void BackupBtn_Action();

private:
    ResetApplicationStatus();
    void createControls();
    void LIstViolators_Open();
    void Event_Open();
    void setAllTicks(Qt::CheckState state);

    Anchors* m_anchors = nullptr;
};
