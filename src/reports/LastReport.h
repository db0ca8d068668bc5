#pragma once

// The Last Report Manager: lists the saved last-report files of one kind (a meal type or the
// deposit report), today's or one month's, and prints a double-clicked one again. It never
// writes, moves or deletes a file.

#include "common/WorkDialog.h"

class EHPictureButton;
class MenuButton;
class QCheckBox;
class QLabel;
class QTreeWidget;

class LastReport : public WorkDialog {
    Q_OBJECT
public:
    LastReport();

    // The folder of the kind last chosen, ending with the separator; empty before a choice.
    QString ReportPath;
    // 0 before a choice, 1 a meal type, 2 deposits.
    qint64 Type = 0;

    MenuButton* Breakfast = nullptr;
    MenuButton* Lunch = nullptr;
    MenuButton* Deposit = nullptr;
    MenuButton* Snack = nullptr;
    QTreeWidget* ReportsList = nullptr;
    QCheckBox* RemoveOld = nullptr;
    QLabel* StaticText1 = nullptr;
    EHPictureButton* PictureButton1 = nullptr;

    // Fills the list with the files of the kind named `typeName` (its folder's name) of
    // today (period 0) or of a month (1 to 12, of every year).
    void PopulateMeal(const QString& typeName, const QString& periodText, qint64 period);
    // Hands the file to the reprint of the listed kind.
    void PrintClickedReport(const QString& fileName);
    void ReportsList_DoubleClick();
    void RemoveOld_Action();
};
