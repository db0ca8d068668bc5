#pragma once

// The form in which the office writes one explained correction row into the summaries, or
// replaces an adjustment row the summaries window hands over. Its 21 fields are the columns
// of one Summaries row in the order they are saved; type, date and track come from popups
// preset from the summaries window.

#include <QWidget>

#include <array>

class BevelButton;
class EHPictureButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;

class SummaryAdjustWnd : public QWidget {
    Q_OBJECT
public:
    SummaryAdjustWnd();

    // The one open window, made and shown when there is none; an open one is returned as
    // it is.
    static SummaryAdjustWnd* instance();

    // AdjField(1) to AdjField(21): type, date, FW ... AG, milk, meals, total, track,
    // à la carte, reason. Index 0 is not used.
    QLineEdit* field(int index) const { return AdjField.at(size_t(index)); }
    std::array<QLineEdit*, 22> AdjField{};
    std::array<QLabel*, 22> Label{};
    // The rowid of the row a save replaces; empty (or 0) for a new row.
    QLineEdit* rowID = nullptr;
    QComboBox* Day = nullptr;
    QComboBox* Month = nullptr;
    QComboBox* Year = nullptr;
    QComboBox* Type = nullptr;
    QComboBox* Track = nullptr;
    BevelButton* BtnSave = nullptr;
    BevelButton* BtnClear = nullptr;
    EHPictureButton* PictureButton1 = nullptr;

    // ---- Handlers -------------------------------------------------------------------------
    void BtnSave_Action();
    void BtnClear_Action();
    // Any edit the user makes in a field, typed or pasted.
    void AdjField_KeyUp(QLineEdit* field, const QString& key);
    void Type_Change();
    void Track_Change();
    void Month_Change() { CalcDate(); }
    void Year_Change() { CalcDate(); }
    void Day_Change() { CalcDate(); }
    void Event_Open() { CalcDate(); }

    // ---- Methods --------------------------------------------------------------------------
    void CalcDate();
    // Meals and Total from the typed counts (a deposit's Total from its amounts).
    void Calculate();
    // The day of the date in a row of the summaries list, 0 when it has none.
    qint64 ExtractDay(qint64 row) const;

    // An adjustment row of the summaries list (its 20 cells) to be replaced: the counts,
    // à la carte and reason go into their fields and its rowid into rowID; type, date and
    // track stay as the popups give them.
    void takeRow(const QStringList& cells, const QString& rowid);
    // Empties the fields and the row to replace, then takes type, date and track from the
    // popups again.

private:
    void buildControls();
    // Why the text of a figure field (3 to 20) cannot be stored, or empty when it can: a
    // count must be a whole number, an amount plain money text.
    QString figureRefusal(int index) const;
    // The popups' rows and choices, from the summaries window's when it is open.
    void presetPopups();
    // What the meals of the row being saved come to (its Charged text), empty for a deposit.
    QString chargedText() const;

    QMenuBar* m_menuBar = nullptr;
    // The user has edited a field since the fields were last filled: a change of type then
    // recomputes the totals, so a deposit's Meals and Total never keep a meal's counts.
    bool m_typed = false;
    // The cells of the row taken for replacement, as the summaries list showed them.
    QStringList m_taken;
};
