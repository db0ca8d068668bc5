#pragma once

// One month's posted meals, milks, à la carte sales and deposits, counted and summed per
// account of the List Wizard's current list, with a tab-separated export of the table.

#include "common/PlatformControls.h"
#include "common/SortableListbox.h"
#include "common/WorkDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

class MealStats : public WorkDialog {
    Q_OBJECT
public:
    MealStats();

    QComboBox* Year = nullptr;
    SortableListbox* HistList = nullptr;
    QPushButton* BeginReport = nullptr;
    QComboBox* Month = nullptr;
    QLabel* ReportDate = nullptr;
    QPushButton* Export = nullptr;
    QPushButton* Print = nullptr;
    EHPictureButton* PictureButton1 = nullptr;

    void Year_Open();
    void HistList_Open();
    void Month_Open();
    void BeginReport_Action();
    void Export_Action();

    // The money cell of a sum: "$12.50", "$.00"; a negative sum is "-$3.00".
    static QString sumCell(qint64 cents);
};
