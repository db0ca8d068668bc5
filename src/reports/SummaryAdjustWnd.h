#pragma once

// The summary adjustment window, as far as the summaries window needs it: the fields of one
// Summaries row with its explanation, the type, date and track chosen by popups preset from
// the summaries window, and a Save that adds the row or replaces the row handed over.

#include <QWidget>

#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;

class SummaryAdjustWnd : public QWidget {
    Q_OBJECT
public:
    SummaryAdjustWnd();

    // The one open window, made and shown when there is none; an open one is returned as
    // it is.
    static SummaryAdjustWnd* instance();

    // AdjField(1) to AdjField(21): type, date, FW ... Total, track, à la carte, explanation.
    QLineEdit* field(int index) const { return AdjField.at(size_t(index)); }
    std::array<QLineEdit*, 22> AdjField{};
    // The row id of the row the adjustment replaces; empty for a new row.
    QLineEdit* rowID = nullptr;
    QComboBox* Type = nullptr;
    QComboBox* Month = nullptr;
    QComboBox* Year = nullptr;
    QComboBox* Day = nullptr;
    QComboBox* Track = nullptr;
    QPushButton* BtnSave = nullptr;

    // Empties the fields and the row id, then takes type, date and track from the popups.
    void startNewRow();
    void BtnSave_Action();
    void CalcDate();
};
