#pragma once

// One month's à la carte units per item letter from the posted history, priced at the
// current preference prices, with the number of charges, of items and the dollar total.

#include "common/PlatformControls.h"
#include "common/WorkDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

class AlaCarteAnalyzer : public WorkDialog {
    Q_OBJECT
public:
    AlaCarteAnalyzer();

    QPushButton* BtnLastMonth = nullptr;
    QPushButton* BtnThisMonth = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* PopupChooseMonth = nullptr;
    QComboBox* Year = nullptr;
    QPushButton* BtnPrepareReport = nullptr;
    QTableWidget* list = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* AlaTransQty = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* AlaTotal = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* AlaDollars = nullptr;
    BevelButton* BevelButton2 = nullptr;
    BevelButton* BevelButton3 = nullptr;

    // Fills the 26 item rows from the preferences.
    void Setup();
    // The report of one month: month as a number text ("3", "12"), year as text.
    void Populate(const QString& month, const QString& year);
    void ClearStats();

    void list_Open();
    void Year_Open();
    void BtnLastMonth_Action();
    void BtnThisMonth_Action();
    void BtnPrepareReport_Action();
    void BevelButton2_Action();
    void BevelButton3_Action();

protected:
    void Event_Open();
    void Event_Close() override;
    void resizeEvent(QResizeEvent* event) override;
};
