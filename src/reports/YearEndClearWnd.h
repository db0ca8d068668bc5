#pragma once

// The year-end clearing window: the options to clear, the two cut-off dates, an explanation
// of the current choice, a backup copy first, and the clearing run itself. Two further
// buttons empty the externals folder and explain it.

#include "common/WorkDialog.h"

class BevelButton;
class CalendarDate;
class EHPictureButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTextEdit;

class YearEndClearWnd : public WorkDialog {
    Q_OBJECT
public:
    YearEndClearWnd();

    QPushButton* Clear = nullptr;
    QLabel* StaticText1 = nullptr;
    QPushButton* PushButton1 = nullptr;
    EHPictureButton* PictureButton1 = nullptr;
    BevelButton* DeleteExternals = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* Clearbalance = nullptr;
    QLabel* StaticText3 = nullptr;
    QCheckBox* ClearTotals = nullptr;
    QLabel* StaticText2 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QCheckBox* ClearFamTotals = nullptr;
    QLabel* StaticText5 = nullptr;
    QCheckBox* ClearFamBal = nullptr;
    QLabel* StaticText7 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QCheckBox* ClearHistory = nullptr;
    QLabel* StaticText4 = nullptr;
    QCheckBox* ClearSummaries = nullptr;
    QLabel* StaticText6 = nullptr;
    CalendarDate* HistDate = nullptr;
    QCheckBox* PostHistoryBalance = nullptr;
    QLabel* StaticText61 = nullptr;
    QCheckBox* ClearExternals = nullptr;
    QLabel* Label1 = nullptr;
    CalendarDate* SummariesDate = nullptr;
    BevelButton* BackupBtn = nullptr;
    QTextEdit* Explain = nullptr;
    BevelButton* DEZozurodevInfo = nullptr;

    // The digits of the checked options, ascending ("12345678" with every box checked).
    QString optionString() const;

    void Clear_Action();
    void PushButton1_Action();
    void DeleteExternals_Action();
    void BackupBtn_Action();
    void DEZozurodevInfo_Action();
    void FillExplain();

protected:
    void Event_Close() override;

private:
    void Event_Open();
};
