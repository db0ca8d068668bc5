#pragma once

// "Application Analysis": the meal-benefit application entries of one school year as a month
// grid, one row per student, and the month button that builds the free and reduced roster.

#include "common/PlatformControls.h"
#include "common/TextGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QWidget>
#include <optional>

class ApplicationAnalyze : public QWidget {
    Q_OBJECT
public:
    // The one window, made (and searched) when there is none.
    static ApplicationAnalyze* instance();

    // Controls, as the roster build and the tests reach them.
    QTableView* AppStats = nullptr;
    TextGrid* Grid = nullptr; // what AppStats shows
    QLabel* Label1 = nullptr;
    QComboBox* CBApplicationYear = nullptr;
    QPushButton* PushButton1 = nullptr;
    QComboBox* POPGroup = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* PoPReportStatus = nullptr;
    QRadioButton* RBBoth = nullptr;
    QRadioButton* RBCurrent = nullptr;
    QRadioButton* RBProceeding = nullptr;
    QLabel* Label4 = nullptr;
    BevelButton* BtnReportMonth = nullptr;
    QLineEdit* EFWhen = nullptr;
    EHPictureButton* PictureButton1 = nullptr;

    // The month last chosen from BtnReportMonth's menu: 0 for "JUL" to 11 for "JUN".
    int ReportMonth = 0;

    void PushButton1_Action();
    // Builds the roster of the month chosen (ReportMonth) in the roster window.
    void BtnReportMonth_Action();

    // The "Search Group" choice: every track, or one track's number.
    std::optional<qint64> trackFilter() const;
    // The same as text: "0" for every track.
    QString group() const;

private:
    ApplicationAnalyze();
    void AppStats_Open();
    void CBApplicationYear_Open();
    void POPGroup_Open();
    void PoPReportStatus_Open();
    void BtnReportMonth_Open();
    void Event_Open();
};
