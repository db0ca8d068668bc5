#pragma once

// The office's view of the posted summaries: one list row per posted report and track or per
// adjustment (or one per month of a school year) of a type, month, year and track, a total
// under every column and the number of students of each status. From it the meal, deposit
// and money summaries are printed, the list exported and adjustment rows handed over.

#include "common/ElasticWindow.h"

#include <array>
#include <optional>

class BevelButton;
class QDateTime;
class EHPictureButton;
class ListControl;
class PageGraphics;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

class SummariesWnd : public ElasticWindow {
    Q_OBJECT
public:
    SummariesWnd();

    // The one open window, made (and shown) when there is none.
    static SummariesWnd* instance();

    // The title of the summary last listed.
    QString ReportName;

    QLabel* StaticText1 = nullptr;
    QTreeWidget* SumList = nullptr;
    QPushButton* Search = nullptr;
    QComboBox* Type = nullptr;
    QComboBox* Month = nullptr;
    QComboBox* Year = nullptr;
    QPushButton* PrintSummary = nullptr;
    BevelButton* MoneySummary = nullptr;
    // Result[n] totals list column n, for n from 2 to 18.
    std::array<QLabel*, 19> Result{};
    QComboBox* Track = nullptr;
    EHPictureButton* PictureButton1 = nullptr;
    BevelButton* BevelButton1 = nullptr;
    BevelButton* BevelButton2 = nullptr;
    QLabel* EnrolledP2 = nullptr;
    QLabel* EnrolledP3 = nullptr;
    QLabel* EnrolledAdult = nullptr;
    QLabel* EnrolledFree = nullptr;
    QLabel* EnrolledReduced = nullptr;
    QLabel* EnrolledR2 = nullptr;
    QLabel* EnrolledP1 = nullptr;
    QLabel* Label1 = nullptr;

    // ---- Handlers -------------------------------------------------------------------------
    void Search_Action() { DisplaySummary(); }
    void Type_Change();
    void Track_Change();
    void SumList_DoubleClick();
    void PrintSummary_Action();
    void MoneySummary_Action();
    void BevelButton1_Action();
    void BevelButton2_Action();

    // ---- Methods --------------------------------------------------------------------------
    void DisplaySummary();
    void UpdateEnrollment(qint64 track);
    // The sums of columns 5 to 18 of the listed rows of a meal kind (1 lunch, 2 breakfast,
    // 3 snack), each as money and followed by ":".
    QString ReadMoneyMealSmry(qint64 kind) const;
    // The sums of columns 6 to 15, 18 and 17 of the listed deposit rows, as money joined by ":".
    QString ReadMoneyDeposit() const;
    // The category totals of one track ("0" to "6") for the chosen type and period, as the
    // store writes them ("*:*" before each of the nine); "0" when none match. A whole
    // school year gives the sums of its months.
    QString SummarizeTrack(const QString& track);

    // The popup texts the list was last loaded for.
    struct Selection {
        QString type, month, year, track;
        bool operator==(const Selection&) const = default;
    };
    Selection selection() const;

protected:
    void Open() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void SumList_Open();
    void paintRows();
    // Loads the list anew when the popups no longer name what it holds, so a printout never
    // puts one period's figures under another's heading.
    void loadIfChanged();
    void printMealSummary();
    void printTrackPage(PageGraphics& g, int& page, const QDateTime& when);
    void printDepositSummary();

    std::optional<Selection> m_loaded;
};
